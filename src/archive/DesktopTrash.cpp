#include "archive/DesktopTrash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace filora {

namespace {

// Qt 6.4 falls back to the user's own trash when a volume has none, and when that cannot be
// made either, it moves the file into a "files" folder of the working directory. Only a trash
// folder that is there, or made here, may receive a document.
bool ownTrashReady()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        return false;
    const QDir trash(QDir(data).filePath(QStringLiteral("Trash")));
    for (const QString &part : {QStringLiteral("files"), QStringLiteral("info")}) {
        const QString folder = trash.filePath(part);
        if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
            return false;
    }
    return !QFileInfo(trash.path()).isSymLink();
#else
    return true;
#endif
}

} // namespace

bool moveToDesktopTrash(const QString &path)
{
    return ownTrashReady() && QFile::moveToTrash(path);
}

} // namespace filora
