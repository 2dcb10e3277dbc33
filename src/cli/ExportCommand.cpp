/*
 * Copies the PDFs of the documents a search finds into a folder, or merges them into one PDF
 * there. parse() separates export's own options from the rest and leaves the rest to
 * SearchCommand::parse(), so both commands filter alike. run() searches first, then settles the
 * target, and writes last, so a refused filter or target stops it before a PDF is copied.
 */
#include "cli/ExportCommand.h"

#include "archive/Archive.h"
#include "archive/Export.h"
#include "cli/Options.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace filora {

namespace {

const QString commandName = QStringLiteral("filora export");

// The context is spelled out because this is a free function. With n at 0 or more, %n in the text
// becomes that number; the default -1 leaves plurals alone.
QString translated(const char *text, int n = -1)
{
    return QCoreApplication::translate("filora::ExportCommand", text, nullptr, n);
}

// The options export takes itself, and the arguments left for the filter.
struct Split
{
    QList<Option> own;
    QStringList filter;
};

// Takes out --to, --merge and --force (--name value, --name=value) wherever they stand.
Split splitArguments(const QStringList &arguments)
{
    static const QStringList valued{QStringLiteral("--to"), QStringLiteral("--merge")};
    Split split;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // Only the first = separates: --to=a=b has the name --to and, below, the value a=b.
        const QString name = argument.section(QLatin1Char('='), 0, 0);
        if (argument == QLatin1String("--force")) {
            split.own << Option{argument, {}};
        } else if (valued.contains(name) && argument.contains(QLatin1Char('='))) {
            split.own << Option{name, argument.section(QLatin1Char('='), 1)};
        } else if (valued.contains(argument)) {
            // The next argument is taken as the value whatever it looks like, and ++i keeps the
            // loop from seeing it again. At the end of the list the value stays empty, which
            // parse() reports.
            split.own << Option{argument, i + 1 < arguments.size() ? arguments.at(++i) : QString()};
        } else {
            // --to never gets here, since for export it names the folder; the last date of the
            // filter is given as --until.
            split.filter << argument;
        }
    }
    return split;
}

} // namespace

std::optional<ExportCommand::Request> ExportCommand::parse(const QStringList &arguments, QString *error)
{
    const Split split = splitArguments(arguments);
    Request request;
    for (const Option &option : split.own) {
        if (option.name == QLatin1String("--force")) {
            request.force = true;
            continue;
        }
        // Just --to and --merge are left at this point, so one reference can stand for either
        // field.
        QString &value = option.name == QLatin1String("--to") ? request.folder : request.merged;
        if (option.value.isEmpty()) {
            *error = translated("%1 needs a value.").arg(option.name);
            return std::nullopt;
        }
        // A field that is not empty was set by an earlier option, as empty values are refused
        // above.
        if (!value.isEmpty()) {
            *error = translated("%1 is given twice.").arg(option.name);
            return std::nullopt;
        }
        value = option.value;
    }
    if (request.folder.isEmpty()) {
        *error = translated("--to DIR is needed.");
        return std::nullopt;
    }
    std::optional<SearchCommand::Request> filter = SearchCommand::parse(split.filter, error);
    if (!filter)
        return std::nullopt;
    request.filter = std::move(*filter);
    return request;
}

int ExportCommand::run(const Request &request, Archive &archive, QTextStream &out, QTextStream &err)
{
    // A refused filter leaves no folder made for it.
    const std::optional<std::vector<Document>> found = request.filter.filter.search(archive, QStringLiteral("export"), err);
    if (!found)
        return 2;
    const QString folder = QDir::toNativeSeparators(request.folder);
    // Comes before the tests that --force can relax, so --force does not lift this refusal.
    if (const std::optional<Problem> refused = exportFolderRefused(archive.dataFolder(), request.folder)) {
        err << commandName << ": " << refused->message << '\n';
        return 2;
    }
    QString merged;
    if (!request.merged.isEmpty()) {
        // Settled before the folder is made, so a refused name leaves no new folder behind.
        const Outcome<QString> target = mergedTarget(request.folder, request.merged, request.force);
        if (!target) {
            err << commandName << ": " << target.problem().message << '\n';
            return target.problem().kind == Problem::Kind::OutsideArchive ? 2 : 1;
        }
        merged = *target;
    }
    switch (exportFolderState(request.folder)) {
    case ExportFolder::Missing:
        // mkpath() also makes the missing parent folders.
        if (!QDir().mkpath(request.folder)) {
            err << commandName << ": " << translated("The folder %1 cannot be made.").arg(folder) << '\n';
            return 1;
        }
        break;
    case ExportFolder::NotAFolder:
        err << commandName << ": " << translated("%1 is not a folder.").arg(folder) << '\n';
        return 1;
    case ExportFolder::HoldsFiles:
        if (!request.force) {
            err << commandName << ": "
                << translated("The folder %1 is not empty; give --force to export into it.").arg(folder) << '\n';
            return 1;
        }
        break;
    case ExportFolder::Empty:
        break;
    }
    if (found->empty()) {
        err << commandName << ": " << translated("No document found; nothing exported.") << '\n';
        return 1;
    }
    QList<DocumentId> links;
    for (const Document &document : *found)
        links << document.id;
    const std::vector<ExportItem> items = exportItems(archive, links);
    // An empty merged stands for export as separate files.
    const Outcome<ExportReport> report = merged.isEmpty() ? exportToFolder(items, request.folder)
                                                          : exportMerged(items, merged);
    if (!report) {
        err << commandName << ": " << report.problem().message << '\n';
        return 1;
    }
    for (const QString &skipped : report->skipped)
        err << commandName << ": " << skipped << '\n';
    if (merged.isEmpty()) {
        out << translated("Exported %n document(s) to %1.", report->exported).arg(folder) << '\n';
    } else if (report->exported == 0) {
        // The skipped PDFs have been named above by now.
        err << commandName << ": " << translated("No PDF could be read; no merged PDF was written.") << '\n';
        return 1;
    } else {
        out << translated("Merged %n document(s) into %1.", report->exported).arg(QDir::toNativeSeparators(merged))
            << '\n';
    }
    // One skipped PDF is enough for status 1, although the others were exported.
    return report->skipped.isEmpty() ? 0 : 1;
}

} // namespace filora
