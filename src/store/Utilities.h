#pragma once

#include <QString>

namespace filora {

class Database;
class PreferencesFile;

// A record number never handed out before, for a new document or tag. Drawn from the counter
// row of table comp in one write transaction, so two programs on one data folder never get
// the same number.
qint32 getNewLink(Database &db);

// Stores a new tag under a new record number and returns that number.
qint32 addTag(Database &db, const QString &description);

// One setting of one window, kept in the preferences as element window + setting.
void set_FormSettings(PreferencesFile &prefs, const QString &window, const QString &setting, const QString &value);
// The stored value; reading a setting never stored leaves its empty element behind.
QString get_FormSettings(PreferencesFile &prefs, const QString &window, const QString &setting);

// Writes the whole preferences document to its file. A file that cannot be written is not reported.
void save_localXML(const PreferencesFile &prefs, const QString &path);

} // namespace filora
