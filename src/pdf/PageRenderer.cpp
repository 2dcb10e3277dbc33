#include "pdf/PageRenderer.h"

#include "core/StagedFile.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QThread>

// Poppler rather than Qt's PDF module: Debian 12 ships it on every architecture without a browser
// engine, and one Poppler::Document per thread is all its thread safety asks, which one worker keeps.
#include <poppler-qt6.h>

#include <algorithm>
#include <optional>

namespace filora {

namespace {

// The image's text that keeps the document's page count in a cached page.
const QString pageCountText = QStringLiteral("pages");

// What a file is as far as its cached pages go: a change of its size or time makes it another.
struct FileState
{
    QString path;
    qint64 size = -1;
    qint64 modified = 0;

    static FileState of(const QString &path)
    {
        const QFileInfo info(path);
        const QString canonical = info.canonicalFilePath();
        return {canonical.isEmpty() ? info.absoluteFilePath() : canonical, info.size(),
                info.lastModified().toMSecsSinceEpoch()};
    }
    bool operator==(const FileState &) const = default;
};

// Rendered pages as PNG files named after their key, the page count in each; the oldest go
// first once the folder holds more than its limit.
class PageCache
{
public:
    PageCache(QString folder, qint64 limit)
        : m_folder(std::move(folder))
        , m_limit(limit)
    {
    }

    static QString key(const FileState &file, int page, const QSize &size)
    {
        const QString text = QStringLiteral("%1\n%2\n%3\n%4\n%5x%6")
                                 .arg(file.path)
                                 .arg(file.size)
                                 .arg(file.modified)
                                 .arg(page)
                                 .arg(size.width())
                                 .arg(size.height());
        return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
    }

    // The page kept under `key`; none when there is none or it cannot be read.
    std::optional<QImage> read(const QString &key) const
    {
        QImage image;
        if (!QFileInfo::exists(fileOf(key)) || !image.load(fileOf(key), "PNG") || image.text(pageCountText).isEmpty())
            return std::nullopt;
        return image;
    }

    // Keeps the page; a cache that cannot be written only costs the next render.
    void write(const QString &key, const QImage &image)
    {
        QByteArray png;
        QBuffer buffer(&png);
        if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
            return;
        if (!m_prepared) {
            m_prepared = true;
            QDir().mkpath(m_folder);
            removeStagedFilesOfDeadOwners(m_folder);
        }
        QString error;
        const bool written = writeFileSafely(
            fileOf(key),
            [&](QIODevice &device, QString *) { return device.write(png) == png.size(); }, &error);
        if (!written)
            return;
        if (!m_bytes)
            m_bytes = folderBytes();
        else
            *m_bytes += png.size();
        if (*m_bytes > m_limit)
            evict();
    }

private:
    QString fileOf(const QString &key) const { return m_folder + QLatin1Char('/') + key + QStringLiteral(".png"); }

    QFileInfoList pages() const
    {
        // Oldest first.
        return QDir(m_folder).entryInfoList({QStringLiteral("*.png")}, QDir::Files, QDir::Time | QDir::Reversed);
    }

    qint64 folderBytes() const
    {
        qint64 bytes = 0;
        for (const QFileInfo &page : pages())
            bytes += page.size();
        return bytes;
    }

    // Down to three quarters of the limit, so that the next pages do not evict again at once.
    void evict()
    {
        qint64 bytes = folderBytes();
        for (const QFileInfo &page : pages()) {
            if (bytes <= m_limit / 4 * 3)
                break;
            if (QFile::remove(page.filePath()))
                bytes -= page.size();
        }
        m_bytes = bytes;
    }

