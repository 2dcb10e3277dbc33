/*
 * Turns a SANE status into a translated sentence for the user through one switch, with a default
 * for codes it does not know.
 */
#include "scanner/SaneStatus.h"

#include <QCoreApplication>

namespace filora {

namespace {
// SANE 1.1's statuses, which this header still keeps out of the enumeration.
constexpr int statusWarmingUp = 12;
constexpr int statusHardwareLocked = 13;
} // namespace

QString saneStatusMessage(SANE_Status status)
{
    // Switching on an int lets codes 12 and 13 stand beside the enumeration's members. It also
    // means that the compiler does not point out a member without a case, so a new status ends in
    // the default until it is added here.
    switch (static_cast<int>(status)) {
    case SANE_STATUS_GOOD:
        // Success has no text, so a caller that must explain a failure despite this status
        // supplies its own, as SaneSession::open does.
        return QString();
    case SANE_STATUS_UNSUPPORTED:
        return QCoreApplication::translate("filora::SaneStatus", "The scanner does not support this operation.");
    case SANE_STATUS_CANCELLED:
        return QCoreApplication::translate("filora::SaneStatus", "The scan was cancelled.");
    case SANE_STATUS_DEVICE_BUSY:
        return QCoreApplication::translate("filora::SaneStatus", "Scanner is busy.");
    case SANE_STATUS_INVAL:
        return QCoreApplication::translate("filora::SaneStatus", "The scanner did not accept the settings.");
    case SANE_STATUS_EOF:
        return QCoreApplication::translate("filora::SaneStatus", "The scanner sent no more data.");
    case SANE_STATUS_JAMMED:
        return QCoreApplication::translate("filora::SaneStatus", "Document feeder jammed.");
    // Reaches the user when the feeder is empty at the first page; after a finished page the
    // acquisition takes it as the end of the batch.
    case SANE_STATUS_NO_DOCS:
        return QCoreApplication::translate("filora::SaneStatus", "Document feeder out of documents.");
    case SANE_STATUS_COVER_OPEN:
        return QCoreApplication::translate("filora::SaneStatus", "Scanner cover is open.");
    case SANE_STATUS_IO_ERROR:
        return QCoreApplication::translate("filora::SaneStatus", "Error during device I/O.");
    case SANE_STATUS_NO_MEM:
        return QCoreApplication::translate("filora::SaneStatus", "Out of memory.");
    case SANE_STATUS_ACCESS_DENIED:
        return QCoreApplication::translate("filora::SaneStatus", "Access to the scanner was denied.");
    case statusWarmingUp:
        return QCoreApplication::translate("filora::SaneStatus", "The scanner is warming up; try again in a moment.");
    case statusHardwareLocked:
        return QCoreApplication::translate("filora::SaneStatus",
                                           "The scanner is locked for transport; unlock it and try again.");
    default:
        return QCoreApplication::translate("filora::SaneStatus", "The scanner reported an unknown error (%1).")
            .arg(static_cast<int>(status));
    }
}

} // namespace filora
