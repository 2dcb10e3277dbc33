// The main window's frame, its menus and the actions on a found document.

#include "MainWindowTest.h"

#include "core/Clock.h"
#include "support/Fixture.h"
#include "ui/common/PopupMenu.h"
#include "ui/common/Twips.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <memory>

using namespace filora;
using namespace filora::test;

namespace {

const QDate today(2009, 9, 23);

int px(double twipsValue)
{
    return twips::toPixels(std::max(0.0, twipsValue));
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opening_makesTheMonthFolder_data();
    void opening_makesTheMonthFolder();
    void opening_unreachableDataFolderIsReported();
    void frame_controlsAtTheirPlaces_data();
    void frame_controlsAtTheirPlaces();
    void frame_toolbar();
    void resizing_followsTheFormulas_data();
    void resizing_followsTheFormulas();
    void resizing_minimisedKeepsEverySize();
    void closing_writesThePreferences_data();
    void closing_writesThePreferences();

    void maintenanceMenu_items();
    void maintenanceMenu_checkMark_data();
    void maintenanceMenu_checkMark();
    void helpMenu_items();
    void dispatcher_data();
    void dispatcher();
    void dataLocation_closesBeforeTheDialog();
    void tagMaintenance_prunesTheTagList_data();
    void tagMaintenance_prunesTheTagList();
    void newScan_refillsPickerAndResults();

    void actions_withoutSelectionDoNothing_data();
    void actions_withoutSelectionDoNothing();
    void edit_showsTheScanDialogOnTheDocument();
    void open_asksTheDesktop();
    void locate_showsTheFile();
    void locate_missingFileIsReported();
    void storedNamesOutsideTheDataFolderAreRefused_data();
    void storedNamesOutsideTheDataFolderAreRefused();
    void doubleClick_data();
    void doubleClick();
    void delete_answeredNoKeepsEverything();
    void delete_answeredYesRemovesTheRows();

private:
    frmMain &open();
    // One tag listed in the filter and one document carrying it, with its file on disk.
    qint32 fileOneDocument();

    std::unique_ptr<Fixture> m_fixture;
    std::unique_ptr<frmMain> m_window;
};

void TestMainWindow::init()
{
    m_fixture = std::make_unique<Fixture>();
    m_fixture->makeDataFolder();
    clock::setFixed(QDateTime(today, QTime(14, 30, 5)));
}

void TestMainWindow::cleanup()
{
    m_window.reset();
    clock::setFixed(QDateTime());
    m_fixture.reset();
}

frmMain &TestMainWindow::open()
{
    m_window = std::make_unique<frmMain>();
    return *m_window;
}

qint32 TestMainWindow::fileOneDocument()
{
    const qint32 invoices = addTag(QStringLiteral("Invoices"));
    const qint32 link = addScan(today, QStringLiteral("Phone bill"), {invoices});
    writeStoredFile(link);
    frmMain &w = open();
    addToFilter(w, QStringLiteral("Invoices"));
    return link;
}

void TestMainWindow::opening_makesTheMonthFolder_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<QString>("folder");
    QTest::newRow("new month") << QDate(2009, 9, 23) << false << "0909";
    QTest::newRow("year change") << QDate(2010, 1, 1) << false << "0110";
    QTest::newRow("existing folder") << QDate(2009, 9, 23) << true << "0909";
}

