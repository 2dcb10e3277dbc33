#pragma once

#include "ui/common/Windows.h"

#include <QPointer>

namespace filora {

class frmLocateDatabase;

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

private:
    QPointer<frmLocateDatabase> m_locateDatabase;
};

} // namespace filora
