// A new user's whole journey through the program's real windows, one step per test function:
// the first run, a new data folder, filing a scanned document, finding it, a restart, editing
// it, locating and opening it, deleting it. Every step checks what reached the disk: the
// database rows, the PDF files and the preferences file. A failed step skips the rest.
#include "Journey.h"

#include "app/AppWindows.h"
#include "app/Module1.h"
#include "core/Clock.h"
#include "core/DateNumber.h"
#include "support/Fixture.h"
#include "ui/common/PopupMenu.h"
#include "ui/common/Program.h"
#include "pdf/PdfInspect.h"
#include "scanner/SaneScanner.h"
#include "ui/document/ScanSettingsDialog.h"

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
// The scan dialog opens the device afresh for every scan, and the test backend's feeder then
// holds ten sheets: a feeder scan through the dialog always brings ten pages, never three.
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

void clickToolbar(QWidget *main, const char *name)
{
    auto *action = main->findChild<QAction *>(QLatin1String(name));
    if (!action)
        qFatal("the toolbar has no button %s", name);
    QTest::mouseClick(control<QToolBar>(main, "TB1")->widgetForAction(action), Qt::LeftButton);
}

// Types a tag into a window's tag picker and presses Enter.
void enterTag(QWidget *window, const QString &text)
{
    QLineEdit *edit = control<QComboBox>(window, "cmbTags")->lineEdit();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

QStringList listedTags(const QWidget *window, const char *grid)
{
    const auto *tags = control<QTableWidget>(window, grid);
    QStringList names;
    for (int row = 0; row < tags->rowCount(); ++row)
        names << tags->item(row, 1)->text();
    return names;
}

void clickCell(QTableWidget *grid, int row, int column)
{
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(row, column)).center());
}

// The links of the documents in the results list, in its order.
QList<qint32> foundLinks(const QWidget *main)
{
    const QAbstractItemModel *results = control<QTableView>(main, "fgR")->model();
    QList<qint32> links;
    for (int row = 0; row < results->rowCount(); ++row)
        links << results->index(row, 4).data().toInt();
    return links;
}

QString resultText(const QWidget *main, int row, int column)
{
    return control<QTableView>(main, "fgR")->model()->index(row, column).data().toString();
}

void selectResult(QWidget *main, int row)
{
    auto *results = control<QTableView>(main, "fgR");
    const QRect cell = results->visualRect(results->model()->index(row, 1));
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, cell.center());
}

// Chooses item n of a popup menu on the screen with the keyboard, as a person would.
void choose(PopupMenu *menu, int n)
{
    menu->setActiveAction(menu->item(n));
    QTest::keyClick(menu, Qt::Key_Return);
}

// Scans from the first device of the scan dialog's scanner menu with these settings.
void scanWith(QDialog &dialog, const ScanSettings &settings)
{
    QTest::mouseClick(control<QToolButton>(&dialog, "cmdScan"), Qt::LeftButton);
    auto *menu = control<PopupMenu>(&dialog, "Dmnu");
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(menu->item(3)->text(), testDevice);
    ScanSettingsDialog::setNextAnswer(settings);
    choose(menu, 3);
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
    static QString workPdf() { return program().app_data_folder + QStringLiteral("/current_scan.pdf"); }
    QStringList rows(const QString &query) const { return committedRows(databasePath(), query); }
    static QString preference(const QString &elementPath)
    {
        return preferenceOnDisk(program().preferencesPath(), elementPath).value_or(QStringLiteral("(missing)"));
    }
    static QWidget *mainWindow() { return shownWindow(QStringLiteral("frmMain")); }
    // The document's scans row as committedRows gives it.
    QString documentRow(const QDate &date) const
    {
        return QStringList{number(m_document), description, number(dateNumber(date)), m_fname, documentMonth}.join(
            QLatin1Char('|'));
    }

    std::unique_ptr<Fixture> m_fixture;
    std::unique_ptr<SaneScanner> m_scanner;
    std::unique_ptr<AppWindows> m_windows;
    bool m_brokenJourney = false;

    QString m_dataFolder;
    qint32 m_nextLink = 0; // the counter of the new database, as the journey uses it up
    qint32 m_bills = 0;
    qint32 m_taxes = 0;
    qint32 m_document = 0;
    qint32 m_medical = 0;
    QString m_fname;
    QByteArray m_storedPdf; // what the stored PDF must hold
};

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
    m_windows = std::make_unique<AppWindows>(m_scanner.get());
    program().windows = m_windows.get();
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
    Main();

    QCOMPARE(program().app_data_folder, QDir::cleanPath(xdg) + QStringLiteral("/Brenlow"));
    QVERIFY(QFileInfo(program().app_data_folder).isDir());
    // The preferences file holds the empty root element and nothing else.
    QCOMPARE(preferenceNamesOnDisk(program().preferencesPath()).value_or(QStringList()),
             QStringList{QStringLiteral("Filora")});
    QWidget *location = shownWindow(QStringLiteral("frmLocateDatabase"));
    QVERIFY(location);
    QVERIFY(!mainWindow());
    QCOMPARE(location->windowTitle(), QStringLiteral("Tell Filora where your data folder is."));
    QCOMPARE(control<QLabel>(location, "pic1Title")->text(), QStringLiteral("Database Location"));
    QVERIFY(control<QRadioButton>(location, "opt1")->isChecked());
}

