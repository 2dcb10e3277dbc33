#include "store/PasswordFile.h"

#include "core/StagedFile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QLockFile>

#include <libpq-fe.h>
#include <pg_config_manual.h>

#include <memory>

namespace filora {

namespace {

// How long a store waits for another program's store to finish, and how often it looks again
// meanwhile (a single long tryLock waits ever longer between its attempts).
constexpr int lockWaitMs = 10000;
constexpr int lockRetryMs = 50;

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QByteArray escaped(const QString &field)
{
    QByteArray value = field.toUtf8();
    value.replace('\\', "\\\\");
    value.replace(':', "\\:");
    return value;
}

// libpq's default of a connection parameter: its environment variable, else its built-in value.
QString defaultOf(const char *keyword)
{
    const std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> defaults(PQconndefaults(), &PQconninfoFree);
    for (const PQconninfoOption *option = defaults.get(); option && option->keyword; ++option) {
        if (qstrcmp(option->keyword, keyword) == 0)
            return QString::fromUtf8(option->val);
    }
    return {};
}

// The first four fields of a line, unescaped, as libpq reads them.
QList<QByteArray> keyOf(QByteArray line)
{
    if (line.endsWith('\r'))
        line.chop(1);
    QList<QByteArray> fields(1);
    for (qsizetype i = 0; i < line.size() && fields.size() <= 4; ++i) {
        if (line[i] == '\\' && i + 1 < line.size())
            fields.last() += line[++i];
        else if (line[i] == ':')
            fields.append(QByteArray());
        else
            fields.last() += line[i];
    }
    fields.resize(4);
    return fields;
}

} // namespace

QString PasswordFile::path()
{
    const QString named = qEnvironmentVariable("PGPASSFILE");
    return named.isEmpty() ? QDir::home().filePath(QStringLiteral(".pgpass")) : named;
}

QByteArray PasswordFile::lineFor(const ServerAddress &server, const QString &password)
{
    QString host = server.host.isEmpty() ? defaultOf("host") : server.host;
    // libpq looks up its own socket folder, as no host at all, under this name.
    if (host.isEmpty() || host == QLatin1String(DEFAULT_PGSOCKET_DIR))
        host = QStringLiteral("localhost");
    const QString port = server.port > 0 ? QString::number(server.port) : defaultOf("port");
    const QString user = server.user.isEmpty() ? defaultOf("user") : server.user;
    return escaped(host) + ':' + escaped(port) + ':' + escaped(server.database) + ':' + escaped(user) + ':'
        + escaped(password);
}

bool PasswordFile::store(const ServerAddress &server, const QString &password, QString *error)
{
    const QString target = path();
    const QByteArray line = lineFor(server, password);
    if (line.contains('\n') || line.contains('\r')) {
        *error = QCoreApplication::translate("filora::PasswordFile",
                                             "A line break cannot be written into the password file \"%1\".")
                     .arg(shown(target));
        return false;
    }
    // Another program storing a password at the same time would otherwise rewrite the file from
    // what it read before this line went in.
    QLockFile lock(target + QStringLiteral(".lock"));
    const QDeadlineTimer deadline(lockWaitMs);
    bool locked = lock.tryLock(0);
    while (!locked && lock.error() == QLockFile::LockFailedError && !deadline.hasExpired())
        locked = lock.tryLock(lockRetryMs);
    if (!locked) {
        *error = lock.error() == QLockFile::LockFailedError
            ? QCoreApplication::translate("filora::PasswordFile",
                                          "The password file \"%1\" is being written by another program. Please "
                                          "try again.")
                  .arg(shown(target))
            : QCoreApplication::translate("filora::PasswordFile",
                                          "The password file \"%1\" cannot be locked for writing.")
                  .arg(shown(target));
        return false;
    }
    QByteArray old;
    if (QFileInfo::exists(target)) {
        QFile file(target);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QCoreApplication::translate("filora::PasswordFile", "The password file \"%1\" cannot be read: %2")
                         .arg(shown(target), file.errorString());
            return false;
        }
        old = file.readAll();
    }
    const QList<QByteArray> key = keyOf(line);
    QByteArray content = line + '\n';
    // Each line with its own line end, so that those kept stay as they were.
    for (qsizetype start = 0; start < old.size();) {
        const qsizetype end = old.indexOf('\n', start);
        const qsizetype next = end < 0 ? old.size() : end + 1;
        const QByteArray oldLine = old.mid(start, next - start);
        if (oldLine.startsWith('#') || keyOf(oldLine.chopped(end < 0 ? 0 : 1)) != key)
            content += oldLine;
        start = next;
    }
    // The staged file is the owner's alone before the password goes into it.
    StagedFile file(target);
    QIODevice *device = file.open(error);
    if (!device)
        return false;
    if (!QFile::setPermissions(file.stagedPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        *error = QCoreApplication::translate("filora::PasswordFile",
                                             "The password file \"%1\" cannot be made readable to its owner only.")
                     .arg(shown(target));
        return false;
    }
    // A failed or short write is what finish() reports.
    device->write(content);
    return file.finish(error) && file.replaceTarget(error);
}

} // namespace filora
