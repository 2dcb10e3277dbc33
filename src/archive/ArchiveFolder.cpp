/*
 * Turns folder and file names into paths below one data folder, following links and refusing a
 * target outside it. The names given by callers are first tested as plain names; then each path
 * part is resolved on its own by step(), starting from m_root, so the result for one level is the
 * parent for the next. folder() adds the check that the part is a directory and, on request,
 * creates it. Failures travel back as a Problem inside the Outcome, with a translated sentence for
 * the user. The only state is the root path; the disk is looked at anew on every call.
 */
#include "archive/ArchiveFolder.h"

#include "archive/Archive.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace filora {

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

Problem outside(const QString &path, const QString &root)
{
    return Problem{
        Problem::Kind::OutsideArchive,
        QCoreApplication::translate("filora::ArchiveFolder",
                                    "\"%1\" leads outside the data folder \"%2\" (through a link), so Filora does not "
                                    "use it.")
            .arg(shown(path), shown(root))};
}

// Takes the errno value as an argument, so later library calls that change errno cannot alter
// which message is chosen.
Problem cannotCreate(const QString &path, int number)
{
    if (number == ENOSPC || number == EDQUOT)
        return Problem{Problem::Kind::Disk,
                       QCoreApplication::translate("filora::ArchiveFolder",
                                                   "There is not enough space on the disk to create the folder \"%1\".")
                           .arg(shown(path))};
    if (number == EROFS || number == EACCES || number == EPERM)
        return Problem{
            Problem::Kind::Disk,
            QCoreApplication::translate("filora::ArchiveFolder",
                                        "The folder \"%1\" cannot be created: its parent is read-only or you may not "
                                        "write to it.")
                .arg(shown(path))};
    return Problem{Problem::Kind::Disk,
                   QCoreApplication::translate("filora::ArchiveFolder", "The folder \"%1\" could not be created: %2.")
                       .arg(shown(path), QString::fromLocal8Bit(std::strerror(number)))};
}

} // namespace

// The root must already be canonical: holds() compares it as text with canonical paths, so a root
// reached through a link would make existing entries look as if they lay outside.
ArchiveFolder::ArchiveFolder(QString root)
    : m_root(std::move(root))
{
}

bool ArchiveFolder::isPlainName(const QString &name)
{
    // The backslash is refused on every platform. A NUL would cut the name short once it is passed
    // to mkdir() as a C string.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

QString ArchiveFolder::notPlainText()
{
    return QCoreApplication::translate(
        "filora::ArchiveFolder",
        "The PDF file of this document cannot be used: its folder or file name in the database is not a plain name.");
}

bool ArchiveFolder::holds(const QString &resolved) const
{
    if (resolved == m_root)
        return true;
    // The closing slash keeps siblings out: with root "/data", "/data2/x" does not start with
    // "/data/". A root of "/" already ends in one and gets no second.
    const QString prefix = m_root.endsWith(QLatin1Char('/')) ? m_root : m_root + QLatin1Char('/');
    return resolved.startsWith(prefix);
}

Outcome<QString> ArchiveFolder::step(const QString &parent, const QString &name) const
{
    const QString path = parent + QLatin1Char('/') + name;
    const QFileInfo info(path);
    // exists() follows links, so it is also false for a link whose target is missing. The
    // isSymLink() test sends such a link on to be refused below, as its canonical path is empty.
    if (!info.exists() && !info.isSymLink())
        return path;
    const QString resolved = info.canonicalFilePath();
    if (resolved.isEmpty() || !holds(resolved))
        return outside(path, m_root);
    return resolved;
}

Outcome<QString> ArchiveFolder::folder(const QString &parent, const QString &name, bool create) const
{
    Outcome<QString> path = step(parent, name);
    if (!path)
        return path;
    const QFileInfo info(*path);
    // Without create, a missing folder is a success too, so callers that need it on disk must test
    // for it themselves.
    if (info.isDir() || (!create && !info.exists()))
        return path;
    if (info.exists())
        return Problem{
            Problem::Kind::Disk,
            QCoreApplication::translate("filora::ArchiveFolder", "\"%1\" is a file, not a folder.").arg(shown(*path))};
    // One level only: a data folder that has gone away (a network drive) must not be made anew.
    if (::mkdir(QFile::encodeName(*path).constData(), 0777) != 0 && errno != EEXIST)
        return cannotCreate(*path, errno);
    // Resolved again: another program may have put something else there meanwhile.
    Outcome<QString> made = step(parent, name);
    // EEXIST was let through above, so the entry now there may be another program's file.
    if (made && !QFileInfo(*made).isDir())
        return Problem{
            Problem::Kind::Disk,
            QCoreApplication::translate("filora::ArchiveFolder", "\"%1\" is a file, not a folder.").arg(shown(*made))};
    return made;
}

Outcome<QString> ArchiveFolder::pdfFolder(bool create) const
{
    return folder(m_root, QString::fromLatin1(Archive::pdfFolderName), create);
}

Outcome<QString> ArchiveFolder::monthFolder(const QString &location, bool create) const
{
    if (!isPlainName(location))
        return Problem{Problem::Kind::OutsideArchive, notPlainText()};
    // Goes first because mkdir() makes only the last level and needs scanned_files to be there.
    const Outcome<QString> pdfs = pdfFolder(create);
    if (!pdfs)
        return pdfs;
    return folder(*pdfs, location, create);
}

Outcome<QString> ArchiveFolder::storedFile(const QString &location, const QString &fileName, bool createFolder) const
{
    // Both names are tested before monthFolder() runs, so a bad file name leaves no new folder
    // behind.
    if (!isPlainName(location) || !isPlainName(fileName))
        return Problem{Problem::Kind::OutsideArchive, notPlainText()};
    const Outcome<QString> month = monthFolder(location, createFolder);
    if (!month)
        return month;
    // Success does not mean that the file exists: a missing one gives the path where it would be
    // stored.
    return step(*month, fileName);
}

QList<ArchiveFolder::Month> ArchiveFolder::monthFolders() const
{
    QList<Month> folders;
    const Outcome<QString> pdfs = pdfFolder(false);
    if (!pdfs || !QFileInfo(*pdfs).isDir())
        return folders;
    const QStringList names = QDir(*pdfs).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QString &name : names) {
        const Outcome<QString> month = step(*pdfs, name);
        // Entries that lead outside are left out without an error. For a link, the name stays that
        // of the link while the path is its target.
        if (month && QFileInfo(*month).isDir())
            folders << Month{name, *month};
    }
    return folders;
}

} // namespace filora
