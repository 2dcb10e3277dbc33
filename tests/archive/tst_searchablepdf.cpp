// Searchable PDFs: once the archive's reader has read a scanned page or an imported picture by OCR,
// the stored PDF is replaced by one with an invisible text layer, in the transaction that writes
// its text, and only while the stored file is the one that was read.
#include "archive/Archive.h"
#include "core/FileDigest.h"
#include "pdf/PdfImport.h"
#include "pdf/PdfInspect.h"
#include "store/Database.h"
#include "support/Fixture.h"
#include "support/PrintedPages.h"
#include "support/SmallDisk.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>
#include <QTransform>

#include <functional>
#include <mutex>

using namespace filora;
using namespace filora::test;

namespace {

// Passed to startTextReading() by each reading test; initTestCase() skips the class when this
// language is not installed.
const QStringList english{QStringLiteral("eng")};
// Two lines on purpose: "Fischer" stands in the first and "enclosed" in the second, so a test can
// check that the text layer keeps the order of the lines.
const QStringList letter{QStringLiteral("Dear Mrs Fischer, your pension statement"),
                         QStringLiteral("for the year is enclosed. Kind regards")};

// What the worker's hooks do in a test: run on the worker thread, with the document's link.
std::mutex g_hookMutex;
// Runs before the reading of a document. Empty means nothing happens; cleanup() empties it again.
std::function<void()> g_beforeReading;
// Runs once a result exists and before it is written, which leaves a gap in which a test can
// change the stored file.
std::function<void()> g_beforeWriting;

// The lock is held while the hook runs, so a test or cleanup() that assigns a hook waits until the
// running one has ended. A hook must not lock g_hookMutex itself, as the mutex is not recursive.
void runHook(const std::function<void()> &hook)
{
    const std::lock_guard lock(g_hookMutex);
    if (hook)
        hook();
}

// A file that cannot be opened gives the same empty array as an empty one.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces what the file held, since WriteOnly alone truncates. False when the file cannot be
// opened or takes fewer bytes than given.
bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The darkest grey of the page, drawn at 72 dpi, under the box pdftotext finds `word` in: the
// invisible word lies over its ink. 255 when the word is not found.
int inkUnder(const QString &pdf, const QString &word, const QString &folder)
{
    // With -singlefile pdftoppm adds no page number, so the picture is exactly the prefix plus
    // ".pgm".
    const QString prefix = QDir(folder).filePath(QStringLiteral("page"));
    runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-gray"), QStringLiteral("-r"), QStringLiteral("72"),
                                         QStringLiteral("-singlefile"), pdf, prefix});
    const QImage page(prefix + QStringLiteral(".pgm"));
    const QString boxes = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // pdftotext gives boxes in points, 72 to the inch. At 72 dpi a pixel is a point, so the
    // numbers serve as pixel positions without scaling.
    const QRegularExpression found(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                                                  "yMax=\"([0-9.]+)\">%1</word>").arg(QRegularExpression::escape(word)));
    const QRegularExpressionMatch box = found.match(boxes);
    if (page.isNull() || !box.hasMatch())
        return 255;
    // Clipped to the page because pixel() must not be asked for a position outside the image. A
    // box wholly off the page becomes empty, the loops below do not run and the result stays 255.
    const QRect area = QRect(QPoint(qRound(box.captured(1).toDouble()), qRound(box.captured(2).toDouble())),
                             QPoint(qRound(box.captured(3).toDouble()), qRound(box.captured(4).toDouble())))
                           .intersected(page.rect());
    int darkest = 255;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            darkest = qMin(darkest, qGray(page.pixel(x, y)));
    return darkest;
}

} // namespace

// Each test files a working PDF, lets the archive's worker read it and then compares the stored
// file, its recorded hash and the text in the database. The hooks let a test step in at a fixed
// moment of that work instead of relying on timing.
class tst_SearchablePdf : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void ocrPagesGetATextLayer_data();
    void ocrPagesGetATextLayer();
    void pdfWithItsOwnTextStaysAsItWas();
    void changedOnDiskIsLeftAlone_data();
    void changedOnDiskIsLeftAlone();
    void fullDiskKeepsTheOldPdf();

