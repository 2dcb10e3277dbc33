/*
 * Runs one prepared statement on either engine behind a single interface: through SQLite's C API
 * on the handle Qt's connection owns, or through a QSqlQuery on a PostgreSQL server. Whether
 * m_server is set decides the path in the binding, stepping and reading methods. A caller binds,
 * steps with next() until it returns false, and calls reset() before running again. Values bound
 * for a server are also kept here, so that the statement can be rebuilt after a reconnection.
 */
#include "store/RawQuery.h"

#include "core/Failure.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

namespace filora {

sqlite3 *sqliteHandleOf(Database &db, std::source_location where)
{
    // The driver hands out its handle as a QVariant holding a sqlite3*. The type name is compared
    // before the cast, so another driver's handle is refused rather than misread. The connection
    // keeps ownership: callers must not close the handle.
    const QVariant handle = db.connection().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0
        || !*static_cast<sqlite3 *const *>(handle.constData()))
        throw Failure(3420, QCoreApplication::translate("filora::RawQuery", "Object invalid or no longer set."),
                      QStringLiteral("Database"), static_cast<int>(where.line()));
    return *static_cast<sqlite3 *const *>(handle.constData());
}

RawQuery::RawQuery(Database &db, const QString &text, std::source_location where)
    : m_db(db)
    , m_where(where)
{
    if (db.engine() == Engine::PostgreSQL) {
        m_text = text;
        prepareOnServer();
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    if (sqlite3_prepare_v2(sqliteHandleOf(db, where), utf8.constData(), static_cast<int>(utf8.size()), &m_statement,
                           nullptr)
        != SQLITE_OK)
        fail();
}

RawQuery::RawQuery(Database &db, const Statement &statement, std::source_location where)
    : RawQuery(db, db.textOf(statement), where)
{
}

// Serves both the constructor, when m_values is still empty, and next() after a reconnection, when
// the values bound so far are put back into the new query.
void RawQuery::prepareOnServer()
{
    m_generation = m_db.generation();
    m_serverRun = false;
    m_server = std::make_unique<QSqlQuery>(m_db.connection());
    m_server->setForwardOnly(true);
    if (!m_server->prepare(m_text))
        m_db.raise(m_server->lastError(), m_where);
    for (int place = 0; place < m_values.size(); ++place)
        m_server->bindValue(place, m_values.at(place));
}

void RawQuery::bindOnServer(int place, const QVariant &value)
{
    // Places may be bound in any order: binding place 2 first grows the list to three, with
    // invalid variants at 0 and 1 until they are bound.
    if (m_values.size() <= place)
        m_values.resize(place + 1);
    m_values[place] = value;
    m_server->bindValue(place, value);
}

RawQuery::~RawQuery()
{
    sqlite3_finalize(m_statement);
}

void RawQuery::bind(int place, qint64 value)
{
    if (m_server) {
        bindOnServer(place, value);
        return;
    }
    // Places count from 0 here but from 1 in SQLite, so place 0 is its parameter 1.
    if (sqlite3_bind_int64(m_statement, place + 1, value) != SQLITE_OK)
        fail();
}

void RawQuery::bind(int place, const QString &value)
{
    if (m_server) {
        bindOnServer(place, value);
        return;
    }
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since utf8 is gone when this returns.
    if (sqlite3_bind_text(m_statement, place + 1, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT)
        != SQLITE_OK)
        fail();
}

void RawQuery::bindNull(int place)
{
    if (m_server) {
        bindOnServer(place, QVariant(QMetaType::fromType<qint64>()));
        return;
    }
    if (sqlite3_bind_null(m_statement, place + 1) != SQLITE_OK)
        fail();
}

bool RawQuery::next()
{
    if (m_server) {
        // A statement prepared on an earlier connection is rebuilt only before its run starts.
        // Once rows are being read, running it again would start over from the first row.
        if (!m_serverRun && m_generation != m_db.generation())
            prepareOnServer();
        if (!m_serverRun && !m_server->exec())
            m_db.raise(m_server->lastError(), m_where);
        m_serverRun = true;
        return m_server->next();
    }
    const int stepped = sqlite3_step(m_statement);
    if (stepped == SQLITE_ROW)
        return true;
    if (stepped == SQLITE_DONE)
        return false;
    fail();
}

void RawQuery::reset()
{
    // Ends the run but keeps the prepared query and its values; the next call of next() executes
    // it again.
    if (m_server) {
        m_server->finish();
        m_serverRun = false;
        return;
    }
    sqlite3_reset(m_statement);
}

bool RawQuery::isNull(int column) const
{
    if (m_server)
        return m_server->isNull(column);
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

bool RawQuery::isInteger(int column) const
{
    if (m_server) {
        const int type = m_server->value(column).typeId();
        return type == QMetaType::Int || type == QMetaType::LongLong;
    }
    return sqlite3_column_type(m_statement, column) == SQLITE_INTEGER;
}

qint64 RawQuery::integer(int column) const
{
    if (m_server)
        return m_server->value(column).toLongLong();
    return sqlite3_column_int64(m_statement, column);
}

QString RawQuery::text(int column) const
{
    if (m_server)
        return m_server->value(column).toString();
    // The text is fetched before its length: sqlite3_column_text may convert the value, and the
    // byte count must be that of the converted form.
    const auto *utf8 = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    if (!utf8)
        return QString();
    return QString::fromUtf8(utf8, sqlite3_column_bytes(m_statement, column));
}

QVariant RawQuery::value(int column) const
{
    if (m_server) {
        const QVariant value = m_server->value(column);
        const int type = value.typeId();
        // As SQLite's rows give them: every whole number a qlonglong, NULL a null string.
        if (value.isNull())
            return QVariant(QMetaType::fromType<QString>());
        if (type == QMetaType::Int)
            return QVariant(value.toLongLong());
        return value;
    }
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(integer(column));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_statement, column));
    case SQLITE_BLOB:
        // Copies the bytes, as SQLite's pointer holds only until the next step, reset or finalize.
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(m_statement, column)),
                          sqlite3_column_bytes(m_statement, column));
    case SQLITE_NULL:
        // Qt SQL's NULL: a null string.
        return QVariant(QMetaType::fromType<QString>());
    default:
        return text(column);
    }
}

void RawQuery::fail() const
{
    // Code and message are read before the reset and copied, because later calls on the connection
    // may overwrite them. After a failed prepare the statement is null, which sqlite3_reset
    // accepts.
    sqlite3 *db = sqliteHandleOf(m_db, m_where);
    const int code = sqlite3_extended_errcode(db);
    const QString message = QString::fromUtf8(sqlite3_errmsg(db));
    // Ready to run again, and holding no read transaction.
    sqlite3_reset(m_statement);
    throw Failure(code, message, QStringLiteral("Database"), static_cast<int>(m_where.line()));
}

} // namespace filora
