// The main window's frame, its menus, the actions on a found document and the check of the archive.

#include "MainWindowTest.h"

#include "archive/Verification.h"
#include "core/Clock.h"
#include "support/Contrast.h"
#include "support/LayoutCheck.h"
#include "support/SmallDisk.h"
#include "support/WindowCheck.h"
#include "ui/common/PopupMenu.h"
#include "ui/common/Twips.h"
#include "ui/main/ResultsModel.h"
#include "ui/tags/TagsDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QToolBar>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

using namespace filora;
using namespace filora::test;

namespace {

// The day init() sets the clock to before a test function or data row runs. It gives the month
// folder 0909 and a filter that starts at 2009-03-23 and ends today, and expected texts spell the
// date out. A test that needs another day sets the clock again before it opens the window.
const QDate today(2009, 9, 23);

// Another program's write, on its own connection and thread, held until released or for a few
// seconds at most: far less than a check waits for such a write before it reads the rows.
class HeldWrite
{
public:
    // Returns once the other connection holds its write transaction, so code after the constructor
    // can count on the database being locked. The transaction is rolled back at the end, which
    // leaves the data as it was.
    explicit HeldWrite(const QString &database)
    {
        std::promise<void> started;
        // The future has to be taken before the promise moves into the thread's lambda; afterwards
        // the local promise has no shared state left to ask.
        std::future<void> holding = started.get_future();
        // The path is captured by copy because the thread outlives the constructor's reference
        // argument. The lambda is mutable since set_value() changes the promise it owns.
        m_thread = std::thread([this, database, started = std::move(started)]() mutable {
            Database writer;
            writer.open(database);
            // IMMEDIATE takes the write lock at this statement, not at a first write that never
            // comes here. The signal to the constructor follows it, so the lock is held by the
            // time the constructor returns.
            writer.execute(QStringLiteral("BEGIN IMMEDIATE"), {});
            started.set_value();
            std::unique_lock lock(m_mutex);
            // wait_for returns the predicate's value: true after release() set the flag, false
            // when four seconds passed without it. The negation therefore records a write that
            // ended on its own. The predicate also covers a release that came before the wait
            // began and wake-ups without a cause.
            m_ranOut = !m_releasing.wait_for(lock, std::chrono::seconds(4), [this] { return m_released; });
            writer.execute(QStringLiteral("ROLLBACK"), {});
        });
        holding.wait();
    }
    // The thread has to be joined before its std::thread member is destroyed, or the program would
    // terminate. This covers tests that return early from a failed check without calling release()
    // themselves.
    ~HeldWrite() { release(); }
    // The running thread holds this object's address and uses its mutex and flags, so the object
    // can be neither copied nor moved.
    HeldWrite(const HeldWrite &) = delete;
    HeldWrite &operator=(const HeldWrite &) = delete;

    // Ends the write; false when it had already ended on its own.
    bool release()
    {
        {
            // The flag changes under the mutex, so the writer cannot miss it between testing the
            // predicate and going to sleep. The inner scope then gives the mutex back: the writer
            // needs it to wake up, and joining while holding it would wait for ever.
            const std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_releasing.notify_one();
        // A second call, such as the destructor's after an explicit release(), finds the thread
        // already joined and goes on to the same answer.
        if (m_thread.joinable())
            m_thread.join();
        // Read without the mutex, which is correct because the thread that writes it has been
        // joined by now.
        return !m_ranOut;
    }

private:
    // Started in the constructor's body, not in an initialiser: the members below are declared
    // after it and would not exist yet when the thread began to use them.
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_releasing;
    bool m_released = false;
    // Set by the writer's thread once its wait ends; true means the time limit ended the
    // transaction and not release().
    bool m_ranOut = false;
};

// Where a control, found by its name, lies in the window.
QRect placeOf(const QWidget &window, const char *name)
{
    // Asks for the control as a plain QWidget, so that frames, labels, fields and views can all be
    // measured and compared through one helper.
    return placeIn(&window, control<QWidget>(window, name));
}

// Shows the window active, out of its opening state, at `size` as after the user's resize.
bool showRestoredAt(QWidget &window, const QSize &size)
{
    // Callers wrap the result in QVERIFY, as a window that never became active would make the
    // measurements that follow meaningless.
    if (!showActive(window))
        return false;
    // The window opens maximised, so that state goes first and the size set next is the size of a
    // restored window. sendResize() then brings the layout up to date before the caller measures
    // it.
    window.setWindowState(Qt::WindowNoState);
    window.resize(size);
    sendResize(window);
    return true;
}

// Strict, yet it accepts rectangles that touch: QRect::bottom() is the last row inside. An upper
// one at 0 with height 20 ends at 19, so a lower one starting at 20 counts as below it and one
// starting at 19 does not.
bool above(const QRect &upper, const QRect &lower)
{
    return upper.bottom() < lower.top();
}

// Left of the other and in the same row.
bool besides(const QRect &left, const QRect &right)
{
    // The last two comparisons ask whether the vertical spans overlap, so controls of different
    // heights still count as one row. Spans 10 to 30 and 25 to 45 share a row; 10 to 30 and 31 to
    // 45 do not.
    return left.right() < right.left() && left.top() <= right.bottom() && right.top() <= left.bottom();
}

// A menu item's text as shown, without the marker of its access key.
QString shownText(const QAction *item)
{
    QString shown;
    const QString text = item->text();
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The increment inside the condition steps over the marker, and the character after it is
        // taken as it is. "&Open" gives "Open" and "A && B" gives "A & B", since the second
        // ampersand is copied as text. A marker at the very end has nothing after it and ends the
        // loop.
        if (text.at(i) == QLatin1Char('&') && ++i == text.size())
            break;
        shown += text.at(i);
    }
    return shown;
}

// The height of a titled frame's title bar: its bold title, a pixel above and the line below.
int titleBarHeight(const QWidget &frame)
{
    // Measured with the frame's own font made bold, so the result grows with the scaled fonts of
    // the layout test. A bold font 16 pixels high gives a bar of 18.
    QFont bold = frame.font();
    bold.setBold(true);
    return QFontMetrics(bold).height() + 2;
}

// Resolves links and relative parts, so that two spellings of one file compare equal. A path that
// does not exist gives an empty string; the test that compares two of these also checks that the
// file is there.
QString canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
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
    void opening_unwritablePdfFolderIsReportedAndTheWindowStays();
    void opening_makesNoMonthFolderOutsideTheDataFolder();
    void frame_captions_data();
    void frame_captions();
    void frame_toolbar();
    void toolbar_iconsFromTheThemeWhenItHasThem();
    void layout_fitsEverySizeAndFont_data();
    void layout_fitsEverySizeAndFont();
    void layout_resultsTakeWhatTheWindowGains();
    void tabOrder_followsTheControls_data();
    void tabOrder_followsTheControls();
    void theme_textsReadable_data();
    void theme_textsReadable();
    void resizing_minimisedKeepsEverySize();
    void resultsColumns_fitTheWindow_data();
    void resultsColumns_fitTheWindow();
    void resultsColumns_resizedAreRemembered();
    void closing_writesThePreferences_data();
    void closing_writesThePreferences();
    void closing_failedWriteIsSaid();
    void storedFilter_writtenOnlyWhenChanged_data();
    void storedFilter_writtenOnlyWhenChanged();

    void maintenanceMenu_items();
    void maintenanceMenu_checkMark_data();
    void maintenanceMenu_checkMark();
    void helpMenu_items();
    void menuCommands_data();
    void menuCommands();
    void menuKeys_data();
    void menuKeys();
    void dataLocation_closesBeforeTheDialog();
    void tagMaintenance_prunesTheTagList_data();
    void tagMaintenance_prunesTheTagList();
    void tagMaintenance_listsTheKeptTagOfAMerge_data();
    void tagMaintenance_listsTheKeptTagOfAMerge();
    void newDocument_refillsPickerAndResults();
    void filed_shownByTheFilterIsSelected_data();
    void filed_shownByTheFilterIsSelected();
    void filed_notShownOffersToShowIt_data();
    void filed_notShownOffersToShowIt();
    void filed_messageNamesWhatWasFiled_data();
    void filed_messageNamesWhatWasFiled();
    void filed_longMessageElides();
    void picker_enterFromTheKeyboardAddsTheTag_data();
    void picker_enterFromTheKeyboardAddsTheTag();

    void actions_withoutSelectionDoNothing_data();
    void actions_withoutSelectionDoNothing();
    void actions_onARowDeletedSinceTheSearch_data();
    void actions_onARowDeletedSinceTheSearch();
    void edit_showsTheDocumentDialogOnTheDocument();
    void open_asksTheDesktop();
    void locate_showsTheFile();
    void locate_missingFileIsReported();
    void desktopFailureIsSaid_data();
    void desktopFailureIsSaid();
    void storedNamesOutsideTheDataFolderAreRefused_data();
    void storedNamesOutsideTheDataFolderAreRefused();
    void doubleClick_data();
    void doubleClick();
    void delete_answeredNoKeepsEverything();
    void delete_answeredYesRemovesTheRows();

    void archiveCheck_startsOnlyOnceTheWindowShows();
    void archiveCheck_offersUnfiledAndListsMissing_data();
    void archiveCheck_offersUnfiledAndListsMissing();
    void archiveCheck_commandOpensTheCheckWindow();
    void archiveCheck_closingStopsItsWaitForAnotherProgramsWrite();
    void backUp_intoTheChosenFolder_data();
    void backUp_intoTheChosenFolder();
    void backupReminder_offersABackupAfterAMonth_data();
    void backupReminder_offersABackupAfterAMonth();
    void backupReminder_backUpNowUsesTheLastFolder();
    void archiveCheck_failureIsReportedAndEndsNothing();

private:
    MainWindow &open();
    Archive &archive() { return m_fixture->archive(); }
    TagId addTag(const QString &name) { return test::addTag(archive(), name); }
    DocumentId fileDocument(const QDate &date, const QString &description, const QList<TagId> &tags)
    {
        return test::fileDocument(*m_fixture, date, description, tags);
    }
    // One tag listed in the filter and one document carrying it, with its PDF.
    DocumentId fileOneDocument();
    // Shows the maintenance menu as its toolbar button does and chooses an item.
    void chooseFromMaintenanceMenu(const char *item);
    PopupMenu *maintenanceMenu() const { return control<PopupMenu>(*m_window, "maintenanceMenu"); }
    // The document selected in the results; 0 when none is.
    DocumentId selectedId() const;

    // Declared before the window, so that it is destroyed after it: the window works on the
    // archive and the settings the fixture owns.
    std::unique_ptr<Fixture> m_fixture;
    // Empty until open() or fileOneDocument() fills it; selectedId() and the menu helpers
    // dereference it and need one of those to have run.
    std::unique_ptr<MainWindow> m_window;
};

// Leaves a data folder and a fixed clock but no window. A test can therefore still file documents,
// store settings or damage the folder before open() runs the window's own start.
void TestMainWindow::init()
{
    m_fixture = std::make_unique<Fixture>();
    m_fixture->makeDataFolder();
    clock::setFixed(QDateTime(today, QTime(14, 30, 5)));
}

// The window goes first, as it refers to the fixture's archive and settings. The clock is reset
// between the two, so that a day fixed by one test does not carry over to the next.
void TestMainWindow::cleanup()
{
    m_window.reset();
    clock::setFixed(QDateTime());
    m_fixture.reset();
}

// The new window is built before the assignment destroys an old one. A test that opens a second
// window resets m_window first, so that the old one's end cannot come after the new one's start.
MainWindow &TestMainWindow::open()
{
    m_window = openMainWindow(*m_fixture);
    return *m_window;
}

DocumentId TestMainWindow::fileOneDocument()
{
    // The order matters: the tag and the document exist before the window opens, so its picker
    // knows the tag and the search started by addToFilter() finds the document. Callers reach the
    // window through m_window.
    const TagId invoices = addTag(QStringLiteral("Invoices"));
    const DocumentId id = fileDocument(today, QStringLiteral("Phone bill"), {invoices});
    MainWindow &w = open();
    addToFilter(w, QStringLiteral("Invoices"));
    return id;
}

DocumentId TestMainWindow::selectedId() const
{
    // The id is read from column 4 of the selected row. No selection, or more than one row, gives
    // 0, which the tests use as "no document".
    const QModelIndexList rows = control<QTableView>(*m_window, "resultsView")->selectionModel()->selectedRows(4);
    return rows.size() == 1 ? rows.first().data().toInt() : 0;
}

void TestMainWindow::chooseFromMaintenanceMenu(const char *item)
{
    // The menu opens first, then its item is triggered. trigger() does not close a popup as a
    // click would, so the menu is closed by hand, after the item's command has returned. A test
    // whose command needs the keyboard closes the menu before it triggers the item.
    control<QAction>(*m_window, "maintenanceAction")->trigger();
    control<QAction>(*maintenanceMenu(), item)->trigger();
    maintenanceMenu()->close();
}

void TestMainWindow::opening_makesTheMonthFolder_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<QString>("folder");
    // The folder's name is the month followed by the year, two digits each. September 2009 reads
    // the same either way round, so the row for January 2010 is the one that tells 0110 from 1001.
    QTest::newRow("new month") << QDate(2009, 9, 23) << false << "0909";
    QTest::newRow("year change") << QDate(2010, 1, 1) << false << "0110";
    QTest::newRow("existing folder") << QDate(2009, 9, 23) << true << "0909";
}

void TestMainWindow::opening_makesTheMonthFolder()
{
    QFETCH(QDate, day);
    QFETCH(bool, folderExists);
    QFETCH(QString, folder);
    // Replaces the day from init(). It has to happen before open(), as the folder is made for the
    // clock's month while the window opens.
    clock::setFixed(QDateTime(day, QTime(9, 0)));
    const QString month = archive().dataFolder() + QStringLiteral("/scanned_files/") + folder;
    const QString kept = month + QStringLiteral("/kept.pdf");
    if (folderExists)
        writePdf(kept);
    // Makes sure the starting point is what the row says; without it a folder made by the fixture
    // would let the test pass with the window doing nothing.
    QVERIFY(QFileInfo::exists(month) == folderExists);

    open();

    QVERIFY(QFileInfo(month).isDir());
    // A folder that was there keeps its file, and a new one does not gain any file of that name.
    QCOMPARE(QFileInfo::exists(kept), folderExists);
    QVERIFY(m_fixture->sink.reports.isEmpty());
}

