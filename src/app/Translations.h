#pragma once

#include <QLocale>
#include <QString>

namespace filora
{

// The program's texts in the user's language. English is the language of the sources; its own
// catalogue holds only the plural forms ("1 page", "3 pages"), and is always installed beneath
// the catalogue of the locale's language.
class Translations
{
public:
    // Replaces the catalogues installed before with those for `locale`: the program's own, from
    // share/filora/translations beside the program or else the embedded ones, and Qt's own
    // (its dialogs' buttons) from Qt's translations folder.
    static void install(const QLocale &locale = QLocale());
    // The folder an installed program keeps its catalogues in.
    static QString installedFolder();
};

} // namespace filora
