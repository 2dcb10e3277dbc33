/*
 * Turns the manifest of a backup into JSON and back. toJson writes its fields as they are, while
 * read returns a Problem at the first wrong field it meets, so that a caller never gets a
 * half-filled manifest. The entries of the database and the PDFs go out through entryObject and
 * come in through entryOf, so the two must change together.
 */
#include "archive/BackupManifest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>

namespace filora {

namespace {

// Written by toJson and demanded by read as an exact match, so raising it makes read refuse the
// manifests already written.
constexpr int formatVersion = 1;

QJsonObject entryObject(const BackupEntry &entry)
{
    QJsonObject object{{QStringLiteral("path"), entry.path},
                       {QStringLiteral("size"), entry.size},
                       {QStringLiteral("sha256"), QString::fromLatin1(entry.sha256)}};
    // The database's entry has document 0 and carries no such key; entryOf does not ask for one
    // there.
    if (entry.document != 0)
        object.insert(QStringLiteral("document"), entry.document);
    return object;
}

bool isSha256(const QString &text)
{
    // Lower case only, as toHex writes it: the hashes are compared byte by byte, and an upper-case
    // one would equal none.
    static const QRegularExpression form(QStringLiteral("^[0-9a-f]{64}$"));
    return form.match(text).hasMatch();
}

// A path inside the backup folder: relative, with plain names only.
bool isInnerPath(const QString &path)
{
    // QDir::filePath returns an absolute path as it is, which would lead out of the backup folder.
    // A backslash separates folders on Windows, so the split below would miss it.
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\')))
        return false;
    // "a//b" has an empty part and "a/../b" a step upwards, so both are refused;
    // "scanned_files/a/b.pdf" passes.
    for (const QString &part : path.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    return true;
}

std::optional<BackupEntry> entryOf(const QJsonValue &value, bool ofDocument)
{
    // A value that is no object gives an empty one, whose fields are all undefined and fail the
    // checks below, so it needs no test of its own.
    const QJsonObject object = value.toObject();
    const QJsonValue path = object.value(QStringLiteral("path"));
    const QJsonValue size = object.value(QStringLiteral("size"));
    const QJsonValue sha256 = object.value(QStringLiteral("sha256"));
    const QJsonValue document = object.value(QStringLiteral("document"));
    // A hash that is not a string reads as empty and fails its form. toInt gives 0 for a fraction
    // such as 2.5, so a document number has to be whole and positive.
    if (!path.isString() || !isInnerPath(path.toString()) || !size.isDouble() || size.toDouble() < 0
        || !isSha256(sha256.toString()) || (ofDocument && (!document.isDouble() || document.toInt() <= 0)))
        return std::nullopt;
    return BackupEntry{path.toString(), static_cast<qint64>(size.toDouble()), sha256.toString().toLatin1(),
                       ofDocument ? document.toInt() : 0};
}

} // namespace

QByteArray BackupManifest::toJson() const
{
    QJsonArray files;
    for (const BackupEntry &pdf : pdfs)
        files.append(entryObject(pdf));
    // The date is written in UTC, so the manifest reads the same in each time zone.
    const QJsonObject object{{QStringLiteral("format"), formatVersion},
                             {QStringLiteral("date"), date.toUTC().toString(Qt::ISODate)},
                             {QStringLiteral("program"), program},
                             {QStringLiteral("archive"), archive},
                             {QStringLiteral("documents"), documents},
                             {QStringLiteral("database"), entryObject(database)},
                             {QStringLiteral("pdfs"), files}};
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

Outcome<BackupManifest> BackupManifest::read(const QString &folder, const char *name)
{
    const QString path = QDir(folder).filePath(QLatin1String(name));
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    // Told apart from a file that cannot be opened: without a manifest the folder counts as no
    // backup, while an unreadable one is a disk problem.
    if (!file.exists())
        return Problem{
            Problem::Kind::NotFound,
            QCoreApplication::translate("filora::BackupManifest", "\"%1\" is not a Filora backup: it has no %2.")
                .arg(QDir::toNativeSeparators(folder), QLatin1String(name))};
    if (!file.open(QIODevice::ReadOnly))
        return Problem{
            Problem::Kind::Disk,
            QCoreApplication::translate("filora::BackupManifest", "The backup's manifest \"%1\" cannot be read: %2.")
                .arg(shown, file.errorString())};
    QJsonParseError parsing;
    const QJsonDocument json = QJsonDocument::fromJson(file.readAll(), &parsing);
    // Text such as "[]" parses without an error and is still no manifest; the message then says
    // "no object" in place of the parser's text.
    if (parsing.error != QJsonParseError::NoError || !json.isObject())
        return Problem{Problem::Kind::Invalid,
                       QCoreApplication::translate(
                           "filora::BackupManifest",
                           "The backup's manifest \"%1\" is damaged: it is not valid JSON (%2 at byte %3).")
                           .arg(shown,
                                parsing.error == QJsonParseError::NoError
                                    ? QCoreApplication::translate("filora::BackupManifest", "no object")
                                    : parsing.errorString())
                           .arg(parsing.offset)};
    const QJsonObject object = json.object();
    const auto lacking = [&](const QString &field) {
        return Problem{Problem::Kind::Invalid,
                       QCoreApplication::translate(
                           "filora::BackupManifest",
                           "The backup's manifest \"%1\" is damaged: its field \"%2\" is missing or wrong.")
                           .arg(shown, field)};
    };
    // A missing or non-numeric format reads as 0, which never equals the version.
    if (object.value(QStringLiteral("format")).toInt() != formatVersion)
        return lacking(QStringLiteral("format"));
    BackupManifest manifest;
    manifest.date = QDateTime::fromString(object.value(QStringLiteral("date")).toString(), Qt::ISODate);
    // A missing date reads as an empty string, which does not parse, so this one test covers both
    // cases.
    if (!manifest.date.isValid())
        return lacking(QStringLiteral("date"));
    manifest.program = object.value(QStringLiteral("program")).toString();
    if (manifest.program.isEmpty())
        return lacking(QStringLiteral("program"));
    manifest.archive = object.value(QStringLiteral("archive")).toString();
    const QJsonValue documents = object.value(QStringLiteral("documents"));
    // The default of -1 catches a fraction: 2.5 is a number but not a whole one, and with the
    // usual default it would pass as 0.
    if (!documents.isDouble() || documents.toInt(-1) < 0)
        return lacking(QStringLiteral("documents"));
    manifest.documents = documents.toInt();
    const std::optional<BackupEntry> database = entryOf(object.value(QStringLiteral("database")), false);
    if (!database)
        return lacking(QStringLiteral("database"));
    manifest.database = *database;
    const QJsonValue pdfs = object.value(QStringLiteral("pdfs"));
    if (!pdfs.isArray())
        return lacking(QStringLiteral("pdfs"));
    for (const QJsonValue &value : pdfs.toArray()) {
        // One bad entry refuses the whole manifest. Leaving it out would hide a PDF from everyone
        // who goes by the list.
        const std::optional<BackupEntry> pdf = entryOf(value, true);
        if (!pdf)
            return lacking(QStringLiteral("pdfs"));
        manifest.pdfs << *pdf;
    }
    return manifest;
}

QHash<QString, BackupEntry> BackupManifest::pdfsByPath() const
{
    QHash<QString, BackupEntry> byPath;
    byPath.reserve(pdfs.size());
    // When two entries share a path, the later one replaces the earlier.
    for (const BackupEntry &pdf : pdfs)
        byPath.insert(pdf.path, pdf);
    return byPath;
}

} // namespace filora
