#pragma once

#include <QDate>
#include <QDateTime>

namespace filora::clock {

// Today's date and the present time as the program sees them.
QDate today();
QDateTime now();

// Tests fix the clock; an invalid date time gives the system clock back.
void setFixed(const QDateTime &fixed);

} // namespace filora::clock
