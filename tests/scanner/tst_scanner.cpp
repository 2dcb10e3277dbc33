/*
 * Drives a SANE scanner object against SANE's `test` backend and reads the PDFs it writes back
 * with command-line tools. Requests answer through signals, so the helpers `discover`, `open`,
 * `setOption` and `awaitScan` attach to the signals first, make the request and then run the event
 * loop until an answer or the time limit. `init` gives a case a fresh scanner with `test:0` open;
 * the case sets backend options, scans and usually writes the pages into a shared working folder.
 * SANE takes in its configuration when it starts, so a case that changes `dll.conf` must destroy
 * the scanner first and make a new one afterwards.
 */
#include "pdf/PdfInspect.h"

#include "settings/PreferencesFile.h"
#include "scanner/SaneScanner.h"
#include "support/SaneReadModes.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>

using namespace filora;
using namespace filora::test;

namespace {

// These two texts must match the backend's own source names exactly. An unknown name is replaced
// by the first source on offer, so a typing error in `feeder` would scan the flatbed instead of
// being refused.
const QString feeder = QStringLiteral("Automatic Document Feeder");
const QString flatbed = QStringLiteral("Flatbed");
// A4 is 210 by 297 mm, and a point is 1/72 inch: 210 / 25.4 * 72 = 595.28 and 297 / 25.4 * 72 =
// 841.89, rounded to a tenth.
const QSizeF a4Points(595.3, 841.9);
// Bounds a wait for SANE's answer, so that a fault fails instead of hanging.
constexpr int answerMs = 60000;

// The default of 75 dpi is the lowest resolution the test device offers, so an A4 page stays
// small: 210 / 25.4 * 75 gives 620 pixels across.
ScanSettings settings(const QString &source, ScanMode mode, int resolution = 75)
{
    return ScanSettings{source, mode, resolution};
}

// A file that cannot be opened gives the same empty array as an empty file, so a case that
// compares two results must have checked the writing of the file by other means.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opening for writing cuts the file to nothing first, so an empty array leaves an existing but
// empty file, which `discoveryFindsNoDevice` needs.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The devices, once the discovery has answered; none when it did not.
std::optional<QList<ScannerDevice>> discover(Scanner &scanner)
{
    // The spy has to exist before the request. Its `wait` counts signals from the moment it is
    // called, so this also relies on the answer coming through the event loop and not from inside
    // `discover()`.
    QSignalSpy found(&scanner, &Scanner::devicesFound);
    scanner.discover();
    // A time-out must stay distinct from an empty list, which is a real answer: SANE ran and found
    // no device.
    if (!found.wait(answerMs))
        return std::nullopt;
    return found.first().first().value<QList<ScannerDevice>>();
}

// The device's answer to being opened: its offer, or the reason it could not be.
struct Opening
{
    // Set when `deviceOpened` came. If both members are empty, neither answer arrived in time, so
    // a case that wants a true refusal checks `reason` as well.
    std::optional<ScanOffer> offer;
    QString reason;
};

Opening open(Scanner &scanner, const QString &name)
{
    // Two signals can answer, so both are watched from before the request.
    QSignalSpy opened(&scanner, &Scanner::deviceOpened);
    QSignalSpy unavailable(&scanner, &Scanner::deviceUnavailable);
    scanner.openDevice(name);
    Opening result;
    // Waiting on one spy would sit out the whole time limit whenever the other signal was the
    // answer. `qWaitFor` tests the condition before it runs the event loop, so an answer given at
    // once counts too.
    if (!QTest::qWaitFor([&] { return opened.count() + unavailable.count() > 0; }, answerMs))
        return result;
    // In both signals the part of interest is the second argument, at index 1.
    if (!opened.isEmpty())
        result.offer = opened.first().at(1).value<ScanOffer>();
    if (!unavailable.isEmpty())
        result.reason = unavailable.first().at(1).toString();
    return result;
}

// True needs three things: an answer in time, for this very option, that reports success. The
// first answer is taken as the right one, which holds because callers wait for one option before
// they set the next.
bool setOption(SaneScanner &scanner, const QString &name, const QString &value)
{
    QSignalSpy set(&scanner, &SaneScanner::optionSet);
    scanner.setOption(name, value);
    return set.wait(answerMs) && set.first().at(0).toString() == name && set.first().at(1).toBool();
}

// A scan's end as its signals tell it.
struct ScanEnd
{
    // `None` is the state before any end has been signalled, and it is what a time-out returns.
    enum class Kind { None, Finished, Cancelled, Failed };
    Kind kind = Kind::None;
    // Filled by `scanFinished` alone. A failed, cancelled or unanswered scan leaves 0, so a check
    // that `pages` is 1 also proves that the scan finished.
    int pages = 0;
    // Filled by a failure alone; a cancelled scan leaves it empty, and `faultBecomesMessage`
    // compares it as such.
    QString message;
};

// Waits for the end of the scan that `start` begins.
template <class Start>
ScanEnd awaitScan(Scanner &scanner, Start start)
{
    // Declared before `connections`, so it is destroyed after it: the handlers that write into
    // `end` by reference are gone before `end` is.
    ScanEnd end;
    // The context object of the three handlers. Its destruction disconnects them, so a signal that
    // arrives after a time-out cannot reach the dead local.
    QObject connections;
    QObject::connect(&scanner, &Scanner::scanFinished, &connections, [&end](int pages) {
        end.kind = ScanEnd::Kind::Finished;
        end.pages = pages;
    });
    QObject::connect(&scanner, &Scanner::scanCancelled, &connections,
                     [&end] { end.kind = ScanEnd::Kind::Cancelled; });
    QObject::connect(&scanner, &Scanner::scanFailed, &connections, [&end](const QString &message) {
        end.kind = ScanEnd::Kind::Failed;
        end.message = message;
    });
    // Runs after the connections are made, so that even an end signalled from inside `start` is
    // kept.
    start();
    // No end in time stays Kind::None, which every case fails on.
    if (!QTest::qWaitFor([&end] { return end.kind != ScanEnd::Kind::None; }, answerMs))
        return ScanEnd();
    return end;
}

// The settings are captured by reference, which holds because `awaitScan` calls the function
// before it returns.
ScanEnd scan(Scanner &scanner, const ScanSettings &chosen)
{
    return awaitScan(scanner, [&] { scanner.startScan(chosen); });
}

} // namespace

