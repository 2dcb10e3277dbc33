/*
 * Tests the scan settings dialog, the progress dialog and the runner that leads from one to the
 * other, the runner against SANE's test backend. initTestCase() finds out once whether that
 * backend is there, and init() skips the tests that need it when it is not. A call to run()
 * returns only when the scan is over, so a test arranges beforehand what happens meanwhile:
 * setNextAnswer() answers the settings dialog, WhenShown acts on an open dialog and WhenPolished
 * on one about to open. Afterwards the test looks at the result, the working PDF and the
 * remembered settings.
 */
#include "pdf/PdfInspect.h"

#include "core/Clock.h"
#include "scanner/SaneScanner.h"
#include "archive/WorkingPdf.h"
#include "support/Fixture.h"
#include "support/LayoutCheck.h"
#include "support/SaneReadModes.h"
#include "support/WindowCheck.h"
#include "ui/document/ScanProgressDialog.h"
#include "ui/document/ScanRunner.h"
#include "ui/document/ScanSettingsDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace filora;
using namespace filora::test;

namespace {

// Spelled as the test backend names its sources, since these strings are compared with what the
// device offers.
const QString feeder = QStringLiteral("Automatic Document Feeder");
const QString flatbed = QStringLiteral("Flatbed");
// The name opens the device and is the key its settings are remembered under; the label is only
// shown to the user.
const ScannerDevice testDevice{QStringLiteral("test:0"), QStringLiteral("Noname frontend-tester (test:0)")};
const ScannerDevice otherDevice{QStringLiteral("test:1"), QStringLiteral("Noname frontend-tester (test:1)")};
// An upper limit in milliseconds: a wait ends as soon as its signal comes, so only a failing test
// takes this long.
constexpr int answerMs = 60000;

ScanSettings settings(const QString &source, ScanMode mode, int resolution = 75)
{
    return ScanSettings{source, mode, resolution};
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty array as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Ends the whole program when no child has this name and type, so callers use the pointer without
// a null check.
template <class T>
T *control(const QWidget &window, const char *name)
{
    T *found = window.findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// Acts on the first modal window of type `Window` once it is shown: the runner opens the device
// before its first dialog, so the dialog comes some events later; keys go to it once it is active. Should the act stop early on
// a failed check, the window is closed, so that the test never waits for a person.
template <class Window>
class WhenShown
{
public:
    // The object must live until the dialog has closed, so tests make it a local variable before
    // run(). Its timer fires within the dialog's own event loop, which is how the act gets its
    // turn while run() is blocking.
    explicit WhenShown(std::function<void(Window &)> act)
        : m_act(std::move(act))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            // Null for a modal window of another type, so the timer goes on looking while, for
            // example, the settings dialog is open and the progress dialog is awaited.
            auto *window = qobject_cast<Window *>(QApplication::activeModalWidget());
            if (!window || !window->isActiveWindow())
                return;
            // Stopped before the act, which may itself let events run; otherwise the act could
            // start a second time on the same dialog.
            m_timer.stop();
            m_acted = true;
            m_act(*window);
            // A failed check returns from the act alone and would leave the dialog's loop running,
            // with run() never coming back.
            if (QTest::currentTestFailed() && window->isVisible())
                window->reject();
        });
        m_timer.start();
    }
    // Lets a test tell an act whose checks all passed from one that never ran because no dialog
    // came.
    bool acted() const { return m_acted; }

private:
    std::function<void(Window &)> m_act;
    QTimer m_timer;
    bool m_acted = false;
};

