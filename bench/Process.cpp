/*
 * Runs outside programs for benchmarks and makes their temporary folders. runProgram ends the
 * whole process on failure, whereas workFolder and temporaryFolderIn return a null pointer that
 * the caller must check.
 */
#include "Process.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <cstdlib>

namespace filora::bench {

void runProgram(const QString &program, const QStringList &arguments, qsizetype expectedLines)
{
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    // Waits without a time limit. A program that cannot be started also lands here, as
    // waitForFinished then returns false.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s %s failed\n", qPrintable(program), qPrintable(arguments.join(QLatin1Char(' '))));
        std::exit(1);
    }
    // Counts newline characters, so a last line that lacks one is not counted.
    const qsizetype lines = process.readAllStandardOutput().count('\n');
    if (expectedLines >= 0 && lines != expectedLines) {
        std::fprintf(stderr, "%s printed %lld lines, not %lld\n", qPrintable(program), static_cast<long long>(lines),
                     static_cast<long long>(expectedLines));
        std::exit(1);
    }
}

std::unique_ptr<QTemporaryDir> workFolder(const QStringList &arguments, const QString &name)
{
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: %s <work folder>\n", qPrintable(QFileInfo(arguments.value(0)).fileName()));
        return nullptr;
    }
    return temporaryFolderIn(arguments.at(1), name);
}

std::unique_ptr<QTemporaryDir> temporaryFolderIn(const QString &parent, const QString &name)
{
    // QTemporaryDir does not make missing parent folders itself.
    QDir().mkpath(parent);
    auto work = std::make_unique<QTemporaryDir>(QDir(parent).filePath(name + QStringLiteral("-XXXXXX")));
    // The folder is deleted together with the returned object, so the caller must keep it for as
    // long as the files are needed.
    return work->isValid() ? std::move(work) : nullptr;
}

} // namespace filora::bench