// Qt Test runs the private slots as cases. `initTestCase` runs once at the start, `init` and
// `cleanup` run around each case and around each row of a case that has a table, and a slot ending
// in `_data` fills the table of the slot it is named after.
class tst_Scanner : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void devicesListed();
    void discoveryDoesNotBlock();
    void discoveryFindsNoDevice();
    void deviceThatCannotOpen();
    void offerOfTheDevice();
    void flatbedGivesOnePage_data();
    void flatbedGivesOnePage();
    void feederScansUntilEmpty();
    void framesOfTheDevice_data();
    void framesOfTheDevice();
    void faultBecomesMessage_data();
    void faultBecomesMessage();
    void failedScanKeepsNoPage();
    void tonesOfTheDevice_data();
    void tonesOfTheDevice();
    void cancelWhileScanning_data();
    void cancelWhileScanning();
    void cancelBeforeTheFirstPage();
    void settingsFittedToTheOffer();
    void settingsRememberedPerDevice();
    void nothingToScanOrWrite();

private:
    // One path serves all cases. `init` removes the file, so a PDF found here was written by the
    // case that is running.
    QString workPdf() const { return QDir(m_work.path()).filePath(QStringLiteral("current_scan.pdf")); }
    // Lies in the copied folder. Cases delete, empty or replace this copy, and the folder it was
    // copied from stays as it was.
    QString dllConf() const { return QDir(m_config.path()).filePath(QStringLiteral("dll.conf")); }
    // The test backend stops its reader thread with an asynchronous cancel, which deadlocks the
    // process when it lands while that thread allocates. Waiting on the select descriptor, a
    // fault of the first read is met only once the reader has written; on an A4 page it is then
    // blocked in write() on the full pipe, where the cancel does no harm.
    void waitForTheReader();
    // A new scanner, after the old one ended SANE: SANE reads its configuration when it starts.
    void restartScanner()
    {
        // The reset comes first on purpose. Assigning straight away would build the new scanner
        // while the old one still lived, so SANE would not end in between and would keep its old
        // configuration.
        m_scanner.reset();
        m_scanner = std::make_unique<SaneScanner>();
    }

    QTemporaryDir m_config; // SANE's configuration, which some cases change
    QTemporaryDir m_work;
    // Declared last and so destroyed first: both folders still exist while the scanner ends.
    std::unique_ptr<SaneScanner> m_scanner;
};

// A skip in here skips the whole run, so this is the place for what all cases need: the copied
// configuration, the PDF tools and the test backend.
void tst_Scanner::initTestCase()
{
    // Before SANE first starts, which reads the folder's name once: the test backend only.
    QVERIFY(m_config.isValid());
    // The files are copied because cases change `dll.conf`, and they must not change the one the
    // build points to.
    for (const QString &name : QDir(QStringLiteral(FILORA_SANE_CONFIG_DIR)).entryList(QDir::Files))
        QVERIFY(QFile::copy(QDir(QStringLiteral(FILORA_SANE_CONFIG_DIR)).filePath(name),
                            QDir(m_config.path()).filePath(name)));
    // The folder's name is settled from here on. A case that needs another configuration changes
    // what lies in the folder and restarts the scanner.
    qputenv("SANE_CONFIG_DIR", QFile::encodeName(m_config.path()));
    if (!haveTool(QStringLiteral("pdfinfo")) || !haveTool(QStringLiteral("pdfimages")))
        QSKIP("poppler-utils (pdfinfo, pdfimages) are needed to read the PDFs back");
    // A local, so it is gone, and SANE with it, before `init` makes the first `m_scanner`.
    SaneScanner probe;
    // No answer in time counts as an empty list here, so a silent backend skips the run as a
    // missing one does.
    if (discover(probe).value_or(QList<ScannerDevice>()).size() != 2)
        QSKIP("SANE's test backend is not installed (libsane1)");
}

// A check that fails in here keeps the case itself from running, so the cases may rely on two
// known devices and on `test:0` being open.
void tst_Scanner::init()
{
    QVERIFY(m_work.isValid());
    // The result is ignored, because usually there is no such file.
    QFile::remove(workPdf());
    restartScanner();
    // Cases such as `devicesListed` take this discovery as done.
    QCOMPARE(discover(*m_scanner).value_or(QList<ScannerDevice>()).size(), 2);
    QVERIFY(open(*m_scanner, QStringLiteral("test:0")).offer);
}

