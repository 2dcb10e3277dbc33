#pragma once

#include <QGroupBox>

namespace filora {

// A frame with a shaded title bar across its whole width; the controls of its layout sit below
// the bar, however tall the font makes it.
class TitledFrame : public QGroupBox
{
    Q_OBJECT

public:
    explicit TitledFrame(const QString &title, QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QFont titleFont() const;
    int titleHeight() const;
    // Margins inside the frame line and below the title bar, in place of the style's group box margins.
    void keepClearOfTitle();
};

} // namespace filora
