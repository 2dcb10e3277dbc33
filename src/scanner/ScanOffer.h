#pragma once

#include "scanner/ScanMode.h"

#include <QList>
#include <QStringList>

namespace filora {

// What a device can do; an empty list means the device offers no choice there.
struct ScanOffer
{
    QStringList sources;
    QList<ScanMode> modes;
    QList<int> resolutions; // rising

    bool operator==(const ScanOffer &) const = default;
};

} // namespace filora
