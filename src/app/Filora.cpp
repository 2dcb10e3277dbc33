#include "app/Filora.h"

#include "app/AppWindows.h"
#include "app/Application.h"
#include "app/MessageReportSink.h"
#include "app/ReadableLinks.h"
#include "app/Translations.h"
#include "core/Guard.h"
#include "scanner/SaneScanner.h"
#include "ui/common/Desktop.h"
#include "ui/common/FilePicker.h"
#include "ui/common/FolderPicker.h"
#include "ui/common/Messages.h"

#include <QApplication>
#include <QIcon>

#include <cstdlib>

namespace filora {

int runFilora(const std::function<void()> &started)
{
    QApplication::setApplicationName(QStringLiteral("Filora"));
    QApplication::setApplicationVersion(QStringLiteral(FILORA_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("filora"));
    Translations::install();
    QIcon icon;
    for (int size : {16, 32, 48, 256})
        icon.addFile(QStringLiteral(":/icons/filora-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
    const ReadableLinks readableLinks;

    // The devices are looked for at once, on the scanner's own thread, while the program starts.
    SaneScanner scanner;
    scanner.discover();
    BoxMessages messages;
    SystemDesktop desktop;
    DialogFolderPicker folderPicker;
    DialogFilePicker filePicker;
    AppWindows windows(scanner);
    MessageReportSink reports(messages);
    errorReport::setSink(&reports);

    int status = 1;
    {
        Application application(Seams{messages, desktop, folderPicker, filePicker, windows});
        windows.setApplication(&application);
        try {
            application.start();
        } catch (const Failure &f) {
            errorReport::end(f);
        }
        if (started)
            started();
        status = QApplication::exec();
        // The archive's connection goes before Qt's registry of connections, which outlives no static.
    }
    // Everything is written. A discovery still waiting inside SANE (a network backend's timeout)
    // would hold the closed program for seconds; nothing of it is needed any more.
    if (scanner.isDiscovering())
        std::_Exit(status);
    return status;
}

} // namespace filora
