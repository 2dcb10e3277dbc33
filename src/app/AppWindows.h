#pragma once

#include "ui/common/Windows.h"

namespace filora {

// The program's real windows.
class AppWindows : public Windows
{
public:
    void runMain() override;
    void showMainWindow() override;
    void showLocateDatabase() override;
    void showScanNew(QWidget *parent) override;
    void showTags(QWidget *parent) override;
    void showAbout(QWidget *parent) override;
};

} // namespace filora