private:
    // Files the working PDF at `working` with the given source hashes; its stored path.
    QString file(Archive &archive, const QString &working, const QList<QByteArray> &sources = {});
    // Usable only between init() and cleanup(), while the fixture exists.
    QString path(const QString &name) const { return QDir(m_fixture->root()).filePath(name); }
    QString storedHash() const;

    std::unique_ptr<Fixture> m_fixture;
    // The fixture's archive, or one on a disk of its own.
    Archive *m_archive = nullptr;
    std::unique_ptr<Archive> m_diskArchive;
    // The data folder storedHash() looks in; a test that moves to another archive has to change it
    // together with m_archive.
    QString m_data;
    // The link of the document file() filed last; storedHash() and the checks after a reading
    // refer to it.
    DocumentId m_id = 0;
};

// A skip here skips the whole class. The tools serve as independent witnesses of what the stored
// PDF contains.
void tst_SearchablePdf::initTestCase()
{
    if (!haveTool(QStringLiteral("pdftotext")) || !haveTool(QStringLiteral("pdfimages")) || !haveTool(QStringLiteral("pdftoppm")))
        QSKIP("poppler-utils are not installed");
    if (!Archive::installedOcrLanguages().contains(QStringLiteral("eng")))
        QSKIP("Tesseract's English data is not installed (tesseract-ocr-eng)");
    // Installed once for the whole run. The lambdas look up the globals at each call, so a test
    // changes its behaviour by assigning those and need not install anything.
    TextReading::setHook([](qint32) { runHook(g_beforeReading); });
    TextReading::setResultHook([](qint32) { runHook(g_beforeWriting); });
}

// Runs before each data row too, so no row sees a document or hash left by another.
void tst_SearchablePdf::init()
{
    m_fixture = std::make_unique<Fixture>();
    m_archive = &m_fixture->makeDataFolder();
    m_data = m_archive->dataFolder();
}

void tst_SearchablePdf::cleanup()
{
    // The archives go before the lock is taken, so a worker that has reached runHook() is not held
    // up by it. The hooks are then emptied because they capture a test's local variables by
    // reference.
    m_diskArchive.reset();
    m_fixture.reset();
    const std::lock_guard lock(g_hookMutex);
    g_beforeReading = nullptr;
    g_beforeWriting = nullptr;
}

// Ends the whole program when filing fails, as QVERIFY cannot be used in a function that returns a
// value. The sources are hashes of the files the working PDF was made from, by which
// duplicatesOf() can find the document later.
QString tst_SearchablePdf::file(Archive &archive, const QString &working, const QList<QByteArray> &sources)
{
    const TagId tag = archive.findOrAddTag(QStringLiteral("Letters"))->id;
    DocumentDraft draft{QDate(2026, 3, 14), QStringLiteral("Pension"), {tag}, working};
    draft.sourceHashes = sources;
    const Outcome<DocumentId> id = archive.fileDocument(draft);
    if (!id)
        qFatal("filing failed: %s", qPrintable(id.problem().message));
    m_id = *id;
    return *archive.pdfPath(*archive.document(m_id));
}

// Asks the database file over a connection of its own instead of the archive, so it sees what was
// really committed. Empty when the document has no row of kind 'stored'.
QString tst_SearchablePdf::storedHash() const
{
    Database db;
    db.open(QDir(m_data).filePath(QStringLiteral("db.mdb")));
    QSqlQuery hash = db.prepare(QStringLiteral("SELECT sha256 FROM file_hashes WHERE link = ? AND kind = 'stored'"), {m_id});
    return hash.next() ? hash.value(0).toString() : QString();
}

void tst_SearchablePdf::ocrPagesGetATextLayer_data()
{
    QTest::addColumn<bool>("picture");
    QTest::addColumn<int>("turned");
    QTest::newRow("scanned page") << false << 0;
    // Read turned back by OCR: its words' boxes in the turned image still land on the page's lines.
    QTest::newRow("page scanned upside down") << false << 180;
    QTest::newRow("imported picture") << true << 0;
}

