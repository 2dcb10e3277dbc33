#pragma once

#include "ui/common/Windows.h"

#include <QPointer>

namespace filora {

class Scanner;
class frmLocateDatabase;

// The program's real windows.
class AppWindows : public Windows
{
public:
    // The scan dialogs scan with `scanner`.
    explicit AppWindows(Scanner *scanner);

    void runMain() override;
    void showMainWindow() override;
    void showLocateDatabase() override;
    void showScanNew(QWidget *parent) override;
    void showTags(QWidget *parent) override;
    void showAbout(QWidget *parent) override;

private:
    Scanner *m_scanner;
    QPointer<frmLocateDatabase> m_locateDatabase;
};

} // namespace filora
