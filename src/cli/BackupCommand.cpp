/*
 * Carries out the backup, check and restore commands: it turns their arguments into options, calls
 * the archive functions that do the work, and writes their reports as text and an exit status.
 * run() parses first, with the options allowed for the command at hand, then passes on to
 * backUp(), check() or restore(). The data folder is looked up through a function of the caller,
 * and not at all for check --backup and restore --to, which work without an existing archive.
 * Refusals arrive as an Outcome without a report and end in refused(); a thrown Failure is caught
 * in run() or, around an open archive, in restore().
 */
#include "cli/BackupCommand.h"

#include "archive/Archive.h"
#include "archive/Backup.h"
#include "archive/Restore.h"
#include "archive/ServerPointer.h"
#include "archive/Verification.h"
#include "cli/Options.h"
#include "core/Failure.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QTextStream>

#include <functional>
#include <optional>

namespace filora {

namespace {

const QString backupCommand = QStringLiteral("backup");
const QString checkCommand = QStringLiteral("check");
const QString restoreCommand = QStringLiteral("restore");

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The options of one command, each valued one at most once, and the flags given.
struct Options
{
    // parse() lets no empty value in, so an empty string from value() means that the option was
    // not given.
    QHash<QString, QString> values;
    // A flag given twice stands here twice; it is looked up with contains(), so that makes no
    // difference.
    QStringList flags;

