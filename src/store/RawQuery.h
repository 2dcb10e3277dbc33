#pragma once

#include "store/Catalogue.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <source_location>

class QSqlQuery;

struct sqlite3;
struct sqlite3_stmt;

namespace filora {

class Database;

// The engine's own handle of a Database's open connection, from Qt's driver; throws Failure when
// the connection is not open.
sqlite3 *sqliteHandleOf(Database &db, std::source_location where = std::source_location::current());

// A statement stepped through SQLite's own interface on a Database's connection, for readings of
// many rows, where Qt SQL's row loop (a QVariant for every value, every text converted) would cost
// several times what the engine does. Values are bound as whole numbers, texts or NULL. Prepared once,
// it is run again after reset(); it must end before its Database. On a server the same through
// Qt SQL, the statement run at the first next() after binding.
class RawQuery
{
public:
    RawQuery(Database &db, const QString &text, std::source_location where = std::source_location::current());
    RawQuery(Database &db, const Statement &statement, std::source_location where = std::source_location::current());
    ~RawQuery();
    RawQuery(const RawQuery &) = delete;
    RawQuery &operator=(const RawQuery &) = delete;

    // Places count from 0, as in Database::prepare.
    void bind(int place, qint64 value);
    void bind(int place, const QString &value);
    void bindNull(int place);
    // The next row; false after the last. Throws Failure when the engine fails.
    bool next();
    // Done with the rows, keeping the bound values: no read transaction stays open. A failure
    // of next() has done it already.
    void reset();

    bool isNull(int column) const;
    bool isInteger(int column) const;
    qint64 integer(int column) const;
    // A null QString for NULL.
    QString text(int column) const;
    // The value as Qt SQL gives it: a qlonglong, a double, a QString, a QByteArray, or a null
    // QString for NULL.
    QVariant value(int column) const;

private:
    [[noreturn]] void fail() const;

    Database &m_db;
    sqlite3_stmt *m_statement = nullptr;
    // On a server: the statement, prepared again on a new connection with the values bound.
    void prepareOnServer();
    void bindOnServer(int place, const QVariant &value);
    QString m_text;
    QVariantList m_values;
    quint64 m_generation = 0;
    std::unique_ptr<QSqlQuery> m_server;
    bool m_serverRun = false;
    std::source_location m_where;
};

} // namespace filora
