/*
 * Builds the path of a document's stored PDF from names checked one by one, and makes a missing
 * folder without making its parents.
 */
#include "ui/common/StoredFiles.h"

#include "core/Failure.h"

#include <QDir>
#include <QFileInfo>

namespace filora {

namespace {

bool isPlainName(const QString &name)
{
    // Both kinds of slash are refused on every platform, so "a\b" fails on Linux too.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

} // namespace

std::optional<QString> storedPdfPath(const QString &dataFolder, const QString &location, const QString &fname)
{
    if (!isPlainName(location) || !isPlainName(fname))
        return std::nullopt;
    return QDir(dataFolder).filePath(QStringLiteral("scanned_files/") + location + QLatin1Char('/') + fname);
}

QString unusableStoredPdfText()
{
    return QStringLiteral(
        "The PDF file of this document cannot be used: its folder or file name in the database is not a plain name.");
}

void ensureFolder(const QString &path)
{
    const QFileInfo folder(path);
    // An existing folder is success, so the call can be repeated.
    if (folder.isDir())
        return;
    // One level only: a data folder that has gone away (a network drive) must not be made anew.
    if (!QFileInfo(folder.absolutePath()).isDir())
        fail(76, QStringLiteral("Path not found"));
    // mkdir makes one level and also fails when a file of that name exists.
    if (!QDir().mkdir(path))
        fail(75, QStringLiteral("Path/File access error"));
}

} // namespace filora
