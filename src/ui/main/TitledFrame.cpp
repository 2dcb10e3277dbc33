#include "ui/main/TitledFrame.h"

#include "ui/common/DialogLook.h"

#include <QLinearGradient>
#include <QPainter>

namespace filora {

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
    // The window colour shading into the highlight, light enough to keep the window's text readable.
    const QColor window = palette().color(QPalette::Window);
    const QColor highlight = palette().color(QPalette::Highlight);
    shade.setColorAt(0, window);
    shade.setColorAt(1, mixColours(window, highlight, 0.4));
    painter.fillRect(titleBar, shade);
    painter.setPen(highlight);
    painter.drawRect(frame);
    painter.drawLine(titleBar.bottomLeft(), titleBar.bottomRight());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(titleBar.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextShowMnemonic, title());
}

} // namespace filora
