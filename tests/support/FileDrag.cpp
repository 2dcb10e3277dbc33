/*
 * Plays a file drag on a window by building the drag events itself and handing them straight to a
 * widget, without a pointer or the platform's drag machinery. The answer to the enter event
 * decides whether the rest follows, and the returned record keeps what was accepted.
 */
#include "support/FileDrag.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

namespace filora::test {

Drag dragOnto(QWidget &window, const char *target, const QList<QUrl> &urls)
{
    const QWidget *over = window.findChild<QWidget *>(QString::fromLatin1(target));
    if (!over)
        qFatal("no control %s", target);
    const QPoint inWindow = over->mapTo(&window, over->rect().center());
    // childAt passes over hidden widgets, so the events land on what is visible at that point,
    // which may be a child of the target. Where no child covers the point the window itself
    // receives them.
    QWidget *under = window.childAt(inWindow);
    if (!under)
        under = &window;
    // Event positions count from the receiver's own corner: a widget at 10,20 in the window gets
    // the window point 110,70 as 100,50.
    const QPoint at = under->mapFrom(&window, inWindow);
    QMimeData data;
    data.setUrls(urls);
    // File managers offer the addresses as text too, which text fields would take.
    QStringList addresses;
    for (const QUrl &url : urls)
        addresses << url.toString();
    data.setText(addresses.join(QLatin1Char('\n')));
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    Drag drag;
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(under, &enter);
    drag.enterAccepted = enter.isAccepted();
    // A refused enter ends the drag, so dropAccepted stays false.
    if (!drag.enterAccepted)
        return drag;
    QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(under, &move);
    QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(under, &drop);
    drag.dropAccepted = drop.isAccepted();
    // The files are taken in once the drop has ended.
    QCoreApplication::processEvents();
    return drag;
}

QList<QUrl> urlsOf(const QStringList &paths)
{
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    return urls;
}

} // namespace filora::test
