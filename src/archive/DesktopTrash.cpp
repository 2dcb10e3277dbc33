#include "archive/DesktopTrash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace filora {

namespace {

// Qt 6.4 falls back to the user's own trash when a volume has none, and when that cannot be
// made either, it moves the file into a "files" folder of the working directory and reports
// success. The user's trash is made here first where it is missing.
bool ownTrashReady()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        return false;
    const QDir trash(QDir(data).filePath(QStringLiteral("Trash")));
    if (QFileInfo(trash.path()).isSymLink())
        return false;
    for (const QString &part : {QStringLiteral("files"), QStringLiteral("info")}) {
        const QString folder = trash.filePath(part);
        if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
            return false;
    }
    return true;
#else
    return true;
#endif
}

// Whether a file lies in a trash of the desktop's layout: <trash>/files, the trash being the user's
// "Trash" or a volume's ".Trash-<uid>" or ".Trash/<uid>".
bool liesInTrash(const QString &path)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    QDir folder = QFileInfo(path).dir();
    if (folder.dirName() != QLatin1String("files") || !folder.cdUp())
        return false;
    const QString trash = folder.dirName();
    if (trash == QLatin1String("Trash") || trash.startsWith(QLatin1String(".Trash-")))
        return true;
    return folder.cdUp() && folder.dirName() == QLatin1String(".Trash");
#else
    Q_UNUSED(path);
    return true;
#endif
}

} // namespace

TrashedFile moveToDesktopTrash(const QString &path)
{
    QString inTrash;
    if (!ownTrashReady() || !QFile::moveToTrash(path, &inTrash))
        return {false, path};
    if (liesInTrash(inTrash))
        return {true, inTrash};
    // Put back where it was, with the note written beside it removed.
    if (!QFile::rename(inTrash, path))
        return {false, inTrash};
    const QFileInfo moved(inTrash);
    QFile::remove(moved.dir().filePath(QStringLiteral("../info/%1.trashinfo").arg(moved.fileName())));
    return {false, path};
}

} // namespace filora
