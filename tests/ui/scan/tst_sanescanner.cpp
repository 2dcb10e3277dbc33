/*
 * Drives SaneScanner against the two devices of SANE's test backend and reads the resulting PDFs
 * back with command-line tools. A test sets device options, answers the settings dialog beforehand
 * or works the real one, lets acquire() run, then checks the page count, the ScanError or the file
 * from writePdf(). Qt Test runs init() and cleanup() around every test function and data row, so
 * the tests start from a fresh scanner with device 0 selected. acquire() blocks, so whatever is to
 * happen in its windows must be queued before the call.
 */
#include "PdfInspect.h"

#include "support/Fixture.h"
#include "ui/common/Program.h"
#include "ui/scan/SaneScanner.h"
#include "ui/scan/ScanProgressDialog.h"
#include "ui/scan/ScanSettingsDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace filora;
using namespace filora::test;

namespace {

// These must match the device's own source names letter for letter; offerOfTheDevice() compares
// them with what the device reports.
const QString feeder = QStringLiteral("Automatic Document Feeder");
const QString flatbed = QStringLiteral("Flatbed");
// 210 x 297 mm at 72 points to the inch: 210 / 25.4 * 72 = 595.3 and 297 / 25.4 * 72 = 841.9.
const QSizeF a4Points(595.3, 841.9);

// The default of 75 dpi is the lowest resolution the device offers, which keeps the images small.
// The expected widths and heights in the tests are worked out for this value, so changing it
// breaks them.
ScanSettings settings(const QString &source, ScanMode mode, int resolution = 75)
{
    return ScanSettings{source, mode, resolution};
}

// A scan area of 10 mm square. The test backend stops its reader thread with an asynchronous
// cancel, which can deadlock the process when it lands while that thread allocates; a page
// this small is written and the reader gone before the fault cases cancel.
void useSmallPages(SaneScanner &scanner)
{
    // QVERIFY returns from this helper alone when an option is refused: the failure is recorded,
    // but the calling test runs on.
    QVERIFY(scanner.setOption(QStringLiteral("br-x"), QStringLiteral("10")));
    QVERIFY(scanner.setOption(QStringLiteral("br-y"), QStringLiteral("10")));
}

// A file that cannot be opened gives an empty array, just like an empty file, so compare the
// results only for a file known to have been written.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs `act` on the modal window that the next blocking call opens.
template <class Window, class Act>
void whenShown(Act act)
{
    // The timer cannot fire until an event loop runs, and the next one to run is that of the modal
    // window, so call this before the blocking call. `act` is copied into the timer's lambda, but
    // what it captures by reference must live until the blocking call returns. A failed check in
    // here or in `act` leaves just that lambda, not the test.
    QTimer::singleShot(0, [act] {
        auto *window = qobject_cast<Window *>(QApplication::activeModalWidget());
        QVERIFY(window);
        act(*window);
    });
}

} // namespace

// A slot ending in _data fills the table for the slot of the same name without the suffix, which
// then runs once per row. The scanner, its parent window and the fixture are rebuilt for each of
// those runs, so no page carries over from one row to the next.
class tst_SaneScanner : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sourcesListed();
    void sourceThatCannotOpen();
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
    void cancelledSettingsScanNothing();
    void cancelWhileScanning_data();
    void cancelWhileScanning();
    void closedProgressStopsTheScan();
    void settingsRememberedPerDevice();
    void settingsDialogAnswers();
    void nothingToScanOrWrite();

private:
    // The path lies in the program's data folder and is shared by the tests that write a PDF, so a
    // second writePdf() within a test replaces the first file.
    QString workPdf() const { return program().app_data_folder + QStringLiteral("/current_scan.pdf"); }
    void scan(const ScanSettings &chosen);

    std::unique_ptr<Fixture> m_fixture;
    std::unique_ptr<SaneScanner> m_scanner;
    std::unique_ptr<QWidget> m_parent;
};

