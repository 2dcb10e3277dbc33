#pragma once

#include <QString>

#include <optional>

namespace filora::bench {

// A generated archive moved onto the benchmark's own PostgreSQL server (the tests' server, in a
// temporary folder): its db.mdb copied into `folder`, a data folder of its own, and migrated as
// `filora migrate` does it (the rows copied in one transaction, read back and compared), so that
// the folder's archive.conf names the server's copy. The copy of db.mdb is removed after. The
// seconds the migration took; nothing, with the reason printed, when the server cannot start or
// the migration fails.
std::optional<double> migrateToServer(const QString &archive, const QString &folder);

// Vacuums and analyses the tables of the server's archive that the folder names, as the server's
// autovacuum does within minutes of a load: their pages marked visible to all, so that a search
// reading an index alone reads no table pages. False, with the reason printed, when it fails.
bool vacuumServer(const QString &folder);

// Makes the server write every commit to the disk before it returns, as a server set up for
// real use does: the tests' server runs without syncing (fsync off), which a figure of saving
// must not. False, with the reason printed, when it cannot be set.
bool syncServerCommits(const QString &folder);

} // namespace filora::bench