void TestMainWindow::opening_unwritablePdfFolderIsReportedAndTheWindowStays()
{
    addTag(QStringLiteral("Invoices"));
    // A file where the PDF folder belongs stands for a folder that cannot be written, even by root.
    const QString pdfFolder = archive().dataFolder() + QStringLiteral("/scanned_files");
    QVERIFY(QDir(pdfFolder).removeRecursively());
    QFile file(pdfFolder);
    // Opening for writing creates the empty file under the folder's name, so no month folder can
    // be made below it.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    MainWindow &w = open();

    // The failure while opening gives a single report that names where it happened, and the window
    // is still there to be used.
    QCOMPARE(m_fixture->sink.reports.size(), 1);
    QVERIFY(m_fixture->sink.reports.first().contains(QStringLiteral("Module: frmMain\r\nProcedure: Form_Load")));
    QVERIFY(m_fixture->sink.lastMessages.isEmpty());
    QCOMPARE(control<QComboBox>(w, "tagPicker")->count(), 0); // the opening stopped at the failure
    // The command for choosing another data folder has to work after a failed start, since it is
    // the user's way out of a folder that cannot be used.
    chooseFromMaintenanceMenu("dataLocationAction");
    QCOMPARE(m_fixture->windows.calls, QStringList{"DataLocationDialog"});
}

void TestMainWindow::opening_makesNoMonthFolderOutsideTheDataFolder()
{
    // A month other than the fixture's usual one, so the folder the window would make has a name
    // of its own, 0324.
    clock::setFixed(QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
    const QString outside = m_fixture->root() + QStringLiteral("/outside");
    QVERIFY(QDir().mkpath(outside));
    const QString pdfFolder = archive().dataFolder() + QStringLiteral("/scanned_files");
    QVERIFY(QDir(pdfFolder).removeRecursively());
    // The PDF folder becomes a link to a folder outside the data folder. Creating the month below
    // it would follow the link and write out there.
    QVERIFY(QFile::link(outside, pdfFolder));

    open();

    // Hidden entries are listed too, so anything left in the outside folder, under whatever name,
    // fails the comparison.
    QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    QCOMPARE(m_fixture->sink.reports.size(), 1);
    QVERIFY(m_fixture->sink.reports.first().contains(QStringLiteral("Module: frmMain\r\nProcedure: Form_Load")));
    QVERIFY(m_fixture->sink.lastMessages.isEmpty());
}

void TestMainWindow::toolbar_iconsFromTheThemeWhenItHasThem()
{
    // A theme of two icons: the other commands take the style's.
    const QTemporaryDir themes;
    QVERIFY(themes.isValid());
    const QString actions = themes.path() + QStringLiteral("/filoratest/16x16/actions");
    QVERIFY(QDir().mkpath(actions));
    QFile index(themes.path() + QStringLiteral("/filoratest/index.theme"));
    QVERIFY(index.open(QIODevice::WriteOnly));
    // The smallest index that makes the folder a theme: its name, one directory and the size of
    // the icons in it. The directory has to match the path the pictures are saved under.
    index.write("[Icon Theme]\nName=filoratest\nDirectories=16x16/actions\n\n[16x16/actions]\nSize=16\n");
    index.close();
    const QStringList inTheme{QStringLiteral("document-new"), QStringLiteral("help-browser")};
    QImage square(16, 16, QImage::Format_ARGB32);
    square.fill(Qt::darkGreen);
    for (const QString &name : inTheme)
        QVERIFY(square.save(actions + QLatin1Char('/') + name + QStringLiteral(".png")));
    // The theme and its search paths belong to the whole process. The old values are kept here and
    // put back by the guard, also when a check returns early. The guard is declared after the
    // temporary folder and so runs before that folder is deleted.
    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QString themeName = QIcon::themeName();
    // Replaces the search paths instead of adding to them, so themes installed on the machine
    // cannot supply the icons this test expects to be absent.
    QIcon::setThemeSearchPaths({themes.path()});
    QIcon::setThemeName(QStringLiteral("filoratest"));
    const auto restore = qScopeGuard([&] {
        QIcon::setThemeName(themeName);
        QIcon::setThemeSearchPaths(searchPaths);
    });

    // Opened after the theme is in place, because the window's actions get their icons while it is
    // built.
    const MainWindow &w = open();

    // Pairs an action with the theme name looked for. Two of the names are in the test theme; the
    // other six have to fall back and still give an icon.
    const QList<std::pair<const char *, QString>> commands{
        {"newAction", QStringLiteral("document-new")},      {"editAction", QStringLiteral("document-properties")},
        {"deleteAction", QStringLiteral("edit-delete")},    {"locateAction", QStringLiteral("system-file-manager")},
        {"openAction", QStringLiteral("document-open")},    {"maintenanceAction", QStringLiteral("preferences-system")},
        {"helpAction", QStringLiteral("help-browser")},     {"exitAction", QStringLiteral("application-exit")},
    };
    for (const auto &[action, themeIcon] : commands) {
        // An icon taken from the theme reports the name it was found by. For the others the name
        // must differ, which shows the fallback was used and not a theme from elsewhere.
        const QIcon icon = control<QAction>(w, action)->icon();
        QVERIFY2(!icon.isNull(), action);
        if (inTheme.contains(themeIcon))
            QCOMPARE(icon.name(), themeIcon);
        else
            QVERIFY2(icon.name() != themeIcon, action);
    }
}

void TestMainWindow::frame_captions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    // The ampersands are part of the expected text, so a changed access key fails here as well as
    // a changed word.
    QTest::newRow("allDates") << "allDates" << "&All Dates";
    QTest::newRow("fromLabel") << "fromLabel" << "&From:";
    QTest::newRow("toLabel") << "toLabel" << "&To:";
    QTest::newRow("tagsLabel") << "tagsLabel" << "Ta&gs:";
    QTest::newRow("addAllLink") << "addAllLink" << "Add All";
}

void TestMainWindow::frame_captions()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    const MainWindow &w = open();
    // Read through the property system because a check box and a label share no base class with a
    // text() method. A control without such a property would give an empty string and fail.
    QCOMPARE(control<QWidget>(w, qPrintable(name))->property("text").toString(), text);
}

void TestMainWindow::theme_textsReadable_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::newRow("light") << lightPalette();
    QTest::newRow("dark") << darkPalette();
}

void TestMainWindow::theme_textsReadable()
{
    QFETCH(QPalette, palette);
    // Set before the window is built and kept for the whole test, so that the controls are created
    // and drawn in the colours of the row.
    const ApplicationPalette theme(palette);
    MainWindow &w = open();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // One picture of the whole window serves all the measurements below; the areas passed with it
    // are in the coordinates of the control they belong to.
    const QImage image = w.grab().toImage();
    // Prints the measured contrast when it is too low, since the failing check itself would give
    // just a name. The limit is inclusive: 4.50 passes and 4.49 does not.
    const auto readable = [&](const QWidget *widget, const QRect &area) {
        const double contrast = textContrast(image, &w, widget, area);
        if (contrast < 4.5)
            qWarning("%s: contrast %.2f", qPrintable(widget->objectName()), contrast);
        return contrast >= 4.5;
    };

    for (const char *name : {"fromLabel", "toLabel", "tagsLabel", "addAllLink"}) {
        const auto *label = control<QLabel>(w, name);
        QVERIFY2(readable(label, label->contentsRect()), name);
    }
    const auto *allDates = control<QCheckBox>(w, "allDates");
    QStyleOptionButton option;
    option.initFrom(allDates);
    // The style gives the area of the check box's caption without its square. With the square
    // inside the area, its outline could pass for readable text.
    QVERIFY(readable(allDates, allDates->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, allDates)));
    for (const char *name : {"filterFrame", "resultsFrame"}) {
        const auto *frame = control<QGroupBox>(w, name);
        // The title is drawn in bold, so its width has to be measured with a bold font. A title 40
        // pixels wide in a font 16 high gives the area from (4, 2) with 44 by 14 pixels, inside
        // the title bar and clear of the line below it.
        QFont bold = frame->font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        QVERIFY2(readable(frame, QRect(4, 2, metrics.horizontalAdvance(frame->title()) + 4, metrics.height() - 2)), name);
    }
    const auto *toolbar = control<QToolBar>(w, "toolbar");
    int texts = 0;
    for (QAction *action : toolbar->actions()) {
        // A separator's widget is not a tool button, so the cast gives null and it is skipped. So
        // are buttons that show an icon alone, which have no text to read.
        const auto *tool = qobject_cast<QToolButton *>(toolbar->widgetForAction(action));
        if (!tool || tool->toolButtonStyle() != Qt::ToolButtonTextBesideIcon)
            continue;
        ++texts;
        // Leaves the icon out so that its colours do not count as contrast: with a 16 pixel icon
        // the area starts 22 pixels from the left. Three pixels are cut from the other sides to
        // keep the button's border out.
        const QRect area = tool->rect().adjusted(tool->iconSize().width() + 6, 3, -3, -3);
        QVERIFY2(readable(tool, area), qPrintable(action->text()));
    }
    // Without this the loop could skip every button, for instance after a change of style, and the
    // test would pass with nothing measured.
    QVERIFY(texts > 0);
}

void TestMainWindow::frame_toolbar()
{
    MainWindow &w = open();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.objectName(), QStringLiteral("frmMain")); // the key of its stored settings
    QCOMPARE(w.windowTitle(), QStringLiteral("Filora"));
    // A test of one flag, not a comparison, because a shown window may carry other state flags
    // such as the active one.
    QVERIFY(w.windowState() & Qt::WindowMaximized);
    QCOMPARE(control<QGroupBox>(w, "filterFrame")->title(), QStringLiteral("Filter"));
    QCOMPARE(control<QGroupBox>(w, "resultsFrame")->title(), QStringLiteral("Results"));
    const QRect filter = placeOf(w, "filterFrame");
    // Sizes are kept in twips and converted for the screen. At 15 twips to the pixel, 3285 is 219
    // pixels, 60 is 4 and 75 is 5.
    QCOMPARE(filter.width(), twips::toPixels(3285)); // the heights follow the window
    QCOMPARE(filter.left(), twips::toPixels(60));
    // right() is the last column inside the frame, so the free space starts one further. With the
    // filter at 4 and 219 wide, right() is 222 and the results start at 223 + 5 = 228.
    QCOMPARE(placeOf(w, "resultsFrame").left(), filter.right() + 1 + twips::toPixels(75));

    const auto *toolbar = control<QToolBar>(w, "toolbar");
    QVERIFY(toolbar->height() >= twips::toPixels(420)); // taller only when its buttons need it
    QCOMPARE(filter.top(), placeOf(w, "toolbar").bottom() + 1 + twips::toPixels(15));
    QStringList names;
    QStringList tooltips;
    QStringList iconOnly;
    QStringList shortcuts;
    for (QAction *action : toolbar->actions()) {
        if (action->isSeparator()) {
            names << QStringLiteral("|");
            continue;
        }
        names << action->text();
        QVERIFY2(!action->icon().isNull(), qPrintable(action->text()));
        // An action without a tooltip of its own answers with its text, so the list holds just the
        // tooltips that were set.
        if (action->toolTip() != action->text())
            tooltips << action->toolTip();
        // Used without a null test: separators have been skipped above, and the other actions are
        // expected to have tool buttons.
        const auto *button = qobject_cast<QToolButton *>(toolbar->widgetForAction(action));
        if (button->toolButtonStyle() == Qt::ToolButtonIconOnly)
            iconOnly << action->text();
        shortcuts << action->shortcut().toString(QKeySequence::PortableText);
    }
    // The bars keep the separators' places, so the grouping of the commands is checked together
    // with their order.
    QCOMPARE(names, QStringList({"New", QStringLiteral("Import\u2026"), "Edit", "Delete", "|", "Locate File",
                                 "Open File", "Preview", "|", "Maintenance", "|", "Help", "Exit"}));
    QCOMPARE(tooltips, QStringList({"New Scan", "Import PDFs and pictures as a new document", "Edit Scan",
                                    "Delete Scan", "Open in its associated application",
                                    "Show or hide the first page of the selected document"}));
    QCOMPARE(iconOnly, QStringList({"Help", "Exit"}));
    // In the order of the toolbar. The help key is the platform's standard one, so it is asked
    // from Qt instead of being spelled out.
    QCOMPARE(shortcuts, QStringList({"Alt+N", "Alt+I", "Alt+E", "Alt+D", "Alt+L", "Alt+O", "Alt+P", "Alt+M",
                                     QKeySequence(QKeySequence::HelpContents).toString(QKeySequence::PortableText),
                                     "Alt+X"}));
}

void TestMainWindow::layout_fitsEverySizeAndFont_data()
{
    // The shared helper fills the columns "fontScale" and "screen" that the test fetches.
    addFontAndScreenRows();
}