// Acts on each dialog of type `Window` of `parent` as it is readied to be shown: before its
// event loop runs, so before it hears of the scan.
template <class Window>
class WhenPolished : public QObject
{
public:
    WhenPolished(QWidget &parent, std::function<void(Window &)> act)
        : m_act(std::move(act))
    {
        // Qt drops the filter when this object is destroyed, so it works for just as long as the
        // variable in the test lives.
        parent.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // ChildAdded would come too early: it is sent while the child is still under construction,
        // when the cast to `Window` cannot succeed yet.
        if (event->type() == QEvent::ChildPolished) {
            if (auto *window = qobject_cast<Window *>(static_cast<QChildEvent *>(event)->child()))
                m_act(*window);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(Window &)> m_act;
};

// A key as the keyboard sends it: to the focus, or to the active window when nothing has it.
void press(Qt::Key key)
{
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    // Returns from this function only. Within an act of WhenShown the failure is then noticed
    // there and the dialog closed.
    QVERIFY(target);
    QTest::keyClick(target, key);
}

// The dialogs alone need no scanner.
bool needsScanner(const QByteArray &function)
{
    // Goes by the start of the test's name, so the name of a new test decides whether it gets a
    // scanner: settingsDialogShowsTheOffer runs without one, settingsDialogAnswers needs one.
    return !function.startsWith("settingsDialogShows") && !function.startsWith("progressDialog");
}

// The rectangle of a control, found by its name, in the window's coordinates.
QRect placeIn(const QWidget &window, const char *name)
{
    // The namespace has to be written out, because this function hides the one of the same name
    // from the support header.
    return test::placeIn(&window, control<QWidget>(window, name));
}

// `left` ends before `right` begins, and the two share a line.
bool leftOfOnALine(const QRect &left, const QRect &right)
{
    // The line is shared when the middle of the right one lies within the height of the left one,
    // so the two may differ in height: with the left from 10 to 30 and the right from 14 to 40,
    // the middle is 27 and they pass.
    return left.right() < right.left() && left.top() <= right.center().y() && right.center().y() <= left.bottom();
}

// A shown dialog: nothing cut or on top of another, and the whole of it on the screen.
void checkShown(QDialog &dialog, const QSize &screen)
{
    dialog.show();
    // Measured only once the window is on the screen, when its layout has given the controls their
    // final places.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QStringList problems = layoutProblems(&dialog);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    QVERIFY(dialog.width() <= screen.width() && dialog.height() <= screen.height());
}

bool setOption(SaneScanner &scanner, const QString &name, const QString &value)
{
    QSignalSpy set(&scanner, &SaneScanner::optionSet);
    scanner.setOption(name, value);
    // True only if the answer came in time and says that the option was set. The order matters:
    // without an answer the list is empty and has no first entry.
    return set.wait(answerMs) && set.first().at(1).toBool();
}

} // namespace

class tst_ScanDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void settingsDialogShowsTheOffer_data();
    void settingsDialogShowsTheOffer();
    void settingsDialogShowsAllAtEveryFont_data();
    void settingsDialogShowsAllAtEveryFont();
    void progressDialogFollowsThePages();
    void progressDialogCountsPagesAndTime();
    void progressDialogAtEveryFont_data();
    void progressDialogAtEveryFont();
    void progressDialogCancelsOnce_data();
    void progressDialogCancelsOnce();
    void scanWritesThePdf();
    void settingsDialogAnswers();
    void cancelledSettingsScanNothing();
    void settingsRememberedPerDevice();
    void cancelWhileScanning_data();
    void cancelWhileScanning();
    void closedProgressStopsTheScan();
    void unavailableDeviceAsksNothing();
    void failureBecomesMessage_data();
    void failureBecomesMessage();

private:
    QString workPdf() const { return m_workingPdf->path(); }
    PrefsElement preferences() { return m_fixture->settings.document().root(); }
    ScanRunner::Result run(const ScannerDevice &device = testDevice)
    {
        // Each run gets a new runner, so what one scan leaves to the next passes through the
        // preferences and the scanner, not through the runner.
        return ScanRunner(*m_scanner, preferences(), m_parent.get()).run(device, workPdf());
    }
    // Opens a device to set its options; the test backend keeps them for the runner's opening.
    bool openDevice(const QString &name)
    {
        QSignalSpy opened(m_scanner.get(), &Scanner::deviceOpened);
        m_scanner->openDevice(name);
        return opened.wait(answerMs);
    }

    std::unique_ptr<Fixture> m_fixture;
    std::unique_ptr<WorkingPdf> m_workingPdf;
    // Null in the tests of the dialogs alone, which therefore cannot call run() or openDevice().
    std::unique_ptr<SaneScanner> m_scanner;
    std::unique_ptr<QWidget> m_parent;
    bool m_haveSane = false;
};

void tst_ScanDialogs::initTestCase()
{
    // Before SANE first starts: the test backend only, from the scanner tests' folder.
    qputenv("SANE_CONFIG_DIR", FILORA_SANE_CONFIG_DIR);
    SaneScanner probe;
    QSignalSpy found(&probe, &Scanner::devicesFound);
    probe.discover();
    // Exactly two devices, because the tests use test:0 and test:1 and count on test:2 not being
    // there. The tool pdfinfo belongs to the condition as the written PDFs are inspected too.
    m_haveSane = found.wait(answerMs) && probe.devices().size() == 2 && haveTool(QStringLiteral("pdfinfo"));
}

