#pragma once

namespace filora {

// The program's name as its windows and messages show it.
inline constexpr auto productName = "Filora";

} // namespace filora
