/*
 * Sets up a temporary world for one test by changing process-wide state: two environment
 * variables, the error report sink and the default locale. The data folder methods then store a
 * folder in the settings and keep its open archive, which archive() hands out by reference.
 */
#include "support/Fixture.h"

#include "archive/Archive.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>

namespace filora::test {

namespace {
QString ownFolderIn(const QString &root)
{
    return QDir(root).filePath(QStringLiteral("xdg/Brenlow"));
}
} // namespace

// m_dir is declared first, so its path exists when settings is built from it.
Fixture::Fixture()
    : settings(ownFolderIn(m_dir.path()))
{
    qputenv("XDG_DATA_HOME", QDir(m_dir.path()).filePath(QStringLiteral("xdg")).toLocal8Bit());
    // Rendered pages are kept apart from the user's own cache too.
    qputenv("XDG_CACHE_HOME", QDir(m_dir.path()).filePath(QStringLiteral("cache")).toLocal8Bit());
    QDir().mkpath(ownFolder());
    errorReport::setSink(&sink);
    // Dates as an American user sees them ("06/18/2026"), whatever the machine's locale; a test
    // of another locale sets its own.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

Fixture::~Fixture()
{
    // Closed by hand before the sink goes, so that anything reported while closing is still
    // recorded; as a plain member it would close only after this body.
    m_archive.reset();
    errorReport::setSink(nullptr);
}

QString Fixture::ownFolder() const
{
    return ownFolderIn(m_dir.path());
}

QString Fixture::templatePath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/dbm.mdb");
}

Archive &Fixture::makeDataFolder(const QString &name)
{
    const QString folder = QDir(m_dir.path()).filePath(name);
    QDir().mkpath(folder);
    const Outcome<void> created = Archive::create(folder, templatePath());
    if (!created)
        qFatal("cannot make the data folder %s: %s", qPrintable(folder), qPrintable(created.problem().message));
    return openDataFolder(folder);
}

Archive &Fixture::openDataFolder(const QString &folder)
{
    settings.setDataFolder(folder);
    // The new archive is opened before the one held until now is destroyed; references to the
    // former one dangle from here on.
    m_archive = Archive::open(folder);
    return *m_archive;
}

void Fixture::closeArchive()
{
    // archive() must not be called after this until a data folder is opened again.
    m_archive.reset();
}

QString Fixture::preferencesFileText() const
{
    QFile file(settings.path());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace filora::test
