#pragma once

#include <QDate>
#include <QString>

namespace filora {

// Dates as whole days since 30 December 1899, the form the database and the preferences keep.
qint64 dateNumber(const QDate &date);
QDate dateFromNumber(qint64 number);

// The decimal number at the start of a text ("." as decimal point); 0 when there is none.
// "2370abc" is 2370, "abc" and "" are 0.
double leadingNumber(const QString &text);

} // namespace filora