// Runs after a failed case too, so options set by that case do not reach the next one.
void tst_Scanner::cleanup()
{
    // SANE ends with the scanner, and the test backend's options go back to its defaults.
    m_scanner.reset();
}

// A failed check returns from this helper and not from its caller: the case is marked as failed
// but still runs on.
void tst_Scanner::waitForTheReader()
{
    QVERIFY(setOption(*m_scanner, QStringLiteral("select-fd"), QStringLiteral("yes")));
}

void tst_Scanner::devicesListed()
{
    // The discovery was made by `init`, so the list is there without a new request.
    QVERIFY(m_scanner->hasDiscovered());
    const QList<ScannerDevice> devices = m_scanner->devices();
    QCOMPARE(devices.size(), 2);
    QCOMPARE(devices[0].label, QStringLiteral("Noname frontend-tester (test:0)"));
    QCOMPARE(devices[1].label, QStringLiteral("Noname frontend-tester (test:1)"));
    // The name is what `openDevice` takes; the label is the readable text, with the name in
    // brackets.
    QCOMPARE(devices[1].name, QStringLiteral("test:1"));
    // A second discovery lists them again.
    QCOMPARE(discover(*m_scanner), std::optional(devices));
}

// SANE reads dll.conf when it starts: a pipe in its place holds it there until the test writes
// the configuration, so the request must return, and the window's thread run on, before any
// answer is possible.
void tst_Scanner::discoveryDoesNotBlock()
{
    // The SANE that `init` started has to end before the file is swapped, since it reads the file
    // only when it starts again.
    m_scanner.reset();
    QVERIFY(QFile::remove(dllConf()));
    QCOMPARE(::mkfifo(QFile::encodeName(dllConf()).constData(), 0600), 0);
    // Runs on every way out, including a failed check, which returns early. Without it the next
    // cases would start SANE on a pipe that nobody writes to. The pipe is removed before the
    // writing, because opening it for writing would wait for a reader.
    const auto restore = qScopeGuard([this] {
        QFile::remove(dllConf());
        writeFile(dllConf(), "test\n");
    });
    restartScanner();
    // Attached before the request, so that `found.count()` below covers the whole time since then.
    QSignalSpy found(m_scanner.get(), &Scanner::devicesFound);

    // That this call returns is itself the first check: nothing has been written to the pipe yet,
    // so a call that waited for SANE would hang here.
    m_scanner->discover();

    QVERIFY(!m_scanner->hasDiscovered());
    bool windowThreadRan = false;
    // A timer of zero fires as soon as this thread's event loop runs, which `QTRY_VERIFY` lets
    // happen. A blocked thread would never set the flag.
    QTimer::singleShot(0, m_scanner.get(), [&windowThreadRan] { windowThreadRan = true; });
    QTRY_VERIFY(windowThreadRan);
    // The loop has run, yet no answer may have come, because SANE has had no configuration to
    // read.
    QCOMPARE(found.count(), 0);
    QVERIFY(!m_scanner->hasDiscovered());
    // Opening the writing end waits for SANE to open the reading end.
    const int pipe = ::open(QFile::encodeName(dllConf()).constData(), O_WRONLY | O_CLOEXEC);
    QVERIFY(pipe >= 0);
    const QByteArray configuration = "test\n";
    // Closing the pipe right after the write gives SANE its end of file; with the pipe left open
    // it would wait for more lines. The result is compared after the close, so a short write does
    // not leave the descriptor open.
    const auto wrote = ::write(pipe, configuration.constData(), static_cast<size_t>(configuration.size()));
    ::close(pipe);
    QCOMPARE(wrote, configuration.size());

    QVERIFY(found.wait(answerMs));
    QVERIFY(m_scanner->hasDiscovered());
    QCOMPARE(m_scanner->devices().size(), 2);
    // The list in the signal and the one kept by the scanner must be the same.
    QCOMPARE(found.first().first().value<QList<ScannerDevice>>(), m_scanner->devices());
}

// An empty `dll.conf` names no backend, so SANE starts with nothing to ask. `hasDiscovered` is
// what tells "asked and found none" from "not asked yet", as `devices()` is empty in both.
void tst_Scanner::discoveryFindsNoDevice()
{
    m_scanner.reset();
    QVERIFY(writeFile(dllConf(), QByteArray()));
    const auto restore = qScopeGuard([this] { writeFile(dllConf(), "test\n"); });
    restartScanner();
    QVERIFY(!m_scanner->hasDiscovered());

    // The expected value is a filled optional holding an empty list, so a time-out fails here.
    QCOMPARE(discover(*m_scanner), std::optional(QList<ScannerDevice>()));
    QVERIFY(m_scanner->hasDiscovered());
    QVERIFY(m_scanner->devices().isEmpty());
}