void tst_Journey::createDataFolder()
{
    QWidget *location = shownWindow(QStringLiteral("frmLocateDatabase"));
    QVERIFY(location);
    const QString documents = QDir(m_fixture->root()).filePath(QStringLiteral("Documents"));
    QVERIFY(QDir().mkpath(documents));
    m_fixture->picker.answers.enqueue(documents);
    QTest::mouseClick(control<QPushButton>(location, "cmdBrowse1"), Qt::LeftButton);
    QCOMPARE(control<QLineEdit>(location, "txtLocation")->text(), documents);
    auto *folderName = control<QLineEdit>(location, "txtFolder");
    QCOMPARE(location->focusWidget(), folderName);
    QTest::keyClicks(folderName, QStringLiteral("Filora Data"));
    const QPointer<QWidget> dialog(location);
    QTest::mouseClick(control<QPushButton>(location, "cmdSave"), Qt::LeftButton);
    m_dataFolder = documents + QStringLiteral("/Filora Data");

    // The dialog went and the program started again, on the new folder.
    QTRY_VERIFY(!dialog);
    QWidget *main = mainWindow();
    QVERIFY(main);
    QVERIFY(main->isMaximized());
    QCOMPARE(program().data_folder, m_dataFolder);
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
    QVERIFY(!control<QCheckBox>(main, "chkDates")->isChecked());
    QCOMPARE(control<QDateEdit>(main, "dtFrom")->date(), QDate(2023, 9, 15));
    QCOMPARE(control<QDateEdit>(main, "dtTo")->date(), now.date());
    QVERIFY(listedTags(main, "fgL").isEmpty());
    QVERIFY(foundLinks(main).isEmpty());
}

void tst_Journey::fileFirstDocument()
{
    QWidget *main = mainWindow();
    QVERIFY(main);
    // The filter's first tag is typed in: a tag that does not exist yet is made at once.
    enterTag(main, QStringLiteral("Bills"));
    m_bills = m_nextLink++;
    QCOMPARE(rows(QStringLiteral("SELECT link, Description FROM tags")), QStringList{number(m_bills) + "|Bills"});
    QCOMPARE(listedTags(main, "fgL"), QStringList{QStringLiteral("Bills")});
    QVERIFY(foundLinks(main).isEmpty());

    m_taxes = m_nextLink++;
    m_document = m_nextLink++;
    m_fname = QStringLiteral("031524143005_") + number(m_document) + QStringLiteral(".pdf");
    WhenModal filing(QStringLiteral("frmScanNew"), [&](QDialog &dialog) {
        auto *scanLabel = control<QLabel>(&dialog, "lblScan");
        auto *view = control<QToolButton>(&dialog, "cmdView");
        QCOMPARE(scanLabel->text(), QStringLiteral("Scan"));
        QVERIFY(!view->isEnabled());

        scanWith(dialog, feederScan);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(pdfPageCount(workPdf()), feederPages);
        QCOMPARE(scanLabel->text(), QStringLiteral("Re-Scan"));
        QTest::mouseClick(view, Qt::LeftButton);
        QCOMPARE(m_fixture->desktop.openedFiles, QStringList{workPdf()});

        control<QDateEdit>(&dialog, "dt")->setDate(documentDate);
        QTest::keyClicks(control<QLineEdit>(&dialog, "txtDescription"), description);
        enterTag(&dialog, QStringLiteral("bills")); // the filter's tag, in another case
        enterTag(&dialog, QStringLiteral("Taxes")); // a new one, stored at once
        QCOMPARE(listedTags(&dialog, "fg1"), (QStringList{QStringLiteral("Bills"), QStringLiteral("Taxes")}));
        QCOMPARE(rows(QStringLiteral("SELECT link, Description FROM tags ORDER BY link")),
                 (QStringList{number(m_bills) + "|Bills", number(m_taxes) + "|Taxes"}));
        m_storedPdf = fileBytes(workPdf());
        QTest::mouseClick(control<QPushButton>(&dialog, "cmdSave"), Qt::LeftButton);
    });
    clickToolbar(main, "New");
    QVERIFY(filing.acted());
    if (QTest::currentTestFailed())
        return;

    QVERIFY(!QApplication::activeModalWidget());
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
    QVERIFY(!QFileInfo::exists(workPdf()));
    // The main window searched again at once.
    QCOMPARE(foundLinks(main), QList<qint32>{m_document});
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
    QCOMPARE(foundLinks(main), QList<qint32>{m_document});
    clickCell(control<QTableWidget>(main, "fgL"), 0, 0);
    QVERIFY(listedTags(main, "fgL").isEmpty());
    QVERIFY(foundLinks(main).isEmpty());
    // A tag typed in another case is the stored one, not a new tag.
    enterTag(main, QStringLiteral("taxes"));
    QCOMPARE(listedTags(main, "fgL"), QStringList{QStringLiteral("Taxes")});
    QCOMPARE(rows(QStringLiteral("SELECT link FROM tags")).size(), 2);
    QCOMPARE(foundLinks(main), QList<qint32>{m_document});
    // Carrying both tags of the filter, it is listed once.
    enterTag(main, QStringLiteral("Bills"));
    QCOMPARE(listedTags(main, "fgL"), (QStringList{QStringLiteral("Taxes"), QStringLiteral("Bills")}));
    QCOMPARE(foundLinks(main), QList<qint32>{m_document});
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
    control<QDateEdit>(main, "dtFrom")->setDate(from);
    control<QDateEdit>(main, "dtTo")->setDate(to);
    auto *all = control<QCheckBox>(main, "chkDates");
    if (all->isChecked() != allDates)
        QTest::mouseClick(all, Qt::LeftButton);
    QCOMPARE(all->isChecked(), allDates);
    QCOMPARE(foundLinks(main), found ? QList<qint32>{m_document} : QList<qint32>());
}

