/*
 * Keeps the whole text apart from the shown one and shortens it afresh at each change of text or
 * size; the size hints are worked out from the whole text and from a lone ellipsis.
 */
#include "ui/main/ElidedLabel.h"

#include <QFontMetrics>
#include <QResizeEvent>

namespace filora {

ElidedLabel::ElidedLabel(QWidget *parent)
    : QLabel(parent)
{
    // A text that looks like markup is shown as it is written.
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

void ElidedLabel::setFullText(const QString &text)
{
    m_fullText = text;
    setToolTip(text);
    updateGeometry();
    elide();
}

QSize ElidedLabel::sizeHint() const
{
    const int frame = 2 * (frameWidth() + margin()) + contentsMargins().left() + contentsMargins().right();
    return {fontMetrics().horizontalAdvance(m_fullText) + frame, QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Room for the ellipsis alone, so that a layout may squeeze the label however long its text
    // is.
    const int frame = 2 * (frameWidth() + margin()) + contentsMargins().left() + contentsMargins().right();
    return {fontMetrics().horizontalAdvance(QString(QChar(0x2026))) + frame, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::elide()
{
    setText(fontMetrics().elidedText(m_fullText, Qt::ElideRight, contentsRect().width()));
}

} // namespace filora
