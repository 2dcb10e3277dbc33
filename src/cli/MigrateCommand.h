#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

namespace filora {

// `filora migrate`: an archive moved into an empty PostgreSQL database (--to URI), or a server's
// archive written back into a new SQLite file (--to-sqlite FILE), through ArchiveMigration. Each
// table copied is printed with its rows; problems go to standard error.
// Exit status: 0 copied and compared, 1 refused, 2 wrong use.
class MigrateCommand
{
public:
    static bool handles(const QString &command);
    // Runs with the arguments after "migrate".
    static int run(const QStringList &arguments, QTextStream &out, QTextStream &err);
};

} // namespace filora
