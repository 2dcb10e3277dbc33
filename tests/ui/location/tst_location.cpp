#include "app/Module1.h"
#include "core/CrashGuard.h"
#include "settings/PreferencesFile.h"
#include "store/Database.h"
#include "store/Recordset.h"
#include "support/Fixture.h"
#include "ui/common/Program.h"
#include "ui/common/Twips.h"
#include "ui/location/frmLocateDatabase.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <csignal>
#include <optional>

using namespace filora;

namespace {

const QString crlf = QStringLiteral("\r\n");

const QString explanation = crlf
    + QStringLiteral("The Filora database file and all scanned documents are stored in a single folder.") + crlf + crlf
    + QStringLiteral("In order to continue, you need to point Filora to that folder. ") + crlf + crlf
    + QStringLiteral("If this is the first time you are installing Filora then you will need to select option 1 and "
                     "create a new data folder. ")
    + crlf + crlf
    + QStringLiteral("If this is NOT your first installation and you already have a database file, then you need to "
                     "select option 2 and point Filora to the correct location. ");
const QString subFolderNote =
    crlf + crlf + QStringLiteral("PLEASE NOTE! Filora will create sub folders to group all your scanned documents.");

const QString cannotFind = QStringLiteral("Filora cannot find or open your database file. If the file resides on a "
                                          "network drive please ensure that you are connected to that network drive.");

void markHandler(int) {}

QList<frmLocateDatabase *> openDialogs()
{
    QList<frmLocateDatabase *> open;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<frmLocateDatabase *>(w); dialog && dialog->isVisible())
            open << dialog;
    return open;
}

// As the program shows it: modeless, gone when closed.
frmLocateDatabase *showDialog()
{
    auto *dialog = new frmLocateDatabase;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    return dialog;
}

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

void type(QWidget *dialog, const char *box, const QString &value)
{
    control<QLineEdit>(dialog, box)->setText(value);
}

void click(QWidget *dialog, const char *button)
{
    QTest::mouseClick(control<QAbstractButton>(dialog, button), Qt::LeftButton);
}

QString storedLocation()
{
    return program().prefs.root().childText(QStringLiteral("dblocation"));
}

QString storedLocationInFile()
{
    PreferencesFile file;
    file.load(program().preferencesPath());
    return file.root().childText(QStringLiteral("dblocation"));
}

} // namespace

class tst_Location : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstRunCreatesDataFolder();
    void pointsToExistingFolder();
    void emptyExistingPathShowsDialogAgain();
    void folderWithoutDatabaseShowsFailure();

    void loading_data();
    void loading();
    void windowAndControls();

    void newFolderChecks_data();
    void newFolderChecks();
    void trailingSeparator_data();
    void trailingSeparator();
    void refusedFolderName_data();
    void refusedFolderName();
    void templateMissing();
    void readOnlyTemplate();

    void browse_data();
    void browse();
    void cancel_data();
    void cancel();
    void help_data();
    void help();

private:
    // Replaces "@" by this test's temporary folder.
    QString here(QString path) const { return path.replace(QLatin1Char('@'), m_fixture->root()); }
    // A real Main behind the seams, as the program runs it.
    void runRealStartUp();

    std::optional<test::Fixture> m_fixture;
};

void tst_Location::init()
{
    m_fixture.emplace();
}

void tst_Location::cleanup()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<frmLocateDatabase *>(w))
            delete w;
    m_fixture.reset();
}

void tst_Location::runRealStartUp()
{
    m_fixture->windows.onLocateDatabase = [] { showDialog(); };
    m_fixture->windows.onRunMain = [] { Main(); };
}

