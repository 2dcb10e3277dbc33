#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace filora::test {

// A PostgreSQL 15 server of the test program's own: initdb and pg_ctl in a temporary folder,
// listening on a Unix socket in it and, for TLS with a certificate made for it, on a free port of
// the loopback address. Started at the first call of instance(), stopped when the program's
// QCoreApplication ends. As root it runs as the system user postgres, which owns its folders,
// since PostgreSQL refuses to run as root.
class PostgresServer
{
public:
    static PostgresServer &instance();
    ~PostgresServer();
    PostgresServer(const PostgresServer &) = delete;
    PostgresServer &operator=(const PostgresServer &) = delete;

    bool isRunning() const { return m_running; }
    // Why it is not running.
    const QString &problem() const { return m_problem; }

    // A new empty database on it, owned by the server's user; its URI as psql takes it. Empty,
    // with the reason in `problem`, when it cannot be made.
    QString createDatabase(QString *problem);
    // A new empty database owned by the user that signs in with a password (made at the first
    // call); its name, empty with the reason in `problem` when it cannot be made.
    QString createPasswordUserDatabase(QString *problem);
    static QString passwordUserName();
    // Its password, with the characters a password file escapes (':' and '\').
    static QString password();
    // Where it listens: the folder of its Unix socket, and its port.
    QString socketFolder() const { return m_dir->path(); }
    int port() const { return m_port; }
    // The URI of a database on it, through the socket.
    QString uri(const QString &database) const;
    // The same over TLS on the loopback address; empty, with the reason in `problem`, when the
    // server has no certificate (openssl is missing).
    QString tlsUri(const QString &database, QString *problem) const;

    // Stops it, as a server that goes away; startAgain() brings it back with its databases.
    void stop();
    bool startAgain();

private:
    PostgresServer();
    bool start();
    // Runs a program (one of the server's, named without its folder), as the postgres user when
    // this is root.
    bool run(const QString &program, const QStringList &arguments, QString *output);
    // Runs statements in the database postgres as the server's superuser; false, with the first
    // failure's reason, when one fails.
    bool runAsSuperuser(const QStringList &statements, QString *problem);
    // A self-signed certificate in the data folder for the server's TLS.
    bool makeCertificate(const QString &data);

    std::unique_ptr<QTemporaryDir> m_dir;
    bool m_running = false;
    QString m_problem;
    QString m_tlsProblem;
    int m_port = 0;
    int m_databases = 0;
    bool m_passwordUserMade = false;
};

} // namespace filora::test

// In a test of a row for the server: skips it, saying why, when the server is not running.
#define FILORA_REQUIRE_SERVER()                                                                                   \
    do {                                                                                                          \
        if (!::filora::test::PostgresServer::instance().isRunning())                                               \
            QSKIP(qPrintable(QStringLiteral("PostgreSQL cannot be started here: ")                                \
                             + ::filora::test::PostgresServer::instance().problem()));                            \
    } while (false)