void TestMainWindow::layout_fitsEverySizeAndFont()
{
    QFETCH(qreal, fontScale);
    QFETCH(QSize, screen);
    // Created before the window, so that its controls take their first size from the scaled font,
    // and alive to the end of the test.
    const ScaledApplicationFont font(fontScale);
    // A listed tag, a found document and a long tag name: none may widen the filter or push a control out.
    const TagId invoices = addTag(QStringLiteral("Invoices"));
    addTag(QStringLiteral("Letters from the health insurance about the claims of the whole year"));
    fileDocument(today, QStringLiteral("Phone bill"), {invoices});
    MainWindow &w = open();
    addToFilter(w, QStringLiteral("Invoices"));
    // The window takes the size of the row's screen. The comparison after it fails if the layout's
    // least size is larger than that screen and would not let the window shrink to it.
    QVERIFY(showRestoredAt(w, screen));
    QCOMPARE(w.size(), screen);

    // A general check for controls that do not fit. The comparisons below then fix the
    // arrangement, which such a check cannot know.
    const QStringList problems = layoutProblems(&w);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));

    // The toolbar on top; the filter on the left at its width; the results and the preview
    // pane take the rest; the frames as tall as the window above its status bar.
    const int nearEdge = twips::toPixels(150);
    const QRect toolbar = placeOf(w, "toolbar");
    const QRect filter = placeOf(w, "filterFrame");
    const QRect results = placeOf(w, "resultsFrame");
    const QRect preview = placeOf(w, "previewPane");
    QVERIFY(above(toolbar, filter));
    QVERIFY(besides(filter, results));
    QVERIFY(besides(results, preview));
    QCOMPARE(results.top(), filter.top());
    QCOMPARE(results.height(), filter.height());
    QCOMPARE(preview.top(), filter.top());
    QCOMPARE(preview.height(), filter.height());
    QVERIFY(filter.left() <= nearEdge);
    // width() - 1 is the window's last column, so a pane that touches the edge has a gap of 0.
    QVERIFY(w.width() - 1 - preview.right() <= nearEdge);
    const QRect status = w.statusBar()->geometry();
    QVERIFY(w.statusBar()->isVisible());
    QVERIFY(above(filter, status));
    QVERIFY(status.top() - 1 - filter.bottom() <= nearEdge);
    QCOMPARE(status.bottom(), w.height() - 1);
    // The exact width holds at the normal font size. With larger fonts the filter may grow so that
    // its texts fit, but it must not become narrower.
    if (fontScale == 1.0)
        QCOMPARE(filter.width(), twips::toPixels(3285));
    else
        QVERIFY(filter.width() >= twips::toPixels(3285));
    QVERIFY(results.width() > filter.width());

    // Below the title bars, top to bottom: All Dates, From, To, Tags with its link, the picker
    // with its button, the list down to the frame's foot; the results fill their frame.
    const QRect allDates = placeOf(w, "allDates");
    const QRect fromLabel = placeOf(w, "fromLabel");
    const QRect from = placeOf(w, "fromDate");
    const QRect toLabel = placeOf(w, "toLabel");
    const QRect to = placeOf(w, "toDate");
    const QRect tagsLabel = placeOf(w, "tagsLabel");
    const QRect addAll = placeOf(w, "addAllLink");
    const QRect picker = placeOf(w, "tagPicker");
    // From here on this name hides the method addTag() in the function, which is why the tags are
    // created before it.
    const QRect addTag = placeOf(w, "addTagButton");
    const QRect tagList = placeOf(w, "tagList");
    const QRect resultsView = placeOf(w, "resultsView");
    QVERIFY(allDates.top() >= filter.top() + titleBarHeight(*control<QWidget>(w, "filterFrame")));
    QVERIFY(above(allDates, from));
    QVERIFY(besides(fromLabel, from));
    QVERIFY(above(from, to));
    QVERIFY(besides(toLabel, to));
    // The labels may differ in width, but the two date fields have to line up at their left edges.
    QCOMPARE(to.left(), from.left());
    QVERIFY(above(to, tagsLabel));
    QVERIFY(besides(tagsLabel, addAll));
    QVERIFY(above(tagsLabel, picker));
    QVERIFY(above(addAll, picker));
    QVERIFY(besides(picker, addTag));
    QVERIFY(above(picker, tagList));
    QVERIFY(above(addTag, tagList));
    QVERIFY(addTag.right() <= tagList.right());
    // Together with the check of the frame's height this shows that the list takes the free height
    // of the filter and leaves no gap at the bottom.
    QVERIFY(filter.bottom() - tagList.bottom() <= nearEdge);
    QVERIFY(resultsView.top() >= results.top() + titleBarHeight(*control<QWidget>(w, "resultsFrame")));
    QVERIFY(resultsView.left() - results.left() <= nearEdge);
    QVERIFY(results.right() - resultsView.right() <= nearEdge);
    QVERIFY(results.bottom() - resultsView.bottom() <= nearEdge);

    // The link's longer caption has its room beside the label too.
    QTest::mouseClick(control<QWidget>(w, "addAllLink"), Qt::LeftButton);
    // A click on the link has changed its caption to the longer one, the harder case for the row
    // it shares with the label.
    QCOMPARE(control<QLabel>(w, "addAllLink")->text(), QStringLiteral("Delete All"));
    const QStringList withLongerLink = layoutProblems(&w);
    QVERIFY2(withLongerLink.isEmpty(), qPrintable(withLongerLink.join('\n')));
    QVERIFY(besides(tagsLabel, placeOf(w, "addAllLink")));
    // The frame keeps its place and size, so the row's space was enough and the longer caption did
    // not push the filter wider.
    QCOMPARE(placeOf(w, "filterFrame"), filter);
}

void TestMainWindow::layout_resultsTakeWhatTheWindowGains()
{
    MainWindow &w = open();
    // A fixed starting size, so that the growth below is known: from 800 by 600 to 1600 by 1000 is
    // 800 in width and 400 in height.
    QVERIFY(showRestoredAt(w, QSize(800, 600)));
    const QRect filter = placeOf(w, "filterFrame");
    const QRect results = placeOf(w, "resultsFrame");
    const QRect tagList = placeOf(w, "tagList");

    w.resize(1600, 1000);
    sendResize(w);

    // The arguments of adjusted() move the left, top, right and bottom edges. The filter and its
    // list gain the 400 in height and no width; the results gain the full 800 as well, so the
    // preview pane's width does not change.
    QCOMPARE(placeOf(w, "filterFrame"), filter.adjusted(0, 0, 0, 400));
    QCOMPARE(placeOf(w, "resultsFrame"), results.adjusted(0, 0, 800, 400));
    QCOMPARE(placeOf(w, "tagList"), tagList.adjusted(0, 0, 0, 400));
}

void TestMainWindow::tabOrder_followsTheControls_data()
{
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<QStringList>("order");
    // The walk starts at the picker, where the focus is when the window opens, so the list begins
    // with the control after it and ends with the picker. The second row is the same round in
    // reverse, again with the picker last.
    QTest::newRow("Tab") << false
                         << QStringList{"addTagButton", "tagMatch", "tagList", "wordsField", "resultsView", "allDates",
                                        "fromDate", "toDate", "addAllLink", "tagPicker"};
    QTest::newRow("Shift+Tab") << true
                               << QStringList{"addAllLink", "toDate", "fromDate", "allDates", "resultsView",
                                              "wordsField", "tagList", "tagMatch", "addTagButton", "tagPicker"};
}

void TestMainWindow::tabOrder_followsTheControls()
{
    QFETCH(bool, backwards);
    QFETCH(QStringList, order);
    MainWindow &w = open();
    QVERIFY(showActive(w));
    // The expected lists are right for this starting point alone, so it is checked before the
    // first key.
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("tagPicker")); // where the window opens

    // Shift+Tab as well, which tabCycle() does not walk.
    QStringList reached;
    // A do loop, because the focus is on the picker already before the first key. The limit of
    // twice the expected length, 20 steps, ends a walk that goes round without meeting the picker.
    do {
        // Qt reports Shift+Tab as a key of its own, Key_Backtab, with the Shift modifier still
        // set; Key_Tab with Shift would not be what a keyboard delivers.
        if (backwards)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << QApplication::focusWidget()->objectName();
    } while (reached.size() < 2 * order.size() && reached.last() != QLatin1String("tagPicker"));

    QCOMPARE(reached, order); // all the way round, back to the picker
}

void TestMainWindow::resizing_minimisedKeepsEverySize()
{
    MainWindow &w = open();
    QVERIFY(showRestoredAt(w, QSize(900, 700)));
    const QRect results = placeOf(w, "resultsView");
    const QRect tagList = placeOf(w, "tagList");

    // A minimised window can be given sizes that nobody sees. The layout must not follow them, or
    // the controls would be squeezed to sizes that have nothing to do with the user's window.
    w.setWindowState(Qt::WindowMinimized);
    w.resize(500, 400);
    sendResize(w);
    QCOMPARE(placeOf(w, "resultsView"), results);
    QCOMPARE(placeOf(w, "tagList"), tagList);

    // Once restored, the window lays itself out again, now for 500 by 400 instead of 900 by 700.
    // So the sizes were held back while minimised and not frozen for good.
    w.setWindowState(Qt::WindowNoState);
    sendResize(w);
    QVERIFY(placeOf(w, "resultsView").height() < results.height());
    QVERIFY(placeOf(w, "resultsView").width() < results.width());
    QVERIFY(placeOf(w, "tagList").height() < tagList.height());
}

void TestMainWindow::resultsColumns_fitTheWindow_data()
{
    QTest::addColumn<QSize>("size");
    // Beside the preview pane an 800 pixels wide window has no room for a whole file name and a
    // description: the two share what the date leaves.
    QTest::addColumn<bool>("roomy");
    // Not roomy means that the file name must not fit whole, which the test checks as strictly as
    // the opposite.
    QTest::newRow("800x600") << QSize(800, 600) << false;
    QTest::newRow("1280x1024") << QSize(1280, 1024) << true;
    QTest::newRow("1920x1080") << QSize(1920, 1080) << true;
}

void TestMainWindow::resultsColumns_fitTheWindow()
{
    QFETCH(QSize, size);
    QFETCH(bool, roomy);
    fileOneDocument();
    // fileOneDocument() has opened the window and listed the tag, so the results have the one row
    // that is measured below.
    MainWindow &w = *m_window;
    QVERIFY(showRestoredAt(w, size));

    auto *view = control<QTableView>(w, "resultsView");
    QCOMPARE(view->model()->rowCount(), 1);
    const QFontMetrics metrics = view->fontMetrics();
    // Columns that must show their text in full. In the narrow window this is the date alone; the
    // file name and the description are shortened there.
    const QList<int> whole = roomy ? QList<int>{ResultsModel::DateColumn, ResultsModel::FileNameColumn}
                                   : QList<int>{ResultsModel::DateColumn};
    for (const int column : whole) {
        const QString shown = view->model()->index(0, column).data().toString();
        QVERIFY(!shown.isEmpty());
        // Both the cell's text and the column's caption have to fit, as either can be the wider
        // one.
        QVERIFY2(view->columnWidth(column) >= metrics.horizontalAdvance(shown), qPrintable(shown));
        const QString caption = view->model()->headerData(column, Qt::Horizontal).toString();
        QVERIFY2(view->columnWidth(column) >= metrics.horizontalAdvance(caption), qPrintable(caption));
    }
    // Whole texts as the view draws them, inside the item's margins: a file name, and a date of
    // every month (the names differ in width).
    const int margins = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    // Compares the outcome with the row's flag, so it checks both ways: the sample name has to fit
    // in the wide windows and must not fit in the 800 pixel one.
    QCOMPARE(view->columnWidth(ResultsModel::FileNameColumn)
                 >= metrics.horizontalAdvance(QStringLiteral("121826143005_1234567.pdf")) + margins,
             roomy);
    for (int month = 1; month <= 12; ++month) {
        // Takes the 30th of the month, and for February 30 - 2 = 28, so that the date is valid in
        // all twelve and has two digits for the day.
        const QString date = QLocale().toString(QDate(2026, month, 30 - (month == 2) * 2), QLocale::ShortFormat);
        QVERIFY2(view->columnWidth(ResultsModel::DateColumn) >= metrics.horizontalAdvance(date) + margins,
                 qPrintable(date));
    }

    // The description takes what the other two leave, so nothing scrolls sideways, and never
    // less than the file name.
    QTRY_COMPARE(view->horizontalHeader()->length(), view->viewport()->width());
    // Exactly the remainder, not merely at most: a smaller description would leave an empty strip
    // at the right.
    QCOMPARE(view->columnWidth(ResultsModel::DescriptionColumn),
             view->viewport()->width() - view->columnWidth(ResultsModel::DateColumn)
                 - view->columnWidth(ResultsModel::FileNameColumn));
    QVERIFY(view->columnWidth(ResultsModel::DescriptionColumn) >= view->columnWidth(ResultsModel::FileNameColumn));
    if (roomy)
        QVERIFY(view->columnWidth(ResultsModel::DescriptionColumn) > view->columnWidth(ResultsModel::FileNameColumn));
    QVERIFY(!view->horizontalScrollBar()->isVisible());
    // A scroll bar can be hidden and still have a range; a maximum of 0 shows there is nothing to
    // scroll to.
    QCOMPARE(view->horizontalScrollBar()->maximum(), 0);

    // The window's own sharing is no choice of the user's: nothing is stored for it.
    w.close();
    QVERIFY(!m_fixture->preferencesFileText().contains(QStringLiteral("resultsColumns")));
}