void tst_ScanDialogs::init()
{
    // Made first, as the working PDF is placed in the folder that the fixture provides.
    m_fixture = std::make_unique<Fixture>();
    m_workingPdf = std::make_unique<WorkingPdf>(m_fixture->ownFolder());
    m_parent = std::make_unique<QWidget>();
    if (!needsScanner(QTest::currentTestFunction()))
        return;
    if (!m_haveSane)
        QSKIP("SANE's test backend (libsane1) and poppler-utils are needed");
    m_scanner = std::make_unique<SaneScanner>();
    // Opened already here, so that a test can set options on the device before it calls run().
    QVERIFY(openDevice(testDevice.name));
}

void tst_ScanDialogs::cleanup()
{
    // The next answer and the fixed time are set through static calls and would outlive the test:
    // an answer left unused would go to the dialog of a later one.
    ScanSettingsDialog::clearNextAnswer();
    clock::setFixed(QDateTime());
    // Taken down in the reverse of the order in init(), so that the folder goes last, after
    // everything that may still use it.
    m_scanner.reset();
    m_parent.reset();
    m_workingPdf.reset();
    m_fixture.reset();
}

void tst_ScanDialogs::settingsDialogShowsTheOffer_data()
{
    QTest::addColumn<ScanOffer>("offer");
    QTest::addColumn<ScanSettings>("initial");
    QTest::addColumn<QStringList>("shown"); // source, mode, resolution as first shown
    QTest::addColumn<ScanSettings>("answer");
    const ScanOffer full{{flatbed, feeder}, {ScanMode::Grey, ScanMode::Colour, ScanMode::LineArt}, {75, 150, 300}};
    QTest::newRow("remembered settings") << full << settings(feeder, ScanMode::Colour, 150)
                                         << QStringList{feeder, "Colour", "150 dpi"} << settings(feeder, ScanMode::Colour, 150);
    // The unknown source becomes the flatbed, which heads the offer; Grey is offered and stays.
    // 200 dpi becomes 150, the nearest on offer: 50 away, where 300 is 100 away.
    QTest::newRow("settings the device lacks")
        << full << settings(QStringLiteral("Transparency unit"), ScanMode::Grey, 200)
        << QStringList{flatbed, "Grey", "150 dpi"} << settings(flatbed, ScanMode::Grey, 150);
    // With nothing to choose from, the boxes are empty and the initial settings come back
    // unchanged, even the 600 dpi.
    QTest::newRow("a device without choices")
        << ScanOffer() << settings(QString(), ScanMode::LineArt, 600) << QStringList{"", "", ""}
        << settings(QString(), ScanMode::LineArt, 600);
}

void tst_ScanDialogs::settingsDialogShowsTheOffer()
{
    QFETCH(ScanOffer, offer);
    QFETCH(ScanSettings, initial);
    QFETCH(QStringList, shown);
    QFETCH(ScanSettings, answer);
    ScanSettingsDialog dialog(testDevice.label, offer, initial, m_parent.get());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Scan settings"));
    QCOMPARE(control<QLabel>(dialog, "scannerLabel")->text(), testDevice.label);
    auto *source = control<QComboBox>(dialog, "sourceBox");
    auto *mode = control<QComboBox>(dialog, "modeBox");
    auto *resolution = control<QComboBox>(dialog, "resolutionBox");
    // The extra parentheses keep the macro from taking the commas within the braces for its own.
    QCOMPARE((QStringList{source->currentText(), mode->currentText(), resolution->currentText()}), shown);
    QCOMPARE(source->count(), offer.sources.size());
    QCOMPARE(mode->count(), offer.modes.size());
    QCOMPARE(resolution->count(), offer.resolutions.size());
    // A device without a choice scans as it is set.
    QCOMPARE(source->isEnabled(), !offer.sources.isEmpty());
    QCOMPARE(mode->isEnabled(), !offer.modes.isEmpty());
    QCOMPARE(resolution->isEnabled(), !offer.resolutions.isEmpty());
    // The dialog is never shown here: its settings can be read as soon as it is made.
    QCOMPARE(dialog.settings(), answer);
}

void tst_ScanDialogs::settingsDialogShowsAllAtEveryFont_data()
{
    addFontAndScreenRows();
}

