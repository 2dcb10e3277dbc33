#pragma once

#include "pdf/RenderedPage.h"

#include <QMutex>
#include <QObject>
#include <QSize>
#include <QString>
#include <QWaitCondition>

#include <atomic>
#include <deque>
#include <memory>

class QThread;

namespace filora {

// Renders pages of PDFs into images on a thread of its own, never on the caller's. Each page is
// fitted into the size asked for, keeping its proportions, and kept in a cache folder under a
// key of the file's path, size and modification time, the page and the size: a changed file is
// rendered again. Requests are served in order; cancelPending() drops the ones not yet served
// and the results not yet delivered, so that a caller moving on quickly never waits for pages
// it no longer shows. Each renderer holds at most one open document, on its own thread.
class PageRenderer : public QObject
{
    Q_OBJECT

public:
    // The cache bounds of the program: the XDG cache folder and a few dozen megabytes.
    static constexpr qint64 defaultCacheLimit = 64 * 1024 * 1024;
    static QString defaultCacheFolder();

    // `cacheFolder` is made when first written; past `cacheLimit` bytes the oldest pages go.
    explicit PageRenderer(QObject *parent = nullptr);
    PageRenderer(const QString &cacheFolder, qint64 cacheLimit, QObject *parent = nullptr);
    ~PageRenderer() override;
    PageRenderer(const PageRenderer &) = delete;
    PageRenderer &operator=(const PageRenderer &) = delete;

    // Asks for page `page` (0 is the first) of the PDF at `path`, fitted into `size` pixels.
    // Returns the ticket that the result carries in pageReady().
    quint64 request(const QString &path, int page, const QSize &size);
    // Drops every request not yet served; results of earlier tickets are no longer delivered.
    void cancelPending();

    const QString &cacheFolder() const { return m_cacheFolder; }
    // How many pages were rendered from their PDF rather than read from the cache.
    int renderedCount() const { return m_rendered.load(); }

signals:
    // On the renderer's thread of creation, once for each request that was not cancelled.
    void pageReady(const filora::RenderedPage &page);

private:
    struct Job
    {
        quint64 ticket = 0;
        QString path;
        int page = 0;
        QSize size;
    };

    void serve();
    void deliver(const RenderedPage &page);

    const QString m_cacheFolder;
    const qint64 m_cacheLimit;

    QMutex m_mutex;
    QWaitCondition m_wake;
    std::deque<Job> m_pending;
    bool m_stopping = false;

    // Only on the thread of creation.
    quint64 m_nextTicket = 1;
    quint64 m_firstWanted = 1;

    std::atomic<int> m_rendered{0};
    std::unique_ptr<QThread> m_thread;
};

} // namespace filora
