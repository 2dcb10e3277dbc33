#include "ui/main/TitledFrame.h"

#include "ui/common/DialogLook.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>

namespace filora {

TitledFrame::TitledFrame(const QString &title, QWidget *parent)
    : QGroupBox(title, parent)
{
    keepClearOfTitle();
}

QFont TitledFrame::titleFont() const
{
    QFont bold = font();
    bold.setBold(true);
    return bold;
}

int TitledFrame::titleHeight() const
{
    return QFontMetrics(titleFont()).height() + 2;
}

void TitledFrame::keepClearOfTitle()
{
    // The frame line is one pixel wide and the title bar ends with its own line.
    setContentsMargins(1, titleHeight(), 1, 1);
}

void TitledFrame::changeEvent(QEvent *event)
{
    // QGroupBox sets the style's margins again on these changes.
    QGroupBox::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        keepClearOfTitle();
}

void TitledFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(titleFont());
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    const QRect titleBar(frame.left(), frame.top(), frame.width(), titleHeight());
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
