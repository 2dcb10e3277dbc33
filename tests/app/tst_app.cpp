// Start-up: which window comes, which message first, and what was written.
#include "app/Application.h"
#include "app/ReadableLinks.h"
#include "ui/about/AboutDialog.h"
#include "ui/check/ArchiveCheckWindow.h"
#include "ui/document/DocumentDialog.h"
#include "ui/location/DataLocationDialog.h"
#include "ui/main/MainWindow.h"
#include "ui/tags/TagsDialog.h"
#include "archive/Archive.h"
#include "core/CrashGuard.h"
#include "core/StagedFile.h"
#include "scanner/SaneScanner.h"
#include "store/Database.h"
#include "support/Contrast.h"
#include "support/Fixture.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace filora;
using test::Fixture;

namespace {

// Shared by the first four rows of databaseThatCannotOpen_data: to the user, a missing folder, a
// file in its place, a missing db.mdb and a folder named db.mdb all get the same text.
const QString cannotFind = QStringLiteral(
    "Filora cannot find or open your database file. If the file resides on a network drive please ensure that you "
    "are connected to that network drive.");

// Ends the whole test program when the file cannot be written in full, so no test goes on with a
// half-prepared folder. The file is closed when the function returns, before the application looks
// at it.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

// The pid of a process of this host that has ended.
qint64 deadPid()
{
    const pid_t child = fork();
    // _exit leaves the child at once, without running the exit handlers and static destructors it
    // copied from the test program.
    if (child == 0)
        _exit(0);
    // Until it is waited for, an ended child stays in the process table as a zombie, and its pid
    // would still look like that of a living process.
    waitpid(child, nullptr, 0);
    return child;
}

// Builds the name of a working file that carries its owner. On a host named box, pid 41 and n 2
// give current_scan~box~41~2.pdf. The host is this machine's own, so the pid can be checked here.
QString workingName(qint64 pid, int n)
{
    return QStringLiteral("current_scan~%1~%2~%3.pdf").arg(FileOwner::self().host).arg(pid).arg(n);
}

// Gives an empty array when the file cannot be opened, which compares equal to the content of an
// empty file. Where it is used, the expected contents are not empty, so an unreadable file still
// shows as a difference.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes the preferences through a separate Settings object, so an Application can learn of the
// data folder only by reading the file. Call it before the start() that should use the folder.
void storePreferences(Fixture &fixture, const QString &dblocation)
{
    Settings stored(fixture.ownFolder());
    stored.setDataFolder(dblocation);
    QVERIFY(stored.save());
}

// A palette of a desktop theme: its window, base and link colours.
QPalette themePalette(const QColor &window, const QColor &base, const QColor &link)
{
    // The two-colour constructor derives the remaining roles from the button and window colours.
    // The setColor calls name no group, so each applies to the active, inactive and disabled
    // groups alike.
    QPalette palette(window, window);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Link, link);
    palette.setColor(QPalette::LinkVisited, link);
    return palette;
}

// True when both link roles reach a contrast of 4.5 against the window as well as the base colour,
// since links may stand on either. The disabled group is not looked at.
bool linksReadable(const QPalette &palette)
{
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        for (const QPalette::ColorRole role : {QPalette::Link, QPalette::LinkVisited}) {
            const QColor link = palette.color(group, role);
            if (test::contrastRatio(link, palette.color(group, QPalette::Window)) < 4.5
                || test::contrastRatio(link, palette.color(group, QPalette::Base)) < 4.5)
                return false;
        }
    }
    return true;
}

} // namespace

// Most tests here prepare a Fixture's folders, build an Application on its seams and call start().
// The fixture records messages, opened windows and error reports instead of showing them, and the
// checks read those records. They add up over several starts of one fixture. A slot ending in
// _data supplies the rows for the test of the same name.
class tst_App : public QObject
{
    Q_OBJECT

private slots:
    void firstRunCreatesFolderAndEmptyPreferences();
    void damagedPreferencesActLikeFirstRun_data();
    void damagedPreferencesActLikeFirstRun();
    void unreadablePreferencesAreLeftAlone_data();
    void unreadablePreferencesAreLeftAlone();
    void databaseThatCannotOpen_data();
    void databaseThatCannotOpen();
    void openDatabaseShowsMainWindow();
    void runningTwiceInstallsGuardOnce();
    void unwritableApplicationFolderIsReported();
    void abandonedWorkingFilesAtStart_data();
    void abandonedWorkingFilesAtStart();
    void recoveredScansReportedOnceAnArchiveOpens();
    void everyInputHasAName_data();
    void everyInputHasAName();
    void readableLinks_data();
    void readableLinks();
    void readableLinks_followThePalette();
};

