#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

namespace filora
{

// Dates in the order and with the separators of the user's locale, as its short format writes
// them but with a two-digit day and month and a four-digit year ("06/18/2026" in the US,
// "18.06.2026" in Germany): the date pickers, the status bar and the questions name them so.
// What is stored does not change.
QString localeDateFormat(const QLocale &locale = QLocale());
QString shownDate(const QDate &date, const QLocale &locale = QLocale());

} // namespace filora