void tst_SearchablePdf::ocrPagesGetATextLayer()
{
    QFETCH(bool, picture);
    QFETCH(int, turned);
    const QString working = path(QStringLiteral("working.pdf"));
    QList<QByteArray> sources;
    if (picture) {
        QImage page = printedPage(letter);
        // 11811 dots per metre times 0.0254 is 300 dpi.
        page.setDotsPerMeterX(11811);
        page.setDotsPerMeterY(11811);
        const QString jpeg = path(QStringLiteral("letter.jpg"));
        QVERIFY(page.save(jpeg, "JPEG", 90));
        PdfImport::importFiles(working, {ImportSource{jpeg, {}}}, PdfImport::Mode::Replace);
        sources << fileSha256(jpeg);
    } else {
        // A turn of 0 leaves the page as printed; 180 puts it upside down in the PDF.
        QVERIFY(write(working, scannedPdf({printedPage(letter).transformed(QTransform().rotate(turned))})));
    }
    const QString stored = file(*m_archive, working, sources);
    const QByteArray filedHash = fileSha256(stored);
    // The state before the reading: the recorded hash fits the file and pdftotext finds no text,
    // so text found later can only come from the added layer.
    QCOMPARE(storedHash(), QString::fromLatin1(filedHash));
    QCOMPARE(runTool(QStringLiteral("pdftotext"), {stored, QStringLiteral("-")}).trimmed(), QString());

    m_archive->startTextReading(english);
    QVERIFY(m_archive->waitForText(std::chrono::minutes(2)));
    const DocumentText text = m_archive->textOf(m_id);
    QCOMPARE(text.state, DocumentText::State::Read);
    QCOMPARE(text.reason, QString());

    const QString layer = runTool(QStringLiteral("pdftotext"), {stored, QStringLiteral("-")});
    QVERIFY2(layer.contains(QLatin1String("pension statement")), qPrintable(layer));
    QVERIFY2(layer.indexOf(QLatin1String("Fischer")) < layer.indexOf(QLatin1String("enclosed")), qPrintable(layer));
    // A paper-white spot would give 255. Below 128 there is dark print under the box, which for
    // the page scanned upside down means the box was turned along with it.
    QVERIFY(inkUnder(stored, QStringLiteral("pension"), m_fixture->root()) < 128);
    // The layer is added around the scan: the picture streams must come out as they were in the
    // working PDF, not compressed anew.
    QCOMPARE(pdfImageStreams(stored, path(QStringLiteral("after"))), pdfImageStreams(working, path(QStringLiteral("before"))));
    const QByteArray layeredHash = fileSha256(stored);
    QVERIFY(layeredHash != filedHash);
    QCOMPARE(storedHash(), QString::fromLatin1(layeredHash));
    // The new hash finds the document and the old one finds nothing, so the recorded hash was
    // replaced and not joined by a second.
    const QList<DuplicateDocument> copies = m_archive->duplicatesOf(layeredHash);
    QCOMPARE(copies.size(), 1);
    QCOMPARE(copies.first().match, DuplicateDocument::Match::StoredPdf);
    QVERIFY(m_archive->duplicatesOf(filedHash).isEmpty());
    // The hash of the imported JPEG has to survive the replacement, or importing the same picture
    // again would no longer be noticed.
    if (picture) {
        const QList<DuplicateDocument> imported = m_archive->duplicatesOf(sources.first());
        QCOMPARE(imported.size(), 1);
        QCOMPARE(imported.first().document.id, m_id);
        QCOMPARE(imported.first().match, DuplicateDocument::Match::Source);
    }
    QCOMPARE(m_archive->search({}, std::nullopt, QStringLiteral("pension")).size(), std::size_t(1));
}

// The time is compared as well as the bytes, since a rewrite with equal content would show only
// there.
void tst_SearchablePdf::pdfWithItsOwnTextStaysAsItWas()
{
    const QString working = path(QStringLiteral("working.pdf"));
    QVERIFY(write(working, textLayerPdf(letter)));
    const QString stored = file(*m_archive, working);
    const QByteArray before = contentOf(stored);
    const QDateTime modified = QFileInfo(stored).lastModified();

    m_archive->startTextReading(english);
    QVERIFY(m_archive->waitForText(std::chrono::minutes(2)));
    QCOMPARE(m_archive->textOf(m_id).state, DocumentText::State::Read);
    QCOMPARE(contentOf(stored), before);
    QCOMPARE(QFileInfo(stored).lastModified(), modified);
    QCOMPARE(storedHash(), QString::fromLatin1(fileSha256(stored)));
}

// Each row defeats a simpler test for a change: the time row keeps the bytes, and the last row
// keeps size and time, so only the content gives it away.
void tst_SearchablePdf::changedOnDiskIsLeftAlone_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("another PDF put in its place") << "content";
    QTest::newRow("only its time changed") << "time";
    QTest::newRow("other bytes, the same size and time") << "bytes";
}

