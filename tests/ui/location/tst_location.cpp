/*
 * Works the dialog that asks where the data folder is through its fields, buttons and keys, then
 * checks what it left behind: the data folder, the preferences file, the password file,
 * archive.conf, the server's tables and the windows asked for. Each test row runs on a new
 * fixture, whose recorders stand in for message boxes, the folder picker, the desktop and the next
 * window. Tests of the whole start-up join a real Application to those recorders, so that OK leads
 * through a restart into the archive; in the others a restart is just noted. Answers to questions
 * have to be queued before OK is pressed, and the dialogs go before the fixture they were built
 * on.
 */
#include "app/Application.h"
#include "archive/Archive.h"
#include "archive/ServerPointer.h"
#include "core/CrashGuard.h"
#include "core/Failure.h"
#include "store/Database.h"
#include "store/PasswordFile.h"
#include "support/Engines.h"
#include "support/FileBytes.h"
#include "support/Fixture.h"
#include "support/LayoutCheck.h"
#include "support/SamplePdf.h"
#include "support/SmallDisk.h"
#include "support/WindowCheck.h"
#include "ui/common/Twips.h"
#include "ui/location/DataLocationDialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <optional>

using namespace filora;

namespace {

// Stands before the texts below because they are built from it: constants in one file are
// initialised from top to bottom.
const QString crlf = QStringLiteral("\r\n");

// Begins with a line break of its own. After a problem the dialog puts two more, so the expected
// text there, problem + crlf + crlf + explanation, has three breaks between the problem and the
// first sentence.
const QString explanation = crlf
    + QStringLiteral("The Filora database file and all scanned documents are stored in a single folder.") + crlf + crlf
    + QStringLiteral("In order to continue, you need to point Filora to that folder. ") + crlf + crlf
    + QStringLiteral("If this is the first time you are installing Filora then you will need to select option 1 and "
                     "create a new data folder. ")
    + crlf + crlf
    + QStringLiteral("If this is NOT your first installation and you already have a database file, then you need to "
                     "select option 2 and point Filora to the correct location. ")
    + crlf + crlf
    + QStringLiteral("If your office shares one archive on a database server, then select option 3.");
// Follows the explanation when the dialog opens without a problem; with a problem it is left out,
// as the rows of loading_data() show.
const QString subFolderNote =
    crlf + crlf + QStringLiteral("PLEASE NOTE! Filora will create sub folders to group all your scanned documents.");

// Compared whole in two places: as the message box text and as the problem the dialog is opened
// with again. A change of one word in the program has to be made here too.
const QString cannotFind = QStringLiteral("Filora cannot find or open your database file. If the file resides on a "
                                          "network drive please ensure that you are connected to that network drive.");

// Does nothing, since what counts is its address: firstRunCreatesDataFolder() puts it in as the
// SIGSEGV handler and later looks whether it is still there.
void markHandler(int) {}

// Counts visible dialogs and no others. A closed one with WA_DeleteOnClose is hidden at once but
// stays a top-level widget until the event loop deletes it, and would otherwise be counted beside
// its successor.
QList<DataLocationDialog *> openDialogs()
{
    QList<DataLocationDialog *> open;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<DataLocationDialog *>(w); dialog && dialog->isVisible())
            open << dialog;
    return open;
}

// As the program shows it: modeless, gone when closed.
DataLocationDialog *showDialog(Settings &settings, const Seams &seams, const QString &templatePath,
                               const QString &problem = {})
{
    // The dialog has no parent, so nobody else frees it: closing it does, and cleanup() deletes
    // those that a test leaves open. A caller that looks at it after the event loop has run needs
    // a QPointer.
    auto *dialog = new DataLocationDialog(settings, seams, templatePath, problem);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    return dialog;
}

// Finds a control by object name and type; a base class such as QWidget or QAbstractButton finds
// the derived ones as well. A wrong name ends the whole run through qFatal, because QVERIFY
// returns without a value and cannot stand in a function that returns one. Callers may therefore
// use the result without a null check.
template <class Control>
Control *control(QWidget *dialog, const char *name)
{
    auto *found = dialog->findChild<Control *>(QLatin1String(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

QString text(QWidget *dialog, const char *box)
{
    return control<QLineEdit>(dialog, box)->text();
}

// Sets the text directly, without key events or a change of focus. Tests that depend on typing or
// on the Tab order use typeOfficeArchive() instead.
void put(QWidget *dialog, const char *box, const QString &value)
{
    control<QLineEdit>(dialog, box)->setText(value);
}

// A left click at the middle of the button. The click is handled before this returns, so a test
// can check the results of OK on the next line, unlike after an access key.
void click(QWidget *dialog, const char *button)
{
    QTest::mouseClick(control<QAbstractButton>(dialog, button), Qt::LeftButton);
}

// The office archive's fields, as typed.
struct OfficeFields
{
    // The order of these members matters: passwordUserFields() and officeFieldsChecked() fill them
    // by position. The port is text so that it can be left empty.
    QString host;
    QString port;
    QString database;
    QString user;
    QString password;
    QString folder;
};

// Chooses the office archive by its access key, types its fields in turn with Tab between them, as
// a person does, and presses OK's access key.
void typeOfficeArchive(DataLocationDialog *dialog, const OfficeFields &fields)
{
    // A failing check in here returns from this function alone; the test that called it goes on,
    // and fails at its own checks as well.
    dialog->activateWindow();
    // Without an active window QApplication::focusWidget() is null, and the keys below would have
    // no receiver.
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::AltModifier);
    // The access key takes effect a moment later, so the focus has to arrive on the radio button
    // before the first Tab is counted from there.
    QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("serverOption"));
    for (const QString &value :
         {fields.host, fields.port, fields.database, fields.user, fields.password, fields.folder}) {
        // The list follows the dialog's Tab order from the radio button: host, port, database,
        // user, password, shared folder. An empty value sends no keys, so Tab just passes that
        // box; a field added to the dialog between these would shift all that follow.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), value);
    }
    // This returns before OK has acted, so callers wait with QTRY_ macros for the message or the
    // restart.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
}

// The test server as the password user reaches it through its socket.
ServerAddress passwordUserAddress(const QString &database)
{
    // The host is the folder of the server's socket, not a network name. That is why the dialog
    // takes the address for one that reaches the server from this computer only, and why tests
    // that get so far queue an answer to that question.
    const test::PostgresServer &server = test::PostgresServer::instance();
    QString error;
    return *ServerAddress::fromParts(
        {server.socketFolder(), server.port(), database, test::PostgresServer::passwordUserName()}, &error);
}

// The same parts as in passwordUserAddress(), as they would be typed. Both have to agree, since
// the tests compare the archive.conf made from these fields with the uri of that address.
OfficeFields passwordUserFields(const QString &database, const QString &password, const QString &folder)
{
    const test::PostgresServer &server = test::PostgresServer::instance();
    return {server.socketFolder(), QString::number(server.port()), database, test::PostgresServer::passwordUserName(),
            password, folder};
}

// Plain SQL as the server's superuser on one of its databases: the tables of schema public after
// the statement, sorted; "failed: ..." when the statement fails.
QStringList superuserSql(const QString &database, const QString &statement = {})
{
    QString error;
    const ServerAddress address = *ServerAddress::fromUri(test::PostgresServer::instance().uri(database), &error);
    const QString connection = QStringLiteral("superuser");
    QStringList result;
    {
        // The block ends before removeDatabase() is called, because Qt wants no QSqlDatabase or
        // QSqlQuery left on a connection when it is removed; otherwise it warns and the open query
        // stops working.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        db.setHostName(address.host);
        db.setPort(address.port);
        db.setDatabaseName(database);
        db.setUserName(address.user);
        QSqlQuery query(db);
        // Each step runs only if the one before it succeeded: open, then the statement if there is
        // one, then the list of tables. Without a statement this just lists, which the tests use
        // to compare a database before and after.
        if (!db.open() || (!statement.isEmpty() && !query.exec(statement))
            || !query.exec(QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = 'public' ORDER BY 1")))
            result << QStringLiteral("failed: ") + query.lastError().text() + db.lastError().text();
        // After a failure the query has no rows, so the list holds the one "failed: ..." entry and
        // a comparison with table names shows the server's error text.
        while (query.next())
            result << query.value(0).toString();
    }
    QSqlDatabase::removeDatabase(connection);
    return result;
}

// The questions the dialog asks before it writes a host only this computer reaches into the shared
// folder, and before it makes an archive in an empty database.
QString thisComputerOnlyQuestion(const ServerAddress &address)
{
    return QStringLiteral("The address of %1 reaches the server from this computer only: every other desk that "
                          "opens the shared folder would connect to its own computer. Other desks need the server's "
                          "name or network address.\r\n\r\nWrite this address into the shared folder all the same?")
        .arg(address.shown());
}

// Comes after thisComputerOnlyQuestion() when both are asked: a test that wants to answer this one
// has to queue a Yes for the address first.
QString makeArchiveQuestion(const ServerAddress &address)
{
    return QStringLiteral("The database %1 is empty. Make a new office archive there?").arg(address.shown());
}

// As a keyboard sends it: to the widget that has the focus.
void press(Qt::Key key)
{
    // Needs an active window, since there is no focus widget otherwise. The check ends this helper
    // and not the calling test.
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);
    QTest::keyClick(focus, key);
}

} // namespace

// Qt Test runs the private slots as tests, with init() and cleanup() around each row, and takes
// the rows of a test from the slot of the same name with _data added. The helpers stand under
// plain "private:" so that they are not run as tests. A test may rely on nothing that another one
// left.
class tst_Location : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstRunCreatesDataFolder();
    void pointsToExistingFolder();
    void pointsToAFolderOnAServer();
    void emptyExistingPathShowsDialogAgain();
    void folderWithoutDatabaseShowsProblem();
    void programKeepsRunningIntoNextWindow();
    void officeArchiveMadeInAnEmptyDatabase_data();
    void officeArchiveMadeInAnEmptyDatabase();
    void officeArchiveJoined_data();
    void officeArchiveJoined();
    void officeArchiveRefused_data();
    void officeArchiveRefused();
    void officeFieldsChecked_data();
    void officeFieldsChecked();

    void loading_data();
    void loading();
    void windowAndControls();

    void newFolderChecks_data();
    void newFolderChecks();
    void trailingSeparator_data();
    void trailingSeparator();
    void refusedFolderName_data();
    void refusedFolderName();
    void databaseNotMade_data();
    void databaseNotMade();
    void readOnlyTemplate();
    void settingsNotSaved();

    void browse_data();
    void browse();
    void cancel_data();
    void cancel();
    void help_data();
    void help();

    void layout_data();
    void layout();
    void tabOrder_data();
    void tabOrder();
    void keys_data();
    void keys();

private:
    // Replaces "@" by this test's temporary folder.
    QString here(QString path) const { return path.replace(QLatin1Char('@'), m_fixture->root()); }
    // A dialog over the fixture's settings and the template beside the tests.
    DataLocationDialog *showDialog(const QString &problem = {});
    // The real start-up sequence behind the seams, as the program runs it.
    void runRealStartUp(Application &app);
    // The data folder as the preferences file on disk holds it.
    QString storedLocationInFile() const;
    // Nothing is there when a test begins. Tests store a password in it, put a folder in its place
    // so that it cannot be written, or check that it was never made.
    QString passwordFilePath() const { return here(QStringLiteral("@/pgpass")); }

    // Optional so that it can be built anew for each row and dropped at its end; it is empty
    // outside init() and cleanup(), so the helpers that use it may be called from a running test
    // only.
    std::optional<test::Fixture> m_fixture;
};