void TestMainWindow::resultsColumns_resizedAreRemembered()
{
    // Looks the header up at every call because the window is replaced twice in this test; a
    // pointer kept from the first window would be left dangling.
    const auto header = [this] { return control<QTableView>(*m_window, "resultsView")->horizontalHeader(); };
    QVERIFY(showActive(open()));
    // The widths the window chose itself. The changes below are relative to them, so the test does
    // not depend on fonts or the screen.
    const int fittingDate = header()->sectionSize(ResultsModel::DateColumn);
    const int fittingFileName = header()->sectionSize(ResultsModel::FileNameColumn);
    // The window's own widths are no choice of the user's: nothing is stored for them.
    m_window->close();
    QVERIFY(!m_fixture->preferencesFileText().contains(QStringLiteral("resultsColumns")));
    // The first window is gone before the second opens, so the two do not share the settings at
    // the same time.
    m_window.reset();

    QVERIFY(showActive(open()));
    // Different amounts for the two columns, so that exchanging them when storing or reading would
    // be noticed.
    header()->resizeSection(ResultsModel::DateColumn, fittingDate + 30);
    header()->resizeSection(ResultsModel::FileNameColumn, fittingFileName + 50);
    m_window->close();
    // Widths are stored in units of 15 twips and not in pixels, so they keep their physical size
    // on another screen. A column of 130 pixels is stored as 130 at 15 twips to the pixel and as
    // 65 at 7.5.
    QVERIFY(m_fixture->preferencesFileText().contains(
        QStringLiteral("<resultsColumns>%1,%2</resultsColumns>")
            .arg(qRound((fittingDate + 30) * twips::perPixel() / 15))
            .arg(qRound((fittingFileName + 50) * twips::perPixel() / 15))));
    m_window.reset();

    // A second Settings object on the same folder reads the file itself, so the result does not
    // come from values the first one still holds in memory.
    Settings reread(QFileInfo(m_fixture->settings.path()).path());
    QCOMPARE(reread.load(), Settings::LoadResult::Read);
    QCOMPARE(reread.resultsColumns().size(), 2);
    open();
    QCOMPARE(header()->sectionSize(ResultsModel::DateColumn), fittingDate + 30);
    QCOMPARE(header()->sectionSize(ResultsModel::FileNameColumn), fittingFileName + 50);
    // The user can still drag the date and the file name after the widths were restored, and the
    // description goes on filling the rest. Two widths are stored because the third follows from
    // them.
    QCOMPARE(header()->sectionResizeMode(ResultsModel::FileNameColumn), QHeaderView::Interactive);
    QCOMPARE(header()->sectionResizeMode(ResultsModel::DateColumn), QHeaderView::Interactive);
    QCOMPARE(header()->sectionResizeMode(ResultsModel::DescriptionColumn), QHeaderView::Stretch);
}

void TestMainWindow::closing_writesThePreferences_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("closing the window") << "close";
    QTest::newRow("Exit") << "Exit";
    QTest::newRow("Alt+X") << "Alt+X";
}

void TestMainWindow::closing_writesThePreferences()
{
    QFETCH(QString, how);
    const TagId bank = addTag(QStringLiteral("Bank"));
    MainWindow &w = open();
    QVERIFY(showActive(w));
    addToFilter(w, QStringLiteral("Bank"));
    chooseFromMaintenanceMenu("doubleClickOpenAction");
    // Removes what was stored up to here, so the text read at the end can have been written only
    // by the closing.
    QFile::remove(m_fixture->settings.path());

    if (how == QLatin1String("Exit")) {
        control<QAction>(w, "exitAction")->trigger();
    } else if (how == QLatin1String("Alt+X")) {
        // A key needs a control with the focus to go to. This gives a clear failure instead of
        // sending it to a null pointer.
        QVERIFY(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::AltModifier);
    } else {
        w.close();
    }

    QVERIFY(!w.isVisible());
    // The three lines that follow check a choice from the menu, the tag in the filter and the
    // unticked All Dates. arg() fills both places of the tag's number, so id 3 gives
    // <Tag3>1</Tag3>.
    const QString stored = m_fixture->preferencesFileText();
    QVERIFY(stored.contains(QStringLiteral("<DoubleClick>Open</DoubleClick>")));
    QVERIFY(stored.contains(QStringLiteral("<Tag%1>1</Tag%1>").arg(bank)));
    QVERIFY(stored.contains(QStringLiteral("<chkDates>0</chkDates>")));
    QVERIFY(m_fixture->sink.reports.isEmpty());
}

namespace {
// A file that cannot be opened gives the same result as an empty one. Its caller has saved the
// file with success before, so the first reading holds real content.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

void TestMainWindow::closing_failedWriteIsSaid()
{
    // A file system small enough to be filled in a moment. Mounting it needs rights that many test
    // runs lack, and then the test is skipped, not failed.
    test::SmallDisk disk(256);
    if (!disk.isMounted())
        QSKIP("a small tmpfs needs root");
    // Settings of its own, whose file lies on the small disk; the fixture's settings stay where
    // they are. Saved once while there is room, so there is an earlier file the failed write could
    // damage.
    Settings onSmallDisk(disk.path());
    onSmallDisk.setDataFolder(archive().dataFolder());
    QVERIFY(onSmallDisk.save());
    const QByteArray before = fileBytes(onSmallDisk.path());
    {
        // A local window instead of open(), as it has to use the other settings. The block ends
        // its life before the disk and the settings it refers to.
        MainWindow w(archive(), onSmallDisk, m_fixture->seams());
        QVERIFY(showActive(w));
        // Filled after the window is up, so that the write on closing is the one that meets the
        // full disk.
        disk.fill();
        w.close();
        QVERIFY(!w.isVisible());
    }
    // One message, and the window closes all the same: a failed write is said but does not hold
    // the user back.
    QCOMPARE(m_fixture->messages.shown.size(), 1);
    QVERIFY2(m_fixture->messages.texts().first().startsWith(QStringLiteral("Your settings could not be saved. There is "
                                                                          "not enough space")),
             qPrintable(m_fixture->messages.texts().first()));
    // The file is the same byte for byte, so a write that fails leaves neither a cut file nor an
    // empty one.
    QCOMPARE(fileBytes(onSmallDisk.path()), before);
}

void TestMainWindow::storedFilter_writtenOnlyWhenChanged_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("stored");
    QTest::newRow("same filter searched again") << "none" << false;
    // The first row repeats the search with nothing changed and expects no write; the others
    // change one part of the filter and expect it to be stored as a whole.
    QTest::newRow("All Dates ticked") << "allDates" << true;
    QTest::newRow("earlier From date") << "from" << true;
    QTest::newRow("another tag") << "tag" << true;
}

void TestMainWindow::storedFilter_writtenOnlyWhenChanged()
{
    QFETCH(QString, change);
    QFETCH(bool, stored);
    const TagId invoices = addTag(QStringLiteral("Invoices"));
    addTag(QStringLiteral("Taxes"));
    fileDocument(today, QStringLiteral("Phone bill"), {invoices});
    MainWindow &w = open();
    addToFilter(w, QStringLiteral("Invoices"));
    QCOMPARE(resultIds(w).size(), 1);
    // A value put behind the window's back stays unless the window stores its filter again.
    Settings &settings = m_fixture->settings;
    const QString marker = QStringLiteral("marker");
    // Any write of the filter sets the To date too and so replaces the marker, whichever part was
    // changed. That makes one value enough to tell whether the filter was stored.
    settings.setValue(Settings::Key::FilterTo, marker);

    if (change == QLatin1String("none"))
        w.runSearch();
    else if (change == QLatin1String("allDates"))
        control<QCheckBox>(w, "allDates")->setChecked(true);
    else if (change == QLatin1String("from"))
        control<QDateEdit>(w, "fromDate")->setDate(today.addYears(-1));
    else
        addToFilter(w, QStringLiteral("Taxes"));

    // Waits, as a changed control may start its search a little later and not within the call that
    // changed it.
    QTRY_COMPARE(settings.value(Settings::Key::FilterTo) != marker, stored);
    QVERIFY(settings.save());
    // Checks the file as well as the memory: the object is new and has the saved values alone to
    // go by.
    Settings again(QFileInfo(settings.path()).absolutePath());
    QCOMPARE(again.load(), Settings::LoadResult::Read);
    QCOMPARE(again.value(Settings::Key::FilterTo) != marker, stored);
    // None of the changes touches the To date, so what replaced the marker has to be today.
    if (stored)
        QCOMPARE(again.filter().to, std::optional<QDate>(today));
    QVERIFY(m_fixture->sink.reports.isEmpty());
}

void TestMainWindow::maintenanceMenu_items()
{
    MainWindow &w = open();
    control<QAction>(w, "maintenanceAction")->trigger();
    const PopupMenu *menu = maintenanceMenu();

    QStringList texts;
    QStringList keys;
    for (const QAction *item : menu->actions()) {
        // Both lists are collected in the menu's order: the texts with a bar for a separator, the
        // keys without them. The title has no marker and gives an empty key.
        texts << (item->isSeparator() ? QStringLiteral("|") : shownText(item));
        if (!item->isSeparator()) {
            QCOMPARE(PopupMenu::itemColour(item), QColor(128, 128, 128));
            keys << QKeySequence::mnemonic(item->text()).toString(QKeySequence::PortableText);
        }
    }
    QCOMPARE(texts, QStringList({"When double clicking on a file...", "|", " -> Edit Scan", " -> Open PDF",
                                 " -> Locate PDF", "|", "Tag Maintenance", "Check Archive", "Back up...", "Export...", "|",
                                 "Read Text Again", "OCR Languages", "|", "Data Location"}));
    // Each command has its own key; the title is none.
    QCOMPARE(keys, QStringList({"", "Alt+E", "Alt+O", "Alt+L", "Alt+T", "Alt+C", "Alt+B", "Alt+X", "Alt+R", "Alt+G", "Alt+D"}));
    // The first entry is a heading and is disabled, so neither the mouse nor a key can choose it.
    QVERIFY(!menu->actions().first()->isEnabled());
    QVERIFY(control<QAction>(*menu, "tagMaintenanceAction")->isEnabled());
    QVERIFY(menu->isVisible());
}

void TestMainWindow::maintenanceMenu_checkMark_data()
{
    QTest::addColumn<QString>("stored"); // "-" for no element at all
    QTest::addColumn<QString>("checked");
    // A missing, an empty and an unknown value all end at the same choice as "Edit", so a damaged
    // settings file still leaves one item ticked.
    QTest::newRow("missing") << "-" << "doubleClickEditAction";
    QTest::newRow("empty") << "" << "doubleClickEditAction";
    QTest::newRow("Edit") << "Edit" << "doubleClickEditAction";
    QTest::newRow("Open") << "Open" << "doubleClickOpenAction";
    QTest::newRow("Locate") << "Locate" << "doubleClickLocateAction";
    QTest::newRow("unknown") << "Print" << "doubleClickEditAction";
}

void TestMainWindow::maintenanceMenu_checkMark()
{
    QFETCH(QString, stored);
    QFETCH(QString, checked);
    // Stored before the window opens, as after a start with that settings file. The row marked "-"
    // leaves the key unset.
    if (stored != QLatin1String("-"))
        m_fixture->settings.setValue(Settings::Key::DoubleClick, stored);
    MainWindow &w = open();
    control<QAction>(w, "maintenanceAction")->trigger();

    // Goes through all three items and not just the expected one, which also shows that the other
    // two are unticked.
    for (const char *choice : {"doubleClickEditAction", "doubleClickOpenAction", "doubleClickLocateAction"}) {
        const QAction *item = control<QAction>(*maintenanceMenu(), choice);
        QVERIFY(item->isCheckable());
        QCOMPARE(item->isChecked(), checked == QLatin1String(choice));
    }
}

void TestMainWindow::helpMenu_items()
{
    MainWindow &w = open();
    control<QAction>(w, "helpAction")->trigger();
    const auto *menu = control<PopupMenu>(w, "helpMenu");

    // The same two lists as for the maintenance menu: texts with the separators' places, and the
    // access keys, which must not clash within the menu.
    QStringList texts;
    QStringList keys;
    for (const QAction *item : menu->actions()) {
        texts << (item->isSeparator() ? QStringLiteral("|") : shownText(item));
        if (!item->isSeparator())
            keys << QKeySequence::mnemonic(item->text()).toString(QKeySequence::PortableText);
    }
    QCOMPARE(texts, QStringList({"Online Help", "Get Support", "|", "About Filora"}));
    QCOMPARE(keys, QStringList({"Alt+O", "Alt+S", "Alt+A"}));
    QVERIFY(menu->isVisible());
}

void TestMainWindow::menuCommands_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("doubleClick");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("window");
    // The last three columns name the effect that is expected; an empty one says that this kind of
    // effect must not occur. The heading's row is empty throughout, so choosing it has to do
    // nothing.
    QTest::newRow("the title") << "maintenance" << "" << "" << "" << "";
    QTest::newRow("Edit Scan") << "maintenance" << "doubleClickEditAction" << "Edit" << "" << "";
    QTest::newRow("Open PDF") << "maintenance" << "doubleClickOpenAction" << "Open" << "" << "";
    QTest::newRow("Locate PDF") << "maintenance" << "doubleClickLocateAction" << "Locate" << "" << "";
    QTest::newRow("Tag Maintenance") << "maintenance" << "tagMaintenanceAction" << "" << "" << "TagsDialog";
    QTest::newRow("Data Location") << "maintenance" << "dataLocationAction" << "" << "" << "DataLocationDialog";
    QTest::newRow("Online Help") << "help" << "onlineHelpAction" << ""
                                 << "https://filora.example.org/help/index.html" << "";
    QTest::newRow("Get Support") << "help" << "supportAction" << "" << "https://filora.example.org/support.asp" << "";
    QTest::newRow("About") << "help" << "aboutAction" << "" << "" << "AboutDialog";
}

void TestMainWindow::menuCommands()
{
    QFETCH(QString, menu);
    QFETCH(QString, item);
    QFETCH(QString, doubleClick);
    QFETCH(QString, url);
    QFETCH(QString, window);
    MainWindow &w = open();
    control<QAction>(w, menu == QLatin1String("help") ? "helpAction" : "maintenanceAction")->trigger();
    const auto *shown = control<PopupMenu>(w, menu == QLatin1String("help") ? "helpMenu" : "maintenanceMenu");

    // The title is shown, never chosen.
    QAction *chosen = item.isEmpty() ? shown->actions().first() : control<QAction>(*shown, qPrintable(item));
    chosen->trigger();

    // All three effects are compared in every row, so a command that also does something else
    // fails. For commands that do not set the double click, the stored value has to stay empty.
    QCOMPARE(m_fixture->settings.value(Settings::Key::DoubleClick), doubleClick);
    QCOMPARE(m_fixture->desktop.urls, url.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(url)});
    QCOMPARE(m_fixture->windows.calls, window.isEmpty() ? QStringList() : QStringList{window});
    QVERIFY(m_fixture->sink.reports.isEmpty());
}

