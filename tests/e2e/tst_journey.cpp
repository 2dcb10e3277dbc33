// A new user's whole journey through the program's real windows, one step per test function:
// the first run, a new data folder, filing a scanned document, finding it, a restart, editing
// it, locating and opening it, deleting it. Every step checks what reached the disk: the
// database rows, the PDF files and the preferences file. A failed step skips the rest.
#include "Journey.h"

#include "app/AppWindows.h"
#include "app/Application.h"
#include "archive/Archive.h"
#include "core/Clock.h"
#include "core/DateNumber.h"
#include "pdf/PdfInspect.h"
#include "scanner/SaneScanner.h"
#include "support/Fixture.h"
#include "ui/common/PopupMenu.h"
#include "ui/document/DocumentDialog.h"
#include "ui/document/ScanSettingsDialog.h"
#include "ui/main/MainWindow.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <memory>

using namespace filora;
using namespace filora::test;

namespace {

// A Friday afternoon in March 2024: this month's folder is 0324, files saved now begin 031524143005.
const QDateTime now(QDate(2024, 3, 15), QTime(14, 30, 5));
const QDate documentDate(2024, 2, 20);
const QDate editedDate(2024, 3, 5);
const QString documentMonth = QStringLiteral("0224");
const QString thisMonth = QStringLiteral("0324");
const QString description = QStringLiteral("O'Brien's invoice");
const QString testDevice = QStringLiteral("Noname frontend-tester (test:0)");
// The document dialog opens the device afresh for every scan, and the test backend's feeder
// then holds ten sheets: a feeder scan through the dialog always brings ten pages, never three.
constexpr int feederPages = 10;
const ScanSettings feederScan{QStringLiteral("Automatic Document Feeder"), ScanMode::Grey, 75};
const ScanSettings flatbedScan{QStringLiteral("Flatbed"), ScanMode::Grey, 75};

QString number(qint64 n)
{
    return QString::number(n);
}

template <class Control>
Control *control(const QWidget *window, const char *name)
{
    auto *found = window->findChild<Control *>(QLatin1String(name));
    if (!found)
        qFatal("%s has no control %s", qPrintable(window->objectName()), name);
    return found;
}

void clickToolbar(QWidget *main, const char *action)
{
    QTest::mouseClick(control<QToolBar>(main, "toolbar")->widgetForAction(control<QAction>(main, action)),
                      Qt::LeftButton);
}

// Clicks into a field as a person does before typing; true when the keyboard's focus went there.
[[nodiscard]] bool clickInto(QWidget *field, QWidget *clicked = nullptr)
{
    QTest::mouseClick(clicked ? clicked : field, Qt::LeftButton);
    if (QApplication::focusWidget() == field)
        return true;
    qWarning("the focus is on %s, not on %s",
             QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName()) : "nothing",
             qPrintable(field->objectName()));
    return false;
}

void type(const QString &text)
{
    QTest::keyClicks(QApplication::focusWidget(), text);
}

void press(Qt::Key key)
{
    QTest::keyClick(QApplication::focusWidget(), key);
}

// Clicks into a window's tag picker, types a tag and presses Enter. The picker keeps the focus
// and hands the keys to its line edit; Enter must add the tag there and go no further.
[[nodiscard]] bool enterTag(QWidget *window, const QString &text)
{
    auto *picker = control<QComboBox>(window, "tagPicker");
    if (!clickInto(picker, picker->lineEdit()))
        return false;
    type(text);
    press(Qt::Key_Return);
    return true;
}

QStringList listedTags(const QWidget *window)
{
    const auto *tags = control<QTableWidget>(window, "tagList");
    QStringList names;
    for (int row = 0; row < tags->rowCount(); ++row)
        names << tags->item(row, 1)->text();
    return names;
}

void clickCell(QTableWidget *grid, int row, int column)
{
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(row, column)).center());
}

// The ids of the documents in the results list, in its order.
QList<DocumentId> foundDocuments(const QWidget *main)
{
    const QAbstractItemModel *results = control<QTableView>(main, "resultsView")->model();
    QList<DocumentId> ids;
    for (int row = 0; row < results->rowCount(); ++row)
        ids << results->index(row, 4).data().toInt();
    return ids;
}

