#pragma once

#include <QString>

namespace filora {

// A device that a discovery found.
struct ScannerDevice
{
    QString name; // the device's own name, e.g. "test:0"; remembered settings are kept under it
    QString label; // vendor and model, with the name added when two devices would read alike

    bool operator==(const ScannerDevice &) const = default;
};

} // namespace filora