void TestMainWindow::opening_makesTheMonthFolder()
{
    QFETCH(QDate, day);
    QFETCH(bool, folderExists);
    QFETCH(QString, folder);
    clock::setFixed(QDateTime(day, QTime(9, 0)));
    const QString month = program().data_folder + QStringLiteral("/scanned_files/") + folder;
    const QString kept = month + QStringLiteral("/kept.pdf");
    if (folderExists) {
        QVERIFY(QDir().mkpath(month));
        QFile file(kept);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    open();

    QVERIFY(QFileInfo(month).isDir());
    QCOMPARE(QFileInfo::exists(kept), folderExists);
    QVERIFY(m_fixture->sink.reports.isEmpty());
}

void TestMainWindow::opening_unreachableDataFolderIsReported()
{
    addTag(QStringLiteral("Invoices"));
    // A data folder that is a file stands for one that cannot be written, even by root.
    const QString notAFolder = m_fixture->root() + QStringLiteral("/not-a-folder");
    QFile file(notAFolder);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    program().data_folder = notAFolder;

    const frmMain &w = open();

    QCOMPARE(m_fixture->sink.reports.size(), 1);
    QVERIFY(m_fixture->sink.reports.first().contains(QStringLiteral("Module: frmMain\r\nProcedure: Form_Load")));
    QCOMPARE(m_fixture->sink.lastMessages.size(), 1);
    QCOMPARE(control<QComboBox>(w, "cmbTags")->count(), 0); // the opening stopped at the failure
}

void TestMainWindow::frame_controlsAtTheirPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("text");
    QTest::newRow("chkDates") << "chkDates" << QRect(330, 360, 990, 240) << "&All Dates";
    QTest::newRow("lblFrom") << "lblFrom" << QRect(300, 720, 1380, 270) << "&From:";
    QTest::newRow("dtFrom") << "dtFrom" << QRect(1095, 720, 1440, 315) << "";
    QTest::newRow("OsenXPLabel2") << "OsenXPLabel2" << QRect(300, 1125, 870, 255) << "&To:";
    QTest::newRow("dtTo") << "dtTo" << QRect(1095, 1125, 1440, 315) << "";
    QTest::newRow("OsenXPLabel3") << "OsenXPLabel3" << QRect(180, 1635, 495, 255) << "Ta&gs:";
    QTest::newRow("Label1") << "Label1" << QRect(690, 1665, 690, 195) << "Add All";
    QTest::newRow("cmbTags") << "cmbTags" << QRect(225, 1905, 2460, 315) << "";
    QTest::newRow("cmdAdd") << "cmdAdd" << QRect(2700, 1905, 330, 300) << "";
    QTest::newRow("fgL left, top") << "fgL" << QRect(225, 2250, 0, 0) << "";
    QTest::newRow("fgR left, top") << "fgR" << QRect(90, 225, 0, 0) << "";
}

void TestMainWindow::frame_controlsAtTheirPlaces()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QFETCH(QString, text);
    const frmMain &w = open();
    const auto *widget = control<QWidget>(w, qPrintable(name));

    QCOMPARE(widget->pos(), twips::rect(place.x(), place.y(), 0, 0).topLeft());
    const QSize designed = twips::rect(0, 0, place.width(), place.height()).size();
    if (text.isEmpty()) {
        if (place.width() > 0)
            QCOMPARE(widget->size(), designed);
    } else {
        QCOMPARE(widget->property("text").toString(), text);
        // A caption is never cut off, whatever the desktop's font.
        QVERIFY(widget->width() >= designed.width() && widget->height() >= designed.height());
        QVERIFY(widget->width() >= widget->sizeHint().width());
    }
}

void TestMainWindow::frame_toolbar()
{
    frmMain &w = open();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), QStringLiteral("Filora"));
    QVERIFY(w.windowState() & Qt::WindowMaximized);
    QCOMPARE(control<QGroupBox>(w, "frL")->title(), QStringLiteral("Filter"));
    QCOMPARE(control<QGroupBox>(w, "frR")->title(), QStringLiteral("Results"));
    QCOMPARE(control<QWidget>(w, "frL")->width(), twips::toPixels(3285)); // the heights follow the window
    QCOMPARE(control<QWidget>(w, "frL")->mapTo(&w, QPoint(0, 0)), twips::rect(60, 435, 0, 0).topLeft());
    QCOMPARE(control<QWidget>(w, "frR")->mapTo(&w, QPoint(0, 0)), twips::rect(3420, 435, 0, 0).topLeft());

    const auto *toolbar = control<QToolBar>(w, "TB1");
    QCOMPARE(toolbar->height(), twips::toPixels(420));
    QStringList names;
    QStringList tooltips;
    QStringList iconOnly;
    for (QAction *action : toolbar->actions()) {
        if (action->isSeparator()) {
            names << QStringLiteral("|");
            continue;
        }
        names << action->text();
        QVERIFY2(!action->icon().isNull(), qPrintable(action->text()));
        if (action->toolTip() != action->text())
            tooltips << action->toolTip();
        const auto *button = qobject_cast<QToolButton *>(toolbar->widgetForAction(action));
        if (button->toolButtonStyle() == Qt::ToolButtonIconOnly)
            iconOnly << action->text();
    }
    QCOMPARE(names, QStringList({"New", "Edit", "Delete", "|", "Locate File", "Open File", "|", "Maintenance", "|",
                                 "Help", "Exit"}));
    QCOMPARE(tooltips, QStringList({"New Scan", "Edit Scan", "Delete Scan",
                                    "Open in it's associated windows application"}));
    QCOMPARE(iconOnly, QStringList({"Help", "Exit"}));
}