// The fixture comes first because the password file's path lies inside its folder. Building it
// with emplace() also replaces one that a failed cleanup() left behind.
void tst_Location::init()
{
    m_fixture.emplace();
    // Never the user's own password file.
    qputenv("PGPASSFILE", QFile::encodeName(passwordFilePath()));
}

// Deletes the remaining dialogs first, whether still open or closed and waiting for deletion,
// because they refer to settings and seams that go with the fixture. The list of top-level widgets
// is a copy, so deleting while walking through it is allowed.
void tst_Location::cleanup()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<DataLocationDialog *>(w))
            delete w;
    // A test that leaves something in the sink's last messages fails here, with those messages as
    // the reason. The check then returns early, and the next init() sets the fixture and
    // PGPASSFILE again.
    QVERIFY2(m_fixture->sink.lastMessages.isEmpty(), qPrintable(m_fixture->sink.lastMessages.join(QLatin1Char('\n'))));
    m_fixture.reset();
    qunsetenv("PGPASSFILE");
}

// Hides the free function of the same name inside this class, which is why tests that need other
// settings or another template write ::showDialog.
DataLocationDialog *tst_Location::showDialog(const QString &problem)
{
    return ::showDialog(m_fixture->settings, m_fixture->seams(), test::Fixture::templatePath(), problem);
}

void tst_Location::runRealStartUp(Application &app)
{
    // To be called before app.start(), or the request for the first dialog goes unheeded. The
    // handlers stay in the fixture and hold a reference to the application, so nothing may ask for
    // a window after the test's application is gone.
    m_fixture->windows.onDataLocation = [this, &app](const QString &problem) {
        ::showDialog(app.settings(), m_fixture->seams(), app.templateDatabase(), problem);
    };
    // Runs inside the dialog's OK, so one click goes through saving, closing, restarting and
    // opening the archive before it returns.
    m_fixture->windows.onRestart = [&app] { app.start(); };
}

// Reads the file through a new Settings object, so it proves that the path reached the disk and
// not just the memory of the settings that the dialog worked on.
QString tst_Location::storedLocationInFile() const
{
    Settings stored(m_fixture->ownFolder());
    stored.load();
    return stored.dataFolder();
}

// The whole first run: no preferences folder, the dialog, a new data folder, and the archive
// opened from it. It also guards the rule that a restart inside the program must not install the
// crash guard a second time.
void tst_Location::firstRunCreatesDataFolder()
{
    // With the preferences folder gone, start() has to make it again along with the file in it,
    // which is checked before anything is chosen in the dialog.
    QVERIFY(QDir(m_fixture->ownFolder()).removeRecursively());
    Application app(m_fixture->seams());
    runRealStartUp(app);

    app.start();
    QVERIFY(QFileInfo(app.settings().path()).isFile());
    QVERIFY(m_fixture->messages.shown.isEmpty());
    QCOMPARE(m_fixture->windows.calls, QStringList{QStringLiteral("DataLocationDialog")});
    QCOMPARE(openDialogs().size(), 1);
    QPointer<DataLocationDialog> dialog = openDialogs().first();
    QVERIFY(control<QRadioButton>(dialog, "newOption")->isChecked());

    // Whatever the start-up sequence does next must not install the crash guard again.
    QVERIFY(crashGuard::installed());
    // Swaps the guard's handler for markHandler and keeps the guard's in "guard". If the restart
    // that OK brings installed the guard again, it would overwrite the mark.
    struct sigaction mark{};
    mark.sa_handler = markHandler;
    struct sigaction guard{};
    sigaction(SIGSEGV, &mark, &guard);

    const QString location = here(QStringLiteral("@/Documents"));
    QVERIFY(QDir().mkpath(location));
    put(dialog, "locationEdit", location);
    put(dialog, "folderNameEdit", QStringLiteral("Filora Data"));
    click(dialog, "okButton");

    struct sigaction after{};
    // One call puts the guard back and reports what was in place until now. Restoring comes before
    // the check, so a failed check does not leave the mark installed.
    sigaction(SIGSEGV, &guard, &after);
    QVERIFY(after.sa_handler == markHandler);

    const QString folder = location + QStringLiteral("/Filora Data");
    QVERIFY(QFileInfo(folder + QStringLiteral("/db.mdb")).isFile());
    QCOMPARE(storedLocationInFile(), folder);
    QCOMPARE(m_fixture->windows.calls,
             (QStringList{QStringLiteral("DataLocationDialog"), QStringLiteral("restart"), QStringLiteral("MainWindow")}));
    QVERIFY(m_fixture->messages.shown.isEmpty());
    QVERIFY(m_fixture->sink.reports.isEmpty());
    QCOMPARE(app.settings().dataFolder(), folder);
    QVERIFY(app.archive());
    // The archive gives its folder with symbolic links resolved, while the settings keep the path
    // as it was entered, so the two are compared with different forms.
    QCOMPARE(app.archive()->dataFolder(), QFileInfo(folder).canonicalFilePath());
    // A new archive, empty and ready: its first tag gets a number.
    QVERIFY(app.archive()->tags().isEmpty());
    QVERIFY(app.archive()->addTag(QStringLiteral("Bills")).ok());
    // Closing only schedules the deletion; the event loop has to run before the pointer becomes
    // null.
    QTRY_VERIFY(dialog.isNull());
}

// Changes from one existing folder to another while the program runs: the running application has
// to let go of the first archive and open the second.
void tst_Location::pointsToExistingFolder()
{
    // "current" is made last because the settings keep the folder made last, and that is the one
    // the application must open first. The fixture closes its archive and saves the settings
    // before the application reads them from the file.
    const QString other = m_fixture->makeDataFolder(QStringLiteral("other")).dataFolder();
    const QString current = m_fixture->makeDataFolder(QStringLiteral("current")).dataFolder();
    m_fixture->closeArchive();
    QVERIFY(m_fixture->settings.save());
    Application app(m_fixture->seams());
    runRealStartUp(app);
    app.start();
    QCOMPARE(m_fixture->windows.calls, QStringList{QStringLiteral("MainWindow")});

    // Opened from the main window's menu: the stored path is offered.
    DataLocationDialog *dialog = ::showDialog(app.settings(), m_fixture->seams(), app.templateDatabase());
    QCOMPARE(text(dialog, "existingEdit"), current);
    QVERIFY(control<QRadioButton>(dialog, "existingOption")->isChecked());

    put(dialog, "existingEdit", other);
    click(dialog, "okButton");
    QCOMPARE(storedLocationInFile(), other);
    QCOMPARE(m_fixture->windows.calls,
             (QStringList{QStringLiteral("MainWindow"), QStringLiteral("restart"), QStringLiteral("MainWindow")}));
    QVERIFY(app.archive());
    QCOMPARE(app.archive()->dataFolder(), QFileInfo(other).canonicalFilePath());
    // Holds at once, although the closed dialog may not be deleted yet, because openDialogs()
    // leaves out hidden ones.
    QVERIFY(openDialogs().isEmpty());
}

void tst_Location::pointsToAFolderOnAServer()
{
    // A shared folder whose archive.conf names the database on a server, as every desk of an office sees it.
    FILORA_REQUIRE_SERVER();
    const QString shared = here(QStringLiteral("@/shared"));
    QString problem;
    QVERIFY2(test::makeDataFolder(Engine::PostgreSQL, shared, &problem), qPrintable(problem));
    Application app(m_fixture->seams());
    runRealStartUp(app);
    DataLocationDialog *dialog = ::showDialog(app.settings(), m_fixture->seams(), app.templateDatabase());
    // No folder is stored yet, so the dialog opens with the first option chosen and the path below
    // would not be used without this.
    control<QRadioButton>(dialog, "existingOption")->click();
    put(dialog, "existingEdit", shared);
    click(dialog, "okButton");

    QVERIFY(m_fixture->messages.shown.isEmpty());
    QCOMPARE(storedLocationInFile(), shared);
    QCOMPARE(m_fixture->windows.calls, (QStringList{QStringLiteral("restart"), QStringLiteral("MainWindow")}));
    QVERIFY(app.archive());
    // Tells a server archive from a local one: the folder was accepted through its archive.conf,
    // and the documents' database is reached on the server.
    QVERIFY(app.archive()->server());
    QVERIFY(openDialogs().isEmpty());
}

