#pragma once

#include "store/Catalogue.h"
#include "store/ServerAddress.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <atomic>
#include <memory>
#include <optional>
#include <source_location>

namespace filora {

// One documents database: an SQLite file, or a database on a PostgreSQL server. Every failure
// of the engine becomes a Failure carrying the engine's number and description; the server's
// failures that mean the same as SQLite's (a full disk, a lock not given up in time, no right to
// write) carry SQLite's number, the others serverFailureNumber with the SQLSTATE before the text.
class Database
{
public:
    // Failure numbers of our own, in the ranges the engine numbers do not use.
    static constexpr qint32 cannotOpenNumber = 52; // the file cannot be found or opened
    static constexpr qint32 noCurrentRecordNumber = 3021;
    static constexpr qint32 missingTableNumber = 3078;
    static constexpr qint32 serverFailureNumber = 3146;
    static constexpr qint32 serverUnreachableNumber = 3151; // no connection, or the connection lost
    static constexpr qint32 notEmptyNumber = 3012; // a new archive's database holds tables already

    // What a Database opens: the file, or the database on a server when `server` is given.
    struct Location
    {
        QString file;
        std::optional<ServerAddress> server;
    };

    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens an existing database file and checks that it holds the program's four tables. Only
    // reads, so another program's write never waits for it. Throws a Failure when it cannot.
    void open(const QString &path);
    // Connects to the server's database and checks the same; the password comes from
    // ~/.pgpass. A lock another program holds is waited for as long as a file's.
    void open(const ServerAddress &server);
    void open(const Location &location);
    // The password the connections to a server give from now on, kept in memory only; without
    // one libpq takes it from the password file (or the server asks for none).
    void setPassword(const QString &password) { m_password = password; }
    bool isOpen() const;
    // The file; empty for a database on a server.
    QString path() const { return m_path; }
    Location location() const { return Location{m_path, m_server}; }
    // The file, or the server's database, as messages name it.
    QString shownName() const;
    Engine engine() const { return m_engine; }
    // Whether the connection to the server is encrypted (TLS); false for a file.
    bool isEncrypted() const;
    // Whether the connection to the server stands, as far as its last statement tells; true for
    // a file.
    bool isConnected() const;
    // Counts the connections made: a statement prepared on an earlier one is prepared again.
    quint64 generation() const { return m_generation; }

    // How long a statement waits for a lock another connection holds before it fails as busy
    // (10 s unless set). On SQLite it looks again every millisecond, so it goes on as soon as the
    // lock is released, where SQLite's own wait sleeps in steps growing to 100 ms; on a server it
    // is the server's lock_timeout, kept across a reconnection.
    void setLockWait(int milliseconds);
    // On SQLite, a wait for a lock also ends, the statement failing as busy, as soon as `stop`
    // is set (none: only the wait's length ends it). The flag must outlive the connection's use.
    void setLockWaitStop(const std::atomic<bool> *stop) { m_lockWait.stop = stop; }

    // The statement's text in the dialect of the engine.
    QString textOf(const Statement &statement) const;

    void execute(const Statement &statement, const QVariantList &values = {},
                 std::source_location where = std::source_location::current());
    void execute(const QString &text, const QVariantList &values,
                 std::source_location where = std::source_location::current());

    // A query run with its bound values, ready to step through.
    QSqlQuery prepare(const QString &text, const QVariantList &values,
                      std::source_location where = std::source_location::current());
    QSqlQuery prepare(const Statement &statement, const QVariantList &values,
                      std::source_location where = std::source_location::current());

    // A write transaction that holds the write lock from its start (on a server, the lock on the
    // row of comp, which every write of the program takes first). Rolls back unless committed.
    // A commit that fails as the connection to the server is lost ends it all the same: the
    // server may have committed, which only a statement on a new connection can tell.
    class Transaction
    {
    public:
        explicit Transaction(Database &db, std::source_location where = std::source_location::current());
        ~Transaction();
        void commit(std::source_location where = std::source_location::current());
        // After a commit that failed as the connection to the server was lost: whether the
        // server committed, asked on a new connection; none when it cannot tell yet (the old
        // connection's commit still running). Throws the Failure of a server still away, or of
        // a look-up it refuses.
        std::optional<bool> committedAfterAll(std::source_location where = std::source_location::current());
        Transaction(const Transaction &) = delete;
        Transaction &operator=(const Transaction &) = delete;

    private:
        void end(const QString &statement);

        Database &m_db;
        bool m_open = true;
        // On a server: the transaction's id.
        qint64 m_serverId = 0;
    };

    // A read transaction: every statement inside it sees the database at one moment, which it
    // takes at once, and no write of another connection between.
    class ReadTransaction
    {
    public:
        explicit ReadTransaction(Database &db, std::source_location where = std::source_location::current());
        ~ReadTransaction();
        ReadTransaction(const ReadTransaction &) = delete;
        ReadTransaction &operator=(const ReadTransaction &) = delete;

    private:
        Database &m_db;
    };

    QSqlDatabase connection() const { return QSqlDatabase::database(m_connectionName, false); }

    // Makes a new database file from the template schema (tables, counter row, indexes).
    static void createTemplate(const QString &path);
    // Connects to the server's database and tells whether its schema public holds no table.
    bool holdsNoTables(const ServerAddress &server);
    // Connects to an empty database on a server and writes the archive's schema into it (tables,
    // counter row, indexes, triggers) in one transaction, then stays open on it. Refused with
    // Failure notEmptyNumber when the database holds a table in schema public already, also one
    // another program made meanwhile: the transaction looks under a lock that every program
    // making an archive takes.
    void createOnServer(const ServerAddress &server);
    // The statements of a script among the resources (":/sql/indexes.sql"), in order.
    static QStringList scriptStatements(const QString &resource);
    // Runs every statement of a script, inside the caller's transaction.
    void runScript(const QString &resource, std::source_location where = std::source_location::current());

    // Raises SQLite's failure for a statement that went wrong.
    [[noreturn]] static void failWith(const QSqlError &error, std::source_location where);
    // The same for a statement of this database, in the terms of its engine.
    [[noreturn]] void raise(const QSqlError &error, std::source_location where) const;

private:
    // The read transaction's statements, prepared once for the open connection: every search
    // begins and ends one.
    struct ReadStatements;
    ReadStatements &readStatements(std::source_location where);

    // The connection, made anew for the engine of what is opened.
    QSqlDatabase reconnect(const QString &driver);
    // A connection to a server that was lost is made anew, between transactions only: within one,
    // the rest of its statements must not run without the first.
    void reconnectIfLost(std::source_location where);
    // A connection opened again meanwhile counts none.
    void transactionEnded()
    {
        if (m_openTransactions > 0)
            --m_openTransactions;
    }
    void connect(const ServerAddress &server, std::source_location where);
    // The tables of schema public, or of the SQLite file.
    QStringList tableNames(std::source_location where);
    void checkTables(std::source_location where);

    // What SQLite's busy handler reads while the connection waits for a lock.
    struct LockWait
    {
        int milliseconds = 10000;
        const std::atomic<bool> *stop = nullptr;
    };
    static int waitForLock(void *wait, int waitedSoFar);

    QString m_connectionName;
    LockWait m_lockWait;
    QString m_path;
    std::optional<ServerAddress> m_server;
    QString m_password;
    Engine m_engine = Engine::SQLite;
    int m_openTransactions = 0;
    quint64 m_generation = 0;
    // A statement failed as the connection to the server was lost.
    mutable bool m_lost = false;
    std::unique_ptr<ReadStatements> m_readStatements;
};

} // namespace filora