// A QSKIP in here skips the whole test class, so missing tools or a missing backend do not show up
// as failures.
void tst_SaneScanner::initTestCase()
{
    // Before the first SaneScanner starts SANE: the test backend only, from our folder.
    qputenv("SANE_CONFIG_DIR", FILORA_SANE_CONFIG_DIR);
    if (!haveTool(QStringLiteral("pdfinfo")) || !haveTool(QStringLiteral("pdfimages")))
        QSKIP("poppler-utils (pdfinfo, pdfimages) are needed to read the PDFs back");
    // The probe is local and is gone before init() creates the first scanner for a test. Two is
    // the number of devices the tests rely on, named test:0 and test:1.
    SaneScanner probe;
    if (probe.sourceCount() != 2)
        QSKIP("SANE's test backend is not installed (libsane1)");
}

// Leaves device 0 open, so a test may set options or scan at once. Tests that need the other
// device, or a new selection, call selectSource() themselves.
void tst_SaneScanner::init()
{
    m_fixture = std::make_unique<Fixture>();
    m_parent = std::make_unique<QWidget>();
    m_scanner = std::make_unique<SaneScanner>();
    QCOMPARE(m_scanner->sourceCount(), 2);
    QVERIFY(m_scanner->selectSource(0));
}

void tst_SaneScanner::cleanup()
{
    // An answer that a failed test never used up would otherwise be taken by the next test's
    // settings dialog.
    ScanSettingsDialog::clearNextAnswer();
    // The test backend keeps a device's options from one opening to the next.
    for (int device = 0; m_scanner && device < 2; ++device) {
        QVERIFY(m_scanner->selectSource(device));
        // The order matters: three-pass goes back to "no" while the mode is Color, and the table
        // below then sets the mode to Gray. The three-pass rows of framesOfTheDevice_data() choose
        // Color first for the same reason. The results of setOption() are ignored so that one
        // refused option does not stop the rest of the reset.
        m_scanner->setOption(QStringLiteral("mode"), QStringLiteral("Color"));
        m_scanner->setOption(QStringLiteral("three-pass"), QStringLiteral("no"));
        for (const auto &[name, value] : std::initializer_list<std::pair<const char *, const char *>>{
                 {"mode", "Gray"},
                 {"depth", "8"},
                 {"source", "Flatbed"},
                 {"hand-scanner", "no"},
                 {"ppl-loss", "0"},
                 {"read-delay", "no"},
                 {"br-x", "210"},
                 {"br-y", "297"},
                 {"read-return-value", "Default"},
                 {"test-picture", "Grid"},
                 {"select-fd", "no"},
                 {"non-blocking", "no"}})
            m_scanner->setOption(QLatin1String(name), QLatin1String(value));
    }
    // Released in the reverse order of init(), so the scanner goes first and the fixture outlives
    // both it and the window.
    m_scanner.reset();
    m_parent.reset();
    m_fixture.reset();
}

// The stored answer stands in for the user, so the settings dialog does not open and the first
// modal window is the progress dialog. The call returns when the scan is over, and a ScanError
// passes through to the test.
void tst_SaneScanner::scan(const ScanSettings &chosen)
{
    ScanSettingsDialog::setNextAnswer(chosen);
    m_scanner->acquire(m_parent.get());
}

void tst_SaneScanner::sourcesListed()
{
    QCOMPARE(m_scanner->sourceName(0), QStringLiteral("Noname frontend-tester (test:0)"));
    QCOMPARE(m_scanner->sourceName(1), QStringLiteral("Noname frontend-tester (test:1)"));
    QCOMPARE(m_scanner->deviceName(1), QStringLiteral("test:1"));
    // Valid indexes are 0 and 1; one past the end gives an empty name.
    QCOMPARE(m_scanner->sourceName(2), QString());
}

void tst_SaneScanner::sourceThatCannotOpen()
{
    // init() has already selected device 0, so the throw below shows that a failed selection also
    // drops the device that was open before. Both ends of the range are tried: 2 is one too many,
    // -1 one too few.
    QVERIFY(!m_scanner->selectSource(2));
    QVERIFY(!m_scanner->selectSource(-1));
    // A failed selection leaves no device behind to scan from.
    ScanSettingsDialog::setNextAnswer(settings(flatbed, ScanMode::Grey));
    QVERIFY_THROWS_EXCEPTION(ScanError, m_scanner->acquire(m_parent.get()));
    // A failed selection is not final: a valid index opens a device again.
    QVERIFY(m_scanner->selectSource(1));
}

