#pragma once

#include <QGroupBox>

namespace filora {

// A frame with a shaded title bar across its whole width, its children placed by hand.
class TitledFrame : public QGroupBox
{
    Q_OBJECT

public:
    explicit TitledFrame(const QString &title, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace filora
