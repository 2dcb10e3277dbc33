#include "store/Database.h"

#include "core/Failure.h"
#include "core/Logging.h"
#include "store/RawQuery.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <sqlite3.h>

#include <chrono>
#include <thread>
#include <utility>

namespace filora {

namespace {

// SQLite's busy handler: one more millisecond, while the connection's wait lasts.
int waitForLock(void *milliseconds, int waitedSoFar)
{
    if (waitedSoFar >= *static_cast<const int *>(milliseconds))
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
}

QAtomicInt g_connectionCounter;
const QStringList requiredTables{QStringLiteral("scans"), QStringLiteral("tags"), QStringLiteral("tagged"),
                                 QStringLiteral("comp")};

// SQLite result codes that mean the file itself cannot be reached.
bool isCannotOpen(const QSqlError &error)
{
    const int code = error.nativeErrorCode().toInt();
    return (code & 0xff) == 14; // SQLITE_CANTOPEN, with its extended variants
}

QStringList statementsOf(const QString &script)
{
    QStringList statements;
    QString current;
    for (const QString &line : script.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1String("--")) || trimmed.isEmpty())
            continue;
        current += line + QLatin1Char('\n');
        if (trimmed.endsWith(QLatin1Char(';'))) {
            statements << current.trimmed();
            current.clear();
        }
    }
    return statements;
}

} // namespace

struct Database::ReadStatements
{
    QSqlQuery begin;
    QSqlQuery firstRead;
    QSqlQuery end;
};

Database::Database()
    : m_connectionName(QStringLiteral("filora-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1)))
{
}

Database::~Database()
{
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
    const int line = static_cast<int>(where.line());
    qCInfo(sqlLog) << where.function_name() << "line" << line << "engine error" << error.nativeErrorCode() << error.text();
    if (isCannotOpen(error))
        throw Failure(cannotOpenNumber, QCoreApplication::translate("filora::Database", "Bad file name or number"),
                      QStringLiteral("Database"), line);
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric);
    QString description = error.databaseText();
    if (description.isEmpty())
        description = error.driverText();
    throw Failure(numeric ? code : 3000, description, QStringLiteral("Database"), line);
}

void Database::open(const QString &path)
{
    const std::source_location here = std::source_location::current();
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        throw Failure(cannotOpenNumber, QCoreApplication::translate("filora::Database", "Bad file name or number"),
                      QStringLiteral("Database"), static_cast<int>(here.line()));
    m_readStatements.reset();
    {
        QSqlDatabase old = QSqlDatabase::database(m_connectionName, false);
        if (old.isValid())
            old.close();
    }
    QSqlDatabase db = QSqlDatabase::contains(m_connectionName)
        ? QSqlDatabase::database(m_connectionName, false)
        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    db.setDatabaseName(info.absoluteFilePath());
    if (!db.open())
        failWith(db.lastError(), here);
    m_path = info.absoluteFilePath();
    // Another program on the same data folder may hold the write lock for a moment.
    sqlite3_busy_handler(sqliteHandleOf(*this), &waitForLock, &m_lockWaitMs);

    QSqlQuery tables(db);
    if (!tables.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
        const QSqlError error = tables.lastError();
        db.close();
        failWith(error, here);
    }
    QStringList present;
    while (tables.next())
        present << tables.value(0).toString().toLower();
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
            failWith(db.lastError(), std::source_location::current());
        for (const QString &resource : {QStringLiteral(":/sql/schema.sql"), QStringLiteral(":/sql/indexes.sql"),
                                       QStringLiteral(":/sql/text.sql")}) {
            for (const QString &statement : scriptStatements(resource)) {
                QSqlQuery query(db);
                if (!query.exec(statement))
                    failWith(query.lastError(), std::source_location::current());
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

QSqlQuery Database::prepare(const QString &text, const QVariantList &values, std::source_location where)
{
    QSqlDatabase db = connection();
    if (!db.isOpen())
        throw Failure(3420, QCoreApplication::translate("filora::Database", "Object invalid or no longer set."),
                      QStringLiteral("Database"), static_cast<int>(where.line()));
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(text))
        failWith(query.lastError(), where);
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    if (!query.exec())
        failWith(query.lastError(), where);
    return query;
}

void Database::execute(const QString &text, const QVariantList &values, std::source_location where)
{
    prepare(text, values, where);
}

void Database::execute(const Statement &statement, const QVariantList &values, std::source_location where)
{
    execute(QString::fromLatin1(statement.text), values, where);
}

Database::Transaction::Transaction(Database &db, std::source_location where)
    : m_db(db)
{
    m_db.execute(QStringLiteral("BEGIN IMMEDIATE"), {}, where);
}

Database::Transaction::~Transaction()
{
    if (m_open) {
        QSqlQuery rollback(m_db.connection());
        rollback.exec(QStringLiteral("ROLLBACK"));
    }
}

void Database::Transaction::commit(std::source_location where)
{
    m_db.execute(QStringLiteral("COMMIT"), {}, where);
    m_open = false;
}

Database::ReadStatements &Database::readStatements(std::source_location where)
{
    if (m_readStatements)
        return *m_readStatements;
    QSqlDatabase db = connection();
    if (!db.isOpen())
        throw Failure(3420, QCoreApplication::translate("filora::Database", "Object invalid or no longer set."),
                      QStringLiteral("Database"), static_cast<int>(where.line()));
    auto statements = std::make_unique<ReadStatements>(ReadStatements{QSqlQuery(db), QSqlQuery(db), QSqlQuery(db)});
    for (auto [query, text] : {std::pair{&statements->begin, "BEGIN"},
                               // A deferred transaction takes its moment at its first read.
                               std::pair{&statements->firstRead, "SELECT count(*) FROM sqlite_master"},
                               std::pair{&statements->end, "COMMIT"}}) {
        query->setForwardOnly(true);
        if (!query->prepare(QLatin1String(text)))
            failWith(query->lastError(), where);
    }
    m_readStatements = std::move(statements);
    return *m_readStatements;
}

Database::ReadTransaction::ReadTransaction(Database &db, std::source_location where)
    : m_db(db)
{
    ReadStatements &statements = m_db.readStatements(where);
    if (!statements.begin.exec())
        failWith(statements.begin.lastError(), where);
    const bool read = statements.firstRead.exec();
    // The read's row is not kept: a statement left on a row would hold the moment past the end.
    statements.firstRead.finish();
    if (!read) {
        const QSqlError error = statements.firstRead.lastError();
        QSqlQuery end(m_db.connection());
        end.exec(QStringLiteral("ROLLBACK"));
        failWith(error, where);
    }
}

Database::ReadTransaction::~ReadTransaction()
{
    // Opened again inside the transaction: the statements of the old connection are gone.
    if (!m_db.m_readStatements) {
        QSqlQuery end(m_db.connection());
        end.exec(QStringLiteral("COMMIT"));
        return;
    }
    QSqlQuery &end = m_db.m_readStatements->end;
    end.exec();
    end.finish();
}

} // namespace filora
