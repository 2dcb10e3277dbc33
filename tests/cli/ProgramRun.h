#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace filora::test {

// How a run of the built program ended: its exit status (-1 when it crashed or hung) and what it wrote.
struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// The environment of the built filora program as a user runs it: without a display, with
// preferences of its own in `dataHome` (XDG_DATA_HOME) and its log in `stateHome` (XDG_STATE_HOME).
inline QProcessEnvironment programEnvironment(const QString &dataHome, const QString &stateHome)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    environment.insert(QStringLiteral("XDG_STATE_HOME"), stateHome);
    return environment;
}

// The built filora program run to its end in that environment; under prlimit's `limits`
// ("--nofile=64:64") when given.
inline Run runFilora(const QStringList &arguments, const QString &dataHome, const QString &stateHome,
                     const QStringList &limits = {})
{
    QProcess process;
    process.setProcessEnvironment(programEnvironment(dataHome, stateHome));
    if (limits.isEmpty())
        process.start(QStringLiteral(FILORA_PROGRAM), arguments);
    else
        process.start(QStringLiteral("prlimit"), limits + QStringList{QStringLiteral("--"), QStringLiteral(FILORA_PROGRAM)} + arguments);
    if (!process.waitForFinished(120000))
        process.kill();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

} // namespace filora::test
