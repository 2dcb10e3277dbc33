// Makes a synthetic archive once and caches it: filora-bench-generate <cache folder> <documents> [tags [words]]
// With words, every document has that many words of made-up text, read as the program records a
// PDF's text layer.
// Prints the archive's folder. Deterministic: the same arguments always give the same archive.
#include "Archive.h"
#include "Pdf.h"
#include "Words.h"

#include "archive/Archive.h"
#include "archive/TagNames.h"
#include "core/DateNumber.h"
#include "core/Failure.h"
#include "store/Catalogue.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <vector>

using namespace filora;
using namespace filora::bench;

namespace {

void run(QSqlQuery &query, const QString &text)
{
    if (!query.exec(text))
        Database::failWith(query.lastError(), std::source_location::current());
}

// A generated document: where its PDF goes.
struct GeneratedDocument
{
    qint32 link;
    QDate date;
    QString fname;
    QString location;
};

// The rows: the tags, the documents and the tags they carry, loaded in one transaction
// without the indexes and triggers, which are made afterwards.
std::vector<GeneratedDocument> load(const QString &dbPath, const ArchiveSpec &spec)
{
    Database db;
    db.open(dbPath);
    QSqlQuery query(db.connection());
    run(query, QStringLiteral("PRAGMA synchronous = OFF"));
    run(query, QStringLiteral("PRAGMA journal_mode = OFF"));
    run(query, QStringLiteral("PRAGMA cache_size = -262144"));

    // Loading without the indexes and making them afterwards is several times faster; without the
    // triggers the load logs no changes (an archive's log begins with its generation).
    QStringList remade;
    run(query, QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE type IN ('index', 'trigger') "
                              "AND sql IS NOT NULL ORDER BY type = 'trigger'"));
    QStringList drops;
    while (query.next()) {
        drops << QStringLiteral("DROP %1 \"%2\"").arg(query.value(0).toString().toUpper(), query.value(1).toString());
        remade << query.value(2).toString();
    }
    for (const QString &drop : drops)
        run(query, drop);

    std::mt19937_64 random(0x46696c6f7261ULL + static_cast<unsigned>(spec.documents));
    const ZipfDraw draw(spec.tags);
    const qint64 firstDay = dateNumber(firstDate());
    const qint64 days = dateNumber(lastDate()) - firstDay + 1;
    static const std::array<const char *, 8> kinds{"Invoice", "Receipt", "Statement", "Letter",
                                                   "Contract", "Policy", "Bill", "Report"};

    std::vector<GeneratedDocument> documents;
    documents.reserve(static_cast<std::size_t>(spec.documents));
    run(query, QStringLiteral("BEGIN"));
    QSqlQuery tag(db.connection());
    // Tags with their folded names, as the archive stores them.
    tag.prepare(QString::fromLatin1(sql::insertFoldedTag.sqlite));
    for (int rank = 1; rank <= spec.tags; ++rank) {
        tag.bindValue(0, rank);
        tag.bindValue(1, tagDescription(rank));
        tag.bindValue(2, foldedName(tagDescription(rank)));
        if (!tag.exec())
            Database::failWith(tag.lastError(), std::source_location::current());
    }
    QSqlQuery scan(db.connection());
    scan.prepare(QString::fromLatin1(sql::insertScan.sqlite));
    QSqlQuery tagged(db.connection());
    tagged.prepare(QString::fromLatin1(sql::insertTagged.sqlite));
    for (int i = 0; i < spec.documents; ++i) {
        const qint32 link = spec.tags + 1 + i;
        const QDate date = dateFromNumber(firstDay + static_cast<qint64>(random() % static_cast<quint64>(days)));
        const int second = static_cast<int>(random() % 86400);
        // Filed the day after its date: "mmddyyhhnnss_link.pdf" in the folder "MMYY".
        const QDate filed = date.addDays(1);
        char fname[48];
        std::snprintf(fname, sizeof fname, "%02d%02d%02d%02d%02d%02d_%d.pdf", filed.month(), filed.day(),
                      filed.year() % 100, second / 3600, second / 60 % 60, second % 60, link);
        char location[8];
        std::snprintf(location, sizeof location, "%02d%02d", date.month(), date.year() % 100);
        const GeneratedDocument document{link, date, QString::fromLatin1(fname), QString::fromLatin1(location)};

        scan.bindValue(0, link);
        scan.bindValue(1, QStringLiteral("%1 %2").arg(QLatin1String(kinds[random() % kinds.size()])).arg(link));
        scan.bindValue(2, dateNumber(date));
        scan.bindValue(3, document.fname);
        scan.bindValue(4, document.location);
        if (!scan.exec())
            Database::failWith(scan.lastError(), std::source_location::current());

        std::array<int, 4> chosen{};
        const int count = 1 + static_cast<int>(random() % 4);
        for (int n = 0; n < count;) {
            const int rank = draw(random);
            if (std::find(chosen.begin(), chosen.begin() + n, rank) != chosen.begin() + n)
                continue;
            chosen[static_cast<std::size_t>(n++)] = rank;
            tagged.bindValue(0, link);
            tagged.bindValue(1, rank);
            if (!tagged.exec())
                Database::failWith(tagged.lastError(), std::source_location::current());
        }
        documents.push_back(document);
    }
    run(query, QStringLiteral("UPDATE comp SET newlink = %1").arg(spec.tags + spec.documents + 1));
    run(query, QStringLiteral("COMMIT"));
    for (const QString &made : remade)
        run(query, made);
    query.finish();
    tag.finish();
    scan.finish();
    tagged.finish();
    return documents;
}