void tst_Location::firstRunCreatesDataFolder()
{
    runRealStartUp();
    QVERIFY(QDir(program().app_data_folder).removeRecursively());

    Main();
    QVERIFY(QFileInfo(program().preferencesPath()).isFile());
    QVERIFY(m_fixture->messages.shown.isEmpty());
    QCOMPARE(m_fixture->windows.calls, QStringList{QStringLiteral("frmLocateDatabase")});
    QCOMPARE(openDialogs().size(), 1);
    QPointer<frmLocateDatabase> dialog = openDialogs().first();
    QVERIFY(control<QRadioButton>(dialog, "opt1")->isChecked());

    // Whatever Main does next must not install the crash guard again.
    QVERIFY(crashGuard::installed());
    struct sigaction mark{};
    mark.sa_handler = markHandler;
    struct sigaction guard{};
    sigaction(SIGSEGV, &mark, &guard);

    const QString location = here(QStringLiteral("@/Documents"));
    QVERIFY(QDir().mkpath(location));
    type(dialog, "txtLocation", location);
    type(dialog, "txtFolder", QStringLiteral("Filora Data"));
    click(dialog, "cmdSave");

    struct sigaction after{};
    sigaction(SIGSEGV, &guard, &after);
    QVERIFY(after.sa_handler == markHandler);

    const QString folder = location + QStringLiteral("/Filora Data");
    QVERIFY(QFileInfo(folder + QStringLiteral("/db.mdb")).isFile());
    QCOMPARE(storedLocationInFile(), folder);
    QCOMPARE(m_fixture->windows.calls,
             (QStringList{QStringLiteral("frmLocateDatabase"), QStringLiteral("runMain"), QStringLiteral("frmMain")}));
    QVERIFY(m_fixture->messages.shown.isEmpty());
    QVERIFY(m_fixture->sink.reports.isEmpty());
    QCOMPARE(program().data_folder, folder);
    QVERIFY(program().db && program().db->isOpen());
    QCOMPARE(program().db->path(), folder + QStringLiteral("/db.mdb"));
    QVERIFY(!program().db->openRecordset(sql::readCounter).eof());
    QTRY_VERIFY(dialog.isNull());
}

void tst_Location::pointsToExistingFolder()
{
    runRealStartUp();
    const QString other = m_fixture->makeDataFolder(QStringLiteral("other"));
    const QString current = m_fixture->makeDataFolder(QStringLiteral("current"));
    program().db.reset();
    save_localXML();

    // Opened from the main window's menu: the stored path is offered.
    frmLocateDatabase *dialog = showDialog();
    QCOMPARE(text(dialog, "txtLocation2"), current);
    QVERIFY(control<QRadioButton>(dialog, "opt2")->isChecked());

    type(dialog, "txtLocation2", other);
    click(dialog, "cmdSave");
    QCOMPARE(storedLocationInFile(), other);
    QCOMPARE(m_fixture->windows.calls, (QStringList{QStringLiteral("runMain"), QStringLiteral("frmMain")}));
    QCOMPARE(program().db->path(), other + QStringLiteral("/db.mdb"));
    QVERIFY(openDialogs().isEmpty());
}

void tst_Location::emptyExistingPathShowsDialogAgain()
{
    runRealStartUp();
    m_fixture->makeDataFolder();
    program().db.reset();
    frmLocateDatabase *dialog = showDialog();
    type(dialog, "txtLocation2", QString());
    click(dialog, "cmdSave");

    QCOMPARE(storedLocationInFile(), QString());
    QVERIFY(m_fixture->messages.shown.isEmpty());
    QCOMPARE(m_fixture->windows.calls,
             (QStringList{QStringLiteral("runMain"), QStringLiteral("frmLocateDatabase")}));
    QCOMPARE(openDialogs().size(), 1);
    frmLocateDatabase *again = openDialogs().first();
    QVERIFY(again != dialog);
    QCOMPARE(control<QLabel>(again, "pic1Title")->text(), QStringLiteral("Database Location"));
    QVERIFY(control<QRadioButton>(again, "opt1")->isChecked());
}

void tst_Location::folderWithoutDatabaseShowsFailure()
{
    runRealStartUp();
    const QString empty = here(QStringLiteral("@/empty"));
    QVERIFY(QDir().mkpath(empty));
    frmLocateDatabase *dialog = showDialog();
    control<QRadioButton>(dialog, "opt2")->click();
    type(dialog, "txtLocation2", empty);
    click(dialog, "cmdSave");

    QCOMPARE(m_fixture->messages.shown.size(), 1);
    const auto &shown = m_fixture->messages.shown.first();
    QCOMPARE(shown.icon, Messages::Icon::None);
    QCOMPARE(shown.title, QStringLiteral("Filora"));
    QCOMPARE(shown.text, cannotFind);
    QCOMPARE(m_fixture->windows.calls.last(), QStringLiteral("frmLocateDatabase"));
    QCOMPARE(openDialogs().size(), 1);
    frmLocateDatabase *again = openDialogs().first();
    QCOMPARE(control<QLabel>(again, "pic1Title")->text(), QStringLiteral("ERROR opening database file"));
    QCOMPARE(control<QLabel>(again, "pic1Description")->text(), cannotFind + crlf + crlf + explanation);
    QVERIFY(control<QRadioButton>(again, "opt2")->isChecked());
    QCOMPARE(text(again, "txtLocation2"), empty);
}

