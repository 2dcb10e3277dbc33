#include "app/AppWindows.h"

#include "app/Module1.h"
#include "ui/about/frmAbout.h"
#include "ui/location/frmLocateDatabase.h"
#include "ui/main/frmMain.h"
#include "ui/scan/frmScanNew.h"
#include "ui/tags/frmTags.h"

namespace filora {

AppWindows::AppWindows(Scanner *scanner)
    : m_scanner(scanner)
{
}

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
    // Showing it again while it is open brings it to the front; one that was closed (and waits
    // for its deletion) is never shown again.
    if (!m_locateDatabase || !m_locateDatabase->isVisible()) {
        m_locateDatabase = new frmLocateDatabase;
        m_locateDatabase->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_locateDatabase->show();
    m_locateDatabase->raise();
    m_locateDatabase->activateWindow();
}

void AppWindows::showScanNew(QWidget *parent)
{
    frmScanNew dialog(m_scanner, parent);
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