void tst_SaneScanner::offerOfTheDevice()
{
    const ScanOffer offer = m_scanner->offer();
    QCOMPARE(offer.sources, (QStringList{flatbed, feeder}));
    // The comparison covers the order as well as the content, so a change in how the offer is
    // sorted fails here.
    QCOMPARE(offer.modes, (QList<ScanMode>{ScanMode::Grey, ScanMode::Colour, ScanMode::LineArt}));
    QCOMPARE(offer.resolutions, (QList<int>{75, 100, 150, 200, 300, 400, 600, 1200}));
}

void tst_SaneScanner::flatbedGivesOnePage_data()
{
    QTest::addColumn<ScanMode>("mode");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<int>("bits");
    QTest::addColumn<QString>("encoding");
    QTest::newRow("grey") << ScanMode::Grey << "gray" << 8 << "jpeg";
    QTest::newRow("colour") << ScanMode::Colour << "rgb" << 8 << "jpeg";
    // Line art has to stay at one bit per pixel and must not be stored as JPEG; "image" is the
    // word pdfimages prints for plain raster data.
    QTest::newRow("line art") << ScanMode::LineArt << "gray" << 1 << "image";
}

void tst_SaneScanner::flatbedGivesOnePage()
{
    QFETCH(ScanMode, mode);
    QFETCH(QString, colour);
    QFETCH(int, bits);
    QFETCH(QString, encoding);

    scan(settings(flatbed, mode, 75));
    QCOMPARE(m_scanner->pageCount(), 1);
    m_scanner->writePdf(workPdf());

    // A4 in points, give or take a pixel of the scan.
    const QList<QSizeF> sizes = pdfPageSizes(workPdf());
    // A pixel at 75 dpi is 72 / 75 = 0.96 points wide, so a tolerance of 1.5 lets the page be one
    // pixel off, but not two.
    QVERIFY2(sameSizes(sizes, {a4Points}, 1.5), qPrintable(describeSizes(sizes)));
    const QList<PdfImage> images = pdfImages(workPdf());
    QCOMPARE(images.size(), 1);
    // 210 / 25.4 * 75 = 620.08, which rounds to 620 pixels.
    QCOMPARE(images[0].width, qRound(210 / 25.4 * 75));
    QCOMPARE(images[0].colour, colour);
    QCOMPARE(images[0].bitsPerComponent, bits);
    QCOMPARE(images[0].encoding, encoding);
    if (haveTool(QStringLiteral("qpdf")))
        QCOMPARE(qpdfProblems(workPdf()), QString());
}

void tst_SaneScanner::feederScansUntilEmpty()
{
    scan(settings(flatbed, ScanMode::Grey));
    m_scanner->writePdf(workPdf());
    QCOMPARE(pdfPageCount(workPdf()), 1);

    // The re-scan replaces the working PDF. Each scan selects its source afresh, as the dialog does.
    QVERIFY(m_scanner->selectSource(0));
    scan(settings(feeder, ScanMode::Grey));
    // The test device's feeder holds ten pages. Running out after them is the normal end of the
    // scan and throws nothing, whereas faultBecomesMessage() expects an error when the feeder
    // reports no documents before any page was read.
    QCOMPARE(m_scanner->pageCount(), 10);
    m_scanner->writePdf(workPdf());
    const QList<QSizeF> sizes = pdfPageSizes(workPdf());
    QVERIFY2(sameSizes(sizes, QList<QSizeF>(10, a4Points), 1.5), qPrintable(describeSizes(sizes)));
    const QList<PdfImage> images = pdfImages(workPdf());
    QCOMPARE(images.size(), 10);
    for (int i = 0; i < 10; ++i) {
        // One image per page, in order: pdfimages counts pages from 1, the list from 0.
        QCOMPARE(images[i].page, i + 1);
        QCOMPARE(images[i].width, images[0].width);
        QCOMPARE(images[i].height, images[0].height);
        QCOMPARE(images[i].colour, QStringLiteral("gray"));
        QCOMPARE(images[i].encoding, QStringLiteral("jpeg"));
    }
    if (haveTool(QStringLiteral("qpdf")))
        QCOMPARE(qpdfProblems(workPdf()), QString());
}

