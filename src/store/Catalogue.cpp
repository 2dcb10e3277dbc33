#include "store/Catalogue.h"

#include <QStringList>

namespace filora::sql {

namespace {

QString placeholders(int count)
{
    QStringList marks;
    marks.reserve(count);
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

// The search's order: SQLite puts NULL first, PostgreSQL last unless told.
QString dateOrder(Engine engine)
{
    return engine == Engine::PostgreSQL ? QStringLiteral("s.date NULLS FIRST, s.link") : QStringLiteral("s.date, s.link");
}

} // namespace

QString searchText(int tagCount, bool withDates)
{
    return QStringLiteral("SELECT DISTINCT scans.date, scans.description, scans.fname, ")
        + QStringLiteral("scans.location, scans.link FROM scans INNER JOIN tagged ON ")
        + QStringLiteral("scans.link = tagged.scan WHERE tagged.tag In ") + QStringLiteral("(")
        + placeholders(tagCount) + QStringLiteral(")")
        + (withDates ? QStringLiteral(" and scans.date >= ? and scans.date <= ?") : QString())
        + QStringLiteral(" ") + QStringLiteral("ORDER BY scans.date, scans.link");
}

// The link is unique, so selecting each document once needs no DISTINCT, and the date and link
// order is a total order. A document carries every tag when it carries as many distinct ones of
// the list as the list holds (a pair may be stored twice).
QString searchByTagsText(Engine engine, int tagCount, bool withDates, TagMatch match)
{
    Q_ASSERT(match != TagMatch::None);
    return QStringLiteral("SELECT s.date, s.description, s.fname, s.location, s.link FROM scans s "
                          "WHERE s.link IN (SELECT scan FROM tagged WHERE tag IN (%1)%2)%3 ORDER BY %4")
        .arg(placeholders(tagCount),
             match == TagMatch::All ? QStringLiteral(" GROUP BY scan HAVING count(DISTINCT tag) = ?") : QString(),
             withDates ? QStringLiteral(" AND s.date >= ? AND s.date <= ?") : QString(), dateOrder(engine));
}

// "+t.tag" keeps the tag index out of the inner test: each document's few rows are read by
// document and checked against the list, rather than one seek per listed tag. A server would
// make the test a join and read every row of the listed tags (all of them, for many tags) to
// match the range's documents: for a range of few documents "OFFSET 0" keeps it a test of each
// document in the range. Over many documents, and for the documents without the tags, the
// server's join is the faster.
QString searchByDatesText(Engine engine, int tagCount, TagMatch match, bool withDates, bool fewDated)
{
    const QString carried =
        QStringLiteral("SELECT %1 FROM tagged t WHERE t.scan = s.link AND +t.tag IN (%2)%3")
            .arg(match == TagMatch::All ? QStringLiteral("count(DISTINCT t.tag)") : QStringLiteral("1"),
                 placeholders(tagCount),
                 engine == Engine::PostgreSQL && match == TagMatch::Any && fewDated ? QStringLiteral(" OFFSET 0")
                                                                                      : QString());
    QString test;
    switch (match) {
    case TagMatch::Any:
        test = QStringLiteral("EXISTS (%1)").arg(carried);
        break;
    case TagMatch::All:
        test = QStringLiteral("(%1) = ?").arg(carried);
        break;
    case TagMatch::None:
        test = QStringLiteral("NOT EXISTS (%1)").arg(carried);
        break;
    }
    return QStringLiteral("SELECT s.date, s.description, s.fname, s.location, s.link FROM scans s "
                          "WHERE %1%2 ORDER BY %3")
        .arg(withDates ? QStringLiteral("s.date >= ? AND s.date <= ? AND ") : QString(), test, dateOrder(engine));
}

QString countTaggedUpToText(int tagCount)
{
    return QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM tagged WHERE tag IN (%1) LIMIT ?) AS tagged_rows")
        .arg(placeholders(tagCount));
}

QString documentsOfLinksText(int count)
{
    return QStringLiteral("SELECT link, date, description, fname, location FROM scans WHERE link IN (%1)")
        .arg(placeholders(count));
}

} // namespace filora::sql
