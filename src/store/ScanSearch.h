#pragma once

#include "core/TagMatch.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

namespace filora {

class Database;

// One document the search found, with the values as the database holds them.
struct FoundScan
{
    QDate date; // invalid when the row has no date
    QString description;
    QString fname;
    QString location;
    qint32 link = 0;
};

// Both ends included, as date numbers.
struct SearchDates
{
    qint64 from = 0;
    qint64 to = 0;
};

// The statement the search runs for a filter, and the values it binds in order.
struct SearchStatement
{
    QString text;
    QVariantList values;
};

// The search's statement for tags (at least one): led by the tags or by the date range,
// whichever side two bounded counts find smaller; by the dates (or every document in order)
// for documents carrying none of the tags.
SearchStatement searchStatement(Database &db, const QList<qint32> &tags, std::optional<SearchDates> dates,
                                TagMatch match = TagMatch::Any);

// Documents carrying at least one of the tags (every one, none of them, as `match` says) and,
// when a range is given, dated within it; each once, in date and link order. No tags find nothing.
std::vector<FoundScan> searchScans(Database &db, const QList<qint32> &tags, std::optional<SearchDates> dates,
                                   TagMatch match = TagMatch::Any);

// The links of the same documents in the same order, without their texts.
std::vector<qint32> searchLinks(Database &db, const QList<qint32> &tags, std::optional<SearchDates> dates,
                                TagMatch match = TagMatch::Any);

} // namespace filora
