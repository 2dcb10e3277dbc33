#include "app/Translations.h"

#include <QCoreApplication>

namespace {

// Every test program runs with the catalogues the program installs for the locale it runs
// under: English plural forms at least.
void installTranslations()
{
    filora::Translations::install();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installTranslations)
