/*
 * Copies a whole archive from its SQLite file to a database server or back, and lets the result be
 * found only once the copy was read back and matched. Both directions ask ServerPointer where the
 * folder's archive lies, refuse the wrong starting side, and hand an open source and target to
 * copyAndCompare. Towards the server, the closing step writes archive.conf; towards SQLite, it
 * gives a staged file its final name. Refusals travel as Problem values, and a Failure thrown by
 * the database code is caught in each direction and turned into one.
 */
#include "archive/ArchiveMigration.h"

#include "archive/Archive.h"
#include "archive/EngineProblem.h"
#include "archive/ServerPointer.h"
#include "core/Failure.h"
#include "core/StagedFile.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <fcntl.h>
#include <unistd.h>

namespace filora {

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Copies inside the caller's transaction of `from`, which sees one moment, and one write
// transaction of `to`, then reads the copy back: the source's digests, or a Problem when the copy
// differs.
Outcome<QList<TableDigest>> copyAndCompare(Database &from, Database &to)
{
    QList<TableDigest> read;
    {
        Database::Transaction writing(to);
        copyArchiveRows(from, to);
        // Taken from the source and not from the rows written, so that a row lost or altered on
        // the way shows in the comparison.
        read = archiveDigests(from);
        writing.commit();
    }
    QList<TableDigest> copied;
    {
        // Opened after the commit, so the digests describe what the target stored and not the
        // writer's own view of it.
        const Database::ReadTransaction reading(to);
        copied = archiveDigests(to);
    }
    for (qsizetype i = 0; i < read.size(); ++i) {
        // The lists are matched by position, so both databases must yield their tables in the same
        // order. When the copied list is shorter, value(i) gives a default digest to compare,
        // where copied[i] would be out of range.
        if (copied.value(i) != read[i])
            return Problem{Problem::Kind::Invalid,
                           QCoreApplication::translate("filora::ArchiveMigration",
                                                       "The copy of table %1 in %2 differs from the archive: %3 rows "
                                                       "copied, %4 read.")
                               .arg(read[i].table, to.shownName())
                               .arg(copied.value(i).rows)
                               .arg(read[i].rows)};
    }
    return read;
}

// Syncs the folder of a file, so that a name just made in it lasts.
bool syncFolderOf(const QString &path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    // Syncing a file does not make its directory entry last, so the folder itself is opened and
    // synced. O_DIRECTORY makes the open fail on anything but a folder.
    const int descriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = descriptor >= 0 && ::fsync(descriptor) == 0;
    if (descriptor >= 0)
        ::close(descriptor);
    return synced;
}

} // namespace

Outcome<QList<TableDigest>> ArchiveMigration::toServer(const QString &dataFolder, const QString &uri)
{
    const Outcome<Database::Location> location = ServerPointer::locationOf(dataFolder);
    if (!location)
        return location.problem();
    if (location->server)
        return Problem{Problem::Kind::Invalid,
                       QCoreApplication::translate("filora::ArchiveMigration",
                                                   "The archive in \"%1\" is on a server already (%2).")
                           .arg(shown(dataFolder), location->server->shown())};
    if (!QFileInfo(location->file).isFile())
        return Problem{Problem::Kind::Invalid,
                       QCoreApplication::translate("filora::ArchiveMigration", "There is no archive in \"%1\" (no %2).")
                           .arg(shown(dataFolder), QLatin1String(Archive::databaseFileName))};
    QString error;
    // The address is parsed before either database is opened, so a mistyped one changes nothing.
    const std::optional<ServerAddress> server = ServerAddress::fromUri(uri, &error);
    if (!server)
        return Problem{Problem::Kind::Invalid, error};
    // Declared outside the try block, because the handler below still asks it for its name.
    Database target;
    try {
        // Opened as the program opens it, so that an older database is brought up to date first.
        const std::unique_ptr<Archive> archive = Archive::open(dataFolder);
        // db.mdb's write lock, held until archive.conf is written and then given up with nothing
        // written: no program files into db.mdb during the copy, and each write after it finds
        // archive.conf.
        const Database::Transaction holding(archive->database());
        target.createOnServer(*server);
        // The transaction held above is also the one moment that copyAndCompare asks of its
        // source.
        const Outcome<QList<TableDigest>> copied = copyAndCompare(archive->database(), target);
        if (!copied)
            return copied;
        // Until this line the folder still leads to db.mdb, so a return or an exception before it
        // leaves the archive where it was.
        const Outcome<void> pointed = ServerPointer::write(dataFolder, uri);
        if (!pointed)
            return pointed.problem();
        return copied;
    } catch (const Failure &failure) {
        // When the failure came before the target was open, its name is taken from the parsed
        // address.
        const QString shownTarget = target.isOpen() ? target.shownName() : server->shown();
        if (std::optional<Problem> problem = engineProblem(failure, shownTarget))
            return *problem;
        return Problem{Problem::Kind::Invalid, failure.description()};
    }
}

Outcome<QList<TableDigest>> ArchiveMigration::toSqlite(const QString &dataFolder, const QString &target)
{
    const Outcome<Database::Location> location = ServerPointer::locationOf(dataFolder);
    if (!location)
        return location.problem();
    if (!location->server)
        return Problem{Problem::Kind::Invalid,
                       QCoreApplication::translate("filora::ArchiveMigration", "The archive in \"%1\" is on no server.")
                           .arg(shown(dataFolder))};
    // exists() follows links and is false for a link whose target is gone, so a link is asked for
    // separately.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        return Problem{Problem::Kind::Invalid,
                       QCoreApplication::translate("filora::ArchiveMigration", "The file \"%1\" exists already.")
                           .arg(shown(target))};
    // Staged in the target's own folder, since a hard link cannot cross file systems.
    const QString staged = QFileInfo(target).absoluteDir().filePath(stagingName(QFileInfo(target).fileName()));
    // Never dismissed: after a success the file has two names, and removing the staged one leaves
    // the target's.
    auto removeStaged = qScopeGuard([&] {
        QFile::remove(staged);
        QFile::remove(staged + QStringLiteral("-journal"));
    });
    try {
        Database source;
        source.open(*location->server);
        Database copy;
        Database::createTemplate(staged);
        copy.open(staged);
        // The lambda ends the read transaction as soon as the comparison is done, before the copy
        // is closed and named.
        Outcome<QList<TableDigest>> copied = [&] {
            const Database::ReadTransaction reading(source);
            return copyAndCompare(source, copy);
        }();
        if (!copied)
            return copied;
        copy.connection().close();
        // SQLite's commit synced the file; its name is made without replacing any.
        const QByteArray from = QFile::encodeName(staged);
        const QByteArray to = QFile::encodeName(target);
        // link() fails when the name has appeared since the check above, where a rename would
        // replace that file.
        if (::link(from.constData(), to.constData()) != 0 || !syncFolderOf(target))
            return Problem{Problem::Kind::Disk,
                           QCoreApplication::translate("filora::ArchiveMigration", "The file \"%1\" cannot be written.")
                               .arg(shown(target))};
        return copied;
    } catch (const Failure &failure) {
        if (std::optional<Problem> problem = engineProblem(failure, shown(target)))
            return *problem;
        return Problem{Problem::Kind::Invalid, failure.description()};
    }
}

} // namespace filora