void tst_App::firstRunCreatesFolderAndEmptyPreferences()
{
    Fixture fixture;
    // Removes even what the fixture made, so every folder found afterwards was created by the
    // start itself.
    QDir(fixture.root()).removeRecursively();
    Application app(fixture.seams());
    app.start();

    QCOMPARE(Application::ownFolder(), QDir::cleanPath(fixture.root() + QStringLiteral("/xdg")) + QStringLiteral("/Brenlow"));
    QVERIFY(QFileInfo(Application::ownFolder()).isDir());
    QDomDocument written;
    QFile file(app.settings().path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(written.setContent(&file));
    QCOMPARE(written.documentElement().tagName(), QStringLiteral("Filora"));
    // The root element stands alone: nothing is written for settings that were never set.
    QVERIFY(written.documentElement().firstChildElement().isNull());
    QVERIFY(fixture.messages.shown.isEmpty());
    QCOMPARE(fixture.windows.calls, QStringList{QStringLiteral("DataLocationDialog")});
    // A list holding one empty string, not an empty list: the dialog was opened once and was given
    // no problem to show.
    QCOMPARE(fixture.windows.dataLocationProblems, QStringList{QString()});
    QVERIFY(fixture.sink.reports.isEmpty());
}

void tst_App::damagedPreferencesActLikeFirstRun_data()
{
    // The bytes found in the preferences file, written as they are before the application is
    // built.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason"); // how the message gives the reason; none for no message
    // An empty file is what a crash of an earlier version left: a first run, nothing to say.
    QTest::newRow("empty") << QByteArray() << QString();
    // Cut off inside the closing tag. The expected reason stops after the bracket because the
    // parser's own wording follows there.
    QTest::newRow("damaged") << QByteArray("<Filora><dblocation>/x</dbl") << "(it is not XML (";
    // Well-formed XML, so only a check of the root element can turn it away. Its dblocation must
    // not be used either, which the test checks through the empty data folder.
    QTest::newRow("another root") << QByteArray("<settings><dblocation>/x</dblocation></settings>")
                                  << "(its root element is <settings>, not <Filora>)";
}

void tst_App::damagedPreferencesActLikeFirstRun()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    Fixture fixture;
    // The file has to be in place before the application is built and started, or the start would
    // count as a plain first run.
    writeFile(fixture.settings.path(), content);
    Application app(fixture.seams());
    app.start();
    const QString kept = PreferencesFile::damagedPath(app.settings().path());
    // The row without a reason is the empty file: it is replaced silently and no copy is set
    // aside, as there is nothing in it to keep.
    if (reason.isEmpty()) {
        QVERIFY(fixture.messages.shown.isEmpty());
        QVERIFY(!QFileInfo::exists(kept));
    } else {
        QCOMPARE(fixture.messages.shown.size(), 1);
        const auto &shown = fixture.messages.shown.first();
        // Start and end are checked apart, leaving room between them for the parser's details and
        // the closing brackets.
        QVERIFY2(shown.text.startsWith(QStringLiteral("Your preferences file could not be read ") + reason),
                 qPrintable(shown.text));
        QVERIFY2(shown.text.endsWith(QStringLiteral(". Filora starts with fresh settings; the old file was kept as ")
                                     + kept + QStringLiteral(".")),
                 qPrintable(shown.text));
        QCOMPARE(shown.title, QStringLiteral("Filora"));
        QCOMPARE(shown.icon, Messages::Icon::Information);
        QCOMPARE(shown.buttons, Messages::Buttons::Ok);
        QFile keptFile(kept);
        QVERIFY(keptFile.open(QIODevice::ReadOnly));
        // The copy must hold the old bytes unchanged, so the user can still recover something from
        // it by hand.
        QCOMPARE(keptFile.readAll(), content);
    }
    // The fresh settings are written at once, as on a first run.
    Settings written(fixture.ownFolder());
    // A second Settings object reads from disk, so this shows what was written and not what the
    // application holds in memory.
    QCOMPARE(written.load(), Settings::LoadResult::Read);
    QCOMPARE(fixture.windows.calls, QStringList{QStringLiteral("DataLocationDialog")});
    // The /x named in the damaged and foreign files was not taken over, so the user is asked for
    // the location.
    QVERIFY(app.settings().dataFolder().isEmpty());
    QVERIFY(!app.archive());
}