    bool has(const char *name) const { return values.contains(QLatin1String(name)); }
    QString value(const char *name) const { return values.value(QLatin1String(name)); }
};

// Adds two rules to what parseOptions() accepts: a valued option needs a value that is not empty,
// and it may come once. When one is broken the result is none and *error holds the sentence that
// run() hands to wrongUse().
std::optional<Options> parse(const QStringList &arguments, const QStringList &valued, const QStringList &flags,
                             QString *error)
{
    const std::optional<QList<Option>> given = parseOptions(arguments, valued, flags, error);
    if (!given)
        return std::nullopt;
    Options options;
    for (const Option &option : *given) {
        if (flags.contains(option.name)) {
            options.flags << option.name;
            continue;
        }
        // An empty --archive has to stop here: further on, an empty string stands for an option
        // not given, and the preferences' archive would be used instead.
        if (option.value.isEmpty()) {
            *error = QStringLiteral("%1 needs a value.").arg(option.name);
            return std::nullopt;
        }
        // insert() replaces the value of a key it already holds, so without this test the last of
        // two --to would win unnoticed.
        if (options.values.contains(option.name)) {
            *error = QStringLiteral("%1 is given twice.").arg(option.name);
            return std::nullopt;
        }
        options.values.insert(option.name, option.value);
    }
    return options;
}

// Counts in units of 1024 * 1024 bytes with one decimal: 1572864 bytes give "1.5 MiB". The C
// locale keeps the decimal point the same whatever the user's language.
QString mebibytes(qint64 bytes)
{
    return QLocale::c().toString(static_cast<double>(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MiB");
}

// The progress line on standard error: a line whenever another percent is done.
ProgressReport progressLine(QTextStream &err, const QString &command)
{
    // The lambda is mutable because shownPercent lasts from one call to the next. It starts at -1,
    // which no percent equals, so the first report with files prints a line even at 0 percent. The
    // stream is held by reference and has to outlive the returned function.
    return [&err, command, shownPercent = -1](const CopyProgress &done) mutable {
        // Hashes being recorded before the reading: no total to show a share of.
        if (done.totalFiles == 0)
            return true;
        // Measured in bytes when there are any, otherwise in files: 150 of 400 bytes give 150 *
        // 100 / 400 = 37, and 1 of 4 empty files gives 25. The multiplication comes first because
        // the integer division 150 / 400 would give 0.
        const int percent = done.totalBytes > 0 ? static_cast<int>(done.doneBytes * 100 / done.totalBytes)
                                                : (done.totalFiles > 0 ? done.doneFiles * 100 / done.totalFiles : 100);
        // The second condition prints the report that reaches the last file even when its percent
        // was shown before, so the full count appears.
        if (percent != shownPercent || done.doneFiles == done.totalFiles) {
            shownPercent = percent;
            err << "filora " << command << ": [" << done.doneFiles << '/' << done.totalFiles << "] "
                << mebibytes(done.doneBytes) << " of " << mebibytes(done.totalBytes) << Qt::endl;
        }
        return true;
    };
}

// Document number 0 marks a problem of the database itself, not of one document's PDF.
void listProblems(QTextStream &stream, const QString &command, const QList<FileProblem> &problems)
{
    for (const FileProblem &problem : problems) {
        stream << "filora " << command << ": ";
        if (problem.document != 0)
            stream << "document " << problem.document << ": ";
        else
            stream << "database: ";
        stream << shown(problem.path) << ": " << problem.message << Qt::endl;
    }
}

// For a request that was understood but could not be carried out. Callers return the result as the
// exit status.
int refused(QTextStream &err, const QString &command, const Problem &problem)
{
    err << "filora " << command << ": " << problem.message << Qt::endl;
    return 1;
}

// Status 2 keeps a mistake in the arguments apart from the 1 of refused().
int wrongUse(QTextStream &err, const QString &command, const QString &error)
{
    err << "filora " << command << ": " << error << "\nSee filora --help." << Qt::endl;
    return 2;
}

// Relies on run() having checked that --to is there. A report with problems still counts as a
// finished backup: copied files and totals are printed, and the problems then turn the status into
// 1.
int backUp(const Options &options, const QString &folder, QTextStream &out, QTextStream &err)
{
    const Outcome<BackupReport> report = backUpArchive(folder, options.value("--to"), progressLine(err, backupCommand));
    if (!report)
        return refused(err, backupCommand, report.problem());
    for (const QString &copied : report->copied)
        out << "copied\t" << copied << '\n';
    out << "backed up " << report->documents << " documents into " << shown(options.value("--to")) << ": "
        << report->copied.size() << " PDFs copied (" << mebibytes(report->copiedBytes) << "), " << report->skipped
        << " already in the backup";
    if (report->hashesRecorded > 0)
        out << ", " << report->hashesRecorded << " PDF hashes recorded in the archive";
    out << '\n';
    // The problems go to another stream. Flushing first puts the summary ahead of them when both
    // streams share a terminal.
    out.flush();
    listProblems(err, backupCommand, report->problems);
    return report->problems.isEmpty() ? 0 : 1;
}

void listUnfiled(QTextStream &out, const QStringList &pdfs)
{
    for (const QString &pdf : pdfs)
        out << "filora check: " << shown(pdf) << " is a PDF that no document names.\n";
}

// An archive's PDFs that no document names are listed too; they leave the exit status as it is.
int verified(const Outcome<VerifyReport> &report, const QString &what, QTextStream &out, QTextStream &err,
             const std::function<QStringList()> &unfiledPdfs = {})
{
    // Without a report there is nothing to sum up, and the unfiled PDFs are not looked for either.
    if (!report)
        return refused(err, checkCommand, report.problem());
    // For check the problems are the answer asked for and go to out, whereas backUp() and
    // restore() list theirs on err.
    listProblems(out, checkCommand, report->problems);
    // Calling an empty std::function throws, so it is tested first. The check of a backup passes
    // none, and its summary then has no count of unfiled PDFs.
    const QStringList unfiled = unfiledPdfs ? unfiledPdfs() : QStringList();
    listUnfiled(out, unfiled);
    out << what << ": " << report->documents << " documents, " << report->verified << " files whole, "
        << report->problems.size() << " problems";
    if (report->hashesRecorded > 0)
        out << ", " << report->hashesRecorded << " PDF hashes recorded";
    if (report->unrecorded > 0)
        out << ", " << report->unrecorded << " PDFs without a recorded hash (the database cannot be written)";
    if (unfiledPdfs)
        out << ", " << unfiled.size() << " PDFs not filed";
    out << '\n';
    return report->problems.isEmpty() ? 0 : 1;
}

// Picks one of three checks: --backup verifies a backup folder, --verify goes through
// verifyArchive(), and without either Archive::check() compares the documents with the PDFs. The
// first returns before the data folder is looked up, so it works where no archive is chosen.
int check(const Options &options, const BackupCommand::DataFolder &dataFolder, QTextStream &out, QTextStream &err)
{
    if (options.has("--backup")) {
        if (options.has("--archive") || options.flags.contains(QStringLiteral("--verify")))
            return wrongUse(err, checkCommand, QStringLiteral("--backup takes neither --archive nor --verify."));
        return verified(verifyBackup(options.value("--backup"), progressLine(err, checkCommand)),
                        QStringLiteral("backup ") + shown(options.value("--backup")), out, err);
    }
    QString error;
    const QString folder = dataFolder(options.value("--archive"), &error);
    if (folder.isEmpty())
        return refused(err, checkCommand, Problem{Problem::Kind::NotFound, error});
    // The lambda refers to the local folder, so it must be called before this function returns;
    // verified() does so, after it has seen a report.
    if (options.flags.contains(QStringLiteral("--verify")))
        return verified(verifyArchive(folder, progressLine(err, checkCommand)),
                        QStringLiteral("archive ") + shown(folder), out, err,
                        [&folder] { return Archive::check(folder).unfiledPdfs; });
    // Archive::check() hands back lists and no Problem, so a folder without an archive is refused
    // ahead of it.
    if (!ServerPointer::holdsArchive(folder))
        return refused(err, checkCommand, Problem{Problem::Kind::NotFound,
                                                  QStringLiteral("There is no archive in \"%1\".").arg(shown(folder))});
    const ArchiveCheck found = Archive::check(folder);
    for (const Document &document : found.missingPdfs)
        out << "filora check: document " << document.id << ": the PDF " << document.folder << '/' << document.fileName
            << " is missing.\n";
    listUnfiled(out, found.unfiledPdfs);
    out << "archive " << shown(folder) << ": " << found.missingPdfs.size() << " documents without their PDF, "
        << found.unfiledPdfs.size() << " PDFs not filed\n";
    // Unfiled PDFs are listed and counted but leave the status at 0; a single missing PDF makes it
    // 1.
    return found.missingPdfs.isEmpty() ? 0 : 1;
}

// Has two forms: --to builds a new data folder from the backup, --document replaces one PDF in an
// existing archive. Only the second looks up a data folder and opens the archive.
int restore(const Options &options, const BackupCommand::DataFolder &dataFolder, QTextStream &out, QTextStream &err)
{
    if (!options.has("--from"))
        return wrongUse(err, restoreCommand, QStringLiteral("--from TARGET names the backup to restore from."));
    // Equal means both given or neither, and both cases are refused; exactly one of the two
    // passes.
    if (options.has("--to") == options.has("--document"))
        return wrongUse(err, restoreCommand, QStringLiteral("give either --to NEWDIR or --document LINK."));
    if (options.has("--to")) {
        // This form never reads --archive, so letting it through would ignore it without a word.
        if (options.has("--archive"))
            return wrongUse(err, restoreCommand, QStringLiteral("--to makes a new data folder and takes no --archive."));
        const Outcome<RestoreReport> report =
            restoreBackup(options.value("--from"), options.value("--to"), progressLine(err, restoreCommand));
        if (!report)
            return refused(err, restoreCommand, report.problem());
        listProblems(err, restoreCommand, report->lacking);
        out << "restored " << report->documents << " documents into " << shown(options.value("--to")) << ": "
            << report->restored << " PDFs whole, " << report->lacking.size() << " lacking\n";
        return report->lacking.isEmpty() ? 0 : 1;
    }
    bool numeric = false;
    // Text such as 12a, or a number too large for int, leaves numeric false; 0 and -5 do parse and
    // are stopped by the test for link <= 0.
    const int link = options.value("--document").toInt(&numeric);
    if (!numeric || link <= 0)
        return wrongUse(err, restoreCommand, QStringLiteral("--document wants a record number, such as 1234."));
    QString error;
    const QString folder = dataFolder(options.value("--archive"), &error);
    if (folder.isEmpty())
        return refused(err, restoreCommand, Problem{Problem::Kind::NotFound, error});
    // Catching Failure here and not in run() lets the message name the archive's folder.
    try {
        const std::unique_ptr<Archive> archive = Archive::open(folder);
        const Outcome<QString> restored = restoreDocument(*archive, options.value("--from"), link);
        if (!restored)
            return refused(err, restoreCommand, restored.problem());
        out << "restored document " << link << ": " << shown(*restored) << '\n';
        return 0;
    } catch (const Failure &f) {
        err << "filora restore: the archive in " << shown(folder) << " failed: Error " << f.number() << ": "
            << f.description() << Qt::endl;
        return 1;
    }
}

} // namespace

// Callers have to ask this before run(), which takes any command other than backup and check for
// restore.
bool BackupCommand::handles(const QString &command)
{
    return command == backupCommand || command == checkCommand || command == restoreCommand;
}

int BackupCommand::run(const QString &command, const QStringList &arguments, const DataFolder &dataFolder,
                       QTextStream &out, QTextStream &err)
{
    QString error;
    const QStringList archive{QStringLiteral("--archive")};
    // Each command gets its own list of allowed options. All three take --archive, and check alone
    // has a flag.
    const std::optional<Options> options = command == backupCommand
        ? parse(arguments, archive + QStringList{QStringLiteral("--to")}, {}, &error)
        : command == checkCommand
        ? parse(arguments, archive + QStringList{QStringLiteral("--backup")}, {QStringLiteral("--verify")}, &error)
        : parse(arguments, archive + QStringList{QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--document")},
                {}, &error);
    if (!options)
        return wrongUse(err, command, error);
    try {
        if (command == backupCommand) {
            // Tested before the data folder is looked up, so a missing --to gives status 2 even
            // when no archive is chosen.
            if (!options->has("--to"))
                return wrongUse(err, command, QStringLiteral("--to TARGET names the backup folder."));
            const QString folder = dataFolder(options->value("--archive"), &error);
            if (folder.isEmpty())
                return refused(err, command, Problem{Problem::Kind::NotFound, error});
            return backUp(*options, folder, out, err);
        }
        if (command == checkCommand)
            return check(*options, dataFolder, out, err);
        return restore(*options, dataFolder, out, err);
    } catch (const Failure &f) {
        // Takes failures from backup and check, and those restore meets outside its own try block.
        err << "filora " << command << ": failed: Error " << f.number() << ": " << f.description() << Qt::endl;
        return 1;
    }
}

} // namespace filora