QString resultText(const QWidget *main, int row, int column)
{
    return control<QTableView>(main, "resultsView")->model()->index(row, column).data().toString();
}

void selectResult(QWidget *main, int row)
{
    auto *results = control<QTableView>(main, "resultsView");
    const QRect cell = results->visualRect(results->model()->index(row, 1));
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, cell.center());
}

// The items of a popup menu a person can choose: neither its title nor a separator.
QList<QAction *> choices(const QMenu *menu)
{
    QList<QAction *> items;
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator() && action->isEnabled())
            items << action;
    }
    return items;
}

// Chooses an item of a popup menu on the screen with the mouse, as a person would.
void choose(QMenu *menu, QAction *item)
{
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
}

// Waits until the window itself is the active one, which has the keyboard. (Qt counts a dialog
// as active already while the window it belongs to is.)
[[nodiscard]] bool becomesActive(QWidget *window)
{
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

// Once a dialog has closed, the window system hands the keyboard back to the window below it,
// as a window manager does; offscreen, nothing does.
[[nodiscard]] bool keyboardBackTo(QWidget *window)
{
    window->activateWindow();
    return becomesActive(window);
}

// Scans from the first device of the document dialog's scanner menu with these settings.
void scanWith(QDialog &dialog, const ScanSettings &settings)
{
    QTest::mouseClick(control<QToolButton>(&dialog, "scanButton"), Qt::LeftButton);
    auto *menu = control<PopupMenu>(&dialog, "popupMenu");
    QTRY_VERIFY(menu->isVisible());
    const QList<QAction *> devices = choices(menu);
    QVERIFY(!devices.isEmpty());
    QCOMPARE(devices.first()->text(), testDevice);
    ScanSettingsDialog::setNextAnswer(settings);
    choose(menu, devices.first());
    // The scan's progress window has come and gone.
    QVERIFY(keyboardBackTo(&dialog));
}

// The working PDFs lying in Filora's own folder.
QStringList workingPdfs()
{
    return QDir(Application::ownFolder()).entryList({QStringLiteral("current_scan~*.pdf")}, QDir::Files);
}

} // namespace

class tst_Journey : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void firstRunAsksForDataLocation();
    void createDataFolder();
    void fileFirstDocument();
    void foundByEitherTag();
    void foundWithinDateRangeOnly_data();
    void foundWithinDateRangeOnly();
    void filterSurvivesRestart();
    void editDocument();
    void locateAndOpen();
    void deleteDocument();

private:
    QString databasePath() const { return m_dataFolder + QStringLiteral("/db.mdb"); }
    QString monthFolder(const QString &month) const { return m_dataFolder + QStringLiteral("/scanned_files/") + month; }
    QString storedPdf() const { return monthFolder(documentMonth) + QLatin1Char('/') + m_fname; }
    QStringList rows(const QString &query) const { return committedRows(databasePath(), query); }
    QString preference(const QString &elementPath) const
    {
        return preferenceOnDisk(m_application->settings().path(), elementPath).value_or(QStringLiteral("(missing)"));
    }
    static MainWindow *mainWindow() { return qobject_cast<MainWindow *>(shownWindow(QStringLiteral("frmMain"))); }
    // The main window the start-up sequence has just shown, once it is the active window and its
    // check of the archive, which it starts as it shows, has ended and found nothing to offer.
    [[nodiscard]] static bool settled(MainWindow *main, QSignalSpy &checked);
    // The document's scans row as committedRows gives it.
    QString documentRow(const QDate &date) const
    {
        return QStringList{number(m_document), description, number(dateNumber(date)), m_fname, documentMonth}.join(
            QLatin1Char('|'));
    }

    std::unique_ptr<Fixture> m_fixture;
    std::unique_ptr<SaneScanner> m_scanner;
    std::unique_ptr<AppWindows> m_windows;
    std::unique_ptr<Application> m_application;
    bool m_brokenJourney = false;

    QString m_dataFolder;
    qint32 m_nextLink = 0; // the counter of the new database, as the journey uses it up
    TagId m_bills = 0;
    TagId m_taxes = 0;
    DocumentId m_document = 0;
    TagId m_medical = 0;
    QString m_fname;
    QByteArray m_storedPdf; // what the stored PDF must hold
};

