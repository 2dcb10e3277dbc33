#include "ui/common/Desktop.h"

#include "core/Product.h"
#include "ui/common/Messages.h"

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

bool SystemDesktop::showInFileManager(const QString &path)
{
#ifdef Q_OS_WIN
    return QProcess::startDetached(QStringLiteral("explorer"),
                                   {QStringLiteral("/select,") + QDir::toNativeSeparators(path)});
#else
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    // Without a file manager on the bus, the folder opened by its program still shows the file.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
#endif
}

namespace {

void sayFailed(Messages &messages, QWidget *parent, const QString &text, const QString &path)
{
    messages.show(parent, Messages::Icon::Information, QLatin1String(productName),
                  text + QStringLiteral("\r\n") + QDir::toNativeSeparators(path), Messages::Buttons::Ok);
}

} // namespace

void sayCannotOpenPdf(Messages &messages, QWidget *parent, const QString &path)
{
    sayFailed(messages, parent,
              QCoreApplication::translate("filora::Desktop", "No program on this computer could open the PDF file:"),
              path);
}

void sayCannotShowFile(Messages &messages, QWidget *parent, const QString &path)
{
    sayFailed(messages, parent,
              QCoreApplication::translate("filora::Desktop", "No file manager on this computer could show the file:"),
              path);
}

} // namespace filora
