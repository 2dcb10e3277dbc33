/*
 * Runs a function on its own thread while a local event loop keeps the caller's windows painting,
 * and hands any exception back to the caller.
 */
#include "ui/document/BackgroundWork.h"

#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QThread>

#include <exception>
#include <memory>

namespace filora {

void runInBackground(const std::function<void()> &work)
{
    std::exception_ptr thrown;
    const std::unique_ptr<QThread> thread(QThread::create([&work, &thrown] {
        try {
            work();
        } catch (...) {
            // An exception leaving the thread function would end the process, so it is carried
            // over.
            thrown = std::current_exception();
        }
    }));
    QEventLoop loop;
    // Queued to this thread: the quit arrives only once the loop runs.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    thread->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Once the thread is joined, thrown can be read without a lock.
    thread->wait();
    if (thrown)
        std::rethrow_exception(thrown);
}

} // namespace filora
