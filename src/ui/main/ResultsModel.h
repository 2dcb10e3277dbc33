#pragma once

#include "archive/Archive.h"

#include <QAbstractTableModel>
#include <QLocale>

#include <vector>

namespace filora {

// The rows of the results list, kept as the search returned them and formatted only when
// the view asks, so that a search with a hundred thousand documents stays instant.
class ResultsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { DateColumn, DescriptionColumn, FileNameColumn, FolderColumn, IdColumn, ColumnCount };

    explicit ResultsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Replaces every row in one reset.
    void setRows(std::vector<Document> rows);
    const Document &row(int row) const { return m_rows.at(static_cast<std::size_t>(row)); }

private:
    std::vector<Document> m_rows;
    QLocale m_locale;
};

} // namespace filora
