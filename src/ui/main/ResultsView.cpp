#include "ui/main/ResultsView.h"

#include <QContextMenuEvent>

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

} // namespace filora