bool tst_Journey::settled(MainWindow *main, QSignalSpy &checked)
{
    if (!becomesActive(main)) {
        qWarning("the main window never became the active window");
        return false;
    }
    if (checked.isEmpty() && !checked.wait()) {
        qWarning("the main window's check of the archive never ended");
        return false;
    }
    return true;
}

void tst_Journey::initTestCase()
{
    // Before SANE starts: its test backend alone, from our folder.
    qputenv("SANE_CONFIG_DIR", FILORA_SANE_CONFIG_DIR);
    if (!haveTool(QStringLiteral("pdfinfo")))
        QSKIP("poppler-utils (pdfinfo) are needed to count the pages of the PDFs");
    QApplication::setApplicationName(QStringLiteral("Filora"));
    m_fixture = std::make_unique<Fixture>();
    clock::setFixed(now);
    m_scanner = std::make_unique<SaneScanner>();
    QSignalSpy found(m_scanner.get(), &Scanner::devicesFound);
    m_scanner->discover();
    if (!found.wait(60000) || m_scanner->devices().size() != 2)
        QSKIP("SANE's test backend is not installed (libsane1)");
    // The program's own wiring, with the recorders of messages, desktop and folder picker and
    // of the error reports kept: a report fails the journey instead of ending it.
    m_windows = std::make_unique<AppWindows>(*m_scanner);
    m_application = std::make_unique<Application>(
        Seams{m_fixture->messages, m_fixture->desktop, m_fixture->picker, m_fixture->filePicker, *m_windows});
    m_windows->setApplication(m_application.get());
}

void tst_Journey::init()
{
    if (m_brokenJourney)
        QSKIP("an earlier step of the journey failed");
}

void tst_Journey::cleanup()
{
    // The later steps cannot trust what a failed one left behind.
    const auto markBroken = qScopeGuard([this] {
        if (QTest::currentTestFailed())
            m_brokenJourney = true;
    });
    ScanSettingsDialog::clearNextAnswer();
    QVERIFY2(m_fixture->sink.reports.isEmpty(), qPrintable(m_fixture->sink.reports.join(QStringLiteral("\n---\n"))));
    QVERIFY2(m_fixture->sink.lastMessages.isEmpty(), qPrintable(m_fixture->sink.lastMessages.join(QLatin1Char('\n'))));
    // Every step takes the messages it expects; any other is a fault.
    QVERIFY2(m_fixture->messages.shown.isEmpty(), qPrintable(m_fixture->messages.texts().join(QLatin1Char('\n'))));
}