void tst_ScanDialogs::settingsDialogShowsAllAtEveryFont()
{
    QFETCH(qreal, fontScale);
    QFETCH(QSize, screen);
    // Made before the dialog, so that the dialog is laid out in this font, and given a name, so
    // that the font lasts until the last measurement.
    const ScaledApplicationFont font(fontScale);
    const ScanOffer offer{{flatbed, feeder}, {ScanMode::Grey, ScanMode::Colour, ScanMode::LineArt}, {75, 1200}};
    // Selects the longest text of each box: the feeder, Line art and 1200 dpi.
    ScanSettingsDialog dialog(testDevice.label, offer, settings(feeder, ScanMode::LineArt, 1200), m_parent.get());
    checkShown(dialog, screen);
    // A failed check in checkShown() returns only from there, so the test has to stop by itself
    // before it measures a faulty layout.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(placeIn(dialog, "scannerLabel").bottom() < placeIn(dialog, "sourceBox").top());
    const char *const rows[] = {"source", "mode", "resolution"};
    for (const char *row : rows) {
        const QByteArray name(row);
        // Joins the row's name to the two endings, so "source" is looked up as sourceLabel and
        // sourceBox.
        QVERIFY2(leftOfOnALine(placeIn(dialog, name + "Label"), placeIn(dialog, name + "Box")), row);
    }
    QVERIFY(placeIn(dialog, "sourceBox").bottom() < placeIn(dialog, "modeBox").top());
    QVERIFY(placeIn(dialog, "modeBox").bottom() < placeIn(dialog, "resolutionBox").top());
    const QRect scan = placeIn(dialog, "scanButton");
    QVERIFY(placeIn(dialog, "resolutionBox").bottom() < scan.top());
    QVERIFY(leftOfOnALine(scan, placeIn(dialog, "cancelButton")));
}

void tst_ScanDialogs::progressDialogFollowsThePages()
{
    ScanProgressDialog progress(testDevice.label, m_parent.get());
    QCOMPARE(progress.windowTitle(), QStringLiteral("Scanning"));
    QVERIFY(progress.isModal());
    auto *page = control<QLabel>(progress, "pageLabel");
    auto *bar = control<QProgressBar>(progress, "pageBar");
    QSignalSpy started(&progress, &ScanProgressDialog::pageStarted);
    progress.setPage(2);
    QCOMPARE(page->text(), QStringLiteral("Page 2"));
    QCOMPARE(started.count(), 1);
    // The bar counts in percent whatever the scanner counts in: 250 of 1000 is 25.
    progress.setPageProgress(250, 1000);
    QCOMPARE(bar->maximum(), 100);
    QCOMPARE(bar->value(), 25);
    progress.setPageProgress(1000, 1000);
    QCOMPARE(bar->value(), 100);
    // A device that cannot tell the page's size: the bar only shows that it works.
    progress.setPageProgress(4096, -1);
    // With a minimum and maximum of 0, a QProgressBar shows a busy indicator instead of a share.
    QCOMPARE(bar->maximum(), 0);
    progress.setPage(3);
    // A new page has to bring back the range of 100, or the bar would stay busy after one page of
    // unknown size.
    QCOMPARE(bar->maximum(), 100);
    QCOMPARE(bar->value(), 0);
}

void tst_ScanDialogs::progressDialogCountsPagesAndTime()
{
    const QDateTime start(QDate(2010, 4, 2), QTime(9, 5, 7));
    // Fixed before the dialog is made, so that its count of time begins at `start`.
    clock::setFixed(start);
    ScanProgressDialog progress(testDevice.label, m_parent.get());
    auto *total = control<QLabel>(progress, "totalLabel");
    QCOMPARE(total->text(), QStringLiteral("0 pages scanned, 0:00"));
    progress.setPage(1);
    // The number given is that of the page now starting, so the pages scanned are one fewer: page
    // 1 means none yet.
    QCOMPARE(total->text(), QStringLiteral("0 pages scanned, 0:00"));
    clock::setFixed(start.addSecs(5));
    progress.setPage(2);
    QCOMPARE(total->text(), QStringLiteral("1 page scanned, 0:05"));
    clock::setFixed(start.addSecs(12));
    // Going from page 2 straight to page 4 gives 3 pages scanned: the total follows from the
    // page's number, not from the number of calls.
    progress.setPage(4);
    QCOMPARE(control<QLabel>(progress, "pageLabel")->text(), QStringLiteral("Page 4"));
    QCOMPARE(total->text(), QStringLiteral("3 pages scanned, 0:12"));
    // The time goes on while a page comes in slowly.
    clock::setFixed(start.addSecs(754));
    // No call is made on the dialog here, so it must renew the label by itself while events run.
    // 754 seconds are 12 minutes and 34 seconds.
    QTRY_COMPARE(total->text(), QStringLiteral("3 pages scanned, 12:34"));
    clock::setFixed(start.addSecs(3723));
    progress.setPage(11);
    // From an hour on the hours come first and the minutes get two digits: 3723 is 3600 + 2 * 60 +
    // 3.
    QCOMPARE(total->text(), QStringLiteral("10 pages scanned, 1:02:03"));
}