// Two kinds of wrong name are tried: a number past the two devices of the test backend, and a
// backend that is not configured. `init` had left `test:0` open, so the scan that follows also
// shows that a failed opening gives up the device opened before.
void tst_Scanner::deviceThatCannotOpen()
{
    const Opening missing = open(*m_scanner, QStringLiteral("test:2"));
    QVERIFY(!missing.offer);
    // The reason proves that the device was refused; a time-out would leave it empty.
    QVERIFY(!missing.reason.isEmpty());
    QVERIFY(!open(*m_scanner, QStringLiteral("nosuch:0")).offer);
    // A failed opening leaves no device behind to scan from.
    const ScanEnd end = scan(*m_scanner, settings(flatbed, ScanMode::Grey));
    // Cast to int, which `QCOMPARE` can print when the kinds differ.
    QCOMPARE(int(end.kind), int(ScanEnd::Kind::Failed));
    QCOMPARE(end.message, QStringLiteral("The scanner is not available."));
    // The scanner object stays usable after the failures.
    QVERIFY(open(*m_scanner, QStringLiteral("test:1")).offer);
}

// The order counts as well as the content: `fitted` falls back to the first source, so the flatbed
// has to stand before the feeder.
void tst_Scanner::offerOfTheDevice()
{
    const std::optional<ScanOffer> offer = open(*m_scanner, QStringLiteral("test:1")).offer;
    QVERIFY(offer);
    QCOMPARE(offer->sources, (QStringList{flatbed, feeder}));
    QCOMPARE(offer->modes, (QList<ScanMode>{ScanMode::Grey, ScanMode::Colour, ScanMode::LineArt}));
    QCOMPARE(offer->resolutions, (QList<int>{75, 100, 150, 200, 300, 400, 600, 1200}));
}

// The texts are the words of `pdfimages`: `jpeg` for JPEG data and `image` for plain raster data.
// Line art appears there as gray with 1 bit per component.
void tst_Scanner::flatbedGivesOnePage_data()
{
    QTest::addColumn<ScanMode>("mode");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<int>("bits");
    QTest::addColumn<QString>("encoding");
    QTest::newRow("grey") << ScanMode::Grey << "gray" << 8 << "jpeg";
    QTest::newRow("colour") << ScanMode::Colour << "rgb" << 8 << "jpeg";
    // The test device's picture repeats its rows, which Flate codes smaller than Group 4.
    QTest::newRow("line art") << ScanMode::LineArt << "gray" << 1 << "image";
}

// Follows one page all the way: its signals, the scanner's own count, and the size, colour, depth
// and coding of the image in the finished PDF.
void tst_Scanner::flatbedGivesOnePage()
{
    QFETCH(ScanMode, mode);
    QFETCH(QString, colour);
    QFETCH(int, bits);
    QFETCH(QString, encoding);

    QSignalSpy pages(m_scanner.get(), &Scanner::pageStarted);
    QSignalSpy progress(m_scanner.get(), &Scanner::pageProgress);
    const ScanEnd end = scan(*m_scanner, settings(flatbed, mode, 75));
    QCOMPARE(int(end.kind), int(ScanEnd::Kind::Finished));
    QCOMPARE(end.pages, 1);
    QCOMPARE(m_scanner->pageCount(), 1);
    QCOMPARE(pages.count(), 1);
    QCOMPARE(pages.first().first().toInt(), 1);
    // The bytes of the page rise to the whole page, which the device announced.
    QVERIFY(progress.count() >= 2);
    // A progress report carries the bytes received and the bytes expected. The first one must say
    // 0, and the last must have reached the expected number.
    const qint64 expected = progress.last().at(1).toLongLong();
    QVERIFY(expected > 0);
    QCOMPARE(progress.first().at(0).toLongLong(), 0);
    QCOMPARE(progress.last().at(0).toLongLong(), expected);
    QString error;
    QVERIFY2(m_scanner->writePdf(workPdf(), &error), qPrintable(error));

    // A4 in points, give or take a pixel of the scan.
    const QList<QSizeF> sizes = pdfPageSizes(workPdf());
    // At 75 dpi a pixel is 72 / 75 = 0.96 points. The page is 876 pixels high, which is 840.96
    // points and 0.94 short of A4, so a limit of 1.5 allows one pixel and not two.
    QVERIFY2(sameSizes(sizes, {a4Points}, 1.5), qPrintable(describeSizes(sizes)));
    const QList<PdfImage> images = pdfImages(workPdf());
    QCOMPARE(images.size(), 1);
    // 210 / 25.4 * 75 = 620.08, rounded to 620 pixels.
    QCOMPARE(images[0].width, qRound(210 / 25.4 * 75));
    QCOMPARE(images[0].colour, colour);
    QCOMPARE(images[0].bitsPerComponent, bits);
    QCOMPARE(images[0].encoding, encoding);
    // An extra check where `qpdf` is installed. Without it the case still counts, unlike `pdfinfo`
    // and `pdfimages`, which the whole run needs.
    if (haveTool(QStringLiteral("qpdf")))
        QCOMPARE(qpdfProblems(workPdf()), QString());
}

