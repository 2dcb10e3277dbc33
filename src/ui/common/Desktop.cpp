/*
 * Hands links, files and folders to the programs of the user's desktop and words the messages for
 * when that fails. The boolean results tell whether the request was accepted. Showing files goes
 * to Explorer on Windows; elsewhere it asks the file manager over D-Bus first and falls back to
 * opening folders.
 */
#include "ui/common/Desktop.h"

#include "ui/common/ShortList.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace filora {

bool SystemDesktop::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

bool SystemDesktop::openFile(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool SystemDesktop::showInFileManager(const QStringList &paths)
{
    // Nothing to show counts as success, and first() below needs at least one path.
    if (paths.isEmpty())
        return true;
#ifdef Q_OS_WIN
    // Explorer selects one file per window: the first, in its folder.
    return QProcess::startDetached(QStringLiteral("explorer"),
                                   {QStringLiteral("/select,") + QDir::toNativeSeparators(paths.first())});
#else
    // ShowItems takes a list of URIs and a startup id, so both arguments are appended, in that
    // order.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    QStringList urls;
    urls.reserve(paths.size());
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path).toString();
    call << urls << QString();
    // Blocks the caller for at most 5000 milliseconds.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    // Without a file manager on the bus, each folder opened by its program still shows its files.
    QStringList folders;
    // Each folder is opened once: /a/x.pdf, /a/y.pdf and /b/z.pdf open /a and /b.
    for (const QString &path : paths) {
        const QString folder = QFileInfo(path).absolutePath();
        if (!folders.contains(folder))
            folders << folder;
    }
    // openUrl() stands before the && so that a folder that fails does not keep the later ones from
    // being opened.
    bool opened = true;
    for (const QString &folder : std::as_const(folders))
        opened = QDesktopServices::openUrl(QUrl::fromLocalFile(folder)) && opened;
    return opened;
#endif
}

void sayCannotOpenPdf(Messages &messages, QWidget *parent, const QString &path)
{
    sayWithPaths(messages, parent,
                 QCoreApplication::translate("filora::Desktop", "No program on this computer could open the PDF file:"),
                 {path});
}

void sayCannotShowFiles(Messages &messages, QWidget *parent, const QStringList &paths)
{
    // The number of paths selects the singular or plural form of the translation.
    sayWithPaths(messages, parent,
                 QCoreApplication::translate("filora::Desktop", "No file manager on this computer could show the file(s):",
                                             nullptr, int(paths.size())),
                 paths);
}

} // namespace filora
