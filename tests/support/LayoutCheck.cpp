/*
 * Walks the widget tree below a window and gathers a line of text for each layout fault. At every
 * level the shown children are measured against their parent and their own minimum size, then
 * searched in turn, and last compared with each other. An empty list means that nothing was found.
 */
#include "support/LayoutCheck.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

namespace filora::test {

namespace {

QString nameOf(const QWidget *widget)
{
    const QString name = widget->objectName().isEmpty() ? QStringLiteral("(unnamed)") : widget->objectName();
    return QStringLiteral("%1 %2").arg(QLatin1String(widget->metaObject()->className()), name);
}

QString rectText(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// Children that draw a part of their parent rather than a control of their own.
bool ownsItsChildren(const QWidget *widget)
{
    // Such a widget is still measured as a child of its parent; only the walk into it stops.
    return qobject_cast<const QAbstractScrollArea *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
           || qobject_cast<const QComboBox *>(widget);
}

QList<const QWidget *> shownChildren(const QWidget *parent, const QWidget *window)
{
    QList<const QWidget *> children;
    for (const QObject *child : parent->children()) {
        const auto *widget = qobject_cast<const QWidget *>(child);
        // Separate windows lie outside the parent's layout, and hidden or zero-sized children take
        // up no room, so none of them can cause a problem.
        if (widget && !widget->isWindow() && widget->isVisibleTo(window) && !widget->size().isEmpty())
            children << widget;
    }
    return children;
}

void check(const QWidget *parent, const QWidget *window, QStringList &problems)
{
    if (ownsItsChildren(parent))
        return;
    const QList<const QWidget *> children = shownChildren(parent, window);
    for (const QWidget *child : children) {
        // Both rectangles are in the parent's coordinates. As each level must lie inside the one
        // above, a control that passes all the way up is inside the window too.
        if (!parent->rect().contains(child->geometry()))
            problems << QStringLiteral("%1 at %2 lies outside %3 (%4)")
                            .arg(nameOf(child), rectText(child->geometry()), nameOf(parent), rectText(parent->rect()));
        // A widget without a minimum of its own returns an invalid size, which is skipped. An
        // Ignored policy says that the hint does not count in that direction, so only the other
        // one is compared.
        const QSize needed = child->minimumSizeHint();
        const QSizePolicy policy = child->sizePolicy();
        const bool widthIgnored = policy.horizontalPolicy() == QSizePolicy::Ignored;
        const bool heightIgnored = policy.verticalPolicy() == QSizePolicy::Ignored;
        if (needed.isValid()
            && ((!widthIgnored && child->width() < needed.width())
                || (!heightIgnored && child->height() < needed.height())))
            problems << QStringLiteral("%1 is %2x%3 but needs %4x%5")
                            .arg(nameOf(child))
                            .arg(child->width())
                            .arg(child->height())
                            .arg(needed.width())
                            .arg(needed.height());
        // Qt gives this name to the toolbar's own extension button. It is among the children only
        // while shown, which is when some commands did not fit.
        if (child->objectName() == QLatin1String("qt_toolbar_ext_button"))
            problems << QStringLiteral("%1 hides commands behind its extension button").arg(nameOf(parent));
        check(child, window, problems);
    }
    if (qobject_cast<const QToolBar *>(parent))
        return; // a toolbar's buttons and separators touch by design
    // Starting at i + 1 reports each pair once. Neighbours that merely touch do not intersect: a
    // control 50 wide at x 0 ends at column 49, and the next may start at 50.
    for (qsizetype i = 0; i < children.size(); ++i) {
        for (qsizetype j = i + 1; j < children.size(); ++j) {
            if (children[i]->geometry().intersects(children[j]->geometry()))
                problems << QStringLiteral("%1 at %2 overlaps %3 at %4")
                                .arg(nameOf(children[i]), rectText(children[i]->geometry()), nameOf(children[j]),
                                     rectText(children[j]->geometry()));
        }
    }
}

} // namespace

QStringList layoutProblems(const QWidget *window)
{
    QStringList problems;
    check(window, window, problems);
    return problems;
}

} // namespace filora::test
