/*
 * Keeps the old version of a PDF reachable through a hard link while a new one takes its name. The
 * constructor makes the link, swapped() and committed() record how far the replacement got, and
 * the destructor goes by those flags to remove the link or rename it back. keepBoth() switches the
 * destructor off and tries to give the old file a lasting name. Links that a dead process left are
 * recognised by their name and settled by settleAbandoned().
 */
#include "archive/ReplacedFile.h"

#include "core/FileDigest.h"
#include "core/StagedFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace filora {

namespace {

const QString keptSuffix = QStringLiteral(".old");

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The name a second link was made for: its staging name without the owner's part.
QString keptName(const QString &fileName, const FileOwner &owner)
{
    // Staging an empty name gives the owner's part alone, and its length is what is cut from the
    // end.
    return fileName.chopped(stagingName(QString(), owner).size());
}

bool sameBytes(const QString &one, const QString &other)
{
    // An empty hash means that the file could not be hashed; without this test two unreadable
    // files would pass as equal.
    const QByteArray hash = fileSha256(one);
    return !hash.isEmpty() && hash == fileSha256(other);
}

} // namespace

ReplacedFile::ReplacedFile(QString target)
    : m_target(std::move(target))
{
    const QFileInfo info(m_target);
    // In the PDF's own folder, as neither a hard link nor a rename crosses file systems.
    m_backup = info.dir().filePath(stagingName(info.fileName() + keptSuffix));
    m_existed = info.exists();
    QFile::remove(m_backup); // a file of a process that had this number before
    // The error is only noted here, so the caller has to ask unkept() before it swaps the new file
    // in.
    if (m_existed && ::link(QFile::encodeName(m_target).constData(), QFile::encodeName(m_backup).constData()) != 0)
        m_linkError = errno;
}

ReplacedFile::~ReplacedFile()
{
    if (m_keptBoth)
        return;
    if (m_committed || !m_swapped) {
        if (m_existed && !m_linkError)
            QFile::remove(m_backup);
    } else if (m_existed) {
        // The rename replaces the new file in one step, so the name is never without a PDF in
        // between.
        if (::rename(QFile::encodeName(m_backup).constData(), QFile::encodeName(m_target).constData()) != 0)
            qCritical("The replaced PDF %s could not be put back and is kept as %s: %s", qPrintable(shown(m_target)),
                      qPrintable(shown(m_backup)), std::strerror(errno));
    } else {
        QFile::remove(m_target);
    }
}

QString ReplacedFile::keepBoth()
{
    m_keptBoth = true;
    if (!m_existed || m_linkError)
        return {};
    const QString kept = keepAsItWas(m_backup, m_target);
    return kept.isEmpty() ? m_backup : kept;
}

bool ReplacedFile::isKept(const QString &fileName)
{
    const std::optional<FileOwner> owner = ownerOfStagingName(fileName);
    return owner && keptName(fileName, *owner).endsWith(QLatin1String(".pdf") + keptSuffix, Qt::CaseInsensitive);
}

bool ReplacedFile::settleAbandoned(const QString &kept)
{
    const QFileInfo info(kept);
    if (!isKept(info.fileName()))
        return false;
    // Cut twice, first the owner's part and then the suffix: "bill.pdf.old" gives "bill.pdf".
    const QString target =
        info.dir().filePath(keptName(info.fileName(), *ownerOfStagingName(info.fileName())).chopped(keptSuffix.size()));
    struct stat keptStatus{};
    struct stat targetStatus{};
    if (::stat(QFile::encodeName(kept).constData(), &keptStatus) != 0)
        return false;
    if (::stat(QFile::encodeName(target).constData(), &targetStatus) != 0) {
        // Moved back unless the name is taken after all (a dangling link); otherwise left for a later start.
        if (errno == ENOENT && moveNoReplace(kept, target) == EEXIST)
            keepAsItWas(kept, target);
        return false;
    }
    // With the same device and inode both names lead to one file, and removing one loses nothing.
    // Otherwise the sizes are compared first, which spares hashing files that must differ.
    const bool sameFile = keptStatus.st_dev == targetStatus.st_dev && keptStatus.st_ino == targetStatus.st_ino;
    if (sameFile || (keptStatus.st_size == targetStatus.st_size && sameBytes(kept, target)))
        return QFile::remove(kept);
    keepAsItWas(kept, target);
    return false;
}

QString ReplacedFile::keepAsItWas(const QString &old, const QString &target)
{
    const QFileInfo info(target);
    // A name taken is passed over; any other failure is tried once more under the next name.
    int failures = 0;
    // For "bill.pdf" the names tried are "bill_as_it_was.pdf", "bill_as_it_was_2.pdf" and so on.
    for (int number = 1;; ++number) {
        const QString kept = info.dir().filePath(
            info.completeBaseName() + QStringLiteral("_as_it_was")
            + (number > 1 ? QLatin1Char('_') + QString::number(number) : QString()) + QLatin1Char('.') + info.suffix());
        const int error = moveNoReplace(old, kept);
        if (error == 0)
            return kept;
        if (error != EEXIST && ++failures == 2) {
            qCritical("The replaced PDF %s cannot be kept as %s and stays as %s: %s", qPrintable(shown(target)),
                      qPrintable(shown(kept)), qPrintable(shown(old)), std::strerror(error));
            return {};
        }
    }
}

std::optional<Problem> ReplacedFile::unkept() const
{
    // Also none when there was no old file, as no link was tried then.
    if (!m_linkError)
        return std::nullopt;
    const QString reason = QString::fromLocal8Bit(std::strerror(m_linkError));
    return Problem{Problem::Kind::Disk,
                   QCoreApplication::translate("filora::ReplacedFile",
                                               "\"%1\" cannot be replaced: no copy of it can be kept meanwhile (%2).")
                       .arg(shown(m_target), reason)};
}

} // namespace filora