void tst_SaneScanner::framesOfTheDevice_data()
{
    QTest::addColumn<QStringList>("options"); // name, value, name, value, ...
    QTest::addColumn<ScanMode>("mode");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("colour");

    const int a4 = qRound(210 / 25.4 * 75);
    // In three-pass mode the device sends red, green and blue as separate frames. They must be
    // merged into one colour image, so the test expects one page and not three.
    QTest::newRow("three-pass colour") << QStringList{"mode", "Color", "three-pass", "yes"} << ScanMode::Colour << a4
                                       << "rgb";
    QTest::newRow("three-pass, blue first")
        << QStringList{"mode", "Color", "three-pass", "yes", "three-pass-order", "BGR"} << ScanMode::Colour << a4
        << "rgb";
    // The width is 110 / 25.4 * 75 = 324.8, cut down to 324, unlike the A4 width, which is
    // rounded. The height is not known before the data ends, so the test asks just for one above
    // zero.
    QTest::newRow("hand scanner, height unknown")
        << QStringList{"hand-scanner", "yes"} << ScanMode::Grey << int(110 / 25.4 * 75) << "gray";
    // With ppl-loss the lines carry more data than the pixels they announce. The image must have
    // the announced width, here 620 - 7 = 613, with the padding left out.
    QTest::newRow("padded grey lines") << QStringList{"ppl-loss", "7"} << ScanMode::Grey << a4 - 7 << "gray";
    QTest::newRow("padded colour lines") << QStringList{"ppl-loss", "5"} << ScanMode::Colour << a4 - 5 << "rgb";
    QTest::newRow("padded line-art lines") << QStringList{"ppl-loss", "9"} << ScanMode::LineArt << a4 - 9 << "gray";
}

void tst_SaneScanner::framesOfTheDevice()
{
    QFETCH(QStringList, options);
    QFETCH(ScanMode, mode);
    QFETCH(int, width);
    QFETCH(QString, colour);

    // Takes the list in pairs. The options go to the device in the order written, which matters
    // where one depends on another, as three-pass does on the mode.
    for (qsizetype i = 0; i + 1 < options.size(); i += 2)
        QVERIFY2(m_scanner->setOption(options[i], options[i + 1]), qPrintable(options[i]));
    scan(settings(flatbed, mode));
    QCOMPARE(m_scanner->pageCount(), 1);
    m_scanner->writePdf(workPdf());
    const QList<PdfImage> images = pdfImages(workPdf());
    QCOMPARE(images.size(), 1);
    QCOMPARE(images[0].width, width);
    QVERIFY(images[0].height > 0);
    QCOMPARE(images[0].colour, colour);
}

void tst_SaneScanner::faultBecomesMessage_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("jammed feeder") << feeder << "SANE_STATUS_JAMMED" << "Document feeder jammed.";
    QTest::newRow("empty feeder") << feeder << "SANE_STATUS_NO_DOCS" << "Document feeder out of documents.";
    QTest::newRow("busy") << flatbed << "SANE_STATUS_DEVICE_BUSY" << "Scanner is busy.";
    QTest::newRow("cover open") << flatbed << "SANE_STATUS_COVER_OPEN" << "Scanner cover is open.";
    // An end of data before the first byte is reported as an error and not turned into a page
    // without content.
    QTest::newRow("no data at all") << flatbed << "SANE_STATUS_EOF" << "The scanner sent an empty page.";
    // The device's own cancel is a cancelled scan: no page and nothing to tell.
    QTest::newRow("cancelled at the device") << feeder << "SANE_STATUS_CANCELLED" << QString();
}

void tst_SaneScanner::faultBecomesMessage()
{
    QFETCH(QString, source);
    QFETCH(QString, status);
    QFETCH(QString, message);

    useSmallPages(*m_scanner);
    QVERIFY(m_scanner->setOption(QStringLiteral("read-return-value"), status));
    // Stays empty when nothing is thrown, which is just what the row for a cancel at the device
    // expects. The other rows fail the comparison if the scan ends without a ScanError.
    QString description;
    try {
        scan(settings(source, ScanMode::Grey));
    } catch (const ScanError &e) {
        description = e.description();
    }
    QCOMPARE(description, message);
    QCOMPARE(m_scanner->pageCount(), 0);
}

