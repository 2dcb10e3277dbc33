// The tests' own PostgreSQL server does not outlive its program: a program killed while its
// server runs leaves it to the next start, which stops it and removes its folder.
#include "support/PostgresServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <cstdio>

#include <unistd.h>

using namespace filora::test;

namespace {

const char holdServer[] = "--hold-server";

// The program started with holdServer: starts its server, names its folder (or why there is
// none) on a line of its output and waits to be killed.
int holdTheServer()
{
    PostgresServer &server = PostgresServer::instance();
    const QByteArray line = server.isRunning() ? "folder " + QFile::encodeName(server.socketFolder())
                                               : "problem " + server.problem().toUtf8();
    std::fputs((line + '\n').constData(), stdout);
    std::fflush(stdout);
    // Reads until its input ends, which its parent never closes.
    while (std::getchar() != EOF) {
    }
    return 0;
}

// Whether the process runs (a zombie, ended and not yet collected, does not).
bool runs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    return !line.mid(line.lastIndexOf(')') + 2).startsWith('Z');
}

} // namespace

class tst_PostgresServer : public QObject
{
    Q_OBJECT

private slots:
    void folderWhoseServerNumberIsAnotherProgramsIsRemovedAlone();
    void serverOfAKilledProgramIsStoppedByTheNextStart();
};

void tst_PostgresServer::folderWhoseServerNumberIsAnotherProgramsIsRemovedAlone()
{
    // A folder left by a program that ended, whose postmaster.pid names a process that is no
    // server of it (the number given anew after a restart): a program of the server's user.
    QProcess other;
    if (::geteuid() == 0)
        other.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=postgres"), QStringLiteral("--regid=postgres"),
                                                QStringLiteral("--clear-groups"), QStringLiteral("cat")});
    else
        other.start(QStringLiteral("cat"), QStringList());
    QVERIFY2(other.waitForStarted(), qPrintable(other.errorString()));
    const QString folder = QStringLiteral("/tmp/filora-pg-reused-%1").arg(QCoreApplication::applicationPid());
    const auto removed = qScopeGuard([&folder] { QDir(folder).removeRecursively(); });
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/data")));
    QFile version(folder + QStringLiteral("/data/PG_VERSION"));
    QVERIFY(version.open(QIODevice::WriteOnly) && version.write("15\n") > 0);
    version.close();
    QFile owner(folder + QStringLiteral("/owner"));
    QVERIFY(owner.open(QIODevice::WriteOnly) && owner.write("1 0\n") > 0);
    owner.close();
    QFile pidFile(folder + QStringLiteral("/data/postmaster.pid"));
    QVERIFY(pidFile.open(QIODevice::WriteOnly) && pidFile.write(QByteArray::number(other.processId()) + '\n') > 0);
    pidFile.close();

    // Another test program starts its server, and ends.
    QProcess starter;
    starter.start(QCoreApplication::applicationFilePath(), {QLatin1String(holdServer)});
    QVERIFY2(starter.waitForStarted(), qPrintable(starter.errorString()));
    while (!starter.canReadLine() && starter.waitForReadyRead(-1)) {
    }
    starter.closeWriteChannel();
    QVERIFY(starter.waitForFinished(-1));
    QVERIFY(!QFileInfo::exists(folder));
    QCOMPARE(other.state(), QProcess::Running);
    other.closeWriteChannel();
    QVERIFY(other.waitForFinished(-1));
    QCOMPARE(other.exitStatus(), QProcess::NormalExit);
}

void tst_PostgresServer::serverOfAKilledProgramIsStoppedByTheNextStart()
{
    QProcess holder;
    holder.start(QCoreApplication::applicationFilePath(), {QLatin1String(holdServer)});
    QVERIFY2(holder.waitForStarted(), qPrintable(holder.errorString()));
    while (!holder.canReadLine() && holder.waitForReadyRead(-1)) {
    }
    const QString line = QString::fromUtf8(holder.readLine()).trimmed();
    if (line.startsWith(QLatin1String("problem ")))
        QSKIP(qPrintable(QStringLiteral("PostgreSQL cannot be started here: ") + line.mid(8)));
    QVERIFY2(line.startsWith(QLatin1String("folder ")), qPrintable(line));
    const QString folder = line.mid(7);
    QFile pidFile(folder + QStringLiteral("/data/postmaster.pid"));
    QVERIFY2(pidFile.open(QIODevice::ReadOnly), qPrintable(pidFile.fileName()));
    const qint64 postmaster = pidFile.readLine().trimmed().toLongLong();
    QVERIFY(runs(postmaster));

    // Killed, its program stops nothing; this program's start finds the server left behind.
    holder.kill();
    QVERIFY(holder.waitForFinished(-1));
    QVERIFY(PostgresServer::instance().isRunning());
    QVERIFY(!QFileInfo::exists(folder));
    QTRY_VERIFY(!runs(postmaster));
    QVERIFY(QFileInfo::exists(PostgresServer::instance().socketFolder()));
}

int main(int argc, char **argv)
{
    if (argc == 2 && qstrcmp(argv[1], holdServer) == 0) {
        QCoreApplication application(argc, argv);
        return holdTheServer();
    }
    QCoreApplication application(argc, argv);
    tst_PostgresServer test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_postgresserver.moc"
