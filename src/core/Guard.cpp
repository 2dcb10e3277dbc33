#include "core/Guard.h"

#include "core/CrashGuard.h"
#include "core/Product.h"

#include <QCoreApplication>

namespace filora {

namespace {
ReportSink *g_sink = nullptr;
}

namespace errorReport {

QString text(const QString &module, const QString &procedure, int line, const Failure &failure)
{
    const QString crlf = QStringLiteral("\r\n");
    return QCoreApplication::translate("filora::errorReport",
                                       " has encountered a problem. We are sorry for the inconvenience.")
        + crlf + crlf + QStringLiteral("Module: ") + module + crlf + QStringLiteral("Procedure: ") + procedure + crlf
        + QStringLiteral("Line Number: ") + QString::number(line) + crlf + crlf + failure.description()
        + QStringLiteral(" (") + QString::number(failure.number()) + QStringLiteral(")");
}

QString lastMessageText(const QString &productName, const Failure &failure)
{
    return QCoreApplication::translate("filora::errorReport",
                                       "%1 cannot go on after the error above and will now close. (%2)")
        .arg(productName, QString::number(failure.number()));
}

void setSink(ReportSink *sink)
{
    g_sink = sink;
}

ReportSink *sink()
{
    return g_sink;
}

void show(const QString &module, const QString &procedure, int line, const Failure &failure)
{
    const QString report = text(module, procedure, line, failure);
    // On the standard error stream as well, where the desktop's journal keeps it.
    qCritical("%s%s", productName, qPrintable(QString(report).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))));
    if (g_sink)
        g_sink->report(report);
}

void end(const Failure &failure)
{
    const QString last = lastMessageText(QLatin1String(productName), failure);
    qCritical("%s", qPrintable(last));
    if (g_sink)
        g_sink->endProgram(last);
    else
        crashGuard::endProcess();
}

} // namespace errorReport

namespace detail {

GuardFrame *&innermostFrame()
{
    // Per thread: a fault on a worker thread must never jump onto another thread's stack.
    thread_local GuardFrame *frame = nullptr;
    return frame;
}

Failure asFailure(const std::exception &e)
{
    // Untranslated: looking a translation up takes memory.
    if (dynamic_cast<const std::bad_alloc *>(&e))
        return Failure(7, QStringLiteral("Out of memory"));
    return Failure(51, QString::fromLocal8Bit(e.what()));
}

void reportAndPassOn(const char *module, const char *procedure, int guardLine, const Failure &f)
{
    // The innermost report names the line the failure was raised at; the callers' reports,
    // which see only the failure passed on to them, name the line their procedure starts at.
    const int line = f.line() > 0 ? f.line() : guardLine;
    const QString moduleName = QString::fromLatin1(module);
    errorReport::show(moduleName, QString::fromLatin1(procedure), line, f);
    throw Failure::passedOn(moduleName);
}

} // namespace detail

} // namespace filora
