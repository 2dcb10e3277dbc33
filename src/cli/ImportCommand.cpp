/*
 * Reads the arguments of an import into a Request, then carries it out against an open archive.
 * parse() judges the arguments by their text alone and touches no file. run() first sorts the
 * paths into lists, one list per document, then takes each list through the same steps: hash the
 * files and name duplicates, build one PDF in a temporary folder, find the tags, file the draft. A
 * file that cannot be imported costs its own document only, while a refused tag or draft ends the
 * run.
 */
#include "cli/ImportCommand.h"

#include "archive/Archive.h"
#include "cli/Options.h"
#include "core/FileDigest.h"
#include "pdf/PdfImport.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

namespace filora {

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The PDFs and pictures under `folder`, by name, in a stable order; the other files in *skipped.
QStringList treeFiles(const QString &folder, QStringList *skipped)
{
    QStringList files;
    // Without QDir::Hidden and FollowSymlinks, hidden files are not listed and linked folders are
    // not entered.
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    const QStringList patterns = PdfImport::nameFilters();
    while (it.hasNext()) {
        const QString file = it.next();
        // QDir::match() ignores case, so a pattern such as *.pdf also takes SCAN.PDF.
        const bool wanted = QDir::match(patterns, it.fileName());
        (wanted ? files : *skipped) << file;
    }
    // The iterator promises no order. The sort compares whole paths by character code, so B.pdf
    // comes before a.pdf.
    files.sort();
    skipped->sort();
    return files;
}

// Names on `err` the stored documents that the file duplicates, if any. True when the file is
// to be left out.
bool sayIfFiled(Archive &archive, const QString &file, const QByteArray &sha256, bool skip, QTextStream &err)
{
    const QList<DuplicateDocument> duplicates = archive.duplicatesOf(sha256);
    if (duplicates.isEmpty())
        return false;
    for (const DuplicateDocument &duplicate : duplicates) {
        const Document &stored = duplicate.document;
        // The path only adds to the message: when it cannot be had, the document is still named,
        // without it.
        const Outcome<QString> pdf = archive.pdfPath(stored);
        err << "filora import: " << shown(file)
            << (duplicate.match == DuplicateDocument::Match::StoredPdf ? " is the PDF of document " : " was imported into document ")
            << stored.id << " \"" << stored.description << "\" ("
            << (stored.date.isValid() ? stored.date.toString(Qt::ISODate) : QStringLiteral("no date"));
        if (pdf)
            err << ", " << shown(*pdf);
        err << ")." << Qt::endl;
    }
    err << "filora import: " << shown(file) << (skip ? " left out (--skip-duplicates)." : " filed again.") << Qt::endl;
    // Without the option a duplicate is named all the same, but the answer is false and the caller
    // keeps the file.
    return skip;
}

// The tags by name, made where missing; none when the archive refuses one (said on `err`).
std::optional<QList<TagId>> tagsNamed(Archive &archive, const QStringList &names, QTextStream &err)
{
    QList<TagId> tags;
    for (const QString &name : names) {
        const Outcome<Tag> tag = archive.findOrAddTag(name);
        if (!tag) {
            err << "filora import: the tag \"" << name << "\" cannot be used: " << tag.problem().message << Qt::endl;
            return std::nullopt;
        }
        // Two names can lead to one tag; its id is listed once, at its first place.
        if (!tags.contains(tag->id))
            tags << tag->id;
    }
    return tags;
}

} // namespace