void tst_Journey::filterSurvivesRestart()
{
    QWidget *main = mainWindow();
    QVERIFY(main);
    // The filter to remember: both tags, February, not all dates.
    const QDate from(2024, 2, 1);
    const QDate to(2024, 2, 29);
    control<QDateEdit>(main, "dtFrom")->setDate(from);
    control<QDateEdit>(main, "dtTo")->setDate(to);
    control<QCheckBox>(main, "chkDates")->setChecked(false);
    QCOMPARE(foundLinks(main), QList<qint32>{m_document});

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
    // So did the scan dialog's place on the screen, kept in memory since it first opened.
    QVERIFY(preference(QStringLiteral("frmScanNewTop")) != QStringLiteral("(missing)"));
    QVERIFY(preference(QStringLiteral("frmScanNewLeft")) != QStringLiteral("(missing)"));

    Main();
    main = mainWindow();
    QVERIFY(main);
    QVERIFY(!control<QCheckBox>(main, "chkDates")->isChecked());
    QCOMPARE(control<QDateEdit>(main, "dtFrom")->date(), from);
    QCOMPARE(control<QDateEdit>(main, "dtTo")->date(), to);
    // Restored in the picker's order, not in the order they were added.
    QCOMPARE(listedTags(main, "fgL"), (QStringList{QStringLiteral("Bills"), QStringLiteral("Taxes")}));
    QCOMPARE(foundLinks(main), QList<qint32>{m_document});
}

