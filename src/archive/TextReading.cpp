#include "archive/TextReading.h"

#include "archive/Archive.h"
#include "archive/ArchiveFolder.h"
#include "archive/Patiently.h"
#include "archive/ReplacedFile.h"
#include "archive/ServerPointer.h"
#include "core/Clock.h"
#include "core/Failure.h"
#include "core/FileDigest.h"
#include "core/StagedFile.h"
#include "pdf/TextLayer.h"
#include "store/Catalogue.h"
#include "store/Database.h"
#include "store/TextWords.h"
#include "text/OcrEngine.h"
#include "text/PdfText.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSqlQuery>

#include <chrono>
#include <optional>

namespace filora {

namespace {

std::atomic<TextReading::Hook> g_hook{nullptr};
std::atomic<TextReading::Hook> g_resultHook{nullptr};
// A claim is renewed this often while its document is read, so that a long one is not taken over.
constexpr qint64 renewAfterSeconds = 60;
// While other programs hold claims, how often the idle worker looks whether they finished or died.
constexpr auto claimsLookedAtAgain = std::chrono::seconds(30);
// The shortest time from one claim to the next: documents read in a moment (a text layer, a
// missing PDF) would otherwise take the write lock many times a second, and the windows' reads
// would wait behind each commit.
constexpr auto shortestReading = std::chrono::milliseconds(50);
// Documents read between two counts of the progress; between them it is counted up.
constexpr int countEvery = 100;

// The time claims and readings are dated by: on a server its own, which every desk shares whatever
// its clock says; else this computer's.
qint64 nowSeconds(Database &db)
{
    if (db.engine() == Engine::SQLite)
        return clock::now().toSecsSinceEpoch();
    QSqlQuery now = db.prepare(sql::serverSeconds, {});
    return now.next() ? now.value(0).toLongLong() : clock::now().toSecsSinceEpoch();
}

struct Claim
{
    qint32 link = 0;
    QString location;
    QString fileName;
    qint64 since = 0;
};

QVariantList claimValues(const Claim &claim, const FileOwner &self)
{
    return {claim.link, self.host, self.pid, claim.since};
}

// Claims the document the query finds, inside one short write transaction; none when it finds none.
std::optional<Claim> claimFound(Database &db, const QString &dataFolder, const Statement &statement, qint32 link,
                                const FileOwner &self)
{
    Database::Transaction transaction(db);
    ServerPointer::refuseWritesWhenMoved(db, dataFolder);
    const qint64 now = nowSeconds(db);
    std::optional<Claim> claim;
    {
        QSqlQuery found = db.prepare(statement, {link, now - TextReading::staleClaimSeconds});
        if (found.next())
            claim = Claim{found.value(0).toInt(), found.value(1).toString(), found.value(2).toString(), now};
    }
    if (!claim)
        return std::nullopt;
    db.execute(sql::claimText, claimValues(*claim, self));
    transaction.commit();
    return claim;
}

// The claims this host's programs that died left: nobody finishes them, so they go at once.
void releaseClaimsOfTheDead(Database &db, const QString &dataFolder, const FileOwner &self)
{
    Database::Transaction transaction(db);
    ServerPointer::refuseWritesWhenMoved(db, dataFolder);
    QList<QVariantList> dead;
    {
        QSqlQuery claims = db.prepare(sql::textClaimsOfHost, {self.host});
        while (claims.next()) {
            if (FileOwner{self.host, claims.value(1).toLongLong()}.isDeadHere())
                dead << QVariantList{claims.value(0), self.host, claims.value(1), claims.value(2)};
        }
    }
    for (const QVariantList &claim : dead)
        db.execute(sql::releaseTextClaim, claim);
    transaction.commit();
}

// A stored PDF as it was when its text was read: size, modification time and content.
struct StoredState
{
    qint64 size = 0;
    QDateTime modified;
    QByteArray sha256;
    bool operator==(const StoredState &) const = default;
};

std::optional<StoredState> stateOf(const QString &path)
{
    const QFileInfo info(path);
    StoredState state{info.size(), info.lastModified(), fileSha256(path)};
    if (state.sha256.isEmpty())
        return std::nullopt;
    return state;
}

// The recognized words of the pages read by OCR, for their text layer.
std::vector<PageWords> layerWords(const PdfTextResult &result)
{
    std::vector<PageWords> pages;
    for (const auto &[number, page] : result.recognized) {
        PageWords words{number, page.imageSize, page.turned, {}};
        for (const OcrWord &word : page.words)
            words.words << LayerWord{word.text, word.box, word.baseline, word.lineHeight};
        pages.push_back(std::move(words));
    }
    return pages;
}

// The stored PDF with a text layer over the pages OCR read, staged beside it, to replace it in
// the transaction that writes its text, and only while the stored file is still the one read.
class LayerReplacement
{
public:
    LayerReplacement(const QString &stored, const StoredState &read, const PdfTextResult &result)
        : m_target(stored)
        , m_read(read)
    {
        QFile file(stored);
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QByteArray bytes = file.readAll();
        // Changed since it was read: the words are not those of this file, which stays as it is.
        if (QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() != read.sha256)
            return;
        QByteArray layered;
        try {
            layered = TextLayer::added(bytes, layerWords(result));
        } catch (const PdfError &e) {
            m_problem = e.description();
            return;
        }
        if (layered.isEmpty())
            return;
        m_file.emplace(stored);
        QIODevice *device = m_file->open(&m_problem);
        const bool wrote = device && device->write(layered) == layered.size();
        if (!device || !m_file->finish(&m_problem) || !wrote) {
            if (m_problem.isEmpty() && device)
                m_problem = device->errorString();
            // Its part goes at once: on a full disk the text still needs room.
            m_file.reset();
            return;
        }
        m_sha256 = QCryptographicHash::hash(layered, QCryptographicHash::Sha256).toHex();
    }

