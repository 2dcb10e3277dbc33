#include "ui/main/ResultsModel.h"

#include "core/Failure.h"

namespace filora {

ResultsModel::ResultsModel(QObject *parent)
    : QAbstractTableModel(parent)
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
    if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    std::optional<Document> found;
    try {
        found = document(index.row());
    } catch (const Failure &failure) {
        // Painting cannot show a report: the row stays empty, and an action on it reads it again.
        qWarning("A row of the results cannot be read: %s", failure.what());
    }
    if (!found)
        return {};
    const Document &document = *found;
    switch (index.column()) {
    case DateColumn:
        return document.date.isValid() ? m_locale.toString(document.date, QLocale::ShortFormat) : QString();
    case DescriptionColumn:
        return document.description;
    case FileNameColumn:
        return document.fileName;
    case FolderColumn:
        return document.folder;
    case IdColumn:
        return QString::number(document.id);
    default:
        return {};
    }
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case DateColumn: return QStringLiteral("Date");
    case DescriptionColumn: return QStringLiteral("Description");
    case FileNameColumn: return QStringLiteral("File Name");
    case FolderColumn: return QStringLiteral("Location");
    case IdColumn: return QStringLiteral("ID");
    default: return {};
    }
}

void ResultsModel::setResult(SearchResult result)
{
    beginResetModel();
    m_result = std::move(result);
    endResetModel();
}

} // namespace filora