// A flatbed scan comes first, so that a working PDF of one page and a scanner holding one page are
// there to be replaced.
void tst_Scanner::feederScansUntilEmpty()
{
    QCOMPARE(scan(*m_scanner, settings(flatbed, ScanMode::Grey)).pages, 1);
    QString error;
    QVERIFY(m_scanner->writePdf(workPdf(), &error));
    QCOMPARE(pdfPageCount(workPdf()), 1);

    // The re-scan replaces the working PDF. Each scan opens its device afresh, as the dialog does.
    QVERIFY(open(*m_scanner, QStringLiteral("test:0")).offer);
    QSignalSpy pages(m_scanner.get(), &Scanner::pageStarted);
    const ScanEnd end = scan(*m_scanner, settings(feeder, ScanMode::Grey));
    QCOMPARE(int(end.kind), int(ScanEnd::Kind::Finished));
    // The feeder of the test backend gives ten sheets and then reports that it is empty, which
    // here is a normal end and not a failure.
    QCOMPARE(end.pages, 10);
    // Ten and not eleven: the page of the flatbed scan was dropped when this scan began.
    QCOMPARE(m_scanner->pageCount(), 10);
    QCOMPARE(pages.count(), 10);
    // The page numbers start again at 1 with the new scan.
    QCOMPARE(pages.last().first().toInt(), 10);
    QVERIFY2(m_scanner->writePdf(workPdf(), &error), qPrintable(error));
    const QList<QSizeF> sizes = pdfPageSizes(workPdf());
    QVERIFY2(sameSizes(sizes, QList<QSizeF>(10, a4Points), 1.5), qPrintable(describeSizes(sizes)));
    const QList<PdfImage> images = pdfImages(workPdf());
    QCOMPARE(images.size(), 10);
    for (int i = 0; i < 10; ++i) {
        // `pdfimages` counts pages from 1. One image per page, in order, shows that no page was
        // lost, doubled or moved.
        QCOMPARE(images[i].page, i + 1);
        QCOMPARE(images[i].width, images[0].width);
        QCOMPARE(images[i].height, images[0].height);
        QCOMPARE(images[i].colour, QStringLiteral("gray"));
        QCOMPARE(images[i].encoding, QStringLiteral("jpeg"));
    }
    if (haveTool(QStringLiteral("qpdf")))
        QCOMPARE(qpdfProblems(workPdf()), QString());
}

// Each row sets options that change how the device delivers its lines, and `width` is the number
// of pixels the PDF must then have.
void tst_Scanner::framesOfTheDevice_data()
{
    QTest::addColumn<QStringList>("options"); // name, value, name, value, ...
    QTest::addColumn<ScanMode>("mode");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("colour");

    const int a4 = qRound(210 / 25.4 * 75);
    QTest::newRow("three-pass colour") << QStringList{"mode", "Color", "three-pass", "yes"} << ScanMode::Colour << a4
                                       << "rgb";
    // With three passes the colours arrive as three separate frames, here starting with blue, and
    // have to be joined into one picture.
    QTest::newRow("three-pass, blue first")
        << QStringList{"mode", "Color", "three-pass", "yes", "three-pass-order", "BGR"} << ScanMode::Colour << a4
        << "rgb";
    // A hand scanner does not know its length beforehand, so no height is expected. Its width is
    // 110 mm: 110 / 25.4 * 75 = 324.8, cut to 324 where the A4 width is rounded.
    QTest::newRow("hand scanner, height unknown")
        << QStringList{"hand-scanner", "yes"} << ScanMode::Grey << int(110 / 25.4 * 75) << "gray";
    // The option takes pixels off the end of a line while the line still carries their bytes. Here
    // 620 - 7 leaves 613 pixels, and the spare bytes must not appear in the picture.
    QTest::newRow("padded grey lines") << QStringList{"ppl-loss", "7"} << ScanMode::Grey << a4 - 7 << "gray";
    QTest::newRow("padded colour lines") << QStringList{"ppl-loss", "5"} << ScanMode::Colour << a4 - 5 << "rgb";
    // 620 - 9 = 611 pixels fill 76 bytes and 3 bits, so the width cannot be worked out from the
    // bytes of a line; it has to come from what the device says.
    QTest::newRow("padded line-art lines") << QStringList{"ppl-loss", "9"} << ScanMode::LineArt << a4 - 9 << "gray";
}

void tst_Scanner::framesOfTheDevice()
{
    QFETCH(QStringList, options);
    QFETCH(ScanMode, mode);
    QFETCH(int, width);
    QFETCH(QString, colour);

    // The list is read in pairs of name and value. The bound `i + 1` keeps a last name without a
    // value from reading past the end.
    for (qsizetype i = 0; i + 1 < options.size(); i += 2)
        QVERIFY2(setOption(*m_scanner, options[i], options[i + 1]), qPrintable(options[i]));
    QCOMPARE(scan(*m_scanner, settings(flatbed, mode)).pages, 1);
    QString error;
    QVERIFY2(m_scanner->writePdf(workPdf(), &error), qPrintable(error));
    const QList<PdfImage> images = pdfImages(workPdf());
    QCOMPARE(images.size(), 1);
    QCOMPARE(images[0].width, width);
    // The exact height is left open, because the hand scanner's row has none to expect.
    QVERIFY(images[0].height > 0);
    QCOMPARE(images[0].colour, colour);
}

// `status` is what the backend is told to answer to a read. `end` is the kind of end as an int, so
// that a plain column can hold it.
void tst_Scanner::faultBecomesMessage_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("message");
    const auto failed = int(ScanEnd::Kind::Failed);
    QTest::newRow("jammed feeder") << feeder << "SANE_STATUS_JAMMED" << failed << "Document feeder jammed.";
    QTest::newRow("empty feeder") << feeder << "SANE_STATUS_NO_DOCS" << failed << "Document feeder out of documents.";
    QTest::newRow("busy") << flatbed << "SANE_STATUS_DEVICE_BUSY" << failed << "Scanner is busy.";
    QTest::newRow("cover open") << flatbed << "SANE_STATUS_COVER_OPEN" << failed << "Scanner cover is open.";
    // End of file is how SANE ends a good page as well. Coming before any data it must not count
    // as a page of no height, so it becomes a failure with its own text.
    QTest::newRow("no data at all") << flatbed << "SANE_STATUS_EOF" << failed << "The scanner sent an empty page.";
    // The device's own cancel is a cancelled scan: no page and nothing to tell.
    QTest::newRow("cancelled at the device")
        << feeder << "SANE_STATUS_CANCELLED" << int(ScanEnd::Kind::Cancelled) << QString();
}