// Every document's text, as the program's reading would record it from a text layer of one page.
void addTexts(const QString &dbPath, const ArchiveSpec &spec)
{
    Database db;
    db.open(dbPath);
    db.execute(QStringLiteral("PRAGMA cache_size = -262144"), {});
    std::mt19937_64 random(0x54657874ULL + static_cast<unsigned>(spec.documents));
    const ZipfDraw invented(inventedWords);
    const qint64 readAt = QDateTime(lastDate(), QTime(12, 0), Qt::UTC).toSecsSinceEpoch();
    Database::Transaction transaction(db);
    for (int i = 0; i < spec.documents; ++i) {
        const qint32 link = spec.tags + 1 + i;
        db.execute(sql::insertText, {link, documentText(random, invented, spec.words)});
        db.execute(sql::setTextState, {link, QStringLiteral("read"), QVariant(), 1, 0, readAt});
    }
    transaction.commit();
    db.execute(QStringLiteral("INSERT INTO document_text (document_text) VALUES ('optimize')"), {});
}

void generate(const QString &archive, const ArchiveSpec &spec)
{
    QDir(archive).removeRecursively();
    const QString data = dataFolder(archive);
    QDir().mkpath(QDir(data).filePath(QStringLiteral("scanned_files")));
    const QString dbPath = QDir(data).filePath(QStringLiteral("db.mdb"));
    Database::createTemplate(dbPath);
    const std::vector<GeneratedDocument> documents = load(dbPath, spec);

    // One real PDF per month folder, hard-linked as each of its documents' stored file: a million
    // documents cost directory entries, not a million copies, and no file reaches the file
    // system's limit of links.
    const QByteArray pdf = makePdf();
    const QDir samples(QDir(archive).filePath(QStringLiteral("samples")));
    samples.mkpath(QStringLiteral("."));
    const QDir scanned(QDir(data).filePath(QStringLiteral("scanned_files")));
    QSet<QString> locations;
    for (const GeneratedDocument &document : documents) {
        const QString sample = samples.filePath(document.location + QStringLiteral(".pdf"));
        if (!locations.contains(document.location)) {
            QFile sampleFile(sample);
            if (!sampleFile.open(QIODevice::WriteOnly) || sampleFile.write(pdf) != pdf.size())
                fail(75, QStringLiteral("Cannot write %1").arg(sample));
            scanned.mkpath(document.location);
            locations.insert(document.location);
        }
        const QByteArray target = QFile::encodeName(scanned.filePath(document.location + QLatin1Char('/') + document.fname));
        if (::link(QFile::encodeName(sample).constData(), target.constData()) != 0)
            fail(75, QStringLiteral("Cannot link %1").arg(QString::fromLocal8Bit(target)));
    }

    {
        // Every stored PDF holds the same bytes: one hash recorded for all, as the program's
        // hashing worker would record each, which would take minutes at a million documents.
        Database db;
        db.open(dbPath);
        db.execute(QStringLiteral("INSERT INTO file_hashes (link, kind, sha256) SELECT link, 'stored', ? FROM scans"),
                   {QString::fromLatin1(QCryptographicHash::hash(pdf, QCryptographicHash::Sha256).toHex())});
    }
    // Opened once as the program opens it, with its PDFs in place: whatever it would still bring
    // up to date is done now, so that no figure program ever writes to the cached archive, nor
    // hashes beside what it measures.
    {
        const std::unique_ptr<Archive> opened = Archive::open(data);
        opened->startPdfHashing();
        opened->waitForPdfHashes();
    }
    if (spec.words > 0)
        addTexts(dbPath, spec);

    QFile stamp(QDir(archive).filePath(QStringLiteral("complete")));
    if (!stamp.open(QIODevice::WriteOnly))
        fail(75, QStringLiteral("Cannot write %1").arg(stamp.fileName()));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3 || args.size() > 5) {
        std::fprintf(stderr, "usage: filora-bench-generate <cache folder> <documents> [tags [words]]\n");
        return 2;
    }
    const ArchiveSpec spec{args.at(2).toInt(), args.size() > 3 ? args.at(3).toInt() : 500,
                           args.size() > 4 ? args.at(4).toInt() : 0};
    if (spec.documents < 1 || spec.tags < 100 || spec.words < 0) {
        std::fprintf(stderr, "filora-bench-generate: at least 1 document and 100 tags, no fewer than 0 words\n");
        return 2;
    }
    const QString archive = archiveFolder(args.at(1), spec);
    if (!isComplete(archive)) {
        QElapsedTimer timer;
        timer.start();
        try {
            generate(archive, spec);
        } catch (const Failure &f) {
            std::fprintf(stderr, "filora-bench-generate: %s\n", f.what());
            return 1;
        }
        std::fprintf(stderr, "generated %d documents in %.1f s\n", spec.documents,
                     static_cast<double>(timer.elapsed()) / 1000.0);
    }
    std::printf("%s\n", qPrintable(archive));
    return 0;
}