// An empty path for an existing folder is no error to the dialog. It is saved, the program
// restarts, finds no folder stored and shows the dialog as on a first run.
void tst_Location::emptyExistingPathShowsDialogAgain()
{
    m_fixture->makeDataFolder();
    m_fixture->closeArchive();
    QVERIFY(m_fixture->settings.save());
    Application app(m_fixture->seams());
    runRealStartUp(app);
    app.start();

    DataLocationDialog *dialog = ::showDialog(app.settings(), m_fixture->seams(), app.templateDatabase());
    QVERIFY(control<QRadioButton>(dialog, "existingOption")->isChecked());
    put(dialog, "existingEdit", QString());
    click(dialog, "okButton");

    QCOMPARE(storedLocationInFile(), QString());
    QVERIFY(m_fixture->messages.shown.isEmpty());
    QCOMPARE(m_fixture->windows.calls, (QStringList{QStringLiteral("MainWindow"), QStringLiteral("restart"),
                                                    QStringLiteral("DataLocationDialog")}));
    QVERIFY(!app.archive());
    QCOMPARE(openDialogs().size(), 1);
    DataLocationDialog *again = openDialogs().first();
    // The pointers can be compared because the first dialog is hidden but not deleted yet: the
    // event loop has not run since the click, so the new one cannot have been given the same
    // address.
    QVERIFY(again != dialog);
    QCOMPARE(control<QLabel>(again, "titleLabel")->text(), QStringLiteral("Database Location"));
    QVERIFY(control<QRadioButton>(again, "newOption")->isChecked());
}

// The dialog does not look into an existing folder itself: it saves the path and restarts. The
// start-up then fails to open the database, shows the message and asks for the dialog again, this
// time with the problem.
void tst_Location::folderWithoutDatabaseShowsProblem()
{
    Application app(m_fixture->seams());
    runRealStartUp(app);
    const QString empty = here(QStringLiteral("@/empty"));
    QVERIFY(QDir().mkpath(empty));
    DataLocationDialog *dialog = ::showDialog(app.settings(), m_fixture->seams(), app.templateDatabase());
    control<QRadioButton>(dialog, "existingOption")->click();
    put(dialog, "existingEdit", empty);
    click(dialog, "okButton");

    QCOMPARE(m_fixture->messages.shown.size(), 1);
    const auto &shown = m_fixture->messages.shown.first();
    QCOMPARE(shown.icon, Messages::Icon::None);
    QCOMPARE(shown.title, QStringLiteral("Filora"));
    QCOMPARE(shown.text, cannotFind);
    QCOMPARE(m_fixture->windows.calls, (QStringList{QStringLiteral("restart"), QStringLiteral("DataLocationDialog")}));
    // The problem handed to the new dialog is the same sentence that the message box showed.
    QCOMPARE(m_fixture->windows.dataLocationProblems, QStringList{cannotFind});
    QCOMPARE(openDialogs().size(), 1);
    DataLocationDialog *again = openDialogs().first();
    QCOMPARE(control<QLabel>(again, "titleLabel")->text(), QStringLiteral("ERROR opening database file"));
    QCOMPARE(control<QLabel>(again, "descriptionLabel")->text(), cannotFind + crlf + crlf + explanation);
    // With a problem the second option stays chosen and the path stays in its box, so that the
    // user can correct it instead of starting over.
    QVERIFY(control<QRadioButton>(again, "existingOption")->isChecked());
    QCOMPARE(text(again, "existingEdit"), empty);
}

void tst_Location::programKeepsRunningIntoNextWindow()
{
    // The dialog is the program's only window: the program runs on from it into the next one,
    // which comes only once the dialog has closed.
    DataLocationDialog *dialog = showDialog();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    // The dialog may be hidden or already deleted when the restart is asked for. The QPointer
    // covers both, where a plain pointer could be read after deletion.
    const QPointer<DataLocationDialog> watched(dialog);
    QWidget next;
    bool restarted = false;
    bool closedFirst = false;
    m_fixture->windows.onRestart = [&] {
        restarted = true;
        closedFirst = !watched || !watched->isVisible();
        next.show();
        // Exits from the event loop, after the handler has returned and the next window is up. The
        // code 7 marks this one way out.
        QTimer::singleShot(0, &next, [] { QCoreApplication::exit(7); });
    };
    control<QRadioButton>(dialog, "existingOption")->click();
    // The folder holds no database, which does not matter here: the restart is replaced by the
    // handler above, so nothing tries to open it.
    put(dialog, "existingEdit", here(QStringLiteral("@")));
    QTimer::singleShot(0, dialog, [&restarted, dialog] {
        click(dialog, "okButton");
        // OK refused: there is no next window to wait for.
        if (!restarted)
            QCoreApplication::exit(1);
    });

    // The return value tells what happened: 7 when the next window was reached, 1 when OK led to
    // no restart, and 0 if Qt had ended the program because its last window closed.
    QCOMPARE(QCoreApplication::exec(), 7);
    QVERIFY(m_fixture->messages.shown.isEmpty());
    QVERIFY(closedFirst);
    QCOMPARE(m_fixture->windows.calls, QStringList{QStringLiteral("restart")});
}

void tst_Location::officeArchiveMadeInAnEmptyDatabase_data()
{
    QTest::addColumn<bool>("passwordFileBlocked"); // at the first OK, a folder in the password file's place
    // The second row fails between two steps, after the archive was made on the server and before
    // archive.conf is written, to show that OK can be pressed again from there.
    QTest::newRow("at once") << false;
    QTest::newRow("at the second OK, after the password file was not written") << true;
}

// Makes an office archive from typed fields and checks each place it leaves a trace: the tables on
// the server, the password file, archive.conf and the preferences. A second desk then files a
// document to show that the data is shared.
void tst_Location::officeArchiveMadeInAnEmptyDatabase()
{
    QFETCH(bool, passwordFileBlocked);
    FILORA_REQUIRE_SERVER();
    QString problem;
    const QString database = test::PostgresServer::instance().createPasswordUserDatabase(&problem);
    QVERIFY2(!database.isEmpty(), qPrintable(problem));
    const QString shared = here(QStringLiteral("@/shared"));
    QVERIFY(QDir().mkpath(shared));
    Application app(m_fixture->seams());
    runRealStartUp(app);
    DataLocationDialog *dialog = ::showDialog(app.settings(), m_fixture->seams(), app.templateDatabase());
    const QString password = test::PostgresServer::password();
    const ServerAddress address = passwordUserAddress(database);
    // All texts expected in the end, in order. In the first row these two are the whole list; in
    // the blocked row the failure and the repeated address question follow, four in all.
    QStringList questions{thisComputerOnlyQuestion(address), makeArchiveQuestion(address)};
    if (passwordFileBlocked)
        QVERIFY(QDir().mkpath(passwordFilePath()));
    // One Yes for each of the two questions. The failure message takes none, so the second OK
    // needs an answer of its own.
    m_fixture->messages.answers << Messages::Answer::Yes << Messages::Answer::Yes;
    typeOfficeArchive(dialog, passwordUserFields(database, password, shared));
    if (passwordFileBlocked) {
        // Two questions and the failure. The order of the dialog's steps shows in what is there
        // now: the tables on the server exist, while archive.conf does not and no restart was
        // asked for.
        QTRY_COMPARE(m_fixture->messages.shown.size(), 3);
        const QString shown = m_fixture->messages.texts().last();
        QVERIFY2(shown.startsWith(QStringLiteral("The archive was made on the server; the shared folder does not "
                                                 "point to it yet: The password file \"%1\"")
                                      .arg(passwordFilePath())),
                 qPrintable(shown));
        QVERIFY2(shown.endsWith(QStringLiteral(" Once that is mended, OK again joins it.")), qPrintable(shown));
        QVERIFY(m_fixture->windows.calls.isEmpty());
        QVERIFY(!QFileInfo::exists(QDir(shared).filePath(QStringLiteral("archive.conf"))));
        QVERIFY(superuserSql(database).contains(QLatin1String("scans")));
        // Mended, OK again joins the archive made: only the local address is asked about again.
        QVERIFY(QDir().rmdir(passwordFilePath()));
        // The database is no longer empty, so the question about making an archive does not come
        // again. The fields still hold what was typed, and pressing OK is enough.
        questions << shown << thisComputerOnlyQuestion(address);
        m_fixture->messages.answers << Messages::Answer::Yes;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
    }

    QTRY_COMPARE(m_fixture->windows.calls, (QStringList{QStringLiteral("restart"), QStringLiteral("MainWindow")}));
    QCOMPARE(m_fixture->messages.texts(), questions);
    QCOMPARE(m_fixture->messages.shown.first().icon, Messages::Icon::Question);
    QCOMPARE(m_fixture->messages.shown.first().buttons, Messages::Buttons::YesNo);
    QCOMPARE(storedLocationInFile(), shared);
    QCOMPARE(test::readFile(QDir(shared).filePath(QStringLiteral("archive.conf"))), "url=" + address.uri.toUtf8() + '\n');
    QCOMPARE(test::readFile(passwordFilePath()), PasswordFile::lineFor(address, password) + '\n');
    // The password file separates its fields by colons, so a colon or a backslash inside the
    // password has to be written with a backslash before it. The test password holds both, and a
    // space, which stays as it is.
    QVERIFY(test::readFile(passwordFilePath()).endsWith(":clerk:se\\:cr\\\\et pass\n"));
    QVERIFY(!m_fixture->preferencesFileText().contains(password));
    QVERIFY(!QFileInfo::exists(QDir(shared).filePath(QStringLiteral("db.mdb"))));
    QVERIFY(app.archive());
    QVERIFY(app.archive()->server());
    QVERIFY(openDialogs().isEmpty());

    // Another desk on the same folder files a document into the server; this one reads it there.
    const std::unique_ptr<Archive> desk = Archive::open(shared);
    const Outcome<Tag> bills = desk->addTag(QStringLiteral("Bills"));
    QVERIFY(bills);
    const QString scan = here(QStringLiteral("@/scan.pdf"));
    test::writeSamplePdf(scan, 1);
    const Outcome<DocumentId> filed
        = desk->fileDocument(DocumentDraft{QDate(2024, 3, 1), QStringLiteral("Water bill"), {bills->id}, scan});
    // The problem is asked for only if filing failed, because a successful outcome has none.
    QVERIFY2(filed, qPrintable(filed ? QString() : filed.problem().message));
    // Read through the application's own archive and not through "desk", so the document must have
    // come by way of the server.
    const std::optional<Document> read = app.archive()->document(*filed);
    QVERIFY(read);
    QCOMPARE(read->description, QStringLiteral("Water bill"));
    // The scan itself is a file in the shared folder; the database gives its folder and name.
    // Passing both to one arg() call replaces them together, so a percent sign in a name cannot be
    // taken for a placeholder.
    QVERIFY(QFileInfo(QDir(shared).filePath(QStringLiteral("scanned_files/%1/%2").arg(read->folder, read->fileName))).isFile());
}

