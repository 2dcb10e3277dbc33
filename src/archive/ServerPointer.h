#pragma once

#include "archive/Outcome.h"
#include "store/Database.h"

#include <QString>

namespace filora {

// A data folder's archive.conf: one line "url=<libpq connection URI>" naming the PostgreSQL
// database that holds the folder's archive, whose PDFs stay in the folder. Without it the
// folder's database is its db.mdb. It never holds a password.
class ServerPointer
{
public:
    static constexpr auto fileName = "archive.conf";
    // Thrown into a write on a data folder's db.mdb once the folder's archive moved to a server.
    struct Moved
    {
    };

    // Throws Moved when `db`, opened on the database of `dataFolder`, is a db.mdb beside which
    // archive.conf stands now. Called under the write lock, which a migration holds until it
    // has written archive.conf, so that nothing is written into the old db.mdb after that.
    static void refuseWritesWhenMoved(const Database &db, const QString &dataFolder);

    // The database of a data folder: the server archive.conf names, or db.mdb. A Problem when
    // archive.conf cannot be read or names no usable URI.
    static Outcome<Database::Location> locationOf(const QString &dataFolder);
    // The folder holds an archive: db.mdb or archive.conf.
    static bool holdsArchive(const QString &dataFolder);
    // Opens the database of a data folder; throws Failure as Database::open does, and
    // Database::cannotOpenNumber when archive.conf cannot be used.
    static void open(Database &db, const QString &dataFolder);
    // Writes archive.conf, staged and synced; refused for a URI ServerAddress cannot read.
    static Outcome<void> write(const QString &dataFolder, const QString &uri);
};

} // namespace filora