// Both options are set before the scan starts, so the first read meets the fault. The case then
// checks how the scan ended, what it said, and that no page was kept.
void tst_Scanner::faultBecomesMessage()
{
    QFETCH(QString, source);
    QFETCH(QString, status);
    QFETCH(int, end);
    QFETCH(QString, message);

    // Has to come before the scan: the fault may only be met once the reader thread has written.
    waitForTheReader();
    QVERIFY(setOption(*m_scanner, QStringLiteral("read-return-value"), status));
    const ScanEnd scanned = scan(*m_scanner, settings(source, ScanMode::Grey));
    QCOMPARE(int(scanned.kind), end);
    QCOMPARE(scanned.message, message);
    QCOMPARE(m_scanner->pageCount(), 0);
}

// Makes a good scan and its PDF first, then lets the feeder jam, to show what survives: the file
// does, the scanned pages do not.
void tst_Scanner::failedScanKeepsNoPage()
{
    waitForTheReader();
    QCOMPARE(scan(*m_scanner, settings(flatbed, ScanMode::Grey)).pages, 1);
    QString error;
    QVERIFY(m_scanner->writePdf(workPdf(), &error));
    const QByteArray earlier = fileBytes(workPdf());

    QVERIFY(open(*m_scanner, QStringLiteral("test:0")).offer);
    // Set once more, because the device has been opened anew since the first call.
    waitForTheReader();
    QVERIFY(setOption(*m_scanner, QStringLiteral("read-return-value"), QStringLiteral("SANE_STATUS_JAMMED")));
    const ScanEnd end = scan(*m_scanner, settings(feeder, ScanMode::Grey));
    QCOMPARE(int(end.kind), int(ScanEnd::Kind::Failed));
    QCOMPARE(end.message, QStringLiteral("Document feeder jammed."));
    // The earlier pages are gone with the failed scan; the earlier working PDF is untouched.
    QCOMPARE(m_scanner->pageCount(), 0);
    // With no page held, `writePdf` must refuse before it touches the file that is there, which
    // the comparison of bytes below confirms.
    QVERIFY(!m_scanner->writePdf(workPdf(), &error));
    QCOMPARE(error, QStringLiteral("There is no scanned page to write."));
    QCOMPARE(fileBytes(workPdf()), earlier);
}

// `grey` is the expected tone of the whole rendered page, 0 for black and 255 for white. Line art
// is tried with both, so swapped bits cannot pass.
void tst_Scanner::tonesOfTheDevice_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<ScanMode>("mode");
    QTest::addColumn<int>("grey");
    QTest::newRow("line art, black") << "Solid black" << ScanMode::LineArt << 0;
    QTest::newRow("line art, white") << "Solid white" << ScanMode::LineArt << 255;
    QTest::newRow("grey, black") << "Solid black" << ScanMode::Grey << 0;
    QTest::newRow("colour, white") << "Solid white" << ScanMode::Colour << 255;
}

// From the device's samples to what a viewer shows: SANE's line art is 1 for black, PDF's 0.
void tst_Scanner::tonesOfTheDevice()
{
    // The other cases do without this tool, so only this one is skipped.
    if (!haveTool(QStringLiteral("pdftoppm")))
        QSKIP("pdftoppm is needed to render the page");
    QFETCH(QString, picture);
    QFETCH(ScanMode, mode);
    QFETCH(int, grey);

    QVERIFY(setOption(*m_scanner, QStringLiteral("test-picture"), picture));
    QCOMPARE(scan(*m_scanner, settings(flatbed, mode)).pages, 1);
    QString error;
    QVERIFY(m_scanner->writePdf(workPdf(), &error));
    // A name without an ending: `pdftoppm` adds `.pgm` itself, and the image is loaded under that
    // name below.
    const QString rendering = QDir(m_work.path()).filePath(QStringLiteral("rendering"));
    // At 10 dpi an A4 page is about 83 by 117 pixels, which keeps the loop over the pixels short.
    runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("10"), QStringLiteral("-gray"),
                                         QStringLiteral("-singlefile"), workPdf(), rendering});
    const QImage page(rendering + QStringLiteral(".pgm"));
    QVERIFY(!page.isNull());
    // The two start at the far ends, so that the first pixel sets both.
    int darkest = 255;
    int lightest = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            darkest = qMin(darkest, qGray(page.pixel(x, y)));
            lightest = qMax(lightest, qGray(page.pixel(x, y)));
        }
    // Both ends of the range must lie within 15 of the expected tone, so the whole page is of that
    // tone: for white the darkest pixel may be 240, for black the lightest 15. JPEG coding can
    // shift tones slightly, hence the margin.
    QVERIFY2(qAbs(darkest - grey) < 16 && qAbs(lightest - grey) < 16,
             qPrintable(QStringLiteral("from %1 to %2").arg(darkest).arg(lightest)));
}