void tst_ScanDialogs::progressDialogAtEveryFont_data()
{
    addFontAndScreenRows();
}

void tst_ScanDialogs::progressDialogAtEveryFont()
{
    QFETCH(qreal, fontScale);
    QFETCH(QSize, screen);
    const ScaledApplicationFont font(fontScale);
    const QDateTime start(QDate(2010, 4, 2), QTime(9, 5, 7));
    clock::setFixed(start);
    ScanProgressDialog progress(testDevice.label, m_parent.get());
    // Moves the clock on by more than an hour and goes to page 12, so that the labels are measured
    // with long texts.
    clock::setFixed(start.addSecs(3723));
    progress.setPage(12);
    progress.setPageProgress(500, 1000);
    checkShown(progress, screen);
    if (QTest::currentTestFailed())
        return;
    const QRect page = placeIn(progress, "pageLabel");
    QVERIFY(placeIn(progress, "scannerLabel").bottom() < page.top());
    QVERIFY(leftOfOnALine(page, placeIn(progress, "totalLabel")));
    QVERIFY(placeIn(progress, "totalLabel").bottom() < placeIn(progress, "pageBar").top());
    QVERIFY(placeIn(progress, "pageBar").bottom() < placeIn(progress, "cancelButton").top());
}

void tst_ScanDialogs::progressDialogCancelsOnce_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel button") << false;
    QTest::newRow("Escape") << true;
}

void tst_ScanDialogs::progressDialogCancelsOnce()
{
    QFETCH(bool, escape);
    ScanProgressDialog progress(testDevice.label, m_parent.get());
    progress.show();
    // Escape goes to the focus or the active window, so the dialog must be active before the first
    // key.
    QVERIFY(QTest::qWaitForWindowActive(&progress));
    QSignalSpy cancelled(&progress, &ScanProgressDialog::cancelRequested);
    auto *cancel = control<QPushButton>(progress, "cancelButton");
    // The second round must change nothing. By then the button is disabled and its click does
    // nothing, but Escape still reaches the dialog, which has to ignore it.
    for (int i = 0; i < 2; ++i) {
        if (escape)
            press(Qt::Key_Escape);
        else
            cancel->click();
    }
    // The dialog stays until the scanner has stopped, and takes no news of pages meanwhile.
    QCOMPARE(cancelled.count(), 1);
    QVERIFY(progress.isVisible());
    QVERIFY(!cancel->isEnabled());
    QCOMPARE(control<QLabel>(progress, "pageLabel")->text(), QStringLiteral("Cancelling…"));
    progress.setPage(2);
    QCOMPARE(control<QLabel>(progress, "pageLabel")->text(), QStringLiteral("Cancelling…"));
    // Only this call closes the dialog after a cancel.
    progress.finish();
    QVERIFY(!progress.isVisible());
}

void tst_ScanDialogs::scanWritesThePdf()
{
    // What the progress dialog shows as each page starts.
    QStringList shown;
    // Connected before the dialog's loop runs, so that the start of page 1 is not missed.
    // WhenShown could come too late for it.
    const WhenPolished<ScanProgressDialog> watch(*m_parent, [&shown](ScanProgressDialog &progress) {
        QObject::connect(&progress, &ScanProgressDialog::pageStarted, &progress, [&progress, &shown] {
            // Read while the signal is being sent, so both labels must show the new page before
            // the dialog sends it.
            shown << control<QLabel>(progress, "pageLabel")->text() + QLatin1Char('|')
                         + control<QLabel>(progress, "totalLabel")->text();
        });
    });

    ScanSettingsDialog::setNextAnswer(settings(feeder, ScanMode::Grey));
    const ScanRunner::Result result = run();
    QCOMPARE(int(result.outcome), int(ScanRunner::Outcome::Written));
    // The feeder of the test backend holds ten sheets and then reports that it is empty, which
    // ends the scan as a success.
    QCOMPARE(result.pages, 10);
    QVERIFY(result.message.isEmpty());
    QCOMPARE(pdfPageCount(workPdf()), 10);

    // Each page of the feeder, with the pages before it and the time so far.
    QCOMPARE(shown.size(), 10);
    for (int page = 1; page <= 10; ++page) {
        // Page 2 is the only one with a single page before it. The time is matched by its form
        // alone, since the clock is not fixed here and the scan takes as long as it takes.
        const QString done = page == 2 ? QStringLiteral("1 page") : QStringLiteral("%1 pages").arg(page - 1);
        const QRegularExpression expected(QStringLiteral("^Page %1\\|%2 scanned, \\d+:\\d\\d$").arg(page).arg(done));
        QVERIFY2(expected.match(shown.at(page - 1)).hasMatch(), qPrintable(shown.at(page - 1)));
    }
}