void tst_Location::officeArchiveJoined_data()
{
    QTest::addColumn<QString>("pointer"); // what the folder's archive.conf names: "this" server, "other", "none"
    QTest::addColumn<bool>("typePassword"); // else the password file holds it
    QTest::addColumn<bool>("spacesAround"); // the fields typed with spaces around them
    QTest::addColumn<QStringList>("questions"); // how each question begins, all answered Yes
    // The start of the question about an address that works on this computer only. It is expected
    // in the rows where archive.conf has to be written, and not in the first row, where the folder
    // already points to this server.
    const QString local = QStringLiteral("The address of ");
    QTest::newRow("another desk's folder, password typed") << "this" << true << false << QStringList();
    QTest::newRow("a new folder, password from the file") << "none" << false << false << QStringList{local};
    QTest::newRow("fields typed with spaces around") << "none" << false << true << QStringList{local};
    // Two questions, in this order: the address first, then whether the folder may leave the other
    // archive.
    QTest::newRow("a folder of another archive pointed here")
        << "other" << false << false << QStringList{local, QStringLiteral("The shared folder \"@/shared\" belongs to the office archive postgresql://filora")};
}

// Joins an archive that is already on the server. Its one tag, "Taxes", has to be there
// afterwards, which shows that the archive was joined and not made anew.
void tst_Location::officeArchiveJoined()
{
    QFETCH(QString, pointer);
    QFETCH(bool, typePassword);
    QFETCH(bool, spacesAround);
    QFETCH(QStringList, questions);
    FILORA_REQUIRE_SERVER();
    QString problem;
    const QString database = test::PostgresServer::instance().createPasswordUserDatabase(&problem);
    QVERIFY2(!database.isEmpty(), qPrintable(problem));
    const ServerAddress address = passwordUserAddress(database);
    const QString password = test::PostgresServer::password();
    // Stored first because the calls below reach the server without being given a password.
    QVERIFY2(PasswordFile::store(address, password, &problem), qPrintable(problem));
    // The archive another desk made, with a tag of its own.
    const QString shared = here(QStringLiteral("@/shared"));
    QVERIFY(QDir().mkpath(shared));
    {
        // The block closes this connection before the archive is opened through the folder.
        Database made;
        made.createOnServer(address);
    }
    // Needed in all rows to open the archive and add the tag; after that archive.conf is removed
    // or pointed elsewhere, as the row asks.
    QVERIFY(ServerPointer::write(shared, address.uri));
    QVERIFY(Archive::open(shared)->addTag(QStringLiteral("Taxes")));
    if (pointer == QLatin1String("none"))
        QVERIFY(QFile::remove(QDir(shared).filePath(QStringLiteral("archive.conf"))));
    else if (pointer == QLatin1String("other"))
        QVERIFY(ServerPointer::write(shared, test::PostgresServer::instance().uri(QStringLiteral("elsewhere"))));
    // Taken before the dialog opens and compared at the end: whether the password was typed or
    // came from the file, joining leaves the file byte for byte the same.
    const QByteArray passwords = test::readFile(passwordFilePath());

    Application app(m_fixture->seams());
    runRealStartUp(app);
    DataLocationDialog *dialog = ::showDialog(app.settings(), m_fixture->seams(), app.templateDatabase());
    OfficeFields fields = passwordUserFields(database, typePassword ? password : QString(), shared);
    if (spacesAround) {
        // The password is left out, since a space can be part of it. The archive.conf compared
        // below must hold the address without the added spaces.
        for (QString *field : {&fields.host, &fields.database, &fields.user})
            *field = QLatin1Char(' ') + *field + QLatin1Char(' ');
    }
    for (qsizetype i = 0; i < questions.size(); ++i)
        m_fixture->messages.answers.enqueue(Messages::Answer::Yes);
    typeOfficeArchive(dialog, fields);

    QTRY_COMPARE(m_fixture->windows.calls, (QStringList{QStringLiteral("restart"), QStringLiteral("MainWindow")}));
    // The exact number is checked too, so that a question too many fails the test even though the
    // archive opened.
    QCOMPARE(m_fixture->messages.shown.size(), questions.size());
    for (qsizetype i = 0; i < questions.size(); ++i)
        QVERIFY2(m_fixture->messages.texts().at(i).startsWith(here(questions.at(i))), qPrintable(m_fixture->messages.texts().at(i)));
    QCOMPARE(storedLocationInFile(), shared);
    QCOMPARE(test::readFile(QDir(shared).filePath(QStringLiteral("archive.conf"))), "url=" + address.uri.toUtf8() + '\n');
    QCOMPARE(test::readFile(passwordFilePath()), passwords);
    QVERIFY(app.archive());
    QCOMPARE(app.archive()->tags().size(), 1);
    QCOMPARE(app.archive()->tags().first().name, QStringLiteral("Taxes"));
}

// Cases in which OK must end in a message and change nothing. The table also fixes when the checks
// run: a refusal comes before any question, and the question about the address comes before the
// one about an empty database or a folder of another archive.
void tst_Location::officeArchiveRefused_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message"); // how it begins; "@" for this test's folder, "#" the database
    QTest::addColumn<QString>("reason"); // what it says further on
    QTest::addColumn<QString>("focus"); // the field to correct
    QTest::addColumn<int>("yesAnswers"); // to the questions before the refusal
    const QString folder = QStringLiteral("The shared folder \"@/shared\" ");
    const QString shared = QStringLiteral("sharedFolderEdit");
    // The folder is checked for an archive of its own, and the message names the command that
    // moves such an archive to a server.
    QTest::newRow("folder with an archive of its own")
        << "db.mdb" << folder + "holds an archive of its own (db.mdb)." << "\"filora migrate --from FOLDER --to URI\""
        << shared << 0;
    QTest::newRow("folder of another server's archive")
        << "other archive.conf" << folder + "belongs to the office archive postgresql://filora"
        << "/elsewhere?host=" << shared << 0;
    // An empty reason asks for nothing more, as each text contains the empty string; the start of
    // the message is the whole check here.
    QTest::newRow("missing folder") << "no folder" << folder + "does not exist." << "" << shared << 0;
    QTest::newRow("another program's tables") << "foreign table" << "The database # on " << "tables of another program"
                                              << shared << 0;
    QTest::newRow("a newer version's archive")
        << "archive and unknown table" << "The database # on " << "does not know (later): a newer version" << shared << 0;
    QTest::newRow("wrong password") << "wrong password"
                                    << "The server does not accept this password of the user clerk for the database # on "
                                    << "Please check the Password field." << "passwordEdit" << 0;
    QTest::newRow("no password") << "no password" << "The server asks for the password of the user clerk for the database # on "
                                 << "Please enter it in the Password field." << "passwordEdit" << 0;
    QTest::newRow("unknown database") << "unknown database" << "The server holds no database nosuch on "
                                      << "Please check the Database field." << "databaseEdit" << 0;
    QTest::newRow("unknown user") << "unknown user" << "The server does not let the user nobody connect to the database # on "
                                  << "Please check the User field." << "userEdit" << 0;
    // The host is the test's own folder, where no server keeps a socket, so the message shows that
    // path after "on" and the connection fails at once.
    QTest::newRow("no server there") << "no server" << "The database # on @:" << "cannot be reached:" << shared << 0;
    // Questions answered No, after the Yes answers the column gives.
    QTest::newRow("No to the local address") << "empty" << "The address of # on " << "all the same?" << "hostEdit" << 0;
    // The one Yes goes to the address question, and the next question, about making the archive,
    // is the one refused. The setup "empty" matches no branch in the test, which leaves the new
    // database as it is.
    QTest::newRow("No to a new archive") << "empty" << "The database # on " << "is empty. Make a new office archive there?"
                                         << "databaseEdit" << 1;
    QTest::newRow("No to pointing the folder here")
        << "archive and other archive.conf" << folder + "belongs to the office archive postgresql://filora"
        << "holds an office archive as well." << shared << 1;
}