void TestMainWindow::resizing_followsTheFormulas_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("as designed") << twips::rect(0, 0, 10455, 7110).size();
    QTest::newRow("large") << QSize(1600, 1000);
    QTest::newRow("smaller than the frames") << QSize(120, 90);
}

void TestMainWindow::resizing_followsTheFormulas()
{
    QFETCH(QSize, size);
    frmMain &w = open();
    w.setWindowState(Qt::WindowNoState);
    w.resize(size);
    w.Form_Resize();

    const double height = twips::fromPixels(w.frameGeometry().height());
    const double width = twips::fromPixels(w.frameGeometry().width());
    const auto *frL = control<QWidget>(w, "frL");
    const auto *frR = control<QWidget>(w, "frR");
    const double frRWidth = std::max(0.0, width - 3285 - 330);
    QCOMPARE(frL->height(), px(height - 1050));
    QCOMPARE(frR->height(), frL->height());
    QCOMPARE(frR->y(), frL->y());
    QCOMPARE(frR->width(), px(frRWidth));
    QCOMPARE(control<QWidget>(w, "fgL")->size(), QSize(px(3285 - 370), px(height - (2250 + 435) - 800)));
    QCOMPARE(control<QWidget>(w, "fgR")->size(), QSize(px(frRWidth - 200), px(height - 225 - 435 - 800)));
}

void TestMainWindow::resizing_minimisedKeepsEverySize()
{
    frmMain &w = open();
    w.setWindowState(Qt::WindowNoState);
    w.resize(900, 700);
    w.Form_Resize();
    const QSize results = control<QWidget>(w, "fgR")->size();

    w.setWindowState(Qt::WindowMinimized);
    w.resize(500, 400);
    w.Form_Resize();
    QCOMPARE(control<QWidget>(w, "fgR")->size(), results);

    w.setWindowState(Qt::WindowNoState);
    w.Form_Resize();
    QVERIFY(control<QWidget>(w, "fgR")->height() < results.height());
}

void TestMainWindow::closing_writesThePreferences_data()
{
    QTest::addColumn<bool>("byExit");
    QTest::newRow("closing the window") << false;
    QTest::newRow("Exit") << true;
}

void TestMainWindow::closing_writesThePreferences()
{
    QFETCH(bool, byExit);
    frmMain &w = open();
    w.show();
    QFile::remove(program().preferencesPath());
    w.mnu_maintenance();
    control<PopupMenu>(w, "Dmnu")->item(3)->trigger(); // " -> Open PDF"
    control<PopupMenu>(w, "Dmnu")->close();

    if (byExit)
        control<QAction>(w, "Exit")->trigger();
    else
        w.close();

    QVERIFY(!w.isVisible());
    QVERIFY(m_fixture->preferencesFileText().contains(QStringLiteral("<DoubleClick>Open</DoubleClick>")));
}

void TestMainWindow::maintenanceMenu_items()
{
    frmMain &w = open();
    w.TB1_ButtonClick(QStringLiteral("Maintenance"));
    const auto *menu = control<PopupMenu>(w, "Dmnu");

    QCOMPARE(program().menu_capacity, 20);
    QCOMPARE(menu->itemCount(), 8);
    const QStringList captions{"When double clicking on a file...", " -> Edit Scan", " -> Open PDF", " -> Locate PDF",
                               "", "Tag Maintenance", "", "Data Location"};
    const QStringList keys{"mnuAddFile", "mnuDoubleClickEdit", "mnuDoubleClickOpen", "mnuDoubleClickLocate", "",
                           "mnuTags", "", "mnuData"};
    for (int n = 1; n <= 8; ++n) {
        QCOMPARE(menu->item(n)->text(), captions.at(n - 1));
        QCOMPARE(menuKey(n), keys.at(n - 1));
        QCOMPARE(menu->item(n)->isSeparator(), keys.at(n - 1).isEmpty());
        if (!menu->item(n)->isSeparator())
            QCOMPARE(menu->itemColour(n), QColor(128, 128, 128));
    }
    QVERIFY(!menu->item(1)->isEnabled());
    QVERIFY(menu->item(6)->isEnabled());
    QVERIFY(menu->isVisible());
}