void TestMainWindow::menuKeys_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("doubleClick");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("window");
    // The access keys repeat within the two menus, such as O for Open PDF and for Online Help, so
    // a row names the command that opens its menu first.
    QTest::newRow("Alt+M, E") << "maintenanceAction" << int(Qt::Key_E) << "Edit" << "" << "";
    QTest::newRow("Alt+M, O") << "maintenanceAction" << int(Qt::Key_O) << "Open" << "" << "";
    QTest::newRow("Alt+M, L") << "maintenanceAction" << int(Qt::Key_L) << "Locate" << "" << "";
    QTest::newRow("Alt+M, T") << "maintenanceAction" << int(Qt::Key_T) << "" << "" << "TagsDialog";
    QTest::newRow("Alt+M, C") << "maintenanceAction" << int(Qt::Key_C) << "" << "" << "ArchiveCheckWindow";
    QTest::newRow("Alt+M, D") << "maintenanceAction" << int(Qt::Key_D) << "" << "" << "DataLocationDialog";
    QTest::newRow("Help, O") << "helpAction" << int(Qt::Key_O) << "" << "https://filora.example.org/help/index.html"
                             << "";
    QTest::newRow("Help, S") << "helpAction" << int(Qt::Key_S) << "" << "https://filora.example.org/support.asp" << "";
    QTest::newRow("Help, A") << "helpAction" << int(Qt::Key_A) << "" << "" << "AboutDialog";
}

void TestMainWindow::menuKeys()
{
    QFETCH(QString, command);
    QFETCH(int, key);
    QFETCH(QString, doubleClick);
    QFETCH(QString, url);
    QFETCH(QString, window);
    MainWindow &w = open();
    QVERIFY(showActive(w));
    const auto *menu = control<PopupMenu>(w, command == QLatin1String("helpAction") ? "helpMenu" : "maintenanceMenu");

    // Sends the toolbar command's own shortcut, so the whole way is by keyboard: the shortcut
    // opens the menu and a single letter chooses in it.
    QTest::keySequence(QApplication::focusWidget(), control<QAction>(w, qPrintable(command))->shortcut());
    // Makes sure the popup has the input before the letter is sent; otherwise the key would go to
    // a field of the window.
    QCOMPARE(QApplication::activePopupWidget(), menu);
    // The window system hands the keys of the focus window to its open popup.
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key(key));

    // A choice by key closes the menu by itself, unlike the trigger() used in the other tests.
    QVERIFY(!menu->isVisible());
    QCOMPARE(m_fixture->settings.value(Settings::Key::DoubleClick), doubleClick);
    QCOMPARE(m_fixture->desktop.urls, url.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(url)});
    QCOMPARE(m_fixture->windows.calls, window.isEmpty() ? QStringList() : QStringList{window});
    QVERIFY(m_fixture->messages.shown.isEmpty());
    QVERIFY(m_fixture->sink.reports.isEmpty());
}

void TestMainWindow::dataLocation_closesBeforeTheDialog()
{
    MainWindow &w = open();
    w.show();
    // Removed so that the callback below can tell a file written by the closing from one that was
    // there before.
    QFile::remove(m_fixture->settings.path());
    bool closedFirst = false;
    // Called in place of the dialog, at the moment it would open. Both conditions are read at that
    // time, because checking them after the command could not tell which came first.
    m_fixture->windows.onDataLocation = [&](const QString &) {
        closedFirst = !w.isVisible() && QFileInfo::exists(m_fixture->settings.path());
    };

    chooseFromMaintenanceMenu("dataLocationAction");

    QCOMPARE(m_fixture->windows.calls, QStringList{"DataLocationDialog"});
    // One call with an empty problem text: the dialog is opened by the user's command, not because
    // of a failure.
    QCOMPARE(m_fixture->windows.dataLocationProblems, QStringList{QString()});
    QVERIFY(closedFirst);
}

void TestMainWindow::tagMaintenance_prunesTheTagList_data()
{
    QTest::addColumn<QStringList>("deleted");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("some deleted") << QStringList{"Bank", "Tax"} << QStringList{"Invoices"};
    QTest::newRow("none deleted") << QStringList{} << QStringList{"Bank", "Invoices", "Tax"};
    // Every tag is gone, including the one the found document carries; the filter's list has to
    // end empty.
    QTest::newRow("table emptied") << QStringList{"Bank", "Invoices", "Tax", "Unused"} << QStringList{};
}

void TestMainWindow::tagMaintenance_prunesTheTagList()
{
    QFETCH(QStringList, deleted);
    QFETCH(QStringList, listed);
    const TagId bank = addTag(QStringLiteral("Bank"));
    addTag(QStringLiteral("Invoices"));
    addTag(QStringLiteral("Tax"));
    addTag(QStringLiteral("Unused"));
    fileDocument(today, QStringLiteral("Statement"), {bank});
    MainWindow &w = open();
    for (const char *tag : {"Bank", "Invoices", "Tax"})
        addToFilter(w, tag);
    // Stands in for the tags window. It changes the table while the main window waits for it, and
    // what it returns is the list of merges, here none.
    m_fixture->windows.onTagMaintenance = [&](QWidget *parent) {
        // The comparison sits in a lambda of its own because QCOMPARE leaves by a plain return
        // when it fails, which a function returning a list does not allow.
        [&] { QCOMPARE(parent, &w); }();
        // Straight to the table: the archive keeps a tag that documents carry.
        for (const QString &tag : deleted)
            archive().database().execute(QStringLiteral("DELETE FROM tags WHERE Description = ?"), {tag});
        addTag(QStringLiteral("Created"));
        return QList<TagMerge>();
    };

    chooseFromMaintenanceMenu("tagMaintenanceAction");

    QCOMPARE(m_fixture->windows.calls, QStringList{"TagsDialog"});
    QCOMPARE(listedTags(w), listed);
    QVERIFY(control<QComboBox>(w, "tagPicker")->findText(QStringLiteral("Created")) >= 0);
    // Still the one document, even in the rows where its tag was deleted: just the list of tags
    // and the picker are brought up to date.
    QCOMPARE(resultIds(w).size(), 1); // the search is not run again
}

void TestMainWindow::tagMaintenance_listsTheKeptTagOfAMerge_data()
{
    QTest::addColumn<QStringList>("filter");
    QTest::addColumn<QStringList>("listed");
    // Car is merged into Bank in both rows. When Bank is listed already it must not appear twice;
    // when it is not, it comes in for Car, so the filter still covers the documents it covered.
    QTest::newRow("kept tag listed") << QStringList{"Car", "Bank"} << QStringList{"Bank"};
    QTest::newRow("kept tag not listed") << QStringList{"Car", "Invoices"} << QStringList{"Bank", "Invoices"};
}

void TestMainWindow::tagMaintenance_listsTheKeptTagOfAMerge()
{
    QFETCH(QStringList, filter);
    QFETCH(QStringList, listed);
    const TagId bank = addTag(QStringLiteral("Bank"));
    const TagId car = addTag(QStringLiteral("Car"));
    addTag(QStringLiteral("Invoices"));
    const DocumentId repair = fileDocument(today, QStringLiteral("Repair"), {car});
    MainWindow &w = open();
    QVERIFY(showActive(w));
    for (const QString &tag : filter)
        addToFilter(w, tag);
    QCOMPARE(resultIds(w), QList<DocumentId>{repair});
    DocumentId loan = 0;
    m_fixture->windows.onTagMaintenance = [&](QWidget *parent) {
        // Uses the real tags window, driven by keys, so that the merges handed to the main window
        // are the ones a merge produces.
        TagsDialog dialog(archive(), m_fixture->settings, m_fixture->seams(), parent);
        // The checks are wrapped in a lambda without a result, as the enclosing one returns a
        // list. A failed check ends the steps inside it, and the window is still closed below.
        [&] {
            QVERIFY(showActive(dialog));
            QTRY_COMPARE(QApplication::activeWindow(), &dialog);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); // Car
            // Queued before the key that starts the merge, since the question is answered from
            // this queue the moment it is asked.
            m_fixture->messages.answers << Messages::Answer::Yes;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::AltModifier);
            QComboBox *target = nullptr;
            // The assignment inside the condition runs again at each attempt, until the box for
            // the target exists; the pointer then serves the lines below.
            QTRY_VERIFY((target = dialog.findChild<QComboBox *>(QStringLiteral("mergeTarget"))));
            QTRY_COMPARE(QApplication::focusWidget(), target);
            // With Car selected the box already offers Bank, so Return can confirm the merge
            // without another choice.
            QVERIFY(target->currentText().startsWith(QStringLiteral("Bank")));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            // The merge is finished once the archive no longer knows the tag Car. Closing earlier
            // could hand back an empty list of merges.
            QTRY_VERIFY(!archive().tag(car));
        }();
        // Filed while the window is open: found only when the search runs again.
        loan = fileDocument(today, QStringLiteral("Loan"), {bank});
        dialog.close();
        return dialog.merges();
    };

    // The menu closes before the tags window opens, so that keys reach that window.
    control<QAction>(w, "maintenanceAction")->trigger();
    // The item is fetched while the menu is open and triggered after it has closed, the reverse of
    // chooseFromMaintenanceMenu(). An open popup would take the keys meant for the tags window.
    QAction *chosen = control<QAction>(*maintenanceMenu(), "tagMaintenanceAction");
    maintenanceMenu()->close();
    chosen->trigger();

    QCOMPARE(listedTags(w), listed);
    QList<DocumentId> found = resultIds(w);
    // Both documents have the same date, so their order in the results is not part of this check.
    // Sorted by id, the repair comes first because it was filed first.
    std::sort(found.begin(), found.end());
    QCOMPARE(found, (QList<DocumentId>{repair, loan}));
}

void TestMainWindow::newDocument_refillsPickerAndResults()
{
    const TagId invoices = addTag(QStringLiteral("Invoices"));
    MainWindow &w = open();
    addToFilter(w, QStringLiteral("Invoices"));
    // Nothing is found at first, so the document seen at the end can come only from a search after
    // the dialog.
    QVERIFY(resultIds(w).isEmpty());
    DocumentId filed = 0;
    // Plays the document dialog: it checks that the request is for a new document, files one with
    // a tag that did not exist before, and returns what was filed, as the dialog does on closing.
    m_fixture->windows.onDocument = [&](QWidget *parent, const DocumentRequest &request) {
        [&] {
            QCOMPARE(parent, &w);
            QVERIFY(!request.edit);
            QVERIFY(request.unfiledPdf.isEmpty());
        }();
        filed = fileDocument(today, QStringLiteral("Gas bill"), {invoices, addTag(QStringLiteral("Energy"))});
        return QList<FiledDocument>{{filed, today, QStringLiteral("Gas bill"), 1, {"Invoices", "Energy"}}};
    };

    control<QAction>(w, "newAction")->trigger();

    QCOMPARE(m_fixture->windows.calls, QStringList{"DocumentDialog"});
    QCOMPARE(resultIds(w), QList<DocumentId>{filed});
    // The tag was created inside the dialog, so the picker has to be filled again after it closes.
    QVERIFY(control<QComboBox>(w, "tagPicker")->findText(QStringLiteral("Energy")) >= 0);
}

void TestMainWindow::filed_shownByTheFilterIsSelected_data()
{
    QTest::addColumn<int>("saves"); // documents filed in one dialog, with Save & New before the last
    QTest::addColumn<QString>("message");
    // The raw strings hold the message with its quotation marks. The singular "tag" and the number
    // of documents, named from the second on, are part of what is checked.
    QTest::newRow("one save") << 1 << R"(Filed "Bill 1" (09/23/2009, 2 pages, tag: Invoices))";
    QTest::newRow("three saves") << 3
                                 << R"(Filed 3 documents; the last: "Bill 3" (09/23/2009, 2 pages, tag: Invoices))";
}

void TestMainWindow::filed_shownByTheFilterIsSelected()
{
    QFETCH(int, saves);
    QFETCH(QString, message);
    const TagId invoices = addTag(QStringLiteral("Invoices"));
    // More than the results show at once: the filed one, listed last, is out of sight at first.
    for (int day = 1; day <= 20; ++day)
        fileDocument(today.addDays(-day), QStringLiteral("Older %1").arg(day), {invoices});
    MainWindow &w = open();
    QVERIFY(showActive(w));
    addToFilter(w, QStringLiteral("Invoices"));
    QList<DocumentId> filed;
    // Files the given number of documents in one call and returns them in that order, as Save &
    // New does. The last one is the one the window should name and select.
    m_fixture->windows.onDocument = [&](QWidget *, const DocumentRequest &) {
        QList<FiledDocument> saved;
        for (int k = 1; k <= saves; ++k) {
            const QString description = QStringLiteral("Bill %1").arg(k);
            filed << fileDocument(today, description, {invoices});
            saved << FiledDocument{filed.last(), today, description, 2, {"Invoices"}};
        }
        return saved;
    };

    control<QAction>(w, "newAction")->trigger();

    QCOMPARE(resultIds(w).size(), 20 + saves);
    // With three saves the window finds all of them, and the selection goes to the last.
    QCOMPARE(selectedId(), filed.last());
    auto *results = control<QTableView>(w, "resultsView");
    const QModelIndex selected = results->selectionModel()->selectedRows(1).first();
    // The cell's whole rectangle has to be inside the visible part, so the results were scrolled
    // to the row and did not just select it out of sight.
    QVERIFY(results->viewport()->rect().contains(results->visualRect(selected)));
    // The tooltip holds the message in full, while the label's own text may be shortened to the
    // width of the window.
    QCOMPARE(control<QLabel>(w, "statusText")->toolTip(), message);
    QVERIFY(!control<QPushButton>(w, "showFiledButton")->isVisible());
    QVERIFY(m_fixture->messages.shown.isEmpty());
}

