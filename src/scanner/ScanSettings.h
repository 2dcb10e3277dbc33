#pragma once

#include "scanner/ScanMode.h"
#include "scanner/ScanOffer.h"

#include <QString>

namespace filora {

class PrefsElement;

// What the person chooses before a scan.
struct ScanSettings
{
    QString source; // the device's own name for it, e.g. "Flatbed"; empty when it has no choice
    ScanMode mode = ScanMode::Grey;
    int resolution = 300; // dots per inch

    bool operator==(const ScanSettings &) const = default;
};

// The settings closest to `wanted` that the device offers.
ScanSettings fitted(const ScanSettings &wanted, const ScanOffer &offer);

// The settings last used with a device (by its name), or the defaults, kept below the
// preferences root as <scanners><scanner…><device>name</device>…</scanner…></scanners> with one
// element per device, named "scanner" + the name's UTF-8 bytes in hex (always a valid XML
// name, never two devices in one element).
ScanSettings rememberedScanSettings(PrefsElement root, const QString &device);
void rememberScanSettings(PrefsElement root, const QString &device, const ScanSettings &settings);

} // namespace filora
