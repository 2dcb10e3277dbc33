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
    // The other parameters, as the QPSQL driver's connect options ("key='value';..."), with
    // sslmode=prefer, connect_timeout=10, keepalives_idle=30 and tcp_user_timeout=30000 where
    // the URI gives none of its own.
    QString options;
    // The URI as given: what a data folder's archive.conf records.
    QString uri;

    // Nothing, with the reason in `error`, for what libpq cannot read, a URI that holds a
    // password or a parameter other than those that say how to reach and check the server (TLS
    // files and mode, timeouts, keepalives, application name, target session attributes), one
    // that names several hosts or ports (libpq would pick one of them per desk), and one that
    // names no database.
    static std::optional<ServerAddress> fromUri(const QString &uri, QString *error);

    // What a person types to name a database on a server. Host: a name, an address or a
    // socket folder (a path), empty for libpq's default; port 0 or less for libpq's default;
    // user empty for libpq's default (the system user).
    struct Parts
    {
        QString host;
        int port = -1;
        QString database;
        QString user;
    };
    // The URI of those parts, each trimmed, every value percent-encoded (a socket folder in the
    // query as host=), read back as fromUri reads it. A host "name:port" gives the port when the
    // port is the default or the same. Nothing, with the reason naming the field at fault, for a
    // host with another or no valid port, several hosts, or no database.
    static std::optional<ServerAddress> fromParts(const Parts &parts, QString *error);

    // Whether the host is one only this computer reaches it by: the default, a socket folder, or
    // an address of the loopback ("localhost", 127.0.0.1, ::1). Another desk writing it would
    // connect to its own computer.
    bool reachesThisComputerOnly() const;

    // The database as the messages name it: "db on /run/postgresql:5432".
    QString shown() const;
};

} // namespace filora
