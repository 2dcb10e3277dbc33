/*
 * Picks the next free record number from the counter row and the highest link already stored, then
 * moves the counter past it.
 */
#include "store/RecordNumber.h"

#include "core/Failure.h"
#include "store/Catalogue.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include <algorithm>
#include <limits>

namespace filora {

qint32 drawRecordNumber(Database &db)
{
    qint64 counter = 0;
    {
        QSqlQuery query = db.prepare(sql::lockCounter, {});
        if (!query.next())
            fail(Database::noCurrentRecordNumber,
                 QCoreApplication::translate("filora::RecordNumber", "No current record."),
                 QStringLiteral("getNewLink"));
        counter = query.value(0).toLongLong();
    }
    qint64 highest = 0;
    {
        QSqlQuery query = db.prepare(sql::highestLink, {});
        if (query.next())
            highest = query.value(0).toLongLong();
    }
    // A counter of 5 and a highest link of 9 give 10, and the counter becomes 11.
    const qint64 link = std::max(counter, highest + 1);
    // The largest qint32 is refused too, so the advanced counter, link + 1, still fits 32 bits.
    if (link < 1 || link >= std::numeric_limits<qint32>::max())
        fail(6, QStringLiteral("Overflow"), QStringLiteral("getNewLink"));
    db.execute(sql::advanceCounter, {link + 1});
    return static_cast<qint32>(link);
}

} // namespace filora
