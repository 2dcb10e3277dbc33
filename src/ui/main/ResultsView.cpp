#include "ui/main/ResultsView.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>

#include <algorithm>

namespace filora {

ResultsView::ResultsView(QWidget *parent)
    : QTableView(parent)
{
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &ResultsView::onSectionResized);
}

void ResultsView::fitColumn(int column, int width)
{
    m_fitted = FittedColumn{column, width};
    shareWidth();
}

void ResultsView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    shareWidth();
}

void ResultsView::onSectionResized(int column)
{
    if (m_fitting || !m_fitted)
        return;
    if (horizontalHeader()->sectionResizeMode(column) != QHeaderView::Stretch) {
        m_fitted.reset();
        return;
    }
    // A stretched column shown, hidden or given the room a scroll bar left: shared again once
    // the header has laid its columns out.
    if (!std::exchange(m_sharePending, true))
        QMetaObject::invokeMethod(this, [this] {
            m_sharePending = false;
            shareWidth();
        }, Qt::QueuedConnection);
}

void ResultsView::shareWidth()
{
    if (!m_fitted)
        return;
    const QHeaderView *header = horizontalHeader();
    int room = viewport()->width();
    int stretched = 0;
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column) || column == m_fitted->column)
            continue;
        if (header->sectionResizeMode(column) == QHeaderView::Stretch)
            ++stretched;
        else
            room -= header->sectionSize(column);
    }
    const int shared = stretched == 0 ? m_fitted->width : room / (stretched + 1);
    // Never below the header's least width, even when the fitted width itself is: a clamp between
    // the two would then have its bounds the wrong way round.
    const int width = std::max(std::min(shared, m_fitted->width), header->minimumSectionSize());
    if (width == header->sectionSize(m_fitted->column))
        return;
    m_fitting = true;
    setColumnWidth(m_fitted->column, width);
    m_fitting = false;
}

bool ResultsView::event(QEvent *event)
{
    if (event->type() == QEvent::ContextMenu && contextMenuPolicy() == Qt::CustomContextMenu
        && static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard) {
        // In the viewport's coordinates, as a click's request is, not the view's.
        const QRect row = visualRect(currentIndex());
        emit customContextMenuRequested(row.isValid() ? row.center() : QPoint());
        return true;
    }
    return QTableView::event(event);
}

void ResultsView::keyPressEvent(QKeyEvent *event)
{
    const bool homeOrEnd = event->key() == Qt::Key_Home || event->key() == Qt::Key_End;
    if (homeOrEnd && !(event->modifiers() & ~Qt::KeypadModifier)) {
        // Selected even when it is the current row already, as after a click.
        const QModelIndex row = moveCursor(event->key() == Qt::Key_Home ? MoveHome : MoveEnd, event->modifiers());
        if (row.isValid())
            setCurrentIndex(row);
        event->accept();
        return;
    }
    if (homeOrEnd && (event->modifiers() & Qt::ShiftModifier) && (event->modifiers() & Qt::ControlModifier)) {
        // Ctrl would move without selecting; the rows are one column, so Ctrl+Shift selects as Shift does.
        QKeyEvent extending(event->type(), event->key(), event->modifiers() & ~Qt::ControlModifier, event->text(),
                            event->isAutoRepeat(), static_cast<quint16>(event->count()));
        QTableView::keyPressEvent(&extending);
        event->setAccepted(extending.isAccepted());
        return;
    }
    QTableView::keyPressEvent(event);
}

QModelIndex ResultsView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // A table's Home and End stay in the row unless Ctrl is held; here each row is one item.
    if (cursorAction == MoveHome || cursorAction == MoveEnd)
        modifiers |= Qt::ControlModifier;
    return QTableView::moveCursor(cursorAction, modifiers);
}

} // namespace filora
