#include "ui/main/TitledFrame.h"

#include <QLinearGradient>
#include <QPainter>

namespace filora {

namespace {
const QColor borderColour(49, 95, 183);
const QColor titleShade(151, 199, 240);
} // namespace

TitledFrame::TitledFrame(const QString &title, QWidget *parent)
    : QGroupBox(title, parent)
{
}

void TitledFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    const int titleHeight = QFontMetrics(bold).height() + 2;
    const QRect titleBar(frame.left(), frame.top(), frame.width(), titleHeight);
    QLinearGradient shade(titleBar.topLeft(), titleBar.topRight());
    shade.setColorAt(0, Qt::white);
    shade.setColorAt(1, titleShade);
    painter.fillRect(titleBar, shade);
    painter.setPen(borderColour);
    painter.drawRect(frame);
    painter.drawLine(titleBar.bottomLeft(), titleBar.bottomRight());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(titleBar.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextShowMnemonic, title());
}

} // namespace filora
