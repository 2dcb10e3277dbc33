// Pages of real PDFs drawn on the renderer's worker: their size and content, the page count,
// the cache and its bound, damaged and missing files, and requests dropped once superseded.

#include "pdf/PageRenderer.h"
#include "support/SamplePdf.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using filora::PageRenderer;
using filora::RenderedPage;
using filora::test::darkShare;
using filora::test::writeSamplePdf;

// The table of unreadable files carries this enum in a column, and test columns pass through Qt's
// meta-type system.
Q_DECLARE_METATYPE(RenderedPage::Problem)

namespace {

// 64 MiB, far more than the few small pages a test draws, so nothing is evicted except where a
// test sets its own limit.
constexpr qint64 roomyCache = 64 * 1024 * 1024;

// The result of one request, waited for.
RenderedPage renderOne(PageRenderer &renderer, const QString &path, int page, const QSize &size)
{
    // The spy must exist before the request goes out, or a result that arrives early would be
    // missed and the wait would run its full 20 seconds.
    QSignalSpy ready(&renderer, &PageRenderer::pageReady);
    const quint64 ticket = renderer.request(path, page, size);
    if (!ready.wait(20000))
        qFatal("no page came back for %s", qPrintable(path));
    auto result = ready.takeFirst().at(0).value<RenderedPage>();
    // Only one request may be outstanding when this helper is called: it takes the first result
    // that arrives and aborts if that belongs to another ticket.
    if (result.ticket != ticket)
        qFatal("another ticket came back");
    return result;
}

QStringList cachedPages(const QString &folder)
{
    // A folder that does not exist gives an empty list, so this also works before anything has
    // been cached.
    return QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files);
}

void setModified(const QString &path, const QDateTime &when)
{
    QFile file(path);
    // The time can only be set on an open file, and ReadWrite opens it without emptying it.
    if (!file.open(QIODevice::ReadWrite) || !file.setFileTime(when, QFileDevice::FileModificationTime))
        qFatal("cannot set the time of %s", qPrintable(path));
}

} // namespace

// The tests share one temporary folder but each makes its own renderer, so counts of rendered
// pages start afresh. Only the cache is cleared between tests; sample PDFs stay until they are
// overwritten or removed.
class TestPageRenderer : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void page_fitsTheSizeAndShowsTheScan_data();
    void page_fitsTheSizeAndShowsTheScan();
    void pageCount_ofEveryPage_data();
    void pageCount_ofEveryPage();
    void unreadable_givesItsProblem_data();
    void unreadable_givesItsProblem();
    void cache_secondRequestIsNotRendered();
    void cache_changedFileIsRenderedAgain();
    void cache_oldestGoPastTheLimit();
    void cancelPending_dropsWhatWasSuperseded();

private:
    QString pdf(const QString &name) const { return m_dir.filePath(name); }
    QString cacheFolder() const { return m_dir.filePath(QStringLiteral("cache")); }

    QTemporaryDir m_dir;
};

void TestPageRenderer::init()
{
    QVERIFY(m_dir.isValid());
    // Runs before every data row too. Rows reuse a file name with other contents, and a page
    // cached by an earlier row must not be able to answer for a later one.
    QDir(cacheFolder()).removeRecursively();
}

void TestPageRenderer::page_fitsTheSizeAndShowsTheScan_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("expected");
    // An A4 page is 595 x 842 points: the height limits a tall box, the width a wide one.
    QTest::newRow("thumbnail") << QSize(120, 170) << QSize(120, 170);
    // 300 * 842 / 595 is 424.5, so the one-pixel tolerance accepts 424 as well as 425.
    QTest::newRow("tall box") << QSize(300, 900) << QSize(300, 424);
    // 300 * 595 / 842 is just under 212.
    QTest::newRow("wide box") << QSize(900, 300) << QSize(212, 300);
}