void tst_SaneScanner::failedScanKeepsNoPage()
{
    useSmallPages(*m_scanner);
    scan(settings(flatbed, ScanMode::Grey));
    QCOMPARE(m_scanner->pageCount(), 1);
    m_scanner->writePdf(workPdf());
    // Taken before the failing scan, so that the comparison at the end can show that not a byte of
    // the file has changed.
    const QByteArray earlier = fileBytes(workPdf());

    QVERIFY(m_scanner->selectSource(0));
    // The area and the fault are set after selectSource(), so that they apply to the device as
    // newly opened.
    useSmallPages(*m_scanner);
    QVERIFY(m_scanner->setOption(QStringLiteral("read-return-value"), QStringLiteral("SANE_STATUS_JAMMED")));
    try {
        scan(settings(feeder, ScanMode::Grey));
        QFAIL("a jammed scan was reported as success");
    } catch (const ScanError &e) {
        QCOMPARE(e.description(), QStringLiteral("Document feeder jammed."));
    }
    // The earlier pages are gone with the failed scan; the earlier working PDF is untouched.
    QCOMPARE(m_scanner->pageCount(), 0);
    // Without pages writePdf() has to throw before it touches the target, or the good file from
    // the first scan would be lost.
    QVERIFY_THROWS_EXCEPTION(ScanError, m_scanner->writePdf(workPdf()));
    QCOMPARE(fileBytes(workPdf()), earlier);
}

void tst_SaneScanner::tonesOfTheDevice_data()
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
void tst_SaneScanner::tonesOfTheDevice()
{
    if (!haveTool(QStringLiteral("pdftoppm")))
        QSKIP("pdftoppm is needed to render the page");
    QFETCH(QString, picture);
    QFETCH(ScanMode, mode);
    QFETCH(int, grey);

    QVERIFY(m_scanner->setOption(QStringLiteral("test-picture"), picture));
    scan(settings(flatbed, mode));
    m_scanner->writePdf(workPdf());
    const QString rendering = program().app_data_folder + QStringLiteral("/rendering");
    // With -singlefile pdftoppm adds no page number to the name, and -gray makes it write a .pgm
    // file, hence the name loaded below. At 10 dpi the page is small enough to visit every pixel.
    runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("10"), QStringLiteral("-gray"),
                                         QStringLiteral("-singlefile"), workPdf(), rendering});
    const QImage page(rendering + QStringLiteral(".pgm"));
    QVERIFY(!page.isNull());
    // Each starts at the opposite end of the range, so the first pixel replaces both.
    int darkest = 255;
    int lightest = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            darkest = qMin(darkest, qGray(page.pixel(x, y)));
            lightest = qMax(lightest, qGray(page.pixel(x, y)));
        }
    // As both extremes must be near the expected tone, every pixel in between is too. For white,
    // 255, the darkest pixel has to be 240 or more; the margin leaves room for small losses in
    // compression and rendering.
    QVERIFY2(qAbs(darkest - grey) < 16 && qAbs(lightest - grey) < 16,
             qPrintable(QStringLiteral("from %1 to %2").arg(darkest).arg(lightest)));
}

void tst_SaneScanner::cancelledSettingsScanNothing()
{
    // A page has to be there first; otherwise the count of 0 after the cancelled dialog would
    // prove nothing.
    scan(settings(flatbed, ScanMode::Grey));
    QCOMPARE(m_scanner->pageCount(), 1);
    bool progressShown = false;
    QTimer::singleShot(0, [&progressShown] { progressShown = QApplication::activeModalWidget() != nullptr; });

    // An answer without a value stands for a cancelled dialog. acquire() then returns without
    // throwing, and the pages of the earlier scan are dropped.
    ScanSettingsDialog::setNextAnswer(std::nullopt);
    m_scanner->acquire(m_parent.get());
    QCOMPARE(m_scanner->pageCount(), 0);
    QVERIFY(!progressShown);
}

void tst_SaneScanner::cancelWhileScanning_data()
{
    QTest::addColumn<QStringList>("options"); // name, value, name, value, ...
    // Cancel takes effect when the read returns.
    QTest::newRow("blocking reads") << QStringList();
    // Cancel wakes the wait on the device's descriptor.
    QTest::newRow("select descriptor, blocking reads") << QStringList{"select-fd", "yes"};
    QTest::newRow("select descriptor, non-blocking reads") << QStringList{"select-fd", "yes", "non-blocking", "yes"};
}