// Prepares the folder, the server or the typed fields by the name in "setup", keeps a picture of
// the state before, and compares it after the refusal. The wrong values go into the fields alone;
// "database" keeps the name of the real database, so its tables can still be listed.
void tst_Location::officeArchiveRefused()
{
    QFETCH(QString, setup);
    QFETCH(QString, message);
    QFETCH(QString, reason);
    QFETCH(QString, focus);
    QFETCH(int, yesAnswers);
    FILORA_REQUIRE_SERVER();
    QString problem;
    const QString database = test::PostgresServer::instance().createPasswordUserDatabase(&problem);
    QVERIFY2(!database.isEmpty(), qPrintable(problem));
    const ServerAddress address = passwordUserAddress(database);
    const QString shared = here(QStringLiteral("@/shared"));
    if (setup != QLatin1String("no folder"))
        QVERIFY(QDir().mkpath(shared));
    OfficeFields fields = passwordUserFields(database, test::PostgresServer::password(), shared);
    if (setup == QLatin1String("db.mdb")) {
        QVERIFY(QFile::copy(test::Fixture::templatePath(), QDir(shared).filePath(QStringLiteral("db.mdb"))));
    } else if (setup == QLatin1String("other archive.conf")) {
        QVERIFY(ServerPointer::write(shared, test::PostgresServer::instance().uri(QStringLiteral("elsewhere"))));
    } else if (setup == QLatin1String("foreign table")) {
        QCOMPARE(superuserSql(database, QStringLiteral("CREATE TABLE invoices (id integer)")),
                 QStringList{QStringLiteral("invoices")});
    } else if (setup == QLatin1String("archive and other archive.conf")) {
        // The password is given to the connection directly, unlike in officeArchiveJoined(),
        // because this test checks at the end that no password file was made.
        Database made;
        made.setPassword(fields.password);
        made.createOnServer(address);
        QVERIFY(ServerPointer::write(shared, test::PostgresServer::instance().uri(QStringLiteral("elsewhere"))));
    } else if (setup == QLatin1String("archive and unknown table")) {
        Database made;
        made.setPassword(fields.password);
        made.createOnServer(address);
        QVERIFY(superuserSql(database, QStringLiteral("CREATE TABLE later (id integer)")).contains(QLatin1String("later")));
    } else if (setup == QLatin1String("wrong password")) {
        fields.password = QStringLiteral("wrong");
    } else if (setup == QLatin1String("no password")) {
        fields.password.clear();
    } else if (setup == QLatin1String("unknown database")) {
        fields.database = QStringLiteral("nosuch");
    } else if (setup == QLatin1String("unknown user")) {
        fields.user = QStringLiteral("nobody");
    } else if (setup == QLatin1String("no server")) {
        // A host that begins with a slash is taken for a socket folder by the PostgreSQL client
        // library, and no server listens in this one.
        fields.host = here(QStringLiteral("@"));
    }
    // The tables and the bytes of archive.conf as the setup left them. Both are read before the
    // dialog is opened and must be the same after the refusal.
    const QStringList tables = superuserSql(database);
    const QByteArray pointer = test::readFile(QDir(shared).filePath(QStringLiteral("archive.conf")));
    // Only the Yes answers are queued. In the rows named "No to ..." the last question finds none
    // left, which has to count as No.
    for (int i = 0; i < yesAnswers; ++i)
        m_fixture->messages.answers.enqueue(Messages::Answer::Yes);
    DataLocationDialog *dialog = showDialog();
    typeOfficeArchive(dialog, fields);

    // The answered questions and the refusal itself: with no Yes answer one text, with one Yes
    // two. Waiting is needed because the access key for OK acts later.
    QTRY_COMPARE(m_fixture->messages.shown.size(), yesAnswers + 1);
    const QString shown = m_fixture->messages.shown.last().text;
    QVERIFY2(shown.startsWith(here(message).replace(QLatin1Char('#'), database)), qPrintable(shown));
    QVERIFY2(shown.contains(reason), qPrintable(shown));
    // The dialog stays open with the focus on the field to correct, so the user can type at once.
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    // Nothing written: not the preferences, the password file, archive.conf nor the database.
    QVERIFY(dialog->isVisible());
    QVERIFY(m_fixture->windows.calls.isEmpty());
    QVERIFY(!QFileInfo::exists(m_fixture->settings.path()));
    // Not even a correct password is kept when the refusal has another cause, such as the folder.
    QVERIFY(!QFileInfo::exists(passwordFilePath()));
    QCOMPARE(test::readFile(QDir(shared).filePath(QStringLiteral("archive.conf"))), pointer);
    QCOMPARE(superuserSql(database), tables);
    QVERIFY(m_fixture->sink.reports.isEmpty());
}

// Mistakes the dialog finds by looking at the fields alone. No server is needed for these rows.
void tst_Location::officeFieldsChecked_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // Two spaces count as no name, so the field is judged without the spaces around it. Host, port
    // and user may stay empty without complaint.
    QTest::newRow("no database") << "" << "" << "  " << "@" << "Please enter the name of the database on the server"
                                 << "databaseEdit";
    QTest::newRow("no folder") << "" << "" << "office" << "" << "Please enter or select the shared folder of the office archive"
                               << "sharedFolderEdit";
    // Refused although the Port field is filled in as well: 5433 and 5432 contradict each other,
    // and the dialog does not choose between them.
    QTest::newRow("another port in the host")
        << "db.lan:5433" << "5432" << "office" << "@"
        << "The Host field \"db.lan:5433\" ends in a port: please give the server's name or address there, and its "
           "port in the Port field."
        << "hostEdit";
}

void tst_Location::officeFieldsChecked()
{
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QString, database);
    QFETCH(QString, folder);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    DataLocationDialog *dialog = showDialog();
    // Filled by position: user and password stay empty, and only the folder has "@" replaced.
    typeOfficeArchive(dialog, {host, port, database, QString(), QString(), here(folder)});

    QTRY_COMPARE(m_fixture->messages.texts(), QStringList{message});
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QVERIFY(m_fixture->windows.calls.isEmpty());
    QVERIFY(!QFileInfo::exists(m_fixture->settings.path()));
}

// The second option is chosen when there is a problem or a stored path. Of the four combinations
// just the first, with neither, chooses a new data base.
void tst_Location::loading_data()
{
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("existingChosen");
    QTest::newRow("first run") << "" << "" << "Database Location" << explanation + subFolderNote << false;
    QTest::newRow("path stored") << "" << "/srv/archive" << "Database Location" << explanation + subFolderNote
                                 << true;
    QTest::newRow("problem, no path") << "Error 3049: damaged" << ""
                                      << "ERROR opening database file"
                                      << "Error 3049: damaged\r\n\r\n" + explanation << true;
    QTest::newRow("problem and path") << cannotFind << "/srv/archive" << "ERROR opening database file"
                                      << cannotFind + crlf + crlf + explanation << true;
}

void tst_Location::loading()
{
    QFETCH(QString, problem);
    QFETCH(QString, stored);
    QFETCH(QString, title);
    QFETCH(QString, description);
    QFETCH(bool, existingChosen);
    m_fixture->settings.setDataFolder(stored);
    // On the stack and never shown, so it goes at the end of the test, also when a check fails. It
    // fills its fields while it is being built, which is why the stored folder has to be set
    // before.
    DataLocationDialog dialog(m_fixture->settings, m_fixture->seams(), test::Fixture::templatePath(), problem);
    QWidget *shown = &dialog;
    QCOMPARE(control<QLabel>(shown, "titleLabel")->text(), title);
    QCOMPARE(control<QLabel>(shown, "descriptionLabel")->text(), description);
    QCOMPARE(control<QRadioButton>(shown, "existingOption")->isChecked(), existingChosen);
    QCOMPARE(control<QRadioButton>(shown, "newOption")->isChecked(), !existingChosen);
    QCOMPARE(text(shown, "existingEdit"), stored);
    QCOMPARE(text(shown, "locationEdit"), QString());
    QCOMPARE(text(shown, "folderNameEdit"), QString());
}