void TestMainWindow::filed_notShownOffersToShowIt_data()
{
    QTest::addColumn<QStringList>("tags"); // the filed document's, in the dialog's order
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("byKey"); // Alt+W instead of a click
    QTest::addColumn<QStringList>("listed"); // the filter's tags after the click
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    const QDate from(2009, 3, 23); // six months before today: the filter's dates at first
    // The filter is widened by no more than it takes to show the document: one of its tags if none
    // is listed, and the date limit on the side where it falls outside. A document of 2009-01-31
    // moves From back to that day and leaves To alone.
    QTest::newRow("a tag the filter lacks")
        << QStringList{"Home"} << today << false << QStringList{"Invoices", "Home"} << from << today;
    QTest::newRow("before the dates")
        << QStringList{"Invoices"} << QDate(2001, 2, 3) << false << QStringList{"Invoices"} << QDate(2001, 2, 3)
        << today;
    QTest::newRow("after the dates, by its key")
        << QStringList{"Invoices"} << QDate(2010, 1, 5) << true << QStringList{"Invoices"} << from
        << QDate(2010, 1, 5);
    QTest::newRow("tags the filter lacks, before the dates, by its key")
        << QStringList{"Home", "Bank"} << QDate(2009, 1, 31) << true << QStringList{"Invoices", "Home"}
        << QDate(2009, 1, 31) << today;
}

void TestMainWindow::filed_notShownOffersToShowIt()
{
    QFETCH(QStringList, tags);
    QFETCH(QDate, date);
    QFETCH(bool, byKey);
    QFETCH(QStringList, listed);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    const TagId invoices = addTag(QStringLiteral("Invoices"));
    const DocumentId shown = fileDocument(today, QStringLiteral("Phone bill"), {invoices});
    // Bank sorts before Home: the tag added is the dialog's first, not the first by name.
    QList<TagId> tagIds;
    // Reuses the id of the tag that exists already and creates the others, in the order of the row
    // and not sorted.
    for (const QString &tag : std::as_const(tags))
        tagIds << (tag == QLatin1String("Invoices") ? invoices : addTag(tag));
    MainWindow &w = open();
    QVERIFY(showActive(w));
    addToFilter(w, QStringLiteral("Invoices"));
    DocumentId filed = 0;
    m_fixture->windows.onDocument = [&](QWidget *, const DocumentRequest &) {
        filed = fileDocument(date, QStringLiteral("Electricity bill"), tagIds);
        return QList<FiledDocument>{{filed, date, QStringLiteral("Electricity bill"), 3, tags}};
    };

    control<QAction>(w, "newAction")->trigger();

    // The new document is filed but not found, and the filter has not been changed on its own; the
    // button has to be pressed for that.
    QCOMPARE(resultIds(w), QList<DocumentId>{shown});
    auto *button = control<QPushButton>(w, "showFiledButton");
    QVERIFY(button->isVisible());
    // The status bar now holds both the message and the button, so it is checked that they fit
    // beside each other.
    const QStringList problems = layoutProblems(w.statusBar());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    QVERIFY(control<QLabel>(w, "statusText")->toolTip().endsWith(QStringLiteral("The filter does not show it.")));

    if (byKey)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::AltModifier);
    else
        button->click();

    // A button's access key clicks it the way the eye can follow: a moment later.
    QTRY_VERIFY(!button->isVisible());
    QCOMPARE(listedTags(w), listed);
    QCOMPARE(control<QDateEdit>(w, "fromDate")->date(), from);
    QCOMPARE(control<QDateEdit>(w, "toDate")->date(), to);
    QVERIFY(!control<QCheckBox>(w, "allDates")->isChecked());
    // The document found before is still there: the filter was widened and not replaced.
    QVERIFY(resultIds(w).contains(shown));
    QCOMPARE(selectedId(), filed);
    // The focus moves to the results, so that Enter and the arrow keys work on the selected
    // document at once.
    QCOMPARE(QApplication::focusWidget(), control<QTableView>(w, "resultsView"));
    // The changed filter is kept as every searched filter is.
    const SavedFilter saved = m_fixture->settings.filter();
    QCOMPARE(saved.from, std::optional<QDate>(from));
    QCOMPARE(saved.to, std::optional<QDate>(to));
    QCOMPARE(saved.tags.size(), listed.size());
    QVERIFY(m_fixture->messages.shown.isEmpty());
}

void TestMainWindow::filed_messageNamesWhatWasFiled_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("saves");
    QTest::addColumn<int>("pages"); // -1: not known
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<QString>("message");
    const QStringList two{"Bills", "Home"};
    QTest::newRow("pages and tags") << "en_US" << 1 << 3 << two
                                    << R"(Filed "Electricity bill" (06/18/2026, 3 pages, tags: Bills, Home))";
    // The singular forms for one page and one tag. When the number of pages is not known, that
    // part is left out together with its comma.
    QTest::newRow("one page, one tag") << "en_US" << 1 << 1 << QStringList{"Bills"}
                                       << R"(Filed "Electricity bill" (06/18/2026, 1 page, tag: Bills))";
    QTest::newRow("pages not known") << "en_US" << 1 << -1 << two
                                     << R"(Filed "Electricity bill" (06/18/2026, tags: Bills, Home))";
    QTest::newRow("three saves")
        << "en_US" << 3 << 3 << two
        << R"(Filed 3 documents; the last: "Electricity bill" (06/18/2026, 3 pages, tags: Bills, Home))";
    QTest::newRow("German date") << "de_DE" << 1 << 3 << two
                                 << R"(Filed "Electricity bill" (18.06.2026, 3 pages, tags: Bills, Home))";
    QTest::newRow("British date") << "en_GB" << 1 << 3 << two
                                  << R"(Filed "Electricity bill" (18/06/2026, 3 pages, tags: Bills, Home))";
    QTest::newRow("nothing filed") << "en_US" << 0 << 3 << two << QString();
}

void TestMainWindow::filed_messageNamesWhatWasFiled()
{
    QFETCH(QString, locale);
    QFETCH(int, saves);
    QFETCH(int, pages);
    QFETCH(QStringList, tags);
    QFETCH(QString, message);
    // Set before the window opens; the rows expect the date in the order and with the separators
    // of this locale.
    QLocale::setDefault(QLocale(locale));
    const DocumentId id = fileOneDocument();
    MainWindow &w = *m_window;
    m_fixture->windows.onDocument = [&](QWidget *, const DocumentRequest &) {
        // The dialog's account, whatever the archive holds: the status bar repeats it.
        const FiledDocument filed{id, QDate(2026, 6, 18), QStringLiteral("Electricity bill"),
                                  pages < 0 ? std::nullopt : std::optional<int>(pages), tags};
        // Repeats the same entry as many times as the row says. With 0 the list is empty, as after
        // a cancelled dialog, and neither a message nor a selection may follow.
        return QList<FiledDocument>(saves, filed);
    };

    control<QAction>(w, "newAction")->trigger();

    const auto *status = control<QLabel>(w, "statusText");
    QCOMPARE(status->toolTip(), message);
    // The visible text may be shortened, which shows in the ellipsis at its end; the tooltip is
    // the full text in both cases.
    QVERIFY(status->text() == message || status->text().endsWith(QChar(0x2026)));
    QVERIFY(w.statusBar()->isAncestorOf(status));
    QCOMPARE(selectedId(), saves > 0 ? id : 0);
}

void TestMainWindow::filed_longMessageElides()
{
    const DocumentId id = fileOneDocument();
    MainWindow &w = *m_window;
    QVERIFY(showActive(w));
    const int widthBefore = w.width();
    // Taken before the long message, as a label asks for the width of its whole text by default
    // and would raise the window's least width with it.
    const int leastBefore = w.minimumSizeHint().width();
    // 24 characters repeated 20 times, 480 in all, too long for the label, so the shortening has
    // to happen.
    const QString description = QStringLiteral("A very long description ").repeated(20);
    m_fixture->windows.onDocument = [&](QWidget *, const DocumentRequest &) {
        return QList<FiledDocument>{{id, today, description, 1, {"Invoices"}}};
    };

    control<QAction>(w, "newAction")->trigger();

    const auto *status = control<QLabel>(w, "statusText");
    QVERIFY(status->toolTip().contains(description));
    // Waits, since the label is shortened for its final width and may get that width some events
    // later.
    QTRY_VERIFY(status->text().endsWith(QChar(0x2026)));
    QVERIFY(status->fontMetrics().horizontalAdvance(status->text()) <= status->contentsRect().width());
    // Neither the least width nor the actual one has changed, so a long description cannot make
    // the window grow.
    QCOMPARE(w.minimumSizeHint().width(), leastBefore);
    QCOMPARE(w.width(), widthBefore);
}

void TestMainWindow::picker_enterFromTheKeyboardAddsTheTag_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // The two keys have different codes in Qt, and the one on the keypad arrives with a modifier;
    // code that tests for Key_Return alone would miss the second row.
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
}

void TestMainWindow::picker_enterFromTheKeyboardAddsTheTag()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    const TagId invoices = addTag(QStringLiteral("Invoices"));
    const DocumentId filed = fileDocument(today, QStringLiteral("Phone bill"), {invoices});
    MainWindow &w = open();
    QVERIFY(showActive(w));
    auto *picker = control<QComboBox>(w, "tagPicker");
    QCOMPARE(QApplication::focusWidget(), picker);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Invoices"));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QCOMPARE(listedTags(w), QStringList{QStringLiteral("Invoices")});
    QCOMPARE(resultIds(w), QList<DocumentId>{filed});
    // The field is empty again and keeps the focus, so the next tag can be typed without touching
    // the mouse.
    QCOMPARE(picker->currentText(), QString());
    QCOMPARE(QApplication::focusWidget(), picker);
    QVERIFY(m_fixture->messages.shown.isEmpty());
}

void TestMainWindow::actions_withoutSelectionDoNothing_data()
{
    QTest::addColumn<QString>("action"); // a toolbar action, or "Enter"
    QTest::addColumn<bool>("withResults");
    // Five ways to act on a document, each with an empty list and with a row that is not selected,
    // which makes ten rows.
    for (const char *action : {"editAction", "deleteAction", "locateAction", "openAction", "Enter"}) {
        QTest::addRow("%s, empty results", action) << action << false;
        QTest::addRow("%s, nothing selected", action) << action << true;
    }
}

void TestMainWindow::actions_withoutSelectionDoNothing()
{
    QFETCH(QString, action);
    QFETCH(bool, withResults);
    const DocumentId id = fileOneDocument();
    MainWindow &w = *m_window;
    // Taking the one tag out of the filter empties the results; the comparison after it confirms
    // the starting point of the row.
    if (!withResults)
        removeListedTag(w, 0); // nothing listed, nothing found
    QCOMPARE(resultIds(w).size(), withResults ? 1 : 0);
    m_fixture->messages.answers.enqueue(Messages::Answer::Yes);

    if (action == QLatin1String("Enter")) {
        QVERIFY(showActive(w));
        auto *results = control<QTableView>(w, "resultsView");
        results->setFocus();
        // Cleared after the focus has moved, so the key meets a focused list without a selection,
        // whatever moving the focus may have done.
        results->clearSelection();
        QCOMPARE(QApplication::focusWidget(), results);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    } else {
        control<QAction>(w, qPrintable(action))->trigger();
    }

    QVERIFY(m_fixture->windows.calls.isEmpty());
    QVERIFY(m_fixture->messages.shown.isEmpty());
    QVERIFY(m_fixture->desktop.openedFiles.isEmpty());
    QVERIFY(m_fixture->desktop.shownFiles.isEmpty());
    // The document is still in the archive, which matters most for the delete action.
    QVERIFY(archive().document(id));
}

void TestMainWindow::actions_onARowDeletedSinceTheSearch_data()
{
    QTest::addColumn<QString>("action"); // a toolbar action, or "Enter"
    QTest::addColumn<bool>("opensTheDialog"); // which meets the deleted document itself; else a message
    // The dialog is expected to handle the missing document itself, so the window opens it as
    // usual; the other three have nothing to show and need a message.
    QTest::newRow("Edit") << "editAction" << true;
    QTest::newRow("Enter") << "Enter" << true;
    QTest::newRow("Open") << "openAction" << false;
    QTest::newRow("Locate") << "locateAction" << false;
    QTest::newRow("Delete") << "deleteAction" << false;
}

void TestMainWindow::actions_onARowDeletedSinceTheSearch()
{
    QFETCH(QString, action);
    QFETCH(bool, opensTheDialog);
    const TagId invoices = addTag(QStringLiteral("Invoices"));
    const DocumentId id = fileDocument(today, QStringLiteral("Phone bill"), {invoices});
    // The index answers the window's search: the list holds the link and reads the row when shown.
    QVERIFY(archive().waitForSearchIndex());
    MainWindow &w = open();
    addToFilter(w, QStringLiteral("Invoices"));
    // Another Filora deletes it; its PDF stays, remembered as deleted.
    QVERIFY(Archive::open(archive().dataFolder())->deleteDocument(id));
    // The row stays in the list, but reading it finds nothing: the id shown is 0 and the
    // description empty.
    QCOMPARE(resultIds(w), QList<DocumentId>{0});
    QCOMPARE(resultTexts(w, 1), QStringList{QString()});
    selectResult(w, 0);
    // Collects the ids the dialog is asked to edit; an empty list at the end would mean it was not
    // opened.
    QList<std::optional<DocumentId>> edited;
    m_fixture->windows.onDocument = [&](QWidget *, const DocumentRequest &request) {
        edited << request.edit;
        return QList<FiledDocument>();
    };

    if (action == QLatin1String("Enter")) {
        QVERIFY(showActive(w));
        auto *results = control<QTableView>(w, "resultsView");
        results->setFocus();
        QCOMPARE(QApplication::focusWidget(), results);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    } else {
        control<QAction>(w, qPrintable(action))->trigger();
    }

    if (opensTheDialog) {
        // The request carries the document's real id although the row now shows 0, so the link
        // kept from the search is what the action works with.
        QCOMPARE(edited, QList<std::optional<DocumentId>>{id});
        QVERIFY(m_fixture->messages.shown.isEmpty());
    } else {
        QVERIFY(m_fixture->windows.calls.isEmpty());
        // The message contains the id, the one thing still known about the document.
        const QString notFound =
            QStringLiteral("Cannot find record: %1. Another program may have deleted this document.").arg(id);
        QCOMPARE(m_fixture->messages.texts(), QStringList{notFound});
    }
    QVERIFY(m_fixture->desktop.openedFiles.isEmpty());
    QVERIFY(m_fixture->desktop.shownFiles.isEmpty());
    QVERIFY(m_fixture->sink.reports.isEmpty());
}

