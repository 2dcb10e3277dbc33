#pragma once

#include "archive/SearchResult.h"

#include <QAbstractTableModel>
#include <QLocale>
#include <QMetaType>
#include <QString>

#include <optional>
#include <vector>

namespace filora {

// The rows of the results list over a search's result: a row's document is read and formatted
// only when the view asks for it, so that a search with a million documents lists at once. After
// a search by words, the text column shows each document's words around the matches, read for
// the page of rows the view asks for.
class ResultsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { DateColumn, DescriptionColumn, FileNameColumn, FolderColumn, IdColumn, TextColumn, ColumnCount };
    // The text column's TextSnippet, with its matched words; nothing without a search by words.
    static constexpr int SnippetRole = Qt::UserRole + 1;

    // The archive the results come from, which must outlive the model.
    explicit ResultsModel(Archive &archive, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Replaces every row in one reset; `words` are those the result was searched for, if any.
    void setResult(SearchResult result, const QString &words = {});
    DocumentId idAt(int row) const { return m_result.idAt(row); }
    // Nothing when another program deleted the document after the search.
    std::optional<Document> document(int row) const { return m_result.document(row); }
    std::optional<int> rowOf(DocumentId id) const { return m_result.rowOf(id); }

private:
    struct SnippetPage
    {
        int first = 0;
        std::vector<TextSnippet> snippets;
    };

    QVariant snippetData(int row, int role) const;
    QString toolTip(int row, const QString &shown) const;
    // The snippets of the page of rows holding `row`, read when not kept.
    const TextSnippet &snippetOf(int row) const;

    Archive &m_archive;
    SearchResult m_result;
    QString m_words;
    // The pages of snippets read, the most recently used first; as many as the result keeps.
    mutable std::vector<SnippetPage> m_snippets;
    QLocale m_locale;
};

} // namespace filora

Q_DECLARE_METATYPE(filora::TextSnippet)
