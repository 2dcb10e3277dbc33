#pragma once

#include "settings/PrefsElement.h"

#include <QDomDocument>
#include <QString>

namespace filora {

// The in-memory preferences document and the file it is read from and written to.
class PreferencesFile
{
public:
    static constexpr auto rootName = "Filora";
    static constexpr auto fileName = "Filora_Preferences.xml";

    // Empties the document.
    void reset();
    // Reads the file. A file that is missing, empty, damaged or has another root element
    // leaves the document empty; the result says whether the file was taken.
    bool load(const QString &path);
    // Writes the whole document atomically: a failed write leaves the earlier file intact.
    bool save(const QString &path) const;

    // Names the root element, creating it in an empty document.
    void setRootName(const QString &name);
    // The root element, created with the name "Filora" when the document is empty.
    PrefsElement root();

    QString toString() const { return m_document.toString(2); }

private:
    QDomDocument m_document;
};

} // namespace filora
