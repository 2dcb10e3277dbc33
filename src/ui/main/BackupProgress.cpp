#include "ui/main/BackupProgress.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QProgressDialog>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <exception>
#include <optional>

namespace filora {

namespace {

// What the worker hands back: the outcome, or the failure it met.
struct BackupRun
{
    std::optional<Outcome<BackupReport>> outcome;
    std::exception_ptr failure;
};

constexpr int progressSteps = 1000;

} // namespace

Outcome<BackupReport> backUpWithProgress(QWidget *parent, const QString &dataFolder, const QString &target)
{
    QProgressDialog progress(QCoreApplication::translate("filora::BackupProgress", "Backing up the archive..."),
                             QCoreApplication::translate("filora::BackupProgress", "Cancel"), 0, progressSteps, parent);
    progress.setObjectName(QStringLiteral("backupProgress"));
    progress.setWindowTitle(QCoreApplication::translate("filora::BackupProgress", "Back up"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);
    std::atomic<bool> cancelled{false};
    QObject::connect(&progress, &QProgressDialog::canceled, &progress, [&cancelled] { cancelled = true; });
    // Called on the worker: the dialog is updated on its own thread, and not at all once it is gone.
    const ProgressReport report = [&progress, &cancelled](const CopyProgress &done) {
        const int value = done.totalBytes > 0 ? static_cast<int>(done.doneBytes * progressSteps / done.totalBytes)
                                              : (done.totalFiles > 0 ? done.doneFiles * progressSteps / done.totalFiles : 0);
        const QString text
            = QCoreApplication::translate("filora::BackupProgress", "Backing up the archive: %1 of %2 PDFs...")
                  .arg(done.doneFiles)
                  .arg(done.totalFiles);
        QMetaObject::invokeMethod(
            &progress,
            [&progress, value, text] {
                progress.setLabelText(text);
                progress.setValue(value);
            },
            Qt::QueuedConnection);
        return !cancelled.load();
    };
    QFutureWatcher<BackupRun> watcher;
    QEventLoop waiting;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &waiting, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run([dataFolder, target, report] {
        BackupRun run;
        try {
            run.outcome = backUpArchive(dataFolder, target, report);
        } catch (...) {
            run.failure = std::current_exception();
        }
        return run;
    }));
    if (!watcher.isFinished())
        waiting.exec();
    const BackupRun run = watcher.result();
    progress.close();
    if (run.failure)
        std::rethrow_exception(run.failure);
    return *run.outcome;
}

} // namespace filora