void tst_Location::windowAndControls()
{
    DataLocationDialog *dialog = showDialog();
    QCOMPARE(dialog->objectName(), QStringLiteral("frmLocateDatabase"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Tell Filora where your data folder is."));
    // A twip is 1/1440 of an inch; at 96 pixels to the inch 11700 by 7425 twips come to 780 by 495
    // pixels. These are lower bounds, so a font that needs more room does not fail the test.
    QVERIFY(dialog->width() >= twips::toPixels(11700));
    QVERIFY(dialog->height() >= twips::toPixels(7425));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
    QCOMPARE(dialog->minimumSize(), dialog->size());
    QVERIFY(!dialog->isModal());
    QVERIFY(!(dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

    // Access keys mark a letter; the texts read as written.
    const auto shown = [&](const char *name) {
        // Reads the text as a Qt property, so that one helper serves labels, radio buttons and
        // push buttons. The ampersand that marks the access key is removed here and checked
        // separately for OK.
        return control<QWidget>(dialog, name)->property("text").toString().remove(QLatin1Char('&'));
    };
    QCOMPARE(shown("newOption"), QStringLiteral("I want to create a new data base."));
    QCOMPARE(shown("locationLabel"), QStringLiteral("Create a new data folder in the following location."));
    QCOMPARE(shown("folderNameLabel"), QStringLiteral("Folder Name"));
    QCOMPARE(shown("existingOption"), QStringLiteral("I would like to point to an existing data base."));
    QCOMPARE(shown("serverOption"), QStringLiteral("I want to use an office archive on a server."));
    for (const auto &[label, text] : {std::pair{"hostEditLabel", "Host"}, std::pair{"portEditLabel", "Port"},
                                      std::pair{"databaseEditLabel", "Database"}, std::pair{"userEditLabel", "User"},
                                      std::pair{"passwordEditLabel", "Password"},
                                      std::pair{"sharedFolderLabel", "Shared folder"}})
        QCOMPARE(shown(label), QLatin1String(text));
    QCOMPARE(control<QLineEdit>(dialog, "passwordEdit")->echoMode(), QLineEdit::Password);
    QCOMPARE(shown("helpButton"), QStringLiteral("Help"));
    QCOMPARE(shown("okButton"), QStringLiteral("OK"));
    QCOMPARE(control<QPushButton>(dialog, "okButton")->text(), QStringLiteral("&OK"));
    QCOMPARE(shown("cancelButton"), QStringLiteral("Cancel"));
    for (const char *browse : {"browseLocationButton", "browseExistingButton", "browseSharedFolderButton"}) {
        // These buttons have no words on them, so the tool tip is what tells the user what they
        // do.
        QCOMPARE(shown(browse), QString());
        QCOMPARE(control<QWidget>(dialog, browse)->toolTip(), QStringLiteral("Browse Location"));
    }
    QCOMPARE(control<QLineEdit>(dialog, "locationEdit")->maxLength(), 200);
    QCOMPARE(control<QLineEdit>(dialog, "folderNameEdit")->maxLength(), 200);
    QVERIFY(control<QPushButton>(dialog, "okButton")->isDefault());

    // Placed centred and stored the first time; its place is not stored again on closing.
    const Settings &settings = m_fixture->settings;
    // The position is kept under the dialog's object name, so renaming the dialog would lose the
    // stored place. The value is copied here to be compared after the window was moved and closed.
    const QString top = settings.windowSetting(QStringLiteral("frmLocateDatabase"), QStringLiteral("Top"));
    QVERIFY(!top.isEmpty());
    QVERIFY(!settings.windowSetting(QStringLiteral("frmLocateDatabase"), QStringLiteral("Left")).isEmpty());
    dialog->move(dialog->x() + 50, dialog->y() + 50);
    click(dialog, "cancelButton");
    QCOMPARE(settings.windowSetting(QStringLiteral("frmLocateDatabase"), QStringLiteral("Top")), top);
}

// An empty focus column means that the row does not check the focus.
void tst_Location::newFolderChecks_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("no location") << "" << "data" << "Please enter or select a valid location" << "locationEdit";
    // The location is checked before the folder name: with both missing, the message and the focus
    // concern the location.
    QTest::newRow("nothing at all") << "" << "" << "Please enter or select a valid location" << "locationEdit";
    QTest::newRow("no folder name") << "@" << "" << "Please enter a valid folder name" << "folderNameEdit";
    QTest::newRow("missing location") << "@/nowhere" << "data"
                                      << "Cannot find the following location: @/nowhere" << "";
    // One trailing separator is taken off, so "/" becomes an empty path, and the message ends
    // after the colon with nothing behind it.
    QTest::newRow("location a separator") << "/" << "data" << "Cannot find the following location: " << "";
    QTest::newRow("folder exists")
        << "@" << "taken" << "Folder already exists. Please choose another location or folder name." << "";
    // The check for an empty name comes before the separator is taken off. "/" passes it, becomes
    // empty, and the path is then the location itself, which exists.
    QTest::newRow("folder name a separator")
        << "@" << "/" << "Folder already exists. Please choose another location or folder name." << "";
}

void tst_Location::newFolderChecks()
{
    QFETCH(QString, location);
    QFETCH(QString, folder);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QVERIFY(QDir().mkpath(here(QStringLiteral("@/taken"))));
    DataLocationDialog *dialog = showDialog();
    put(dialog, "locationEdit", here(location));
    put(dialog, "folderNameEdit", folder);
    click(dialog, "okButton");

    QCOMPARE(m_fixture->messages.shown.size(), 1);
    QCOMPARE(m_fixture->messages.shown.first().icon, Messages::Icon::Information);
    QCOMPARE(m_fixture->messages.shown.first().title, QStringLiteral("Error"));
    QCOMPARE(m_fixture->messages.shown.first().text, here(message));
    // Asks the dialog and not the application for its focus widget, since that works without the
    // window being active.
    if (!focus.isEmpty())
        QCOMPARE(dialog->focusWidget()->objectName(), focus);
    QVERIFY(dialog->isVisible());
    QVERIFY(m_fixture->windows.calls.isEmpty());
    // A refused folder leaves the settings untouched both in memory and on the disk.
    QCOMPARE(m_fixture->settings.dataFolder(), QString());
    QVERIFY(!QFileInfo::exists(m_fixture->settings.path()));
}

void tst_Location::trailingSeparator_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("shownLocation");
    QTest::addColumn<QString>("shownFolder");
    QTest::addColumn<QString>("dataFolder");
    QTest::newRow("none") << "@/docs" << "data" << "@/docs" << "data" << "@/docs/data";
    QTest::newRow("one on the location") << "@/docs/" << "data" << "@/docs" << "data" << "@/docs/data";
    // One separator is removed and one is put between location and name: "@/docs//" becomes
    // "@/docs/", and with "/" and "data" the stored path is "@/docs//data".
    QTest::newRow("two keep one") << "@/docs//" << "data" << "@/docs/" << "data" << "@/docs//data";
    QTest::newRow("one on the name") << "@/docs" << "data/" << "@/docs" << "data" << "@/docs/data";
    // A name with a separator inside is accepted as long as the folder before it exists; the test
    // makes "@/docs" beforehand.
    QTest::newRow("a name below a folder") << "@" << "docs/data" << "@" << "docs/data" << "@/docs/data";
}

void tst_Location::trailingSeparator()
{
    QFETCH(QString, location);
    QFETCH(QString, folder);
    QFETCH(QString, shownLocation);
    QFETCH(QString, shownFolder);
    QFETCH(QString, dataFolder);
    QVERIFY(QDir().mkpath(here(QStringLiteral("@/docs"))));
    // An old path makes the dialog open with the second option chosen, so the test has to choose
    // the first one itself, and shows that the old path is replaced.
    m_fixture->settings.setDataFolder(QStringLiteral("/old/place"));
    DataLocationDialog *dialog = showDialog();
    control<QRadioButton>(dialog, "newOption")->click();
    put(dialog, "locationEdit", here(location));
    put(dialog, "folderNameEdit", folder);
    click(dialog, "okButton");

    // The boxes can still be read after OK: the dialog is closed, but its deletion waits for the
    // event loop.
    QCOMPARE(text(dialog, "locationEdit"), here(shownLocation));
    QCOMPARE(text(dialog, "folderNameEdit"), shownFolder);
    QVERIFY(m_fixture->messages.shown.isEmpty());
    QCOMPARE(m_fixture->settings.dataFolder(), here(dataFolder));
    QCOMPARE(storedLocationInFile(), here(dataFolder));
    // The same file for all rows, because a doubled separator leads to the same folder on disk
    // even though the stored text differs.
    QVERIFY(QFileInfo(here(QStringLiteral("@/docs/data/db.mdb"))).isFile());
    QCOMPARE(m_fixture->windows.calls, QStringList{QStringLiteral("restart")});
    QVERIFY(!dialog->isVisible());
}

void tst_Location::refusedFolderName_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("failure");
    // Only the last folder of the path is made. As "missing" does not exist, making "data" in it
    // fails.
    QTest::newRow("missing intermediate folder") << "missing/data" << "Path not found (76)";
    QTest::newRow("a file of that name") << "occupied" << "File already exists (58)";
    // The letter takes two bytes in UTF-8, so 200 of them make 400 bytes. That fits the box, which
    // takes 200 characters, but is more than the 255 bytes that common file systems allow for a
    // name.
    QTest::newRow("name too long") << QString(200, QChar(0x00e9)) << "Path/File access error (75)";
}

// Failures of the file system on making the folder go to the error report, with module and
// procedure, unlike the mistakes in newFolderChecks(), which are shown in a message box.
void tst_Location::refusedFolderName()
{
    QFETCH(QString, folder);
    QFETCH(QString, failure);
    QFile occupied(here(QStringLiteral("@/occupied")));
    QVERIFY(occupied.open(QIODevice::WriteOnly));
    occupied.close();
    DataLocationDialog *dialog = showDialog();
    put(dialog, "locationEdit", m_fixture->root());
    put(dialog, "folderNameEdit", folder);
    click(dialog, "okButton");

    // One report for one click. Its end is compared, so the failure has to be the last thing in
    // it.
    QCOMPARE(m_fixture->sink.reports.size(), 1);
    const QString report = m_fixture->sink.reports.first();
    QVERIFY2(report.contains(QStringLiteral("Module: frmLocateDatabase\r\nProcedure: create_folder\r\n")),
             qPrintable(report));
    QVERIFY2(report.endsWith(failure), qPrintable(report));
    QVERIFY(m_fixture->sink.lastMessages.isEmpty());
    QVERIFY(m_fixture->windows.calls.isEmpty());
    QCOMPARE(m_fixture->settings.dataFolder(), QString());

    // The dialog stays usable: a corrected name goes through.
    QVERIFY(dialog->isVisible());
    put(dialog, "folderNameEdit", QStringLiteral("data"));
    click(dialog, "okButton");
    // Still the one report from the first try: the corrected name added none.
    QCOMPARE(m_fixture->sink.reports.size(), 1);
    QCOMPARE(m_fixture->settings.dataFolder(), m_fixture->root() + QStringLiteral("/data"));
    QCOMPARE(m_fixture->windows.calls, QStringList{QStringLiteral("restart")});
}

void tst_Location::databaseNotMade_data()
{
    QTest::addColumn<bool>("fullDisk"); // else the template is missing
    QTest::newRow("template missing") << false;
    QTest::newRow("disk full") << true;
}

// The folder can be made but the database in it cannot, once for lack of a template and once for
// lack of room. In both cases the dialog must take back what it began.
void tst_Location::databaseNotMade()
{
    QFETCH(bool, fullDisk);
    std::optional<test::SmallDisk> disk;
    if (fullDisk) {
        // Made only for the row that needs it, and kept until the end of the test because the data
        // folder lies on it.
        disk.emplace(256);
        // Mounting a disk takes rights that an ordinary user does not have, so the row is skipped
        // there instead of failing.
        if (!disk->isMounted())
            QSKIP("a small disk needs root");
    }
    const QString location = fullDisk ? disk->path() : m_fixture->root();
    const QString templatePath = fullDisk ? test::Fixture::templatePath() : here(QStringLiteral("@/no such/dbm.mdb"));
    m_fixture->settings.setDataFolder(QStringLiteral("/old/place"));
    auto *dialog = ::showDialog(m_fixture->settings, m_fixture->seams(), templatePath);
    control<QRadioButton>(dialog, "newOption")->click();
    put(dialog, "locationEdit", location);
    put(dialog, "folderNameEdit", QStringLiteral("data"));
    // Filled as the last step before OK, when everything else the test needs is already in place.
    if (fullDisk)
        disk->fill();
    click(dialog, "okButton");

    // The archive's own sentence, no error report, and nothing left behind or stored.
    QCOMPARE(m_fixture->messages.shown.size(), 1);
    QCOMPARE(m_fixture->messages.shown.first().icon, Messages::Icon::Information);
    QCOMPARE(m_fixture->messages.shown.first().title, QStringLiteral("Error"));
    QVERIFY(!m_fixture->messages.shown.first().text.isEmpty());
    QVERIFY(m_fixture->sink.reports.isEmpty());
    // The new folder has to be removed again. If it stayed, the second try below would be refused
    // with "Folder already exists".
    QVERIFY(!QFileInfo::exists(location + QStringLiteral("/data")));
    QCOMPARE(m_fixture->settings.dataFolder(), QStringLiteral("/old/place"));
    QVERIFY(!QFileInfo::exists(m_fixture->settings.path()));
    QVERIFY(m_fixture->windows.calls.isEmpty());
    QVERIFY(dialog->isVisible());

    // Once the disk has room, the same name can be tried again.
    if (fullDisk) {
        disk->unfill();
        // Drops the message of the first try, so that the next check sees those of the second
        // alone.
        m_fixture->messages.clear();
        click(dialog, "okButton");
        QVERIFY2(m_fixture->messages.shown.isEmpty(), qPrintable(m_fixture->messages.texts().join(QLatin1Char('\n'))));
        QVERIFY(QFileInfo(location + QStringLiteral("/data/db.mdb")).isFile());
        QCOMPARE(storedLocationInFile(), location + QStringLiteral("/data"));
        QCOMPARE(m_fixture->windows.calls, QStringList{QStringLiteral("restart")});
    }
}

// Copying a file with Qt copies its permissions as well, so a template without write permission
// would give a database that cannot be written unless the program adds it.
void tst_Location::readOnlyTemplate()
{
    const QString readOnly = here(QStringLiteral("@/dbm.mdb"));
    QVERIFY(QFile::copy(test::Fixture::templatePath(), readOnly));
    QVERIFY(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    auto *dialog = ::showDialog(m_fixture->settings, m_fixture->seams(), readOnly);
    put(dialog, "locationEdit", m_fixture->root());
    put(dialog, "folderNameEdit", QStringLiteral("data"));
    click(dialog, "okButton");

    QVERIFY(m_fixture->messages.shown.isEmpty());
    QVERIFY(m_fixture->sink.reports.isEmpty());
    // Looks at the permission and does not try to write, because root may write to a read-only
    // file and the test would then prove nothing.
    QVERIFY(QFile::permissions(here(QStringLiteral("@/data/db.mdb"))) & QFile::WriteOwner);
    QCOMPARE(m_fixture->windows.calls, QStringList{QStringLiteral("restart")});
}

void tst_Location::settingsNotSaved()
{
    // A folder where the preferences file goes: it cannot be written.
    QVERIFY(QDir().mkpath(m_fixture->settings.path()));
    m_fixture->settings.setDataFolder(QStringLiteral("/old/place"));
    DataLocationDialog *dialog = showDialog();
    // The old path stored above makes the dialog open with the second option chosen, so filling
    // the box is enough.
    put(dialog, "existingEdit", m_fixture->root());
    click(dialog, "okButton");

    QCOMPARE(m_fixture->messages.shown.size(), 1);
    QCOMPARE(m_fixture->messages.shown.first().icon, Messages::Icon::Information);
    QCOMPARE(m_fixture->messages.shown.first().title, QStringLiteral("Error"));
    QVERIFY(!m_fixture->messages.shown.first().text.isEmpty());
    QVERIFY(m_fixture->sink.reports.isEmpty());
    QVERIFY(m_fixture->windows.calls.isEmpty());
    QVERIFY(dialog->isVisible());
    // The new path must not remain in memory when saving fails, or the running program and its
    // file would disagree about the data folder.
    QCOMPARE(m_fixture->settings.dataFolder(), QStringLiteral("/old/place"));

    // Once the file can be written, OK goes through.
    QVERIFY(QDir().rmdir(m_fixture->settings.path()));
    click(dialog, "okButton");
    // The count is still one, from the first try, so the second OK brought no message.
    QCOMPARE(m_fixture->messages.shown.size(), 1);
    QCOMPARE(storedLocationInFile(), m_fixture->root());
    QCOMPARE(m_fixture->windows.calls, QStringList{QStringLiteral("restart")});
}

void tst_Location::browse_data()
{
    QTest::addColumn<QString>("button");
    // Empty when the user cancels the picker; the boxes must then keep their text.
    QTest::addColumn<QString>("picked");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("existing");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("title"); // the picker's window title
    const QString where = QStringLiteral("Choose where to make the data folder");
    const QString existing = QStringLiteral("Choose the data folder");
    // After a location was picked the focus moves on to the folder name, the next thing to enter.
    // In the other rows it stays on the button.
    QTest::newRow("location picked") << "browseLocationButton" << "/home/ann" << "/home/ann" << "before 2"
                                     << "folderNameEdit" << where;
    QTest::newRow("location cancelled") << "browseLocationButton" << "" << "before 1" << "before 2"
                                        << "browseLocationButton" << where;
    QTest::newRow("existing picked") << "browseExistingButton" << "/srv/data" << "before 1" << "/srv/data"
                                     << "browseExistingButton" << existing;
    QTest::newRow("existing cancelled") << "browseExistingButton" << "" << "before 1" << "before 2"
                                        << "browseExistingButton" << existing;
    QTest::newRow("shared folder picked") << "browseSharedFolderButton" << "/srv/shared" << "before 1" << "before 2"
                                          << "browseSharedFolderButton" << "Choose the shared folder of the office archive";
}

void tst_Location::browse()
{
    QFETCH(QString, button);
    QFETCH(QString, picked);
    QFETCH(QString, location);
    QFETCH(QString, existing);
    QFETCH(QString, focus);
    QFETCH(QString, title);
    DataLocationDialog *dialog = showDialog();
    put(dialog, "locationEdit", QStringLiteral("before 1"));
    // Both boxes are filled beforehand so that a pick that lands in the wrong one is noticed. The
    // paths need not exist: nothing checks them before OK.
    put(dialog, "existingEdit", QStringLiteral("before 2"));
    m_fixture->picker.answers.enqueue(picked);
    auto *browseButton = control<QPushButton>(dialog, button.toLatin1().constData());
    // Set by hand, so that the rows which expect the focus to stay on the button do not depend on
    // the click to bring it there.
    browseButton->setFocus();
    QTest::mouseClick(browseButton, Qt::LeftButton);

    QCOMPARE(m_fixture->picker.titles, QStringList{title});
    QCOMPARE(text(dialog, "locationEdit"), location);
    QCOMPARE(text(dialog, "existingEdit"), existing);
    // This box starts empty and must stay so unless its own button was used.
    QCOMPARE(text(dialog, "sharedFolderEdit"), button == QLatin1String("browseSharedFolderButton") ? picked : QString());
    QCOMPARE(dialog->focusWidget()->objectName(), focus);
    QVERIFY(m_fixture->messages.shown.isEmpty());
}

void tst_Location::cancel_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel button") << false;
    QTest::newRow("Escape key") << true;
}

// Both ways out have to drop the entered path, write no preferences file, ask for no restart and
// free the dialog.
void tst_Location::cancel()
{
    QFETCH(bool, escape);
    QPointer<DataLocationDialog> dialog = showDialog();
    // Needed for the Escape row, where press() sends the key to the focus widget.
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    put(dialog, "existingEdit", here(QStringLiteral("@")));
    if (escape)
        press(Qt::Key_Escape);
    else
        click(dialog, "cancelButton");

    QTRY_VERIFY(dialog.isNull());
    QCOMPARE(m_fixture->settings.dataFolder(), QString());
    QVERIFY(!QFileInfo::exists(m_fixture->settings.path()));
    QVERIFY(m_fixture->windows.calls.isEmpty());
}

// The page is appended to the host in the preferences or, without one, to a default host. A slash
// at the host's end is not doubled, and a host without a scheme gets https.
void tst_Location::help_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("page");
    QTest::newRow("default host") << "" << "https://filora.example.org/help/index.html";
    QTest::newRow("host preference") << "http://intranet.example/" << "http://intranet.example/help/index.html";
    QTest::newRow("host without scheme") << "docs.example.net" << "https://docs.example.net/help/index.html";
}

