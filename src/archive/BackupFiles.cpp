/*
 * Helpers to resolve the folders of an archive or backup and to copy a file towards its place. The
 * folder functions return links followed, which liesIn relies on because it compares text only.
 * stageCopy hashes while it copies and returns a finished file that the caller still has to place.
 */
#include "archive/BackupFiles.h"

#include "archive/Archive.h"
#include "archive/ServerPointer.h"
#include "core/StagedFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace filora {

QString shownPath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

Outcome<QString> archiveFolder(const QString &dataFolder)
{
    // Empty when the folder does not exist, which both checks below allow for.
    const QString data = QFileInfo(dataFolder).canonicalFilePath();
    // Backing up the db.mdb a migration left beside archive.conf would back up an old copy.
    if (!data.isEmpty() && QFileInfo(QDir(data).filePath(QLatin1String(ServerPointer::fileName))).exists())
        return Problem{Problem::Kind::Invalid,
                       QCoreApplication::translate("filora::BackupFiles",
                                                   "The archive in \"%1\" is on a database server (%2 names it): "
                                                   "back up its database with pg_dump and the folder's PDFs as files.")
                           .arg(shownPath(dataFolder), QLatin1String(ServerPointer::fileName))};
    if (data.isEmpty() || !QFileInfo(QDir(data).filePath(QLatin1String(Archive::databaseFileName))).isFile())
        return Problem{Problem::Kind::NotFound,
                       QCoreApplication::translate("filora::BackupFiles", "There is no archive in \"%1\" (no %2).")
                           .arg(shownPath(dataFolder), QLatin1String(Archive::databaseFileName))};
    return data;
}

QString storedPdfPath(const QString &location, const QString &fileName)
{
    return QStringLiteral("%1/%2/%3").arg(QLatin1String(Archive::pdfFolderName), location, fileName);
}

std::unique_ptr<StagedFile> stageCopy(const QString &source, const QString &target, QByteArray *sha256,
                                      Problem *problem)
{
    auto file = std::make_unique<StagedFile>(target);
    QString error;
    QIODevice *device = file->open(&error);
    QCryptographicHash digest(QCryptographicHash::Sha256);
    // The steps run in order and stop at the first failure, whose text is left in `error`. *sha256
    // is then not touched.
    if (!device || !copyInto(source, *device, &error, &digest) || !file->finish(&error)) {
        *problem = Problem{Problem::Kind::Disk, error};
        return nullptr;
    }
    *sha256 = digest.result().toHex();
    return file;
}

QString resolvedFolder(const QString &path)
{
    QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    QStringList missing;
    // Climbs to the nearest part that exists: for "/mnt/disk/a/b" with only "/mnt/disk" there,
    // `missing` becomes a, b. It halts at a dangling link, so that the link is not taken for a
    // folder still to be made.
    while (!info.exists() && !info.isRoot() && !info.isSymLink()) {
        missing.prepend(info.fileName());
        info = QFileInfo(info.absolutePath());
    }
    QString resolved = info.canonicalFilePath();
    // canonicalFilePath is empty for such a link, and its own path is used.
    if (resolved.isEmpty())
        resolved = info.absoluteFilePath();
    for (const QString &part : missing)
        resolved = QDir(resolved).filePath(part);
    return QDir::cleanPath(resolved);
}

bool liesIn(const QString &path, const QString &folder)
{
    // The slash keeps "/data2" from lying in "/data"; the root "/" already ends with one.
    return path == folder || path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

} // namespace filora