    QString m_folder;
    qint64 m_limit;
    bool m_prepared = false;
    std::optional<qint64> m_bytes;
};

// The document last asked for, kept open on the worker while its pages are asked for in turn.
class OpenDocument
{
public:
    // Null, with the problem, when the file is missing or no PDF that opens.
    Poppler::Document *open(const FileState &file, RenderedPage::Problem *problem)
    {
        if (!m_document || !(file == m_file)) {
            m_document.reset();
            m_file = file;
            if (!QFileInfo::exists(file.path)) {
                *problem = RenderedPage::Problem::Missing;
                return nullptr;
            }
            m_document = Poppler::Document::load(file.path);
            if (!m_document) {
                *problem = RenderedPage::Problem::Damaged;
                return nullptr;
            }
            m_document->setRenderHint(Poppler::Document::Antialiasing, true);
            m_document->setRenderHint(Poppler::Document::TextAntialiasing, true);
        }
        if (m_document->isLocked()) {
            *problem = RenderedPage::Problem::Locked;
            return nullptr;
        }
        return m_document.get();
    }

private:
    FileState m_file;
    std::unique_ptr<Poppler::Document> m_document;
};

// The page fitted into `size`; a null image, with the problem, when it cannot be drawn.
QImage renderPage(Poppler::Document &document, int pageNumber, const QSize &size, RenderedPage::Problem *problem)
{
    if (pageNumber < 0 || pageNumber >= document.numPages()) {
        *problem = RenderedPage::Problem::NoSuchPage;
        return {};
    }
    const std::unique_ptr<Poppler::Page> page = document.page(pageNumber);
    const QSizeF points = page ? page->pageSizeF() : QSizeF();
    if (points.isEmpty()) {
        *problem = RenderedPage::Problem::Damaged;
        return {};
    }
    const double scale = std::min(size.width() / points.width(), size.height() / points.height());
    const double dpi = 72.0 * scale;
    QImage image = page->renderToImage(dpi, dpi);
    if (image.isNull()) {
        *problem = RenderedPage::Problem::Damaged;
        return {};
    }
    // Poppler rounds the page's edges up; the result must fit what was asked for.
    if (image.width() > size.width() || image.height() > size.height())
        image = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

// Poppler's own complaints about a damaged file are told to the caller as its problem instead.
void quietPoppler(const QString &, const QVariant &)
{
}

} // namespace

QString PageRenderer::defaultCacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/pages");
}

PageRenderer::PageRenderer(QObject *parent)
    : PageRenderer(defaultCacheFolder(), defaultCacheLimit, parent)
{
}

PageRenderer::PageRenderer(const QString &cacheFolder, qint64 cacheLimit, QObject *parent)
    : QObject(parent)
    , m_cacheFolder(cacheFolder)
    , m_cacheLimit(cacheLimit)
{
    qRegisterMetaType<RenderedPage>();
    Poppler::setDebugErrorFunction(quietPoppler, {});
    m_thread.reset(QThread::create([this] { serve(); }));
    m_thread->setObjectName(QStringLiteral("PageRenderer"));
    m_thread->start(QThread::LowPriority);
}

PageRenderer::~PageRenderer()
{
    {
        const QMutexLocker lock(&m_mutex);
        m_stopping = true;
        m_pending.clear();
    }
    m_wake.wakeAll();
    m_thread->wait();
}

quint64 PageRenderer::request(const QString &path, int page, const QSize &size)
{
    const quint64 ticket = m_nextTicket++;
    {
        const QMutexLocker lock(&m_mutex);
        m_pending.push_back(Job{ticket, path, page, size});
    }
    m_wake.wakeOne();
    return ticket;
}

void PageRenderer::cancelPending()
{
    m_firstWanted = m_nextTicket;
    const QMutexLocker lock(&m_mutex);
    m_pending.clear();
}

void PageRenderer::serve()
{
    PageCache cache(m_cacheFolder, m_cacheLimit);
    OpenDocument document;
    for (;;) {
        Job job;
        {
            QMutexLocker lock(&m_mutex);
            while (m_pending.empty() && !m_stopping)
                m_wake.wait(&m_mutex);
            if (m_stopping)
                return;
            job = std::move(m_pending.front());
            m_pending.pop_front();
        }
        RenderedPage result;
        result.ticket = job.ticket;
        result.path = job.path;
        result.page = job.page;
        result.size = job.size;
        const FileState file = FileState::of(job.path);
        const QString key = PageCache::key(file, job.page, job.size);
        if (std::optional<QImage> cached = cache.read(key)) {
            result.pageCount = cached->text(pageCountText).toInt();
            result.image = *std::move(cached);
        } else if (Poppler::Document *pdf = document.open(file, &result.problem)) {
            result.pageCount = pdf->numPages();
            result.image = renderPage(*pdf, job.page, job.size, &result.problem);
            if (!result.image.isNull()) {
                ++m_rendered;
                result.image.setText(pageCountText, QString::number(result.pageCount));
                cache.write(key, result.image);
            }
        }
        QMetaObject::invokeMethod(this, [this, result] { deliver(result); }, Qt::QueuedConnection);
    }
}

void PageRenderer::deliver(const RenderedPage &page)
{
    if (page.ticket >= m_firstWanted)
        emit pageReady(page);
}

} // namespace filora
