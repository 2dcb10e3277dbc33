#pragma once

#include <QString>

namespace filora {

enum class ScanMode { Colour, Grey, LineArt };

// The mode as the settings dialog names it.
QString modeText(ScanMode mode);

} // namespace filora
