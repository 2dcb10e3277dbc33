#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace filora {

class Database;

// What a table holds, in a few bytes: its rows counted, and a checksum of every row (of each
// row's values and, in a table read in order, its place), alike on both engines.
struct TableDigest
{
    QString table;
    qint64 rows = 0;
    QByteArray checksum;
    bool operator==(const TableDigest &) const = default;
};

// Copies every row of the archive's tables (sql::copiedTables) and the counter from one database
// into another whose tables are empty, either engine to either: inside the caller's read
// transaction on `from` and write transaction on `to`. Values go as they are, bound; a server
// gathers its statistics of the copied tables before the commit. Throws
// Failure when an engine fails (a value the target's column cannot hold).
void copyArchiveRows(Database &from, Database &to);

// The digest of each of the archive's tables and of the counter, in the order of
// sql::copiedTables, the counter last; inside the caller's read transaction.
QList<TableDigest> archiveDigests(Database &db);

} // namespace filora
