#pragma once

#include "store/ServerAddress.h"

#include <QByteArray>
#include <QString>

namespace filora {

// The user's password file as libpq reads it: the file PGPASSFILE names, else ~/.pgpass. One
// line a password, "host:port:database:user:password", a ':' or '\' inside a field escaped with
// '\'; libpq takes the first line that matches and ignores a file others may read. Only the
// password file holds a password: the preferences and archive.conf never do.
class PasswordFile
{
public:
    static QString path();

    // The line libpq looks up for the server: its host ("localhost" for libpq's default host and
    // socket folder), its port, database and user, libpq's defaults where the server gives none,
    // and the password.
    static QByteArray lineFor(const ServerAddress &server, const QString &password);

    // Stores the password for the server: its line first, so that no wildcard line before it
    // hides it, every earlier line for the same host, port, database and user gone, every other
    // line kept byte for byte. Written staged with mode 0600, under a lock file beside it that
    // keeps another program's store from reading it meanwhile. False, with the reason and the
    // file as it was, when the file cannot be locked, read or written, or a value holds a line
    // break.
    static bool store(const ServerAddress &server, const QString &password, QString *error);
};

} // namespace filora
