#include "store/ScanSearch.h"

#include "core/DateNumber.h"
#include "store/Catalogue.h"
#include "store/Database.h"

#include <QSqlQuery>
#include <QVariantList>

namespace filora {

namespace {

// Counting stops here: past it the date range leads whatever the tags.
constexpr qint64 countBound = 100000;

qint64 countOf(Database &db, const QString &text, const QVariantList &values)
{
    QSqlQuery query = db.prepare(text, values);
    return query.next() ? query.value(0).toLongLong() : 0;
}

} // namespace

SearchStatement searchStatement(Database &db, const QList<qint32> &tags, std::optional<SearchDates> dates)
{
    const int tagCount = static_cast<int>(tags.size());
    QVariantList tagValues;
    tagValues.reserve(tagCount + 2);
    for (const qint32 tag : tags)
        tagValues << tag;

    // Without statistics SQLite cannot tell which side finds fewer rows, so the search asks:
    // the side with fewer rows leads, which keeps both a rare tag and a short range fast.
    if (!dates)
        return {sql::searchByTagsText(db.engine(), tagCount, false), tagValues};
    const qint64 dated = countOf(db, db.textOf(sql::countDatedUpTo), {dates->from, dates->to, countBound});
    const qint64 tagged = countOf(db, sql::countTaggedUpToText(tagCount), QVariantList(tagValues) << dated);
    if (tagged < dated)
        return {sql::searchByTagsText(db.engine(), tagCount, true), tagValues << dates->from << dates->to};
    return {sql::searchByDatesText(db.engine(), tagCount), QVariantList{dates->from, dates->to} + tagValues};
}

namespace {

// The search's statement, run; nothing when no tag is asked for.
std::optional<QSqlQuery> runSearch(Database &db, const QList<qint32> &tags, std::optional<SearchDates> dates)
{
    if (tags.isEmpty())
        return std::nullopt;
    const auto [text, values] = searchStatement(db, tags, dates);
    return db.prepare(text, values);
}

} // namespace

std::vector<FoundScan> searchScans(Database &db, const QList<qint32> &tags, std::optional<SearchDates> dates)
{
    std::vector<FoundScan> found;
    std::optional<QSqlQuery> query = runSearch(db, tags, dates);
    while (query && query->next()) {
        const QVariant date = query->value(0);
        found.push_back(FoundScan{date.isNull() ? QDate() : dateFromNumber(date.toLongLong()),
                                  query->value(1).toString(), query->value(2).toString(), query->value(3).toString(),
                                  query->value(4).toInt()});
    }
    return found;
}

std::vector<qint32> searchLinks(Database &db, const QList<qint32> &tags, std::optional<SearchDates> dates)
{
    std::vector<qint32> links;
    std::optional<QSqlQuery> query = runSearch(db, tags, dates);
    // Only the link column is read from each row: the engine converts no text.
    while (query && query->next())
        links.push_back(query->value(4).toInt());
    return links;
}

} // namespace filora