void tst_SaneScanner::cancelWhileScanning()
{
    QFETCH(QStringList, options);
    for (qsizetype i = 0; i + 1 < options.size(); i += 2)
        QVERIFY2(m_scanner->setOption(options[i], options[i + 1]), qPrintable(options[i]));
    // Slowed reads leave time for the progress signals to arrive and the click to take effect
    // before the feeder is empty.
    QVERIFY(m_scanner->setOption(QStringLiteral("read-delay"), QStringLiteral("yes")));
    QVERIFY(m_scanner->setOption(QStringLiteral("read-delay-duration"), QStringLiteral("20000")));
    QStringList seen;
    whenShown<ScanProgressDialog>([&seen](ScanProgressDialog &progress) {
        // The window thread is free while the worker reads: the label follows the pages.
        QObject::connect(&progress, &ScanProgressDialog::pageStarted, &progress, [&seen, &progress] {
            seen << progress.findChild<QLabel *>(QStringLiteral("lblPage"))->text();
        });
        // Cancel once page 2 is coming in.
        auto *bar = progress.findChild<QProgressBar *>(QStringLiteral("barPage"));
        QObject::connect(bar, &QProgressBar::valueChanged, &progress, [&seen, &progress](int percent) {
            // `seen` grows by one as a page starts, so a size of 2 means page 1 is complete and
            // page 2 has begun. Progress on page 1 finds a size of 1 and does nothing.
            if (seen.size() == 2 && percent > 0)
                progress.findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
        });
    });

    scan(settings(feeder, ScanMode::Grey));
    QCOMPARE(seen, (QStringList{QStringLiteral("Page 1"), QStringLiteral("Page 2")}));
    // Page 1 had been read in full, yet a cancelled scan keeps no page at all.
    QCOMPARE(m_scanner->pageCount(), 0);

    // The device is free again for the next scan, read in the same way.
    QVERIFY(m_scanner->setOption(QStringLiteral("read-delay"), QStringLiteral("no")));
    scan(settings(flatbed, ScanMode::Grey));
    QCOMPARE(m_scanner->pageCount(), 1);
    m_scanner->writePdf(workPdf());
    // 297 / 25.4 * 75 = 876.97, cut down to 876 full lines, so a page that lost its end would
    // fail. value(0) gives a default image for an empty list, which fails the comparison instead
    // of reading past the end.
    QCOMPARE(pdfImages(workPdf()).value(0).height, int(297 / 25.4 * 75));
}

void tst_SaneScanner::closedProgressStopsTheScan()
{
    QVERIFY(m_scanner->setOption(QStringLiteral("read-delay"), QStringLiteral("yes")));
    QVERIFY(m_scanner->setOption(QStringLiteral("read-delay-duration"), QStringLiteral("20000")));
    // Hidden while page 1 comes in, the dialog ends its loop with ten pages still to read.
    whenShown<ScanProgressDialog>([](ScanProgressDialog &progress) {
        auto *bar = progress.findChild<QProgressBar *>(QStringLiteral("barPage"));
        QObject::connect(bar, &QProgressBar::valueChanged, &progress, [&progress](int percent) {
            // Waits for the first progress, so that the dialog is hidden in the middle of a page
            // and not before the scan has begun. No ScanError is expected: closing the window
            // counts as a cancel.
            if (percent > 0)
                progress.hide();
        });
    });

    scan(settings(feeder, ScanMode::Grey));
    QCOMPARE(m_scanner->pageCount(), 0);
}

void tst_SaneScanner::settingsRememberedPerDevice()
{
    const ScanSettings chosen = settings(flatbed, ScanMode::Colour, 75);
    scan(chosen);
    QCOMPARE(rememberedScanSettings(QStringLiteral("test:0")), chosen);
    // A device without stored settings gives a default ScanSettings, and a scan on test:0 must not
    // change that for test:1.
    QCOMPARE(rememberedScanSettings(QStringLiteral("test:1")), ScanSettings());

    // Unknown choices fall back to what the device offers.
    QVERIFY(m_scanner->selectSource(1));
    // Neither the source nor 333 dpi is in the device's offer, while line art is. What gets
    // remembered is the choice actually used: flatbed, line art, 300 dpi.
    scan(settings(QStringLiteral("Transparency unit"), ScanMode::LineArt, 333));
    QCOMPARE(rememberedScanSettings(QStringLiteral("test:1")), settings(flatbed, ScanMode::LineArt, 300));
    QCOMPARE(rememberedScanSettings(QStringLiteral("test:0")), chosen);

    // They reach the preferences file with the document, under names XML allows.
    save_localXML();
    const QString file = m_fixture->preferencesFileText();
    QVERIFY2(file.contains(QLatin1String("<device>test:0</device>")), qPrintable(file));
    // Read into a separate object and then put in place of the live preferences, so the last
    // comparison can succeed only with what the file holds.
    PreferencesFile reread;
    QVERIFY(reread.load(program().preferencesPath()));
    program().prefs = reread;
    QCOMPARE(rememberedScanSettings(QStringLiteral("test:0")), chosen);
}

