#include "ui/main/ResultsModel.h"

namespace filora {

ResultsModel::ResultsModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

int ResultsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ResultsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ResultsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const FoundScan &scan = row(index.row());
    switch (index.column()) {
    case DateColumn:
        return scan.date.isValid() ? m_locale.toString(scan.date, QLocale::ShortFormat) : QString();
    case DescriptionColumn:
        return scan.description;
    case FileNameColumn:
        return scan.fname;
    case LocationColumn:
        return scan.location;
    case IdColumn:
        return QString::number(scan.link);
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
    case LocationColumn: return QStringLiteral("Location");
    case IdColumn: return QStringLiteral("ID");
    default: return {};
    }
}

void ResultsModel::setRows(std::vector<FoundScan> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

} // namespace filora
