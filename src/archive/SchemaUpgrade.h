#pragma once

#include <QList>

namespace filora {

class Database;

// What a database that an earlier version made, or another program changed, lacks; found by
// reading only, so that an archive needing nothing is opened without the write lock.
struct SchemaState
{
    bool foldColumn = false; // tags.fold
    bool uniqueFolds = false; // its unique index
    bool missingFolds = false; // tags without their folded name
    bool scriptApplied = false; // every table, index and trigger of indexes.sql, none it drops
    bool counterBelowLinks = false;
    bool textTables = false; // every table and trigger of text.sql
    bool serverFunctions = false; // the functions of server.sql as it makes them: search path and body

    bool current() const
    {
        return foldColumn && uniqueFolds && !missingFolds && scriptApplied && !counterBelowLinks && textTables
            && serverFunctions;
    }
};

SchemaState inspectSchema(Database &db);

// Brings the database up to date inside the caller's write transaction: the folded tag names
// with their unique index (duplicate names merged into their oldest tag), the indexes, the
// table of deleted PDFs, the log of changes with the triggers that write it, the table of file
// hashes, the documents' text (text.sql), the server's functions as server.sql defines them, and
// the counter raised above every stored record number.
void upgradeSchema(Database &db);

} // namespace filora