void tst_Journey::cleanupTestCase()
{
    for (const char *name : {"frmMain", "frmLocateDatabase"}) {
        if (QWidget *window = shownWindow(QLatin1String(name)))
            window->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_application.reset();
    m_windows.reset();
    m_scanner.reset();
    clock::setFixed(QDateTime());
    m_fixture.reset();
}

void tst_Journey::firstRunAsksForDataLocation()
{
    // A machine that has never seen Filora: not even the system's data folder exists yet.
    const QString xdg = QDir(m_fixture->root()).filePath(QStringLiteral("xdg"));
    QVERIFY(QDir(xdg).removeRecursively());
    m_application->start();

    QCOMPARE(Application::ownFolder(), QDir::cleanPath(xdg) + QStringLiteral("/Brenlow"));
    QVERIFY(QFileInfo(Application::ownFolder()).isDir());
    // The preferences file holds the empty root element and nothing else.
    QCOMPARE(QFileInfo(m_application->settings().path()).absolutePath(), Application::ownFolder());
    QCOMPARE(preferenceNamesOnDisk(m_application->settings().path()).value_or(QStringList()),
             QStringList{QStringLiteral("Filora")});
    QVERIFY(!m_application->archive());
    QWidget *location = shownWindow(QStringLiteral("frmLocateDatabase"));
    QVERIFY(location);
    QVERIFY(!mainWindow());
    QCOMPARE(location->windowTitle(), QStringLiteral("Tell Filora where your data folder is."));
    QCOMPARE(control<QLabel>(location, "titleLabel")->text(), QStringLiteral("Database Location"));
    QVERIFY(control<QRadioButton>(location, "newOption")->isChecked());
    QVERIFY(becomesActive(location));
    QCOMPARE(QApplication::focusWidget(), control<QRadioButton>(location, "newOption"));
}

void tst_Journey::createDataFolder()
{
    QWidget *location = shownWindow(QStringLiteral("frmLocateDatabase"));
    QVERIFY(location);
    const QString documents = QDir(m_fixture->root()).filePath(QStringLiteral("Documents"));
    QVERIFY(QDir().mkpath(documents));
    m_fixture->picker.answers.enqueue(documents);
    QTest::mouseClick(control<QPushButton>(location, "browseLocationButton"), Qt::LeftButton);
    QCOMPARE(control<QLineEdit>(location, "locationEdit")->text(), documents);
    // Browsing hands the keyboard on to the folder's name.
    QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(location, "folderNameEdit"));
    type(QStringLiteral("Filora Data"));
    QCOMPARE(control<QLineEdit>(location, "folderNameEdit")->text(), QStringLiteral("Filora Data"));
    const QPointer<QWidget> dialog(location);
    QTest::mouseClick(control<QPushButton>(location, "okButton"), Qt::LeftButton);
    m_dataFolder = documents + QStringLiteral("/Filora Data");

    // The program started again, on the new folder: the main window is there at once.
    MainWindow *main = mainWindow();
    QVERIFY(main);
    QSignalSpy checked(main, &MainWindow::archiveCheckFinished);
    QTRY_VERIFY(!dialog);
    QVERIFY(settled(main, checked));
    QVERIFY(main->isMaximized());
    QCOMPARE(m_application->settings().dataFolder(), m_dataFolder);
    QVERIFY(m_application->archive());
    QCOMPARE(m_application->archive()->dataFolder(), m_dataFolder);
    QCOMPARE(preference(QStringLiteral("dblocation")), m_dataFolder);
    // A new archive is the template: empty tables and a counter.
    QVERIFY(rows(QStringLiteral("SELECT link FROM scans")).isEmpty());
    QVERIFY(rows(QStringLiteral("SELECT link FROM tags")).isEmpty());
    QVERIFY(rows(QStringLiteral("SELECT scan FROM tagged")).isEmpty());
    const QStringList counter = rows(QStringLiteral("SELECT newlink FROM comp"));
    QCOMPARE(counter.size(), 1);
    m_nextLink = counter.first().toInt();
    QVERIFY(m_nextLink >= 1);
    QVERIFY(QFileInfo(monthFolder(thisMonth)).isDir());
    // First run's filter: the last six months, no tag, nothing found.
    QVERIFY(!control<QCheckBox>(main, "allDates")->isChecked());
    QCOMPARE(control<QDateEdit>(main, "fromDate")->date(), QDate(2023, 9, 15));
    QCOMPARE(control<QDateEdit>(main, "toDate")->date(), now.date());
    QVERIFY(listedTags(main).isEmpty());
    QVERIFY(foundDocuments(main).isEmpty());
    // The window opens with the keyboard on the tag picker.
    QCOMPARE(QApplication::focusWidget(), control<QComboBox>(main, "tagPicker"));
}

