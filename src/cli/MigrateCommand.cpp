/*
 * Reads the options of the migrate command, has ArchiveMigration copy the archive in the direction
 * they name, and prints the outcome. Wrong use is settled completely before the copy starts, so a
 * bad command line touches no data. Progress is not shown: the table lines are written from the
 * finished result.
 */
#include "cli/MigrateCommand.h"

#include "archive/ArchiveMigration.h"
#include "cli/Options.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <optional>

namespace filora {

namespace {

const QString migrateCommand = QStringLiteral("migrate");

int wrongUse(QTextStream &err, const QString &reason)
{
    // Returning the status from here lets each check in run() report and leave in one statement.
    err << "filora migrate: " << reason << '\n'
        << QCoreApplication::translate("filora::MigrateCommand", "See filora --help.") << '\n';
    return 2;
}

} // namespace

bool MigrateCommand::handles(const QString &command)
{
    return command == migrateCommand;
}

int MigrateCommand::run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QString error;
    const std::optional<QList<Option>> options =
        parseOptions(arguments, {QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--to-sqlite")}, {},
                     &error);
    if (!options)
        return wrongUse(err, error);
    QString from;
    QString toServer;
    QString toSqlite;
    for (const Option &option : *options) {
        // Binds to the variable the option fills, so one check below serves all three options.
        QString &value = option.name == QLatin1String("--from") ? from
            : option.name == QLatin1String("--to")              ? toServer
                                                                : toSqlite;
        // A variable that is already filled means the option was repeated, and "--from=" brings an
        // empty value. Refusing both lets an empty string mean "not given" from here on.
        if (!value.isEmpty() || option.value.isEmpty())
            return wrongUse(err,
                            QCoreApplication::translate("filora::MigrateCommand", "%1 needs one value.").arg(option.name));
        value = option.value;
    }
    // The two isEmpty() results are equal when both targets or neither were given, so exactly one
    // must be named: with --to and --to-sqlite together, false == false refuses.
    if (from.isEmpty() || toServer.isEmpty() == toSqlite.isEmpty())
        return wrongUse(err, QCoreApplication::translate("filora::MigrateCommand", "Name the data folder with --from DIR, and "
                                                                           "either --to URI or --to-sqlite FILE."));
    // Exactly one target is set here, so testing toSqlite alone decides the direction.
    const Outcome<QList<TableDigest>> copied =
        toSqlite.isEmpty() ? ArchiveMigration::toServer(from, toServer) : ArchiveMigration::toSqlite(from, toSqlite);
    if (!copied) {
        err << "filora migrate: " << copied.problem().message << '\n';
        return 1;
    }
    for (const TableDigest &table : *copied) {
        // Counted apart: the translation tools read no cast among a text's arguments.
        const int rows = static_cast<int>(table.rows);
        out << QCoreApplication::translate("filora::MigrateCommand", "%1: %n row(s) copied and compared", nullptr, rows)
                   .arg(table.table)
            << '\n';
    }
    // Said only after a move to a server.
    if (toSqlite.isEmpty())
        out << QCoreApplication::translate("filora::MigrateCommand",
                                           "The data folder %1 now opens the archive on the server; its db.mdb is "
                                           "the copy it was and no longer changes.")
                   .arg(QDir::toNativeSeparators(from))
            << '\n';
    return 0;
}

} // namespace filora
