/*
 * Writes a file under a temporary name beside its target and moves it into place once it is known
 * to be whole. The calls run in order: open creates the temporary file, the caller writes through
 * the returned device, finish syncs and checks it, and placeNew or replaceTarget renames it. The
 * device remembers the first system error and the bytes written, and finish judges the write by
 * these. Temporary names record host and process, so that a later run can tell which leftovers
 * belong to a dead process.
 */
#include "core/StagedFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace filora {

namespace {

constexpr QLatin1Char separator('~');
constexpr QLatin1String partSuffix(".part");

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString errnoText(int number)
{
    return QString::fromLocal8Bit(std::strerror(number));
}

// Turns the common error numbers into a plain reason; the rest get the system's own text.
QString writeFailure(const QString &path, int number)
{
    if (number == ENOSPC || number == EDQUOT)
        return QCoreApplication::translate("filora::StagedFile",
                                           "There is not enough space on the disk to write \"%1\".")
            .arg(shown(path));
    if (number == EROFS || number == EACCES || number == EPERM)
        return QCoreApplication::translate(
                   "filora::StagedFile",
                   "\"%1\" cannot be written: the folder is read-only or you may not write to it.")
            .arg(shown(path));
    return QCoreApplication::translate("filora::StagedFile", "\"%1\" could not be written: %2.")
        .arg(shown(path), errnoText(number));
}

// Replacing "~" matters most, as it separates the parts of a temporary name: "my~pc" becomes
// "my_pc". An empty host name would make the temporary name unparsable, hence the fallback.
QString hostName()
{
    QString host = QSysInfo::machineHostName();
    for (QChar &c : host) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char('-');
        if (!plain)
            c = QLatin1Char('_');
    }
    return host.isEmpty() ? QStringLiteral("localhost") : host;
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Moves a file to a name that must not exist yet. The kernel refuses an existing target in
// one step where the file system allows; a hard link does the same on the others.
int renameNoReplace(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // These three mean that the flag or the call is not supported here, so another way is tried.
    // Any other error, EEXIST among them, is the answer.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
    // link fails with EEXIST when the name is taken. On success the file has two names for a
    // moment, until the old one is dropped.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return 0;
    }
    if (errno != EPERM && errno != EOPNOTSUPP)
        return errno;
    // Neither is supported (some network shares): check, then rename.
    struct stat existing{};
    // lstat rather than stat, so that a symbolic link pointing nowhere counts as a taken name too.
    if (::lstat(to.constData(), &existing) == 0)
        return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

} // namespace

FileOwner FileOwner::self()
{
    // The host is worked out once per process; the process number is asked for on each call.
    static const QString host = hostName();
    return FileOwner{host, static_cast<qint64>(::getpid())};
}

bool FileOwner::isDeadHere() const
{
    // A process number means nothing on another host, so such an owner is never called dead. To
    // kill, zero or a negative number would mean a group of processes.
    if (host != self().host || pid <= 0)
        return false;
    // Signal 0 is not delivered; it only tests for the process. EPERM means it exists under
    // another user, so only ESRCH counts as dead.
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

QString stagingName(const QString &fileName, const FileOwner &owner)
{
    return fileName + separator + owner.host + separator + QString::number(owner.pid) + partSuffix;
}

// Parses from the end, because the file name itself may contain "~". For "scan.pdf~nas~42.part"
// the stem is "scan.pdf~nas~42", with pidAt 12 and hostAt 8, which gives host "nas" and process
// 42.
std::optional<FileOwner> ownerOfStagingName(const QString &fileName)
{
    if (!fileName.endsWith(partSuffix))
        return std::nullopt;
    const QString stem = fileName.chopped(partSuffix.size());
    const qsizetype pidAt = stem.lastIndexOf(separator);
    // Zero is refused as well: the next search would then start at -1, which Qt takes as the last
    // character.
    if (pidAt <= 0)
        return std::nullopt;
    const qsizetype hostAt = stem.lastIndexOf(separator, pidAt - 1);
    // Refuses an empty file name or an empty host.
    if (hostAt <= 0 || hostAt + 1 == pidAt)
        return std::nullopt;
    bool number = false;
    const qint64 pid = stem.mid(pidAt + 1).toLongLong(&number);
    if (!number || pid <= 0)
        return std::nullopt;
    return FileOwner{stem.mid(hostAt + 1, pidAt - hostAt - 1), pid};
}

// Reports nothing: by the time it is called here the rename has already happened, and a failed
// sync does not undo it.
void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

int moveNoReplace(const QString &from, const QString &to)
{
    return renameNoReplace(QFile::encodeName(from), QFile::encodeName(to));
}

int removeStagedFilesOfDeadOwners(const QString &folder)
{
    int removed = 0;
    // Hidden files are included because a target starting with a dot gives a temporary name that
    // does too.
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &file : files) {
        const std::optional<FileOwner> owner = ownerOfStagingName(file.fileName());
        if (owner && owner->isDeadHere() && QFile::remove(file.filePath()))
            ++removed;
    }
    return removed;
}

