/*
 * Makes one trial connection to a PostgreSQL server through libpq and turns its outcome into a
 * fault and a sentence for the user. The address, its options and the password become keyword and
 * value lists, from which a non-blocking connection is started. That connection is polled until it
 * stands, fails or runs out of time. On failure the SQLSTATE is cut from libpq's verbose error
 * text, and the code picks the fault; what matches no known code ends as Other.
 */
#include "store/ConnectionCheck.h"

#include <QByteArrayList>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QStringList>

#include <libpq-fe.h>
#include <poll.h>

#include <cerrno>
#include <memory>
#include <vector>

namespace filora {

namespace {

using Connection = std::unique_ptr<PGconn, decltype(&PQfinish)>;

// The connection's parameters: the address's own, its connect options and the password.
struct Parameters
{
    // Parallel lists: the value at an index belongs to the keyword at the same index, so both must
    // grow together, as in add().
    QByteArrayList keywords;
    QByteArrayList values;
    int timeoutSeconds = 0;

    void add(const char *keyword, const QString &value)
    {
        // A parameter left out takes libpq's own default; for the password that may be the
        // password file's.
        if (value.isEmpty())
            return;
        keywords << keyword;
        values << value.toUtf8();
    }
};

Parameters parametersOf(const ServerAddress &server, const QString &password)
{
    Parameters parameters;
    parameters.add("host", server.host);
    parameters.add("port", server.port > 0 ? QString::number(server.port) : QString());
    parameters.add("dbname", server.database);
    parameters.add("user", server.user);
    parameters.add("password", password);
    // The driver's options, "key='value';...", as libpq's own key=value string.
    const QByteArray options = server.options.toUtf8().replace(';', ' ');
    // Null when the options cannot be parsed: the loop then adds nothing and the timeout stays 0.
    const std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> parsed(
        PQconninfoParse(options.constData(), nullptr), &PQconninfoFree);
    for (const PQconninfoOption *option = parsed.get(); option && option->keyword; ++option) {
        // libpq lists every option it knows; those the string does not name have no value.
        if (!option->val)
            continue;
        // Added after the address's own fields, an option of the same keyword wins, as libpq keeps
        // the last one.
        parameters.add(option->keyword, QString::fromUtf8(option->val));
        // libpq leaves connect_timeout to the caller when a connection is polled, so the number is
        // kept for the deadline in of().
        if (qstrcmp(option->keyword, "connect_timeout") == 0)
            parameters.timeoutSeconds = QByteArray(option->val).toInt();
    }
    return parameters;
}

// Connects step by step, so that the server's errors carry their SQLSTATE before the connection
// is made; false when the deadline passed first.
bool connectWithCodes(PGconn *connection, const QDeadlineTimer &deadline)
{
    PQsetErrorVerbosity(connection, PQERRORS_VERBOSE);
    // libpq's protocol for polling starts as if PQconnectPoll had just asked to write.
    PostgresPollingStatusType status = PGRES_POLLING_WRITING;
    while (status != PGRES_POLLING_OK && status != PGRES_POLLING_FAILED) {
        // The socket is asked for in each round, since libpq may open another one while
        // connecting.
        pollfd socket{PQsocket(connection), short(status == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        const int ready = poll(&socket, 1, deadline.isForever() ? -1 : int(deadline.remainingTime()));
        if (ready == 0)
            return false;
        if (ready < 0 && errno != EINTR)
            return true;
        status = PQconnectPoll(connection);
    }
    // True for a refused connection too: the caller must look at PQstatus.
    return true;
}

} // namespace

ConnectionCheck::Result ConnectionCheck::of(const ServerAddress &server, const QString &password)
{
    const Parameters parameters = parametersOf(server, password);
    // These pointers borrow the bytes held by `parameters`, which must outlive the call that
    // starts the connection.
    std::vector<const char *> keywords;
    std::vector<const char *> values;
    for (qsizetype i = 0; i < parameters.keywords.size(); ++i) {
        keywords.push_back(parameters.keywords.at(i).constData());
        values.push_back(parameters.values.at(i).constData());
    }
    // libpq finds the end of the lists by the null keyword.
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    const Connection connection(PQconnectStartParams(keywords.data(), values.data(), 0), &PQfinish);
    // One deadline spans the whole attempt: with connect_timeout 5, each poll waits for what is
    // left of 5000 ms. Zero or less waits without end.
    const QDeadlineTimer deadline = parameters.timeoutSeconds > 0
        ? QDeadlineTimer(std::chrono::seconds(parameters.timeoutSeconds))
        : QDeadlineTimer(QDeadlineTimer::Forever);
    const bool answered = connection && PQstatus(connection.get()) != CONNECTION_BAD
        && connectWithCodes(connection.get(), deadline);
    if (answered && PQstatus(connection.get()) == CONNECTION_OK)
        return {};
    const QString text = connection ? QString::fromUtf8(PQerrorMessage(connection.get())).trimmed() : QString();
    // The name libpq settled on, which also covers an address without a user.
    const QString user = connection ? QString::fromUtf8(PQuser(connection.get())) : server.user;
    // Verbose, libpq puts the SQLSTATE after the severity: "FATAL:  28P01: password ...".
    static const QRegularExpression stateAfterSeverity(QStringLiteral(":  ([0-9A-Z]{5}): "));
    const QString state = stateAfterSeverity.match(text).captured(1);
    // When no password was at hand, libpq gives up by itself and its text has no SQLSTATE, hence
    // the second test.
    if (answered
        && (state == QLatin1String("28P01") || (connection && PQconnectionNeedsPassword(connection.get())))) {
        if (password.isEmpty())
            return {Fault::Password,
                    QCoreApplication::translate("filora::ConnectionCheck",
                                                "The server asks for the password of the user %1 for the database %2. "
                                                "Please enter it in the Password field.")
                        .arg(user, server.shown())};
        return {Fault::Password,
                QCoreApplication::translate("filora::ConnectionCheck",
                                            "The server does not accept this password of the user %1 for the "
                                            "database %2. Please check the Password field.")
                    .arg(user, server.shown())};
    }
    if (answered && state == QLatin1String("3D000"))
        return {Fault::Database,
                QCoreApplication::translate("filora::ConnectionCheck",
                                            "The server holds no database %1. Please check the Database field.")
                    .arg(server.shown())};
    if (answered && state == QLatin1String("28000"))
        return {Fault::User,
                QCoreApplication::translate("filora::ConnectionCheck",
                                            "The server does not let the user %1 connect to the database %2: it does "
                                            "not know the user, or lets it in from elsewhere only. Please check the "
                                            "User field.")
                    .arg(user, server.shown())};
    // libpq's text as it reads without the verbose parts: the SQLSTATE and the server's source lines.
    QStringList plain;
    // "FATAL:  53300: too many clients" becomes "FATAL:  too many clients"; detail and hint lines
    // stay.
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1String("LOCATION:")))
            plain << QString(line).replace(stateAfterSeverity, QStringLiteral(":  "));
    }
    return {Fault::Other,
            QCoreApplication::translate("filora::ConnectionCheck", "The database %1 cannot be reached: %2")
                .arg(server.shown(),
                     answered ? plain.join(QLatin1Char('\n'))
                              : QCoreApplication::translate("filora::ConnectionCheck",
                                                            "the server did not answer in time."))};
}

} // namespace filora
