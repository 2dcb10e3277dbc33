/*
 * Builds the single program-wide state on the first call of program() and derives from it the open
 * database, the preferences path, web addresses and the template database's path.
 */
#include "ui/common/Program.h"

#include "core/Failure.h"
#include "store/Utilities.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace filora {

Program &program()
{
    static Program state;
    return state;
}

Database &Program::database()
{
    // Before a database is open the caller gets failure 91 here, not a null dereference.
    if (!db)
        fail(91, QStringLiteral("Object variable or With block variable not set"), QStringLiteral("Program"));
    return *db;
}

QString Program::preferencesPath() const
{
    return app_data_folder + QLatin1Char('/') + QLatin1String(PreferencesFile::fileName);
}

QUrl Program::webPage(const QString &path)
{
    QString host = prefs.root().childText(QStringLiteral("helphost")).trimmed();
    if (host.isEmpty())
        host = QLatin1String(defaultHelpHost);
    // Host and path are joined without a separator, so path must begin with a slash and the host
    // must not end in one.
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    // A host typed without its scheme ("filora.example.org") still makes a web address.
    if (!host.contains(QStringLiteral("://")))
        host.prepend(QStringLiteral("https://"));
    return QUrl(host + path);
}

QString Program::templateDatabase() const
{
    if (!template_database_override.isEmpty())
        return template_database_override;
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/dbm.mdb");
    if (QFileInfo(beside).isFile())
        return beside;
    const QString shared =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/filora/dbm.mdb"));
    // With neither file present the path beside the executable comes back, so the result may name
    // a missing file.
    return QFileInfo(shared).isFile() ? shared : beside;
}

void save_localXML()
{
    save_localXML(program().prefs, program().preferencesPath());
}

} // namespace filora
