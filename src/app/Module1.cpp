/*
 * Prepares the state shared through program() and chooses the first window: the main window, or
 * the dialog that asks for a data folder. Main loads the preferences before it calls
 * open_database, which reads the stored folder from them and leaves either an open database in
 * p.db or a text in p.db_error_text. Everything runs inside guarded, so a failure on the way ends
 * up there.
 */
#include "app/Module1.h"

#include "core/CrashGuard.h"
#include "core/Failure.h"
#include "core/Guard.h"
#include "store/Database.h"
#include "ui/common/Messages.h"
#include "ui/common/Program.h"
#include "ui/common/Shell.h"
#include "ui/common/Windows.h"

#include <QDir>
#include <QFileInfo>

namespace filora {

namespace {
constexpr auto module = "Module1";

QString cannotFindText(const Program &p)
{
    return p.product_name
        + QStringLiteral(" cannot find or open your database file. If the file resides on a network drive please "
                         "ensure that you are connected to that network drive.");
}
} // namespace

void Main()
{
    guarded(module, "Main", [] {
        Program &p = program();
        crashGuard::install();
        p.product_name = QStringLiteral("Filora");
        p.app_data_folder = SpecialFolder(commonAppData) + QStringLiteral("/Brenlow");
        // The system's data folder itself may be missing for a new user, so the whole path is made.
        if (!QFileInfo(p.app_data_folder).isDir() && !QDir().mkpath(p.app_data_folder))
            fail(75, QStringLiteral("Path/File access error"), QStringLiteral("Main"));
        p.prefs.reset();
        if (QFileInfo(p.preferencesPath()).isFile()) {
            p.prefs.load(p.preferencesPath());
        } else {
            p.prefs.setRootName(QLatin1String(PreferencesFile::rootName));
            save_localXML();
        }
        if (open_database()) {
            p.windows->showMainWindow();
            return;
        }
        // An empty text means that no folder is stored and open_database has already shown the
        // dialog, so it is not shown a second time.
        if (!p.db_error_text.isEmpty()) {
            p.messages->show(nullptr, Messages::Icon::None, p.product_name, p.db_error_text, Messages::Buttons::Ok);
            p.windows->showLocateDatabase();
        }
    });
}

bool open_database()
{
    Program &p = program();
    p.db_error_text.clear();
    try {
        p.data_folder = p.prefs.root().findOrAddChild(QStringLiteral("dblocation")).text();
        if (p.data_folder.isEmpty()) {
            p.windows->showLocateDatabase();
            return false;
        }
        const QString path = QDir(p.data_folder).filePath(QStringLiteral("db.mdb"));
        if (!QFileInfo(path).isFile()) {
            p.db_error_text = cannotFindText(p);
            return false;
        }
        // Opened in a local first: when open throws, p.db still holds what it held before.
        auto db = std::make_unique<Database>();
        db->open(path);
        p.db = std::move(db);
        return true;
    } catch (const Failure &f) {
        // A file that is there but cannot be opened gets the same text as a missing one. Other
        // failures read like "Error 75: Path/File access error".
        p.db_error_text = f.number() == Database::cannotOpenNumber
            ? cannotFindText(p)
            : QStringLiteral("Error ") + QString::number(f.number()) + QStringLiteral(": ") + f.description();
        return false;
    }
}

} // namespace filora