    // Inside the write transaction: swaps the new PDF in when the stored one is still as it was
    // read, and records its hash; at most once, since a commit that fails puts the old one back.
    void place(Database &db, qint32 link, std::optional<ReplacedFile> &replaced)
    {
        if (!m_file || m_tried || stateOf(m_target) != m_read)
            return;
        m_tried = true;
        replaced.emplace(m_target);
        if (const std::optional<Problem> unkept = replaced->unkept()) {
            m_problem = unkept->message;
            replaced.reset();
            return;
        }
        if (!m_file->replaceTarget(&m_problem)) {
            replaced.reset();
            return;
        }
        replaced->swapped();
        db.execute(sql::setStoredHash, {link, QString::fromLatin1(m_sha256)});
    }
    // Why the layer could not be written; empty when it was, or was not to be.
    const QString &problem() const { return m_problem; }

private:
    QString m_target;
    // The new PDF, once it is whole beside the stored one.
    std::optional<StagedFile> m_file;
    StoredState m_read;
    QByteArray m_sha256;
    QString m_problem;
    bool m_tried = false;
};

// Writes what the reading gave while the claim is held and the row names the PDF that was read;
// false when the claim or the PDF changed meanwhile, and nothing is written. With a layer, the
// stored PDF is replaced in the same transaction.
bool writeResult(Database &db, const QString &dataFolder, const Claim &claim, const FileOwner &self,
                 const PdfTextResult &result, LayerReplacement *layer)
{
    Database::Transaction transaction(db);
    ServerPointer::refuseWritesWhenMoved(db, dataFolder);
    if (!db.prepare(sql::heldTextClaim, QVariantList(claimValues(claim, self)) << claim.location << claim.fileName)
             .next())
        return false;
    std::optional<ReplacedFile> replaced;
    if (layer)
        layer->place(db, claim.link, replaced);
    // A layer that could not be written is noted with the text; the stored PDF stays as it was.
    const QString layerProblem = layer && !layer->problem().isEmpty()
        ? QStringLiteral("The text layer could not be added to the PDF: %1").arg(layer->problem())
        : QString();
    db.execute(sql::deleteText, {claim.link});
    bool wordsCut = false;
    if (result.read)
        db.execute(sql::insertText, textRow(db.engine(), claim.link, result.text, &wordsCut));
    // So is a text of more words than the server's index takes.
    QStringList notes;
    if (!layerProblem.isEmpty())
        notes << layerProblem;
    if (wordsCut)
        notes << QStringLiteral("Some of the words are not found: the server's index takes words of at most 2,047 "
                                "bytes, and at most about 1 MB of distinct words of one document.");
    db.execute(sql::setTextState, {claim.link, result.read ? QStringLiteral("read") : QStringLiteral("not read"),
                                   result.read ? (notes.isEmpty() ? QVariant() : QVariant(notes.join(QLatin1Char(' '))))
                                               : QVariant(result.reason),
                                   result.pages, result.ocrPages, nowSeconds(db)});
    db.execute(sql::forgetTextClaim, {claim.link});
    transaction.commit();
    if (replaced)
        replaced->committed();
    return true;
}

} // namespace

void TextReading::setHook(Hook hook)
{
    g_hook.store(hook);
}

void TextReading::setResultHook(Hook hook)
{
    g_resultHook.store(hook);
}

TextReading::TextReading(QString dataFolder, QStringList languages)
    : m_dataFolder(std::move(dataFolder))
    , m_languages(std::move(languages))
{
    m_worker = std::thread([this] { run(); });
}

TextReading::~TextReading()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop.store(true);
    }
    m_changed.notify_all();
    m_worker.join();
}

