#include "app/Filora.h"

#include "app/AppWindows.h"
#include "app/MessageReportSink.h"
#include "app/Module1.h"
#include "core/Guard.h"
#include "ui/common/Desktop.h"
#include "ui/common/FolderPicker.h"
#include "ui/common/Messages.h"
#include "ui/common/Program.h"
#include "ui/scan/SaneScanner.h"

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

    BoxMessages messages;
    SystemDesktop desktop;
    DialogFolderPicker folderPicker;
    AppWindows windows;
    MessageReportSink reports;
    SaneScanner saneScanner;
    Program &p = program();
    p.messages = &messages;
    p.desktop = &desktop;
    p.folderPicker = &folderPicker;
    p.windows = &windows;
    errorReport::setSink(&reports);
    setScanner(&saneScanner);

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
    setScanner(nullptr);
    return status;
}

} // namespace filora
