/*
 * Shows a PDF as a row of page thumbnails and turns keys, menu choices and drags into signals,
 * leaving the file itself to the receiver. Loading starts with page 0 alone, whose result carries
 * the page count; the strip is then sized and the other pages are requested. Results are matched
 * against m_path, and m_waiting counts down to pagesReady. Row numbers serve as page numbers
 * throughout.
 */
#include "ui/document/PageStrip.h"

#include "pdf/PageRenderer.h"

#include <QAction>
#include <QDropEvent>
#include <QPainter>

namespace filora {

PageStrip::PageStrip(QWidget *parent)
    : QListWidget(parent)
    , m_renderer(new PageRenderer(this))
{
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    // QListView switches dragging off for static movement, so this comes before the drag settings
    // below.
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setIconSize(thumbnailSize);
    setSpacing(6);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A row of whole thumbnails with their numbers, and room for the scroll bar below them.
    setMinimumHeight(thumbnailSize.height() + fontMetrics().height() + 4 * spacing() + 2 * frameWidth()
                     + style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // Pages are dragged within the strip only; the drop is told, not done (see dropEvent).
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);

    m_rotateLeft = addCommand(tr("Rotate &Left"), "rotateLeftAction", QKeySequence(Qt::SHIFT | Qt::Key_R),
                              &PageStrip::onRotateLeft);
    m_rotateRight
        = addCommand(tr("&Rotate Right"), "rotateRightAction", QKeySequence(Qt::Key_R), &PageStrip::onRotateRight);
    m_moveEarlier = addCommand(tr("Move &Earlier"), "moveEarlierAction", QKeySequence(Qt::CTRL | Qt::Key_Left),
                               &PageStrip::onMoveEarlier);
    m_moveLater = addCommand(tr("Move La&ter"), "moveLaterAction", QKeySequence(Qt::CTRL | Qt::Key_Right),
                             &PageStrip::onMoveLater);
    m_delete
        = addCommand(tr("&Delete Page"), "deletePageAction", QKeySequence(QKeySequence::Delete), &PageStrip::onDelete);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(this, &QListWidget::currentRowChanged, this, &PageStrip::updateCommands);
    connect(m_renderer, &PageRenderer::pageReady, this, &PageStrip::onPageReady);
    // Needs all five commands to exist; on the still empty strip it disables them.
    updateCommands();
}

QAction *PageStrip::addCommand(const QString &text, const char *objectName, const QKeySequence &key,
                               void (PageStrip::*slot)())
{
    auto *action = new QAction(text, this);
    action->setObjectName(QLatin1String(objectName));
    action->setShortcut(key);
    // The keys work only while the strip or a child of it has the focus, so a plain R can still be
    // typed into a text field of the same window.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(action, &QAction::triggered, this, slot);
    addAction(action);
    return action;
}

void PageStrip::setPdf(const QString &path)
{
    m_path = path;
    // Emptying the strip drops the old selection, so the new PDF starts at its first page.
    // refresh() skips this and thereby keeps the current row and the old thumbnails until new ones
    // arrive.
    resizeTo(0);
    requestPages();
}

void PageStrip::refresh()
{
    requestPages();
}

void PageStrip::requestPages()
{
    m_renderer->cancelPending();
    m_problem = RenderedPage::Problem::None;
    m_waiting = 0;
    if (m_path.isEmpty())
        return;
    // The first page tells how many there are; the others are asked for once it is in.
    m_waiting = 1;
    m_renderer->request(m_path, 0, thumbnailSize * devicePixelRatioF());
}

void PageStrip::onPageReady(const RenderedPage &page)
{
    if (page.path != m_path)
        return;
    if (page.page == 0) {
        m_problem = page.problem;
        resizeTo(page.isValid() ? page.pageCount : 0);
        // An unreadable first page leaves the strip empty with the reason in m_problem, and
        // pagesReady is not sent.
        if (!page.isValid()) {
            m_waiting = 0;
            return;
        }
        for (int later = 1; later < page.pageCount; ++later)
            m_renderer->request(m_path, later, thumbnailSize * devicePixelRatioF());
        // Page 0 is included because it is taken off below: with three pages the count drops from
        // 3 to 2 here and reaches 0 with the third result.
        m_waiting = page.pageCount;
    }
    if (page.isValid() && page.page < count()) {
        QPixmap thumbnail = QPixmap::fromImage(page.image);
        thumbnail.setDevicePixelRatio(devicePixelRatioF());
        item(page.page)->setIcon(QIcon(thumbnail));
    }
    // A later page that failed is counted too and keeps the thumbnail it had, so it does not hold
    // back pagesReady.
    if (--m_waiting == 0)
        emit pagesReady();
}

void PageStrip::resizeTo(int pages)
{
    // Taken from the end so that the remaining rows keep their page numbers; takeItem gives up
    // ownership, hence the delete.
    while (count() > pages)
        delete takeItem(count() - 1);
    const QIcon blank(blankPage());
    while (count() < pages) {
        auto *page = new QListWidgetItem(blank, QString::number(count() + 1));
        page->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled);
        page->setTextAlignment(Qt::AlignHCenter);
        addItem(page);
    }
    if (currentRow() < 0 && pages > 0)
        setCurrentRow(0);
    // The count can change while the current row does not: with row 1 selected, going from three
    // pages to two must disable Move Later.
    updateCommands();
}

