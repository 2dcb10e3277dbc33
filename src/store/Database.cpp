#include "store/Database.h"

#include "core/Failure.h"
#include "core/Logging.h"
#include "store/RawQuery.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <chrono>
#include <thread>
#include <utility>

namespace filora {

namespace {

QAtomicInt g_connectionCounter;
// The key of the server's advisory lock that the making of an archive's schema takes.
constexpr qint64 creationLockKey = 0x46696c6f7261; // "Filora"
const QStringList requiredTables{QStringLiteral("scans"), QStringLiteral("tags"), QStringLiteral("tagged"),
                                 QStringLiteral("comp")};

// SQLite result codes that mean the file itself cannot be reached.
bool isCannotOpen(const QSqlError &error)
{
    const int code = error.nativeErrorCode().toInt();
    // Extended codes keep the primary code in the low byte: 526 & 0xff is 14. Text that is no
    // number converts to 0 and does not match.
    return (code & 0xff) == 14; // SQLITE_CANTOPEN, with its extended variants
}

// A statement ends with a line ending in ';' outside a function body quoted in $$.
QStringList statementsOf(const QString &script)
{
    QStringList statements;
    QString current;
    bool inBody = false;
    for (const QString &line : script.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if ((!inBody && trimmed.startsWith(QLatin1String("--"))) || trimmed.isEmpty())
            continue;
        current += line + QLatin1Char('\n');
        if (line.count(QLatin1String("$$")) % 2 == 1)
            inBody = !inBody;
        if (!inBody && trimmed.endsWith(QLatin1Char(';'))) {
            statements << current.trimmed();
            current.clear();
        }
    }
    return statements;
}

// The server's failures that SQLite knows by a number of its own: the archive tells the user of
// those alike on both engines.
std::optional<qint32> sqliteNumberOf(const QString &sqlState)
{
    if (sqlState.startsWith(QLatin1String("53")))
        return 13; // insufficient resources: SQLITE_FULL
    if (sqlState == QLatin1String("55P03") || sqlState == QLatin1String("40001") || sqlState == QLatin1String("40P01"))
        return 5; // a lock not given up in time, or a conflict with another writer: SQLITE_BUSY
    if (sqlState == QLatin1String("25006"))
        return 8; // a read-only transaction: SQLITE_READONLY
    if (sqlState == QLatin1String("42501"))
        return 23; // no right to it: SQLITE_AUTH
    return std::nullopt;
}

bool isConnectionLost(const QString &sqlState)
{
    return sqlState.isEmpty() || sqlState.startsWith(QLatin1String("08")) || sqlState.startsWith(QLatin1String("57P"));
}

[[noreturn]] void failOn(Engine engine, const QSqlError &error, std::source_location where)
{
    const int line = static_cast<int>(where.line());
    qCInfo(sqlLog) << where.function_name() << "line" << line << "engine error" << error.nativeErrorCode() << error.text();
    QString description = error.databaseText();
    if (description.isEmpty())
        description = error.driverText();
    if (engine == Engine::PostgreSQL) {
        const QString state = error.nativeErrorCode();
        if (const std::optional<qint32> number = sqliteNumberOf(state))
            throw Failure(*number, description, QStringLiteral("Database"), line);
        if (isConnectionLost(state))
            throw Failure(Database::serverUnreachableNumber, description, QStringLiteral("Database"), line);
        throw Failure(Database::serverFailureNumber, state + QStringLiteral(": ") + description,
                      QStringLiteral("Database"), line);
    }
    if (isCannotOpen(error))
        throw Failure(Database::cannotOpenNumber, QStringLiteral("Bad file name or number"), QStringLiteral("Database"),
                      line);
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric);
    throw Failure(numeric ? code : 3000, description, QStringLiteral("Database"), line);
}

} // namespace

