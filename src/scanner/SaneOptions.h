#pragma once

#include "scanner/ScanOffer.h"
#include "scanner/ScanSettings.h"

#include <QList>
#include <QString>

#include <sane/sane.h>

#include <optional>

namespace filora {

// The options of an open SANE device, read and set by their SANE names, and what they offer
// as our sources, modes and resolutions. Called on the thread of the device's session only.
class SaneOptions
{
public:
    explicit SaneOptions(SANE_Handle handle);

    ScanOffer offer() const;
    // Fits the settings to the offer and sets them on the device; returns what was set.
    // Throws ScanError when the device refuses one.
    ScanSettings apply(const ScanSettings &settings) const;
    // A number option's value; none when the device has no such active number.
    std::optional<double> number(const char *name) const;
    // Sets an option to a value written as text ("yes", "150", "Flatbed").
    SANE_Status set(const char *name, const QString &value) const;

private:
    // How one of our modes is set on the device: its mode value, and a depth where that matters.
    struct ModeSetting
    {
        ScanMode mode;
        QString deviceMode;
        int depth; // 0: as the mode gives it
    };
    // The offer, and in `modes` how each of its modes is set.
    ScanOffer readOffer(QList<ModeSetting> *modes) const;

    SANE_Handle m_handle;
};

} // namespace filora
