/*
 * Moves a generated archive onto a PostgreSQL server and prepares that server for measuring.
 * migrateToServer comes first, as the other two functions open their connection through the folder
 * it has migrated. vacuumServer and syncServerCommits then change the server's state, not the
 * folder. Failures are printed to standard error and returned as an empty or false result; the
 * Failure exceptions raised while talking to the server are caught in those two functions.
 */
#include "ServerArchive.h"

#include "Archive.h"

#include "archive/Archive.h"
#include "archive/ArchiveMigration.h"
#include "archive/ServerPointer.h"
#include "core/Failure.h"
#include "store/Database.h"
#include "support/PostgresServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QThread>

#include <cstdio>

namespace filora::bench {

namespace {

// A new database on the benchmark's server; empty, with the reason printed, when there is none.
QString serverDatabase()
{
    test::PostgresServer &server = test::PostgresServer::instance();
    if (!server.isRunning()) {
        std::fprintf(stderr, "no PostgreSQL server: %s\n", qPrintable(server.problem()));
        return {};
    }
    QString problem;
    // An empty address signals failure, with the reason left in problem.
    const QString uri = server.createDatabase(&problem);
    if (uri.isEmpty())
        std::fprintf(stderr, "no database on the server: %s\n", qPrintable(problem));
    return uri;
}

} // namespace

std::optional<double> migrateToServer(const QString &archive, const QString &folder)
{
    const QString database = QDir(folder).filePath(QLatin1String(Archive::databaseFileName));
    // Clears what an earlier run left, since QFile::copy does not overwrite an existing file.
    // Whatever else the folder held is lost as well.
    QDir(folder).removeRecursively();
    // Making the inner PDF folder also makes the folder itself, which the copy needs.
    if (!QDir().mkpath(QDir(folder).filePath(QLatin1String(Archive::pdfFolderName)))
        || !QFile::copy(QDir(dataFolder(archive)).filePath(QLatin1String(Archive::databaseFileName)), database)) {
        std::fprintf(stderr, "cannot copy the archive's database into %s\n", qPrintable(folder));
        return std::nullopt;
    }
    const QString uri = serverDatabase();
    if (uri.isEmpty())
        return std::nullopt;
    // Started only now, so that neither the file copy nor the creation of the database counts in
    // the seconds.
    QElapsedTimer timer;
    timer.start();
    const Outcome<QList<TableDigest>> migrated = ArchiveMigration::toServer(folder, uri);
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    if (!migrated) {
        std::fprintf(stderr, "the migration failed: %s\n", qPrintable(migrated.problem().message));
        return std::nullopt;
    }
    // Reached only after a successful migration; a failed one leaves the copied file in place.
    QFile::remove(database);
    return seconds;
}

bool vacuumServer(const QString &folder)
{
    try {
        Database db;
        ServerPointer::open(db, folder);
        // PostgreSQL refuses VACUUM inside a transaction block, so this must not be wrapped in
        // one.
        db.execute(QStringLiteral("VACUUM (ANALYZE)"), {});
    } catch (const Failure &failure) {
        std::fprintf(stderr, "the server's tables cannot be vacuumed: %s\n", failure.what());
        return false;
    }
    return true;
}

bool syncServerCommits(const QString &folder)
{
    try {
        Database db;
        ServerPointer::open(db, folder);
        // ALTER SYSTEM only writes the settings to the server's configuration file; they take
        // effect with the reload below. It needs superuser rights and, like VACUUM, cannot run in
        // a transaction block.
        for (const char *setting : {"ALTER SYSTEM SET fsync = on", "ALTER SYSTEM SET full_page_writes = on"})
            db.execute(QString::fromLatin1(setting), {});
        db.execute(QStringLiteral("SELECT pg_reload_conf()"), {});
        // The server reads its settings again a moment after; a new connection shows when.
        for (int look = 0; look < 100; ++look) {
            // Up to 100 looks with 50 ms between them give the server about five seconds, plus the
            // time to connect.
            Database fresh;
            ServerPointer::open(fresh, folder);
            // Only fsync is looked at; full_page_writes was written before the same reload.
            QSqlQuery shown = fresh.prepare(QStringLiteral("SHOW fsync"), {});
            if (shown.next() && shown.value(0).toString() == QLatin1String("on"))
                return true;
            QThread::msleep(50);
        }
        std::fprintf(stderr, "the server does not take fsync = on\n");
        return false;
    } catch (const Failure &failure) {
        std::fprintf(stderr, "the server's commits cannot be synced: %s\n", failure.what());
        return false;
    }
}

} // namespace filora::bench