std::optional<ImportCommand::Request> ImportCommand::parse(const QStringList &arguments, QString *error)
{
    Request request;
    // Optionals keep "not given" apart from "given empty", which the checks below the loop and the
    // test for a repeated option rely on.
    std::optional<QString> date;
    std::optional<QString> description;
    std::optional<QString> archive;
    std::optional<QString> folder;
    bool filesOnly = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString argument = arguments.at(i);
        // A lone "-" counts as a file name, and after "--" everything does, so "-- -scan.pdf"
        // imports a file whose name starts with a dash.
        if (filesOnly || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            request.files << argument;
            continue;
        }
        if (argument == QLatin1String("--")) {
            filesOnly = true;
            continue;
        }
        if (argument == QLatin1String("--each")) {
            request.each = true;
            continue;
        }
        if (argument == QLatin1String("--skip-duplicates")) {
            request.skipDuplicates = true;
            continue;
        }
        // "--name value" or "--name=value".
        QString value;
        // Needed beside the value: "--archive=" has an empty value but must not swallow the next
        // argument.
        bool hasValue = false;
        // The split is at the first equals sign: "--tag=a=b" gives the name "--tag" and the value
        // "a=b".
        if (const qsizetype equals = argument.indexOf(QLatin1Char('=')); argument.startsWith(QLatin1String("--")) && equals > 0) {
            value = argument.mid(equals + 1);
            argument.truncate(equals);
            hasValue = true;
        }
        // Points at the variable that an option given once fills. It is null for --tag, which may
        // be repeated, and for unknown names, which the next test turns away.
        std::optional<QString> *single = argument == QLatin1String("--date")          ? &date
            : argument == QLatin1String("--description")                               ? &description
            : argument == QLatin1String("--archive")                                   ? &archive
            : argument == QLatin1String("--folder")                                    ? &folder
                                                                                       : nullptr;
        if (!single && argument != QLatin1String("--tag")) {
            *error = QStringLiteral("there is no option %1.").arg(argument);
            return std::nullopt;
        }
        if (!hasValue) {
            if (i + 1 >= arguments.size()) {
                *error = QStringLiteral("%1 needs a value.").arg(argument);
                return std::nullopt;
            }
            // The next argument is taken whatever it looks like, a leading dash included, and the
            // loop then passes over it.
            value = arguments.at(++i);
        }
        if (!single) {
            if (value.trimmed().isEmpty()) {
                *error = QStringLiteral("--tag needs a name.");
                return std::nullopt;
            }
            request.tags << value;
            continue;
        }
        if (*single) {
            *error = QStringLiteral("%1 is given twice.").arg(argument);
            return std::nullopt;
        }
        *single = value;
    }

    // In these two modes every document has exactly one file, so a missing date or description can
    // come from that file. Several files in one document offer no single answer, hence the errors
    // below.
    const bool perFile = request.each || folder;
    if (date) {
        request.date = isoDate(*date);
        if (!request.date) {
            *error = QStringLiteral("--date wants a date as YYYY-MM-DD, such as 2026-12-18, not \"%1\".").arg(*date);
            return std::nullopt;
        }
    } else if (!perFile) {
        *error = QStringLiteral("--date is needed (only --each and --folder take each file's date).");
        return std::nullopt;
    }
    if (description) {
        // Only the test trims; the description is kept as it was typed.
        if (description->trimmed().isEmpty()) {
            *error = QStringLiteral("--description cannot be empty.");
            return std::nullopt;
        }
        request.description = *description;
    } else if (!perFile) {
        *error = QStringLiteral("--description is needed (only --each and --folder take each file's name).");
        return std::nullopt;
    }
    if (request.tags.isEmpty()) {
        *error = QStringLiteral("at least one --tag is needed.");
        return std::nullopt;
    }
    if (archive) {
        // An empty Request::archive stands for the preferences' folder, so an empty value let
        // through here would quietly choose another archive than the one asked for.
        if (archive->isEmpty()) {
            *error = QStringLiteral("--archive needs a folder.");
            return std::nullopt;
        }
        request.archive = *archive;
    }
    if (folder) {
        if (!request.files.isEmpty()) {
            *error = QStringLiteral("--folder takes no other files.");
            return std::nullopt;
        }
        request.folder = *folder;
    } else if (request.files.isEmpty()) {
        *error = QStringLiteral("there is no file to import.");
        return std::nullopt;
    }
    return request;
}