void tst_Scanner::cancelWhileScanning_data()
{
    // The shared table has to supply the `options` column that the case fetches.
    test::addSaneReadModeRows();
}

// Lets page 1 arrive whole and cancels during page 2, once for each way of reading in the table.
// Then it scans again on the same scanner, to show that the cancelled scan left nothing stuck.
void tst_Scanner::cancelWhileScanning()
{
    QFETCH(QStringList, options);
    for (qsizetype i = 0; i + 1 < options.size(); i += 2)
        QVERIFY2(setOption(*m_scanner, options[i], options[i + 1]), qPrintable(options[i]));
    // Slow reads keep page 2 unfinished long enough for the cancel to fall within it.
    QVERIFY(setOption(*m_scanner, QStringLiteral("read-delay"), QStringLiteral("yes")));
    QVERIFY(setOption(*m_scanner, QStringLiteral("read-delay-duration"), QStringLiteral("20000")));
    // Declared before `watcher`, so the handlers are disconnected before the list they write to is
    // gone.
    QList<int> seen;
    QObject watcher;
    connect(m_scanner.get(), &Scanner::pageStarted, &watcher, [&seen](int number) { seen << number; });
    // Cancel once page 2 is coming in.
    connect(m_scanner.get(), &Scanner::pageProgress, &watcher, [this, &seen](qint64 received) {
        // The condition holds for each later report of page 2 as well, so `cancelScan` may be
        // called several times. In the second scan below, `seen` grows to three entries and the
        // condition stays false.
        if (seen.size() == 2 && received > 0)
            m_scanner->cancelScan();
    });

    const ScanEnd end = scan(*m_scanner, settings(feeder, ScanMode::Grey));
    QCOMPARE(int(end.kind), int(ScanEnd::Kind::Cancelled));
    QCOMPARE(seen, (QList<int>{1, 2}));
    // Page 1 had come in complete, but a cancelled scan keeps none of its pages.
    QCOMPARE(m_scanner->pageCount(), 0);

    // The device is free again for the next scan, read in the same way.
    QVERIFY(setOption(*m_scanner, QStringLiteral("read-delay"), QStringLiteral("no")));
    QCOMPARE(scan(*m_scanner, settings(flatbed, ScanMode::Grey)).pages, 1);
    QString error;
    QVERIFY(m_scanner->writePdf(workPdf(), &error));
    // 297 / 25.4 * 75 = 876.97, cut to 876 lines, so the page after the cancel is a full one.
    // `value(0)` gives an empty entry for an empty list, where an index would read past its end.
    QCOMPARE(pdfImages(workPdf()).value(0).height, int(297 / 25.4 * 75));
}

// A cancel that comes before the worker has begun: the scan stops before its first page.
void tst_Scanner::cancelBeforeTheFirstPage()
{
    QSignalSpy pages(m_scanner.get(), &Scanner::pageStarted);
    // Both calls run one after the other, with no turn of the event loop between them, so no
    // signal of the scan can be handled before the cancel.
    const ScanEnd end = awaitScan(*m_scanner, [this] {
        m_scanner->startScan(settings(feeder, ScanMode::Grey));
        m_scanner->cancelScan();
    });
    QCOMPARE(int(end.kind), int(ScanEnd::Kind::Cancelled));
    QCOMPARE(pages.count(), 0);
    QCOMPARE(m_scanner->pageCount(), 0);
    // The cancel belonged to that one scan and must not stop the next.
    QCOMPARE(scan(*m_scanner, settings(flatbed, ScanMode::Grey)).pages, 1);
}

void tst_Scanner::settingsFittedToTheOffer()
{
    // Grey is left out on purpose, so the fallback to the first mode gets used. Of these
    // resolutions, 150 is 50 away from a wish of 200 and 300 is 100 away, so 150 is chosen.
    const ScanOffer offer{{flatbed, feeder}, {ScanMode::Colour, ScanMode::LineArt}, {75, 150, 300}};
    QCOMPARE(fitted(settings(feeder, ScanMode::Colour, 150), offer), settings(feeder, ScanMode::Colour, 150));
    // Unknown choices fall back to what the device offers: its first source, grey or else its
    // first mode, the nearest resolution.
    QCOMPARE(fitted(settings(QStringLiteral("Transparency unit"), ScanMode::Grey, 200), offer),
             settings(flatbed, ScanMode::Colour, 150));
    // With no sources on offer the source becomes empty, and a wish above the highest resolution
    // gives the highest: 1200 becomes 300.
    QCOMPARE(fitted(settings(flatbed, ScanMode::Grey, 1200), ScanOffer{{}, {ScanMode::Grey}, {75, 300}}),
             settings(QString(), ScanMode::Grey, 300));
    // A device without choices scans as it is set.
    QCOMPARE(fitted(settings(QString(), ScanMode::LineArt, 333), ScanOffer()), settings(QString(), ScanMode::LineArt, 333));

    // The device scans with the fitted settings: an unknown source is its flatbed, one page.
    QCOMPARE(scan(*m_scanner, settings(QStringLiteral("Transparency unit"), ScanMode::Grey, 333)).pages, 1);
    QString error;
    QVERIFY(m_scanner->writePdf(workPdf(), &error));
    // The wish of 333 dpi is 33 from 300 and 67 from 400, so the device scans at 300: 210 / 25.4 *
    // 300 gives 2480 pixels.
    QCOMPARE(pdfImages(workPdf()).value(0).width, qRound(210 / 25.4 * 300));
}

