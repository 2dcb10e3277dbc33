#pragma once

#include "core/TagMatch.h"

#include <QList>
#include <QString>
#include <QStringList>

struct sqlite3;

namespace filora::bench {

// The database file opened read-only through SQLite's own interface, without Qt: the bare
// cost of a statement, which the program's figures are judged against.
class SqliteReference
{
public:
    explicit SqliteReference(const QString &path);
    ~SqliteReference();
    SqliteReference(const SqliteReference &) = delete;
    SqliteReference &operator=(const SqliteReference &) = delete;

    // Prepares the statement, binds the values in order and steps to the last row, reading
    // each column as the engine holds it. Returns the number of rows.
    qint64 run(const QString &text, const QList<qint64> &values);
    // The same for a statement whose only value is a text.
    qint64 run(const QString &text, const QString &value);
    // SQLite's plan for the statement, one line per step.
    QStringList plan(const QString &text, const QList<qint64> &values);

private:
    sqlite3 *m_db = nullptr;
};

// The values the search binds: the tag links, then the two date numbers when given.
QList<qint64> searchValues(const QList<qint32> &tags, bool withDates, qint64 from, qint64 to);

// The search statement as first written for any of the tags; for all of them, the same grouped by
// document and kept when it carries as many distinct tags as listed (that number bound last); for
// none of them, the documents whose link is not among the tags' documents. Values as searchValues.
QString plainSearchText(int tagCount, bool withDates, TagMatch match);
QList<qint64> plainSearchValues(const QList<qint32> &tags, bool withDates, qint64 from, qint64 to, TagMatch match);

} // namespace filora::bench