void tst_ScanDialogs::settingsDialogAnswers()
{
    // Remembered before the run, so that the dialog has something other than its defaults to open
    // on.
    rememberScanSettings(preferences(), testDevice.name, settings(feeder, ScanMode::Colour, 150));
    WhenShown<ScanSettingsDialog> answer([](ScanSettingsDialog &dialog) {
        // It opens on the remembered settings.
        QCOMPARE(control<QComboBox>(dialog, "sourceBox")->currentText(), feeder);
        QCOMPARE(control<QComboBox>(dialog, "modeBox")->currentText(), QStringLiteral("Colour"));
        QCOMPARE(control<QComboBox>(dialog, "resolutionBox")->currentText(), QStringLiteral("150 dpi"));
        control<QComboBox>(dialog, "sourceBox")->setCurrentText(flatbed);
        control<QComboBox>(dialog, "modeBox")->setCurrentText(QStringLiteral("Line art"));
        control<QComboBox>(dialog, "resolutionBox")->setCurrentText(QStringLiteral("75 dpi"));
        // Return accepts the dialog as a user at the keyboard would, without the test touching a
        // button.
        press(Qt::Key_Return);
    });
    const ScanRunner::Result scanned = run();
    QVERIFY(answer.acted());
    QCOMPARE(int(scanned.outcome), int(ScanRunner::Outcome::Written));
    QCOMPARE(scanned.pages, 1);
    // One bit for each component shows that Line art reached the device, not just the dialog.
    QCOMPARE(pdfImages(workPdf()).value(0).bitsPerComponent, 1);
    QCOMPARE(rememberedScanSettings(preferences(), testDevice.name), settings(flatbed, ScanMode::LineArt, 75));

    // Removed so that the check at the end proves that the cancelled run wrote no file.
    QVERIFY(QFile::remove(workPdf()));
    // The earlier `answer` is still in scope, but its timer stopped when it acted, so only this
    // one handles the second dialog.
    WhenShown<ScanSettingsDialog> escape(
        [](ScanSettingsDialog &) { press(Qt::Key_Escape); });
    const ScanRunner::Result cancelled = run();
    QVERIFY(escape.acted());
    QCOMPARE(int(cancelled.outcome), int(ScanRunner::Outcome::Cancelled));
    QCOMPARE(cancelled.pages, 0);
    QVERIFY(!QFile::exists(workPdf()));
}

void tst_ScanDialogs::cancelledSettingsScanNothing()
{
    // A first scan leaves a PDF and remembered settings, both of which the cancelled one must
    // leave as they are.
    ScanSettingsDialog::setNextAnswer(settings(flatbed, ScanMode::Grey));
    QCOMPARE(int(run().outcome), int(ScanRunner::Outcome::Written));
    const QByteArray earlier = fileBytes(workPdf());
    bool progressShown = false;
    // Made after the first run, whose own progress dialog would otherwise set the flag.
    WhenShown<ScanProgressDialog> progress([&progressShown](ScanProgressDialog &) { progressShown = true; });

    // An answer without settings stands for a dialog that was cancelled.
    ScanSettingsDialog::setNextAnswer(std::nullopt);
    QCOMPARE(int(run().outcome), int(ScanRunner::Outcome::Cancelled));
    QVERIFY(!progressShown);
    QCOMPARE(fileBytes(workPdf()), earlier);
    // Nothing was chosen, so nothing is remembered.
    QCOMPARE(rememberedScanSettings(preferences(), testDevice.name), settings(flatbed, ScanMode::Grey));
}

