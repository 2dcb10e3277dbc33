/*
 * Hands out record numbers, stores tags under them, and keeps window settings in the preferences.
 * Each function runs its body through guarded() under its own name.
 */
#include "store/Utilities.h"

#include "core/Failure.h"
#include "core/Guard.h"
#include "settings/PreferencesFile.h"
#include "store/Database.h"
#include "store/Recordset.h"

#include <limits>

namespace filora {

namespace {
constexpr auto module = "Utilities";
}

qint32 getNewLink(Database &db)
{
    return guarded(module, "getNewLink", [&] {
        Database::Transaction transaction(db);
        Recordset counter = db.openRecordset(sql::readCounter);
        if (counter.eof())
            fail(Database::noCurrentRecordNumber, QStringLiteral("No current record."), QStringLiteral("getNewLink"));
        const qint64 link = counter.field(QStringLiteral("newlink")).toLongLong();
        // A null or unreadable counter converts to 0 and fails here. The highest number given out
        // is 2147483646: the counter then holds 2147483647, and the next call fails before
        // changing it.
        if (link < 1 || link >= std::numeric_limits<qint32>::max())
            fail(6, QStringLiteral("Overflow"), QStringLiteral("getNewLink"));
        db.execute(sql::advanceCounter, {link + 1});
        transaction.commit();
        return static_cast<qint32>(link);
    });
}

qint32 addTag(Database &db, const QString &description)
{
    return guarded(module, "addTag", [&] {
        // getNewLink() commits before the insert starts, so a failed insert leaves a gap in the
        // numbers.
        const qint32 link = getNewLink(db);
        db.execute(sql::insertTag, {link, description});
        return link;
    });
}

void set_FormSettings(PreferencesFile &prefs, const QString &window, const QString &setting, const QString &value)
{
    // The names join without a separator, "main" and "Width" giving mainWidth, just as
    // get_FormSettings() joins them.
    guarded(module, "set_FormSettings", [&] { prefs.root().setChildText(window + setting, value); });
}

QString get_FormSettings(PreferencesFile &prefs, const QString &window, const QString &setting)
{
    return guarded(module, "get_FormSettings", [&] { return prefs.root().findOrAddChild(window + setting).text(); });
}

void save_localXML(const PreferencesFile &prefs, const QString &path)
{
    guarded(module, "save_localXML", [&] { prefs.save(path); });
}

} // namespace filora