void tst_SearchablePdf::changedOnDiskIsLeftAlone()
{
    QFETCH(QString, change);
    const QString working = path(QStringLiteral("working.pdf"));
    QVERIFY(write(working, scannedPdf({printedPage(letter)})));
    const QString stored = file(*m_archive, working);
    const QString filedHash = storedHash();
    const QByteArray replacement = scannedPdf({printedPage({QStringLiteral("Another letter")})});
    {
        // Set before the reading starts, so the worker cannot reach the gap without it.
        const std::lock_guard lock(g_hookMutex);
        // Between the reading and the writing of the text, as another tool might.
        g_beforeWriting = [&] {
            // Taken before anything is written, because the last branch puts it back.
            const QDateTime modified = QFileInfo(stored).lastModified();
            QFile file(stored);
            if (change == QLatin1String("content")) {
                write(stored, replacement);
            } else if (change == QLatin1String("time")) {
                file.open(QIODevice::ReadWrite);
                file.setFileTime(modified.addSecs(-60), QFileDevice::FileModificationTime);
            } else {
                QByteArray bytes = contentOf(stored);
                // Flips the lowest bit of the middle byte, which leaves the size unchanged. The
                // write moves the file's time forward, so it is set back afterwards; setFileTime()
                // needs an open file.
                bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 1);
                write(stored, bytes);
                file.open(QIODevice::ReadWrite);
                file.setFileTime(modified, QFileDevice::FileModificationTime);
            }
        };
    }
    m_archive->startTextReading(english);
    QVERIFY(m_archive->waitForText(std::chrono::minutes(2)));
    const QByteArray changed = contentOf(stored);

    // The text read from the filed scan is kept although the file has changed since; only the
    // layer is given up.
    QCOMPARE(m_archive->textOf(m_id).state, DocumentText::State::Read);
    QVERIFY(m_archive->textOf(m_id).words.contains(QLatin1String("pension")));
    QCOMPARE(runTool(QStringLiteral("pdftotext"), {stored, QStringLiteral("-")}).trimmed(), QString());
    // The hash still names the file as filed, so the change on disk is not recorded as if the
    // archive had made it.
    QCOMPARE(storedHash(), filedHash);
    if (change == QLatin1String("content"))
        QCOMPARE(changed, replacement);
    // No half-written copy may be left beside the PDF.
    QVERIFY(QDir(QFileInfo(stored).path()).entryList({QStringLiteral("*.part")}, QDir::Files).isEmpty());
}

void tst_SearchablePdf::fullDiskKeepsTheOldPdf()
{
    SmallDisk disk(4096);
    if (!disk.isMounted())
        QSKIP("a small disk of its own needs root (tmpfs)");
    // From here on the test works with an archive on the small disk, so m_data and m_archive are
    // both pointed there.
    m_fixture->closeArchive();
    m_data = QDir(disk.path()).filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(m_data));
    QVERIFY(Archive::create(m_data, Fixture::templatePath()));
    m_diskArchive = Archive::open(m_data);
    m_archive = m_diskArchive.get();
    const QString working = path(QStringLiteral("working.pdf"));
    // A whole page of text: a PDF larger than the room left below.
    QStringList lines;
    // 15 times two lines gives 30, on a page of 2480 by 3508 pixels, A4 at 300 dpi.
    for (int i = 0; i < 15; ++i)
        lines << letter;
    QVERIFY(write(working, scannedPdf({printedPage(lines, 2480, 3508)})));
    const QString stored = file(*m_archive, working);
    const QByteArray before = contentOf(stored);
    // More than 65536 bytes, against the 49152 the hook leaves free: a second copy cannot fit.
    QVERIFY(before.size() > 64 * 1024);
    {
        const std::lock_guard lock(g_hookMutex);
        // Room for the database's few pages of text, none for a second copy of the PDF.
        g_beforeReading = [&] { disk.fill(48 * 1024); };
    }
    m_archive->startTextReading(english);
    QVERIFY(m_archive->waitForText(std::chrono::minutes(2)));
    disk.unfill();

    QCOMPARE(contentOf(stored), before);
    const DocumentText text = m_archive->textOf(m_id);
    QCOMPARE(text.state, DocumentText::State::Read);
    QVERIFY(text.words.contains(QLatin1String("pension")));
    // A failed layer does not undo the reading: the state is Read, the words are there, and the
    // reason tells what is missing.
    QVERIFY2(text.reason.startsWith(QLatin1String("The text layer could not be added to the PDF")), qPrintable(text.reason));
    QCOMPARE(storedHash(), QString::fromLatin1(fileSha256(stored)));
    QVERIFY(QDir(QFileInfo(stored).path()).entryList({QStringLiteral("*.part")}, QDir::Files).isEmpty());
}

QTEST_MAIN(tst_SearchablePdf)
#include "tst_searchablepdf.moc"
