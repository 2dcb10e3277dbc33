/*
 * Gives each dialog a PDF path that nothing else uses, and sorts out the files that dead programs
 * left under such names. The name carries host, process id and a number counted within the
 * process, so the owner can later be read back from the name alone. Constructing makes only the
 * path, destroying deletes whatever lies there, and recoverAbandoned saves scans whose owner died
 * before its destructor could run.
 */
#include "archive/WorkingPdf.h"

#include "core/StagedFile.h"

#include <QAtomicInteger>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace filora {

namespace {

const QString prefix = QStringLiteral("current_scan~");
const QString suffix = QStringLiteral(".pdf");
// Shared by every WorkingPdf of the process; atomic, so two made at once on different threads
// still get different numbers.
QAtomicInteger<quint64> g_number;

// Moves a dead program's scan into `recovered` under the first free name; empty when it stays.
QString keepScan(const QFileInfo &file, const QString &recovered)
{
    if (!QDir().mkpath(recovered))
        return {};
    const QString stem = QStringLiteral("scan ") + file.lastModified().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    for (int number = 1;; ++number) {
        const QString name = number == 1 ? stem + suffix
                                         : stem + QStringLiteral(" (") + QString::number(number) + QLatin1Char(')') + suffix;
        const QString target = QDir(recovered).filePath(name);
        const int failure = moveNoReplace(file.filePath(), target);
        if (failure == 0)
            return target;
        // Only a taken name is worth another number. Any other failure would most likely return
        // for each name and keep the loop going without end.
        if (failure != EEXIST)
            return {};
    }
}

// The owner a working PDF's name records; none for any other name.
std::optional<FileOwner> ownerOf(const QString &fileName)
{
    if (!fileName.startsWith(prefix) || !fileName.endsWith(suffix))
        return std::nullopt;
    // "current_scan~desk~4711~3.pdf" gives "desk", "4711" and "3"; a name with more or fewer parts
    // counts as nobody's.
    const QStringList parts = fileName.mid(prefix.size()).chopped(suffix.size()).split(QLatin1Char('~'));
    if (parts.size() != 3 || parts.at(0).isEmpty())
        return std::nullopt;
    bool pidNumber = false;
    bool countNumber = false;
    const qint64 pid = parts.at(1).toLongLong(&pidNumber);
    parts.at(2).toULongLong(&countNumber);
    if (!pidNumber || !countNumber || pid <= 0)
        return std::nullopt;
    return FileOwner{parts.at(0), pid};
}

} // namespace

WorkingPdf::WorkingPdf(const QString &folder)
{
    const FileOwner self = FileOwner::self();
    m_path = QDir(folder).filePath(prefix + self.host + QLatin1Char('~') + QString::number(self.pid) + QLatin1Char('~')
                                   + QString::number(g_number.fetchAndAddRelaxed(1) + 1) + suffix);
}

WorkingPdf::~WorkingPdf()
{
    remove();
}

bool WorkingPdf::exists() const
{
    return QFileInfo::exists(m_path);
}

bool WorkingPdf::remove()
{
    // A file that was never written, or is gone already, counts as removed, so calling this again
    // before the destructor does no harm.
    return !QFileInfo(m_path).exists() || QFile::remove(m_path);
}

QString WorkingPdf::recoveredFolder(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("Recovered scans"));
}

QStringList WorkingPdf::recoverAbandoned(const QString &folder)
{
    QStringList kept;
    const QFileInfoList files
        = QDir(folder).entryInfoList({prefix + QStringLiteral("*") + suffix}, QDir::Files | QDir::Hidden);
    for (const QFileInfo &file : files) {
        const std::optional<FileOwner> owner = ownerOf(file.fileName());
        // A name that tells no owner is left alone too, since nothing shows that its program has
        // ended.
        if (!owner || !owner->isDeadHere())
            continue;
        if (file.size() == 0) {
            QFile::remove(file.filePath());
            continue;
        }
        // A scan that cannot move stays where it is, for the next start to try again.
        if (const QString target = keepScan(file, recoveredFolder(folder)); !target.isEmpty())
            kept << target;
    }
    if (!kept.isEmpty()) {
        // A move changes the entries of both folders, so both are synced, once after all moves and
        // not per file.
        syncFolder(recoveredFolder(folder));
        syncFolder(folder);
    }
    return kept;
}

} // namespace filora
