/*
 * Answers today() through now(), which returns g_fixed while it is valid.
 */
#include "core/Clock.h"

namespace filora::clock {

namespace {
QDateTime g_fixed;
}

QDate today()
{
    return now().date();
}

QDateTime now()
{
    return g_fixed.isValid() ? g_fixed : QDateTime::currentDateTime();
}

void setFixed(const QDateTime &fixed)
{
    g_fixed = fixed;
}

} // namespace filora::clock