int ImportCommand::run(const Request &request, Archive &archive, QTextStream &out, QTextStream &err)
{
    // One inner list per document: a.pdf and b.pdf give two lists of one with --each, and one list
    // of two without it.
    QList<QStringList> documents;
    if (!request.folder.isEmpty()) {
        if (!QFileInfo(request.folder).isDir()) {
            err << "filora import: there is no folder " << shown(request.folder) << '.' << Qt::endl;
            return 1;
        }
        QStringList skipped;
        for (const QString &file : treeFiles(request.folder, &skipped))
            documents << QStringList{file};
        for (const QString &file : std::as_const(skipped))
            err << "filora import: skipped " << shown(file) << ": not named as a PDF, JPEG, PNG or TIFF file." << Qt::endl;
    } else if (request.each) {
        for (const QString &file : request.files)
            documents << QStringList{file};
    } else {
        documents << request.files;
    }

    // Deletes the folder and what is left in it when run() returns, so it has to outlive the loop.
    QTemporaryDir work;
    if (!work.isValid()) {
        err << "filora import: no temporary folder can be made: " << work.errorString() << Qt::endl;
        return 1;
    }
    // Every document is built at this one path, so each must be filed before the next is imported.
    const QString working = work.filePath(QStringLiteral("import.pdf"));
    // Filled for the first document that is built and reused for the later ones. It stays unset
    // when every file fails or is left out.
    std::optional<QList<TagId>> tags;
    const bool progress = !request.folder.isEmpty();
    qsizetype filed = 0;
    // Counts documents whose import failed. Duplicates left out are not counted and do not change
    // the exit status.
    qsizetype failed = 0;
    for (qsizetype i = 0; i < documents.size(); ++i) {
        const QStringList &files = documents.at(i);
        if (progress)
            err << '[' << (i + 1) << '/' << documents.size() << "] " << shown(files.first()) << Qt::endl;
        // The two lists grow together, so a hash has the same index as its source.
        QList<ImportSource> sources;
        QList<QByteArray> hashes;
        for (const QString &file : files) {
            // A file that cannot be read, or is no plain file (a pipe would never end), is left to
            // the import, which names it.
            const QByteArray hash = QFileInfo(file).isFile() ? fileSha256(file) : QByteArray();
            // Leaves out this file alone; the other files of the same document are still imported.
            if (!hash.isEmpty() && sayIfFiled(archive, file, hash, request.skipDuplicates, err))
                continue;
            sources << ImportSource{file, {}};
            hashes << hash;
        }
        // Every file was left out, so there is nothing to build. Three duplicates with --each and
        // --skip-duplicates end as "0 of 3 filed" with status 0.
        if (sources.isEmpty())
            continue;
        try {
            PdfImport::importFiles(working, sources, PdfImport::Mode::Replace);
        } catch (const ImportError &e) {
            err << "filora import: " << e.description();
            if (e.reason() == ImportError::Reason::NeedsPassword)
                err << " The command line does not ask for passwords: import it in the document window.";
            err << " Not filed." << Qt::endl;
            ++failed;
            continue;
        } catch (const PdfError &e) {
            err << "filora import: " << shown(files.first()) << " was not filed: " << e.description() << Qt::endl;
            ++failed;
            continue;
        }
        // Tags are made only once there is a document to carry them.
        if (!tags)
            tags = tagsNamed(archive, request.tags, err);
        // The tags are the same for all documents, so a refused one ends the run.
        if (!tags)
            return 1;
        const QFileInfo first(files.first());
        // parse() lets the date or description be missing only where a document has one file, so
        // the first file is then the only one. completeBaseName() drops just the last extension:
        // scan.2026.pdf becomes scan.2026.
        const DocumentDraft draft{request.date.value_or(first.lastModified().date()),
                                  request.description.isEmpty() ? first.completeBaseName() : request.description, *tags,
                                  working, hashes};
        const Outcome<DocumentId> id = archive.fileDocument(draft);
        if (!id) {
            err << "filora import: " << shown(first.filePath()) << " was not filed: " << id.problem().message << Qt::endl;
            // With five documents and a refusal at the second, i is 1 and 5 - 1 - 1 = 3 are
            // reported as not filed.
            if (documents.size() > 1)
                err << "filora import: stopped; " << (documents.size() - i - 1) << " more not filed." << Qt::endl;
            return 1;
        }
        // Read back because the draft knows only the working path. If this fails the document is
        // filed all the same, so its line is still printed, with an empty path.
        const std::optional<Document> stored = archive.document(*id);
        const Outcome<QString> pdf = stored ? archive.pdfPath(*stored) : Outcome<QString>(QString());
        out << *id << '\t' << (pdf ? shown(*pdf) : QString()) << Qt::endl;
        ++filed;
    }
    if (documents.size() > 1)
        err << "filora import: " << filed << " of " << documents.size() << " filed." << Qt::endl;
    return failed == 0 ? 0 : 1;
}

} // namespace filora
