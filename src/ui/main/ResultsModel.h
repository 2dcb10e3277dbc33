#pragma once

#include "archive/SearchResult.h"

#include <QAbstractTableModel>
#include <QLocale>

#include <optional>

namespace filora {

// The rows of the results list over a search's result: a row's document is read and formatted
// only when the view asks for it, so that a search with a million documents lists at once.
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
    void setResult(SearchResult result);
    DocumentId idAt(int row) const { return m_result.idAt(row); }
    // Nothing when another program deleted the document after the search.
    std::optional<Document> document(int row) const { return m_result.document(row); }
    std::optional<int> rowOf(DocumentId id) const { return m_result.rowOf(id); }

private:
    SearchResult m_result;
    QLocale m_locale;
};

} // namespace filora