void tst_Journey::fileFirstDocument()
{
    QWidget *main = mainWindow();
    QVERIFY(main);
    // The filter's first tag is typed in: a tag that does not exist yet is made at once.
    QVERIFY(enterTag(main, QStringLiteral("Bills")));
    m_bills = m_nextLink++;
    QCOMPARE(rows(QStringLiteral("SELECT link, Description FROM tags")), QStringList{number(m_bills) + "|Bills"});
    QCOMPARE(listedTags(main), QStringList{QStringLiteral("Bills")});
    QVERIFY(foundDocuments(main).isEmpty());

    m_taxes = m_nextLink++;
    m_document = m_nextLink++;
    m_fname = QStringLiteral("031524143005_") + number(m_document) + QStringLiteral(".pdf");
    QString workPdf;
    WhenModal filing(QStringLiteral("frmScanNew"), [&](QDialog &dialog) {
        QVERIFY(becomesActive(&dialog));
        auto *scanLabel = control<QLabel>(&dialog, "scanLabel");
        auto *view = control<QToolButton>(&dialog, "viewButton");
        QCOMPARE(scanLabel->text(), QStringLiteral("Scan"));
        QVERIFY(!view->isEnabled());
        // The dialog's own working PDF, in Filora's folder under a name no other dialog has.
        workPdf = qobject_cast<DocumentDialog *>(&dialog)->workingPdfPath();
        QCOMPARE(QFileInfo(workPdf).absolutePath(), Application::ownFolder());
        QVERIFY2(QRegularExpression(QStringLiteral("^current_scan~[^~]+~%1~\\d+\\.pdf$")
                                        .arg(QCoreApplication::applicationPid()))
                     .match(QFileInfo(workPdf).fileName())
                     .hasMatch(),
                 qPrintable(workPdf));
        QVERIFY(workingPdfs().isEmpty());

        scanWith(dialog, feederScan);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(workingPdfs(), QStringList{QFileInfo(workPdf).fileName()});
        QCOMPARE(pdfPageCount(workPdf), feederPages);
        QCOMPARE(scanLabel->text(), QStringLiteral("Re-Scan"));
        QTest::mouseClick(view, Qt::LeftButton);
        QCOMPARE(m_fixture->desktop.openedFiles, QStringList{workPdf});

        control<QDateEdit>(&dialog, "dateEdit")->setDate(documentDate);
        QVERIFY(clickInto(control<QLineEdit>(&dialog, "descriptionEdit")));
        type(description);
        QCOMPARE(control<QLineEdit>(&dialog, "descriptionEdit")->text(), description);
        QVERIFY(enterTag(&dialog, QStringLiteral("bills"))); // the filter's tag, in another case
        QVERIFY(enterTag(&dialog, QStringLiteral("Taxes"))); // a new one, stored at once
        // Enter added the tags and did not press the default button.
        QVERIFY(dialog.isVisible());
        QCOMPARE(listedTags(&dialog), (QStringList{QStringLiteral("Bills"), QStringLiteral("Taxes")}));
        QCOMPARE(rows(QStringLiteral("SELECT link, Description FROM tags ORDER BY link")),
                 (QStringList{number(m_bills) + "|Bills", number(m_taxes) + "|Taxes"}));
        QVERIFY(rows(QStringLiteral("SELECT link FROM scans")).isEmpty());
        m_storedPdf = fileBytes(workPdf);
        QTest::mouseClick(control<QPushButton>(&dialog, "saveButton"), Qt::LeftButton);
    });
    clickToolbar(main, "newAction");
    QVERIFY(filing.acted());
    if (QTest::currentTestFailed())
        return;

    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(keyboardBackTo(main));
    // One document row, one row per tag, and the counter past the document's number.
    QCOMPARE(rows(QStringLiteral("SELECT link, description, date, fname, location FROM scans")),
             QStringList{documentRow(documentDate)});
    QCOMPARE(rows(QStringLiteral("SELECT scan, tag FROM tagged ORDER BY tag")),
             (QStringList{number(m_document) + "|" + number(m_bills), number(m_document) + "|" + number(m_taxes)}));
    QCOMPARE(rows(QStringLiteral("SELECT newlink FROM comp")), QStringList{number(m_nextLink)});
    // The PDF lies in the folder of the document's month, complete and under its own name only.
    QCOMPARE(QDir(monthFolder(documentMonth)).entryList(QDir::Files), QStringList{m_fname});
    QCOMPARE(fileBytes(storedPdf()), m_storedPdf);
    QCOMPARE(pdfPageCount(storedPdf()), feederPages);
    // The dialog's working PDF went with it.
    QVERIFY(!QFileInfo::exists(workPdf));
    QVERIFY(workingPdfs().isEmpty());
    // The main window searched again at once.
    QCOMPARE(foundDocuments(main), QList<DocumentId>{m_document});
    QCOMPARE(resultText(main, 0, 1), description);
    QCOMPARE(resultText(main, 0, 2), m_fname);
    // The filter is kept in memory: it reaches the file when the main window closes.
    QCOMPARE(preference(QStringLiteral("chkDates")), QStringLiteral("(missing)"));
    m_fixture->desktop.openedFiles.clear();
}