void TestPageRenderer::page_fitsTheSizeAndShowsTheScan()
{
    QFETCH(QSize, size);
    QFETCH(QSize, expected);
    writeSamplePdf(pdf(QStringLiteral("a4.pdf")), 1);
    PageRenderer renderer(cacheFolder(), roomyCache);

    const RenderedPage page = renderOne(renderer, pdf(QStringLiteral("a4.pdf")), 0, size);

    QVERIFY(page.isValid());
    QVERIFY(qAbs(page.image.width() - expected.width()) <= 1);
    QVERIFY(qAbs(page.image.height() - expected.height()) <= 1);
    // The tolerance above works only downwards from the box: a page may fall a pixel short of the
    // limiting side but may not exceed it.
    QVERIFY(page.image.width() <= size.width() && page.image.height() <= size.height());
    // A quarter of the page is black: the scan was drawn, not an empty page.
    QVERIFY2(qAbs(darkShare(page.image) - 0.25) < 0.05, qPrintable(QString::number(darkShare(page.image))));
    // The upper left is dark and the lower right light. The dark share alone would be the same for
    // a page drawn upside down.
    QVERIFY(qGray(page.image.pixel(page.image.width() / 4, page.image.height() / 4)) < 64);
    QVERIFY(qGray(page.image.pixel(page.image.width() * 3 / 4, page.image.height() * 3 / 4)) > 192);
}

void TestPageRenderer::pageCount_ofEveryPage_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("page");
    QTest::newRow("one page") << 1 << 0;
    QTest::newRow("first of three") << 3 << 0;
    // Pages are counted from 0, so the last of three is 2.
    QTest::newRow("last of three") << 3 << 2;
}

void TestPageRenderer::pageCount_ofEveryPage()
{
    QFETCH(int, pages);
    QFETCH(int, page);
    writeSamplePdf(pdf(QStringLiteral("pages.pdf")), pages);
    PageRenderer renderer(cacheFolder(), roomyCache);

    const RenderedPage rendered = renderOne(renderer, pdf(QStringLiteral("pages.pdf")), page, QSize(60, 80));

    QVERIFY(rendered.isValid());
    QCOMPARE(rendered.pageCount, pages);
    QCOMPARE(rendered.page, page);
}

void TestPageRenderer::unreadable_givesItsProblem_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<RenderedPage::Problem>("problem");
    QTest::newRow("missing") << "missing" << RenderedPage::Problem::Missing;
    QTest::newRow("zero bytes") << "zero" << RenderedPage::Problem::Damaged;
    QTest::newRow("truncated") << "truncated" << RenderedPage::Problem::Damaged;
    QTest::newRow("not a PDF") << "text" << RenderedPage::Problem::Damaged;
    QTest::newRow("page past the end") << "past" << RenderedPage::Problem::NoSuchPage;
}

void TestPageRenderer::unreadable_givesItsProblem()
{
    QFETCH(QString, damage);
    QFETCH(RenderedPage::Problem, problem);
    const QString path = pdf(QStringLiteral("damaged.pdf"));
    // Every row uses this name, and the "missing" row relies on nothing being left from the row
    // before.
    QFile::remove(path);
    int page = 0;
    if (damage == QLatin1String("past")) {
        writeSamplePdf(path, 2);
        page = 2;
    } else if (damage != QLatin1String("missing")) {
        writeSamplePdf(path, 1);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        if (damage == QLatin1String("text")) {
            QVERIFY(file.resize(0));
            file.write("Dear customer,\n");
        } else {
            // Keeping the first third cuts off the end of the file, where a PDF has its trailer.
            QVERIFY(file.resize(damage == QLatin1String("zero") ? 0 : file.size() / 3));
        }
    }
    PageRenderer renderer(cacheFolder(), roomyCache);

    const RenderedPage rendered = renderOne(renderer, path, page, QSize(60, 80));

    QCOMPARE(rendered.problem, problem);
    QVERIFY(rendered.image.isNull());
    // A page past the end is asked of a sound document, so its count of 2 is still reported; the
    // other files give 0.
    QCOMPARE(rendered.pageCount, damage == QLatin1String("past") ? 2 : 0);
    QVERIFY(cachedPages(cacheFolder()).isEmpty());
}

void TestPageRenderer::cache_secondRequestIsNotRendered()
{
    writeSamplePdf(pdf(QStringLiteral("cached.pdf")), 3);
    RenderedPage first;
    {
        PageRenderer renderer(cacheFolder(), roomyCache);
        first = renderOne(renderer, pdf(QStringLiteral("cached.pdf")), 1, QSize(100, 140));
        QCOMPARE(renderer.renderedCount(), 1);
    }
    QCOMPARE(cachedPages(cacheFolder()).size(), 1);

    // Another renderer, as after a restart of the program: the page comes from the cache.
    PageRenderer renderer(cacheFolder(), roomyCache);
    const RenderedPage second = renderOne(renderer, pdf(QStringLiteral("cached.pdf")), 1, QSize(100, 140));
    // The count belongs to this renderer, so 0 means that the picture came from the folder, the
    // only thing it shares with the first one.
    QCOMPARE(renderer.renderedCount(), 0);
    QVERIFY(second.isValid());
    QCOMPARE(second.pageCount, 3);
    QCOMPARE(second.image.size(), first.image.size());
    // PNG keeps pixels exactly, so the shares are compared as equal, not within a margin.
    QCOMPARE(darkShare(second.image), darkShare(first.image));

    // Another size is another page.
    renderOne(renderer, pdf(QStringLiteral("cached.pdf")), 1, QSize(50, 70));
    QCOMPARE(renderer.renderedCount(), 1);
}

