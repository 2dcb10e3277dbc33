/*
 * Shows ready texts in a bare table view made to resemble another one, so that the cost of
 * painting alone can be timed. The caller takes the texts from the real list's model with
 * shownRows and passes them to show, which resets the small model and runs the pending events so
 * that the view repaints. The view copied from is kept by reference and must outlive this object,
 * because its column widths are read later than its other properties.
 */
#include "PaintFloor.h"

#include <QCoreApplication>
#include <QHeaderView>

#include <utility>

namespace filora::bench {

// The column count comes from the first row, and data() indexes each row by it, so no row may be
// shorter. An empty list keeps the former count, so the columns and their widths survive a search
// without results.
void PaintFloor::Model::setRows(const QList<QStringList> &rows)
{
    beginResetModel();
    m_rows = rows;
    m_columns = rows.isEmpty() ? m_columns : static_cast<int>(rows.first().size());
    endResetModel();
}

// A table's cells have no children, so a valid parent has no rows; columnCount follows the same
// rule.
int PaintFloor::Model::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int PaintFloor::Model::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant PaintFloor::Model::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return m_rows.at(index.row()).at(index.column());
}

PaintFloor::PaintFloor(const QTableView &like)
    : m_like(like)
{
    m_view.setModel(&m_model);
    m_view.setFont(like.font());
    m_view.resize(like.size());
    m_view.setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view.verticalHeader()->setVisible(like.verticalHeader()->isVisible());
    m_view.verticalHeader()->setDefaultSectionSize(like.verticalHeader()->defaultSectionSize());
    m_view.show();
    // Gets the first showing and its layout done here, so that they do not fall into the first
    // timed show().
    QCoreApplication::processEvents();
}

void PaintFloor::show(const QList<QStringList> &rows)
{
    m_model.setRows(rows);
    // Columns exist only once the model has rows, so their widths cannot be copied in the
    // constructor. The flag limits the copying to the first call, and later calls pay for the rows
    // alone.
    if (!std::exchange(m_sized, true)) {
        for (int column = 0; column < m_model.columnCount(); ++column) {
            m_view.setColumnHidden(column, m_like.isColumnHidden(column));
            m_view.setColumnWidth(column, m_like.columnWidth(column));
        }
    }
    QCoreApplication::processEvents();
}

int PaintFloor::rows() const
{
    return m_model.rowCount();
}

// Hidden columns are read too, so that column numbers stay the same as in the source view, on
// which the copying in show() relies.
QList<QStringList> PaintFloor::shownRows(const QAbstractItemModel &model)
{
    QList<QStringList> rows;
    rows.reserve(model.rowCount());
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList texts;
        for (int column = 0; column < model.columnCount(); ++column)
            texts << model.index(row, column).data().toString();
        rows << texts;
    }
    return rows;
}

} // namespace filora::bench
