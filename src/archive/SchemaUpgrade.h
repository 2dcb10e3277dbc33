#pragma once

#include <QList>
#include <QStringList>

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
    bool textTables = false; // every table and trigger of text.sql, on the server of server_text.sql
    // May make the text tables: on the server only the owner of scans may; another role works on
    // without text search until the owner opens the archive.
    bool textTablesMakeable = true;
    // No function of server.sql and server_text.sql is of an older version than the scripts'.
    bool serverFunctions = false;

    bool current() const
    {
        return foldColumn && uniqueFolds && !missingFolds && scriptApplied && !counterBelowLinks
            && (textTables || !textTablesMakeable) && serverFunctions;
    }
    // A server's schema is written whole when its archive is made: what lacks there was removed
    // since, and no upgrade adds it.
    bool upgradableOnServer() const { return foldColumn && uniqueFolds && scriptApplied; }
};

SchemaState inspectSchema(Database &db);
// The tables of a server's schema public that neither the server's schema nor its text tables
// make: another program's, or those of a newer version.
QStringList unknownServerTables(Database &db);

// Brings the database up to date inside the caller's write transaction: the folded tag names
// with their unique index (duplicate names merged into their oldest tag), the indexes, the
// table of deleted PDFs, the log of changes with the triggers that write it, the table of file
// hashes, the documents' text (text.sql, on the server server_text.sql), the server's functions
// as server.sql and server_text.sql define them, and the counter raised above every stored record number.
void upgradeSchema(Database &db);

} // namespace filora