// Unlike damaged content, these are failures to get at the content at all: the first row fails
// when the file is opened, the second opens and then fails on reading.
void tst_App::unreadablePreferencesAreLeftAlone_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a folder") << "folder" << "(it cannot be opened: ";
    // Reading the start of a process's own memory fails with EIO, as a lost network home does.
    QTest::newRow("read error") << "read error" << "(it cannot be read: ";
}

void tst_App::unreadablePreferencesAreLeftAlone()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    Fixture fixture;
    const QString path = fixture.settings.path();
    // Both kinds put something at the path of the preferences file itself: a folder, or a symbolic
    // link whose target opens but cannot be read from its start.
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(path));
    else
        QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), path));
    Application app(fixture.seams());
    app.start();

    QCOMPARE(fixture.messages.shown.size(), 1);
    const auto &shown = fixture.messages.shown.first();
    QVERIFY2(shown.text.startsWith(QStringLiteral("Your preferences file cannot be read ") + reason),
             qPrintable(shown.text));
    QVERIFY2(shown.text.endsWith(
                 QStringLiteral("). Filora uses fresh settings for now and leaves the file as it is.")),
             qPrintable(shown.text));
    QCOMPARE(shown.icon, Messages::Icon::Information);
    QCOMPARE(shown.title, QStringLiteral("Filora"));
    // Not saved over: the file may be whole once it can be read again.
    if (kind == QLatin1String("folder"))
        QVERIFY(QFileInfo(path).isDir());
    else
        QCOMPARE(QFileInfo(path).symLinkTarget(), QStringLiteral("/proc/self/mem"));
    // Setting a copy aside is for content that was read and found damaged. Here nothing was read,
    // so nothing may be moved.
    QVERIFY(!QFileInfo::exists(PreferencesFile::damagedPath(path)));
    QCOMPARE(fixture.windows.calls, QStringList{QStringLiteral("DataLocationDialog")});
    // The fresh settings apply in memory for this run, and they name no data folder.
    QVERIFY(app.settings().dataFolder().isEmpty());
}

void tst_App::databaseThatCannotOpen_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing folder") << "missing folder" << cannotFind;
    QTest::newRow("a file, not a folder") << "file" << cannotFind;
    QTest::newRow("folder without db.mdb") << "no db" << cannotFind;
    QTest::newRow("db.mdb is a folder") << "db folder" << cannotFind;
    // From here on the file itself is reached, so the message carries the specific error instead
    // of the general text about the network drive.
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
    // Each kind builds only as much as it needs: "missing folder" creates nothing, "no db" stops
    // at the empty folder, and the remaining kinds put something in it.
    if (kind == QLatin1String("file")) {
        writeFile(folder, "not a folder");
    } else if (kind != QLatin1String("missing folder")) {
        QDir().mkpath(folder);
    }
    if (kind == QLatin1String("db folder"))
        QDir().mkpath(folder + QStringLiteral("/db.mdb"));
    // The 32-byte line repeated 100 times gives a file of 3200 bytes, so it is turned away for its
    // content and not for being empty.
    if (kind == QLatin1String("not a database"))
        writeFile(folder + QStringLiteral("/db.mdb"), QByteArray("%PDF-1.4 a scan, not a database\n").repeated(100));
    if (kind == QLatin1String("no tagged")) {
        // Starts from a complete database and takes out one table, so the missing table is the
        // only thing wrong. This row relies on makeDataFolder building in the same "data" folder
        // that is stored below.
        fixture.makeDataFolder().database().execute(QStringLiteral("DROP TABLE tagged"), {});
        fixture.closeArchive();
    }
    storePreferences(fixture, folder);
    Application app(fixture.seams());
    app.start();

    QCOMPARE(fixture.messages.shown.size(), 1);
    const auto &shown = fixture.messages.shown.first();
    QCOMPARE(shown.text, message);
    QCOMPARE(shown.title, QStringLiteral("Filora"));
    QCOMPARE(shown.icon, Messages::Icon::None);
    QCOMPARE(shown.buttons, Messages::Buttons::Ok);
    QCOMPARE(fixture.windows.calls, QStringList{QStringLiteral("DataLocationDialog")});
    // The location dialog receives the very text of the message, so the user still sees the reason
    // while choosing another folder.
    QCOMPARE(fixture.windows.dataLocationProblems, QStringList{message});
    QVERIFY(!app.archive());
}

