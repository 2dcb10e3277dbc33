#pragma once

#include "store/Catalogue.h"

#include <QString>
#include <QVariant>

#include <source_location>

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
// it is run again after reset(); it must end before its Database.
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
    std::source_location m_where;
};

} // namespace filora
