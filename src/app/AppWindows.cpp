#include "app/AppWindows.h"

#include "app/Application.h"
#include "ui/about/AboutDialog.h"
#include "ui/check/ArchiveCheckWindow.h"
#include "ui/document/DocumentDialog.h"
#include "ui/location/DataLocationDialog.h"
#include "ui/main/MainWindow.h"
#include "ui/tags/TagsDialog.h"

namespace filora {

void AppWindows::restart()
{
    m_application->start();
}

void AppWindows::showMainWindow()
{
    Application &app = *m_application;
    auto *window = new MainWindow(*app.archive(), app.settings(), app.seams());
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->showMaximized();
}

void AppWindows::showDataLocation(const QString &problem)
{
    // Showing it again while it is open brings it to the front; one that was closed (and waits
    // for its deletion) is never shown again.
    if (!m_dataLocation || !m_dataLocation->isVisible()) {
        Application &app = *m_application;
        m_dataLocation = new DataLocationDialog(app.settings(), app.seams(), app.templateDatabase(), problem);
        m_dataLocation->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_dataLocation->show();
    m_dataLocation->raise();
    m_dataLocation->activateWindow();
}

QList<FiledDocument> AppWindows::showDocument(QWidget *parent, const DocumentRequest &request)
{
    Application &app = *m_application;
    DocumentDialog dialog(*app.archive(), app.settings(), app.seams(), m_scanner, Application::ownFolder(), request,
                          parent);
    dialog.exec();
    // "Save & New" saves and stays open, so a dialog closed by Cancel may have filed documents too.
    return dialog.filed();
}

QList<TagMerge> AppWindows::showTagMaintenance(QWidget *parent)
{
    Application &app = *m_application;
    TagsDialog dialog(*app.archive(), app.settings(), app.seams(), parent);
    dialog.exec();
    return dialog.merges();
}

void AppWindows::showArchiveCheck(QWidget *parent)
{
    Application &app = *m_application;
    ArchiveCheckWindow window(*app.archive(), app.settings(), app.seams(), parent);
    window.exec();
}

void AppWindows::showAbout(QWidget *parent)
{
    Application &app = *m_application;
    AboutDialog dialog(app.settings(), app.seams(), parent);
    dialog.exec();
}

} // namespace filora
