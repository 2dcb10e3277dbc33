#pragma once

#include <QString>

#include <sane/sane.h>

namespace filora {

// What a SANE status means to the person at the scanner: one sentence for each, all of them here.
QString saneStatusMessage(SANE_Status status);

} // namespace filora
