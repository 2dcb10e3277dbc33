#pragma once

#include <QString>

namespace filora {

// Where a file sent to the desktop's trash lies afterwards.
struct TrashedFile
{
    bool moved = false; // it lies in a trash
    // In the trash when moved; otherwise where it was, or, when Qt put it elsewhere and it could
    // not be put back, that place.
    QString place;
};

// Moves a file to the desktop's trash (QFile::moveToTrash), never erasing it. Not moved, and left
// where it was, when its volume has no trash or the move fails.
TrashedFile moveToDesktopTrash(const QString &path);

} // namespace filora
