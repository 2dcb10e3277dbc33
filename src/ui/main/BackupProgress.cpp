/*
 * Carries a backup's outcome out of the progress runner: the engine runs inside the callback with
 * the runner's report function, and its result comes back through a local variable.
 */
#include "ui/main/BackupProgress.h"

#include "ui/main/WorkProgress.h"

#include <QCoreApplication>

#include <optional>

namespace filora {

Outcome<BackupReport> backUpWithProgress(QWidget *parent, const QString &dataFolder, const QString &target)
{
    // Filled by the callback below, which captures it by reference. The dereference at the end
    // relies on the work having run to its end before runWithProgress returns.
    std::optional<Outcome<BackupReport>> outcome;
    const ProgressTexts texts{QStringLiteral("backupProgress"),
                              QCoreApplication::translate("filora::BackupProgress", "Back up"),
                              QCoreApplication::translate("filora::BackupProgress", "Backing up the archive..."),
                              [](const CopyProgress &done) {
                                  return QCoreApplication::translate("filora::BackupProgress",
                                                                     "Backing up the archive: %1 of %2 PDFs...")
                                      .arg(done.doneFiles)
                                      .arg(done.totalFiles);
                              }};
    runWithProgress(parent, texts, [&](const ProgressReport &report) { outcome = backUpArchive(dataFolder, target, report); });
    return *outcome;
}

} // namespace filora