// The temporary file shares the target's folder, and so normally its file system, which a rename
// needs.
StagedFile::StagedFile(QString target)
    : m_target(std::move(target))
{
    const QFileInfo info(m_target);
    m_staged = info.dir().filePath(stagingName(info.fileName()));
}

StagedFile::~StagedFile()
{
    m_file.close();
    if (!m_placed && !m_staged.isEmpty())
        QFile::remove(m_staged);
}

bool StagedFile::Device::create(const QString &path)
{
    // O_EXCL makes the call fail rather than open a file or link that already has this name.
    m_fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (m_fd < 0) {
        m_errno = errno;
        return false;
    }
    return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

// Runs twice in a normal life, from finish and from the destructor; resetting m_fd keeps the
// descriptor from being closed again. An error of close is kept only if no earlier one was.
void StagedFile::Device::close()
{
    if (m_fd >= 0) {
        if (::close(m_fd) != 0 && m_errno == 0)
            m_errno = errno;
        m_fd = -1;
    }
    if (isOpen())
        QIODevice::close();
}

// Loops because the system may take fewer bytes than offered. If 60 of 100 bytes go through and
// the disk is then full, it returns 60 and m_errno holds ENOSPC, so finish fails even if the
// caller ignored the short count.
qint64 StagedFile::Device::writeData(const char *data, qint64 length)
{
    qint64 done = 0;
    while (done < length) {
        const ssize_t wrote = ::write(m_fd, data + done, static_cast<size_t>(length - done));
        if (wrote < 0) {
            if (errno == EINTR)
                continue;
            m_errno = errno;
            setErrorString(errnoText(m_errno));
            return done > 0 ? done : -1;
        }
        done += wrote;
        m_written += wrote;
    }
    return done;
}

QIODevice *StagedFile::open(QString *error)
{
    QFile::remove(m_staged); // a file of a process that had this number before
    if (!m_file.create(m_staged)) {
        // Named after the target: the temporary name means nothing to the user.
        setError(error, writeFailure(m_target, m_file.failure()));
        return nullptr;
    }
    return &m_file;
}

// Each step runs only while no error is known, so the first one is reported. fsync and fstat need
// the descriptor and come before the close, whose own failure is then picked up from the device.
bool StagedFile::finish(QString *error)
{
    if (!m_file.isOpen()) {
        setError(error,
                 QCoreApplication::translate("filora::StagedFile", "\"%1\" was not written.").arg(shown(m_target)));
        return false;
    }
    const qint64 written = m_file.written();
    int number = m_file.failure();
    struct stat status{};
    if (number == 0 && ::fsync(m_file.descriptor()) != 0)
        number = errno;
    if (number == 0 && ::fstat(m_file.descriptor(), &status) != 0)
        number = errno;
    m_file.close();
    if (number == 0)
        number = m_file.failure();
    if (number != 0) {
        setError(error, writeFailure(m_target, number));
        return false;
    }
    if (status.st_size != written) {
        setError(error,
                 QCoreApplication::translate("filora::StagedFile",
                                             "\"%1\" could not be written completely (%2 of %3 bytes).")
                     .arg(shown(m_target))
                     .arg(static_cast<qint64>(status.st_size))
                     .arg(written));
        return false;
    }
    m_finished = true;
    return true;
}

void StagedFile::retarget(QString target)
{
    // The temporary file keeps the name derived from the first target; only the destination
    // changes.
    if (!m_placed)
        m_target = std::move(target);
}

bool StagedFile::placeNew(QString *error)
{
    if (!m_finished) {
        setError(error,
                 QCoreApplication::translate("filora::StagedFile", "\"%1\" was not written completely.")
                     .arg(shown(m_target)));
        return false;
    }
    const int number = renameNoReplace(QFile::encodeName(m_staged), QFile::encodeName(m_target));
    if (number == EEXIST) {
        setError(error,
                 QCoreApplication::translate("filora::StagedFile", "\"%1\" already exists.").arg(shown(m_target)));
        return false;
    }
    if (number != 0) {
        setError(error, writeFailure(m_target, number));
        return false;
    }
    // From here the destructor leaves the temporary path alone.
    m_placed = true;
    syncFolder(QFileInfo(m_target).absolutePath());
    return true;
}

bool StagedFile::replaceTarget(QString *error)
{
    if (!m_finished) {
        setError(error,
                 QCoreApplication::translate("filora::StagedFile", "\"%1\" was not written completely.")
                     .arg(shown(m_target)));
        return false;
    }
    if (::rename(QFile::encodeName(m_staged).constData(), QFile::encodeName(m_target).constData()) != 0) {
        setError(error, writeFailure(m_target, errno));
        return false;
    }
    m_placed = true;
    syncFolder(QFileInfo(m_target).absolutePath());
    return true;
}

bool writeFileSafely(const QString &target, const std::function<bool(QIODevice &, QString *)> &produce, QString *error)
{
    StagedFile file(target);
    QIODevice *device = file.open(error);
    if (!device)
        return false;
    QString produceError;
    const bool produced = produce(*device, &produceError);
    // A failed write of the device itself is the better reason: it names the disk's trouble.
    if (!file.finish(error))
        return false;
    if (!produced) {
        setError(
            error,
            produceError.isEmpty()
                ? QCoreApplication::translate("filora::StagedFile", "\"%1\" could not be written.").arg(shown(target))
                : produceError);
        return false;
    }
    return file.replaceTarget(error);
}

// Reads up to 1 MiB at a time: a file of 2.5 MiB takes three reads with data and a fourth that
// returns 0 and ends the loop. A short write counts as a failure. The digest is fed before the
// write, so it matches the copy only when this returns true.
bool copyInto(const QString &source, QIODevice &device, QString *error, QCryptographicHash *digest)
{
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly)) {
        setError(error,
                 QCoreApplication::translate("filora::StagedFile", "\"%1\" cannot be read: %2.")
                     .arg(shown(source), input.errorString()));
        return false;
    }
    constexpr qint64 chunk = 1 << 20;
    QByteArray buffer(chunk, Qt::Uninitialized);
    for (;;) {
        const qint64 got = input.read(buffer.data(), chunk);
        if (got < 0) {
            setError(error,
                     QCoreApplication::translate("filora::StagedFile", "\"%1\" cannot be read: %2.")
                         .arg(shown(source), input.errorString()));
            return false;
        }
        if (got == 0)
            return true;
        if (digest)
            digest->addData(QByteArrayView(buffer.constData(), got));
        if (device.write(buffer.constData(), got) != got) {
            setError(error, QStringLiteral("Copying \"%1\" failed: %2.").arg(shown(source), device.errorString()));
            return false;
        }
    }
}

} // namespace filora