void TestMainWindow::maintenanceMenu_checkMark_data()
{
    QTest::addColumn<QString>("stored"); // "-" for no element at all
    QTest::addColumn<int>("checked");
    QTest::newRow("missing") << "-" << 2;
    QTest::newRow("empty") << "" << 2;
    QTest::newRow("Edit") << "Edit" << 2;
    QTest::newRow("Open") << "Open" << 3;
    QTest::newRow("Locate") << "Locate" << 4;
    QTest::newRow("unknown") << "Print" << 0;
}

void TestMainWindow::maintenanceMenu_checkMark()
{
    QFETCH(QString, stored);
    QFETCH(int, checked);
    if (stored != QLatin1String("-"))
        program().prefs.root().setChildText(QStringLiteral("DoubleClick"), stored);
    frmMain &w = open();
    w.mnu_maintenance();
    const auto *menu = control<PopupMenu>(w, "Dmnu");

    for (int n = 2; n <= 4; ++n)
        QCOMPARE(menu->item(n)->isChecked(), n == checked);
    QVERIFY(program().prefs.root().hasChild(QStringLiteral("DoubleClick")));
}

void TestMainWindow::helpMenu_items()
{
    frmMain &w = open();
    w.TB1_ButtonClick(QStringLiteral("Help"));
    const auto *menu = control<PopupMenu>(w, "Dmnu");

    QCOMPARE(program().menu_capacity, 10);
    QCOMPARE(menu->itemCount(), 4);
    QCOMPARE(menu->item(1)->text(), QStringLiteral("Online Help"));
    QCOMPARE(menu->item(2)->text(), QStringLiteral("Get Support"));
    QVERIFY(menu->item(3)->isSeparator());
    QCOMPARE(menu->item(4)->text(), QStringLiteral("About Filora"));
    QCOMPARE(program().menu_keys, QStringList({"", "mnuHelp", "mnuSupport", "", "mnuAbout", "", "", "", "", "", ""}));
}

void TestMainWindow::dispatcher_data()
{
    QTest::addColumn<bool>("helpMenu");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("doubleClick");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("window");
    QTest::newRow("mnuAddFile") << false << 1 << "" << "" << "";
    QTest::newRow("mnuDoubleClickEdit") << false << 2 << "Edit" << "" << "";
    QTest::newRow("mnuDoubleClickOpen") << false << 3 << "Open" << "" << "";
    QTest::newRow("mnuDoubleClickLocate") << false << 4 << "Locate" << "" << "";
    QTest::newRow("separator") << false << 5 << "" << "" << "";
    QTest::newRow("mnuTags") << false << 6 << "" << "" << "frmTags";
    QTest::newRow("mnuData") << false << 8 << "" << "" << "frmLocateDatabase";
    QTest::newRow("mnuHelp") << true << 1 << "" << "https://filora.example.org/help/index.html" << "";
    QTest::newRow("mnuSupport") << true << 2 << "" << "https://filora.example.org/support.asp" << "";
    QTest::newRow("mnuAbout") << true << 4 << "" << "" << "frmAbout";
    QTest::newRow("beyond the menu") << true << 9 << "" << "" << "";
}

void TestMainWindow::dispatcher()
{
    QFETCH(bool, helpMenu);
    QFETCH(int, item);
    QFETCH(QString, doubleClick);
    QFETCH(QString, url);
    QFETCH(QString, window);
    frmMain &w = open();
    w.mnu_maintenance(); // leaves an empty DoubleClick behind
    if (helpMenu)
        w.mnu_Help();

    w.Dmnu_ItemClick(item);

    QCOMPARE(program().prefs.root().childText(QStringLiteral("DoubleClick")), doubleClick);
    QCOMPARE(m_fixture->desktop.urls, url.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(url)});
    QCOMPARE(m_fixture->windows.calls, window.isEmpty() ? QStringList() : QStringList{window});
    QVERIFY(m_fixture->sink.reports.isEmpty());
}

void TestMainWindow::dataLocation_closesBeforeTheDialog()
{
    frmMain &w = open();
    w.show();
    QFile::remove(program().preferencesPath());
    bool closedFirst = false;
    m_fixture->windows.onLocateDatabase = [&] {
        closedFirst = !w.isVisible() && QFileInfo::exists(program().preferencesPath());
    };
    w.mnu_maintenance();
    control<PopupMenu>(w, "Dmnu")->item(8)->trigger();

    QCOMPARE(m_fixture->windows.calls, QStringList{"frmLocateDatabase"});
    QVERIFY(closedFirst);
}

