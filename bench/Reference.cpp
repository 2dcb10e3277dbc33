/*
 * Runs SQL straight through SQLite's C interface and builds the search statements to run there.
 * Both run overloads go through prepared, which compiles and binds, and stepped, which reads the
 * rows and finalizes; plan reads its own rows. plainSearchText and plainSearchValues form a pair:
 * called with the same tags, withDates and match, they give placeholders and values in the same
 * order. SQLite errors in opening, preparing and stepping through run are thrown as
 * std::runtime_error.
 */
#include "Reference.h"

#include "store/Catalogue.h"

#include <QFile>

#include <sqlite3.h>

#include <stdexcept>

namespace filora::bench {

namespace {

[[noreturn]] void failOn(sqlite3 *db, const char *what)
{
    throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

sqlite3_stmt *prepared(sqlite3 *db, const QString &text, const QList<qint64> &values)
{
    sqlite3_stmt *statement = nullptr;
    // Kept in a variable because the bytes must stay alive during the prepare call; the length
    // passed is in bytes, not characters.
    const QByteArray utf8 = text.toUtf8();
    if (sqlite3_prepare_v2(db, utf8.constData(), static_cast<int>(utf8.size()), &statement, nullptr) != SQLITE_OK)
        failOn(db, "prepare");
    // SQLite numbers its parameters from 1, the list from 0.
    for (int i = 0; i < values.size(); ++i)
        sqlite3_bind_int64(statement, i + 1, values.at(i));
    return statement;
}

// Steps to the last row, reading each column as the engine holds it, and finalizes.
qint64 stepped(sqlite3 *db, sqlite3_stmt *statement)
{
    qint64 rows = 0;
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
        const int columns = sqlite3_column_count(statement);
        for (int c = 0; c < columns; ++c) {
            // Asking for text only where the value is text avoids a conversion that would add to
            // the measured cost.
            if (sqlite3_column_type(statement, c) == SQLITE_TEXT)
                sqlite3_column_text(statement, c);
            else
                sqlite3_column_int64(statement, c);
        }
        ++rows;
    }
    // Finalized before the result is checked, so the statement is freed even when failOn throws.
    sqlite3_finalize(statement);
    if (result != SQLITE_DONE)
        failOn(db, "step");
    return rows;
}

} // namespace

SqliteReference::SqliteReference(const QString &path)
{
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        failOn(m_db, "open");
}

SqliteReference::~SqliteReference()
{
    // sqlite3_close refuses to close while statements are open, so every statement made by run or
    // plan has to be finalized by then.
    sqlite3_close(m_db);
}

qint64 SqliteReference::run(const QString &text, const QList<qint64> &values)
{
    return stepped(m_db, prepared(m_db, text, values));
}

qint64 SqliteReference::run(const QString &text, const QString &value)
{
    sqlite3_stmt *statement = prepared(m_db, text, {});
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes.
    sqlite3_bind_text(statement, 1, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    return stepped(m_db, statement);
}

QStringList SqliteReference::plan(const QString &text, const QList<qint64> &values)
{
    sqlite3_stmt *statement = prepared(m_db, QStringLiteral("EXPLAIN QUERY PLAN ") + text, values);
    QStringList lines;
    // Column 3 of EXPLAIN QUERY PLAN holds the readable description of the step; the columns
    // before it are numbers.
    while (sqlite3_step(statement) == SQLITE_ROW)
        lines << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 3)));
    sqlite3_finalize(statement);
    return lines;
}

QList<qint64> searchValues(const QList<qint32> &tags, bool withDates, qint64 from, qint64 to)
{
    QList<qint64> values;
    // The order must follow the placeholders in the statement: tags first, then the lower and
    // upper date.
    for (const qint32 tag : tags)
        values << tag;
    if (withDates)
        values << from << to;
    return values;
}

QString plainSearchText(int tagCount, bool withDates, TagMatch match)
{
    if (match == TagMatch::Any)
        return sql::searchText(tagCount, withDates);
    // One placeholder for each tag: a count of 3 gives "?,?,?".
    const QString marks = QStringList(tagCount, QStringLiteral("?")).join(QLatin1Char(','));
    const QString dates = withDates ? QStringLiteral(" and scans.date >= ? and scans.date <= ?") : QString();
    const QString columns = QStringLiteral("SELECT scans.date, scans.description, scans.fname, scans.location, scans.link");
    const QString order = QStringLiteral(" ORDER BY scans.date, scans.link");
    // The WHERE clause keeps a row for each listed tag a document carries, and HAVING keeps the
    // document only when all were found. For two tags, a document with just one of them counts 1
    // and drops out.
    if (match == TagMatch::All)
        return columns + QStringLiteral(" FROM scans INNER JOIN tagged ON scans.link = tagged.scan WHERE tagged.tag In (")
            + marks + QLatin1Char(')') + dates + QStringLiteral(" GROUP BY scans.link HAVING count(DISTINCT tagged.tag) = ?")
            + order;
    // Documents without tags are found too, since their links do not appear in the subquery.
    return columns + QStringLiteral(" FROM scans WHERE scans.link NOT IN (SELECT scan FROM tagged WHERE tag In (") + marks
        + QStringLiteral("))") + dates + order;
}

QList<qint64> plainSearchValues(const QList<qint32> &tags, bool withDates, qint64 from, qint64 to, TagMatch match)
{
    QList<qint64> values = searchValues(tags, withDates, from, to);
    // Fills the HAVING placeholder, which stands after the dates: tags 4 and 9 with dates 100 to
    // 200 give 4, 9, 100, 200, 2. A tag listed twice would raise this number above any distinct
    // count, so the list must hold no repeats.
    if (match == TagMatch::All)
        values << tags.size();
    return values;
}

} // namespace filora::bench