// On the server each is sent as its text: it prepares none of them.
struct Database::ReadStatements
{
    struct Step
    {
        QSqlQuery query;
        QString text;
        bool run() { return text.isEmpty() ? query.exec() : query.exec(text); }
    };
    Step begin;
    Step firstRead;
    Step end;
};

Database::Database()
    : m_connectionName(QStringLiteral("filora-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1)))
{
}

Database::~Database()
{
    // Queries must be gone before their connection closes. The inner block then ends the local
    // handle too, since removeDatabase() expects no copy in use.
    m_readStatements.reset();
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

void Database::failWith(const QSqlError &error, std::source_location where)
{
    failOn(Engine::SQLite, error, where);
}

void Database::raise(const QSqlError &error, std::source_location where) const
{
    m_lost = m_lost || (m_engine == Engine::PostgreSQL && isConnectionLost(error.nativeErrorCode()));
    failOn(m_engine, error, where);
}

QSqlDatabase Database::reconnect(const QString &driver)
{
    m_readStatements.reset();
    {
        QSqlDatabase old = QSqlDatabase::database(m_connectionName, false);
        if (old.isValid())
            old.close();
    }
    if (QSqlDatabase::contains(m_connectionName)
        && QSqlDatabase::database(m_connectionName, false).driverName() != driver)
        QSqlDatabase::removeDatabase(m_connectionName);
    m_openTransactions = 0;
    m_lost = false;
    ++m_generation;
    return QSqlDatabase::contains(m_connectionName) ? QSqlDatabase::database(m_connectionName, false)
                                                    : QSqlDatabase::addDatabase(driver, m_connectionName);
}

void Database::open(const QString &path)
{
    const std::source_location here = std::source_location::current();
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        throw Failure(cannotOpenNumber, QCoreApplication::translate("filora::Database", "Bad file name or number"),
                      QStringLiteral("Database"), static_cast<int>(here.line()));
    QSqlDatabase db = reconnect(QStringLiteral("QSQLITE"));
    m_engine = Engine::SQLite;
    m_path = info.absoluteFilePath();
    m_server.reset();
    db.setDatabaseName(m_path);
    if (!db.open())
        raise(db.lastError(), here);
    // Another program on the same data folder may hold the write lock for a moment.
    sqlite3_busy_handler(sqliteHandleOf(*this), &waitForLock, &m_lockWait);
    checkTables(here);
}

void Database::open(const ServerAddress &server)
{
    const std::source_location here = std::source_location::current();
    connect(server, here);
    checkTables(here);
}

bool Database::holdsNoTables(const ServerAddress &server)
{
    const std::source_location here = std::source_location::current();
    connect(server, here);
    return tableNames(here).isEmpty();
}

void Database::createOnServer(const ServerAddress &server)
{
    const std::source_location here = std::source_location::current();
    connect(server, here);
    // Not a Transaction: there is no counter row to lock yet. Two programs making the archive at
    // once take turns on this lock, so that the second finds the tables of the first.
    execute(QStringLiteral("BEGIN"), {}, here);
    auto rollback = qScopeGuard([&] { QSqlQuery(connection()).exec(QStringLiteral("ROLLBACK")); });
    execute(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(creationLockKey), {}, here);
    if (!tableNames(here).isEmpty()) {
        rollback.dismiss();
        // Closing it ends the transaction and its lock.
        connection().close();
        throw Failure(notEmptyNumber,
                      QCoreApplication::translate("filora::Database",
                                                  "The database %1 holds tables already: an archive is made only in "
                                                  "an empty one.")
                          .arg(server.shown()),
                      QStringLiteral("Database"), static_cast<int>(here.line()));
    }
    runScript(QStringLiteral(":/sql/server.sql"), here);
    runScript(QStringLiteral(":/sql/server_text.sql"), here);
    execute(QStringLiteral("COMMIT"), {}, here);
    rollback.dismiss();
}

void Database::connect(const ServerAddress &server, std::source_location here)
{
    QSqlDatabase db = reconnect(QStringLiteral("QPSQL"));
    m_engine = Engine::PostgreSQL;
    // Kept when the server cannot be reached: the next statement tries it again.
    m_path.clear();
    m_server = server;
    db.setHostName(server.host);
    if (server.port > 0)
        db.setPort(server.port);
    db.setDatabaseName(server.database);
    db.setUserName(server.user);
    db.setPassword(m_password);
    db.setConnectOptions(server.options);
    if (!db.open()) {
        const QSqlError error = db.lastError();
        throw Failure(serverUnreachableNumber,
                      QCoreApplication::translate("filora::Database", "The database %1 cannot be reached: %2")
                          .arg(server.shown(), error.databaseText().isEmpty() ? error.driverText() : error.databaseText()),
                      QStringLiteral("Database"), static_cast<int>(here.line()));
    }
    // The program's tables are those of schema public, whatever the user's search path says.
    execute(QStringLiteral("SET search_path = public"), {}, here);
    execute(QStringLiteral("SET lock_timeout = %1").arg(m_lockWait.milliseconds), {}, here);
    // The server's notices (a DROP ... IF EXISTS of nothing) would go to standard error, where
    // the command line's output is read; warnings and errors still come.
    execute(QStringLiteral("SET client_min_messages = warning"), {}, here);
}

void Database::open(const Location &location)
{
    if (location.server)
        open(*location.server);
    else
        open(location.file);
}

QStringList Database::tableNames(std::source_location here)
{
    QSqlDatabase db = connection();
    QSqlQuery tables(db);
    if (!tables.exec(textOf(sql::tableNames))) {
        const QSqlError error = tables.lastError();
        db.close();
        raise(error, here);
    }
    QStringList present;
    while (tables.next())
        present << tables.value(0).toString().toLower();
    return present;
}

void Database::checkTables(std::source_location here)
{
    QSqlDatabase db = connection();
    const QStringList present = tableNames(here);
    for (const QString &table : requiredTables) {
        if (!present.contains(table)) {
            db.close();
            throw Failure(
                missingTableNumber,
                QCoreApplication::translate("filora::Database", "The database file holds no table named '%1'.")
                    .arg(table),
                QStringLiteral("Database"), static_cast<int>(here.line()));
        }
    }
}

bool Database::isOpen() const
{
    return connection().isOpen();
}

QString Database::shownName() const
{
    return m_server ? m_server->shown() : m_path;
}

namespace {

// The libpq connection under Qt's driver; none for SQLite or a connection never made.
PGconn *serverHandleOf(const QSqlDatabase &db)
{
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // Qt names the type as libpq declares it: PGconn is struct pg_conn.
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}

} // namespace

bool Database::isEncrypted() const
{
    PGconn *server = m_engine == Engine::PostgreSQL ? serverHandleOf(connection()) : nullptr;
    return server && PQsslInUse(server) == 1;
}

bool Database::isConnected() const
{
    if (m_engine != Engine::PostgreSQL)
        return true;
    PGconn *server = serverHandleOf(connection());
    return !m_lost && server && PQstatus(server) == CONNECTION_OK;
}

void Database::reconnectIfLost(std::source_location where)
{
    if (m_engine != Engine::PostgreSQL || m_openTransactions > 0 || !m_server)
        return;
    PGconn *server = serverHandleOf(connection());
    if (!m_lost && server && PQstatus(server) != CONNECTION_BAD)
        return;
    // A copy: opening sets the member anew.
    const ServerAddress address = *m_server;
    qCInfo(sqlLog) << where.function_name() << "connecting again to" << address.shown();
    open(address);
}

// SQLite's busy handler: one more millisecond, while the connection's wait lasts and no stop is set.
int Database::waitForLock(void *wait, int waitedSoFar)
{
    const LockWait &lockWait = *static_cast<const LockWait *>(wait);
    if (waitedSoFar >= lockWait.milliseconds || (lockWait.stop && lockWait.stop->load()))
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
}

void Database::setLockWait(int milliseconds)
{
    m_lockWait.milliseconds = milliseconds;
    if (m_engine == Engine::PostgreSQL && isOpen())
        execute(QStringLiteral("SET lock_timeout = %1").arg(milliseconds), {});
}

QString Database::textOf(const Statement &statement) const
{
    return QString::fromLatin1(m_engine == Engine::PostgreSQL && statement.server ? statement.server : statement.sqlite);
}

QStringList Database::scriptStatements(const QString &resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        fail(cannotOpenNumber, QCoreApplication::translate("filora::Database", "Cannot read %1").arg(resource),
             QStringLiteral("Database"));
    return statementsOf(QString::fromUtf8(file.readAll()));
}

void Database::runScript(const QString &resource, std::source_location where)
{
    // The first failing statement throws and the rest do not run; what ran before stays until the
    // caller's transaction rolls back.
    for (const QString &statement : scriptStatements(resource))
        execute(statement, {}, where);
}

void Database::createTemplate(const QString &path)
{
    QFile::remove(path);
    const QString name = QStringLiteral("filora-template");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            failOn(Engine::SQLite, db.lastError(), std::source_location::current());
        for (const QString &resource : {QStringLiteral(":/sql/schema.sql"), QStringLiteral(":/sql/indexes.sql"),
                                       QStringLiteral(":/sql/text.sql")}) {
            for (const QString &statement : scriptStatements(resource)) {
                QSqlQuery query(db);
                if (!query.exec(statement))
                    failOn(Engine::SQLite, query.lastError(), std::source_location::current());
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

QSqlQuery Database::prepare(const QString &text, const QVariantList &values, std::source_location where)
{
    reconnectIfLost(where);
    QSqlDatabase db = connection();
    if (!db.isOpen())
        throw Failure(3420, QCoreApplication::translate("filora::Database", "Object invalid or no longer set."),
                      QStringLiteral("Database"), static_cast<int>(where.line()));
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // The server prepares only statements that read or change rows: the others, which take no
    // values, are sent as they are.
    if (values.isEmpty() && m_engine == Engine::PostgreSQL) {
        if (!query.exec(text))
            raise(query.lastError(), where);
        return query;
    }
    if (!query.prepare(text))
        raise(query.lastError(), where);
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    if (!query.exec())
        raise(query.lastError(), where);
    return query;
}

void Database::execute(const QString &text, const QVariantList &values, std::source_location where)
{
    prepare(text, values, where);
}

QSqlQuery Database::prepare(const Statement &statement, const QVariantList &values, std::source_location where)
{
    return prepare(textOf(statement), values, where);
}

void Database::execute(const Statement &statement, const QVariantList &values, std::source_location where)
{
    execute(textOf(statement), values, where);
}

Database::Transaction::Transaction(Database &db, std::source_location where)
    : m_db(db)
{
    if (m_db.engine() == Engine::SQLite) {
        m_db.execute(QStringLiteral("BEGIN IMMEDIATE"), {}, where);
        ++m_db.m_openTransactions;
        return;
    }
    // The lock on comp orders the writers only where each statement sees what the one before it
    // committed: a database whose default is repeatable read or serializable would fail the
    // second writer instead of letting it go on.
    m_db.execute(QStringLiteral("BEGIN ISOLATION LEVEL READ COMMITTED, READ WRITE"), {}, where);
    ++m_db.m_openTransactions;
    try {
        QSqlQuery lock = m_db.prepare(sql::lockForWriting, {}, where);
        if (lock.next())
            m_serverId = lock.value(0).toLongLong();
    } catch (const Failure &) {
        end(QStringLiteral("ROLLBACK"));
        throw;
    }
}

void Database::Transaction::end(const QString &statement)
{
    m_open = false;
    m_db.transactionEnded();
    QSqlQuery(m_db.connection()).exec(statement);
}

Database::Transaction::~Transaction()
{
    if (m_open)
        end(QStringLiteral("ROLLBACK"));
}

void Database::Transaction::commit(std::source_location where)
{
    try {
        m_db.execute(QStringLiteral("COMMIT"), {}, where);
    } catch (const Failure &failure) {
        // With the connection gone there is nothing to roll back, and the server may have
        // committed: the next statement connects again to find out.
        if (failure.number() == serverUnreachableNumber) {
            m_open = false;
            m_db.transactionEnded();
        }
        throw;
    }
    m_open = false;
    m_db.transactionEnded();
}

std::optional<bool> Database::Transaction::committedAfterAll(std::source_location where)
{
    if (m_serverId == 0)
        return std::nullopt;
    // The id the look-up draws is rolled back: a commit would wait, as the lost one may, for a
    // standby that holds it.
    m_db.execute(QStringLiteral("BEGIN"), {}, where);
    const auto rollBack = qScopeGuard([this] { QSqlQuery(m_db.connection()).exec(QStringLiteral("ROLLBACK")); });
    QSqlQuery status = m_db.prepare(sql::transactionStatus, {m_serverId, m_serverId}, where);
    const QString state = status.next() ? status.value(0).toString() : QString();
    if (state == QLatin1String("committed"))
        return true;
    if (state == QLatin1String("aborted"))
        return false;
    return std::nullopt;
}

Database::ReadStatements &Database::readStatements(std::source_location where)
{
    if (m_readStatements)
        return *m_readStatements;
    QSqlDatabase db = connection();
    if (!db.isOpen())
        throw Failure(3420, QCoreApplication::translate("filora::Database", "Object invalid or no longer set."),
                      QStringLiteral("Database"), static_cast<int>(where.line()));
    auto statements = std::make_unique<ReadStatements>(
        ReadStatements{{QSqlQuery(db), {}}, {QSqlQuery(db), {}}, {QSqlQuery(db), {}}});
    const bool server = m_engine == Engine::PostgreSQL;
    // A deferred transaction takes its moment at its first read; on the server every statement
    // of a repeatable-read transaction sees the moment of its first.
    for (auto [step, text] :
         {std::pair{&statements->begin, server ? "BEGIN ISOLATION LEVEL REPEATABLE READ" : "BEGIN"},
          std::pair{&statements->firstRead, server ? "SELECT 1" : "SELECT count(*) FROM sqlite_master"},
          std::pair{&statements->end, "COMMIT"}}) {
        step->query.setForwardOnly(true);
        if (server)
            step->text = QLatin1String(text);
        else if (!step->query.prepare(QLatin1String(text)))
            raise(step->query.lastError(), where);
    }
    m_readStatements = std::move(statements);
    return *m_readStatements;
}

Database::ReadTransaction::ReadTransaction(Database &db, std::source_location where)
    : m_db(db)
{
    m_db.reconnectIfLost(where);
    ReadStatements &statements = m_db.readStatements(where);
    if (!statements.begin.run())
        m_db.raise(statements.begin.query.lastError(), where);
    ++m_db.m_openTransactions;
    const bool read = statements.firstRead.run();
    // The read's row is not kept: a statement left on a row would hold the moment past the end.
    statements.firstRead.query.finish();
    if (!read) {
        const QSqlError error = statements.firstRead.query.lastError();
        QSqlQuery end(m_db.connection());
        end.exec(QStringLiteral("ROLLBACK"));
        m_db.transactionEnded();
        m_db.raise(error, where);
    }
}

Database::ReadTransaction::~ReadTransaction()
{
    m_db.transactionEnded();
    // Opened again inside the transaction: the statements of the old connection are gone.
    if (!m_db.m_readStatements) {
        QSqlQuery end(m_db.connection());
        end.exec(QStringLiteral("COMMIT"));
        return;
    }
    ReadStatements::Step &end = m_db.m_readStatements->end;
    end.run();
    end.query.finish();
}

} // namespace filora
