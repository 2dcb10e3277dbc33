/*
 * Runs a job on a worker thread while a local event loop keeps the calling thread's windows alive.
 * Progress crosses to the dialog as queued calls, the wish to cancel crosses back through an
 * atomic flag, and a failure comes back as the future's result. The lambdas may hold references to
 * the locals because the function waits for the worker before it returns.
 */
#include "ui/main/WorkProgress.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QProgressDialog>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <exception>

namespace filora {

namespace {

constexpr int progressSteps = 1000;

} // namespace

void runWithProgress(QWidget *parent, const ProgressTexts &texts, const std::function<void(const ProgressReport &)> &work)
{
    QProgressDialog progress(texts.label, QProgressDialog::tr("Cancel"), 0, progressSteps, parent);
    progress.setObjectName(texts.objectName);
    progress.setWindowTitle(texts.title);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    // The last step may be reported before the work has returned, so reaching the maximum must
    // neither close nor reset the dialog.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);
    std::atomic<bool> cancelled{false};
    QObject::connect(&progress, &QProgressDialog::canceled, &progress, [&cancelled] { cancelled = true; });
    // Called on the worker: the dialog is updated on its own thread, and not at all once it is gone.
    const ProgressReport report = [&progress, &cancelled, &texts](const CopyProgress &done) {
        // Bytes count when their total is known, otherwise files: 3 of 4 files give 3 * 1000 / 4 =
        // 750. With neither total the bar stays at 0.
        const int value = done.totalBytes > 0 ? static_cast<int>(done.doneBytes * progressSteps / done.totalBytes)
                                              : (done.totalFiles > 0 ? done.doneFiles * progressSteps / done.totalFiles : 0);
        const QString text = texts.stepLabel(done);
        QMetaObject::invokeMethod(
            &progress,
            [&progress, value, text] {
                progress.setLabelText(text);
                progress.setValue(value);
            },
            Qt::QueuedConnection);
        return !cancelled.load();
    };
    QFutureWatcher<std::exception_ptr> watcher;
    QEventLoop waiting;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &waiting, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run([&work, report]() -> std::exception_ptr {
        try {
            work(report);
        } catch (...) {
            // Carried as a value, the exception keeps its own type for the rethrow on the calling
            // thread.
            return std::current_exception();
        }
        return nullptr;
    }));
    if (!watcher.isFinished())
        waiting.exec();
    const std::exception_ptr failure = watcher.result();
    progress.close();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace filora
