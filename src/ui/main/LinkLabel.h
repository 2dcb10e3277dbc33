#pragma once

#include <QLabel>

namespace filora {

// A label that works like a link: blue, underlined, clicked with the mouse or, once it has
// the focus, with Space or Enter.
class LinkLabel : public QLabel
{
    Q_OBJECT

public:
    explicit LinkLabel(const QString &text, QWidget *parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

} // namespace filora
