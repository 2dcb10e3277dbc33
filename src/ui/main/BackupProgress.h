#pragma once

#include "archive/Backup.h"

class QWidget;

namespace filora {

// Backs up the data folder into `target` on a worker thread, while a window-modal progress
// dialog over `parent` shows the files done and offers "Cancel" (which stops the backup after the
// file it is copying, leaving the earlier backup whole). Returns once the backup has ended; a
// failure of the engine on the worker is thrown here.
Outcome<BackupReport> backUpWithProgress(QWidget *parent, const QString &dataFolder, const QString &target);

} // namespace filora