void tst_SaneScanner::settingsDialogAnswers()
{
    // All three values differ from those chosen in the dialog below, so the final comparison shows
    // that each of them came from the dialog. No answer is stored in advance here, which is why
    // the real window opens.
    rememberScanSettings(QStringLiteral("test:0"), settings(feeder, ScanMode::Colour, 150));
    whenShown<ScanSettingsDialog>([](ScanSettingsDialog &dialog) {
        // It opens on the remembered settings.
        QCOMPARE(dialog.findChild<QComboBox *>(QStringLiteral("cmbSource"))->currentText(), feeder);
        QCOMPARE(dialog.findChild<QComboBox *>(QStringLiteral("cmbMode"))->currentText(), QStringLiteral("Colour"));
        QCOMPARE(dialog.findChild<QComboBox *>(QStringLiteral("cmbResolution"))->currentText(),
                 QStringLiteral("150 dpi"));
        dialog.findChild<QComboBox *>(QStringLiteral("cmbSource"))->setCurrentText(flatbed);
        dialog.findChild<QComboBox *>(QStringLiteral("cmbMode"))->setCurrentText(QStringLiteral("Line art"));
        dialog.findChild<QComboBox *>(QStringLiteral("cmbResolution"))->setCurrentText(QStringLiteral("75 dpi"));
        // Return accepts the dialog, and acquire() goes on to scan with the new choices.
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    m_scanner->acquire(m_parent.get());
    QCOMPARE(m_scanner->pageCount(), 1);
    QCOMPARE(rememberedScanSettings(QStringLiteral("test:0")), settings(flatbed, ScanMode::LineArt, 75));

    // Escape in the real dialog must have the same effect as the empty answer in
    // cancelledSettingsScanNothing(): no error, and the page from the scan above is gone.
    whenShown<ScanSettingsDialog>([](ScanSettingsDialog &dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
    m_scanner->acquire(m_parent.get());
    QCOMPARE(m_scanner->pageCount(), 0);
}

void tst_SaneScanner::nothingToScanOrWrite()
{
    // No source is ever selected on this one, unlike m_scanner, which init() has given device 0.
    SaneScanner fresh;
    try {
        ScanSettingsDialog::setNextAnswer(settings(flatbed, ScanMode::Grey));
        fresh.acquire(m_parent.get());
        QFAIL("a scan without a selected source was reported as success");
    } catch (const ScanError &e) {
        QCOMPARE(e.description(), QStringLiteral("The scanner is not available."));
    }

    QVERIFY_THROWS_EXCEPTION(ScanError, fresh.writePdf(workPdf()));
    // The refused write must not leave an empty or partial file behind.
    QVERIFY(!QFile::exists(workPdf()));

    // This scan succeeds, so there is a page to write and the error below can only come from the
    // missing folder. The message has to name the path, so that the user can tell which file
    // failed.
    scan(settings(flatbed, ScanMode::Grey));
    const QString nowhere = program().app_data_folder + QStringLiteral("/missing/current_scan.pdf");
    try {
        m_scanner->writePdf(nowhere);
        QFAIL("writing into a missing folder was reported as success");
    } catch (const ScanError &e) {
        QVERIFY2(e.description().contains(nowhere), qPrintable(e.description()));
    }
}

// Supplies main() with a QApplication, which the dialogs need. The .moc file has to be included
// after the class, because a Q_OBJECT class defined in a .cpp file gets its meta-object code that
// way.
QTEST_MAIN(tst_SaneScanner)
#include "tst_sanescanner.moc"
