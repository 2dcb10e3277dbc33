/*
 * Turns tags and an optional date range into one query and copies its rows, in the order they
 * come, into FoundScan values.
 */
#include "store/Search.h"

#include "core/DateNumber.h"
#include "store/Catalogue.h"
#include "store/Database.h"

#include <QSqlQuery>
#include <QVariantList>

namespace filora {

std::vector<FoundScan> searchScans(Database &db, const QList<qint32> &tags, std::optional<DateRange> dates)
{
    std::vector<FoundScan> found;
    if (tags.isEmpty())
        return found;
    QVariantList values;
    values.reserve(tags.size() + 2);
    for (const qint32 tag : tags)
        values << tag;
    // Three tags with a range bind five values: the tags, then from and to.
    if (dates)
        values << dates->from << dates->to;
    QSqlQuery query = db.prepare(sql::searchText(static_cast<int>(tags.size()), dates.has_value()), values);
    while (query.next()) {
        // Null is tested first because toLongLong() would turn it into 0, a date number.
        const QVariant date = query.value(0);
        found.push_back(FoundScan{date.isNull() ? QDate() : dateFromNumber(date.toLongLong()),
                                  query.value(1).toString(), query.value(2).toString(), query.value(3).toString(),
                                  query.value(4).toInt()});
    }
    return found;
}

} // namespace filora