void tst_Location::help()
{
    QFETCH(QString, host);
    QFETCH(QString, page);
    if (!host.isEmpty())
        m_fixture->settings.setValue(Settings::Key::HelpHost, host);
    DataLocationDialog *dialog = showDialog();
    click(dialog, "helpButton");
    // The address is caught by the recorder, so no browser opens during the tests; comparing the
    // whole list also shows that it was asked for once.
    QCOMPARE(m_fixture->desktop.urls, QList<QUrl>{QUrl(page)});
    QVERIFY(dialog->isVisible());
}

void tst_Location::layout_data()
{
    test::addFontAndScreenRows();
}

// Checks the arrangement by the relations between controls and not by fixed positions, so it holds
// for each font size and screen that the rows give.
void tst_Location::layout()
{
    QFETCH(qreal, fontScale);
    QFETCH(QSize, screen);
    // Has to stand before the dialogs are made, so that they are laid out with the scaled font,
    // and is kept until the test ends.
    const test::ScaledApplicationFont font(fontScale);
    // Without a problem, and with the longest one the program reports.
    for (const QString &problem : {QString(), cannotFind}) {
        DataLocationDialog *dialog = showDialog(problem);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        const QStringList problems = test::layoutProblems(dialog) + test::cutWrappedTexts(dialog);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        QVERIFY2(dialog->width() <= screen.width() && dialog->height() <= screen.height(),
                 qPrintable(QStringLiteral("%1x%2").arg(dialog->width()).arg(dialog->height())));
        // A lower bound than the 11700 twips in windowAndControls(): at 96 pixels to the inch 639
        // pixels instead of 780, while the height has to be the same 495.
        QVERIFY(dialog->width() >= twips::toPixels(9585));
        QVERIFY(dialog->height() >= twips::toPixels(7425));

        // Gives each control's rectangle relative to the dialog, so controls inside different
        // containers can be compared.
        const auto place = [dialog](const char *name) {
            return test::placeIn(dialog, control<QWidget>(dialog, name));
        };
        // Top to bottom: the texts, the first choice with its fields, the second with its own,
        // then the buttons.
        const QList<const char *> column{"titleLabel",     "descriptionLabel", "newOption",      "locationLabel",
                                         "locationEdit",   "folderNameLabel",  "folderNameEdit", "existingOption",
                                         "existingEdit",   "serverOption",     "hostEdit",       "sharedFolderEdit",
                                         "okButton"};
        // Compares each control with the one above it; the strict sign means that they may neither
        // overlap nor touch. The name in the failure text is that of the lower one.
        for (qsizetype i = 1; i < column.size(); ++i)
            QVERIFY2(place(column[i - 1]).bottom() < place(column[i]).top(), column[i]);
        // A choice's fields stand in from it; a browse button right of its field, level with it.
        for (const char *field : {"locationLabel", "locationEdit", "folderNameLabel", "folderNameEdit"})
            QVERIFY2(place(field).left() > place("newOption").left(), field);
        QVERIFY(place("existingEdit").left() > place("existingOption").left());
        for (const char *field : {"hostEditLabel", "passwordEditLabel"})
            QVERIFY2(place(field).left() > place("serverOption").left(), field);
        // The server's fields in rows, each right of its label, level with it.
        for (const auto &[left, right] :
             {std::pair{"hostEditLabel", "hostEdit"}, std::pair{"hostEdit", "portEditLabel"},
              std::pair{"portEdit", "databaseEditLabel"}, std::pair{"databaseEdit", "userEditLabel"},
              std::pair{"userEditLabel", "userEdit"}, std::pair{"passwordEditLabel", "passwordEdit"},
              std::pair{"passwordEdit", "sharedFolderLabel"}, std::pair{"sharedFolderLabel", "sharedFolderEdit"}}) {
            QVERIFY2(place(left).right() < place(right).left(), right);
            // Level means that the two overlap in height. With one from 100 to 120 and the other
            // from 105 to 125, 100 < 125 and 105 < 120 both hold; if the second began at 130, the
            // second comparison would fail.
            QVERIFY2(place(left).top() < place(right).bottom() && place(right).top() < place(left).bottom(), right);
        }
        for (const auto &[field, browse] : {std::pair{"locationEdit", "browseLocationButton"},
                                            std::pair{"existingEdit", "browseExistingButton"},
                                            std::pair{"sharedFolderEdit", "browseSharedFolderButton"}}) {
            QVERIFY2(place(field).right() < place(browse).left(), browse);
            QVERIFY2(place(browse).top() < place(field).bottom() && place(field).top() < place(browse).bottom(),
                     browse);
        }
        // Help at the left, then OK and Cancel at the right, in one row.
        QVERIFY(place("helpButton").right() < place("okButton").left());
        QVERIFY(place("okButton").right() < place("cancelButton").left());
        QCOMPARE(place("helpButton").top(), place("okButton").top());
        QCOMPARE(place("cancelButton").top(), place("okButton").top());
        QVERIFY(place("cancelButton").right() >= place("browseExistingButton").right());
        // Removes the first dialog before the one with the problem is shown. If a check fails
        // earlier, cleanup() does it.
        delete dialog;
    }
}

