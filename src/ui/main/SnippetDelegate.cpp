/*
 * Paints a snippet cell in two layers: the style draws the empty cell, then a one-line text layout
 * with the marked ranges goes on top. The model decides which cells these are by returning a
 * TextSnippet for SnippetRole; the base class paints the others.
 */
#include "ui/main/SnippetDelegate.h"

#include "ui/common/DialogLook.h"
#include "ui/main/ResultsModel.h"

#include <QApplication>
#include <QPainter>
#include <QTextLayout>

#include <limits>

namespace filora {

namespace {

// The share of the highlight in the tint behind a matched word.
constexpr double markShare = 0.35;

} // namespace

SnippetDelegate::SnippetDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

void SnippetDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QVariant value = index.data(ResultsModel::SnippetRole);
    // The model gives an empty value for other columns and for failed reads, and that does not
    // convert.
    if (!value.canConvert<TextSnippet>()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const TextSnippet snippet = value.value<TextSnippet>();
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    // Cleared after initStyleOption, which fills it in; otherwise the style would draw the plain
    // text beneath the marked one.
    item.text.clear();
    const QWidget *widget = item.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    // The cell's background, selection and focus as the style draws them, without the text.
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    const bool selected = item.state & QStyle::State_Selected;
    // Disabled comes first, as a disabled cell can lie in an active window.
    const QPalette::ColorGroup group = !(item.state & QStyle::State_Enabled) ? QPalette::Disabled
        : (item.state & QStyle::State_Active)                                ? QPalette::Active
                                                                             : QPalette::Inactive;
    QTextCharFormat mark;
    mark.setFontWeight(QFont::Bold);
    // On a selected row the selection is the background; elsewhere the words stand out on a tint.
    if (!selected)
        mark.setBackground(mixColours(item.palette.color(group, QPalette::Base),
                                      item.palette.color(group, QPalette::Highlight), markShare));
    QList<QTextLayout::FormatRange> formats;
    for (const auto &[start, length] : snippet.marked)
        formats.append(QTextLayout::FormatRange{static_cast<int>(start), static_cast<int>(length), mark});

    QTextLayout layout(snippet.text, item.font);
    layout.setFormats(formats);
    QTextOption oneLine;
    oneLine.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(oneLine);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Far wider than a cell, so the line is cut by the clip below and not by the layout.
    line.setLineWidth(std::numeric_limits<int>::max() / 4);
    layout.endLayout();

    // The inset Qt's own item text has, so snippets line up with the plain columns.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget).adjusted(margin, 0, -margin, 0);
    // The view uses the same painter for the next cells; clip and pen must not leak into them.
    painter->save();
    painter->setClipRect(text);
    painter->setPen(item.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    // Centred by height: a line of 14 in a cell of 20 starts 3 below its top.
    layout.draw(painter, QPointF(text.left(), text.top() + (text.height() - line.height()) / 2));
    painter->restore();
}

} // namespace filora
