#pragma once

#include "archive/Outcome.h"
#include "store/ServerAddress.h"

#include <QString>

namespace filora {

// Points a shared folder at an office archive on a PostgreSQL server, as a desk joins it: the
// folder keeps the PDFs, the server the rows, and the folder's archive.conf names the server.
class OfficeArchive
{
public:
    enum class Joined {
        Made, // the database was empty: a new archive was made in it
        Existing, // it held an archive already
    };

    // Checks the folder (it exists and can be written; it holds no db.mdb of its own and no
    // archive.conf naming another database), connects with `password` (none: the password
    // file's, or the server asks for none) and then makes the server's schema in an empty
    // database, in one transaction, or takes the archive it holds; anything else is refused. Then
    // a typed password goes into the password file, and the folder's archive.conf names the
    // server. A refusal leaves the folder, the password file and the database as they were.
    static Outcome<Joined> join(const QString &folder, const ServerAddress &server, const QString &password);
};

} // namespace filora
