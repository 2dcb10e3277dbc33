#pragma once

#include <QString>

class QWidget;

namespace filora {

// The special folder the program uses: the machine-wide application-data folder.
inline constexpr int commonAppData = 35;

// The path of a special folder, without a trailing separator. Failure 513 when the system
// gives no path.
QString SpecialFolder(int folder);

// Places a dialog window where it was last stored, or centred on the primary screen the first
// time (and stores that place at once). Silent on every failure.
void GetScreenPosition(QWidget *window, bool topmost = false);
// Stores a dialog window's place. Silent on every failure.
void SetScreenPosition(QWidget *window);

} // namespace filora