void tst_Location::tabOrder_data()
{
    QTest::addColumn<bool>("pathStored");
    QTest::addColumn<QStringList>("path");
    // The two choices are one stop, as radio buttons are: Tab lands on the chosen one.
    const QStringList server{"hostEdit", "portEdit", "databaseEdit", "userEdit", "passwordEdit", "sharedFolderEdit",
                             "browseSharedFolderButton"};
    // Each list is one round that ends at the chosen radio button, where the focus is when the
    // dialog opens. The two rows are the same ring with another start: the option that is not
    // chosen is left out of it.
    QTest::newRow("new data base chosen")
        << false
        << QStringList{"locationEdit", "browseLocationButton", "folderNameEdit", "existingEdit", "browseExistingButton"}
               + server + QStringList{"helpButton", "okButton", "cancelButton", "newOption"};
    QTest::newRow("existing one chosen")
        << true
        << QStringList{"existingEdit", "browseExistingButton"} + server
               + QStringList{"helpButton", "okButton", "cancelButton", "locationEdit", "browseLocationButton",
                             "folderNameEdit", "existingOption"};
}

// The first check makes sure the round starts where the list says, at its last entry; tabCycle()
// then has to give the controls in the order of the list, back to that start.
void tst_Location::tabOrder()
{
    QFETCH(bool, pathStored);
    QFETCH(QStringList, path);
    if (pathStored)
        m_fixture->settings.setDataFolder(here(QStringLiteral("@")));
    DataLocationDialog *dialog = showDialog();
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    QCOMPARE(QApplication::focusWidget()->objectName(), path.last());
    QCOMPARE(test::tabCycle(), path);
}

void tst_Location::keys_data()
{
    QTest::addColumn<QString>("from"); // the focus widget the key is sent to
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    // What the key should do, in words that keys() turns into checks. A value ending in "Edit" is
    // the object name of the box that should get the focus, so a new row of that kind needs no new
    // branch.
    QTest::addColumn<QString>("command");
    const Qt::KeyboardModifiers alt = Qt::AltModifier;
    QTest::newRow("Alt+C chooses a new data base") << "existingEdit" << int(Qt::Key_C) << alt << "new";
    QTest::newRow("Alt+P chooses an existing one") << "locationEdit" << int(Qt::Key_P) << alt << "existing";
    QTest::newRow("Alt+L goes to the location") << "existingEdit" << int(Qt::Key_L) << alt << "location";
    QTest::newRow("Alt+F goes to the folder name") << "existingEdit" << int(Qt::Key_F) << alt << "folder name";
    QTest::newRow("F4 browses for the location") << "locationEdit" << int(Qt::Key_F4) << Qt::KeyboardModifiers()
                                                 << "browse location";
    QTest::newRow("Alt+Down browses for the location") << "locationEdit" << int(Qt::Key_Down) << alt
                                                       << "browse location";
    QTest::newRow("F4 browses for the existing folder") << "existingEdit" << int(Qt::Key_F4)
                                                        << Qt::KeyboardModifiers() << "browse existing";
    QTest::newRow("Alt+Down browses for the existing folder") << "existingEdit" << int(Qt::Key_Down) << alt
                                                              << "browse existing";
    QTest::newRow("Alt+V chooses the office archive") << "existingEdit" << int(Qt::Key_V) << alt << "server";
    QTest::newRow("Alt+T goes to the host") << "existingEdit" << int(Qt::Key_T) << alt << "hostEdit";
    QTest::newRow("Alt+R goes to the port") << "existingEdit" << int(Qt::Key_R) << alt << "portEdit";
    QTest::newRow("Alt+D goes to the database") << "existingEdit" << int(Qt::Key_D) << alt << "databaseEdit";
    QTest::newRow("Alt+U goes to the user") << "existingEdit" << int(Qt::Key_U) << alt << "userEdit";
    QTest::newRow("Alt+W goes to the password") << "existingEdit" << int(Qt::Key_W) << alt << "passwordEdit";
    QTest::newRow("Alt+S goes to the shared folder") << "existingEdit" << int(Qt::Key_S) << alt << "sharedFolderEdit";
    QTest::newRow("F4 browses for the shared folder") << "sharedFolderEdit" << int(Qt::Key_F4)
                                                      << Qt::KeyboardModifiers() << "browse shared folder";
    QTest::newRow("Alt+H opens the help") << "existingEdit" << int(Qt::Key_H) << alt << "help";
    QTest::newRow("Alt+O is OK") << "existingEdit" << int(Qt::Key_O) << alt << "ok";
    QTest::newRow("Enter is OK") << "existingEdit" << int(Qt::Key_Return) << Qt::KeyboardModifiers() << "ok";
    QTest::newRow("Escape is Cancel") << "existingEdit" << int(Qt::Key_Escape) << Qt::KeyboardModifiers()
                                      << "cancel";
}

// Sends one key to the dialog and checks its one effect. Most rows start with a stored folder and
// the second option chosen, so that OK has a valid path to save.
void tst_Location::keys()
{
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, command);
    m_fixture->settings.setDataFolder(here(QStringLiteral("@")));
    QPointer<DataLocationDialog> dialog = showDialog();
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    QVERIFY(control<QRadioButton>(dialog, "existingOption")->isChecked());
    // The key goes to the widget with the focus, and F4 and Alt+Down depend on which box that is,
    // so the focus must have arrived before the key is sent.
    control<QWidget>(dialog, from.toLatin1().constData())->setFocus();
    QTRY_COMPARE(QApplication::focusWidget()->objectName(), from);
    // Queued in all rows, though only the browse rows may use it; the check near the end makes
    // sure that no other key opened the picker.
    m_fixture->picker.answers.enqueue(QStringLiteral("/srv/picked"));
    // The second option is chosen already because of the stored folder. Without this change the
    // row for it would pass even if the key did nothing.
    if (command == QLatin1String("existing"))
        control<QRadioButton>(dialog, "newOption")->setChecked(true);

    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);

    // An access key clicks its button a moment later, as the desktop shows the press.
    const auto focusName = [] { return QApplication::focusWidget()->objectName(); };
    if (command == QLatin1String("new")) {
        QTRY_VERIFY(control<QRadioButton>(dialog, "newOption")->isChecked());
        QCOMPARE(focusName(), QStringLiteral("newOption"));
    } else if (command == QLatin1String("existing")) {
        QTRY_VERIFY(control<QRadioButton>(dialog, "existingOption")->isChecked());
        QCOMPARE(focusName(), QStringLiteral("existingOption"));
    } else if (command == QLatin1String("server")) {
        QTRY_VERIFY(control<QRadioButton>(dialog, "serverOption")->isChecked());
        QCOMPARE(focusName(), QStringLiteral("serverOption"));
    } else if (command.endsWith(QLatin1String("Edit"))) {
        // Has to stand before the branches for "location" and "folder name", which are words of
        // their own and not object names, but does not catch them as they lack the ending.
        QTRY_COMPARE(focusName(), command);
    } else if (command == QLatin1String("browse shared folder")) {
        QTRY_COMPARE(m_fixture->picker.titles.size(), 1);
        QCOMPARE(text(dialog, "sharedFolderEdit"), QStringLiteral("/srv/picked"));
    } else if (command == QLatin1String("location")) {
        QTRY_COMPARE(focusName(), QStringLiteral("locationEdit"));
    } else if (command == QLatin1String("folder name")) {
        QTRY_COMPARE(focusName(), QStringLiteral("folderNameEdit"));
    } else if (command == QLatin1String("browse location")) {
        QTRY_COMPARE(m_fixture->picker.titles.size(), 1);
        QCOMPARE(text(dialog, "locationEdit"), QStringLiteral("/srv/picked"));
        // The other box must be unchanged, so the key browsed for the box it was pressed in.
        QCOMPARE(text(dialog, "existingEdit"), here(QStringLiteral("@")));
    } else if (command == QLatin1String("browse existing")) {
        QTRY_COMPARE(m_fixture->picker.titles.size(), 1);
        QCOMPARE(text(dialog, "existingEdit"), QStringLiteral("/srv/picked"));
        QVERIFY(text(dialog, "locationEdit").isEmpty());
    } else if (command == QLatin1String("help")) {
        QTRY_COMPARE(m_fixture->desktop.urls.size(), 1);
    } else if (command == QLatin1String("ok")) {
        // The restart is asked for after the path was saved, so the file can be read as soon as
        // the call is seen.
        QTRY_COMPARE(m_fixture->windows.calls, QStringList{QStringLiteral("restart")});
        QCOMPARE(storedLocationInFile(), here(QStringLiteral("@")));
    } else {
        // The remaining command is "cancel": the dialog goes away without a restart.
        QTRY_VERIFY(dialog.isNull());
        QVERIFY(m_fixture->windows.calls.isEmpty());
    }
    if (!command.startsWith(QLatin1String("browse")))
        QVERIFY(m_fixture->picker.titles.isEmpty());
    QVERIFY(m_fixture->messages.shown.isEmpty());
}

// QTEST_MAIN sets up a QApplication, which the widgets need. The moc file is included here because
// the class with Q_OBJECT is declared in a source file; it has to come after the class.
QTEST_MAIN(tst_Location)
#include "tst_location.moc"
