/*
 * Serves a search result to a table view, reading from the archive as cells are asked for. data()
 * sends the text column to snippetData, which takes its snippets from a small cache of pages, and
 * formats the other columns from the row's document. A Failure while reading is caught and logged
 * here, so it does not reach the view. setResult replaces the result, the words and the cache
 * together, because cached pages are known only by their first row.
 */
#include "ui/main/ResultsModel.h"

#include "core/Failure.h"

#include <algorithm>

namespace filora {

ResultsModel::ResultsModel(Archive &archive, QObject *parent)
    : QAbstractTableModel(parent)
    , m_archive(archive)
{
}

int ResultsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_result.count();
}

int ResultsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ResultsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // Handled before the roles are narrowed, as this column also answers SnippetRole, and before a
    // document is read that it does not need.
    if (index.column() == TextColumn)
        return snippetData(index.row(), role);
    // A view asks for many roles per cell; the others are turned away before they cost a read.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    std::optional<Document> found;
    try {
        found = document(index.row());
    } catch (const Failure &failure) {
        // Painting cannot show a report: the row stays empty, and an action on it reads it again.
        qWarning("A row of the results cannot be read: %s", failure.what());
    }
    // Empty both after a failed read and for a document deleted since the search.
    if (!found)
        return {};
    const Document &document = *found;
    QString shown;
    switch (index.column()) {
    case DateColumn:
        shown = document.date.isValid() ? m_locale.toString(document.date, QLocale::ShortFormat) : QString();
        break;
    case DescriptionColumn:
        shown = document.description;
        break;
    case FileNameColumn:
        shown = document.fileName;
        break;
    case FolderColumn:
        shown = document.folder;
        break;
    case IdColumn:
        shown = QString::number(document.id);
        break;
    default:
        return {};
    }
    return role == Qt::ToolTipRole ? toolTip(index.row(), shown) : shown;
}

QVariant ResultsModel::snippetData(int row, int role) const
{
    if (m_words.isEmpty() || (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != SnippetRole))
        return {};
    try {
        const TextSnippet &snippet = snippetOf(row);
        if (role == SnippetRole)
            return QVariant::fromValue(snippet);
        return role == Qt::ToolTipRole ? toolTip(row, snippet.text) : snippet.text;
    } catch (const Failure &failure) {
        qWarning("The text of a row of the results cannot be read: %s", failure.what());
        return {};
    }
}

// Returns `shown` unchanged when the text was read or its state cannot be found out; otherwise the
// reason follows on a line of its own, or stands alone when the cell is empty.
QString ResultsModel::toolTip(int row, const QString &shown) const
{
    // Asked for one row at a time, as the pointer rests on it: a document whose text could not be
    // read says why.
    try {
        const DocumentText text = m_archive.textOf(idAt(row));
        if (text.state == DocumentText::State::NotRead) {
            const QString notRead = tr("Text not read: %1").arg(text.reason);
            return shown.isEmpty() ? notRead : shown + QLatin1Char('\n') + notRead;
        }
    } catch (const Failure &failure) {
        qWarning("The text of a row of the results cannot be read: %s", failure.what());
    }
    return shown;
}

// The reference points into the cache and holds only until the next call or setResult, either of
// which may move or drop the pages. With pages of 50 rows, row 57 belongs to the page starting at
// 50 and is its entry 7.
const TextSnippet &ResultsModel::snippetOf(int row) const
{
    const int first = row - row % SearchResult::pageSize;
    const auto kept = std::find_if(m_snippets.begin(), m_snippets.end(),
                                   [first](const SnippetPage &page) { return page.first == first; });
    if (kept != m_snippets.end()) {
        // Moves the page found to the front and the ones before it back by one: A, B, C becomes C,
        // A, B when C is used. The last page is thus the least recently used.
        std::rotate(m_snippets.begin(), kept, kept + 1);
    } else {
        std::vector<DocumentId> links;
        const int end = std::min(first + SearchResult::pageSize, rowCount());
        for (int i = first; i < end; ++i)
            links.push_back(idAt(i));
        // Read before a page is dropped, so a failure here leaves the cache as it was.
        SnippetPage page{first, m_archive.snippets(links, m_words)};
        if (m_snippets.size() >= SearchResult::keptPages)
            m_snippets.pop_back();
        m_snippets.insert(m_snippets.begin(), std::move(page));
    }
    return m_snippets.front().snippets.at(static_cast<std::size_t>(row - first));
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case DateColumn:
        return tr("Date");
    case DescriptionColumn:
        return tr("Description");
    case FileNameColumn:
        return tr("File Name");
    case FolderColumn:
        return tr("Location");
    case IdColumn:
        return tr("ID");
    case TextColumn:
        return tr("Text");
    default: return {};
    }
}

void ResultsModel::setResult(SearchResult result, const QString &words)
{
    beginResetModel();
    m_result = std::move(result);
    m_words = words;
    // A page kept from the old result would otherwise be found by its first row and show the wrong
    // documents' text.
    m_snippets.clear();
    endResetModel();
}

} // namespace filora
