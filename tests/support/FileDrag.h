#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

class QWidget;

namespace filora::test {

// What a drag of files over a window did.
struct Drag
{
    bool enterAccepted = false;
    bool dropAccepted = false;
};

// Drags `urls` over the middle of the window's control named `target` and drops them there, as
// Qt delivers a drag: enter, move and drop sent to the innermost widget under the point, the
// addresses offered as text too, as file managers do. Events posted by the drop are processed.
Drag dragOnto(QWidget &window, const char *target, const QList<QUrl> &urls);

// The local files' addresses, in their order.
QList<QUrl> urlsOf(const QStringList &paths);

} // namespace filora::test