QPixmap PageStrip::blankPage() const
{
    QPixmap blank(thumbnailSize * devicePixelRatioF());
    blank.setDevicePixelRatio(devicePixelRatioF());
    blank.fill(palette().color(QPalette::Base));
    QPainter painter(&blank);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(QRect(QPoint(0, 0), thumbnailSize).adjusted(0, 0, -1, -1));
    return blank;
}

void PageStrip::updateCommands()
{
    const int page = currentRow();
    const bool chosen = page >= 0 && page < count();
    m_rotateLeft->setEnabled(chosen);
    m_rotateRight->setEnabled(chosen);
    m_delete->setEnabled(chosen);
    m_moveEarlier->setEnabled(chosen && page > 0);
    m_moveLater->setEnabled(chosen && page < count() - 1);
}

void PageStrip::onRotateLeft()
{
    emit rotateLeftRequested(currentRow());
}

void PageStrip::onRotateRight()
{
    emit rotateRightRequested(currentRow());
}

void PageStrip::onMoveEarlier()
{
    requestMove(currentRow() - 1);
}

void PageStrip::onMoveLater()
{
    requestMove(currentRow() + 1);
}

void PageStrip::onDelete()
{
    emit deleteRequested(currentRow());
}

void PageStrip::requestMove(int to)
{
    const int page = currentRow();
    if (page < 0 || to < 0 || to >= count() || to == page)
        return;
    emit moveRequested(page, to);
    // The selection goes with the page, so that the next move moves it again.
    setCurrentRow(to);
}

void PageStrip::dropEvent(QDropEvent *event)
{
    // The base class's dropEvent is not called, so the drag's scrolling, state and drop indicator
    // are cleared here.
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
    if (event->source() != this || currentRow() < 0) {
        event->ignore();
        return;
    }
    // Where the page goes: before the page under the pointer, or after it past its middle.
    const QPoint at = event->position().toPoint();
    int before = count();
    if (const QModelIndex target = indexAt(at); target.isValid())
        before = at.x() < visualRect(target).center().x() ? target.row() : target.row() + 1;
    const int from = currentRow();
    // Accepted without an action: the drag must not remove the page from the strip itself.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    // Taking the page out shifts those after it down by one. Dragging page 1 past the middle of
    // page 3 gives before = 4 and a move to 3; dragging page 3 to the left half of page 1 gives 1
    // unchanged. A drop on either half of the page itself yields its own row, which requestMove
    // ignores.
    requestMove(before > from ? before - 1 : before);
}

} // namespace filora
