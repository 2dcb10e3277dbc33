#include "store/Catalogue.h"

#include <QStringList>

namespace filora::sql {

QString searchText(int tagCount, bool withDates)
{
    QStringList placeholders;
    placeholders.reserve(tagCount);
    for (int i = 0; i < tagCount; ++i)
        placeholders << QStringLiteral("?");
    return QStringLiteral("SELECT DISTINCT scans.date, scans.description, scans.fname, ")
        + QStringLiteral("scans.location, scans.link FROM scans INNER JOIN tagged ON ")
        + QStringLiteral("scans.link = tagged.scan WHERE tagged.tag In ") + QStringLiteral("(")
        + placeholders.join(QLatin1Char(',')) + QStringLiteral(")")
        + (withDates ? QStringLiteral(" and scans.date >= ? and scans.date <= ?") : QString())
        + QStringLiteral(" ") + QStringLiteral("ORDER BY scans.date, scans.link");
}

} // namespace filora::sql
