/*
 * Implements the window-showing interface with a scanner given at construction and an application
 * set afterwards, since the application is itself built from seams that include this object.
 */
#pragma once

#include "ui/common/Windows.h"

#include <QPointer>

namespace filora {

class Application;
class DataLocationDialog;
class Scanner;

// The program's real windows, each made with what it needs of the application.
class AppWindows : public Windows
{
public:
    explicit AppWindows(Scanner &scanner)
        : m_scanner(scanner)
    {
    }
    void setApplication(Application *application) { m_application = application; }

    void restart() override;
    void showMainWindow() override;
    void showDataLocation(const QString &problem) override;
    QList<FiledDocument> showDocument(QWidget *parent, const DocumentRequest &request) override;
    QList<TagMerge> showTagMaintenance(QWidget *parent) override;
    void showArchiveCheck(QWidget *parent) override;
    void showAbout(QWidget *parent) override;

private:
    Scanner &m_scanner;
    Application *m_application = nullptr;
    // Turns null by itself when the dialog is destroyed, so a closed dialog leaves no dangling
    // pointer here.
    QPointer<DataLocationDialog> m_dataLocation;
};

} // namespace filora
