#include "archive/PdfHashing.h"

#include "archive/Archive.h"
#include "archive/ArchiveFolder.h"
#include "archive/Patiently.h"
#include "archive/ServerPointer.h"
#include "core/FileDigest.h"
#include "core/Failure.h"
#include "store/Catalogue.h"
#include "store/Database.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

#include <limits>
#include <optional>
#include <vector>

namespace filora {

namespace {

// Links looked at per statement, and hashes recorded per write transaction: each holds the
// database for a moment only.
constexpr qint32 linksPerRead = 2000;
constexpr std::size_t hashesPerWrite = 16;

struct StoredPdf
{
    qint32 link = 0;
    QString location;
    QString fileName;
    QByteArray sha256;
};

// The documents whose PDF has no hash among the next linksPerRead links from the first document
// after `after`, and the last of those links; none when no document follows.
std::optional<std::vector<StoredPdf>> unhashedAfter(Database &db, qint32 after, qint32 *last)
{
    QSqlQuery first = db.prepare(sql::firstLinkAfter, {after});
    if (!first.next() || first.value(0).isNull())
        return std::nullopt;
    const qint32 from = first.value(0).toInt();
    const qint32 to = from > std::numeric_limits<qint32>::max() - linksPerRead ? std::numeric_limits<qint32>::max()
                                                                              : from + linksPerRead - 1;
    std::vector<StoredPdf> unhashed;
    QSqlQuery rows = db.prepare(sql::unhashedPdfsOfLinks, {from, to});
    while (rows.next())
        unhashed.push_back(StoredPdf{rows.value(0).toInt(), rows.value(1).toString(), rows.value(2).toString(), {}});
    *last = to;
    return unhashed;
}

} // namespace

int recordMissingPdfHashes(const QString &dataFolder, const std::atomic<bool> &stop,
                           const std::function<void()> &hashed)
{
    Database db;
    ServerPointer::open(db, dataFolder);
    db.setLockWait(workerLockWaitMilliseconds);
    bool upgraded = false;
    if (!patiently(db, stop, [&] { upgraded = db.prepare(sql::fileHashesTable, {}).next(); })
        || !upgraded)
        return 0;
    const ArchiveFolder folder(dataFolder);
    std::vector<StoredPdf> toRecord;
    int recorded = 0;
    const auto record = [&] {
        bool written = false;
        try {
            written = patiently(db, stop, [&] {
                Database::Transaction transaction(db);
                ServerPointer::refuseWritesWhenMoved(db, dataFolder);
                for (const StoredPdf &pdf : toRecord)
                    db.execute(sql::addReadStoredHash,
                               {QString::fromLatin1(pdf.sha256), pdf.link, pdf.location, pdf.fileName});
                // No entry in the change log: the triggers log what the search reads, and a write
                // that changed none of it leaves running programs' search indexes as they are.
                transaction.commit();
            });
        } catch (const ServerPointer::Moved &) {
            // The archive lives on a server now, which records its own hashes.
        }
        if (written)
            recorded += static_cast<int>(toRecord.size());
        toRecord.clear();
        return written;
    };
    qint32 after = 0;
    while (after < std::numeric_limits<qint32>::max()) {
        std::optional<std::vector<StoredPdf>> unhashed;
        qint32 last = after;
        if (!patiently(db, stop, [&] { unhashed = unhashedAfter(db, after, &last); }))
            return recorded;
        if (!unhashed)
            break;
        after = last;
        for (StoredPdf &pdf : *unhashed) {
            if (stop.load())
                return recorded;
            const Outcome<QString> path = folder.storedFile(pdf.location, pdf.fileName, false);
            if (!path || !QFileInfo(*path).isFile())
                continue;
            pdf.sha256 = fileSha256(*path, nullptr, &stop);
            if (hashed)
                hashed();
            if (pdf.sha256.isEmpty())
                continue;
            toRecord.push_back(std::move(pdf));
            if (toRecord.size() == hashesPerWrite && !record())
                return recorded;
        }
    }
    if (!toRecord.empty())
        record();
    return recorded;
}

} // namespace filora
