#pragma once

#include "archive/Outcome.h"
#include "store/ArchiveCopy.h"

#include <QList>
#include <QString>

namespace filora {

// Moving an archive between the engines. The rows are read at one moment and written in one
// transaction; the copy is then read back and compared with what was read, table by table (rows
// counted, a checksum of every row), before anything points to it. The documents' text is not
// carried: a server keeps none, and a copy back reads it again (filora reindex).
class ArchiveMigration
{
public:
    // Copies the SQLite archive of a data folder (brought up to date first) into an empty
    // database on a server, and only once the copy is proven whole writes the folder's
    // archive.conf naming it, so that the folder opens the server's archive with its PDFs where
    // they are. db.mdb stays untouched beside it. The digests of the tables copied.
    static Outcome<QList<TableDigest>> toServer(const QString &dataFolder, const QString &uri);
    // Writes the server archive a data folder points to into a new SQLite file `target` (one that
    // does not exist yet), which any program can open as a db.mdb.
    static Outcome<QList<TableDigest>> toSqlite(const QString &dataFolder, const QString &target);
};

} // namespace filora
