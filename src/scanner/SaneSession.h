#pragma once

#include "pdf/PdfWriter.h"
#include "scanner/SaneAcquisition.h"
#include "scanner/ScanOffer.h"
#include "scanner/ScanSettings.h"
#include "scanner/ScannerDevice.h"

#include <QList>
#include <QString>

#include <sane/sane.h>

#include <optional>

namespace filora {

class CancelToken;

// SANE as one thread uses it: started (sane_init) on first use, ended (sane_exit) with this
// object, and at most one open device. Every call must come from the same thread, and only one
// session may exist in a process at a time: SANE is one per process.
class SaneSession
{
public:
    // How a scan ended.
    struct Result
    {
        enum class End { Finished, Cancelled, Failed };
        End end = End::Failed;
        PdfWriter pages; // only when finished
        QString message; // only when failed
    };

    SaneSession() = default;
    ~SaneSession();
    SaneSession(const SaneSession &) = delete;
    SaneSession &operator=(const SaneSession &) = delete;

    // Lists the devices afresh.
    QList<ScannerDevice> findDevices();
    // Opens a device, closing any other: its offer, or nothing and the reason in words.
    std::optional<ScanOffer> open(const QString &name, QString *reason);
    // Sets an option of the open device by its SANE name; false when there is no such option or
    // the device refuses the value.
    bool setOption(const QString &name, const QString &value);
    // Scans from the open device with the settings fitted to its offer, then ends the batch so
    // the next scan starts afresh.
    Result scan(const ScanSettings &settings, const CancelToken &cancel, const SaneAcquisition::Progress &progress);

private:
    bool start();
    void closeDevice();

    bool m_started = false;
    SANE_Status m_status = SANE_STATUS_GOOD;
    SANE_Handle m_handle = nullptr;
};

} // namespace filora
