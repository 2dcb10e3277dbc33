#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace filora {

enum class ScanMode { Colour, Grey, LineArt };

// What the person chooses before a scan.
struct ScanSettings
{
    QString source; // the device's own name for it, e.g. "Flatbed"; empty when it has no choice
    ScanMode mode = ScanMode::Grey;
    int resolution = 300; // dots per inch

    bool operator==(const ScanSettings &) const = default;
};

// What a device can do; an empty list means the device offers no choice there.
struct ScanOffer
{
    QStringList sources;
    QList<ScanMode> modes;
    QList<int> resolutions; // rising
};

QString modeText(ScanMode mode);

// The settings closest to `wanted` that the device offers.
ScanSettings fitted(const ScanSettings &wanted, const ScanOffer &offer);

// The settings last used with a device (by its SANE name), or the defaults, kept in the
// preferences document as <scanners><scanner…><device>name</device>…</scanner…></scanners>
// with one element per device, named "scanner" + the name's UTF-8 bytes in hex (always a
// valid XML name, never two devices in one element).
ScanSettings rememberedScanSettings(const QString &device);
void rememberScanSettings(const QString &device, const ScanSettings &settings);

} // namespace filora
