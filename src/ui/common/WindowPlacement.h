#pragma once

class QWidget;

namespace filora {

class Settings;

// Dialog windows open where they were last: their place is stored in twips as the settings
// "<objectName>Top" and "<objectName>Left". The first time a window opens centred on the
// primary screen, and that place is stored at once. Both are silent on every failure.
void restorePosition(QWidget *window, Settings &settings);
void storePosition(const QWidget *window, Settings &settings);

} // namespace filora
