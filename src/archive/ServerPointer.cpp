/*
 * Finds out which database serves a data folder, and records a move to a server. The presence of
 * archive.conf decides: once it exists, locationOf reports a broken one as a Problem rather than
 * falling back to db.mdb, which would bring back the old archive. open passes that Problem on as a
 * Failure. Nothing is cached, so each call looks at the folder anew.
 */
#include "archive/ServerPointer.h"

#include "archive/Archive.h"
#include "core/Failure.h"
#include "core/StagedFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace filora {

namespace {

const QByteArray urlKey = QByteArrayLiteral("url=");
// Far more than a URI takes: anything longer is no archive.conf of ours.
constexpr qint64 largestFile = 64 * 1024;

QString pointerPath(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(QLatin1String(ServerPointer::fileName));
}

} // namespace

bool ServerPointer::holdsArchive(const QString &dataFolder)
{
    return QFileInfo(pointerPath(dataFolder)).isFile()
        || QFileInfo(QDir(dataFolder).filePath(QLatin1String(Archive::databaseFileName))).isFile();
}

void ServerPointer::refuseWritesWhenMoved(const Database &db, const QString &dataFolder)
{
    // A connection to the server passes although archive.conf stands in its folder too; only an
    // SQLite one is refused.
    if (db.engine() == Engine::SQLite && QFileInfo::exists(pointerPath(dataFolder)))
        throw Moved{};
}

Outcome<Database::Location> ServerPointer::locationOf(const QString &dataFolder)
{
    const QString path = pointerPath(dataFolder);
    if (!QFileInfo::exists(path))
        return Database::Location{QDir(dataFolder).filePath(QLatin1String(Archive::databaseFileName)), std::nullopt};
    QFile file(path);
    // The size is checked before readAll, so an oversized file is refused without being loaded.
    if (!file.open(QIODevice::ReadOnly) || file.size() > largestFile)
        return Problem{Problem::Kind::Invalid,
                       QCoreApplication::translate("filora::ServerPointer", "The file \"%1\" cannot be read.")
                           .arg(QDir::toNativeSeparators(path))};
    QString uri;
    // Lines without the key are skipped, and of several url= lines the last one counts. Trimming
    // also drops the carriage return of a Windows line ending.
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith(urlKey))
            uri = QString::fromUtf8(trimmed.mid(urlKey.size())).trimmed();
    }
    QString error;
    const std::optional<ServerAddress> server = ServerAddress::fromUri(uri, &error);
    if (!server)
        return Problem{Problem::Kind::Invalid,
                       QCoreApplication::translate("filora::ServerPointer", "The file \"%1\" names no database server: %2")
                           .arg(QDir::toNativeSeparators(path), error)};
    return Database::Location{QString(), *server};
}

void ServerPointer::open(Database &db, const QString &dataFolder)
{
    const Outcome<Database::Location> location = locationOf(dataFolder);
    if (!location)
        fail(Database::cannotOpenNumber, location.problem().message, QStringLiteral("Database"));
    db.open(*location);
}

Outcome<void> ServerPointer::write(const QString &dataFolder, const QString &uri)
{
    QString error;
    if (!ServerAddress::fromUri(uri, &error))
        return Problem{Problem::Kind::Invalid, error};
    StagedFile file(pointerPath(dataFolder));
    QIODevice *device = file.open(&error);
    // Each step runs only when the one before it succeeded. The swap comes last, so a failed write
    // or finish never reaches the existing archive.conf.
    if (!device || device->write(urlKey + uri.toUtf8() + '\n') < 0 || !file.finish(&error)
        || !file.replaceTarget(&error))
        return Problem{Problem::Kind::Disk, error};
    return {};
}

} // namespace filora
