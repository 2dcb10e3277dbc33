#include "store/ScanSearch.h"

#include "core/DateNumber.h"
#include "store/Catalogue.h"
#include "store/Database.h"

#include <QSqlQuery>
#include <QVariantList>

#include <algorithm>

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

SearchStatement searchStatement(Database &db, const QList<qint32> &tags, std::optional<SearchDates> dates,
                                TagMatch match)
{
    QList<qint32> distinct = tags;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    const int tagCount = static_cast<int>(distinct.size());
    QVariantList tagValues;
    tagValues.reserve(tagCount + 3);
    for (const qint32 tag : distinct)
        tagValues << tag;
    if (match == TagMatch::All)
        tagValues << tagCount;

    // Documents without the tags are found only by walking the documents.
    if (match == TagMatch::None)
        return {sql::searchByDatesText(db.engine(), tagCount, match, dates.has_value()),
                dates ? QVariantList{dates->from, dates->to} + tagValues : tagValues};
    // Without statistics SQLite cannot tell which side finds fewer rows, so the search asks:
    // the side with fewer rows leads, which keeps both a rare tag and a short range fast.
    if (!dates)
        return {sql::searchByTagsText(db.engine(), tagCount, false, match), tagValues};
    const qint64 dated = countOf(db, db.textOf(sql::countDatedUpTo), {dates->from, dates->to, countBound});
    const QVariantList countValues = QVariantList(tagValues.begin(), tagValues.begin() + tagCount) << dated;
    const qint64 tagged = countOf(db, sql::countTaggedUpToText(tagCount), countValues);
    if (tagged < dated)
        return {sql::searchByTagsText(db.engine(), tagCount, true, match), tagValues << dates->from << dates->to};
    return {sql::searchByDatesText(db.engine(), tagCount, match, true, dated < countBound),
            QVariantList{dates->from, dates->to} + tagValues};
}

namespace {

// The search's statement, run; nothing when no tag is asked for.
std::optional<QSqlQuery> runSearch(Database &db, const QList<qint32> &tags, std::optional<SearchDates> dates,
                                   TagMatch match)
{
    if (tags.isEmpty())
        return std::nullopt;
    const auto [text, values] = searchStatement(db, tags, dates, match);
    return db.prepare(text, values);
}

} // namespace

std::vector<FoundScan> searchScans(Database &db, const QList<qint32> &tags, std::optional<SearchDates> dates,
                                   TagMatch match)
{
    std::vector<FoundScan> found;
    std::optional<QSqlQuery> query = runSearch(db, tags, dates, match);
    while (query && query->next()) {
        const QVariant date = query->value(0);
        found.push_back(FoundScan{date.isNull() ? QDate() : dateFromNumber(date.toLongLong()),
                                  query->value(1).toString(), query->value(2).toString(), query->value(3).toString(),
                                  query->value(4).toInt()});
    }
    return found;
}

std::vector<qint32> searchLinks(Database &db, const QList<qint32> &tags, std::optional<SearchDates> dates,
                                TagMatch match)
{
    std::vector<qint32> links;
    std::optional<QSqlQuery> query = runSearch(db, tags, dates, match);
    // Only the link column is read from each row: the engine converts no text.
    while (query && query->next())
        links.push_back(query->value(4).toInt());
    return links;
}

} // namespace filora
