#pragma once

#include "store/Catalogue.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <source_location>

namespace filora {

// One documents database file. Every failure of the engine becomes a Failure carrying the
// engine's number and description.
class Database
{
public:
    // Failure numbers of our own, in the ranges the engine numbers do not use.
    static constexpr qint32 cannotOpenNumber = 52; // the file cannot be found or opened
    static constexpr qint32 noCurrentRecordNumber = 3021;
    static constexpr qint32 missingTableNumber = 3078;

    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens an existing database file and checks that it holds the program's four tables. Only
    // reads, so another program's write never waits for it. Throws a Failure when it cannot.
    void open(const QString &path);
    bool isOpen() const;
    QString path() const { return m_path; }
    // How long a statement waits for a lock another connection holds before it fails as busy
    // (10 s unless set). It looks again every millisecond, so it goes on as soon as the lock is
    // released, where SQLite's own wait sleeps in steps growing to 100 ms.
    void setLockWait(int milliseconds) { m_lockWaitMs = milliseconds; }

    void execute(const Statement &statement, const QVariantList &values = {},
                 std::source_location where = std::source_location::current());
    void execute(const QString &text, const QVariantList &values,
                 std::source_location where = std::source_location::current());

    // A query run with its bound values, ready to step through.
    QSqlQuery prepare(const QString &text, const QVariantList &values,
                      std::source_location where = std::source_location::current());

    // A write transaction that holds the write lock from its start. Rolls back unless committed.
    class Transaction
    {
    public:
        explicit Transaction(Database &db, std::source_location where = std::source_location::current());
        ~Transaction();
        void commit(std::source_location where = std::source_location::current());
        Transaction(const Transaction &) = delete;
        Transaction &operator=(const Transaction &) = delete;

    private:
        Database &m_db;
        bool m_open = true;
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
    // The statements of a script among the resources (":/sql/indexes.sql"), in order.
    static QStringList scriptStatements(const QString &resource);
    // Runs every statement of a script, inside the caller's transaction.
    void runScript(const QString &resource, std::source_location where = std::source_location::current());

    // Raises the engine's failure for a statement that went wrong.
    [[noreturn]] static void failWith(const QSqlError &error, std::source_location where);

private:
    // The read transaction's statements, prepared once for the open connection: every search
    // begins and ends one.
    struct ReadStatements;
    ReadStatements &readStatements(std::source_location where);

    QString m_connectionName;
    int m_lockWaitMs = 10000;
    QString m_path;
    std::unique_ptr<ReadStatements> m_readStatements;
};

} // namespace filora