void tst_Scanner::settingsRememberedPerDevice()
{
    PreferencesFile prefs;
    // A device that was never remembered gives the default settings.
    QCOMPARE(rememberedScanSettings(prefs.root(), QStringLiteral("test:0")), ScanSettings());
    // Asking leaves the document as it was.
    QVERIFY(!prefs.root().hasChild(QStringLiteral("scanners")));

    const ScanSettings chosen = settings(feeder, ScanMode::Colour, 150);
    rememberScanSettings(prefs.root(), QStringLiteral("test:0"), chosen);
    // This name has colons and a letter outside ASCII. It must survive as text, while the element
    // that holds it gets a name made from its bytes.
    rememberScanSettings(prefs.root(), QStringLiteral("net:host:Ä"), settings(flatbed, ScanMode::LineArt, 600));
    QCOMPARE(rememberedScanSettings(prefs.root(), QStringLiteral("test:0")), chosen);
    QCOMPARE(rememberedScanSettings(prefs.root(), QStringLiteral("net:host:Ä")), settings(flatbed, ScanMode::LineArt, 600));
    // What is stored for one device must not show up for another.
    QCOMPARE(rememberedScanSettings(prefs.root(), QStringLiteral("test:1")), ScanSettings());
    // Remembering a second time replaces the earlier values; the count of two elements below would
    // show a doubled entry.
    rememberScanSettings(prefs.root(), QStringLiteral("test:0"), settings(flatbed, ScanMode::Grey, 75));
    QCOMPARE(rememberedScanSettings(prefs.root(), QStringLiteral("test:0")), settings(flatbed, ScanMode::Grey, 75));

    // The stored form: one element per device, named after the name's bytes.
    const QString text = prefs.toString();
    // The bytes of `test:0` in hexadecimal are 74 65 73 74 3a 30. The word in front is needed as
    // well, because an XML name may not start with a digit.
    QVERIFY2(text.contains(QLatin1String("<scanner746573743a30>")), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("<device>test:0</device>")), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("<source>Flatbed</source>")), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("<mode>grey</mode>")), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("<resolution>75</resolution>")), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("<mode>lineart</mode>")), qPrintable(text));
    QCOMPARE(prefs.root().findOrAddChild(QStringLiteral("scanners")).childElements().size(), 2);

    // Through the preferences file and back.
    const QString file = QDir(m_work.path()).filePath(QStringLiteral("prefs.xml"));
    QVERIFY(prefs.save(file));
    PreferencesFile reread;
    QVERIFY(reread.load(file));
    // Checked from a second object, so the values come from the file and not from memory.
    QCOMPARE(rememberedScanSettings(reread.root(), QStringLiteral("test:0")), settings(flatbed, ScanMode::Grey, 75));
    QCOMPARE(rememberedScanSettings(reread.root(), QStringLiteral("net:host:Ä")),
             settings(flatbed, ScanMode::LineArt, 600));

    // What cannot be read keeps the defaults.
    PrefsElement stored = reread.root().findOrAddChild(QStringLiteral("scanners")).findOrAddChild(
        QStringLiteral("scanner746573743a30"));
    // An unknown mode and a negative resolution each fall back on their own: the result is grey at
    // 300 dpi, while the stored source, the flatbed, still counts.
    stored.setChildText(QStringLiteral("mode"), QStringLiteral("sepia"));
    stored.setChildText(QStringLiteral("resolution"), QStringLiteral("-5"));
    QCOMPARE(rememberedScanSettings(reread.root(), QStringLiteral("test:0")), settings(flatbed, ScanMode::Grey, 300));
}

void tst_Scanner::nothingToScanOrWrite()
{
    // A scanner with no device opened.
    restartScanner();
    // The new scanner has neither discovered nor opened anything. The scan must still end with a
    // signal, since silence would leave a caller waiting.
    const ScanEnd end = scan(*m_scanner, settings(flatbed, ScanMode::Grey));
    QCOMPARE(int(end.kind), int(ScanEnd::Kind::Failed));
    QCOMPARE(end.message, QStringLiteral("The scanner is not available."));
    QString error;
    QVERIFY(!m_scanner->writePdf(workPdf(), &error));
    QCOMPARE(error, QStringLiteral("There is no scanned page to write."));
    // A refused write must not leave an empty file behind.
    QVERIFY(!QFile::exists(workPdf()));

    // A device can be opened by its name without a discovery before it.
    QVERIFY(open(*m_scanner, QStringLiteral("test:0")).offer);
    QCOMPARE(scan(*m_scanner, settings(flatbed, ScanMode::Grey)).pages, 1);
    // The folder `missing` does not exist, and writing must fail instead of creating it. The
    // message has to name the path, so that a user can see which one was meant.
    const QString nowhere = QDir(m_work.path()).filePath(QStringLiteral("missing/current_scan.pdf"));
    QVERIFY(!m_scanner->writePdf(nowhere, &error));
    QVERIFY2(error.contains(nowhere), qPrintable(error));
    QVERIFY(!QFile::exists(nowhere));
}

// Starts without a graphical application, so no display is needed; `QImage` works without one.
QTEST_GUILESS_MAIN(tst_Scanner)
#include "tst_scanner.moc"
