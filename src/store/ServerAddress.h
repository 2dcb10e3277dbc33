#pragma once

#include <QString>

#include <optional>

namespace filora {

// Where a database on a PostgreSQL server lives: read from a libpq connection URI as psql takes
// it ("postgresql://user@host:5432/db?sslmode=require", or a Unix-socket folder as the host in
// the query: "postgresql://user@/db?host=/run/postgresql&port=5432"). The password is never part
// of it: libpq finds it in ~/.pgpass (or PGPASSFILE), so nothing written down holds one.
struct ServerAddress
{
    QString host; // a name, an address or a socket folder; empty for libpq's default
    int port = -1; // -1 for libpq's default
    QString database;
    QString user;
    // Every other parameter, as the QPSQL driver's connect options ("key='value';..."), with
    // sslmode=prefer unless the URI asks for another.
    QString options;
    // The URI as given: what a data folder's archive.conf records.
    QString uri;

    // Nothing, with the reason in `error`, for what libpq cannot read, a URI that holds a
    // password, and one that names no database.
    static std::optional<ServerAddress> fromUri(const QString &uri, QString *error);

    // The database as the messages name it: "db on /run/postgresql:5432".
    QString shown() const;
};

} // namespace filora
