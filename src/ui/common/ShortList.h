#pragma once

#include <QStringList>

namespace filora {

// The first lines of a long list for a message box, and a last line that counts the rest, so that
// a box never grows taller than the screen.
QStringList shortList(const QStringList &lines);

// `text`, then the first of `paths` one a line as the system writes them, then the count of the rest.
QString withPaths(const QString &text, const QStringList &paths);

} // namespace filora
