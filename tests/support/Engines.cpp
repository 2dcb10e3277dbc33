/*
 * Supplies the engine-dependent part of a test: its rows, then a fresh database or data folder for
 * the row's engine. makeDataFolder builds on freshDatabase, whose result is a file path inside the
 * folder for SQLite but a URI for PostgreSQL, which still has to be written into the folder.
 * Failure comes back as an empty string or false, with the reason in `problem`.
 */
#include "support/Engines.h"

#include "archive/ServerPointer.h"
#include "core/Failure.h"
#include "store/Database.h"
#include "support/Fixture.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace filora::test {

const QList<Engine> &engines()
{
    static const QList<Engine> both{Engine::SQLite, Engine::PostgreSQL};
    return both;
}

QByteArray engineRow(Engine engine, const char *what)
{
    QByteArray name = engine == Engine::SQLite ? QByteArrayLiteral("sqlite") : QByteArrayLiteral("postgresql");
    if (what)
        name += QByteArrayLiteral(": ") + what;
    return name;
}

void addEngineRows()
{
    QTest::addColumn<Engine>("engine");
    for (const Engine engine : engines())
        QTest::newRow(engineRow(engine)) << engine;
}

QString freshDatabase(Engine engine, const QString &folder, QString *problem)
{
    if (engine == Engine::SQLite) {
        const QString path = QDir(folder).filePath(QStringLiteral("db.mdb"));
        // QFile::copy does not overwrite, so a db.mdb from an earlier call must go first.
        QFile::remove(path);
        if (!QFile::copy(Fixture::templatePath(), path)) {
            *problem = QStringLiteral("no template database beside the test");
            return {};
        }
        // The copy takes over the template's permissions, and a read-only template would give a
        // database that cannot be written.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }
    const QString uri = PostgresServer::instance().createDatabase(problem);
    if (uri.isEmpty())
        return {};
    // The new database has no schema yet; a Failure thrown while it is put in becomes the text in
    // `problem`.
    try {
        QString error;
        Database db;
        db.createOnServer(*ServerAddress::fromUri(uri, &error));
    } catch (const Failure &failure) {
        *problem = QString::fromUtf8(failure.what());
        return {};
    }
    return uri;
}

bool makeDataFolder(Engine engine, const QString &folder, QString *problem)
{
    QDir().mkpath(folder);
    const QString database = freshDatabase(engine, folder, problem);
    if (database.isEmpty())
        return false;
    if (engine == Engine::SQLite)
        return true;
    const Outcome<void> written = ServerPointer::write(folder, database);
    if (!written)
        *problem = written.problem().message;
    return written.ok();
}

} // namespace filora::test
