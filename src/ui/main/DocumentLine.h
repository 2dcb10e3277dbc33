#pragma once

#include "archive/Archive.h"

#include <QString>

namespace filora {

// A document as a message names it: its date and description, "06/18/2026 - Phone bill".
QString documentLine(const Document &document);

} // namespace filora
