#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QTableView>

namespace filora::bench {

// The least a list can do to show rows: a plain QTableView over a model of ready texts, at the
// size, font and column widths of the window's results. Small results are judged against it.
class PaintFloor
{
public:
    explicit PaintFloor(const QTableView &like);

    // Gives the model the rows and paints the list, as the window's search ends.
    void show(const QList<QStringList> &rows);
    int rows() const;

    // The texts of every row of a model as it shows them.
    static QList<QStringList> shownRows(const QAbstractItemModel &model);

private:
    class Model : public QAbstractTableModel
    {
    public:
        using QAbstractTableModel::QAbstractTableModel;
        void setRows(const QList<QStringList> &rows);
        int rowCount(const QModelIndex &parent = {}) const override;
        int columnCount(const QModelIndex &parent = {}) const override;
        QVariant data(const QModelIndex &index, int role) const override;

    private:
        QList<QStringList> m_rows;
        int m_columns = 0;
    };

    const QTableView &m_like;
    Model m_model;
    QTableView m_view;
    bool m_sized = false;
};

} // namespace filora::bench
