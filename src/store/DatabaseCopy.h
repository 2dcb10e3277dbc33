#pragma once

#include <QString>

namespace filora {

class Database;

// Copies the whole database of `source` into a new file at `target` through SQLite's online
// backup, in one step under one read lock: the copy is the database at one moment, also while
// other programs write to it, and no writer waits longer than the copy takes. The copy is
// fsync'ed before this returns. `target` must not exist. Throws Failure with the engine's code
// (SQLITE_FULL for a full disk) when the copy cannot be made; a partial file is removed.
void copyDatabase(Database &source, const QString &target);

} // namespace filora
