#include "app/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace filora
{

namespace
{

// The translators this class installed, told apart from any other by their name.
constexpr auto installedName = "filoraTranslator";

// Installs the catalogue `name` for `locale` from the first folder that has one; false when none has.
bool installFirst(const QLocale &locale, const QString &name, const QStringList &folders)
{
    for (const QString &folder : folders) {
        auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
        if (!translator->load(locale, name, QStringLiteral("_"), folder))
            continue;
        translator->setObjectName(QLatin1String(installedName));
        QCoreApplication::installTranslator(translator.release());
        return true;
    }
    return false;
}

} // namespace

QString Translations::installedFolder()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/filora/translations"));
}

void Translations::install(const QLocale &locale)
{
    QCoreApplication *app = QCoreApplication::instance();
    for (QTranslator *earlier :
         app->findChildren<QTranslator *>(QLatin1String(installedName), Qt::FindDirectChildrenOnly)) {
        QCoreApplication::removeTranslator(earlier);
        delete earlier;
    }
    const QStringList own{installedFolder(), QStringLiteral(":/translations")};
    // A translator installed later is asked first: English plurals stay beneath every language.
    installFirst(QLocale(QLocale::English), QStringLiteral("filora"), own);
    installFirst(locale, QStringLiteral("qtbase"), {QLibraryInfo::path(QLibraryInfo::TranslationsPath)});
    installFirst(locale, QStringLiteral("filora"), own);
}

} // namespace filora
