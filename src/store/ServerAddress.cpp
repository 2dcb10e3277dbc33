/*
 * Turns a PostgreSQL connection URI, or the separate fields a person types, into a checked
 * ServerAddress. fromParts checks the fields, builds a URI from them and hands it to fromUri, so
 * both ways end in the same parsing and the same refusals. fromUri lets libpq split the URI, then
 * sorts each parameter it gives into a field, into the driver's option string or into a refusal.
 * Both stop at the first fault and write its reason through `error`, which must therefore point to
 * a string.
 */
#include "store/ServerAddress.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <libpq-fe.h>

#include <memory>
#include <utility>

namespace filora {

namespace {

// A value of the driver's connect options: quoted as libpq reads its key=value strings. The
// driver splits its options at ';', so a value cannot hold one.
QString quoted(const QString &value)
{
    QString escaped = value;
    // Backslashes are doubled before the quotes are escaped; in the other order the backslash put
    // before a quote would be doubled as well and the quote would end the value early. The value
    // it's becomes 'it\'s'.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

// The parameters a URI may give beyond host, port, database and user: how to reach the server
// and check it. Every other one would either write a secret into archive.conf (sslpassword) or
// change what each desk's session does (options, replication, service).
const QStringList acceptedOptions{
    QStringLiteral("sslmode"),          QStringLiteral("sslrootcert"),
    QStringLiteral("sslcert"),          QStringLiteral("sslkey"),
    QStringLiteral("sslcrl"),           QStringLiteral("connect_timeout"),
    QStringLiteral("application_name"), QStringLiteral("target_session_attrs"),
    QStringLiteral("keepalives"),       QStringLiteral("keepalives_idle"),
    QStringLiteral("keepalives_interval"), QStringLiteral("keepalives_count"),
    QStringLiteral("tcp_user_timeout")};

// What a URI that does not give them gets: a server gone from the network is noticed within
// half a minute instead of the system's many minutes, so the window waits no longer than that.
const std::pair<const char *, const char *> defaultOptions[] = {
    {"sslmode", "prefer"}, {"connect_timeout", "10"}, {"keepalives_idle", "30"}, {"tcp_user_timeout", "30000"}};

} // namespace

std::optional<ServerAddress> ServerAddress::fromUri(const QString &uri, QString *error)
{
    const QByteArray utf8 = uri.toUtf8();
    // PQconninfoParse also takes plain key=value strings, so the scheme is tested first to let
    // URIs alone through. The test minds letter case.
    if (!utf8.startsWith("postgresql://") && !utf8.startsWith("postgres://")) {
        *error = QCoreApplication::translate("filora::ServerAddress",
                                             "\"%1\" is no PostgreSQL connection URI (postgresql://...).")
                     .arg(uri);
        return std::nullopt;
    }
    // Stays null when libpq has no memory left even for a message, hence the fallback text below.
    char *message = nullptr;
    // libpq allocates the array, and the pointer gives it back through PQconninfoFree on every
    // return below.
    const std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> parsed(
        PQconninfoParse(utf8.constData(), &message), &PQconninfoFree);
    if (!parsed) {
        const QString reason = message ? QString::fromUtf8(message).trimmed()
                                       : QCoreApplication::translate("filora::ServerAddress", "out of memory");
        *error = QCoreApplication::translate("filora::ServerAddress", "The connection URI \"%1\" cannot be read: %2")
                     .arg(uri, reason);
        // The reason has been copied into a QString by now, so libpq's buffer can go.
        PQfreemem(message);
        return std::nullopt;
    }
    ServerAddress address;
    address.uri = uri;
    QStringList options;
    QStringList given;
    // The array lists every parameter libpq knows and ends with an entry whose keyword is null.
    for (const PQconninfoOption *option = parsed.get(); option->keyword; ++option) {
        // PQconninfoParse fills in no defaults and reads no environment, so a null value means
        // that the URI does not give this parameter.
        if (!option->val)
            continue;
        const QLatin1String key(option->keyword);
        const QString value = QString::fromUtf8(option->val);
        // Tested by itself so that the person learns where the password belongs instead of getting
        // the general refusal below. The message does not quote the URI, which would show the
        // password.
        if (key == QLatin1String("password")) {
            *error = QCoreApplication::translate("filora::ServerAddress",
                                                 "The connection URI holds a password. Put the password in the file "
                                                 "~/.pgpass instead, so that it is written down nowhere else.");
            return std::nullopt;
        }
        // libpq separates several hosts or ports by commas. This comes before the port is read as
        // a number, so that "5432,5433" is reported as several servers and not as an invalid port.
        if ((key == QLatin1String("host") || key == QLatin1String("port")) && value.contains(QLatin1Char(','))) {
            *error = QCoreApplication::translate("filora::ServerAddress",
                                                 "The connection URI names several servers (\"%1\"). Filora connects "
                                                 "to one server only, so that every desk files into the same "
                                                 "database: please give just one host and port.")
                         .arg(value);
            return std::nullopt;
        }
        if (key == QLatin1String("host")) {
            address.host = value;
        } else if (key == QLatin1String("port")) {
            bool number = false;
            address.port = value.toInt(&number);
            if (!number || address.port <= 0 || address.port > 65535) {
                *error = QCoreApplication::translate("filora::ServerAddress",
                                                     "The connection URI names no valid port: \"%1\".")
                             .arg(value);
                return std::nullopt;
            }
        } else if (key == QLatin1String("dbname")) {
            address.database = value;
        } else if (key == QLatin1String("user")) {
            address.user = value;
        } else if (!acceptedOptions.contains(key)) {
            *error = QCoreApplication::translate("filora::ServerAddress",
                                                 "The connection URI gives the parameter \"%1\", which Filora does "
                                                 "not accept: only the server's address, port, database, user, TLS "
                                                 "files and mode, timeouts, keepalives, application name and target "
                                                 "session attributes may be given.")
                         .arg(key);
            return std::nullopt;
        } else {
            // Only these options need the test: host, port, database and user are kept in fields
            // of their own and never enter the option string.
            if (value.contains(QLatin1Char(';'))) {
                *error = QCoreApplication::translate("filora::ServerAddress",
                                                     "The connection URI's value \"%1\" holds a semicolon, which the "
                                                     "database driver cannot pass on.")
                             .arg(value);
                return std::nullopt;
            }
            // Remembered so that the defaults below are added only for keys the URI leaves out.
            given << key;
            options << QString(key) + QLatin1Char('=') + quoted(value);
        }
    }
    // libpq would fall back on a database named like the user, so a missing name is refused here.
    if (address.database.isEmpty()) {
        *error = QCoreApplication::translate("filora::ServerAddress", "The connection URI \"%1\" names no database.")
                     .arg(uri);
        return std::nullopt;
    }
    // A URI giving only connect_timeout=3 ends up with
    // connect_timeout='3';sslmode=prefer;keepalives_idle=30;tcp_user_timeout=30000. The defaults
    // are plain words and numbers and need no quoting.
    for (const auto &[key, value] : defaultOptions) {
        if (!given.contains(QLatin1String(key)))
            options << QLatin1String(key) + QLatin1Char('=') + QLatin1String(value);
    }
    address.options = options.join(QLatin1Char(';'));
    return address;
}

std::optional<ServerAddress> ServerAddress::fromParts(const Parts &typed, QString *error)
{
    Parts parts{typed.host.trimmed(), typed.port, typed.database.trimmed(), typed.user.trimmed()};
    // libpq takes a path as the folder of the server's Unix socket.
    const bool socketFolder = parts.host.startsWith(QLatin1Char('/'));
    // A socket folder skips the splitting, so a colon in its path stays part of the path.
    if (!socketFolder) {
        // "name:port", "[address]:port" or "[address]"; an address of IPv6 has colons of its own.
        static const QRegularExpression withPort(QStringLiteral("^(?:\\[([^\\]]*)\\]|([^:\\[\\]]*))(?::([^:]*))?$"));
        // Group 1 is an address in brackets, group 2 a host without colons, group 3 the port.
        // "db1:5433" gives db1 and 5433, "[::1]:5433" gives ::1 and 5433. A bare "::1" does not
        // match and stays whole.
        const QRegularExpressionMatch match = withPort.match(parts.host);
        if (match.hasMatch() && match.hasCaptured(3)) {
            bool number = false;
            const int port = match.captured(3).toInt(&number);
            // With "db1:5433" as the host, a Port field left at its default or holding 5433
            // passes, while 5432 is refused. "db1:" is refused too, as its empty port is no
            // number.
            if (!number || port <= 0 || port > 65535 || (parts.port > 0 && parts.port != port)) {
                *error = QCoreApplication::translate("filora::ServerAddress",
                                                     "The Host field \"%1\" ends in a port: please give the server's "
                                                     "name or address there, and its port in the Port field.")
                             .arg(parts.host);
                return std::nullopt;
            }
            parts.port = port;
        }
        // At most one of the two groups holds text, so joining them gives the host without its
        // brackets.
        if (match.hasMatch())
            parts.host = match.captured(1) + match.captured(2);
    }
    if (parts.host.contains(QLatin1Char(','))) {
        *error = QCoreApplication::translate("filora::ServerAddress",
                                             "The Host field \"%1\" names more than one server: please give just "
                                             "one name, address or socket folder.")
                     .arg(parts.host);
        return std::nullopt;
    }
    // Only the upper end is tested, since 0 or less stands for the default and is left out of the
    // URI.
    if (parts.port > 65535) {
        *error = QCoreApplication::translate("filora::ServerAddress",
                                             "The Port field holds no port from 1 to 65535.");
        return std::nullopt;
    }
    if (parts.database.isEmpty()) {
        *error = QCoreApplication::translate("filora::ServerAddress", "The Database field is empty.");
        return std::nullopt;
    }
    // Encodes separators such as '@', ':' and '/' inside a value, so that libpq cannot take them
    // for the URI's own: a database "a/b" is written a%2Fb. The result is plain ASCII, which makes
    // fromLatin1 lossless.
    const auto encoded = [](const QString &value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
    QString uri = QStringLiteral("postgresql://");
    if (!parts.user.isEmpty())
        uri += encoded(parts.user) + QLatin1Char('@');
    QStringList query;
    if (socketFolder) {
        query << QStringLiteral("host=") + encoded(parts.host);
        if (parts.port > 0)
            query << QStringLiteral("port=%1").arg(parts.port);
    } else {
        // An IPv6 address needs no brackets here, because ::1 is written %3A%3A1 and its colons
        // cannot be mistaken for the one before the port.
        uri += encoded(parts.host);
        if (parts.port > 0)
            uri += QStringLiteral(":%1").arg(parts.port);
    }
    uri += QLatin1Char('/') + encoded(parts.database);
    if (!query.isEmpty())
        uri += QLatin1Char('?') + query.join(QLatin1Char('&'));
    return fromUri(uri, error);
}

// Compares the text and looks no name up: another name that resolves to the loopback gives false.
// The prefix takes in the whole 127.x.x.x range.
bool ServerAddress::reachesThisComputerOnly() const
{
    return host.isEmpty() || host.startsWith(QLatin1Char('/')) || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
        || host.startsWith(QLatin1String("127.")) || host == QLatin1String("::1");
}

QString ServerAddress::shown() const
{
    const QString server =
        host.isEmpty() ? QCoreApplication::translate("filora::ServerAddress", "the default server") : host;
    // The port is -1 when the URI gives none, and the text then leaves it out.
    if (port > 0)
        return QCoreApplication::translate("filora::ServerAddress", "%1 on %2:%3").arg(database, server).arg(port);
    return QCoreApplication::translate("filora::ServerAddress", "%1 on %2").arg(database, server);
}

} // namespace filora
