#pragma once

#include <QString>

namespace filora {

// Moves a file to the desktop's trash (QFile::moveToTrash); false, leaving the file where it
// is, when its volume has no trash or the move fails. Never erases it.
bool moveToDesktopTrash(const QString &path);

} // namespace filora