void TextReading::setLanguages(const QStringList &languages)
{
    const std::lock_guard lock(m_mutex);
    m_languages = languages;
}

void TextReading::add(qint32 link)
{
    {
        const std::lock_guard lock(m_mutex);
        m_added.push_back(link);
        m_idle = false;
    }
    m_changed.notify_all();
}

void TextReading::wake()
{
    {
        const std::lock_guard lock(m_mutex);
        m_woken = true;
        m_idle = false;
    }
    m_changed.notify_all();
}

void TextReading::pause()
{
    {
        const std::lock_guard lock(m_mutex);
        m_paused = true;
    }
    m_changed.notify_all();
}

void TextReading::resume()
{
    {
        const std::lock_guard lock(m_mutex);
        m_paused = false;
    }
    m_changed.notify_all();
}

TextProgress TextReading::progress() const
{
    const std::lock_guard lock(m_mutex);
    return TextProgress{m_done.load(), m_total.load(), m_paused};
}

bool TextReading::waitUntilIdle(std::optional<std::chrono::milliseconds> timeout)
{
    std::unique_lock lock(m_mutex);
    const auto idle = [&] { return m_paused || m_ended || (m_idle && !m_woken && m_added.empty()); };
    if (!timeout) {
        m_changed.wait(lock, idle);
        return true;
    }
    return m_changed.wait_for(lock, *timeout, idle);
}

bool TextReading::mayGoOn()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_stop.load() || !m_paused; });
    return !m_stop.load();
}