void tst_Journey::editDocument()
{
    QWidget *main = mainWindow();
    QVERIFY(main);
    selectResult(main, 0);
    m_medical = m_nextLink++;
    WhenModal editing(QStringLiteral("frmScanNew"), [&](QDialog &dialog) {
        // The stored document comes in once the dialog is on the screen.
        auto *text = control<QLineEdit>(&dialog, "txtDescription");
        QTRY_COMPARE(text->text(), description);
        auto *date = control<QDateEdit>(&dialog, "dt");
        QCOMPARE(date->date(), documentDate);
        QCOMPARE(listedTags(&dialog, "fg1"), (QStringList{QStringLiteral("Bills"), QStringLiteral("Taxes")}));
        QCOMPARE(control<QLabel>(&dialog, "lblScan")->text(), QStringLiteral("Re-Scan"));

        date->setDate(editedDate);
        clickCell(control<QTableWidget>(&dialog, "fg1"), 0, 0);
        enterTag(&dialog, QStringLiteral("Medical"));
        QCOMPARE(listedTags(&dialog, "fg1"), (QStringList{QStringLiteral("Taxes"), QStringLiteral("Medical")}));

        scanWith(dialog, flatbedScan);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(pdfPageCount(workPdf()), 1);
        // With a stored and a new scan, View asks which of them to open.
        QTest::mouseClick(control<QToolButton>(&dialog, "cmdView"), Qt::LeftButton);
        auto *menu = control<PopupMenu>(&dialog, "Dmnu");
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(menu->item(1)->text(), QStringLiteral("Which document do you want to open ?"));
        QCOMPARE(menu->item(4)->text(), QStringLiteral("The scan on file."));
        choose(menu, 4);
        QCOMPARE(m_fixture->desktop.openedFiles, QStringList{storedPdf()});
        m_storedPdf = fileBytes(workPdf());
        QTest::mouseClick(control<QPushButton>(&dialog, "cmdSave"), Qt::LeftButton);
    });
    clickToolbar(main, "Edit");
    QVERIFY(editing.acted());
    if (QTest::currentTestFailed())
        return;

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
    QVERIFY(!QFileInfo::exists(workPdf()));

    // The filter still asks for February, which the document has left ...
    QVERIFY(foundLinks(main).isEmpty());
    // ... it is found by its new date and its new tag, and no longer by the tag it lost.
    control<QDateEdit>(main, "dtTo")->setDate(QDate(2024, 3, 31));
    QCOMPARE(foundLinks(main), QList<qint32>{m_document});
    QCOMPARE(resultText(main, 0, 0), QLocale().toString(editedDate, QLocale::ShortFormat));
    auto *tags = control<QTableWidget>(main, "fgL");
    QCOMPARE(listedTags(main, "fgL"), (QStringList{QStringLiteral("Bills"), QStringLiteral("Taxes")}));
    clickCell(tags, 1, 0);
    QVERIFY(foundLinks(main).isEmpty());
    enterTag(main, QStringLiteral("Medical"));
    QCOMPARE(foundLinks(main), QList<qint32>{m_document});
    m_fixture->desktop.openedFiles.clear();
}

void tst_Journey::locateAndOpen()
{
    QWidget *main = mainWindow();
    QVERIFY(main);
    selectResult(main, 0);
    clickToolbar(main, "Locate File");
    QCOMPARE(m_fixture->desktop.shownFiles, QStringList{storedPdf()});
    clickToolbar(main, "Open File");
    QCOMPARE(m_fixture->desktop.openedFiles, QStringList{storedPdf()});
}

void tst_Journey::deleteDocument()
{
    QWidget *main = mainWindow();
    QVERIFY(main);
    RecordingMessages &messages = m_fixture->messages;
    selectResult(main, 0);
    messages.answers.enqueue(Messages::Answer::No);
    clickToolbar(main, "Delete");
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].icon, Messages::Icon::Question);
    QCOMPARE(messages.shown[0].title, QStringLiteral("IMPORTANT !"));
    QCOMPARE(messages.shown[0].text, QStringLiteral("Are you sure you want to continue? There is NO UNDO !"));
    QCOMPARE(messages.shown[0].buttons, Messages::Buttons::YesNo);
    messages.clear();
    QCOMPARE(foundLinks(main), QList<qint32>{m_document});
    QCOMPARE(rows(QStringLiteral("SELECT link FROM scans")), QStringList{number(m_document)});

    messages.answers.enqueue(Messages::Answer::Yes);
    clickToolbar(main, "Delete");
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("Are you sure you want to continue? There is NO UNDO !")});
    messages.clear();
    QVERIFY(foundLinks(main).isEmpty());
    QVERIFY(rows(QStringLiteral("SELECT link FROM scans")).isEmpty());
    QVERIFY(rows(QStringLiteral("SELECT scan FROM tagged")).isEmpty());
    QCOMPARE(rows(QStringLiteral("SELECT link FROM tags")).size(), 3);
    // Deleting forgets the document; its file stays where it was.
    QCOMPARE(fileBytes(storedPdf()), m_storedPdf);
    // Every tag and every date finds nothing now.
    QTest::mouseClick(control<QWidget>(main, "Label1"), Qt::LeftButton);
    QCOMPARE(listedTags(main, "fgL").size(), 3);
    QTest::mouseClick(control<QCheckBox>(main, "chkDates"), Qt::LeftButton);
    QVERIFY(control<QCheckBox>(main, "chkDates")->isChecked());
    QVERIFY(foundLinks(main).isEmpty());

    const QPointer<QWidget> closing(main);
    QVERIFY(main->close());
    QTRY_VERIFY(!closing);
    QCOMPARE(preference(QStringLiteral("chkDates")), QStringLiteral("1"));
    QCOMPARE(preference(QStringLiteral("tagprofiles/filoraloadfilter/Tag") + number(m_medical)), QStringLiteral("1"));
}

QTEST_MAIN(tst_Journey)
#include "tst_journey.moc"
