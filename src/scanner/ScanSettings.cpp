/*
 * Fits wanted scan settings to what a device offers, and keeps the last ones per device in the
 * preferences tree. rememberScanSettings() writes an element that rememberedScanSettings() finds
 * again, because both build its name with deviceTag() and share the mode keys. Remembered values
 * are not checked against the device here; fitted() does that.
 */
#include "scanner/ScanSettings.h"

#include "settings/PrefsElement.h"

#include <cstdlib>

namespace filora {

namespace {

const QString scannersTag = QStringLiteral("scanners");

QString deviceTag(const QString &device)
{
    return QStringLiteral("scanner") + QString::fromLatin1(device.toUtf8().toHex());
}

QString modeKey(ScanMode mode)
{
    switch (mode) {
    case ScanMode::Colour:
        return QStringLiteral("colour");
    case ScanMode::LineArt:
        return QStringLiteral("lineart");
    case ScanMode::Grey:
        break;
    }
    return QStringLiteral("grey");
}

ScanMode modeFromKey(const QString &key, ScanMode otherwise)
{
    // Searching with modeKey() itself keeps reading and writing in step; an unknown or empty key
    // gives the caller's own mode.
    for (const ScanMode mode : {ScanMode::Colour, ScanMode::Grey, ScanMode::LineArt})
        if (modeKey(mode) == key)
            return mode;
    return otherwise;
}

} // namespace

ScanSettings fitted(const ScanSettings &wanted, const ScanOffer &offer)
{
    ScanSettings settings = wanted;
    // With no sources on offer, value(0) is an empty string, which stands for no choice.
    if (!offer.sources.contains(settings.source))
        settings.source = offer.sources.value(0);
    if (!offer.modes.isEmpty() && !offer.modes.contains(settings.mode))
        settings.mode = offer.modes.contains(ScanMode::Grey) ? ScanMode::Grey : offer.modes.first();
    if (!offer.resolutions.isEmpty() && !offer.resolutions.contains(settings.resolution)) {
        int nearest = offer.resolutions.first();
        // Only a strictly smaller distance wins, so a tie goes to the earlier, lower value:
        // wanting 225 from 150, 300 and 600 gives 150.
        for (const int r : offer.resolutions)
            if (std::abs(r - wanted.resolution) < std::abs(nearest - wanted.resolution))
                nearest = r;
        settings.resolution = nearest;
    }
    return settings;
}

ScanSettings rememberedScanSettings(PrefsElement root, const QString &device)
{
    ScanSettings settings;
    // hasChild() is asked first because findOrAddChild() would append the missing element, and a
    // mere read must not change the document.
    if (!root.hasChild(scannersTag))
        return settings;
    PrefsElement scanners = root.findOrAddChild(scannersTag);
    const QString tag = deviceTag(device);
    if (!scanners.hasChild(tag))
        return settings;
    const PrefsElement stored = scanners.findOrAddChild(tag);
    settings.source = stored.childText(QStringLiteral("source"));
    settings.mode = modeFromKey(stored.childText(QStringLiteral("mode")), settings.mode);
    bool ok = false;
    const int resolution = stored.childText(QStringLiteral("resolution")).toInt(&ok);
    if (ok && resolution > 0)
        settings.resolution = resolution;
    return settings;
}

void rememberScanSettings(PrefsElement root, const QString &device, const ScanSettings &settings)
{
    PrefsElement stored = root.findOrAddChild(scannersTag).findOrAddChild(deviceTag(device));
    stored.setChildText(QStringLiteral("device"), device);
    stored.setChildText(QStringLiteral("source"), settings.source);
    stored.setChildText(QStringLiteral("mode"), modeKey(settings.mode));
    stored.setChildText(QStringLiteral("resolution"), QString::number(settings.resolution));
}

} // namespace filora