void TestMainWindow::edit_showsTheDocumentDialogOnTheDocument()
{
    const DocumentId id = fileOneDocument();
    MainWindow &w = *m_window;
    selectResult(w, 0);
    m_fixture->windows.onDocument = [&](QWidget *, const DocumentRequest &request) {
        [&] { QCOMPARE(request.edit, std::optional<DocumentId>(id)); }();
        // Keeps the tags the document has and adds a new one, so that the change touches both the
        // results and the picker.
        const QList<TagId> tags = archive().tagsOf(id) << addTag(QStringLiteral("Mobile"));
        const Outcome<void> changed =
            archive().updateDocument(id, DocumentDraft{today, QStringLiteral("Mobile phone bill"), tags, QString()});
        // Returns nothing filed when the update fails; the comparison of the description after the
        // action then fails and shows it.
        if (!changed)
            return QList<FiledDocument>();
        return QList<FiledDocument>{
            {id, today, QStringLiteral("Mobile phone bill"), std::nullopt, {"Invoices", "Mobile"}}};
    };

    control<QAction>(w, "editAction")->trigger();

    QCOMPARE(m_fixture->windows.calls, QStringList{"DocumentDialog"});
    // Column 1 holds the description. The new text can come only from reading the document again
    // after the dialog.
    QCOMPARE(resultTexts(w, 1), QStringList{"Mobile phone bill"});
    QVERIFY(control<QComboBox>(w, "tagPicker")->findText(QStringLiteral("Mobile")) >= 0);
}

void TestMainWindow::open_asksTheDesktop()
{
    const DocumentId id = fileOneDocument();
    selectResult(*m_window, 0);

    control<QAction>(*m_window, "openAction")->trigger();

    // One file, by its path in the archive; a second request or another file would fail the
    // comparison.
    QCOMPARE(m_fixture->desktop.openedFiles, QStringList{storedPdf(archive(), id)});
    QVERIFY(m_fixture->messages.shown.isEmpty());
}

void TestMainWindow::locate_showsTheFile()
{
    const DocumentId id = fileOneDocument();
    selectResult(*m_window, 0);

    control<QAction>(*m_window, "locateAction")->trigger();

    // A list of lists: one request, which names one file.
    QCOMPARE(m_fixture->desktop.shownFiles, QList<QStringList>{{storedPdf(archive(), id)}});
    QVERIFY(m_fixture->messages.shown.isEmpty());
    // The busy cursor set for the time of a desktop request has to be taken back, or it would stay
    // over the whole program.
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestMainWindow::locate_missingFileIsReported()
{
    const DocumentId id = fileOneDocument();
    // Asked for before the file is removed, so the expected path in the message is known without
    // relying on the window.
    const QString pdf = storedPdf(archive(), id);
    QVERIFY(QFile::remove(pdf));
    selectResult(*m_window, 0);

    control<QAction>(*m_window, "locateAction")->trigger();

    // The desktop is not asked about a file that is not there; the window says so itself and gives
    // the full path.
    QVERIFY(m_fixture->desktop.shownFiles.isEmpty());
    QCOMPARE(m_fixture->messages.shown.size(), 1);
    const RecordingMessages::Shown &shown = m_fixture->messages.shown.first();
    QCOMPARE(shown.icon, Messages::Icon::Information);
    QCOMPARE(shown.title, QStringLiteral("Error"));
    QCOMPARE(shown.text, QStringLiteral("Cannot find file: ") + QDir::toNativeSeparators(pdf));
    QVERIFY(shown.text.endsWith(QStringLiteral("scanned_files/0909/") + archive().document(id)->fileName));
}

void TestMainWindow::desktopFailureIsSaid_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("text"); // the message's first line; the file's path follows
    QTest::newRow("Open") << "openAction" << "No program on this computer could open the PDF file:";
    QTest::newRow("Locate") << "locateAction" << "No file manager on this computer could show the file:";
}

void TestMainWindow::desktopFailureIsSaid()
{
    QFETCH(QString, action);
    QFETCH(QString, text);
    const DocumentId id = fileOneDocument();
    const QString pdf = storedPdf(archive(), id);
    selectResult(*m_window, 0);
    m_fixture->desktop.fails = true;
    // Starts as true, so that the check fails also when no message is shown and the callback below
    // never runs.
    bool busyWhileShown = true;
    m_fixture->messages.onShow = [&](const RecordingMessages::Shown &) {
        // Read while the message is up: a busy cursor over a message waiting for an answer would
        // look as if the program were still working.
        busyWhileShown = QGuiApplication::overrideCursor() != nullptr;
    };

    control<QAction>(*m_window, qPrintable(action))->trigger();

    // Adds both lists, as the row decides which of the two is used; either way the desktop is
    // asked once and not again after the failure.
    QCOMPARE(m_fixture->desktop.openedFiles.size() + m_fixture->desktop.shownFiles.size(), 1);
    QCOMPARE(m_fixture->messages.shown.size(), 1);
    const RecordingMessages::Shown &shown = m_fixture->messages.shown.first();
    QCOMPARE(shown.buttons, Messages::Buttons::Ok);
    QCOMPARE(shown.title, QStringLiteral("Filora"));
    QCOMPARE(shown.text, text + QStringLiteral("\r\n") + QDir::toNativeSeparators(pdf));
    QVERIFY(!busyWhileShown);
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY(m_fixture->sink.reports.isEmpty());
}

void TestMainWindow::storedNamesOutsideTheDataFolderAreRefused_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("action");
    // The ways a stored folder and name can lead out of their place: a step up in the folder, in
    // the name or at the folder's end, a step up written with a backslash, and an empty half. Both
    // actions are tried with all six, which makes twelve rows.
    const QList<QPair<QString, QString>> names{
        {"..", "db.mdb"}, {"0909", "../../db.mdb"}, {"0909/..", "x.pdf"}, {"0909", "..\\x.pdf"}, {"0909", ""}, {"", "x.pdf"}};
    for (const auto &[folder, fileName] : names) {
        for (const char *action : {"openAction", "locateAction"})
            QTest::addRow("%s: \"%s\" \"%s\"", action, qPrintable(folder), qPrintable(fileName))
                << folder << fileName << action;
    }
}

void TestMainWindow::storedNamesOutsideTheDataFolderAreRefused()
{
    QFETCH(QString, folder);
    QFETCH(QString, fileName);
    QFETCH(QString, action);
    const TagId invoices = addTag(QStringLiteral("Invoices"));
    const DocumentId id = fileDocument(today, QStringLiteral("Odd"), {invoices});
    // Names the archive never writes: another program's, or a damaged row.
    archive().database().execute(QStringLiteral("UPDATE scans SET location = ?, fname = ? WHERE link = ?"),
                                 {folder, fileName, id});
    // Asks the archive directly, to have the wording the window should pass on.
    const Outcome<QString> refused = archive().pdfPath(*archive().document(id));
    QVERIFY(!refused);
    MainWindow &w = open();
    addToFilter(w, QStringLiteral("Invoices"));
    selectResult(w, 0);

    control<QAction>(w, qPrintable(action))->trigger();

    // The desktop gets neither request, so the refusal comes before anything is opened or shown.
    QVERIFY(m_fixture->desktop.openedFiles.isEmpty());
    QVERIFY(m_fixture->desktop.shownFiles.isEmpty());
    QCOMPARE(m_fixture->messages.shown.size(), 1);
    QCOMPARE(m_fixture->messages.shown.first().title, QStringLiteral("Error"));
    QCOMPARE(m_fixture->messages.shown.first().icon, Messages::Icon::Information);
    QCOMPARE(m_fixture->messages.shown.first().text, refused.problem().message);
    // The comparison above would also hold for two empty texts; this makes sure the user is told
    // something.
    QVERIFY(!refused.problem().message.isEmpty());
}

void TestMainWindow::doubleClick_data()
{
    QTest::addColumn<QString>("stored"); // "-" for no element at all
    QTest::addColumn<bool>("byEnter");
    QTest::addColumn<QString>("done"); // "edit", "open" or "locate"
    const QList<QPair<const char *, const char *>> rows{
        {"-", "edit"}, {"", "edit"}, {"Edit", "edit"}, {"Open", "open"}, {"Locate", "locate"}, {"Print", "edit"}};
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
        m_fixture->settings.setValue(Settings::Key::DoubleClick, stored);
    const DocumentId id = fileOneDocument();
    MainWindow &w = *m_window;
    QVERIFY(showActive(w));
    auto *results = control<QTableView>(w, "resultsView");

    if (byEnter) {
        results->setFocus();
        // Selected after the focus has moved, and the focus is checked again, since the key goes
        // to whichever control has it.
        selectResult(w, 0);
        QCOMPARE(QApplication::focusWidget(), results);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    } else {
        // visualRect() is in the viewport's coordinates, so the clicks below go to the viewport
        // and not to the table, whose header would shift them.
        const QPoint row = results->visualRect(results->model()->index(0, 1)).center();
        // A real double click starts with a single one, which selects the row the action then
        // works on.
        QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, row);
        QTest::mouseDClick(results->viewport(), Qt::LeftButton, {}, row);
    }

    const QString pdf = storedPdf(archive(), id);
    // All three effects are compared, so exactly the one named by the row has happened.
    QCOMPARE(m_fixture->windows.calls, done == QLatin1String("edit") ? QStringList{"DocumentDialog"} : QStringList());
    QCOMPARE(m_fixture->desktop.openedFiles, done == QLatin1String("open") ? QStringList{pdf} : QStringList());
    QCOMPARE(m_fixture->desktop.shownFiles, done == QLatin1String("locate") ? QList<QStringList>{{pdf}} : QList<QStringList>());
}

void TestMainWindow::delete_answeredNoKeepsEverything()
{
    const DocumentId id = fileOneDocument();
    selectResult(*m_window, 0);

    // Cancelled.
    control<QAction>(*m_window, "deleteAction")->trigger();

    // No choice was queued for this message, which counts as a cancelled question.
    QCOMPARE(m_fixture->messages.shown.size(), 1);
    const RecordingMessages::Shown &shown = m_fixture->messages.shown.first();
    QCOMPARE(shown.icon, Messages::Icon::Question);
    QCOMPARE(shown.title, QStringLiteral("IMPORTANT !"));
    // The question names the document by its date, in the locale's short form, and its
    // description, so the user sees what would be deleted.
    QCOMPARE(shown.text, QStringLiteral("Are you sure you want to continue? There is NO UNDO !\r\n")
                             + QLocale().toString(today, QLocale::ShortFormat) + QStringLiteral(" - Phone bill"));
    // Keeping the PDF comes first, the default.
    QCOMPARE(shown.choices.size(), 2);
    QVERIFY(shown.choices.at(0).startsWith(QStringLiteral("Delete, &keep the PDF file")));
    // Checks the document's row and the row that ties it to its tag, as a half-done deletion could
    // lose just one of them.
    QCOMPARE(rowsOf(archive(), QStringLiteral("scans"), QStringLiteral("link"), id), 1);
    QCOMPARE(rowsOf(archive(), QStringLiteral("tagged"), QStringLiteral("scan"), id), 1);
    QCOMPARE(resultIds(*m_window), QList<DocumentId>{id});
}

void TestMainWindow::delete_answeredYesRemovesTheRows()
{
    const TagId invoices = addTag(QStringLiteral("Invoices"));
    const DocumentId id = fileDocument(today, QStringLiteral("Phone bill"), {invoices});
    // A day older, so it is listed first and the document to delete is in the second row. A
    // deletion that took the first row would be noticed.
    const DocumentId kept = fileDocument(today.addDays(-1), QStringLiteral("Water bill"), {invoices});
    const QString pdf = storedPdf(archive(), id);
    addToFilter(open(), QStringLiteral("Invoices"));
    QCOMPARE(resultIds(*m_window), QList<DocumentId>({kept, id}));
    selectResult(*m_window, 1);
    // Choice 0 is the first button, the one that deletes the document and keeps its PDF.
    m_fixture->messages.choices.enqueue(0);

    control<QAction>(*m_window, "deleteAction")->trigger();

    // The question names the selected document, not the first row.
    QCOMPARE(m_fixture->messages.shown.size(), 1);
    QVERIFY(m_fixture->messages.shown.first().text.endsWith(
        QStringLiteral("\r\n") + QLocale().toString(today, QLocale::ShortFormat) + QStringLiteral(" - Phone bill")));

    QCOMPARE(rowsOf(archive(), QStringLiteral("scans"), QStringLiteral("link"), id), 0);
    // The link to the tag is gone with the document, while that of the other document is still
    // there.
    QCOMPARE(rowsOf(archive(), QStringLiteral("tagged"), QStringLiteral("scan"), id), 0);
    QCOMPARE(rowsOf(archive(), QStringLiteral("tagged"), QStringLiteral("scan"), kept), 1);
    QCOMPARE(resultIds(*m_window), QList<DocumentId>{kept});
    QVERIFY(QFileInfo::exists(pdf)); // the PDF stays on disk
}