void TextReading::run()
{
    const FileOwner self = FileOwner::self();
    const ArchiveFolder folder(m_dataFolder);
    const auto end = [&] {
        {
            const std::lock_guard lock(m_mutex);
            m_ended = true;
        }
        m_changed.notify_all();
    };
    try {
        Database db;
        ServerPointer::open(db, m_dataFolder);
        db.setLockWait(workerLockWaitMilliseconds);
        bool hasTables = false;
        const auto count = [&] {
            QSqlQuery counts = db.prepare(sql::textCounts, {});
            if (counts.next()) {
                m_total.store(counts.value(0).toLongLong());
                m_done.store(counts.value(1).toLongLong());
            }
        };
        // An older database that could not be brought up to date (read-only) has nowhere to keep text.
        if (!patiently(db, m_stop, [&] {
                QSqlQuery tables = db.prepare(sql::textTables, {});
                hasTables = tables.next() && tables.value(0).toBool();
            })
            || !hasTables) {
            end();
            return;
        }
        patiently(db, m_stop, [&] { releaseClaimsOfTheDead(db, m_dataFolder, self); });
        patiently(db, m_stop, count);
        std::optional<PdfTextReader> reader;
        QStringList requested;
        QStringList resolved;
        qint32 after = 0;
        int sinceCount = 0;
        while (mayGoOn()) {
            std::optional<qint32> added;
            QStringList languages;
            {
                const std::lock_guard lock(m_mutex);
                if (!m_added.empty()) {
                    added = m_added.front();
                    m_added.pop_front();
                }
                if (m_woken) {
                    m_woken = false;
                    after = 0;
                }
                languages = m_languages;
            }
            std::optional<Claim> claim;
            if (!patiently(db, m_stop, [&] {
                    claim = added ? claimFound(db, m_dataFolder, sql::unreadDocument, *added, self)
                                  : claimFound(db, m_dataFolder, sql::nextUnreadDocument, after, self);
                }))
                continue;
            if (!claim) {
                if (added)
                    continue;
                if (after > 0) {
                    // Once more from the start: claims released or taken over since the pass began.
                    after = 0;
                    continue;
                }
                patiently(db, m_stop, count);
                sinceCount = 0;
                bool othersClaim = false;
                patiently(db, m_stop, [&] { othersClaim = db.prepare(sql::anyTextClaim, {}).next(); });
                std::unique_lock lock(m_mutex);
                m_idle = true;
                m_changed.notify_all();
                const auto wanted = [&] { return m_stop.load() || m_woken || !m_added.empty(); };
                if (othersClaim)
                    m_changed.wait_for(lock, claimsLookedAtAgain, wanted);
                else
                    m_changed.wait(lock, wanted);
                m_idle = false;
                continue;
            }
            if (!added)
                after = claim->link;
            const auto begun = std::chrono::steady_clock::now();
            if (const Hook hook = g_hook.load())
                hook(claim->link);
            // The default is looked up here, off the windows' thread.
            if (!reader || languages != requested) {
                requested = languages;
                resolved = requested.isEmpty()
                    ? OcrEngine::defaultLanguages(OcrEngine::installedLanguages(), QLocale())
                    : requested;
            }
            if (!reader)
                reader.emplace(resolved);
            reader->setLanguages(resolved);
            bool lost = false;
            bool moved = false;
            // Renewed by this computer's steady clock, dated by the database's.
            auto renewedAt = std::chrono::steady_clock::now();
            const auto goOn = [&] {
                if (!mayGoOn())
                    return false;
                if (std::chrono::steady_clock::now() - renewedAt >= std::chrono::seconds(renewAfterSeconds)) {
                    try {
                        Database::Transaction transaction(db);
                        const qint64 now = nowSeconds(db);
                        ServerPointer::refuseWritesWhenMoved(db, m_dataFolder);
                        QSqlQuery renewed = db.prepare(sql::renewTextClaim,
                                                       QVariantList{now} << claimValues(*claim, self));
                        lost = renewed.numRowsAffected() != 1;
                        transaction.commit();
                        claim->since = lost ? claim->since : now;
                        renewedAt = lost ? renewedAt : std::chrono::steady_clock::now();
                    } catch (const Failure &) {
                        // Held by another writer for a moment: renewed at the next page.
                    } catch (const ServerPointer::Moved &) {
                        moved = true;
                    }
                }
                return !lost && !moved;
            };
            const Outcome<QString> pdf = folder.storedFile(claim->location, claim->fileName, false);
            PdfTextResult result;
            std::optional<StoredState> read;
            if (pdf) {
                read = stateOf(*pdf);
                result = reader->read(*pdf, goOn);
            } else {
                result.reason = pdf.problem().message;
            }
            if (moved)
                break;
            if (m_stop.load()) {
                try {
                    Database::Transaction transaction(db);
                    ServerPointer::refuseWritesWhenMoved(db, m_dataFolder);
                    db.execute(sql::releaseTextClaim, claimValues(*claim, self));
                    transaction.commit();
                } catch (const Failure &) {
                    // Taken over once it is old.
                }
                break;
            }
            if (lost)
                continue;
            // Pages read by OCR get their words as a text layer, so that any viewer finds them.
            std::optional<LayerReplacement> layer;
            if (result.read && !result.recognized.empty() && read)
                layer.emplace(*pdf, *read, result);
            if (const Hook hook = g_resultHook.load())
                hook(claim->link);
            bool written = false;
            if (!patiently(db, m_stop, [&] {
                    written = writeResult(db, m_dataFolder, *claim, self, result, layer ? &*layer : nullptr);
                }))
                continue;
            if (written)
                m_done.fetch_add(1);
            if (added || ++sinceCount >= countEvery) {
                sinceCount = 0;
                patiently(db, m_stop, count);
            }
            std::unique_lock lock(m_mutex);
            m_changed.wait_until(lock, begun + shortestReading, [&] { return m_stop.load(); });
        }
    } catch (const Failure &failure) {
        qWarning("The text of the documents in %s cannot be read: %s", qPrintable(QDir::toNativeSeparators(m_dataFolder)),
                 failure.what());
    } catch (const ServerPointer::Moved &) {
        // The archive lives on a server now: the program opened on the folder again reads there.
    }
    end();
}

} // namespace filora