void tst_Journey::foundByEitherTag()
{
    QWidget *main = mainWindow();
    QVERIFY(main);
    QCOMPARE(foundDocuments(main), QList<DocumentId>{m_document});
    clickCell(control<QTableWidget>(main, "tagList"), 0, 0);
    QVERIFY(listedTags(main).isEmpty());
    QVERIFY(foundDocuments(main).isEmpty());
    // A tag typed in another case is the stored one, not a new tag.
    QVERIFY(enterTag(main, QStringLiteral("taxes")));
    QCOMPARE(listedTags(main), QStringList{QStringLiteral("Taxes")});
    QCOMPARE(rows(QStringLiteral("SELECT link FROM tags")).size(), 2);
    QCOMPARE(foundDocuments(main), QList<DocumentId>{m_document});
    // Carrying both tags of the filter, it is listed once.
    QVERIFY(enterTag(main, QStringLiteral("Bills")));
    QCOMPARE(listedTags(main), (QStringList{QStringLiteral("Taxes"), QStringLiteral("Bills")}));
    QCOMPARE(foundDocuments(main), QList<DocumentId>{m_document});
}

void tst_Journey::foundWithinDateRangeOnly_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<bool>("allDates");
    QTest::addColumn<bool>("found");
    QTest::newRow("a range of its day alone") << documentDate << documentDate << false << true;
    QTest::newRow("from the day after") << documentDate.addDays(1) << now.date() << false << false;
    QTest::newRow("up to the day before") << QDate(2023, 9, 15) << documentDate.addDays(-1) << false << false;
    QTest::newRow("outside the range, all dates") << documentDate.addDays(1) << now.date() << true << true;
}

void tst_Journey::foundWithinDateRangeOnly()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(bool, allDates);
    QFETCH(bool, found);
    QWidget *main = mainWindow();
    QVERIFY(main);
    control<QDateEdit>(main, "fromDate")->setDate(from);
    control<QDateEdit>(main, "toDate")->setDate(to);
    auto *all = control<QCheckBox>(main, "allDates");
    if (all->isChecked() != allDates)
        QTest::mouseClick(all, Qt::LeftButton);
    QCOMPARE(all->isChecked(), allDates);
    QCOMPARE(foundDocuments(main), found ? QList<DocumentId>{m_document} : QList<DocumentId>());
}

void tst_Journey::filterSurvivesRestart()
{
    MainWindow *main = mainWindow();
    QVERIFY(main);
    // The filter to remember: both tags, February, not all dates.
    const QDate from(2024, 2, 1);
    const QDate to(2024, 2, 29);
    control<QDateEdit>(main, "fromDate")->setDate(from);
    control<QDateEdit>(main, "toDate")->setDate(to);
    control<QCheckBox>(main, "allDates")->setChecked(false);
    QCOMPARE(foundDocuments(main), QList<DocumentId>{m_document});

    const QPointer<QWidget> closing(main);
    QVERIFY(main->close());
    QTRY_VERIFY(!closing);
    // Closing wrote the preferences file, with the filter in it.
    QCOMPARE(preference(QStringLiteral("dblocation")), m_dataFolder);
    QCOMPARE(preference(QStringLiteral("chkDates")), QStringLiteral("0"));
    QCOMPARE(preference(QStringLiteral("dtFrom")), number(dateNumber(from)));
    QCOMPARE(preference(QStringLiteral("dtTo")), number(dateNumber(to)));
    const QString stored = QStringLiteral("tagprofiles/filoraloadfilter/Tag");
    QCOMPARE(preference(stored + number(m_bills)), QStringLiteral("1"));
    QCOMPARE(preference(stored + number(m_taxes)), QStringLiteral("1"));
    // So did the document dialog's place on the screen, kept in memory since it first opened.
    QVERIFY(preference(QStringLiteral("frmScanNewTop")) != QStringLiteral("(missing)"));
    QVERIFY(preference(QStringLiteral("frmScanNewLeft")) != QStringLiteral("(missing)"));

    m_application->start();
    main = mainWindow();
    QVERIFY(main);
    QSignalSpy checked(main, &MainWindow::archiveCheckFinished);
    QVERIFY(settled(main, checked));
    QVERIFY(!control<QCheckBox>(main, "allDates")->isChecked());
    QCOMPARE(control<QDateEdit>(main, "fromDate")->date(), from);
    QCOMPARE(control<QDateEdit>(main, "toDate")->date(), to);
    // Restored in the picker's order, not in the order they were added.
    QCOMPARE(listedTags(main), (QStringList{QStringLiteral("Bills"), QStringLiteral("Taxes")}));
    QCOMPARE(foundDocuments(main), QList<DocumentId>{m_document});
}

