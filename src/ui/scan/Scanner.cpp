/*
 * Holds the process-wide scanner pointer, without owning it; null until set.
 */
#include "ui/scan/Scanner.h"

namespace filora {

namespace {
Scanner *g_scanner = nullptr;
}

Scanner *scanner()
{
    return g_scanner;
}

void setScanner(Scanner *s)
{
    g_scanner = s;
}

} // namespace filora
