/*
 * Gives a scan mode its English display name; Grey also answers for values outside the
 * enumeration.
 */
#include "scanner/ScanMode.h"

namespace filora {

QString modeText(ScanMode mode)
{
    switch (mode) {
    case ScanMode::Colour:
        return QStringLiteral("Colour");
    case ScanMode::LineArt:
        return QStringLiteral("Line art");
    case ScanMode::Grey:
        break;
    }
    return QStringLiteral("Grey");
}

} // namespace filora
