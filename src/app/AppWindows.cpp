#include "app/AppWindows.h"

#include "app/Module1.h"
#include "ui/about/frmAbout.h"
#include "ui/location/frmLocateDatabase.h"
#include "ui/main/frmMain.h"
#include "ui/scan/frmScanNew.h"
#include "ui/tags/frmTags.h"

#include <QPointer>

namespace filora {

namespace {
// The data-location dialog on the screen: showing it again while it is open brings it to the
// front. One that was closed (and waits for its deletion) is never shown again.
QPointer<frmLocateDatabase> g_locateDatabase;
} // namespace

void AppWindows::runMain()
{
    Main();
}

void AppWindows::showMainWindow()
{
    auto *window = new frmMain;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->showMaximized();
}

void AppWindows::showLocateDatabase()
{
    if (!g_locateDatabase || !g_locateDatabase->isVisible()) {
        g_locateDatabase = new frmLocateDatabase;
        g_locateDatabase->setAttribute(Qt::WA_DeleteOnClose);
    }
    g_locateDatabase->show();
    g_locateDatabase->raise();
    g_locateDatabase->activateWindow();
}

void AppWindows::showScanNew(QWidget *parent)
{
    frmScanNew dialog(parent);
    dialog.exec();
}

void AppWindows::showTags(QWidget *parent)
{
    frmTags dialog(parent);
    dialog.exec();
}

void AppWindows::showAbout(QWidget *parent)
{
    frmAbout dialog(parent);
    dialog.exec();
}

} // namespace filora
