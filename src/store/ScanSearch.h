#pragma once

#include <QDate>
#include <QList>
#include <QString>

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

// Documents carrying at least one of the tags and, when a range is given, dated within it;
// each once, in date and link order. No tags find nothing.
std::vector<FoundScan> searchScans(Database &db, const QList<qint32> &tags, std::optional<SearchDates> dates);

} // namespace filora