void tst_App::openDatabaseShowsMainWindow()
{
    Fixture fixture;
    // The path is copied out of the archive before closeArchive, and the reference is not used
    // after that. The archive is closed so that the application opens the database by itself.
    const QString folder = fixture.makeDataFolder().dataFolder();
    fixture.closeArchive();
    storePreferences(fixture, folder);
    Application app(fixture.seams());
    app.start();
    QVERIFY(fixture.messages.shown.isEmpty());
    QCOMPARE(fixture.windows.calls, QStringList{QStringLiteral("MainWindow")});
    QVERIFY(app.archive());
    // The archive names its folder by the canonical path, with symbolic links resolved, so the
    // expected path is resolved too.
    QCOMPARE(app.archive()->dataFolder(), QFileInfo(folder).canonicalFilePath());
}

void tst_App::runningTwiceInstallsGuardOnce()
{
    Fixture fixture;
    Application app(fixture.seams());
    app.start();
    QVERIFY(crashGuard::installed());
    // A handler of our own in place of the guard's: a second installation would replace it.
    struct sigaction marker{};
    // SIG_IGN serves as the marker because it cannot be mistaken for a handler function that the
    // guard would install.
    marker.sa_handler = SIG_IGN;
    struct sigaction guard{};
    // Puts the marker in place and keeps the guard's own handling in guard, to be put back after
    // the second start.
    sigaction(SIGBUS, &marker, &guard);
    const QString folder = fixture.makeDataFolder().dataFolder();
    fixture.closeArchive();
    storePreferences(fixture, folder);
    // The same Application is started again. It reads the preferences anew, so this time it finds
    // the data folder stored just above.
    app.start();
    struct sigaction after{};
    // Puts the guard's handling back and fetches what was in force until now. This comes before
    // the checks because a failed check leaves the test at once, and the marker would then stay
    // for the tests that follow.
    sigaction(SIGBUS, &guard, &after);
    QVERIFY(after.sa_handler == SIG_IGN);
    // The list covers both starts: the first had no data folder and asked for one, the second
    // opened the archive.
    QCOMPARE(fixture.windows.calls, (QStringList{QStringLiteral("DataLocationDialog"), QStringLiteral("MainWindow")}));
    QVERIFY(app.archive());
}

void tst_App::unwritableApplicationFolderIsReported()
{
    Fixture fixture;
    // A file where the application-data folder should go.
    QDir(fixture.root() + QStringLiteral("/xdg")).removeRecursively();
    // No folder can be made below a regular file, whatever the rights of the user, so this also
    // holds when the tests run as root, where permission bits would not stop the start.
    writeFile(fixture.root() + QStringLiteral("/xdg"), "in the way");
    Application app(fixture.seams());
    // The failure is both reported to the sink and passed on to the caller; the checks below cover
    // the report.
    QVERIFY_THROWS_EXCEPTION(Failure, app.start());
    QCOMPARE(fixture.sink.reports.size(), 1);
    QVERIFY(fixture.sink.reports[0].contains(QStringLiteral("Module: Module1\r\nProcedure: Main\r\n")));
    QVERIFY(fixture.windows.calls.isEmpty());
}

void tst_App::abandonedWorkingFilesAtStart_data()
{
    // The contents of the dead program's working files, in the order of their numbers. In the
    // message, %1 stands for the folder of recovered scans, and an empty message means that none
    // is expected.
    QTest::addColumn<QList<QByteArray>>("deadFiles");
    QTest::addColumn<QString>("message");
    QTest::newRow("one scan") << QList<QByteArray>{"%PDF-1.4 left behind"}
                              << QStringLiteral("Filora kept a scan that was not saved when it last ended "
                                                "unexpectedly: %1/scan 2026-12-18 14-30-05.pdf");
    // Three files but two scans: the empty one is not counted. With more than one scan, the
    // message names the folder instead of a file.
    QTest::newRow("two scans and an empty file")
        << QList<QByteArray>{"%PDF-1.4 left behind", "", "%PDF-1.4 another"}
        << QStringLiteral("Filora kept 2 scans that were not saved when it last ended unexpectedly, in %1");
    // An empty working file is removed without a word, as no scan is lost with it.
    QTest::newRow("only an empty file") << QList<QByteArray>{""} << QString();
}