void TestMainWindow::archiveCheck_startsOnlyOnceTheWindowShows()
{
    // A PDF that no document names gives the check something to ask about, so its end can be seen
    // in a message.
    writePdf(archive().dataFolder() + QStringLiteral("/scanned_files/0126/stray.pdf"));
    // Built directly instead of through open(), so that nothing but the constructor has run when
    // the events below are processed.
    m_window = std::make_unique<MainWindow>(archive(), m_fixture->settings, m_fixture->seams());
    MainWindow &w = *m_window;
    // Connected before the window is shown, as the signal could otherwise come and go unseen.
    QSignalSpy checked(&w, &MainWindow::archiveCheckFinished);

    // A check started already would either still run or have posted its end, which the second
    // round of events would deliver.
    QCoreApplication::processEvents();
    QCOMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(checked.size(), 0);
    QVERIFY(m_fixture->messages.shown.isEmpty());

    QVERIFY(showActive(w));
    // Returns as soon as the signal arrives and false after a time limit, so the test takes no
    // longer than the check does.
    QVERIFY(checked.wait());
    QCOMPARE(m_fixture->messages.shown.size(), 1);
    QCOMPARE(m_fixture->messages.shown.first().buttons, Messages::Buttons::YesNo);
}

void TestMainWindow::archiveCheck_closingStopsItsWaitForAnotherProgramsWrite()
{
    writePdf(archive().dataFolder() + QStringLiteral("/scanned_files/0126/stray.pdf"));
    // Takes the lock before the window opens, so the check that starts once it shows finds the
    // database locked from the beginning.
    HeldWrite other(QDir(archive().dataFolder()).filePath(QLatin1String(Archive::databaseFileName)));
    MainWindow &w = open();
    QVERIFY(showActive(w));
    // The first check runs, and waits for the other program's write to end.
    QTRY_VERIFY(QThreadPool::globalInstance()->activeThreadCount() > 0);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::AltModifier);
    QVERIFY(!w.isVisible());
    // True means the four seconds had not run out yet. Had the closing waited for the check, and
    // the check for the write, the write would have ended on its own and this would be false.
    QVERIFY(other.release()); // the window closed while the other program still wrote
    QVERIFY(m_fixture->messages.shown.isEmpty());
    QVERIFY(m_fixture->sink.reports.isEmpty());
}

void TestMainWindow::archiveCheck_offersUnfiledAndListsMissing_data()
{
    QTest::addColumn<bool>("fileThem");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

void TestMainWindow::archiveCheck_offersUnfiledAndListsMissing()
{
    QFETCH(bool, fileThem);
    const TagId bank = addTag(QStringLiteral("Bank"));
    fileDocument(today, QStringLiteral("Statement"), {bank});
    const DocumentId lost = fileDocument(QDate(2009, 8, 3), QStringLiteral("Tax return"), {bank});
    // A copy from before the check, for the date and the file name that the message has to
    // contain.
    const Document lostDocument = *archive().document(lost);
    QVERIFY(QFile::remove(storedPdf(archive(), lost)));
    const QString stray = archive().dataFolder() + QStringLiteral("/scanned_files/0126/stray.pdf");
    writePdf(stray);
    // Answered in the order of the messages: first Ok to the list of missing files, then Yes or No
    // to the question about the stray one.
    m_fixture->messages.answers << Messages::Answer::Ok << (fileThem ? Messages::Answer::Yes : Messages::Answer::No);
    bool filedInTurn = false;
    m_fixture->windows.onDocument = [&](QWidget *parent, const DocumentRequest &request) {
        // Read when the dialog opens: it belongs to the main window, asks for a new document and
        // comes after both messages.
        filedInTurn = parent == m_window.get() && !request.edit && m_fixture->messages.shown.size() == 2;
        return QList<FiledDocument>{{0, today, QStringLiteral("Stray"), std::nullopt, {"Bank"}}};
    };
    MainWindow &w = open();
    QSignalSpy checked(&w, &MainWindow::archiveCheckFinished);

    QVERIFY(showActive(w));
    QVERIFY(checked.wait());

    QCOMPARE(m_fixture->messages.shown.size(), 2);
    const RecordingMessages::Shown &missing = m_fixture->messages.shown.at(0);
    QCOMPARE(missing.icon, Messages::Icon::Information);
    QCOMPARE(missing.buttons, Messages::Buttons::Ok);
    // The heading and one line for the one missing document; the document whose PDF is there must
    // not be listed.
    const QStringList lines = missing.text.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.first(), QStringLiteral("The PDF files of these documents are missing:"));
    QVERIFY2(lines.at(1).contains(QLocale().toString(lostDocument.date, QLocale::ShortFormat)), qPrintable(lines.at(1)));
    QVERIFY2(lines.at(1).contains(QStringLiteral("Tax return")), qPrintable(lines.at(1)));
    QVERIFY2(lines.at(1).contains(lostDocument.fileName), qPrintable(lines.at(1)));
    const RecordingMessages::Shown &question = m_fixture->messages.shown.at(1);
    QCOMPARE(question.buttons, Messages::Buttons::YesNo);
    QCOMPARE(question.text, QStringLiteral("Filora found a PDF file in the archive that no document names. Do you "
                                           "want to file it now?"));
    if (fileThem) {
        QCOMPARE(m_fixture->windows.calls, QStringList{"DocumentDialog"});
        // Compared in canonical form, as the check may spell the path differently from the test,
        // for instance through a link.
        QCOMPARE(canonical(m_fixture->windows.documentRequests.first().unfiledPdf), canonical(stray));
        QVERIFY(filedInTurn);
        const QString status = control<QLabel>(w, "statusText")->toolTip();
        // Compares the start alone, because the message may go on with a note that the filter does
        // not show the document. The number of pages is not known here and is left out.
        QVERIFY2(status.startsWith(QStringLiteral(R"(Filed "Stray" (09/23/2009, tag: Bank))")), qPrintable(status));
    } else {
        QVERIFY(m_fixture->windows.calls.isEmpty());
        QVERIFY(control<QLabel>(w, "statusText")->toolTip().isEmpty());
    }
    QVERIFY(QFileInfo::exists(stray));
    QVERIFY(m_fixture->sink.reports.isEmpty());
}

void TestMainWindow::archiveCheck_commandOpensTheCheckWindow()
{
    fileDocument(today, QStringLiteral("Statement"), {addTag(QStringLiteral("Bank"))});
    MainWindow &w = open();
    QSignalSpy checked(&w, &MainWindow::archiveCheckFinished);
    QVERIFY(showActive(w));
    // The check after the start has to end first; its messages and its signal would otherwise mix
    // with what the command does.
    QVERIFY(checked.wait());
    QVERIFY(m_fixture->messages.shown.isEmpty()); // the pass after the start finds nothing and says nothing
    // What the check window files shows in the main window once it closes.
    m_fixture->windows.onArchiveCheck = [&](QWidget *parent) {
        // Stands in the callback directly, as this one returns nothing and QCOMPARE may leave it
        // by a plain return.
        QCOMPARE(parent, &w);
        addTag(QStringLiteral("Adopted"));
    };

    chooseFromMaintenanceMenu("checkArchiveAction");

    QCOMPARE(m_fixture->windows.calls, QStringList{"ArchiveCheckWindow"});
    QVERIFY(control<QComboBox>(w, "tagPicker")->findText(QStringLiteral("Adopted")) >= 0);
    QVERIFY(m_fixture->messages.shown.isEmpty());
    // Still the one signal from the start, so the command did not make the main window check a
    // second time.
    QCOMPARE(checked.size(), 1); // the window runs its own check
    QVERIFY(m_fixture->sink.reports.isEmpty());
}

void TestMainWindow::archiveCheck_failureIsReportedAndEndsNothing()
{
    // The check opens the database anew, and refuses one without its counter table; the window's
    // own connection goes on without it.
    archive().database().execute(QStringLiteral("DROP TABLE comp"), {});
    MainWindow &w = open();
    QSignalSpy checked(&w, &MainWindow::archiveCheckFinished);
    QVERIFY(showActive(w));
    // The signal comes after a failed check too, so whoever waits for the end is not left waiting.
    QVERIFY(checked.wait());

    // The failure goes into a report and not into a message to the user, who did not ask for this
    // check; the window stays open.
    QCOMPARE(m_fixture->sink.reports.size(), 1);
    QVERIFY(m_fixture->sink.reports.first().contains(QStringLiteral("Module: frmMain\r\nProcedure: CheckArchive\r\n")));
    QVERIFY(m_fixture->sink.lastMessages.isEmpty());
    QVERIFY(w.isVisible());
    QVERIFY(m_fixture->messages.shown.isEmpty());
}

void TestMainWindow::backUp_intoTheChosenFolder_data()
{
    QTest::addColumn<QString>("folder"); // under the test's folder; "@data" the data folder, empty a cancelled picker
    QTest::addColumn<QString>("says");
    QTest::newRow("a new folder") << "backup" << "The archive is backed up in";
    QTest::newRow("inside the data folder") << "@data/backup" << "lies inside the data folder";
    QTest::newRow("picker cancelled") << "" << "";
}

void TestMainWindow::backUp_intoTheChosenFolder()
{
    QFETCH(QString, folder);
    QFETCH(QString, says);
    fileDocument(today, QStringLiteral("Statement"), {addTag(QStringLiteral("Bank"))});
    MainWindow &w = open();
    QSignalSpy checked(&w, &MainWindow::archiveCheckFinished);
    QVERIFY(showActive(w));
    // Lets the check after the start finish, so the one message counted below is the backup's.
    QVERIFY(checked.wait());
    // Turns the row's folder into a path: "@data" has five characters, so "@data/backup" becomes
    // the data folder followed by "/backup". An empty entry stays an empty path, the picker's
    // answer when it is cancelled.
    const QString target = folder.isEmpty() ? QString()
        : folder.startsWith(QLatin1String("@data")) ? archive().dataFolder() + folder.mid(5)
                                                   : QDir(m_fixture->root()).filePath(folder);
    m_fixture->picker.answers.enqueue(target);

    chooseFromMaintenanceMenu("backUpAction");

    QCOMPARE(m_fixture->picker.titles, QStringList{"Back up the archive into"});
    QVERIFY(m_fixture->sink.reports.isEmpty());
    if (says.isEmpty()) {
        QVERIFY(m_fixture->messages.shown.isEmpty());
        return;
    }
    QCOMPARE(m_fixture->messages.shown.size(), 1);
    QVERIFY2(m_fixture->messages.shown.first().text.contains(says), qPrintable(m_fixture->messages.shown.first().text));
    // Also run for the refused folder, where it has to fail: the window must not just complain but
    // also leave no backup there.
    const Outcome<VerifyReport> backup = verifyBackup(target);
    QCOMPARE(backup.ok(), folder == QLatin1String("backup"));
    if (backup)
        QCOMPARE(backup->verified, 2);
    QVERIFY(w.isVisible());
}

void TestMainWindow::backupReminder_offersABackupAfterAMonth_data()
{
    QTest::addColumn<int>("daysAgo"); // -1: never
    QTest::addColumn<bool>("offered");
    QTest::newRow("never backed up") << -1 << true;
    QTest::newRow("today") << 0 << false;
    // The limit lies between these two rows. Counted back from 2009-09-23, a backup of 2009-08-24
    // is 30 days old and brings no offer, and one of 2009-08-23 is 31 days old and does.
    QTest::newRow("30 days ago") << 30 << false;
    QTest::newRow("31 days ago") << 31 << true;
}

void TestMainWindow::backupReminder_offersABackupAfterAMonth()
{
    QFETCH(int, daysAgo);
    QFETCH(bool, offered);
    // For -1 nothing is stored, which is the state before a first backup.
    if (daysAgo >= 0)
        m_fixture->settings.setLastBackup(today.addDays(-daysAgo), m_fixture->root() + QStringLiteral("/backup"));
    MainWindow &w = open();
    QVERIFY(showActive(w));
    const QString status = control<QLabel>(w, "backupStatus")->text();
    QCOMPARE(status, daysAgo < 0
                         ? QStringLiteral("No backup yet")
                         : QStringLiteral("Last backup: ")
                             + today.addDays(-daysAgo).toString(QStringLiteral("MM/dd/yyyy")));
    // The date is shown in every row, but the button appears only where the backup is missing or
    // too old.
    QCOMPARE(control<QPushButton>(w, "backUpNowButton")->isVisible(), offered);
    QVERIFY(m_fixture->messages.shown.isEmpty()); // a reminder, never a question
}

void TestMainWindow::backupReminder_backUpNowUsesTheLastFolder()
{
    fileDocument(today, QStringLiteral("Statement"), {addTag(QStringLiteral("Bank"))});
    const QString target = m_fixture->root() + QStringLiteral("/backup");
    // Old enough for the button to show, and with a folder on record that it can use without
    // asking.
    m_fixture->settings.setLastBackup(today.addDays(-40), target);
    MainWindow &w = open();
    QSignalSpy checked(&w, &MainWindow::archiveCheckFinished);
    QVERIFY(showActive(w));
    QVERIFY(checked.wait());

    QTest::mouseClick(control<QPushButton>(w, "backUpNowButton"), Qt::LeftButton);

    // The picker was not opened, in contrast to the menu's command, which asks for a folder.
    QVERIFY(m_fixture->picker.titles.isEmpty());
    QCOMPARE(m_fixture->messages.shown.size(), 1);
    QVERIFY2(m_fixture->messages.shown.first().text.startsWith(QStringLiteral("The archive is backed up in")),
             qPrintable(m_fixture->messages.shown.first().text));
    QCOMPARE(verifyBackup(target)->verified, 2);
    // The new date is on record, so the button has gone and the status shows today, without the
    // window being opened again.
    QCOMPARE(m_fixture->settings.lastBackup(), today);
    QCOMPARE(m_fixture->settings.backupTarget(), target);
    QVERIFY(!control<QPushButton>(w, "backUpNowButton")->isVisible());
    QCOMPARE(control<QLabel>(w, "backupStatus")->text(),
             QStringLiteral("Last backup: ") + today.toString(QStringLiteral("MM/dd/yyyy")));
}

// Supplies main() with the application object that widgets need and runs the class above. The
// include after it brings in the code moc generates for a Q_OBJECT class defined in a source file,
// and has to follow the class.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
