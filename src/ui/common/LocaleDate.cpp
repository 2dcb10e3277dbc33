#include "ui/common/LocaleDate.h"

#include <QRegularExpression>

namespace filora {

QString localeDateFormat(const QLocale &locale)
{
    // The locale's order and separators, with a two-digit day and month and a four-digit year:
    // a typed date keeps its width, and no year is ambiguous.
    static const QRegularExpression day(QStringLiteral("(?<!d)d(?!d)"));
    static const QRegularExpression month(QStringLiteral("(?<!M)M(?!M)"));
    static const QRegularExpression year(QStringLiteral("y+"));
    return locale.dateFormat(QLocale::ShortFormat)
        .replace(day, QStringLiteral("dd"))
        .replace(month, QStringLiteral("MM"))
        .replace(year, QStringLiteral("yyyy"));
}

QString shownDate(const QDate &date, const QLocale &locale)
{
    return locale.toString(date, localeDateFormat(locale));
}

} // namespace filora