// At a start, a program of this host that died leaves nothing half written in Filora's folder:
// its temporary files go, its scans are kept in the recovered folder and the user is told once
// the archive is open; its empty working files go. A running program's files stay.
void tst_App::abandonedWorkingFilesAtStart()
{
    QFETCH(QList<QByteArray>, deadFiles);
    QFETCH(QString, message);
    Fixture fixture;
    const QString dataFolder = fixture.makeDataFolder().dataFolder();
    fixture.closeArchive();
    storePreferences(fixture, dataFolder);
    const QDir folder(fixture.ownFolder());
    const qint64 self = FileOwner::self().pid;
    const qint64 dead = deadPid();
    // The same kind of name, but with the pid of this test program, which is running. Only the
    // owner in the name tells this file from the abandoned ones.
    const QString live = folder.filePath(workingName(self, 1));
    writeFile(live, "%PDF-1.4 mine");
    const QString liveStaged = folder.filePath(stagingName(workingName(self, 1)));
    writeFile(liveStaged, "%PDF-1.4 being written");
    QStringList gone;
    QList<QByteArray> scans;
    for (int n = 1; n <= deadFiles.size(); ++n) {
        const QString path = folder.filePath(workingName(dead, n));
        writeFile(path, deadFiles.at(n - 1));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Set after the content is written, since writing would renew the time. The recovered scan
        // is named after this time. In the row with two scans both get the same second, so the
        // time alone cannot give them different names, and both must still be kept.
        QVERIFY(file.setFileTime(QDateTime(QDate(2026, 12, 18), QTime(14, 30, 5)), QFileDevice::FileModificationTime));
        gone << path;
        // Every working file of the dead program must vanish from the folder, but only those with
        // content are expected among the recovered scans.
        if (!deadFiles.at(n - 1).isEmpty())
            scans << deadFiles.at(n - 1);
    }
    const FileOwner deadOwner{FileOwner::self().host, dead};
    // Two staged files of the dead program, one for a scan and one for the preferences. Being half
    // written, they must go without being recovered, so they are added to gone and not to scans.
    gone << folder.filePath(stagingName(workingName(dead, 1), deadOwner))
         << folder.filePath(stagingName(QStringLiteral("Filora_Preferences.xml"), deadOwner));
    writeFile(gone.at(gone.size() - 2), "%PDF-1.4 half a scan");
    writeFile(gone.last(), "<Filora><dbloc");
    // This name holds no host, pid or number, so nothing says who owns the file, and it has to
    // stay.
    const QString users = folder.filePath(QStringLiteral("current_scan.pdf"));
    writeFile(users, "%PDF-1.4 of an older version");

    Application app(fixture.seams());
    app.start();
    QCOMPARE(fixture.windows.calls, QStringList{QStringLiteral("MainWindow")});
    for (const QString &path : std::as_const(gone))
        QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
    QVERIFY(QFileInfo::exists(live));
    QVERIFY(QFileInfo::exists(liveStaged));
    QVERIFY(QFileInfo::exists(users));
    // Only the dead program's staged copy of the preferences was removed, not the preferences file
    // itself.
    QVERIFY(QFileInfo::exists(app.settings().path()));
    const QDir recovered(folder.filePath(QStringLiteral("Recovered scans")));
    QList<QByteArray> kept;
    for (const QString &name : recovered.entryList(QDir::Files))
        kept << readFile(recovered.filePath(name));
    // The recovered files are listed by name, which need not follow the order they were written
    // in, so both lists are sorted before they are compared. If no folder was made, the list is
    // empty, as the row with only an empty file expects.
    std::sort(kept.begin(), kept.end());
    std::sort(scans.begin(), scans.end());
    QCOMPARE(kept, scans);
    if (message.isEmpty()) {
        QVERIFY(fixture.messages.shown.isEmpty());
        return;
    }
    QCOMPARE(fixture.messages.shown.size(), 1);
    const auto &shown = fixture.messages.shown.first();
    QCOMPARE(shown.text, message.arg(recovered.path()));
    QCOMPARE(shown.title, QStringLiteral("Filora"));
    QCOMPARE(shown.icon, Messages::Icon::Information);
    QCOMPARE(shown.buttons, Messages::Buttons::Ok);
}

