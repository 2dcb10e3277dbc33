#pragma once

#include <QStringList>

class QWidget;

namespace filora {

class Messages;

// The first lines of a long list for a message box, and a last line that counts the rest, so that
// a box never grows taller than the screen.
QStringList shortList(const QStringList &lines);

// An information box: `text`, then the first of `paths` one a line as the system writes them,
// then the count of the rest.
void sayWithPaths(Messages &messages, QWidget *parent, const QString &text, const QStringList &paths);

} // namespace filora