void TestMainWindow::tagMaintenance_prunesTheTagList_data()
{
    QTest::addColumn<QStringList>("deleted");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("some deleted") << QStringList{"Bank", "Tax"} << QStringList{"Invoices"};
    QTest::newRow("none deleted") << QStringList{} << QStringList{"Bank", "Invoices", "Tax"};
    QTest::newRow("table emptied") << QStringList{"Bank", "Invoices", "Tax", "Unused"} << QStringList{};
}

void TestMainWindow::tagMaintenance_prunesTheTagList()
{
    QFETCH(QStringList, deleted);
    QFETCH(QStringList, listed);
    const qint32 bank = addTag(QStringLiteral("Bank"));
    addTag(QStringLiteral("Invoices"));
    addTag(QStringLiteral("Tax"));
    addTag(QStringLiteral("Unused"));
    addScan(today, QStringLiteral("Statement"), {bank});
    frmMain &w = open();
    for (const char *tag : {"Bank", "Invoices", "Tax"})
        addToFilter(w, tag);
    m_fixture->windows.onTags = [&](QWidget *) {
        for (const QString &tag : deleted)
            program().database().execute(QStringLiteral("DELETE FROM tags WHERE Description = ?"), {tag});
        addTag(QStringLiteral("Created"));
    };

    w.mnu_maintenance();
    control<PopupMenu>(w, "Dmnu")->item(6)->trigger();

    QCOMPARE(m_fixture->windows.calls, QStringList{"frmTags"});
    QCOMPARE(listedTags(w), listed);
    QVERIFY(control<QComboBox>(w, "cmbTags")->findText(QStringLiteral("Created")) >= 0);
    QCOMPARE(resultLinks(w).size(), 1); // the search is not run again
}

void TestMainWindow::newScan_refillsPickerAndResults()
{
    const qint32 invoices = addTag(QStringLiteral("Invoices"));
    frmMain &w = open();
    addToFilter(w, QStringLiteral("Invoices"));
    QVERIFY(resultLinks(w).isEmpty());
    program().scan_to_edit = 77;
    qint32 filed = 0;
    m_fixture->windows.onScanNew = [&](QWidget *parent) {
        QCOMPARE(parent, &w);
        QCOMPARE(program().scan_to_edit, -1);
        filed = addScan(today, QStringLiteral("Gas bill"), {invoices, addTag(QStringLiteral("Energy"))});
    };

    control<QAction>(w, "New")->trigger();

    QCOMPARE(m_fixture->windows.calls, QStringList{"frmScanNew"});
    QCOMPARE(resultLinks(w), QList<qint32>{filed});
    QVERIFY(control<QComboBox>(w, "cmbTags")->findText(QStringLiteral("Energy")) >= 0);
}

void TestMainWindow::actions_withoutSelectionDoNothing_data()
{
    QTest::addColumn<QString>("action"); // a toolbar button, or "double click"
    QTest::addColumn<bool>("withResults");
    for (const char *action : {"Edit", "Delete", "Locate File", "Open File", "double click"}) {
        QTest::addRow("%s, empty results", action) << action << false;
        QTest::addRow("%s, nothing selected", action) << action << true;
    }
}

void TestMainWindow::actions_withoutSelectionDoNothing()
{
    QFETCH(QString, action);
    QFETCH(bool, withResults);
    const qint32 link = fileOneDocument();
    frmMain &w = *m_window;
    if (!withResults)
        w.fgL_Click(0, 0); // the tag removed: nothing found
    QCOMPARE(resultLinks(w).size(), withResults ? 1 : 0);
    m_fixture->messages.answers.enqueue(Messages::Answer::Yes);

    if (action == QLatin1String("double click"))
        w.fgR_DblClick();
    else
        w.TB1_ButtonClick(action);

    QVERIFY(m_fixture->windows.calls.isEmpty());
    QVERIFY(m_fixture->messages.shown.isEmpty());
    QVERIFY(m_fixture->desktop.openedFiles.isEmpty());
    QVERIFY(m_fixture->desktop.shownFiles.isEmpty());
    QCOMPARE(rowsOf(QStringLiteral("scans"), QStringLiteral("link"), link), 1);
}

