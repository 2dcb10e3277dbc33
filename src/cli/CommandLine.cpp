/*
 * Decides whether the program's first argument asks for the command line, and runs the command it
 * names. run() answers help and version itself and passes migrate, backup, check and restore on to
 * classes that find their own folders. The other four commands share one path: their arguments are
 * parsed into a Parsed holding a function, the data folder is settled, the archive is opened, and
 * the function is called with it. Wrong arguments are therefore reported before any preferences
 * are read or any archive is opened. dataFolder() serves both this path and BackupCommand, so
 * --archive means the same in both.
 */
#include "cli/CommandLine.h"

#include "archive/Archive.h"
#include "archive/ServerPointer.h"
#include "cli/BackupCommand.h"
#include "cli/ExportCommand.h"
#include "cli/ImportCommand.h"
#include "cli/MigrateCommand.h"
#include "cli/ReindexCommand.h"
#include "cli/SearchCommand.h"
#include "core/Failure.h"
#include "core/Product.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <functional>

namespace filora {

namespace {

// wanted() and run() both compare with these four names; the remaining commands are recognised by
// the handles() of their own classes.
const QString importCommand = QStringLiteral("import");
const QString searchCommand = QStringLiteral("search");
const QString exportCommand = QStringLiteral("export");
const QString reindexCommand = QStringLiteral("reindex");

// A command parsed: its data folder as asked for, the status of a failure, and what it does in the
// open archive.
struct Parsed
{
    // Empty when the command line names no archive; dataFolder() then turns to the preferences.
    QString archive;
    // Returned when no data folder is known, when the folder holds no archive, and when a Failure
    // is thrown. Wrong arguments do not use it, they give 2.
    int failedStatus = 1;
    // Stays empty when the arguments could not be parsed, which is how run() tells success from
    // failure after the branches.
    std::function<int(Archive &)> run;
};

// The OCR languages the preferences choose; none (the default) when they cannot be read.
QStringList ocrLanguages(const QString &preferencesFolder)
{
    // The result of load() is not looked at here, so damaged preferences do not stop a reindex
    // whose archive is named with --archive.
    Settings settings(preferencesFolder);
    settings.load();
    return settings.ocrLanguages();
}

// Used by wanted() and by run(), so that both accept the same two spellings.
bool isHelp(const QString &argument)
{
    return argument == QLatin1String("--help") || argument == QLatin1String("-h");
}

// The data folder the request names, or the preferences' one; empty with the reason in *error.
QString dataFolder(const QString &requested, const QString &preferencesFolder, QString *error)
{
    // A named folder is returned as it is, without reading the preferences, so --archive still
    // works when they are damaged. Whether the folder holds an archive is left to the caller to
    // find out.
    if (!requested.isEmpty())
        return requested;
    Settings settings(preferencesFolder);
    const Settings::LoadResult loaded = settings.load();
    // These two results get a message of their own, because telling the user that no archive is
    // chosen yet would mislead when the choice merely cannot be read. After any other result the
    // folder itself decides.
    if (loaded == Settings::LoadResult::Damaged || loaded == Settings::LoadResult::Unreadable) {
        *error = QStringLiteral("The preferences cannot be read (%1); name the archive with --archive DIR.")
                     .arg(settings.loadProblem());
        return {};
    }
    // There is no return here: the empty folder returned next is the caller's sign to read *error.
    // Each path that returns an empty string has set it, and the callers print it without a
    // further test.
    if (settings.dataFolder().isEmpty())
        *error = QStringLiteral("No archive is chosen yet: start Filora once to choose its data folder, or name it "
                                "with --archive DIR.");
    return settings.dataFolder();
}

} // namespace

// Has to agree with run(): a command that is added there but not here would open the windows
// instead of running. The comparisons made here are exact, case included, so Import is not taken
// for import.
bool CommandLine::wanted(const QString &firstArgument)
{
    return firstArgument == importCommand || firstArgument == searchCommand || firstArgument == exportCommand
        || firstArgument == reindexCommand || BackupCommand::handles(firstArgument)
        || MigrateCommand::handles(firstArgument) || isHelp(firstArgument)
        || firstArgument == QLatin1String("--version");
}

// One literal joined from the adjacent strings, which run() prints unchanged. It is written by
// hand and nothing derives it from the parsers, so a new option or a changed exit status in a
// command has to be entered here too. The columns are aligned with spaces inside the strings.
QString CommandLine::usage()
{
    return QStringLiteral(
        "Usage:\n"
        "  filora                 opens the windows\n"
        "  filora --help          prints this text\n"
        "  filora --version       prints the version\n"
        "  filora import [--archive DIR] --date YYYY-MM-DD --description TEXT --tag TAG... [--skip-duplicates] FILE...\n"
        "                         files one document made of the files' pages, in the order given\n"
        "  filora import [--archive DIR] [--date YYYY-MM-DD] [--description TEXT] --tag TAG... --each FILE...\n"
        "                         files one document per file\n"
        "  filora import [--archive DIR] [--date YYYY-MM-DD] [--description TEXT] --tag TAG... --folder DIR\n"
        "                         files one document per PDF, JPEG, PNG or TIFF file in the folder's tree\n"
        "  filora search [--archive DIR] [--text WORDS] [--tag TAG...] [--match any|all|none]\n"
        "                [--from YYYY-MM-DD] [--to YYYY-MM-DD]\n"
        "                         prints the documents with all the words in their text (the last one\n"
        "                         also as the start of a word), carrying one of the tags (--match all:\n"
        "                         every one of them, --match none: none of them), dated within\n"
        "                         --from and --to (every date without them), one per line:\n"
        "                         date, description and PDF, separated by tabs\n"
        "                         exit status: 0 found, 1 nothing found, 2 error; --until is another\n"
        "                         name of --to\n"
        "  filora export --to DIR [--archive DIR] [--text WORDS] [--tag TAG...] [--match any|all|none]\n"
        "                [--from YYYY-MM-DD] [--until YYYY-MM-DD] [--force] [--merge FILE]\n"
        "                         copies the PDFs of the documents filora search finds with the same\n"
        "                         options into DIR, each named after its date, description and record\n"
        "                         number, with index.csv listing them (date, description, tags, exported\n"
        "                         name, stored name, SHA-256); --merge writes them instead as the one\n"
        "                         PDF FILE inside DIR, a bookmark per document, never replacing a file\n"
        "                         (with --force it takes a free name beside it). A missing DIR is made;\n"
        "                         one that holds files is refused unless --force, one inside the data\n"
        "                         folder always. A PDF that cannot be read is skipped and named.\n"
        "                         The archive is not changed.\n"
        "  filora reindex [--archive DIR] [--all]\n"
        "                         reads the text of every document without (with --all, of every\n"
        "                         document) and returns when done\n"
        "  filora backup [--archive DIR] --to TARGET\n"
        "                         backs up the archive into TARGET while other programs use it: the database,\n"
        "                         the PDFs that TARGET lacks or holds changed, and a manifest of every file\n"
        "  filora check [--archive DIR] [--verify]\n"
        "                         lists documents without their PDF and PDFs no document names; --verify\n"
        "                         also reads every stored PDF and compares it with its recorded SHA-256\n"
        "  filora check --backup TARGET\n"
        "                         checks a backup against its manifest\n"
        "  filora restore --from TARGET --to NEWDIR\n"
        "                         makes a new data folder from a backup, verifying every file\n"
        "  filora restore --from TARGET [--archive DIR] --document LINK\n"
        "                         puts the backup's copy of one document's PDF in place of the stored one\n"
        "  filora migrate --from DIR --to URI\n"
        "                         copies the archive in DIR into the empty PostgreSQL database of the\n"
        "                         connection URI (postgresql://user@host/db, or with ?host=/socket/folder),\n"
        "                         compares every row, then makes DIR open it (DIR/archive.conf); db.mdb\n"
        "                         stays as it was. The password comes from ~/.pgpass, never the URI\n"
        "  filora migrate --from DIR --to-sqlite FILE\n"
        "                         writes the server archive DIR points to into a new SQLite FILE\n"
        "                         (a db.mdb any desk can open); the documents' text is read again there\n"
        "\n"
        "Files: PDF (not one that needs a password), JPEG, PNG, TIFF, told apart by their content.\n"
        "--archive DIR    the data folder (the one holding db.mdb, or archive.conf naming its database\n"
        "                 server); without it, the one Filora uses\n"
        "--date           the document's date; with --each or --folder, each file's modification date\n"
        "                 when not given\n"
        "--description    the document's description; with --each or --folder, each file's name without\n"
        "                 its extension when not given\n"
        "--tag TAG        a tag by name, once per tag, at least one; a new name makes a new tag\n"
        "--skip-duplicates  leaves out a file the archive holds already; without it such a file is\n"
        "                 filed again, and either way the document holding it is named\n"
        "--               every argument after it is a file, also one whose name begins with -\n"
        "--verbose        (with any command, or with the windows) logs SQL failures and scanner statuses\n"
        "                 to standard error and to $XDG_STATE_HOME/filora/filora.log\n"
        "\n"
        "Each filed document is printed as its record number and its PDF, separated by a tab.\n"
        "Exit status: 0 all filed, 1 something not filed (named on standard error), 2 wrong use;\n"
        "for export: 0 all exported, 1 nothing found, refused or something not exported;\n"
        "for backup, check, restore and migrate: 0 done and nothing wrong, 1 refused or something wrong found.\n");
}

// Works from the cheapest answer to the dearest: help and version need nothing, the commands with
// their own classes are passed on, and the rest are parsed, given a folder and run in the opened
// archive. Each step returns as soon as it fails, with its reason on err. It expects a first
// argument that wanted() accepted, since a word it does not know would be parsed as reindex.
int CommandLine::run(const QStringList &arguments, const QString &preferencesFolder, QTextStream &out, QTextStream &err)
{
    // Index 0 is the program's name, 1 the command, and the command's own arguments start at 2.
    // value(1) gives an empty string when there is no such argument, where at(1) would need a
    // check of the size first.
    const QString first = arguments.value(1);
    if (isHelp(first)) {
        out << usage();
        return 0;
    }
    if (first == QLatin1String("--version")) {
        // FILORA_VERSION must be a macro for a string literal, because QStringLiteral takes
        // nothing else.
        out << productName << ' ' << QStringLiteral(FILORA_VERSION) << '\n';
        return 0;
    }
    const QStringList rest = arguments.mid(2);
    // Looked for before any parsing, so a request for help wins over missing or wrong options:
    // `filora import --help` prints the text although --tag is not given. Nothing is opened or
    // changed in that case.
    if (rest.contains(QStringLiteral("--help")) || rest.contains(QStringLiteral("-h"))) {
        out << usage();
        return 0;
    }
    // Gets no preferences folder, because migrate names its archive with --from and never falls
    // back on the preferences' one.
    if (MigrateCommand::handles(first))
        return MigrateCommand::run(rest, out, err);
    // The lambda supplies the preferences folder, so BackupCommand can ask for a data folder
    // without knowing where the preferences are, and just in those forms that need one. The folder
    // test and the try block further down are not reached for these commands.
    if (BackupCommand::handles(first))
        return BackupCommand::run(first, rest, [&](const QString &requested, QString *error) {
            return dataFolder(requested, preferencesFolder, error);
        }, out, err);
    QString error;
    Parsed parsed;
    if (first == importCommand) {
        const std::optional<ImportCommand::Request> request = ImportCommand::parse(rest, &error);
        // The lambda leaves this block inside parsed, so it holds its own copy of the request; a
        // reference would dangle once the branch ends. The streams are captured by reference,
        // which holds because they are parameters of run() and the lambda is called before run()
        // returns. The same pattern serves the three branches below.
        if (request)
            parsed = Parsed{request->archive, 1, [&, request = *request](Archive &archive) {
                                return ImportCommand::run(request, archive, out, err);
                            }};
    } else if (first == exportCommand) {
        const std::optional<ExportCommand::Request> request = ExportCommand::parse(rest, &error);
        // The archive sits in the filter because export hands --archive on to
        // SearchCommand::parse() together with the search options.
        if (request)
            parsed = Parsed{request->filter.archive, 1, [&, request = *request](Archive &archive) {
                                return ExportCommand::run(request, archive, out, err);
                            }};
    } else if (first == searchCommand) {
        const std::optional<SearchCommand::Request> request = SearchCommand::parse(rest, &error);
        // For search the status 1 means that nothing was found, so its failures need a status of
        // their own.
        if (request)
            parsed = Parsed{request->archive, SearchCommand::failed, [&, request = *request](Archive &archive) {
                                return SearchCommand::run(request, archive, out, err);
                            }};
    } else {
        // Reindex is what remains of the commands that wanted() accepts. A new command needs its
        // branch before this one.
        const std::optional<ReindexCommand::Request> request = ReindexCommand::parse(rest, &error);
        // The OCR languages are read inside the lambda, so the preferences are loaded for them
        // when the archive is already open, and for no other command.
        if (request)
            parsed = Parsed{request->archive, 1, [&, request = *request](Archive &archive) {
                                return ReindexCommand::run(request, ocrLanguages(preferencesFolder), archive, err);
                            }};
    }
    // No function means a failed parse, with the reason in error. This status is 2 for all four
    // commands, whatever failedStatus says.
    if (!parsed.run) {
        err << "filora " << first << ": " << error << "\nSee filora --help.\n";
        return 2;
    }
    // Reusing error is possible because a reason left by a parser has already led to the return
    // above.
    const QString folder = dataFolder(parsed.archive, preferencesFolder, &error);
    if (folder.isEmpty()) {
        err << "filora " << first << ": " << error << '\n';
        return parsed.failedStatus;
    }
    // Tested before opening, so that a mistyped --archive is answered with the names of the files
    // looked for and does not reach Archive::open().
    if (!ServerPointer::holdsArchive(folder)) {
        err << "filora " << first << ": there is no archive in " << QDir::toNativeSeparators(folder) << " (no "
            << Archive::databaseFileName << " nor " << ServerPointer::fileName << ").\n";
        return parsed.failedStatus;
    }
    // Covers the command as well as the opening, so a Failure thrown halfway through an import
    // also ends as a message and a status. The archive belongs to this block and is lent to the
    // command by reference; it is destroyed when the block is left, by return or by exception.
    try {
        const std::unique_ptr<Archive> archive = Archive::open(folder);
        return parsed.run(*archive);
    } catch (const Failure &f) {
        err << "filora " << first << ": the archive in " << QDir::toNativeSeparators(folder) << " failed: Error "
            << f.number() << ": " << f.description() << '\n';
        return parsed.failedStatus;
    }
}

} // namespace filora
