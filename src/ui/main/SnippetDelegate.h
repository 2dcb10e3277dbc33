#pragma once

#include <QStyledItemDelegate>

namespace filora {

// Draws the words of a document around the matches of a text search (ResultsModel::SnippetRole),
// the matched words in bold on a tint of the palette's highlight, readable in light and dark
// themes alike; a cell without a snippet is drawn as usual.
class SnippetDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit SnippetDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace filora
