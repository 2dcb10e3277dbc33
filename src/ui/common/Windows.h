#pragma once

class QWidget;

namespace filora {

// How one window shows another. The program builds the real windows; tests substitute
// a recorder or build them themselves. Keeps each window's library free of the others.
class Windows
{
public:
    virtual ~Windows() = default;
    // The start-up sequence, run again after a data folder was chosen.
    virtual void runMain() = 0;
    // Modeless windows: the main window and the data-location dialog.
    virtual void showMainWindow() = 0;
    virtual void showLocateDatabase() = 0;
    // Modal windows; each returns when the window has closed.
    virtual void showScanNew(QWidget *parent) = 0;
    virtual void showTags(QWidget *parent) = 0;
    virtual void showAbout(QWidget *parent) = 0;
};

} // namespace filora