void tst_ScanDialogs::settingsRememberedPerDevice()
{
    const ScanSettings chosen = settings(flatbed, ScanMode::Colour, 75);
    ScanSettingsDialog::setNextAnswer(chosen);
    QCOMPARE(int(run().outcome), int(ScanRunner::Outcome::Written));
    QCOMPARE(rememberedScanSettings(preferences(), testDevice.name), chosen);
    // A device that was never used gives settings as they are when made without values.
    QCOMPARE(rememberedScanSettings(preferences(), otherDevice.name), ScanSettings());

    // Unknown choices fall back to what the device offers, and that is remembered.
    ScanSettingsDialog::setNextAnswer(settings(QStringLiteral("Transparency unit"), ScanMode::LineArt, 333));
    QCOMPARE(int(run(otherDevice).outcome), int(ScanRunner::Outcome::Written));
    // The source falls back to the flatbed and 333 dpi to 300, while Line art is offered and
    // stays. What is remembered is what was used, not what was asked for.
    QCOMPARE(rememberedScanSettings(preferences(), otherDevice.name), settings(flatbed, ScanMode::LineArt, 300));
    QCOMPARE(rememberedScanSettings(preferences(), testDevice.name), chosen);

    // They reach the preferences file with the document, under names XML allows.
    QVERIFY(m_fixture->settings.save());
    const QString file = m_fixture->preferencesFileText();
    // The device's name stands as the text of an element, where its colon is harmless; in the name
    // of an element it would separate a namespace.
    QVERIFY2(file.contains(QLatin1String("<device>test:0</device>")), qPrintable(file));
    // A second object over the same folder reads from the disk, so it shows what was saved and not
    // what the first still holds in memory.
    Settings reread(m_fixture->ownFolder());
    QCOMPARE(reread.load(), Settings::LoadResult::Read);
    QCOMPARE(rememberedScanSettings(reread.document().root(), testDevice.name), chosen);
}

void tst_ScanDialogs::cancelWhileScanning_data()
{
    test::addSaneReadModeRows();
}

void tst_ScanDialogs::cancelWhileScanning()
{
    QFETCH(QStringList, options);
    // The list holds names and values in turn, so each step takes two entries.
    for (qsizetype i = 0; i + 1 < options.size(); i += 2)
        QVERIFY2(setOption(*m_scanner, options[i], options[i + 1]), qPrintable(options[i]));
    // Slowed reads leave time for the bar to move and the click to be handled while page 2 is
    // still coming in.
    QVERIFY(setOption(*m_scanner, QStringLiteral("read-delay"), QStringLiteral("yes")));
    QVERIFY(setOption(*m_scanner, QStringLiteral("read-delay-duration"), QStringLiteral("20000")));
    int pages = 0;
    // Bounds the life of the connection: declared after `pages`, it is destroyed before it, so the
    // signal never writes to a variable that is gone.
    QObject watcher;
    connect(m_scanner.get(), &Scanner::pageStarted, &watcher, [&pages](int number) { pages = number; });
    QString shownAtCancel;
    WhenShown<ScanProgressDialog> watch([&pages, &shownAtCancel](ScanProgressDialog &progress) {
        // Cancel once page 2 is coming in; the window thread is free while the worker reads, so
        // the label follows the pages.
        auto *bar = control<QProgressBar>(progress, "pageBar");
        QObject::connect(bar, &QProgressBar::valueChanged, &progress, [&](int percent) {
            // Above 0, because the bar also changes when it is set back for a new page. The empty
            // text limits this to one cancel, as further values may still arrive.
            if (pages == 2 && percent > 0 && shownAtCancel.isEmpty()) {
                shownAtCancel = control<QLabel>(progress, "pageLabel")->text();
                control<QPushButton>(progress, "cancelButton")->click();
            }
        });
    });

    ScanSettingsDialog::setNextAnswer(settings(feeder, ScanMode::Grey));
    const ScanRunner::Result cancelled = run();
    QVERIFY(watch.acted());
    QCOMPARE(int(cancelled.outcome), int(ScanRunner::Outcome::Cancelled));
    QCOMPARE(shownAtCancel, QStringLiteral("Page 2"));
    // Still 2 after the run, so no page was started after the cancel.
    QCOMPARE(pages, 2);
    QVERIFY(!QFile::exists(workPdf()));
    QCOMPARE(m_scanner->pageCount(), 0);

    // The device is free again for the next scan, read in the same way.
    QVERIFY(setOption(*m_scanner, QStringLiteral("read-delay"), QStringLiteral("no")));
    ScanSettingsDialog::setNextAnswer(settings(flatbed, ScanMode::Grey));
    QCOMPARE(run().pages, 1);
    // The flatbed is read over 297 mm: 297 / 25.4 * 75 is about 876.97, cut to 876 lines.
    QCOMPARE(pdfImages(workPdf()).value(0).height, int(297 / 25.4 * 75));
}