void tst_Journey::editDocument()
{
    QWidget *main = mainWindow();
    QVERIFY(main);
    selectResult(main, 0);
    m_medical = m_nextLink++;
    QString workPdf;
    WhenModal editing(QStringLiteral("frmScanNew"), [&](QDialog &dialog) {
        QVERIFY(becomesActive(&dialog));
        // The stored document comes in once the dialog is on the screen.
        auto *text = control<QLineEdit>(&dialog, "descriptionEdit");
        QTRY_COMPARE(text->text(), description);
        auto *date = control<QDateEdit>(&dialog, "dateEdit");
        QCOMPARE(date->date(), documentDate);
        QCOMPARE(listedTags(&dialog), (QStringList{QStringLiteral("Bills"), QStringLiteral("Taxes")}));
        QCOMPARE(control<QLabel>(&dialog, "scanLabel")->text(), QStringLiteral("Re-Scan"));
        workPdf = qobject_cast<DocumentDialog *>(&dialog)->workingPdfPath();

        date->setDate(editedDate);
        clickCell(control<QTableWidget>(&dialog, "tagList"), 0, 0);
        QVERIFY(enterTag(&dialog, QStringLiteral("Medical")));
        QVERIFY(dialog.isVisible());
        QCOMPARE(listedTags(&dialog), (QStringList{QStringLiteral("Taxes"), QStringLiteral("Medical")}));

        scanWith(dialog, flatbedScan);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(pdfPageCount(workPdf), 1);
        // With a stored and a new scan, View asks which of them to open.
        QTest::mouseClick(control<QToolButton>(&dialog, "viewButton"), Qt::LeftButton);
        auto *menu = control<PopupMenu>(&dialog, "popupMenu");
        QTRY_VERIFY(menu->isVisible());
        const QList<QAction *> lines = menu->actions();
        QVERIFY(!lines.isEmpty());
        QCOMPARE(lines.first()->text(), QStringLiteral("Which document do you want to open ?"));
        QAction *onFile = nullptr;
        for (QAction *item : choices(menu)) {
            if (item->text() == QLatin1String("The scan on file."))
                onFile = item;
        }
        QVERIFY(onFile);
        choose(menu, onFile);
        QCOMPARE(m_fixture->desktop.openedFiles, QStringList{storedPdf()});
        m_storedPdf = fileBytes(workPdf);
        QTest::mouseClick(control<QPushButton>(&dialog, "saveButton"), Qt::LeftButton);
    });
    clickToolbar(main, "editAction");
    QVERIFY(editing.acted());
    if (QTest::currentTestFailed())
        return;

    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(keyboardBackTo(main));
    // The new date in the same row; its file keeps its name and folder.
    QCOMPARE(rows(QStringLiteral("SELECT link, description, date, fname, location FROM scans")),
             QStringList{documentRow(editedDate)});
    QCOMPARE(rows(QStringLiteral("SELECT scan, tag FROM tagged ORDER BY tag")),
             (QStringList{number(m_document) + "|" + number(m_taxes), number(m_document) + "|" + number(m_medical)}));
    QCOMPARE(rows(QStringLiteral("SELECT link, Description FROM tags ORDER BY link")),
             (QStringList{number(m_bills) + "|Bills", number(m_taxes) + "|Taxes", number(m_medical) + "|Medical"}));
    // The re-scan replaced the PDF in its place; nothing went to the new date's month.
    QCOMPARE(QDir(monthFolder(documentMonth)).entryList(QDir::Files), QStringList{m_fname});
    QCOMPARE(fileBytes(storedPdf()), m_storedPdf);
    QCOMPARE(pdfPageCount(storedPdf()), 1);
    QVERIFY(QDir(monthFolder(thisMonth)).entryList(QDir::Files).isEmpty());
    QVERIFY(!QFileInfo::exists(workPdf));
    QVERIFY(workingPdfs().isEmpty());

    // The filter still asks for February, which the document has left ...
    QVERIFY(foundDocuments(main).isEmpty());
    // ... it is found by its new date and its new tag, and no longer by the tag it lost.
    control<QDateEdit>(main, "toDate")->setDate(QDate(2024, 3, 31));
    QCOMPARE(foundDocuments(main), QList<DocumentId>{m_document});
    QCOMPARE(resultText(main, 0, 0), QLocale().toString(editedDate, QLocale::ShortFormat));
    QCOMPARE(listedTags(main), (QStringList{QStringLiteral("Bills"), QStringLiteral("Taxes")}));
    clickCell(control<QTableWidget>(main, "tagList"), 1, 0);
    QVERIFY(foundDocuments(main).isEmpty());
    QVERIFY(enterTag(main, QStringLiteral("Medical")));
    QCOMPARE(foundDocuments(main), QList<DocumentId>{m_document});
    m_fixture->desktop.openedFiles.clear();
}

