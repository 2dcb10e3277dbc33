/*
 * Parses the search command's options and prints one tab-separated line for each document found.
 * parse() keeps --archive for itself and passes the other options to the filter, which run() then
 * uses to search.
 */
#include "cli/SearchCommand.h"

#include "archive/Archive.h"

#include <QDir>
#include <QTextStream>

namespace filora {

namespace {

// A line's fields keep to their line and column.
QString field(QString text)
{
    // Works on its own copy and swaps one character for one space, so a tab in a description
    // cannot start a new column.
    for (QChar &c : text) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    }
    return text;
}

} // namespace

std::optional<SearchCommand::Request> SearchCommand::parse(const QStringList &arguments, QString *error)
{
    const std::optional<QList<Option>> options =
        parseOptions(arguments, QStringList{QStringLiteral("--archive")} + FilterOptions::names(), {}, error);
    if (!options)
        return std::nullopt;
    Request request;
    for (const Option &option : *options) {
        if (option.name == QLatin1String("--archive"))
            request.archive = option.value;
        else if (!request.filter.take(option, error))
            return std::nullopt;
    }
    // Waits for the whole list, since options may come in any order and --tag may be the last.
    if (!request.filter.check(error))
        return std::nullopt;
    return request;
}

int SearchCommand::run(const Request &request, Archive &archive, QTextStream &out, QTextStream &err)
{
    const std::optional<std::vector<Document>> documents = request.filter.search(archive, QStringLiteral("search"), err);
    if (!documents)
        return failed;
    for (const Document &document : *documents) {
        const Outcome<QString> pdf = archive.pdfPath(document);
        // If the archive gives no path, one is built from the document's folder and file name, so
        // a found document still gets its line.
        const QString path = pdf ? *pdf
                                 : QDir(archive.dataFolder())
                                       .filePath(QLatin1String(Archive::pdfFolderName) + QLatin1Char('/')
                                                 + document.folder + QLatin1Char('/') + document.fileName);
        out << document.date.toString(QStringLiteral("yyyy-MM-dd")) << '\t' << field(document.description) << '\t'
            << field(QDir::toNativeSeparators(path)) << '\n';
    }
    // An empty result is told apart from a failed search, which returned above.
    return documents->empty() ? nothingFound : found;
}

} // namespace filora
