/*
 * Joins a shared folder to a database on a PostgreSQL server, checks first and changes last. The
 * folder is looked at, then a trial connection is made, then the database is read for tables, and
 * the findings decide which questions are asked. The helpers return a Problem where joining must
 * stop, while engine failures travel as Failure exceptions that join turns into a Problem. Changes
 * keep one order: schema, password file, archive.conf, so the folder names a new archive only once
 * it is there.
 */
#include "archive/OfficeArchive.h"

#include "archive/Archive.h"
#include "archive/EngineProblem.h"
#include "archive/SchemaUpgrade.h"
#include "archive/ServerPointer.h"
#include "core/Failure.h"
#include "store/Database.h"
#include "store/PasswordFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace filora {

namespace {

// The parsed parts are compared, not the URI text, so URIs that differ elsewhere still match. The
// user counts too: the same database under another user is a different one here.
bool sameDatabase(const ServerAddress &a, const ServerAddress &b)
{
    return a.host == b.host && a.port == b.port && a.database == b.database && a.user == b.user;
}

// Why the folder cannot hold the office archive's PDFs; none when it can. `named` is the
// database its archive.conf names; none without one.
std::optional<Problem> folderRefusal(const QString &folder, std::optional<ServerAddress> *named)
{
    const QString shown = QDir::toNativeSeparators(folder);
    const QFileInfo info(folder);
    if (!info.isDir())
        return Problem{Problem::Kind::Invalid, QCoreApplication::translate("filora::OfficeArchive", "The shared folder \"%1\" does not exist.").arg(shown)};
    if (!info.isWritable())
        return Problem{Problem::Kind::Disk, QCoreApplication::translate("filora::OfficeArchive", "The shared folder \"%1\" cannot be written to.").arg(shown)};
    named->reset();
    // Looked for before the archive's own database file: beside an archive.conf, that file is no
    // reason to refuse the folder.
    if (QFileInfo::exists(QDir(folder).filePath(QLatin1String(ServerPointer::fileName)))) {
        const Outcome<Database::Location> location = ServerPointer::locationOf(folder);
        if (!location)
            return location.problem();
        *named = location->server;
        return std::nullopt;
    }
    if (QFileInfo::exists(QDir(folder).filePath(QLatin1String(Archive::databaseFileName))))
        return Problem{Problem::Kind::Invalid,
                       QCoreApplication::translate("filora::OfficeArchive", "The shared folder \"%1\" holds an archive of its own (%2). \"filora migrate --from "
                          "FOLDER --to URI\" moves such an archive onto the server.")
                           .arg(shown, QLatin1String(Archive::databaseFileName))};
    return std::nullopt;
}

// Takes the place of a refusal about the database given: whoever picked a folder that has an
// office archive is told of that archive first.
Problem belongsElsewhere(const QString &folder, const ServerAddress &named)
{
    return Problem{Problem::Kind::Invalid,
                   QCoreApplication::translate("filora::OfficeArchive", "The shared folder \"%1\" belongs to the office archive %2 already. Choose option 2 to open "
                      "that archive.")
                       .arg(QDir::toNativeSeparators(folder), named.uri)};
}

// A refusal after the archive was made: joining again finds it.
Problem afterMaking(OfficeArchive::Joined joined, const Problem &problem)
{
    // Nothing was made on the server in this case, so the problem goes out as it came.
    if (joined != OfficeArchive::Joined::Made)
        return problem;
    return Problem{problem.kind, QCoreApplication::translate("filora::OfficeArchive", "The archive was made on the server; the shared folder does not point to it "
                                    "yet: %1 Once that is mended, OK again joins it.")
                                     .arg(problem.message)};
}

// Why the database, which holds tables, is no archive to join; none when it is one.
std::optional<Problem> databaseRefusal(Database &db, const ServerAddress &server)
{
    // Opening doubles as the test for an archive: a missing table means that the tables are of
    // something else. Any other failure is thrown on to join, which words it.
    try {
        db.open(server);
    } catch (const Failure &failure) {
        if (failure.number() != Database::missingTableNumber)
            throw;
        return Problem{Problem::Kind::Invalid,
                       QCoreApplication::translate("filora::OfficeArchive", "The database %1 holds tables of another program: an office archive is made only in an "
                          "empty database.")
                           .arg(server.shown())};
    }
    if (const QStringList unknown = unknownServerTables(db); !unknown.isEmpty())
        return Problem{Problem::Kind::Invalid,
                       QCoreApplication::translate("filora::OfficeArchive", "The database %1 holds tables this version of Filora does not know (%2): a newer version "
                          "of Filora or another program made them.")
                           .arg(server.shown(), unknown.join(QStringLiteral(", ")))};
    if (!inspectSchema(db).upgradableOnServer())
        return Problem{Problem::Kind::Invalid,
                       QCoreApplication::translate("filora::OfficeArchive", "The database %1 holds the tables of an archive without all their indexes and triggers: "
                          "it is no whole office archive.")
                           .arg(server.shown())};
    return std::nullopt;
}

} // namespace

