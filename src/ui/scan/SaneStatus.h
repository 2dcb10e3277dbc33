#pragma once

#include <QString>

#include <sane/sane.h>

namespace filora {

// What a SANE status means to the person at the scanner. Every scanning message comes from here.
QString saneStatusMessage(SANE_Status status);

} // namespace filora
