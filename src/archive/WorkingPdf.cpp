#include "archive/WorkingPdf.h"

#include "core/StagedFile.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace filora {

namespace {

const QString prefix = QStringLiteral("current_scan~");
const QString suffix = QStringLiteral(".pdf");
QAtomicInteger<quint64> g_number;

// The owner a working PDF's name records; none for any other name.
std::optional<FileOwner> ownerOf(const QString &fileName)
{
    if (!fileName.startsWith(prefix) || !fileName.endsWith(suffix))
        return std::nullopt;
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
    return !QFileInfo(m_path).exists() || QFile::remove(m_path);
}

int WorkingPdf::removeAbandoned(const QString &folder)
{
    int removed = 0;
    const QFileInfoList files
        = QDir(folder).entryInfoList({prefix + QStringLiteral("*") + suffix}, QDir::Files | QDir::Hidden);
    for (const QFileInfo &file : files) {
        const std::optional<FileOwner> owner = ownerOf(file.fileName());
        if (owner && owner->isDeadHere() && QFile::remove(file.filePath()))
            ++removed;
    }
    return removed;
}

} // namespace filora
