/*
 * Converts dates to day counts and back by plain calendar arithmetic around one fixed epoch (1
 * January 1900 is 2), and reads numbers by pattern.
 */
#include "core/DateNumber.h"

#include <QRegularExpression>

namespace filora {

namespace {
const QDate epoch(1899, 12, 30);
}

qint64 dateNumber(const QDate &date)
{
    return epoch.daysTo(date);
}

QDate dateFromNumber(qint64 number)
{
    return epoch.addDays(number);
}

double leadingNumber(const QString &text)
{
    // Exponents are not matched: "1e5" gives 1.
    static const QRegularExpression number(QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+))"));
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.captured(0).trimmed().toDouble() : 0.0;
}

} // namespace filora