void tst_Journey::locateAndOpen()
{
    QWidget *main = mainWindow();
    QVERIFY(main);
    selectResult(main, 0);
    clickToolbar(main, "locateAction");
    QCOMPARE(m_fixture->desktop.shownFiles, QList<QStringList>{{storedPdf()}});
    clickToolbar(main, "openAction");
    QCOMPARE(m_fixture->desktop.openedFiles, QStringList{storedPdf()});
}

void tst_Journey::deleteDocument()
{
    QWidget *main = mainWindow();
    QVERIFY(main);
    RecordingMessages &messages = m_fixture->messages;
    selectResult(main, 0);
    const std::optional<Document> stored = m_application->archive()->document(m_document);
    QVERIFY(stored);
    const QString question = QStringLiteral("Are you sure you want to continue? There is NO UNDO !\r\n")
        + QLocale().toString(stored->date, QLocale::ShortFormat) + QStringLiteral(" - ") + stored->description;
    messages.choices.enqueue(std::nullopt);
    clickToolbar(main, "deleteAction");
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].icon, Messages::Icon::Question);
    QCOMPARE(messages.shown[0].title, QStringLiteral("IMPORTANT !"));
    QCOMPARE(messages.shown[0].text, question);
    // Keeping the PDF comes first, the default; the trash is the other choice.
    QCOMPARE(messages.shown[0].choices.size(), 2);
    QVERIFY(messages.shown[0].choices.at(0).startsWith(QStringLiteral("Delete, &keep the PDF file")));
    messages.clear();
    QCOMPARE(foundDocuments(main), QList<DocumentId>{m_document});
    QCOMPARE(rows(QStringLiteral("SELECT link FROM scans")), QStringList{number(m_document)});

    messages.choices.enqueue(0);
    clickToolbar(main, "deleteAction");
    QCOMPARE(messages.texts(), QStringList{question});
    messages.clear();
    QVERIFY(foundDocuments(main).isEmpty());
    QVERIFY(rows(QStringLiteral("SELECT link FROM scans")).isEmpty());
    QVERIFY(rows(QStringLiteral("SELECT scan FROM tagged")).isEmpty());
    QCOMPARE(rows(QStringLiteral("SELECT link FROM tags")).size(), 3);
    // Deleting forgets the document; its file stays where it was, remembered as deleted, so that
    // no check of the archive offers it for filing again.
    QCOMPARE(fileBytes(storedPdf()), m_storedPdf);
    QCOMPARE(rows(QStringLiteral("SELECT location, fname FROM deleted_files")),
             QStringList{documentMonth + QLatin1Char('|') + m_fname});
    // Every tag and every date finds nothing now.
    QTest::mouseClick(control<QWidget>(main, "addAllLink"), Qt::LeftButton);
    QCOMPARE(listedTags(main).size(), 3);
    QTest::mouseClick(control<QCheckBox>(main, "allDates"), Qt::LeftButton);
    QVERIFY(control<QCheckBox>(main, "allDates")->isChecked());
    QVERIFY(foundDocuments(main).isEmpty());

    const QPointer<QWidget> closing(main);
    QVERIFY(main->close());
    QTRY_VERIFY(!closing);
    QCOMPARE(preference(QStringLiteral("chkDates")), QStringLiteral("1"));
    QCOMPARE(preference(QStringLiteral("tagprofiles/filoraloadfilter/Tag") + number(m_medical)), QStringLiteral("1"));
}

QTEST_MAIN(tst_Journey)
#include "tst_journey.moc"