void tst_ScanDialogs::closedProgressStopsTheScan()
{
    QVERIFY(setOption(*m_scanner, QStringLiteral("read-delay"), QStringLiteral("yes")));
    QVERIFY(setOption(*m_scanner, QStringLiteral("read-delay-duration"), QStringLiteral("20000")));
    // Hidden while page 1 comes in, the dialog ends its loop with ten pages still to read.
    WhenShown<ScanProgressDialog> hide([](ScanProgressDialog &progress) {
        auto *bar = control<QProgressBar>(progress, "pageBar");
        QObject::connect(bar, &QProgressBar::valueChanged, &progress, [&progress](int percent) {
            // Hiding a dialog ends its event loop without the Cancel button, so the runner must
            // treat a loop that ended early as a cancel and stop the device itself.
            if (percent > 0)
                progress.hide();
        });
    });

    ScanSettingsDialog::setNextAnswer(settings(feeder, ScanMode::Grey));
    QCOMPARE(int(run().outcome), int(ScanRunner::Outcome::Cancelled));
    QVERIFY(hide.acted());
    QVERIFY(!QFile::exists(workPdf()));
    QCOMPARE(m_scanner->pageCount(), 0);
}

void tst_ScanDialogs::unavailableDeviceAsksNothing()
{
    bool asked = false;
    // No answer is prepared, so a settings dialog would open for real; it is then rejected to let
    // run() return, and the flag fails the test.
    WhenShown<ScanSettingsDialog> settingsShown([&asked](ScanSettingsDialog &dialog) {
        asked = true;
        dialog.reject();
    });
    // Only test:0 and test:1 exist, so opening this one fails before any dialog is due.
    const ScanRunner::Result result = run(ScannerDevice{QStringLiteral("test:2"), QStringLiteral("Gone")});
    QCOMPARE(int(result.outcome), int(ScanRunner::Outcome::Unavailable));
    QVERIFY(!result.message.isEmpty());
    QVERIFY(!asked);
    QVERIFY(!QFile::exists(workPdf()));
}

void tst_ScanDialogs::failureBecomesMessage_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("missingFolder");
    QTest::addColumn<QString>("message");
    QTest::newRow("jammed feeder") << "SANE_STATUS_JAMMED" << false << "Document feeder jammed.";
    // The message is left empty because it holds a path that differs from run to run; the test
    // looks for that path in it instead.
    QTest::newRow("PDF not writable") << "Default" << true << QString();
}

void tst_ScanDialogs::failureBecomesMessage()
{
    QFETCH(QString, status);
    QFETCH(bool, missingFolder);
    QFETCH(QString, message);
    // A fault of the first read is met once the test backend's reader has written and waits on
    // the full pipe, where its asynchronous cancel does no harm.
    QVERIFY(setOption(*m_scanner, QStringLiteral("select-fd"), QStringLiteral("yes")));
    // Set on the device that init() opened; the backend still has it when the runner opens the
    // device again.
    QVERIFY(setOption(*m_scanner, QStringLiteral("read-return-value"), status));
    // The folder named here is never made, so the PDF cannot be created in it.
    const QString target =
        missingFolder ? m_fixture->ownFolder() + QStringLiteral("/missing/current_scan.pdf") : workPdf();

    ScanSettingsDialog::setNextAnswer(settings(feeder, ScanMode::Grey));
    // Calls the runner directly, as run() always writes to the working PDF.
    const ScanRunner::Result result = ScanRunner(*m_scanner, preferences(), m_parent.get()).run(testDevice, target);
    QCOMPARE(int(result.outcome), int(ScanRunner::Outcome::Failed));
    if (missingFolder)
        QVERIFY2(result.message.contains(target), qPrintable(result.message));
    else
        QCOMPARE(result.message, message);
    // A failed scan leaves no file behind, not even one with the pages read so far.
    QVERIFY(!QFile::exists(target));
}

QTEST_MAIN(tst_ScanDialogs)
#include "tst_scandialogs.moc"