// `fault` starts as Other and changes only when the trial connection is refused, so a later
// refusal leaves it at Other.
Outcome<OfficeArchive::Joined> OfficeArchive::join(const QString &folder, const ServerAddress &server,
                                                    const QString &password, const Confirm &confirm,
                                                    ConnectionCheck::Fault *fault)
{
    *fault = ConnectionCheck::Fault::Other;
    std::optional<ServerAddress> named;
    if (std::optional<Problem> refused = folderRefusal(folder, &named))
        return *refused;
    // The driver tells only libpq's text of a refused connection.
    if (const ConnectionCheck::Result check = ConnectionCheck::of(server, password);
        check.fault != ConnectionCheck::Fault::None) {
        *fault = check.fault;
        return Problem{Problem::Kind::Invalid, check.message};
    }
    // Without an archive.conf both are false; with one, exactly one of them is true.
    const bool pointed = named && sameDatabase(*named, server);
    const bool elsewhere = named && !pointed;
    Joined joined = Joined::Existing;
    try {
        Database db;
        db.setPassword(password);
        const bool empty = db.holdsNoTables(server);
        // No question is asked here: a new archive in an empty database would take the folder away
        // from the one it belongs to.
        if (empty && elsewhere)
            return belongsElsewhere(folder, *named);
        if (!empty) {
            if (std::optional<Problem> refused = databaseRefusal(db, server))
                return elsewhere ? belongsElsewhere(folder, *named) : *refused;
        }
        // Not asked when archive.conf names this database already, since it is then not written
        // again.
        if (!pointed && server.reachesThisComputerOnly() && !confirm(Question::ThisComputerOnly, QString()))
            return Joined::Declined;
        if (!empty) {
            if (elsewhere && !confirm(Question::PointHere, named->uri))
                return Joined::Declined;
        } else {
            // Reached with `pointed` too: archive.conf can name a database that holds no tables.
            if (!confirm(Question::MakeArchive, QString()))
                return Joined::Declined;
            joined = Joined::Made;
            try {
                db.createOnServer(server);
            } catch (const Failure &failure) {
                // Another desk made it meanwhile: this one joins it.
                if (failure.number() != Database::notEmptyNumber)
                    throw;
                joined = Joined::Existing;
            }
            // The tables that turned up since the first look may be of any program, so they go
            // through the same check as tables found at the start.
            if (joined == Joined::Existing) {
                if (std::optional<Problem> refused = databaseRefusal(db, server))
                    return *refused;
            }
        }
    } catch (const Failure &failure) {
        // A server that refuses the connection says why, in a sentence of its own.
        if (failure.number() != Database::serverUnreachableNumber) {
            if (std::optional<Problem> problem = engineProblem(failure, server.shown()))
                return *problem;
        }
        return Problem{Problem::Kind::Invalid, failure.description()};
    }
    QString error;
    // An empty password is not stored, so joining without one leaves the password file alone.
    if (!password.isEmpty() && !PasswordFile::store(server, password, &error))
        return afterMaking(joined, Problem{Problem::Kind::Disk, error});
    if (!pointed) {
        if (const Outcome<void> written = ServerPointer::write(folder, server.uri); !written)
            return afterMaking(joined, written.problem());
    }
    return joined;
}

} // namespace filora
