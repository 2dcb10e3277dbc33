/*
 * Sends log messages to the message handler that was there before and, once enableVerbose has
 * opened the log, to that file too. The file pointer and the previous handler are process-wide,
 * set by enableVerbose and used by writeEverywhere on whichever thread logs.
 */
#include "core/Logging.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>

#include <cstdio>

namespace filora {

// Off (below critical) unless --verbose turns them on.
Q_LOGGING_CATEGORY(sqlLog, "filora.sql", QtCriticalMsg)
Q_LOGGING_CATEGORY(scannerLog, "filora.scanner", QtCriticalMsg)

namespace logging {

namespace {

QFile *g_log = nullptr;
QtMessageHandler g_previous = nullptr;

void writeEverywhere(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Called outside the lock and before the file is touched, so the error stream does not depend
    // on the log.
    g_previous(type, context, message);
    static QMutex mutex;
    const QMutexLocker lock(&mutex);
    if (!g_log)
        return;
    const QByteArray line = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8() + ' '
        + (context.category ? context.category : "default") + ": " + message.toUtf8() + '\n';
    g_log->write(line);
    // Flushed after each message, so that the last lines are in the file even if the process
    // crashes.
    g_log->flush();
}

} // namespace

QString stateFolder()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // XDG ignores a relative path there.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/filora");
}

QString enableVerbose()
{
    // Set before the file is opened, so the categories are on even when the log cannot be written.
    QLoggingCategory::setFilterRules(QStringLiteral("filora.*=true"));
    const QString folder = stateFolder();
    auto *log = new QFile(folder + QStringLiteral("/filora.log"));
    if (!QDir().mkpath(folder) || !log->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        std::fprintf(stderr, "Filora: the log %s cannot be written; logging to the error stream only.\n",
                     qPrintable(QDir::toNativeSeparators(log->fileName())));
        delete log;
        return {};
    }
    // Lives as long as the process: messages may come until its very end.
    g_log = log;
    g_previous = qInstallMessageHandler(writeEverywhere);
    return log->fileName();
}

} // namespace logging

} // namespace filora
