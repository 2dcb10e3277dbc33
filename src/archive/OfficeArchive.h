#pragma once

#include "archive/Outcome.h"
#include "store/ConnectionCheck.h"
#include "store/ServerAddress.h"

#include <QString>

#include <functional>

namespace filora {

// Points a shared folder at an office archive on a PostgreSQL server, as a desk joins it: the
// folder keeps the PDFs, the server the rows, and the folder's archive.conf names the server.
class OfficeArchive
{
public:
    enum class Joined {
        Made, // the database was empty: a new archive was made in it
        Existing, // it held an archive already
        Declined, // a question was answered No: nothing was changed
    };

    // What join asks before it changes anything.
    enum class Question {
        // archive.conf would name a host only this computer reaches the server by.
        ThisComputerOnly,
        // The database is empty: a new archive would be made in it.
        MakeArchive,
        // The folder's archive.conf names another database (the detail: its URI), and the one
        // given holds an archive: archive.conf would name this one instead.
        PointHere,
    };
    // True to go on.
    using Confirm = std::function<bool(Question question, const QString &detail)>;

    // Checks the folder (it exists and can be written; it holds no db.mdb of its own), connects
    // with `password` (none: the password file's, or the server asks for none) and then, after
    // `confirm` said yes, makes the server's schema in an empty database, in one transaction, or
    // takes the archive it holds; anything else is refused. A folder whose archive.conf names
    // another database is refused unless the one given holds an archive and the folder is to
    // point to it now. Every question comes before any change; a No gives Declined. Then a typed
    // password goes into the password file, and the folder's archive.conf names the server. A
    // refusal before the schema is made leaves the folder, the password file and the database as
    // they were; one after it (the password file or archive.conf not written) says that the
    // archive was made on the server, which joining again takes.
    // A refusal of the connection that a field mends (a wrong password, an unknown database or
    // user) names it in `fault`; Other for the rest.
    static Outcome<Joined> join(const QString &folder, const ServerAddress &server, const QString &password,
                                const Confirm &confirm, ConnectionCheck::Fault *fault);
};

} // namespace filora
