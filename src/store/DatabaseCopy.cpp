/*
 * Copies an open SQLite database into a new file: the pages go over through sqlite3_backup, the
 * target is closed, and then the file is synced through a descriptor of its own. Two scope guards
 * cover the failures on the way, one closing the target and one deleting it, and the deletion is
 * called off only after the sync has succeeded.
 */
#include "store/DatabaseCopy.h"

#include "core/Failure.h"
#include "store/Database.h"
#include "store/RawQuery.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

namespace filora {

namespace {

constexpr int lockPauseMilliseconds = 50;
// Together with the pause this bounds the wait: 200 tries of 50 ms sleep 10,000 ms, the time spent
// in the steps themselves not counted.
constexpr int lockTries = 200;

[[noreturn]] void failCopy(int code, const QString &message)
{
    throw Failure(code, message, QStringLiteral("Database"), __LINE__);
}

} // namespace

void copyDatabase(Database &source, const QString &target)
{
    if (QFileInfo::exists(target))
        failCopy(SQLITE_CANTOPEN,
                 QCoreApplication::translate("filora::DatabaseCopy", "The file \"%1\" exists already.").arg(target));
    sqlite3 *from = sqliteHandleOf(source);
    sqlite3 *to = nullptr;
    // Armed only after the check above, so a file that was there before is never deleted.
    auto removePartial = qScopeGuard([&] {
        QFile::remove(target);
        QFile::remove(target + QStringLiteral("-journal"));
    });
    const QByteArray name = QFile::encodeName(target);
    const int opened = sqlite3_open_v2(name.constData(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Declared after removePartial and so run before it: the target is closed before its file is
    // removed. Closing null does nothing.
    const auto closeTarget = qScopeGuard([&] { sqlite3_close(to); });
    if (opened != SQLITE_OK)
        failCopy(opened, QString::fromUtf8(to ? sqlite3_errmsg(to) : sqlite3_errstr(opened)));
    sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup)
        failCopy(sqlite3_extended_errcode(to), QString::fromUtf8(sqlite3_errmsg(to)));
    // A writer holding the lock for a moment is waited out, up to the store's usual ten seconds.
    int stepped = sqlite3_backup_step(backup, -1);
    for (int tries = 0; (stepped == SQLITE_BUSY || stepped == SQLITE_LOCKED) && tries < lockTries; ++tries) {
        sqlite3_sleep(lockPauseMilliseconds);
        stepped = sqlite3_backup_step(backup, -1);
    }
    // Finishing frees the backup whether or not the steps succeeded, so it comes before either
    // result can throw.
    const int finished = sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE)
        failCopy(stepped, QString::fromUtf8(sqlite3_errstr(stepped)));
    if (finished != SQLITE_OK)
        failCopy(sqlite3_extended_errcode(to), QString::fromUtf8(sqlite3_errmsg(to)));
    const int closed = sqlite3_close(to);
    // Keeps closeTarget from closing the same handle a second time.
    to = nullptr;
    if (closed != SQLITE_OK)
        failCopy(closed, QString::fromUtf8(sqlite3_errstr(closed)));
    // SQLite syncs its own writes only as its synchronous setting says: sync the whole file here.
    const int descriptor = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    const bool synced = descriptor >= 0 && ::fsync(descriptor) == 0;
    if (descriptor >= 0)
        ::close(descriptor);
    if (!synced)
        failCopy(
            SQLITE_IOERR,
            QCoreApplication::translate("filora::DatabaseCopy", "The copy \"%1\" could not be written to the disk.")
                .arg(target));
    removePartial.dismiss();
}

} // namespace filora