void tst_Location::loading_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("existingChosen");
    QTest::newRow("first run") << "" << "" << "Database Location" << explanation + subFolderNote << false;
    QTest::newRow("path stored") << "" << "/srv/archive" << "Database Location" << explanation + subFolderNote
                                 << true;
    QTest::newRow("failure, no path") << "Error 3049: damaged" << ""
                                      << "ERROR opening database file"
                                      << "Error 3049: damaged\r\n\r\n" + explanation << true;
    QTest::newRow("failure and path") << cannotFind << "/srv/archive" << "ERROR opening database file"
                                      << cannotFind + crlf + crlf + explanation << true;
}

void tst_Location::loading()
{
    QFETCH(QString, failure);
    QFETCH(QString, stored);
    QFETCH(QString, title);
    QFETCH(QString, description);
    QFETCH(bool, existingChosen);
    program().db_error_text = failure;
    program().prefs.root().setChildText(QStringLiteral("dblocation"), stored);
    frmLocateDatabase dialog;
    QCOMPARE(control<QLabel>(&dialog, "pic1Title")->text(), title);
    QCOMPARE(control<QLabel>(&dialog, "pic1Description")->text(), description);
    QCOMPARE(control<QRadioButton>(&dialog, "opt2")->isChecked(), existingChosen);
    QCOMPARE(control<QRadioButton>(&dialog, "opt1")->isChecked(), !existingChosen);
    QCOMPARE(text(&dialog, "txtLocation2"), stored);
    QCOMPARE(text(&dialog, "txtLocation"), QString());
    QCOMPARE(text(&dialog, "txtFolder"), QString());
}

void tst_Location::windowAndControls()
{
    frmLocateDatabase *dialog = showDialog();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Tell Filora where your data folder is."));
    QCOMPARE(dialog->size(), QSize(twips::toPixels(9585), twips::toPixels(7425)));
    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
    QVERIFY(!dialog->isModal());
    QVERIFY(!(dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

    // Access keys mark a letter; the texts read as written.
    const auto shown = [&](const char *name) {
        return control<QWidget>(dialog, name)->property("text").toString().remove(QLatin1Char('&'));
    };
    QCOMPARE(shown("opt1"), QStringLiteral("I want to create a new data base."));
    QCOMPARE(shown("OsenXPLabel1"), QStringLiteral("Create a new data folder in the following location."));
    QCOMPARE(shown("OsenXPLabel8"), QStringLiteral("Folder Name"));
    QCOMPARE(shown("opt2"), QStringLiteral("I would like to point to an existing data base."));
    QCOMPARE(shown("cmdHelp"), QStringLiteral("Help"));
    QCOMPARE(shown("cmdSave"), QStringLiteral("OK"));
    QCOMPARE(shown("cmdCancel"), QStringLiteral("Cancel"));
    for (const char *browse : {"cmdBrowse1", "cmdBrowse2"}) {
        QCOMPARE(shown(browse), QString());
        QCOMPARE(control<QWidget>(dialog, browse)->toolTip(), QStringLiteral("Browse Location"));
    }
    QCOMPARE(control<QLineEdit>(dialog, "txtLocation")->maxLength(), 200);
    QCOMPARE(control<QLineEdit>(dialog, "txtFolder")->maxLength(), 200);
    QVERIFY(control<QPushButton>(dialog, "cmdSave")->isDefault());

    // Placed centred and stored the first time; its place is not stored again on closing.
    const QString top = program().prefs.root().childText(QStringLiteral("frmLocateDatabaseTop"));
    QVERIFY(!top.isEmpty());
    QVERIFY(!program().prefs.root().childText(QStringLiteral("frmLocateDatabaseLeft")).isEmpty());
    dialog->move(dialog->x() + 50, dialog->y() + 50);
    click(dialog, "cmdCancel");
    QCOMPARE(program().prefs.root().childText(QStringLiteral("frmLocateDatabaseTop")), top);
}

void tst_Location::newFolderChecks_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("no location") << "" << "data" << "Please enter or select a valid location" << "txtLocation";
    QTest::newRow("nothing at all") << "" << "" << "Please enter or select a valid location" << "txtLocation";
    QTest::newRow("no folder name") << "@" << "" << "Please enter a valid folder name" << "txtFolder";
    QTest::newRow("missing location") << "@/nowhere" << "data"
                                      << "Cannot find the following location: @/nowhere" << "";
    QTest::newRow("location a separator") << "/" << "data" << "Cannot find the following location: " << "";
    QTest::newRow("folder exists")
        << "@" << "taken" << "Folder already exists. Please choose another location or folder name." << "";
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
    frmLocateDatabase *dialog = showDialog();
    type(dialog, "txtLocation", here(location));
    type(dialog, "txtFolder", folder);
    click(dialog, "cmdSave");

    QCOMPARE(m_fixture->messages.shown.size(), 1);
    QCOMPARE(m_fixture->messages.shown.first().icon, Messages::Icon::Information);
    QCOMPARE(m_fixture->messages.shown.first().title, QStringLiteral("Error"));
    QCOMPARE(m_fixture->messages.shown.first().text, here(message));
    if (!focus.isEmpty())
        QCOMPARE(dialog->focusWidget()->objectName(), focus);
    QVERIFY(dialog->isVisible());
    QVERIFY(m_fixture->windows.calls.isEmpty());
    QCOMPARE(storedLocation(), QString());
    QVERIFY(!QFileInfo::exists(program().preferencesPath()));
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
    QTest::newRow("two keep one") << "@/docs//" << "data" << "@/docs/" << "data" << "@/docs//data";
    QTest::newRow("one on the name") << "@/docs" << "data/" << "@/docs" << "data" << "@/docs/data";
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
    program().prefs.root().setChildText(QStringLiteral("dblocation"), QStringLiteral("/old/place"));
    frmLocateDatabase *dialog = showDialog();
    control<QRadioButton>(dialog, "opt1")->click();
    type(dialog, "txtLocation", here(location));
    type(dialog, "txtFolder", folder);
    click(dialog, "cmdSave");

    QCOMPARE(text(dialog, "txtLocation"), here(shownLocation));
    QCOMPARE(text(dialog, "txtFolder"), shownFolder);
    QVERIFY(m_fixture->messages.shown.isEmpty());
    QCOMPARE(program().data_folder, here(dataFolder));
    QCOMPARE(storedLocationInFile(), here(dataFolder));
    QVERIFY(QFileInfo(here(QStringLiteral("@/docs/data/db.mdb"))).isFile());
    QCOMPARE(m_fixture->windows.calls, QStringList{QStringLiteral("runMain")});
    QVERIFY(!dialog->isVisible());
}

void tst_Location::refusedFolderName_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("failure");
    QTest::newRow("missing intermediate folder") << "missing/data" << "Path not found (76)";
    QTest::newRow("a file of that name") << "occupied" << "File already exists (58)";
    QTest::newRow("name too long") << QString(200, QChar(0x00e9)) << "Path/File access error (75)";
}

