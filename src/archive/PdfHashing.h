#pragma once

#include <QString>

#include <atomic>
#include <functional>

namespace filora {

// Records the SHA-256 of every stored PDF that has none (filed before Filora kept them, by another
// tool, or re-pointed by one), reading on its own connection to the data folder's database and
// writing a few documents per write transaction, so that nobody waits on it. A PDF that is missing
// or unreadable is left without a hash. Returns, once done or `stop` was set, how many it recorded;
// nothing is recorded in a database it cannot write or that lacks the table of hashes, nor in a
// db.mdb once the folder's archive moved to a server.
// `stop` also ends the reading of a large file and the waiting for another connection's lock.
// `hashed`, when given, is told after each PDF read. `dataFolder` is resolved.
int recordMissingPdfHashes(const QString &dataFolder, const std::atomic<bool> &stop,
                           const std::function<void()> &hashed = {});

} // namespace filora
