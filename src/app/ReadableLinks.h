#pragma once

#include <QObject>
#include <QPalette>

namespace filora {

// Keeps the application's link colours readable on the desktop's palette, at least 4.5:1 against
// the window and base colours: Qt's dark palette under a dark GTK theme keeps the light theme's
// blue, too dark on a dark window. Watches the application's palette for as long as it lives, so
// that a desktop switching between a light and a dark theme gets readable links again.
class ReadableLinks : public QObject
{
    Q_OBJECT

public:
    // Adjusts the application's palette now and after each of its changes.
    explicit ReadableLinks(QObject *parent = nullptr);

    // The palette with each link colour that is not readable on it moved towards white on a dark
    // window, towards black on a light one, just as far as needed; readable ones stay as they are.
    static QPalette readable(const QPalette &palette);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply();
};

} // namespace filora
