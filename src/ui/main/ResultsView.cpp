#include "ui/main/ResultsView.h"

#include <QContextMenuEvent>
#include <QKeyEvent>

namespace filora {

ResultsView::ResultsView(QWidget *parent)
    : QTableView(parent)
{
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
