// Start-up: which window comes, which message first, and what was written.
#include "app/Module1.h"
#include "core/CrashGuard.h"
#include "support/Fixture.h"
#include "ui/common/Program.h"

#include <QApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTest>

#include <csignal>

using namespace filora;
using test::Fixture;

namespace {

const QString cannotFind = QStringLiteral(
    "Filora cannot find or open your database file. If the file resides on a network drive please ensure that you "
    "are connected to that network drive.");

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

void storePreferences(const QString &dblocation)
{
    PreferencesFile prefs;
    prefs.setRootName(QStringLiteral("Filora"));
    prefs.root().setChildText(QStringLiteral("dblocation"), dblocation);
    prefs.save(program().preferencesPath());
}

} // namespace

class tst_App : public QObject
{
    Q_OBJECT

private slots:
    void firstRunCreatesFolderAndEmptyPreferences();
    void damagedPreferencesActLikeFirstRun_data();
    void damagedPreferencesActLikeFirstRun();
    void databaseThatCannotOpen_data();
    void databaseThatCannotOpen();
    void openDatabaseShowsMainWindow();
    void runningTwiceInstallsGuardOnce();
    void unwritableApplicationFolderIsReported();
};

void tst_App::firstRunCreatesFolderAndEmptyPreferences()
{
    Fixture fixture;
    QDir(fixture.root()).removeRecursively();
    Main();

    const Program &p = program();
    QCOMPARE(p.app_data_folder, QDir::cleanPath(fixture.root() + QStringLiteral("/xdg")) + QStringLiteral("/Brenlow"));
    QVERIFY(QFileInfo(p.app_data_folder).isDir());
    QDomDocument written;
    QFile file(p.preferencesPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(written.setContent(&file));
    QCOMPARE(written.documentElement().tagName(), QStringLiteral("Filora"));
    QVERIFY(written.documentElement().firstChildElement().isNull());
    QVERIFY(fixture.messages.shown.isEmpty());
    QCOMPARE(fixture.windows.calls, QStringList{QStringLiteral("frmLocateDatabase")});
    QVERIFY(fixture.sink.reports.isEmpty());
}

void tst_App::damagedPreferencesActLikeFirstRun_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("damaged") << QByteArray("<Filora><dblocation>/x</dbl");
    QTest::newRow("another root") << QByteArray("<settings><dblocation>/x</dblocation></settings>");
}

void tst_App::damagedPreferencesActLikeFirstRun()
{
    QFETCH(QByteArray, content);
    Fixture fixture;
    writeFile(program().preferencesPath(), content);
    Main();
    QVERIFY(fixture.messages.shown.isEmpty());
    QCOMPARE(fixture.windows.calls, QStringList{QStringLiteral("frmLocateDatabase")});
    QVERIFY(program().data_folder.isEmpty());
}

void tst_App::databaseThatCannotOpen_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing folder") << "missing folder" << cannotFind;
    QTest::newRow("a file, not a folder") << "file" << cannotFind;
    QTest::newRow("folder without db.mdb") << "no db" << cannotFind;
    QTest::newRow("db.mdb is a folder") << "db folder" << cannotFind;
    QTest::newRow("db.mdb is not a database") << "not a database" << "Error 26: file is not a database";
    QTest::newRow("db.mdb lacks a table") << "no tagged"
                                          << "Error 3078: The database file holds no table named 'tagged'.";
}

void tst_App::databaseThatCannotOpen()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    Fixture fixture;
    const QString folder = QDir(fixture.root()).filePath(QStringLiteral("data"));
    if (kind == QLatin1String("file")) {
        writeFile(folder, "not a folder");
    } else if (kind != QLatin1String("missing folder")) {
        QDir().mkpath(folder);
    }
    if (kind == QLatin1String("db folder"))
        QDir().mkpath(folder + QStringLiteral("/db.mdb"));
    if (kind == QLatin1String("not a database"))
        writeFile(folder + QStringLiteral("/db.mdb"), QByteArray("%PDF-1.4 a scan, not a database\n").repeated(100));
    if (kind == QLatin1String("no tagged")) {
        fixture.makeDataFolder();
        program().database().execute(QStringLiteral("DROP TABLE tagged"), {});
        program().db.reset();
    }
    storePreferences(folder);
    Main();

    QCOMPARE(fixture.messages.shown.size(), 1);
    const auto &shown = fixture.messages.shown.first();
    QCOMPARE(shown.text, message);
    QCOMPARE(shown.title, QStringLiteral("Filora"));
    QCOMPARE(shown.icon, Messages::Icon::None);
    QCOMPARE(shown.buttons, Messages::Buttons::Ok);
    QCOMPARE(program().db_error_text, message);
    QCOMPARE(fixture.windows.calls, QStringList{QStringLiteral("frmLocateDatabase")});
    QVERIFY(!program().db);
}

void tst_App::openDatabaseShowsMainWindow()
{
    Fixture fixture;
    const QString folder = fixture.makeDataFolder();
    program().db.reset();
    storePreferences(folder);
    Main();
    QVERIFY(fixture.messages.shown.isEmpty());
    QCOMPARE(fixture.windows.calls, QStringList{QStringLiteral("frmMain")});
    QCOMPARE(program().data_folder, folder);
    QVERIFY(program().db && program().db->isOpen());
    QVERIFY(program().db_error_text.isEmpty());
}

void tst_App::runningTwiceInstallsGuardOnce()
{
    Fixture fixture;
    Main();
    QVERIFY(crashGuard::installed());
    // A handler of our own in place of the guard's: a second installation would replace it.
    struct sigaction marker{};
    marker.sa_handler = SIG_IGN;
    struct sigaction guard{};
    sigaction(SIGBUS, &marker, &guard);
    const QString folder = fixture.makeDataFolder();
    program().db.reset();
    storePreferences(folder);
    Main();
    struct sigaction after{};
    sigaction(SIGBUS, &guard, &after);
    QVERIFY(after.sa_handler == SIG_IGN);
    QCOMPARE(fixture.windows.calls, (QStringList{QStringLiteral("frmLocateDatabase"), QStringLiteral("frmMain")}));
    QVERIFY(program().db->isOpen());
}

void tst_App::unwritableApplicationFolderIsReported()
{
    Fixture fixture;
    // A file where the application-data folder should go.
    QDir(fixture.root() + QStringLiteral("/xdg")).removeRecursively();
    writeFile(fixture.root() + QStringLiteral("/xdg"), "in the way");
    QVERIFY_THROWS_EXCEPTION(Failure, Main());
    QCOMPARE(fixture.sink.reports.size(), 1);
    QVERIFY(fixture.sink.reports[0].contains(QStringLiteral("Module: Module1\r\nProcedure: Main\r\n")));
    QVERIFY(fixture.windows.calls.isEmpty());
}

QTEST_MAIN(tst_App)
#include "tst_app.moc"