// A scan kept while no archive could open is reported at the start that opens one, and only then.
void tst_App::recoveredScansReportedOnceAnArchiveOpens()
{
    // No data folder is stored yet, so the first start can only ask for one.
    Fixture fixture;
    const QString kept = QDir(fixture.ownFolder()).filePath(workingName(deadPid(), 1));
    writeFile(kept, "%PDF-1.4 left behind");
    Application app(fixture.seams());
    app.start();
    // The first start says nothing about the scan, although a working file of a dead program was
    // there.
    QVERIFY(fixture.messages.shown.isEmpty());
    QCOMPARE(fixture.windows.calls, QStringList{QStringLiteral("DataLocationDialog")});

    const QString dataFolder = fixture.makeDataFolder().dataFolder();
    fixture.closeArchive();
    storePreferences(fixture, dataFolder);
    app.start();
    // The count runs over both starts, so the one message belongs to the second.
    QCOMPARE(fixture.messages.texts().size(), 1);
    // Compared only up to the start of the name: this test does not set the file's time, so the
    // rest of the name varies from run to run.
    QVERIFY2(fixture.messages.texts().first().startsWith(
                 QStringLiteral("Filora kept a scan that was not saved when it last ended unexpectedly: ")
                 + fixture.ownFolder() + QStringLiteral("/Recovered scans/scan ")),
             qPrintable(fixture.messages.texts().first()));
    // A third start with the archive still available must not tell the user again, so the count
    // stays at one.
    app.start();
    QCOMPARE(fixture.messages.texts().size(), 1);
    QVERIFY(!QFileInfo::exists(kept));
}

void tst_App::readableLinks_data()
{
    QTest::addColumn<QPalette>("palette");
    // Whether the link colour has to change. Rows with false hold links that are readable already,
    // which must come back exactly as they were.
    QTest::addColumn<bool>("adjusted");
    // Qt's dark palette under a dark GTK theme keeps the light theme's blue link.
    QTest::newRow("dark, Qt's blue") << themePalette(QColor(0x32, 0x32, 0x32), QColor(0x24, 0x24, 0x24),
                                                     QColor(0x30, 0x8c, 0xc6))
                                     << true;
    QTest::newRow("dark, light blue") << test::darkPalette() << false;
    QTest::newRow("light, blue") << test::lightPalette() << false;
    QTest::newRow("light, light blue") << themePalette(QColor(0xef, 0xef, 0xef), Qt::white, QColor(0x8f, 0xbc, 0xff))
                                       << true;
}

void tst_App::readableLinks()
{
    QFETCH(QPalette, palette);
    QFETCH(bool, adjusted);
    const QPalette readable = ReadableLinks::readable(palette);
    QVERIFY(linksReadable(readable));
    const QColor before = palette.color(QPalette::Link);
    const QColor after = readable.color(QPalette::Link);
    QCOMPARE(after != before, adjusted);
    if (adjusted) {
        // Moved away from the window's lightness, and still a blue.
        const bool darkWindow = palette.color(QPalette::Window).lightness() < 128;
        // The grey 0x32 of the dark rows has lightness 50, so the link must become lighter. The
        // grey 0xef has 239, so there it must become darker.
        QCOMPARE(after.lightness() > before.lightness(), darkWindow);
        // Rules out a grey or white link, which would pass the contrast check but lose its hue.
        QVERIFY(after.blue() > after.red());
    }
    // Everything else stays the desktop's.
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text,
                                           QPalette::Button, QPalette::Highlight})
        QCOMPARE(readable.color(role), palette.color(role));
}

void tst_App::readableLinks_followThePalette()
{
    // Takes the palette before the test changes it. Declared first, it is destroyed last, after
    // links has gone.
    const test::ApplicationPalette restored(QApplication::palette());
    QApplication::setPalette(
        themePalette(QColor(0x32, 0x32, 0x32), QColor(0x24, 0x24, 0x24), QColor(0x30, 0x8c, 0xc6)));
    // Creating the object is enough to adjust the application's palette. It must live to the end
    // of the test, since it also has to answer the second change.
    const ReadableLinks links;
    QVERIFY(linksReadable(QApplication::palette()));
    // The desktop turns light while the program runs: the lightened links would vanish on it.
    QPalette light = QApplication::palette();
    light.setColor(QPalette::Window, QColor(0xef, 0xef, 0xef));
    light.setColor(QPalette::Base, Qt::white);
    // The new palette was copied from the adjusted one, so it carries the lightened link onto a
    // light window. No events are processed before the checks, so the correction has to be made
    // within this call or by the time the palette is read.
    QApplication::setPalette(light);
    // The correction must keep the desktop's new window colour and not bring back the dark palette
    // seen before.
    QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(0xef, 0xef, 0xef));
    QVERIFY(linksReadable(QApplication::palette()));
}

