#include "archive/ReplacedFile.h"

#include "core/StagedFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace filora {

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

ReplacedFile::ReplacedFile(QString target)
    : m_target(std::move(target))
{
    const QFileInfo info(m_target);
    m_backup = info.dir().filePath(stagingName(info.fileName() + QStringLiteral(".old")));
    m_existed = info.exists();
    QFile::remove(m_backup); // a file of a process that had this number before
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
    const QFileInfo target(m_target);
    // A name taken is passed over; any other failure is tried once more under the next name.
    int failures = 0;
    for (int number = 1;; ++number) {
        const QString kept = target.dir().filePath(
            target.completeBaseName() + QStringLiteral("_as_it_was")
            + (number > 1 ? QLatin1Char('_') + QString::number(number) : QString()) + QLatin1Char('.') + target.suffix());
        const int error = moveNoReplace(m_backup, kept);
        if (error == 0)
            return kept;
        if (error != EEXIST && ++failures == 2) {
            qCritical("The replaced PDF %s cannot be kept as %s and stays as %s: %s", qPrintable(shown(m_target)),
                      qPrintable(shown(kept)), qPrintable(shown(m_backup)), std::strerror(error));
            return m_backup;
        }
    }
}

std::optional<Problem> ReplacedFile::unkept() const
{
    if (!m_linkError)
        return std::nullopt;
    const QString reason = QString::fromLocal8Bit(std::strerror(m_linkError));
    return Problem{Problem::Kind::Disk,
                   QCoreApplication::translate("filora::ReplacedFile",
                                               "\"%1\" cannot be replaced: no copy of it can be kept meanwhile (%2).")
                       .arg(shown(m_target), reason)};
}

} // namespace filora
