#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QTextStream;

namespace filora {

// `filora backup`, `filora check` and `filora restore`: backups that are proven to restore,
// through src/archive (backUpArchive, verifyArchive, verifyBackup, restoreBackup, restoreDocument).
// What was done goes to standard output, problems and the progress line to standard error.
// Exit status: 0 done and nothing wrong, 1 refused or something wrong found, 2 wrong use.
class BackupCommand
{
public:
    // The data folder for --archive (empty: the preferences' one); empty, with the reason in
    // *error, when there is none.
    using DataFolder = std::function<QString(const QString &requested, QString *error)>;

    static bool handles(const QString &command);
    // Runs `command` with the arguments after it.
    static int run(const QString &command, const QStringList &arguments, const DataFolder &dataFolder,
                   QTextStream &out, QTextStream &err);
};

} // namespace filora
