/*
 * Mounts a tmpfs of fixed size over a temporary directory and unmounts it on destruction.
 * m_mounted, set once in the constructor, decides whether the remount and the unmount are tried.
 * Filling and freeing the disk meet at one filler file in its root, whose path both take from
 * fillerPath.
 */
#include "support/SmallDisk.h"

#include <QByteArray>
#include <QFile>

#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace filora::test {

namespace {
QString fillerPath(const QString &root)
{
    return root + QStringLiteral("/.filler");
}
} // namespace

SmallDisk::SmallDisk(qint64 kibibytes)
{
    if (::geteuid() != 0 || !m_dir.isValid())
        return;
    const QByteArray options = "size=" + QByteArray::number(kibibytes) + "k,mode=0777";
    m_mounted = ::mount("filora-test", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, options.constData()) == 0;
}

SmallDisk::~SmallDisk()
{
    // Runs before m_dir is destroyed, so QTemporaryDir finds the bare directory again; MNT_DETACH
    // lets the unmount succeed while files are still open.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

bool SmallDisk::setReadOnly(bool readOnly)
{
    const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
    return m_mounted
        && ::mount("filora-test", QFile::encodeName(m_dir.path()).constData(), "tmpfs", flags, nullptr) == 0;
}

void SmallDisk::fill(qint64 leave)
{
    struct statvfs status{};
    if (::statvfs(QFile::encodeName(m_dir.path()).constData(), &status) != 0)
        return;
    const qint64 free = static_cast<qint64>(status.f_bavail) * static_cast<qint64>(status.f_frsize);
    QFile filler(fillerPath(m_dir.path()));
    if (!filler.open(QIODevice::Append))
        return;
    const qint64 take = free - leave;
    if (take > 0) {
        // Writes at most 1 MiB at a time; the flush makes a full disk show at once instead of
        // staying in QFile's buffer.
        const QByteArray block(static_cast<int>(std::min<qint64>(take, 1 << 20)), 'x');
        for (qint64 done = 0; done < take;) {
            const qint64 wrote = filler.write(block.constData(), std::min<qint64>(block.size(), take - done));
            if (wrote <= 0 || !filler.flush())
                break;
            done += wrote;
        }
    }
    filler.close();
}

void SmallDisk::unfill()
{
    QFile::remove(fillerPath(m_dir.path()));
}

} // namespace filora::test