void tst_Location::refusedFolderName()
{
    QFETCH(QString, folder);
    QFETCH(QString, failure);
    QFile occupied(here(QStringLiteral("@/occupied")));
    QVERIFY(occupied.open(QIODevice::WriteOnly));
    occupied.close();
    frmLocateDatabase *dialog = showDialog();
    type(dialog, "txtLocation", m_fixture->root());
    type(dialog, "txtFolder", folder);
    click(dialog, "cmdSave");

    QCOMPARE(m_fixture->sink.reports.size(), 1);
    const QString report = m_fixture->sink.reports.first();
    QVERIFY2(report.contains(QStringLiteral("Module: frmLocateDatabase\r\nProcedure: create_folder\r\n")),
             qPrintable(report));
    QVERIFY2(report.endsWith(failure), qPrintable(report));
    QVERIFY(m_fixture->sink.lastMessages.isEmpty());
    QVERIFY(m_fixture->windows.calls.isEmpty());
    QCOMPARE(storedLocation(), QString());

    // The dialog stays usable: a corrected name goes through.
    QVERIFY(dialog->isVisible());
    type(dialog, "txtFolder", QStringLiteral("data"));
    click(dialog, "cmdSave");
    QCOMPARE(m_fixture->sink.reports.size(), 1);
    QCOMPARE(storedLocation(), m_fixture->root() + QStringLiteral("/data"));
    QCOMPARE(m_fixture->windows.calls, QStringList{QStringLiteral("runMain")});
}

