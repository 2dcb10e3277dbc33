#include "archive/PdfHashing.h"

#include "archive/Archive.h"
#include "archive/ArchiveFolder.h"
#include "archive/Patiently.h"
#include "core/FileDigest.h"
#include "core/Failure.h"
#include "store/Catalogue.h"
#include "store/Database.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

#include <vector>

namespace filora {

namespace {

// Rows looked at per statement, and hashes recorded per write transaction: each holds the
// database for a moment only.
constexpr int rowsPerRead = 500;
constexpr std::size_t hashesPerWrite = 16;
const QString hashChange = QStringLiteral("hash");

struct StoredPdf
{
    qint32 link = 0;
    QString location;
    QString fileName;
    QByteArray sha256;
};

// The documents after `after` whose PDF has no hash, from one read of up to rowsPerRead rows, and
// the last link read (`after` when there were none).
std::vector<StoredPdf> unhashedAfter(Database &db, qint32 after, qint32 *last)
{
    std::vector<StoredPdf> unhashed;
    qint32 read = after;
    QSqlQuery rows = db.prepare(QString::fromLatin1(sql::documentsAfterWithStoredHash.text), {after, rowsPerRead});
    while (rows.next()) {
        read = rows.value(0).toInt();
        if (!rows.value(3).toBool())
            unhashed.push_back(StoredPdf{read, rows.value(1).toString(), rows.value(2).toString(), {}});
    }
    *last = read;
    return unhashed;
}

} // namespace

int recordMissingPdfHashes(const QString &dataFolder, const std::atomic<bool> &stop)
{
    Database db;
    db.open(QDir(dataFolder).filePath(QString::fromLatin1(Archive::databaseFileName)));
    db.execute(QStringLiteral("PRAGMA busy_timeout = %1").arg(workerLockWaitMilliseconds), {});
    bool upgraded = false;
    if (!patiently(db, stop, [&] { upgraded = db.prepare(QString::fromLatin1(sql::fileHashesTable.text), {}).next(); })
        || !upgraded)
        return 0;
    const ArchiveFolder folder(dataFolder);
    std::vector<StoredPdf> hashed;
    int recorded = 0;
    const auto record = [&] {
        const bool written = patiently(db, stop, [&] {
            Database::Transaction transaction(db);
            for (const StoredPdf &pdf : hashed)
                db.execute(sql::addReadStoredHash, {QString::fromLatin1(pdf.sha256), pdf.link, pdf.location, pdf.fileName});
            // Logged as Filora's, so that the search indexes of running programs need not read anew.
            db.execute(sql::logChange, {hashed.front().link, hashChange});
            transaction.commit();
        });
        if (written)
            recorded += static_cast<int>(hashed.size());
        hashed.clear();
        return written;
    };
    qint32 after = 0;
    for (;;) {
        std::vector<StoredPdf> unhashed;
        qint32 last = after;
        if (!patiently(db, stop, [&] { unhashed = unhashedAfter(db, after, &last); }))
            return recorded;
        if (last == after)
            break;
        after = last;
        for (StoredPdf &pdf : unhashed) {
            if (stop.load())
                return recorded;
            const Outcome<QString> path = folder.storedFile(pdf.location, pdf.fileName, false);
            if (!path || !QFileInfo(*path).isFile())
                continue;
            pdf.sha256 = fileSha256(*path);
            if (pdf.sha256.isEmpty())
                continue;
            hashed.push_back(std::move(pdf));
            if (hashed.size() == hashesPerWrite && !record())
                return recorded;
        }
    }
    if (!hashed.empty())
        record();
    return recorded;
}

} // namespace filora