void TestMainWindow::edit_showsTheScanDialogOnTheDocument()
{
    const qint32 link = fileOneDocument();
    frmMain &w = *m_window;
    selectResult(w, 0);
    m_fixture->windows.onScanNew = [&](QWidget *) {
        QCOMPARE(program().scan_to_edit, link);
        program().database().execute(sql::updateScan, {QStringLiteral("Mobile phone bill"), dateNumber(today), link});
        program().database().execute(sql::insertTagged, {link, addTag(QStringLiteral("Mobile"))});
    };

    control<QAction>(w, "Edit")->trigger();

    QCOMPARE(m_fixture->windows.calls, QStringList{"frmScanNew"});
    QCOMPARE(resultTexts(w, 1), QStringList{"Mobile phone bill"});
    QVERIFY(control<QComboBox>(w, "cmbTags")->findText(QStringLiteral("Mobile")) >= 0);
}

void TestMainWindow::open_asksTheDesktop()
{
    const qint32 link = fileOneDocument();
    selectResult(*m_window, 0);

    m_window->TB1_ButtonClick(QStringLiteral("Open File"));

    QCOMPARE(m_fixture->desktop.openedFiles, QStringList{storedFile(link)});
    QVERIFY(m_fixture->messages.shown.isEmpty());
}

void TestMainWindow::locate_showsTheFile()
{
    const qint32 link = fileOneDocument();
    selectResult(*m_window, 0);

    m_window->TB1_ButtonClick(QStringLiteral("Locate File"));

    QCOMPARE(m_fixture->desktop.shownFiles, QStringList{storedFile(link)});
    QVERIFY(m_fixture->messages.shown.isEmpty());
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestMainWindow::locate_missingFileIsReported()
{
    const qint32 link = fileOneDocument();
    QVERIFY(QFile::remove(storedFile(link)));
    selectResult(*m_window, 0);

    m_window->locate_scan();

    QVERIFY(m_fixture->desktop.shownFiles.isEmpty());
    QCOMPARE(m_fixture->messages.shown.size(), 1);
    const RecordingMessages::Shown &shown = m_fixture->messages.shown.first();
    QCOMPARE(shown.icon, Messages::Icon::Information);
    QCOMPARE(shown.title, QStringLiteral("Error"));
    QCOMPARE(shown.text, QStringLiteral("Cannot find file: ") + QDir::toNativeSeparators(storedFile(link)));
    QVERIFY(shown.text.endsWith(QStringLiteral("scanned_files/0909/092309143005_%1.pdf").arg(link)));
}

void TestMainWindow::storedNamesOutsideTheDataFolderAreRefused_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("fname");
    QTest::addColumn<QString>("action");
    const QList<QPair<QString, QString>> names{
        {"..", "db.mdb"}, {"0909", "../../db.mdb"}, {"0909/..", "x.pdf"}, {"0909", "..\\x.pdf"}, {"0909", ""}, {"", "x.pdf"}};
    for (const auto &[location, fname] : names) {
        for (const char *action : {"Open File", "Locate File"})
            QTest::addRow("%s: \"%s\" \"%s\"", action, qPrintable(location), qPrintable(fname))
                << location << fname << action;
    }
}

void TestMainWindow::storedNamesOutsideTheDataFolderAreRefused()
{
    QFETCH(QString, location);
    QFETCH(QString, fname);
    QFETCH(QString, action);
    const qint32 invoices = addTag(QStringLiteral("Invoices"));
    const qint32 link = getNewLink(program().database());
    program().database().execute(sql::insertScan, {link, QStringLiteral("Odd"), dateNumber(today), fname, location});
    program().database().execute(sql::insertTagged, {link, invoices});
    frmMain &w = open();
    addToFilter(w, QStringLiteral("Invoices"));
    selectResult(w, 0);

    w.TB1_ButtonClick(action);

    QVERIFY(m_fixture->desktop.openedFiles.isEmpty());
    QVERIFY(m_fixture->desktop.shownFiles.isEmpty());
    QCOMPARE(m_fixture->messages.shown.size(), 1);
    QCOMPARE(m_fixture->messages.shown.first().title, QStringLiteral("Error"));
    QCOMPARE(m_fixture->messages.shown.first().icon, Messages::Icon::Information);
    QCOMPARE(m_fixture->messages.shown.first().text,
             QStringLiteral("The PDF file of this document cannot be used: its folder or file name in the database is "
                            "not a plain name."));
}