void tst_Location::templateMissing()
{
    program().template_database_override = here(QStringLiteral("@/no such/dbm.mdb"));
    program().prefs.root().setChildText(QStringLiteral("dblocation"), QStringLiteral("/old/place"));
    frmLocateDatabase *dialog = showDialog();
    control<QRadioButton>(dialog, "opt1")->click();
    type(dialog, "txtLocation", m_fixture->root());
    type(dialog, "txtFolder", QStringLiteral("data"));
    click(dialog, "cmdSave");

    QCOMPARE(m_fixture->sink.reports.size(), 1);
    const QString report = m_fixture->sink.reports.first();
    QVERIFY2(report.contains(QStringLiteral("Module: frmLocateDatabase\r\nProcedure: cmdSave_Click\r\n")),
             qPrintable(report));
    QVERIFY2(report.endsWith(QStringLiteral("File not found (53)")), qPrintable(report));
    QCOMPARE(m_fixture->sink.lastMessages.size(), 1);
    QVERIFY(QFileInfo(here(QStringLiteral("@/data"))).isDir());
    QVERIFY(!QFileInfo::exists(here(QStringLiteral("@/data/db.mdb"))));
    QCOMPARE(storedLocation(), QStringLiteral("/old/place"));
    QVERIFY(m_fixture->windows.calls.isEmpty());
}

void tst_Location::readOnlyTemplate()
{
    const QString readOnly = here(QStringLiteral("@/dbm.mdb"));
    QVERIFY(QFile::copy(test::Fixture::templatePath(), readOnly));
    QVERIFY(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    program().template_database_override = readOnly;
    frmLocateDatabase *dialog = showDialog();
    type(dialog, "txtLocation", m_fixture->root());
    type(dialog, "txtFolder", QStringLiteral("data"));
    click(dialog, "cmdSave");

    QVERIFY(m_fixture->sink.reports.isEmpty());
    QVERIFY(QFile::permissions(here(QStringLiteral("@/data/db.mdb"))) & QFile::WriteOwner);
}

void tst_Location::browse_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("picked");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("location2");
    QTest::addColumn<QString>("focus");
    QTest::newRow("location picked") << "cmdBrowse1" << "/home/ann" << "/home/ann" << "before 2" << "txtFolder";
    QTest::newRow("location cancelled") << "cmdBrowse1" << "" << "before 1" << "before 2" << "cmdBrowse1";
    QTest::newRow("existing picked") << "cmdBrowse2" << "/srv/data" << "before 1" << "/srv/data" << "cmdBrowse2";
    QTest::newRow("existing cancelled") << "cmdBrowse2" << "" << "before 1" << "before 2" << "cmdBrowse2";
}

void tst_Location::browse()
{
    QFETCH(QString, button);
    QFETCH(QString, picked);
    QFETCH(QString, location);
    QFETCH(QString, location2);
    QFETCH(QString, focus);
    frmLocateDatabase *dialog = showDialog();
    type(dialog, "txtLocation", QStringLiteral("before 1"));
    type(dialog, "txtLocation2", QStringLiteral("before 2"));
    m_fixture->picker.answers.enqueue(picked);
    auto *browseButton = control<QPushButton>(dialog, button.toLatin1().constData());
    browseButton->setFocus();
    QTest::mouseClick(browseButton, Qt::LeftButton);

    QCOMPARE(m_fixture->picker.prompts, QStringList{QDir::toNativeSeparators(QDir::rootPath())});
    QCOMPARE(text(dialog, "txtLocation"), location);
    QCOMPARE(text(dialog, "txtLocation2"), location2);
    QCOMPARE(dialog->focusWidget()->objectName(), focus);
    QVERIFY(m_fixture->messages.shown.isEmpty());
}

void tst_Location::cancel_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel button") << false;
    QTest::newRow("Escape key") << true;
}

void tst_Location::cancel()
{
    QFETCH(bool, escape);
    QPointer<frmLocateDatabase> dialog = showDialog();
    type(dialog, "txtLocation2", here(QStringLiteral("@")));
    if (escape)
        QTest::keyClick(control<QLineEdit>(dialog, "txtLocation2"), Qt::Key_Escape);
    else
        click(dialog, "cmdCancel");

    QTRY_VERIFY(dialog.isNull());
    QCOMPARE(storedLocation(), QString());
    QVERIFY(!QFileInfo::exists(program().preferencesPath()));
    QVERIFY(m_fixture->windows.calls.isEmpty());
}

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
        program().prefs.root().setChildText(QStringLiteral("helphost"), host);
    frmLocateDatabase *dialog = showDialog();
    click(dialog, "cmdHelp");
    QCOMPARE(m_fixture->desktop.urls, QList<QUrl>{QUrl(page)});
    QVERIFY(dialog->isVisible());
}

QTEST_MAIN(tst_Location)
#include "tst_location.moc"