// The macro needs only the class declaration, so the test defined below it runs like the others.
QTEST_MAIN(tst_App)

void tst_App::everyInputHasAName_data()
{
    // The name selects the branch that builds the window in the test. The last branch there takes
    // any name not matched before it, so a name added here needs a branch of its own.
    QTest::addColumn<QString>("window");
    for (const char *window : {"MainWindow", "DocumentDialog", "TagsDialog", "ArchiveCheckWindow", "DataLocationDialog",
                               "AboutDialog"})
        QTest::newRow(window) << QString::fromLatin1(window);
}

// A screen reader names a control by its accessible name, the label it is the buddy of, or a
// button's own text.
void tst_App::everyInputHasAName()
{
    QFETCH(QString, window);
    // Set before the scanner is created, so that SANE reads the tests' configuration and not the
    // one of this machine.
    qputenv("SANE_CONFIG_DIR", FILORA_SANE_CONFIG_DIR);
    Fixture fixture;
    Archive &archive = fixture.makeDataFolder();
    // Declared before the window that may use it, so it is destroyed after that window even when a
    // check fails and the test returns early.
    SaneScanner scanner;
    std::unique_ptr<QWidget> shown;
    if (window == QLatin1String("MainWindow"))
        shown = std::make_unique<MainWindow>(archive, fixture.settings, fixture.seams());
    else if (window == QLatin1String("DocumentDialog"))
        shown = std::make_unique<DocumentDialog>(archive, fixture.settings, fixture.seams(), scanner,
                                                 fixture.ownFolder(), DocumentRequest{});
    else if (window == QLatin1String("TagsDialog"))
        shown = std::make_unique<TagsDialog>(archive, fixture.settings, fixture.seams());
    else if (window == QLatin1String("ArchiveCheckWindow"))
        shown = std::make_unique<ArchiveCheckWindow>(archive, fixture.settings, fixture.seams());
    else if (window == QLatin1String("DataLocationDialog"))
        shown = std::make_unique<DataLocationDialog>(fixture.settings, fixture.seams(), Fixture::templatePath(),
                                                     QString());
    else
        shown = std::make_unique<AboutDialog>(fixture.settings, fixture.seams());
    // The window has to be on screen because the loop skips invisible widgets, among them those on
    // a stacked page that is not the current one.
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown.get()));

    const QList<QLabel *> labels = shown->findChildren<QLabel *>();
    QStringList unnamed;
    int inputs = 0;
    for (QWidget *widget : shown->findChildren<QWidget *>()) {
        // The line edit inside a combo box or a date field is named by its owner; a header by its table.
        if (!widget->isVisible() || qobject_cast<QComboBox *>(widget->parent())
            || qobject_cast<QAbstractSpinBox *>(widget->parent()) || qobject_cast<QHeaderView *>(widget))
            continue;
        // Kept as a pointer because a button's own text counts as its name further down, which
        // holds for no other kind of input.
        const auto *button = qobject_cast<QAbstractButton *>(widget);
        if (!qobject_cast<QLineEdit *>(widget) && !qobject_cast<QComboBox *>(widget)
            && !qobject_cast<QAbstractItemView *>(widget) && !button && !qobject_cast<QDateEdit *>(widget))
            continue;
        // Counts only what got past both filters, that is, visible controls the user can operate.
        ++inputs;
        const bool labelled = std::any_of(labels.cbegin(), labels.cend(),
                                          [widget](const QLabel *label) { return label->buddy() == widget; });
        // One of the three names is enough. A button showing only an icon has no text, so it needs
        // an accessible name or a label.
        if (widget->accessibleName().isEmpty() && !labelled && !(button && !button->text().isEmpty()))
            unnamed << QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + widget->objectName();
    }
    // Without this, a window in which no input was found would pass with nothing checked.
    QVERIFY(inputs > 0);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));

    // The window goes first, while the archive, settings and scanner it was given still exist;
    // only then is the scanner waited for.
    shown.reset();
    // The scanner is not left while it still looks for devices.
    QTRY_VERIFY_WITH_TIMEOUT(!scanner.isDiscovering(), 60000);
}

#include "tst_app.moc"