void TestMainWindow::doubleClick_data()
{
    QTest::addColumn<QString>("stored"); // "-" for no element at all
    QTest::addColumn<bool>("byEnter");
    QTest::addColumn<QString>("done"); // "edit", "open", "locate" or ""
    const QList<QPair<const char *, const char *>> rows{
        {"-", "edit"}, {"", "edit"}, {"Edit", "edit"}, {"Open", "open"}, {"Locate", "locate"}, {"Print", ""}};
    for (const auto &[stored, done] : rows) {
        QTest::addRow("\"%s\", double click", stored) << stored << false << done;
        QTest::addRow("\"%s\", Enter", stored) << stored << true << done;
    }
}

void TestMainWindow::doubleClick()
{
    QFETCH(QString, stored);
    QFETCH(bool, byEnter);
    QFETCH(QString, done);
    if (stored != QLatin1String("-"))
        program().prefs.root().setChildText(QStringLiteral("DoubleClick"), stored);
    const qint32 link = fileOneDocument();
    frmMain &w = *m_window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *results = control<QTableView>(w, "fgR");

    if (byEnter) {
        selectResult(w, 0);
        QTest::keyClick(results, Qt::Key_Return);
    } else {
        const QPoint row = results->visualRect(results->model()->index(0, 1)).center();
        QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, row);
        QTest::mouseDClick(results->viewport(), Qt::LeftButton, {}, row);
    }

    QCOMPARE(m_fixture->windows.calls, done == QLatin1String("edit") ? QStringList{"frmScanNew"} : QStringList());
    QCOMPARE(m_fixture->desktop.openedFiles, done == QLatin1String("open") ? QStringList{storedFile(link)} : QStringList());
    QCOMPARE(m_fixture->desktop.shownFiles,
             done == QLatin1String("locate") ? QStringList{storedFile(link)} : QStringList());
}

void TestMainWindow::delete_answeredNoKeepsEverything()
{
    const qint32 link = fileOneDocument();
    selectResult(*m_window, 0);
    m_fixture->messages.answers.enqueue(Messages::Answer::No);

    m_window->TB1_ButtonClick(QStringLiteral("Delete"));

    QCOMPARE(m_fixture->messages.shown.size(), 1);
    const RecordingMessages::Shown &shown = m_fixture->messages.shown.first();
    QCOMPARE(shown.icon, Messages::Icon::Question);
    QCOMPARE(shown.title, QStringLiteral("IMPORTANT !"));
    QCOMPARE(shown.text, QStringLiteral("Are you sure you want to continue? There is NO UNDO !"));
    QCOMPARE(shown.buttons, Messages::Buttons::YesNo);
    QCOMPARE(rowsOf(QStringLiteral("scans"), QStringLiteral("link"), link), 1);
    QCOMPARE(rowsOf(QStringLiteral("tagged"), QStringLiteral("scan"), link), 1);
    QCOMPARE(resultLinks(*m_window), QList<qint32>{link});
}

void TestMainWindow::delete_answeredYesRemovesTheRows()
{
    const qint32 invoices = addTag(QStringLiteral("Invoices"));
    const qint32 link = addScan(today, QStringLiteral("Phone bill"), {invoices});
    const qint32 kept = addScan(today.addDays(-1), QStringLiteral("Water bill"), {invoices});
    writeStoredFile(link);
    addToFilter(open(), QStringLiteral("Invoices"));
    QCOMPARE(resultLinks(*m_window), QList<qint32>({kept, link}));
    selectResult(*m_window, 1);
    m_fixture->messages.answers.enqueue(Messages::Answer::Yes);

    m_window->delete_scan();

    QCOMPARE(program().scan_to_edit, link);
    QCOMPARE(rowsOf(QStringLiteral("scans"), QStringLiteral("link"), link), 0);
    QCOMPARE(rowsOf(QStringLiteral("tagged"), QStringLiteral("scan"), link), 0);
    QCOMPARE(rowsOf(QStringLiteral("tagged"), QStringLiteral("scan"), kept), 1);
    QCOMPARE(resultLinks(*m_window), QList<qint32>{kept});
    const QString file = program().data_folder + QStringLiteral("/scanned_files/0909/092309143005_%1.pdf").arg(link);
    QVERIFY(QFileInfo::exists(file));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
