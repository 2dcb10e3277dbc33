#include "cli/SearchCommand.h"

#include "archive/Archive.h"
#include "archive/TagNames.h"
#include "cli/Options.h"

#include <QDir>
#include <QTextStream>

namespace filora {

namespace {

// A line's fields keep to their line and column.
QString field(QString text)
{
    for (QChar &c : text) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    }
    return text;
}

} // namespace

std::optional<SearchCommand::Request> SearchCommand::parse(const QStringList &arguments, QString *error)
{
    const std::optional<QList<Option>> options = parseOptions(
        arguments, {QStringLiteral("--archive"), QStringLiteral("--text"), QStringLiteral("--tag"),
                    QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--until")},
        {}, error);
    if (!options)
        return std::nullopt;
    Request request;
    for (const Option &option : *options) {
        if (option.name == QLatin1String("--tag")) {
            if (option.value.trimmed().isEmpty()) {
                *error = QStringLiteral("--tag needs a name.");
                return std::nullopt;
            }
            request.tags << option.value;
        } else if (option.name == QLatin1String("--text")) {
            request.words += (request.words.isEmpty() ? QString() : QStringLiteral(" ")) + option.value;
        } else if (option.name == QLatin1String("--archive")) {
            request.archive = option.value;
        } else {
            std::optional<QDate> &date = option.name == QLatin1String("--from") ? request.from : request.to;
            date = isoDate(option.value);
            if (!date) {
                *error = QStringLiteral("%1 wants a date as YYYY-MM-DD, such as 2026-12-18, not \"%2\".")
                             .arg(option.name, option.value);
                return std::nullopt;
            }
        }
    }
    if (request.words.trimmed().isEmpty() && request.tags.isEmpty()) {
        *error = QStringLiteral("--text or --tag is needed.");
        return std::nullopt;
    }
    if (request.from && request.to && *request.from > *request.to) {
        *error = QStringLiteral("--from comes after --to.");
        return std::nullopt;
    }
    return request;
}

std::vector<Document> SearchCommand::find(const Request &request, Archive &archive, QTextStream &err, const QString &command)
{
    QList<TagId> tags;
    if (!request.tags.isEmpty()) {
        const QList<Tag> known = archive.tags();
        for (const QString &name : request.tags) {
            const QString fold = foldedName(name);
            const auto same = std::find_if(known.cbegin(), known.cend(),
                                           [&](const Tag &tag) { return foldedName(tag.name) == fold; });
            if (same == known.cend())
                err << command << ": there is no tag \"" << name << "\".\n";
            else if (!tags.contains(same->id))
                tags << same->id;
        }
        // Tags asked for, none of them known: nothing carries them.
        if (tags.isEmpty())
            return {};
    }
    std::optional<DateRange> dates;
    if (request.from || request.to)
        dates = DateRange{request.from.value_or(QDate(100, 1, 1)), request.to.value_or(QDate(9999, 12, 31))};
    return archive.search(tags, dates, request.words);
}

int SearchCommand::run(const Request &request, Archive &archive, QTextStream &out, QTextStream &err)
{
    const std::vector<Document> documents = find(request, archive, err, QStringLiteral("filora search"));
    for (const Document &document : documents) {
        const Outcome<QString> pdf = archive.pdfPath(document);
        const QString path = pdf ? *pdf
                                 : QDir(archive.dataFolder())
                                       .filePath(QLatin1String(Archive::pdfFolderName) + QLatin1Char('/')
                                                 + document.folder + QLatin1Char('/') + document.fileName);
        out << document.date.toString(QStringLiteral("yyyy-MM-dd")) << '\t' << field(document.description) << '\t'
            << field(QDir::toNativeSeparators(path)) << '\n';
    }
    return documents.empty() ? nothingFound : found;
}

} // namespace filora
