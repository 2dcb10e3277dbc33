#include "support/Fixture.h"

#include "ui/common/Program.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

namespace filora::test {

Fixture::Fixture()
{
    qputenv("XDG_DATA_HOME", QDir(m_dir.path()).filePath(QStringLiteral("xdg")).toLocal8Bit());
    Program &p = program();
    p = Program();
    p.messages = &messages;
    p.desktop = &desktop;
    p.folderPicker = &picker;
    p.windows = &windows;
    errorReport::setSink(&sink);
    p.app_data_folder = QDir(m_dir.path()).filePath(QStringLiteral("xdg/Brenlow"));
    QDir().mkpath(p.app_data_folder);
    p.prefs.reset();
    p.prefs.setRootName(QStringLiteral("Filora"));
}

Fixture::~Fixture()
{
    program() = Program();
    errorReport::setSink(nullptr);
}

QString Fixture::templatePath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/dbm.mdb");
}

QString Fixture::makeDataFolder(const QString &name)
{
    const QString folder = QDir(m_dir.path()).filePath(name);
    QDir().mkpath(folder);
    const QString db = QDir(folder).filePath(QStringLiteral("db.mdb"));
    if (!QFile::copy(templatePath(), db))
        qFatal("cannot copy the template database to %s", qPrintable(db));
    QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    Program &p = program();
    p.prefs.root().setChildText(QStringLiteral("dblocation"), folder);
    p.data_folder = folder;
    p.db = std::make_unique<Database>();
    p.db->open(db);
    return folder;
}

QString Fixture::preferencesFileText() const
{
    QFile file(program().preferencesPath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace filora::test