void TestPageRenderer::cache_changedFileIsRenderedAgain()
{
    const QString path = pdf(QStringLiteral("changing.pdf"));
    writeSamplePdf(path, 1);
    // An hour back, so that the rewrite below gets a clearly different time even on a file system
    // with coarse time stamps.
    setModified(path, QDateTime::currentDateTime().addSecs(-3600));
    PageRenderer renderer(cacheFolder(), roomyCache);
    QCOMPARE(renderOne(renderer, path, 0, QSize(60, 80)).pageCount, 1);

    writeSamplePdf(path, 4);
    const RenderedPage changed = renderOne(renderer, path, 0, QSize(60, 80));

    QCOMPARE(renderer.renderedCount(), 2);
    QCOMPARE(changed.pageCount, 4);
}

void TestPageRenderer::cache_oldestGoPastTheLimit()
{
    const QString path = pdf(QStringLiteral("evicted.pdf"));
    writeSamplePdf(path, 3);
    qint64 pageBytes = 0;
    {
        PageRenderer measuring(cacheFolder(), roomyCache);
        renderOne(measuring, path, 0, QSize(60, 80));
        // The size of a stored page is measured, not assumed, so the limit follows whatever the
        // PNG encoder produces.
        pageBytes = QFileInfo(QDir(cacheFolder()).filePath(cachedPages(cacheFolder()).first())).size();
    }
    QDir(cacheFolder()).removeRecursively();
    // Room for two pages and a half: the third page pushes out the two before it.
    PageRenderer renderer(cacheFolder(), pageBytes * 5 / 2);
    QStringList written;
    // Page 0 ends up two hours old, page 1 one hour, and page 2 keeps its own time, which makes it
    // the newest.
    for (int page = 0; page < 3; ++page) {
        renderOne(renderer, path, page, QSize(60, 80));
        // The test does not know how cache files are named, so it notes each name when it first
        // appears; the last one noted belongs to the page just drawn. This needs the file to be
        // stored before its result is reported.
        const QStringList now = cachedPages(cacheFolder());
        for (const QString &name : now) {
            if (!written.contains(name))
                written << name;
        }
        // Older by the hour, so that the order does not hang on the file system's clock.
        if (page < 2)
            setModified(QDir(cacheFolder()).filePath(written.last()),
                        QDateTime::currentDateTime().addSecs(-3600 * (2 - page)));
    }

    QCOMPARE(written.size(), 3);
    // With pages of similar size, dropping one would leave two, already under the limit of two and
    // a half. The test expects eviction to go further and leave just the newest.
    QCOMPARE(cachedPages(cacheFolder()), QStringList{written.last()});
}

void TestPageRenderer::cancelPending_dropsWhatWasSuperseded()
{
    const QString path = pdf(QStringLiteral("many.pdf"));
    writeSamplePdf(path, 6);
    PageRenderer renderer(cacheFolder(), roomyCache);
    QSignalSpy ready(&renderer, &PageRenderer::pageReady);
    for (int page = 0; page < 6; ++page)
        renderer.request(path, page, QSize(300, 420));

    renderer.cancelPending();
    // Page 5 was also among the cancelled requests, so the ticket, not the page number, tells this
    // result apart.
    const quint64 last = renderer.request(path, 5, QSize(30, 42));

    // The worker serves in order: once the last result is in, nothing earlier is still coming.
    QTRY_VERIFY_WITH_TIMEOUT(!ready.isEmpty() && ready.last().at(0).value<RenderedPage>().ticket == last, 20000);
    // Even a page the worker had begun before the cancellation must not be reported.
    QCOMPARE(ready.size(), 1);
    // At most the page already on the worker was drawn besides the last.
    QVERIFY(renderer.renderedCount() <= 2);
}

QTEST_GUILESS_MAIN(TestPageRenderer)
#include "tst_pagerenderer.moc"
