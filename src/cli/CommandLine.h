#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

namespace filora {

// Filora without its windows: `filora --help`, `filora --version` and the commands (`import`,
// `search`, `export`, `reindex`).
// Runs under a QCoreApplication; no message box, results on standard output, errors on standard
// error, a non-zero exit status on failure.
class CommandLine
{
public:
    // True when the program's first argument asks for the command line: a command, --help or
    // --version. Any other start opens the windows.
    static bool wanted(const QString &firstArgument);
    // Runs the command of arguments that wanted() accepted and returns the exit status: 0 done, 1 failed, 2 used
    // wrongly; `filora search` 0 found, 1 nothing found, 2 error.
    // `preferencesFolder` holds the preferences whose data folder is used without --archive.
    static int run(const QStringList &arguments, const QString &preferencesFolder, QTextStream &out, QTextStream &err);
    // The help text.
    static QString usage();
};

} // namespace filora
