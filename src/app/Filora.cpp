#include "app/Filora.h"

#include "app/AppWindows.h"
#include "app/MessageReportSink.h"
#include "app/Module1.h"
#include "core/Guard.h"
#include "scanner/SaneScanner.h"
#include "ui/common/Desktop.h"
#include "ui/common/FolderPicker.h"
#include "ui/common/Messages.h"
#include "ui/common/Program.h"

#include <QApplication>
#include <QIcon>

namespace filora {

int runFilora(const std::function<void()> &started)
{
    QApplication::setApplicationName(QStringLiteral("Filora"));
    QApplication::setApplicationVersion(QStringLiteral(FILORA_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("filora"));
    QIcon icon;
    for (int size : {16, 32, 48, 256})
        icon.addFile(QStringLiteral(":/icons/filora-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);

    // The devices are looked for at once, on the scanner's own thread, while the program starts.
    SaneScanner scanner;
    scanner.discover();
    BoxMessages messages;
    SystemDesktop desktop;
    DialogFolderPicker folderPicker;
    AppWindows windows(&scanner);
    MessageReportSink reports;
    Program &p = program();
    p.messages = &messages;
    p.desktop = &desktop;
    p.folderPicker = &folderPicker;
    p.windows = &windows;
    errorReport::setSink(&reports);

    try {
        Main();
    } catch (const Failure &f) {
        errorReport::end(f);
    }
    if (started)
        started();
    const int status = QApplication::exec();
    // The connection goes before Qt's registry of connections, which outlives no static.
    p.db.reset();
    return status;
}

} // namespace filora
