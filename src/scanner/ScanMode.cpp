/*
 * Gives each scan mode its translated name for display, with grey also the answer for a value
 * outside the enumeration.
 */
#include "scanner/ScanMode.h"

#include <QCoreApplication>

namespace filora {

QString modeText(ScanMode mode)
{
    switch (mode) {
    case ScanMode::Colour:
        return QCoreApplication::translate("filora::ScanMode", "Colour");
    case ScanMode::LineArt:
        return QCoreApplication::translate("filora::ScanMode", "Line art");
    case ScanMode::Grey:
        break;
    }
    return QCoreApplication::translate("filora::ScanMode", "Grey");
}

} // namespace filora
