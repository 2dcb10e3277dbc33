/*
 * Keeps the PDFs in the data folder and the rows of the database in step, and answers searches
 * over them. A change runs inside writing(): it opens a transaction, calls begun(), writes rows,
 * puts a file in place where there is one, commits and calls committed(). Searches ask an index
 * held in memory and fall back to SQL while none can be used. The index is read and stored PDFs
 * are hashed on threads that the destructor stops and waits for. The check works apart from all
 * this, on a connection of its own, comparing the files listed with the files the rows name.
 */
#include "archive/Archive.h"

#include "archive/ArchiveFolder.h"
#include "archive/BulkChange.h"
#include "archive/DesktopTrash.h"
#include "archive/EngineProblem.h"
#include "archive/LinkRuns.h"
#include "archive/PdfHashing.h"
#include "archive/ReplacedFile.h"
#include "archive/SchemaUpgrade.h"
#include "archive/SearchIndex.h"
#include "archive/SearchResult.h"
#include "archive/ServerPointer.h"
#include "archive/TagNames.h"
#include "archive/TextSearch.h"
#include "core/Clock.h"
#include "core/DateNumber.h"
#include "core/Failure.h"
#include "core/FileDigest.h"
#include "core/Guard.h"
#include "core/StagedFile.h"
#include "store/Catalogue.h"
#include "store/Database.h"
#include "store/RawQuery.h"
#include "store/RecordNumber.h"
#include "store/ScanSearch.h"
#include "store/TextQuery.h"
#include "store/TextSnippets.h"
#include "text/OcrEngine.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QScopeGuard>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <string_view>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace filora {

namespace {

// The hooks are atomic because they are set on one thread and may be read on another: the index
// and hashing hooks run at the start of their background threads.
std::atomic<Archive::StepHook> g_stepHook{nullptr};
std::atomic<Archive::IndexHook> g_indexHook{nullptr};
std::atomic<Archive::HashingHook> g_hashingHook{nullptr};
// Documents read by link per statement when a search's rows are fetched.
constexpr int fetchBatch = 256;
// Numbers the provisional names of new PDFs, which wait under a name of this process until
// their record number is drawn.
QAtomicInteger<quint64> g_provisionalNames;

// A day in seconds, 86400. Files whose owner cannot be looked up on this host are given this long
// before they count as abandoned.
constexpr qint64 abandonedAfterSeconds = 24 * 60 * 60;

// The pointer is loaded once into a local, so a hook taken away between the test and the call
// cannot lead to a call through null.
void reach(Archive::Step step)
{
    if (const Archive::StepHook hook = g_stepHook.load())
        hook(step);
}

// Inside a write transaction: the staged PDF in place of its target, the file it replaces kept
// under a second link (`replaced`) until the caller has committed.
std::optional<Problem> swapIn(StagedFile &pdf, std::optional<ReplacedFile> &replaced)
{
    // The old file must be held under its second link before the new one takes its name. When that
    // link cannot be made the function returns here, with the target untouched.
    replaced.emplace(pdf.target());
    if (std::optional<Problem> unkept = replaced->unkept())
        return unkept;
    QString error;
    if (!pdf.replaceTarget(&error))
        return Problem{Problem::Kind::Disk, error};
    // Records that the new file is in place. From now on the caller must settle `replaced`,
    // through committed() or keepBoth(), or have the old file put back.
    replaced->swapped();
    reach(Archive::Step::FilePlaced);
    return std::nullopt;
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Commits a write that swapped in a new PDF for the document `id` (`replaced`, when one was
// swapped), recording `newHash` as its SHA-256. A commit whose answer the lost connection took
// with it is looked up once connected again: committed, with the new hash recorded, the new
// file stays; not committed, the old one is put back and the Problem says so; the server still
// away, unable to tell, or failing the look-up, both stay (the old one where the check finds it) and the Problem says
// that the change may not have been saved.
std::optional<Problem> commitReplacing(Database &db, Database::Transaction &transaction,
                                       std::optional<ReplacedFile> &replaced, DocumentId id, const QByteArray &newHash)
{
    // An ordinary commit goes straight to the end. The rest deals with a commit whose answer did
    // not arrive, where neither "saved" nor "not saved" may be assumed.
    try {
        transaction.commit();
    } catch (const Failure &failure) {
        // Other failures, and a lost connection with no file swapped, are thrown on for writing()
        // to turn into a Problem or pass further.
        if (failure.number() != Database::serverUnreachableNumber || !replaced)
            throw;
        enum class Saved { Yes, No, Unknown };
        // Starts as Unknown, so a look-up that throws, or that gets no answer about the
        // transaction, leaves the careful verdict standing.
        Saved saved = Saved::Unknown;
        try {
            if (const std::optional<bool> committed = transaction.committedAfterAll()) {
                // Another transaction may have been given the same id after a crash of the
                // server: the recorded hash must be the new one, too.
                QSqlQuery recorded = db.prepare(sql::storedHashOf, {id});
                // A missing hash row reads as an empty array. It therefore matches when newHash is
                // empty too, which happens when replaceStoredPdf() restores a document that has no
                // recorded hash.
                const bool newRecorded =
                    (recorded.next() ? recorded.value(0).toString().toLatin1() : QByteArray()) == newHash;
                // Not committed gives No; committed with the new hash on record gives Yes;
                // committed with any other hash gives Unknown, because the answer may then concern
                // another transaction.
                saved = !*committed ? Saved::No : newRecorded ? Saved::Yes : Saved::Unknown;
            }
        } catch (const Failure &) {
            // Away still, or refusing the look-up (a statement timeout, a read-only standby): the
            // server may have committed all the same.
        }
        // The document is named by its PDF: the record number of one being adopted was never
        // committed.
        const QString pdf = shown(replaced->target());
        // Neither committed() nor keepBoth() is called on this path, so the old PDF returns to its
        // place when the caller lets go of `replaced`.
        if (saved == Saved::No)
            return Problem{Problem::Kind::Busy,
                           QCoreApplication::translate("filora::Archive",
                                                       "The connection to the database server of %1 was lost while "
                                                       "the PDF \"%2\" was being replaced, and the change was not "
                                                       "saved: the PDF is as it was. Please try again.")
                               .arg(db.shownName(), pdf)};
        if (saved == Saved::Unknown) {
            // Both files stay, and the return value says where the old one lies. Empty means there
            // is no old file to name; a staging name means it has no lasting name yet; any other
            // name is one the check can list. Each case gets its own message.
            const QString old = replaced->keepBoth();
            QString message;
            if (old.isEmpty())
                message = QCoreApplication::translate("filora::Archive",
                                                      "The connection to the database server of %1 was lost while "
                                                      "the PDF \"%2\" was being replaced: the change may not have "
                                                      "been saved. The new PDF is in place.")
                              .arg(db.shownName(), pdf);
            else if (ownerOfStagingName(QFileInfo(old).fileName()))
                message = QCoreApplication::translate("filora::Archive",
                                                      "The connection to the database server of %1 was lost while "
                                                      "the PDF \"%2\" was being replaced: the change may not have "
                                                      "been saved. The new PDF is in place; the PDF as it was could "
                                                      "not be given a name of its own and is kept as \"%3\" only "
                                                      "until Filora ends: please copy it elsewhere now.")
                              .arg(db.shownName(), pdf, shown(old));
            else
                message = QCoreApplication::translate("filora::Archive",
                                                      "The connection to the database server of %1 was lost while "
                                                      "the PDF \"%2\" was being replaced: the change may not have "
                                                      "been saved. The new PDF is in place; the PDF as it was is kept "
                                                      "as \"%3\", which the check lists among the PDFs no document "
                                                      "names.")
                              .arg(db.shownName(), pdf, shown(old));
            return Problem{Problem::Kind::Busy, message};
        }
    }
    // Reached after a normal commit and also after a lost answer that turned out as Yes. In both
    // the new file is the valid one.
    if (replaced)
        replaced->committed();
    return std::nullopt;
}

// How a document stands to one tag, read inside a change to many documents.
struct TagStanding
{
    // When this is false the two flags below stay false as well and say nothing about the
    // document.
    bool exists = false;
    bool carries = false;
    // It carries another tag that exists.
    bool others = false;
};

// Binds the document first and the tag second, and reads three columns: whether the document
// exists, whether it carries the tag, and how many other tags it carries. The statement is reset
// before returning, so that one prepared statement can serve a whole run of documents.
TagStanding standingOf(RawQuery &state, DocumentId id, TagId tag)
{
    state.bind(0, id);
    state.bind(1, tag);
    TagStanding standing;
    if (state.next() && state.integer(0) != 0)
        standing = TagStanding{true, state.integer(1) != 0, state.integer(2) > 0};
    state.reset();
    return standing;
}

// Runs a statement of two values that returns no rows.
void runWithPair(RawQuery &statement, qint64 first, qint64 second)
{
    statement.bind(0, first);
    statement.bind(1, second);
    // The step is what carries out the write, although no row comes back. The reset makes the
    // statement ready for the next pair.
    statement.next();
    statement.reset();
}

Problem documentGone(DocumentId id)
{
    return Problem{Problem::Kind::NotFound,
                   QCoreApplication::translate(
                       "filora::Archive", "Cannot find record: %1. Another program may have deleted this document.")
                       .arg(id)};
}

Problem tagGone(TagId id)
{
    return Problem{Problem::Kind::NotFound,
                   QCoreApplication::translate("filora::Archive", "Cannot find record: %1").arg(id)};
}

Problem duplicateName(const QString &name)
{
    return Problem{
        Problem::Kind::Duplicate,
        QCoreApplication::translate("filora::Archive", "Another record called %1 already on file. Cannot create.")
            .arg(name)};
}

Problem blankName()
{
    return Problem{Problem::Kind::Invalid,
                   QCoreApplication::translate("filora::Archive", "Please enter a valid description")};
}

// Runs before a write lock is taken or a file is copied, so a refused draft costs nothing. With
// withPdf false the file is not looked at, for changes that leave the stored PDF as it is. The
// first fault found is the one reported: tags, then date, then file.
std::optional<Problem> draftProblem(const DocumentDraft &draft, bool withPdf)
{
    if (draft.tags.isEmpty())
        return Problem{Problem::Kind::Invalid,
                       QCoreApplication::translate("filora::Archive", "You need to assign at least 1 tag.")};
    if (!draft.date.isValid())
        return Problem{Problem::Kind::Invalid,
                       QCoreApplication::translate("filora::Archive", "Please enter a valid date.")};
    if (withPdf && !QFileInfo(draft.pdf).isFile())
        return Problem{Problem::Kind::Invalid,
                       QCoreApplication::translate("filora::Archive", "Cannot find file: %1").arg(shown(draft.pdf))};
    return std::nullopt;
}

// A row of link, date, description, fname, location; from Qt SQL or SQLite's own interface.
template <class Query>
Document documentOf(const Query &query)
{
    // A null date becomes an invalid QDate and not day zero, so callers can tell an undated
    // document from a dated one.
    const QVariant date = query.value(1);
    return Document{query.value(0).toInt(), date.isNull() ? QDate() : dateFromNumber(date.toLongLong()),
                    query.value(2).toString(), query.value(3).toString(), query.value(4).toString()};
}

// The statement that reads `batch` documents by link, prepared once per archive.
RawQuery &linkStatement(std::unique_ptr<RawQuery> &statement, Database &db, int batch)
{
    // The batch size counts on the first call alone, since it shapes the statement's text. Each
    // statement pointer must therefore keep to one size: m_fetch to fetchBatch, m_pageFetch to
    // SearchResult::pageSize.
    if (!statement)
        statement = std::make_unique<RawQuery>(db, sql::documentsOfLinksText(batch));
    return *statement;
}

// The documents of the links in their order, `batch` links per statement; nothing for a link
// without its row.
std::vector<std::optional<Document>> documentsByLink(RawQuery &query, int batch, std::span<const qint32> links)
{
    // With 600 links and a batch of 256 the loop runs three times, for 256, 256 and 88 links. The
    // last round fills the remaining 168 parameters with nulls. A link without a row leaves its
    // place empty, so the result has as many places as there are links.
    std::vector<std::optional<Document>> found(links.size());
    const auto size = static_cast<std::size_t>(batch);
    // Pairs each link with its place in the result. Sorted by link, it lets a row be put back
    // where its link stood, whatever order the engine returns the rows in.
    std::vector<std::pair<qint32, std::size_t>> places;
    for (std::size_t start = 0; start < links.size(); start += size) {
        const std::size_t count = std::min(size, links.size() - start);
        places.clear();
        for (std::size_t i = 0; i < size; ++i) {
            if (i < count) {
                query.bind(static_cast<int>(i), links[start + i]);
                places.emplace_back(links[start + i], start + i);
            } else {
                // Parameters that are not needed must be set to null. Values left from the round
                // before would fetch those documents a second time.
                query.bindNull(static_cast<int>(i));
            }
        }
        std::sort(places.begin(), places.end());
        while (query.next()) {
            const qint32 link = query.value(0).toInt();
            // A pair with place 0 sorts before or level with every pair of the same link, so the
            // search lands on the first of them. A link given twice in one batch fills just its
            // first place.
            const auto at = std::lower_bound(places.begin(), places.end(), std::pair<qint32, std::size_t>(link, 0));
            if (at != places.end() && at->first == link)
                found[at->second] = documentOf(query);
        }
        // Done with its rows: no read transaction stays open.
        query.reset();
    }
    return found;
}

// Copies a file into its staged file and makes it whole on disk; with a `digest`, hashes what it copied.
std::optional<Problem> stageCopy(StagedFile &file, const QString &source, QCryptographicHash *digest = nullptr)
{
    QString error;
    QIODevice *device = file.open(&error);
    if (!device)
        return Problem{Problem::Kind::Disk, error};
    QString copyError;
    // The result is kept and not acted on at once, because the staged file has to be finished
    // whether or not the copy succeeded, and its error comes first.
    const bool copied = copyInto(source, *device, &copyError, digest);
    // A failed write of the file itself names the disk's trouble better than the copy's message.
    if (!file.finish(&error))
        return Problem{Problem::Kind::Disk, error};
    if (!copied)
        return Problem{Problem::Kind::Disk, copyError};
    return std::nullopt;
}

// A new PDF moved into place before the commit: removed again unless the commit went through.
class PlacedFile
{
public:
    explicit PlacedFile(QString path)
        : m_path(std::move(path))
    {
    }
    // Runs on each way out of the filing: a Problem returned, an exception, or success. Without
    // keep() the file is removed, so a document that was not saved leaves no PDF behind.
    ~PlacedFile()
    {
        if (!m_kept)
            QFile::remove(m_path);
    }
    // A copy would remove the same file a second time, perhaps after the original had been told to
    // keep it.
    PlacedFile(const PlacedFile &) = delete;
    PlacedFile &operator=(const PlacedFile &) = delete;
    void keep() { m_kept = true; }

private:
    QString m_path;
    bool m_kept = false;
};

// A record number that could not be drawn: reported only once its transaction is gone.
struct DrawFailure
{
    // Wrapped in a type of its own so that handlers for Failure let it pass. It leaves the
    // transaction's scope and reaches the separate handler in writing().
    Failure failure;
};

bool isOlderThanADay(const QFileInfo &file)
{
    // The comparison is strict: a file changed 86400 seconds ago is still young, at 86401 it is
    // old. A modification time in the future gives a negative distance and counts as young.
    return file.lastModified().secsTo(QDateTime::currentDateTime()) > abandonedAfterSeconds;
}

// A temporary file nobody will finish: its owner died on this host, or it belongs to another
// host and has not changed for a day; an earlier version's ".pdf.part" after a day.
bool isAbandoned(const QFileInfo &file)
{
    // A name that tells its owner is judged here alone. If the owner lives on this host the file
    // stays, however old it is.
    if (const std::optional<FileOwner> owner = ownerOfStagingName(file.fileName()))
        return owner->isDeadHere() || (owner->host != FileOwner::self().host && isOlderThanADay(file));
    return file.fileName().endsWith(QLatin1String(".pdf.part")) && isOlderThanADay(file);
}

// Gives the pages of freed memory back to the system: the check of a large archive frees a
// hundred megabytes and more on its thread's heap, which would otherwise stay with the program.
void releaseFreedMemory()
{
#ifdef __GLIBC__
    // Exists in glibc alone, hence the guard. With another C library the function does nothing.
    malloc_trim(0);
#endif
}

// Staging names are left out although they may end in ".pdf", so a file still being written is not
// taken for one that no document names.
bool isCandidatePdf(const QString &fileName)
{
    return fileName.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) && !ownerOfStagingName(fileName);
}

// A PDF file directly in a month folder under scanned_files, found with links followed.
struct MonthPdf
{
    QString resolved;
    QString location; // the month folder's name
    QString fileName;
};

// Links are followed before anything is judged, so a link inside the data folder that leads out of
// it is refused. The tests go from "is it a file" to "is it inside" to "is it directly in a month
// folder", each with its own message.
Outcome<MonthPdf> monthPdf(const QString &dataFolder, const QString &storedPdf)
{
    const ArchiveFolder folder(dataFolder);
    const QFileInfo given(storedPdf);
    const QString resolved = given.canonicalFilePath();
    if (resolved.isEmpty() || !given.isFile())
        return Problem{Problem::Kind::Invalid,
                       QCoreApplication::translate("filora::Archive", "Cannot find file: %1").arg(shown(storedPdf))};
    if (!folder.holds(resolved))
        return Problem{Problem::Kind::OutsideArchive,
                       QCoreApplication::translate("filora::Archive", "\"%1\" lies outside the data folder \"%2\".")
                           .arg(shown(storedPdf), shown(dataFolder))};
    const QFileInfo file(resolved);
    const QString fileName = file.fileName();
    const Outcome<QString> pdfs = folder.pdfFolder(false);
    // The folder above the file's folder must be the PDF folder itself. Given
    // scanned_files/0324/a.pdf that holds; for scanned_files/0324/old/a.pdf the folder two steps
    // up is 0324, and the file is refused.
    if (!pdfs || QFileInfo(file.absolutePath()).absolutePath() != *pdfs || !isCandidatePdf(fileName))
        return Problem{Problem::Kind::Invalid,
                       QCoreApplication::translate("filora::Archive", "\"%1\" is not a PDF in a month folder under %2.")
                           .arg(shown(storedPdf), QString::fromLatin1(Archive::pdfFolderName))};
    return MonthPdf{resolved, file.dir().dirName(), fileName};
}

Problem filedAlready(const QString &resolved)
{
    return Problem{Problem::Kind::Duplicate,
                   QCoreApplication::translate("filora::Archive", "\"%1\" is filed already.").arg(shown(resolved))};
}

} // namespace

// A null pointer switches the hook off, as reach() tests for it.
void Archive::setStepHook(StepHook hook)
{
    g_stepHook.store(hook);
}

void Archive::setIndexHook(IndexHook hook)
{
    g_indexHook.store(hook);
}

void Archive::setHashingHook(HashingHook hook)
{
    g_hashingHook.store(hook);
}

Archive::Archive(QString dataFolder, std::unique_ptr<Database> db)
    : m_dataFolder(std::move(dataFolder))
    , m_db(std::move(db))
{
}

// Both flags are raised before either wait, so the two threads wind down side by side. The waits
// are needed because the threads hold references to these flags, which are members and would be
// gone after the destructor.
Archive::~Archive()
{
    m_stopIndexReading.store(true);
    m_stopPdfHashing.store(true);
    if (m_indexReading.valid())
        m_indexReading.wait();
    if (m_pdfHashing.valid())
        m_pdfHashing.wait();
}

// Runs a change and turns what goes wrong into a Problem where the user can act on it. The body
// opens its own transaction, so by the time a handler here runs the transaction has been unwound
// and its lock released. A Problem returned by the body passes through unchanged; having left
// before its commit, the body's writes are rolled back.
template <class T, class Body>
Outcome<T> Archive::writing(Body &&body)
{
    reach(Step::Prepared);
    std::optional<Failure> drawFailed;
    try {
        return body();
    } catch (const DrawFailure &draw) {
        // Copied out of the handler and thrown again after the try block, where the transaction is
        // gone and waiting for the user blocks nobody.
        drawFailed = draw.failure;
    } catch (const ServerPointer::Moved &) {
        return Problem{Problem::Kind::Invalid,
                       QCoreApplication::translate("filora::Archive",
                                                   "The archive in \"%1\" has moved to a database server: its folder "
                                                   "holds %2 now, so nothing is written into its old database any "
                                                   "more. Please close Filora and start it again to work on the "
                                                   "server.")
                           .arg(shown(m_dataFolder), QString::fromLatin1(ServerPointer::fileName))};
    } catch (const Failure &failure) {
        // Failures such as a full disk or a held lock have a Problem of their own. What
        // engineProblem() does not know is thrown on to the caller.
        if (std::optional<Problem> problem = engineProblem(failure, m_db->shownName()))
            return *problem;
        throw;
    }
    // The report waits for the user: other programs must not wait for the write lock meanwhile.
    return guarded(recordNumberModule, recordNumberProcedure, [&]() -> Outcome<T> { throw *drawFailed; });
}

// An archive whose schema is current opens without a write. An older one is upgraded through a
// write transaction whose outcome is let go, so opening still succeeds when the upgrade cannot be
// made.
std::unique_ptr<Archive> Archive::open(const QString &dataFolder)
{
    const QString resolved = QFileInfo(dataFolder).canonicalFilePath();
    auto db = std::make_unique<Database>();
    ServerPointer::open(*db, resolved.isEmpty() ? dataFolder : resolved);
    std::unique_ptr<Archive> archive(new Archive(resolved, std::move(db)));
    if (inspectSchema(*archive->m_db).current()) {
        archive->m_schemaCurrent = true;
        archive->startIndexReading();
        return archive;
    }
    // A read-only data folder, or another program holding the lock past the wait, keeps the
    // older schema for now: reading works with it, and the next write brings it up to date.
    const Outcome<void> upgraded = archive->writing<void>([&]() -> Outcome<void> {
        Database::Transaction transaction(*archive->m_db);
        // Does the upgrade: m_schemaCurrent is still false here, and begun() upgrades in that
        // case. If this fails the flag stays false and the next write tries again.
        archive->begun();
        transaction.commit();
        archive->committed();
        return {};
    });
    Q_UNUSED(upgraded);
    // Begun after the attempt to upgrade, not beside it, so the reading thread does not meet a
    // schema in the middle of its change.
    archive->startIndexReading();
    return archive;
}

Outcome<void> Archive::create(const QString &dataFolder, const QString &templatePath)
{
    if (!QFileInfo(dataFolder).isDir())
        return Problem{Problem::Kind::Invalid,
                       QCoreApplication::translate("filora::Archive", "The data folder \"%1\" does not exist.")
                           .arg(shown(dataFolder))};
    const QString target = QDir(dataFolder).filePath(QString::fromLatin1(databaseFileName));
    // exists() follows links and is false for a link that leads nowhere. The second test catches
    // such a link, which also occupies the name.
    if (QFileInfo(target).exists() || QFileInfo(target).isSymLink())
        return Problem{
            Problem::Kind::Invalid,
            QCoreApplication::translate("filora::Archive", "\"%1\" already holds a database.").arg(shown(dataFolder))};
    // The template is copied under a staging name first, so a copy that breaks off does not leave
    // a partial database under the real name.
    StagedFile file(target);
    if (const std::optional<Problem> failed = stageCopy(file, templatePath))
        return *failed;
    QString error;
    if (!file.placeNew(&error))
        return Problem{Problem::Kind::Disk, error};
    return {};
}

std::optional<ServerConnection> Archive::server() const
{
    // An archive in a local file has no server to describe, and callers can tell the two kinds
    // apart by the empty result.
    if (m_db->engine() != Engine::PostgreSQL)
        return std::nullopt;
    return ServerConnection{m_db->shownName(), m_db->isEncrypted(), m_db->isConnected()};
}

// Must be the first call after a transaction is opened. The test for a moved archive comes before
// everything else, since the upgrade would already write into the old database; it throws
// ServerPointer::Moved, which writing() turns into a message.
void Archive::begun()
{
    ServerPointer::refuseWritesWhenMoved(*m_db, m_dataFolder);
    reach(Step::Begun);
    // Runs inside the caller's transaction, so a change that is rolled back takes the upgrade with
    // it. That is why the flag is set in committed() and not here.
    if (!m_schemaCurrent)
        upgradeSchema(*m_db);
}

// Call it after the commit and not before. It makes the schema flag true, which would be wrong for
// a transaction that still may fail, and marks the index as behind, so the next search takes in
// the change just written.
void Archive::committed()
{
    m_schemaCurrent = true;
    m_indexBehind = true;
    reach(Step::Committed);
}

// Finds out whether a filing was saved after all, by looking for a row with its folder and file
// name; that name contains the newly drawn record number. A row found means success, no row means
// not saved, and a failed look-up leaves it open. The PDF stays in each case, because the caller
// has already called keep() on it.
Outcome<DocumentId> Archive::afterLostCommit(DocumentId link, const QString &location, const QString &fileName,
                                             const QString &pdf)
{
    try {
        if (!m_db->prepare(sql::documentNaming, {location, fileName}).next())
            return Problem{Problem::Kind::Busy,
                           QCoreApplication::translate("filora::Archive",
                                                       "The connection to the database server of %1 was lost while "
                                                       "the document was being saved, and it was not saved. Its PDF "
                                                       "is kept as \"%2\", which the check offers to file.")
                               .arg(m_db->shownName(), shown(pdf))};
    } catch (const Failure &) {
        return Problem{Problem::Kind::Busy,
                       QCoreApplication::translate("filora::Archive",
                                                   "The connection to the database server of %1 was lost while the "
                                                   "document was being saved: it may not have been saved. Its PDF is "
                                                   "kept as \"%2\"; once the server is back, the check offers to "
                                                   "file it if no document holds it.")
                           .arg(m_db->shownName(), shown(pdf))};
    }
    // The row is there, so this ends as an ordinary filing does: flags set, and the document
    // handed to the text reading.
    committed();
    readTextOf(link);
    return link;
}

// Callers start a reading just when none is pending. Assigning over the future of a running
// std::async task would block until that task had ended.
void Archive::startIndexReading()
{
    m_stopIndexReading.store(false);
    // The thread gets a copy of the location and opens a connection of its own, because a Qt SQL
    // connection may be used only on the thread that made it.
    const Database::Location location = m_db->location();
    // Taken before the reading, so that a write another program makes meanwhile is not missed.
    const qint64 version = SearchIndex::dataVersion(*m_db);
    m_indexReading = std::async(std::launch::async,
                                [location, version, &stop = m_stopIndexReading]() -> std::unique_ptr<SearchIndex> {
        if (const IndexHook hook = g_indexHook.load())
            hook();
        try {
            Database db;
            db.open(location);
            return SearchIndex::read(db, version, stop);
        } catch (const Failure &failure) {
            const QString name = location.server ? location.server->shown() : shown(location.file);
            qWarning("The search index of %s cannot be read: %s", qPrintable(name), failure.what());
            // Null stands for "cannot be read". searchIndex() remembers it and searches then go by
            // SQL.
            return nullptr;
        }
    });
}

void Archive::startPdfHashing()
{
    // A valid future means that hashing runs, or has ended and its count was not fetched yet. Once
    // waitForPdfHashes() has taken the count, another run can be started.
    if (m_pdfHashing.valid())
        return;
    m_pdfHashing = std::async(std::launch::async, [folder = m_dataFolder, &stop = m_stopPdfHashing]() -> int {
        if (const HashingHook hook = g_hashingHook.load())
            hook();
        try {
            return recordMissingPdfHashes(folder, stop);
        } catch (const Failure &failure) {
            qWarning("The stored PDFs of %s cannot be hashed: %s", qPrintable(shown(folder)), failure.what());
            return 0;
        }
    });
}

// Waits for the hashing and returns its count. Taking the count empties the future, so a second
// call without a new run gives 0, as does a call when nothing was started.
int Archive::waitForPdfHashes()
{
    return m_pdfHashing.valid() ? m_pdfHashing.get() : 0;
}

// Does not wait for a reading. It picks up a finished one, starts one when there is neither an
// index nor a reading, and returns null while no index is at hand, which callers take as the sign
// to use SQL.
SearchIndex *Archive::searchIndex()
{
    if (!m_index && m_indexReading.valid()
        && m_indexReading.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        m_index = m_indexReading.get();
        // A failed reading is remembered, otherwise each search would start another that fails the
        // same way.
        m_indexRefused = !m_index;
        // Read on its own connection: what this one has seen since is unknown to it.
        m_indexBehind = true;
    }
    if (!m_index && !m_indexReading.valid() && !m_indexRefused)
        startIndexReading();
    return m_index.get();
}

// After the wait searchIndex() collects the result. False therefore means that there is no usable
// index, for example because the reading failed.
bool Archive::waitForSearchIndex()
{
    if (m_indexReading.valid())
        m_indexReading.wait();
    return searchIndex() != nullptr;
}

// Call it inside the body given to writing(), which is where DrawFailure is caught.
Outcome<qint32> Archive::newRecordNumber()
{
    try {
        return drawRecordNumber(*m_db);
    } catch (const Failure &failure) {
        // A full disk or a held lock is the user's to hear about, not an error report.
        if (std::optional<Problem> problem = engineProblem(failure, m_db->shownName()))
            return *problem;
        throw DrawFailure{failure};
    }
}

// Meant to be called within the write transaction that will use the tags, so that none of them can
// be deleted between this look and the insert. The first missing tag is the one reported.
std::optional<Problem> Archive::missingTag(const QList<TagId> &tags)
{
    for (const TagId id : tags) {
        QSqlQuery query = m_db->prepare(sql::tagOfLink, {id});
        if (!query.next())
            return Problem{Problem::Kind::NotFound,
                           QCoreApplication::translate(
                               "filora::Archive", "Cannot find record: %1. Another program may have deleted this tag.")
                               .arg(id)};
    }
    return std::nullopt;
}

// Empty hashes are skipped, so an unreadable PDF records nothing and an update without a new PDF
// keeps the hash it has. Source hashes are stored in lower case, the form duplicatesOf() asks for.
void Archive::recordHashes(DocumentId id, const QByteArray &storedPdf, const QList<QByteArray> &sources)
{
    if (!storedPdf.isEmpty())
        m_db->execute(sql::setStoredHash, {id, QString::fromLatin1(storedPdf)});
    for (const QByteArray &source : sources) {
        if (!source.isEmpty())
            m_db->execute(sql::addSourceHash, {id, QString::fromLatin1(source.toLower())});
    }
}

void Archive::addTagged(DocumentId id, const QList<TagId> &tags)
{
    QSet<TagId> added;
    for (const TagId tag : tags) {
        // A tag listed twice is written once: tags 3, 5, 3 give two rows, for 3 and 5.
        if (!added.contains(tag)) {
            added.insert(tag);
            m_db->execute(sql::insertTagged, {id, tag});
        }
    }
}

namespace {

// The rows of a statement that reads each tag's link and name.
QList<Tag> tagsRead(QSqlQuery &query)
{
    QList<Tag> found;
    while (query.next())
        found << Tag{query.value(0).toInt(), query.value(1).toString()};
    return found;
}

} // namespace

QList<Tag> Archive::tags()
{
    QSqlQuery query = m_db->prepare(sql::tagsByName, {});
    return tagsRead(query);
}

std::optional<Tag> Archive::tag(TagId id)
{
    QSqlQuery query = m_db->prepare(sql::tagOfLink, {id});
    if (!query.next())
        return std::nullopt;
    return Tag{query.value(0).toInt(), query.value(1).toString()};
}

Outcome<Tag> Archive::findOrAddTag(const QString &name)
{
    return tagNamed(name, true);
}

Outcome<Tag> Archive::addTag(const QString &name)
{
    return tagNamed(name, false);
}

// Looks for the name and inserts it in one write transaction, so two programs adding the same name
// at once do not both create it. When the name is taken, `reuse` decides between returning that
// tag and refusing with a Duplicate problem.
Outcome<Tag> Archive::tagNamed(const QString &name, bool reuse)
{
    if (name.trimmed().isEmpty())
        return blankName();
    return writing<Tag>([&]() -> Outcome<Tag> {
        Database::Transaction transaction(*m_db);
        begun();
        bool made = false;
        const Outcome<Tag> tag = tagInTransaction(name, reuse, &made);
        if (!tag)
            return tag;
        if (made)
            reach(Step::RowsWritten);
        // Folded names filled in on the way are worth keeping, even for a tag that was there.
        transaction.commit();
        committed();
        return tag;
    });
}

// Needs a write transaction in which begun() has run. *made is set to true for a new tag and
// otherwise left alone, so the caller must set it to false first. A name that exists costs no
// record number, since the number is drawn after the search.
Outcome<Tag> Archive::tagInTransaction(const QString &name, bool reuse, bool *made)
{
    const QString fold = foldedName(name);
    // A tag another program inserted meanwhile gets its folded name before names are compared.
    assignFoldedNames(*m_db, FoldScope::Missing);
    {
        QSqlQuery query = m_db->prepare(sql::tagOfSameName, {fold, name});
        if (query.next()) {
            if (!reuse)
                return duplicateName(name);
            return Tag{query.value(0).toInt(), query.value(1).toString()};
        }
    }
    const Outcome<qint32> link = newRecordNumber();
    if (!link)
        return link.problem();
    m_db->execute(sql::insertFoldedTag, {*link, name, fold});
    *made = true;
    return Tag{*link, name};
}

// Names are compared in their folded form, with the tag itself left out. A new name that folds the
// same as the tag's old one is therefore allowed, while one held by another tag is refused.
Outcome<void> Archive::renameTag(TagId id, const QString &name)
{
    if (name.trimmed().isEmpty())
        return blankName();
    const QString fold = foldedName(name);
    return writing<void>([&]() -> Outcome<void> {
        Database::Transaction transaction(*m_db);
        begun();
        assignFoldedNames(*m_db, FoldScope::Missing);
        if (!m_db->prepare(sql::tagOfLink, {id}).next())
            return tagGone(id);
        {
            QSqlQuery same = m_db->prepare(sql::tagOfSameName, {fold, name});
            // Goes through all matches, because the first may be the tag being renamed and another
            // tag of that name may follow it.
            while (same.next()) {
                if (same.value(0).toInt() != id)
                    return duplicateName(name);
            }
        }
        m_db->execute(sql::renameTag, {name, id});
        // The folded name has to change together with the name. Left behind, it would make later
        // comparisons go by the old name.
        m_db->execute(sql::setTagFold, {fold, id});
        reach(Step::RowsWritten);
        transaction.commit();
        committed();
        return {};
    });
}

Outcome<void> Archive::deleteTag(TagId id)
{
    return writing<void>([&]() -> Outcome<void> {
        // The check and the delete hold the write lock together, so no document takes the tag between.
        Database::Transaction transaction(*m_db);
        begun();
        if (!m_db->prepare(sql::tagOfLink, {id}).next())
            return tagGone(id);
        // Refused while a document carries the tag, in line with the rule that a filed document
        // has at least one.
        if (m_db->prepare(sql::tagCarried, {id}).next())
            return Problem{Problem::Kind::InUse,
                           QCoreApplication::translate("filora::Archive",
                                                       "There are documents linked to this tag. Cannot delete.")};
        // Rows of documents that are gone go with it.
        m_db->execute(sql::deleteTaggedOfTag, {id});
        m_db->execute(sql::deleteTag, {id});
        reach(Step::RowsWritten);
        transaction.commit();
        committed();
        return {};
    });
}

QList<TagUse> Archive::tagUses()
{
    QList<TagUse> found;
    QSqlQuery query = m_db->prepare(sql::tagUses, {});
    while (query.next())
        found << TagUse{Tag{query.value(0).toInt(), query.value(1).toString()}, query.value(2).toInt()};
    return found;
}

// The documents of `merged` go over to `kept`. Merging a tag into itself is refused before the
// transaction, since kept and merged would then be one row.
Outcome<void> Archive::mergeTags(TagId kept, TagId merged)
{
    if (kept == merged)
        return Problem{Problem::Kind::Invalid, QCoreApplication::translate("filora::Archive", "A tag cannot be merged into itself.")};
    return writing<void>([&]() -> Outcome<void> {
        Database::Transaction transaction(*m_db);
        begun();
        // Both tags are looked up before a row changes, under the same lock as the merge, so
        // neither can vanish in between.
        for (const TagId id : {kept, merged}) {
            if (!m_db->prepare(sql::tagOfLink, {id}).next())
                return tagGone(id);
        }
        mergeTagInto(*m_db, kept, merged);
        reach(Step::RowsWritten);
        transaction.commit();
        committed();
        return {};
    });
}

std::optional<Document> Archive::document(DocumentId id)
{
    QSqlQuery query = m_db->prepare(sql::documentOfLink, {id});
    if (!query.next())
        return std::nullopt;
    return documentOf(query);
}

QList<TagId> Archive::tagsOf(DocumentId id)
{
    QList<TagId> found;
    QSqlQuery query = m_db->prepare(sql::tagsOfDocument, {id});
    while (query.next())
        found << query.value(0).toInt();
    return found;
}

QList<Tag> Archive::tagsCarriedBy(std::span<const DocumentId> ids)
{
    // The documents travel as runs of links in one JSON value, so a long selection does not need a
    // parameter for each document.
    QSqlQuery query = m_db->prepare(sql::tagsOfLinkRuns, {linkRunsJson(ids)});
    return tagsRead(query);
}

// Same look-up as document(), for callers that want a missing row as a Problem with its message
// and not as an empty value.
Outcome<Document> Archive::storedDocument(DocumentId id)
{
    std::optional<Document> stored = document(id);
    if (!stored)
        return documentGone(id);
    return std::move(*stored);
}

std::vector<Document> Archive::search(const QList<TagId> &tags, const std::optional<DateRange> &dates,
                                     TagMatch match)
{
    {
        // One moment for the log, the index and the rows it names.
        const Database::ReadTransaction transaction(*m_db);
        // An engaged but empty list is an answer: the index found nothing, and no second search
        // follows. Only a missing list leads on to the SQL search, which runs after the read
        // transaction of this block has closed.
        if (const std::optional<std::vector<qint32>> links = indexedSearch(tags, dates, match))
            return documentsOf(*links);
    }
    return statementSearch(tags, dates, match);
}

// Only the links are found here. The SearchResult reads the documents behind them later, so a
// large result costs few rows until it is looked at.
SearchResult Archive::find(const QList<TagId> &tags, const std::optional<DateRange> &dates, TagMatch match)
{
    return SearchResult(*this, tagLinks(tags, dates, match));
}

std::vector<qint32> Archive::tagLinks(const QList<TagId> &tags, const std::optional<DateRange> &dates,
                                      TagMatch match)
{
    std::optional<std::vector<qint32>> links;
    {
        // One moment for the log and the index; the rows are read when shown.
        const Database::ReadTransaction transaction(*m_db);
        links = indexedSearch(tags, dates, match);
    }
    // No index could be used, so the engine searches. This happens outside the read transaction
    // above, whose block has ended.
    if (!links)
        links = statementLinks(tags, dates, match);
    return std::move(*links);
}

// Returns the index brought up to date with the database, or null when the caller must use SQL.
// Callers hold a read transaction around it, so that what the index took in and what they read
// next belong to the same moment. An index that cannot follow is thrown away and read anew in the
// background, and searches go by SQL until that is done.
SearchIndex *Archive::followingIndex()
{
    if (SearchIndex *index = searchIndex()) {
        bool following = false;
        try {
            // m_indexBehind tells it that a write went through here, or that the index is newly
            // read, and so may lack changes. The flag is cleared below, once the index has
            // followed.
            following = index->catchUp(*m_db, m_indexBehind);
        } catch (const Failure &) {
            // Part of the log may be applied: a reading anew knows what the index holds.
            m_index.reset();
            startIndexReading();
            throw;
        }
        if (following) {
            m_indexBehind = false;
            return index;
        }
    }
    // Reached with an index that could not follow. When there was none at all, m_index is null and
    // nothing is restarted here.
    if (m_index) {
        m_index.reset();
        startIndexReading();
    }
    return nullptr;
}

namespace {

std::optional<SearchIndex::Dates> indexDates(const std::optional<DateRange> &dates)
{
    if (!dates)
        return std::nullopt;
    return SearchIndex::Dates{dateNumber(dates->from), dateNumber(dates->to)};
}

} // namespace

// An empty optional means that no index could be used, which is different from a search that found
// nothing.
std::optional<std::vector<qint32>> Archive::indexedSearch(const QList<TagId> &tags,
                                                          const std::optional<DateRange> &dates, TagMatch match)
{
    if (SearchIndex *index = followingIndex())
        return index->search(tags, indexDates(dates), match);
    return std::nullopt;
}

namespace {

std::optional<SearchDates> searchDates(const std::optional<DateRange> &dates)
{
    if (!dates)
        return std::nullopt;
    return SearchDates{dateNumber(dates->from), dateNumber(dates->to)};
}

} // namespace

// The way by SQL, taken while no index is ready or following. It returns whole rows at once, so no
// second fetch by link is needed.
std::vector<Document> Archive::statementSearch(const QList<TagId> &tags, const std::optional<DateRange> &dates,
                                              TagMatch match)
{
    std::vector<Document> found;
    for (const FoundScan &scan : searchScans(*m_db, tags, searchDates(dates), match))
        found.push_back(Document{scan.link, scan.date, scan.description, scan.fname, scan.location});
    return found;
}

std::vector<qint32> Archive::statementLinks(const QList<TagId> &tags, const std::optional<DateRange> &dates,
                                            TagMatch match)
{
    return searchLinks(*m_db, tags, searchDates(dates), match);
}

// Documents deleted since the links were found are left out, so the result may be shorter than the
// list of links. documentsOfPage() keeps the gaps instead.
std::vector<Document> Archive::documentsOf(const std::vector<qint32> &links)
{
    std::vector<std::optional<Document>> found =
        documentsByLink(linkStatement(m_fetch, *m_db, fetchBatch), fetchBatch, links);
    std::vector<Document> documents;
    documents.reserve(found.size());
    for (std::optional<Document> &document : found) {
        if (document)
            documents.push_back(std::move(*document));
    }
    return documents;
}

// Keeps one place for each link, empty where the row is gone, so that positions on a page still
// match those in the result. It has its own statement, sized to a page, beside the one that
// search() uses.
std::vector<std::optional<Document>> Archive::documentsOfPage(std::span<const qint32> links)
{
    return documentsByLink(linkStatement(m_pageFetch, *m_db, SearchResult::pageSize), SearchResult::pageSize, links);
}

// The long work, copying and hashing, is done before the write lock is taken, so other programs do
// not wait for it. Under the lock the rows are written, the PDF gets its final name and the commit
// follows. A committed document thus has its PDF in place already.
Outcome<DocumentId> Archive::fileDocument(const DocumentDraft &draft)
{
    if (const std::optional<Problem> refused = draftProblem(draft, true))
        return *refused;
    // Month and year as four digits: 5 March 2024 gives "0324". The string serves as the folder's
    // name on disk and as the location in the row, so the two must not be formed differently.
    const QString location = draft.date.toString(QStringLiteral("MMyy"));
    const Outcome<QString> month = ArchiveFolder(m_dataFolder).monthFolder(location, true);
    if (!month)
        return month.problem();
    // The final name needs the record number, which is not drawn yet. A filing at 14:07:09 on 5
    // March 2024 is staged for "030524140709_new0.pdf" and, with record number 812, ends as
    // "030524140709_812.pdf". The counter keeps filings of this process within the same second
    // apart.
    const QString stamp = clock::now().toString(QStringLiteral("MMddyyHHmmss"));
    StagedFile pdf(*month + QLatin1Char('/') + stamp + QStringLiteral("_new")
                   + QString::number(g_provisionalNames.fetchAndAddRelaxed(1)) + QStringLiteral(".pdf"));
    QCryptographicHash digest(QCryptographicHash::Sha256);
    if (const std::optional<Problem> failed = stageCopy(pdf, draft.pdf, &digest))
        return *failed;
    return writing<DocumentId>([&]() -> Outcome<DocumentId> {
        Database::Transaction transaction(*m_db);
        begun();
        if (const std::optional<Problem> gone = missingTag(draft.tags))
            return *gone;
        const Outcome<qint32> link = newRecordNumber();
        if (!link)
            return link.problem();
        const QString fileName = stamp + QLatin1Char('_') + QString::number(*link) + QStringLiteral(".pdf");
        m_db->execute(sql::insertScan, {*link, draft.description, dateNumber(draft.date), fileName, location});
        addTagged(*link, draft.tags);
        recordHashes(*link, digest.result().toHex(), draft.sourceHashes);
        reach(Step::RowsWritten);
        // The file was staged under its provisional name. Now that the number is known it gets the
        // name the row already carries.
        pdf.retarget(*month + QLatin1Char('/') + fileName);
        QString error;
        if (!pdf.placeNew(&error))
            return Problem{Problem::Kind::Disk, error};
        // Made after the file was placed, not before: if placing fails, there may be another's
        // file under that name, which must not be removed. Being declared after the transaction,
        // it also removes the file while the transaction is still open.
        PlacedFile placed(pdf.target());
        reach(Step::FilePlaced);
        try {
            transaction.commit();
        } catch (const Failure &failure) {
            if (failure.number() != Database::serverUnreachableNumber)
                throw;
            // The server may have committed before the connection was lost. Removing the PDF could
            // then leave a saved document without its file, so it is kept before the question is
            // looked into.
            placed.keep();
            return afterLostCommit(*link, location, fileName, pdf.target());
        }
        placed.keep();
        committed();
        // After the commit, so that the text reading finds the row when it looks for the document.
        readTextOf(*link);
        return *link;
    });
}

Outcome<DocumentId> Archive::adoptPdf(const QString &storedPdf, const DocumentDraft &draft)
{
    // An empty path in the draft means that the file is adopted as it lies. Otherwise the draft's
    // PDF takes its place under the same name.
    const bool newPdf = !draft.pdf.isEmpty();
    if (const std::optional<Problem> refused = draftProblem(draft, newPdf))
        return *refused;
    // From here on the resolved path and the names taken from it are used, so the row names the
    // real file and not a link to it.
    const Outcome<MonthPdf> place = monthPdf(m_dataFolder, storedPdf);
    if (!place)
        return place.problem();
    const auto &[resolved, location, fileName] = *place;
    // New pages for it replace the file where it lies, so it is not found unfiled again.
    std::optional<StagedFile> pdf;
    QCryptographicHash digest(QCryptographicHash::Sha256);
    if (newPdf) {
        pdf.emplace(resolved);
        if (const std::optional<Problem> failed = stageCopy(*pdf, draft.pdf, &digest))
            return *failed;
    }
    // One that cannot be read now is left to the hashing after the next opening.
    const QByteArray storedHash = newPdf ? digest.result().toHex() : fileSha256(resolved);
    return writing<DocumentId>([&]() -> Outcome<DocumentId> {
        Database::Transaction transaction(*m_db);
        begun();
        if (const std::optional<Problem> gone = missingTag(draft.tags))
            return *gone;
        // Looked up under the write lock, as another program may have filed the same PDF while
        // this one was copying or hashing.
        if (m_db->prepare(sql::documentNaming, {location, fileName}).next())
            return filedAlready(resolved);
        const Outcome<qint32> link = newRecordNumber();
        if (!link)
            return link.problem();
        m_db->execute(sql::insertScan, {*link, draft.description, dateNumber(draft.date), fileName, location});
        addTagged(*link, draft.tags);
        recordHashes(*link, storedHash, draft.sourceHashes);
        // A PDF deleted from the archive earlier may be remembered as such. It belongs to a
        // document again, so that entry goes.
        m_db->execute(sql::forgetDeletedFile, {location, fileName});
        reach(Step::RowsWritten);
        // Stays empty when the PDF is adopted unchanged. commitReplacing() then has no file to put
        // back and throws a lost connection on.
        std::optional<ReplacedFile> replaced;
        if (pdf) {
            if (const std::optional<Problem> failed = swapIn(*pdf, replaced))
                return *failed;
        }
        if (const std::optional<Problem> lost = commitReplacing(*m_db, transaction, replaced, *link, storedHash))
            return *lost;
        committed();
        readTextOf(*link);
        return *link;
    });
}

Outcome<QString> Archive::moveUnfiledPdfToTrash(const QString &storedPdf)
{
    const Outcome<MonthPdf> place = monthPdf(m_dataFolder, storedPdf);
    if (!place)
        return place.problem();
    const auto &[resolved, location, fileName] = *place;
    // Under the write lock, so that no program files it between the look and the move.
    return writing<QString>([&]() -> Outcome<QString> {
        Database::Transaction transaction(*m_db);
        begun();
        if (m_db->prepare(sql::documentNaming, {location, fileName}).next())
            return filedAlready(resolved);
        // Built beforehand because the test below has two bad outcomes: the file is still where it
        // was, or it was moved to a place that is no trash and could not be brought back. The
        // second has to name the new place.
        const Problem noTrash{Problem::Kind::Disk,
                              QCoreApplication::translate("Archive", "\"%1\" cannot be moved to the trash: its disk "
                                                                     "has none that Filora can use. The file is kept.")
                                  .arg(shown(resolved))};
        const TrashedFile trashed = moveToDesktopTrash(resolved);
        if (!trashed.moved && trashed.place == resolved)
            return noTrash;
        if (!trashed.moved)
            return Problem{Problem::Kind::Disk,
                           QCoreApplication::translate("Archive", "\"%1\" was moved to \"%2\", which is no "
                                                                  "trash, and cannot be put back.")
                               .arg(shown(resolved), shown(trashed.place))};
        // No row was changed here. The commit keeps what begun() may have upgraded.
        transaction.commit();
        committed();
        return trashed.place;
    });
}

// Replaces description, date and the whole set of tags, and the PDF when the draft names one. The
// new PDF is staged before the lock is taken, for the file the row names at that time; the update
// then repeats those names as a condition, so a row changed meanwhile is not given a PDF meant for
// another file.
Outcome<void> Archive::updateDocument(DocumentId id, const DocumentDraft &draft)
{
    const bool newPdf = !draft.pdf.isEmpty();
    if (const std::optional<Problem> refused = draftProblem(draft, newPdf))
        return *refused;
    std::optional<Document> stored;
    std::optional<StagedFile> pdf;
    QCryptographicHash digest(QCryptographicHash::Sha256);
    if (newPdf) {
        // Read outside the write transaction, just to know which file the copy will replace.
        stored = document(id);
        if (!stored)
            return documentGone(id);
        const Outcome<QString> target = ArchiveFolder(m_dataFolder).storedFile(stored->folder, stored->fileName, true);
        if (!target)
            return target.problem();
        pdf.emplace(*target);
        if (const std::optional<Problem> failed = stageCopy(*pdf, draft.pdf, &digest))
            return *failed;
    }
    return writing<void>([&]() -> Outcome<void> {
        Database::Transaction transaction(*m_db);
        begun();
        if (const std::optional<Problem> gone = missingTag(draft.tags))
            return *gone;
        // Order matters: description, date and link are the statement's parameters, and the
        // variant for a new PDF takes the folder and file name after them.
        const QVariantList values{draft.description, dateNumber(draft.date), id};
        // With a new PDF the row must still name the file that was staged for.
        QSqlQuery changed = newPdf ? m_db->prepare(sql::updateDocumentNaming,
                                                   QVariantList(values) << stored->folder << stored->fileName)
                                   : m_db->prepare(sql::updateDocument, values);
        // No row changed means that the document is gone or, with a new PDF, that it names another
        // file by now. Both are reported as the document being gone.
        if (changed.numRowsAffected() != 1)
            return documentGone(id);
        // The old set is removed and the new one inserted, all in this transaction, so no reader
        // sees the document without its tags.
        m_db->execute(sql::deleteTaggedOfScan, {id});
        addTagged(id, draft.tags);
        // When the new PDF replaces the pages, the hashes of the sources they came from no longer
        // apply. Otherwise the earlier sources stay and the draft's are added to them.
        if (newPdf && draft.replacesPages)
            m_db->execute(sql::deleteSourceHashes, {id});
        // Empty without a new PDF, and recordHashes() then leaves the stored hash as it is.
        const QByteArray newHash = newPdf ? digest.result().toHex() : QByteArray();
        recordHashes(id, newHash, draft.sourceHashes);
        // The recorded text belongs to the old pages. It is dropped in the same transaction, so a
        // rollback brings it back together with the old PDF, and the new reading is asked for
        // after the commit.
        if (newPdf)
            forgetText(id);
        reach(Step::RowsWritten);
        std::optional<ReplacedFile> replaced;
        if (pdf) {
            if (const std::optional<Problem> failed = swapIn(*pdf, replaced))
                return *failed;
        }
        if (const std::optional<Problem> lost = commitReplacing(*m_db, transaction, replaced, id, newHash))
            return *lost;
        committed();
        if (newPdf)
            readTextOf(id);
        return {};
    });
}

// Puts a prepared copy in place of a stored PDF, provided the document is still as it was when the
// copy was staged. The folder, the file name and the recorded hash are compared again under the
// write lock, and a difference in any of them leaves the file alone.
Outcome<void> Archive::replaceStoredPdf(const Document &staged, const QByteArray &storedHash, StagedFile &copy)
{
    return writing<void>([&]() -> Outcome<void> {
        Database::Transaction transaction(*m_db);
        begun();
        std::optional<Document> now;
        QByteArray hashNow;
        {
            QSqlQuery query = m_db->prepare(sql::documentOfLink, {staged.id});
            if (query.next())
                now = documentOf(query);
            QSqlQuery recorded = m_db->prepare(sql::storedHashOf, {staged.id});
            if (recorded.next())
                hashNow = recorded.value(0).toString().toLatin1();
        }
        if (!now)
            return documentGone(staged.id);
        if (now->folder != staged.folder || now->fileName != staged.fileName || hashNow != storedHash)
            return Problem{Problem::Kind::Invalid,
                           QCoreApplication::translate("filora::Archive", "Another program changed the PDF of document %1 "
                                                                  "meanwhile; it is kept as it is now.")
                               .arg(staged.id)};
        // Without a recorded hash nothing can prove the present file wrong, so the copy may fill a
        // gap but not replace a file that is there.
        if (storedHash.isEmpty() && QFileInfo::exists(copy.target()))
            return Problem{Problem::Kind::Invalid,
                           QCoreApplication::translate("filora::Archive", "Document %1 has no recorded SHA-256, so it cannot be "
                                                                  "told whether its PDF \"%2\" is damaged; it is kept "
                                                                  "as it is.")
                               .arg(staged.id)
                               .arg(shown(copy.target()))};
        reach(Step::RowsWritten);
        std::optional<ReplacedFile> replaced;
        if (const std::optional<Problem> failed = swapIn(copy, replaced))
            return *failed;
        // No rows were changed, and the recorded hash was just found equal to storedHash. The same
        // value therefore serves to settle a lost commit.
        if (const std::optional<Problem> lost = commitReplacing(*m_db, transaction, replaced, staged.id, storedHash))
            return *lost;
        committed();
        return {};
    });
}

// Needs a write transaction around it. The row is read before it is deleted, because the caller
// needs its folder and file name to find the PDF afterwards. An empty result means that there was
// no such document.
std::optional<Document> Archive::deleteRows(DocumentId id)
{
    std::optional<Document> stored;
    {
        QSqlQuery query = m_db->prepare(sql::documentOfLink, {id});
        if (query.next())
            stored = documentOf(query);
    }
    if (!stored)
        return std::nullopt;
    // Both rows or neither: a half-done delete would leave the document's tags behind. The
    // file_hashes rows go with the scans row (its trigger).
    m_db->execute(sql::deleteScan, {id});
    m_db->execute(sql::deleteTaggedOfScan, {id});
    // The PDF may stay on disk after its row is gone. Remembering its name lets the check treat it
    // as deleted on purpose and not as a PDF nobody filed. Rows without a complete name have
    // nothing to remember.
    if (!stored->folder.isEmpty() && !stored->fileName.isEmpty())
        m_db->execute(sql::rememberDeletedFile, {stored->folder, stored->fileName});
    return stored;
}

Outcome<void> Archive::deleteDocument(DocumentId id)
{
    // The single id is passed as a span of one. Keep leaves the PDF on disk, and `gone` can then
    // be only 0 or 1.
    const Outcome<DeletedDocuments> deleted = deleteDocuments(std::span(&id, 1), PdfFate::Keep);
    if (!deleted)
        return deleted.problem();
    if (deleted->gone > 0)
        return documentGone(id);
    return {};
}

// Rows first, files second. The rows go in one transaction; the PDFs are moved after its commit,
// because a move to the trash would not be undone by a rollback. Which files may go is settled
// inside the transaction, where the remaining rows cannot change. An id given twice is deleted
// once and counted as gone the second time.
Outcome<DeletedDocuments> Archive::deleteDocuments(std::span<const DocumentId> ids, PdfFate fate)
{
    QList<Document> removed;
    QList<Document> stillNamed;
    const Outcome<DeletedDocuments> deleted = writing<DeletedDocuments>([&]() -> Outcome<DeletedDocuments> {
        Database::Transaction transaction(*m_db);
        begun();
        // Both lists live outside the body, so that the file work after the commit can use them.
        // They are emptied here to hold the result of this run alone.
        removed.clear();
        stillNamed.clear();
        DeletedDocuments result;
        for (const DocumentId id : ids) {
            if (std::optional<Document> stored = deleteRows(id))
                removed << std::move(*stored);
            else
                ++result.gone;
        }
        result.deleted = int(removed.size());
        // A file another remaining row names stays: that document still needs it.
        if (fate == PdfFate::Trash) {
            // Asked after all the rows were deleted, so the documents being removed do not count
            // as users of their own files.
            const auto named = [&](const Document &document) {
                return m_db->prepare(sql::documentNamingAnyCase,
                                     {document.folder, document.fileName})
                    .next();
            };
            // Files free to go come first, files still named after them, both in their old order.
            // From A, B, C with B still named this makes A, C and B; `kept` then points at B,
            // which moves to stillNamed.
            const auto kept = std::stable_partition(removed.begin(), removed.end(),
                                                    [&](const Document &document) { return !named(document); });
            stillNamed = QList<Document>(kept, removed.end());
            removed.erase(kept, removed.end());
        }
        reach(Step::RowsWritten);
        transaction.commit();
        committed();
        return result;
    });
    if (!deleted || fate == PdfFate::Keep)
        return deleted;
    // The rows are gone for good: only now may the files follow.
    DeletedDocuments result = *deleted;
    // Holds the paths dealt with so far. Two deleted documents may name one file, which is then
    // moved and counted once.
    QSet<QString> seen;
    // Comes before the removal loop so that the paths of these files are in `seen` by then and are
    // passed over there.
    for (const Document &document : std::as_const(stillNamed)) {
        const Outcome<QString> path = pdfPath(document);
        if (path && QFileInfo(*path).isFile() && !seen.contains(*path)) {
            seen.insert(*path);
            result.keptAsNamed << *path;
        }
    }
    for (const Document &document : std::as_const(removed)) {
        const Outcome<QString> path = pdfPath(document);
        if (!path || seen.contains(*path) || !QFileInfo(*path).isFile())
            continue;
        seen.insert(*path);
        // When the move fails, `place` tells where the file lies now, and that is what the user is
        // given.
        if (const TrashedFile trashed = moveToDesktopTrash(*path); trashed.moved)
            ++result.trashed;
        else
            result.keptWithoutTrash << trashed.place;
    }
    return result;
}

Outcome<BulkChange> Archive::addTagTo(std::span<const DocumentId> ids, TagId tag)
{
    return changeTag(ids, tag, true);
}

Outcome<BulkChange> Archive::removeTagFrom(std::span<const DocumentId> ids, TagId tag)
{
    return changeTag(ids, tag, false);
}

// Finding or making the tag and giving it to the documents is one transaction, so a new tag cannot
// be left behind by a change that fails halfway.
Outcome<BulkChange> Archive::addTagNamedTo(std::span<const DocumentId> ids, const QString &name)
{
    if (name.trimmed().isEmpty())
        return blankName();
    return writing<BulkChange>([&]() -> Outcome<BulkChange> {
        Database::Transaction transaction(*m_db);
        begun();
        bool made = false;
        const Outcome<Tag> tag = tagInTransaction(name, true, &made);
        if (!tag)
            return tag.problem();
        BulkChange change = changeTagRows(ids, tag->id, true);
        change.tag = *tag;
        // A new tag no document took is not kept: the transaction rolls back.
        if (made && change.changed == 0)
            return change;
        // Lets undoBulkChange() take the tag away again, and not a tag that existed before.
        change.undo.tagMade = made;
        reach(Step::RowsWritten);
        transaction.commit();
        committed();
        return change;
    });
}

Outcome<BulkChange> Archive::changeTag(std::span<const DocumentId> ids, TagId tag, bool adding)
{
    return writing<BulkChange>([&]() -> Outcome<BulkChange> {
        Database::Transaction transaction(*m_db);
        begun();
        if (const std::optional<Problem> gone = missingTag({tag}))
            return *gone;
        BulkChange change = changeTagRows(ids, tag, adding);
        reach(Step::RowsWritten);
        transaction.commit();
        committed();
        return change;
    });
}

// Sorts each document into gone, unchanged, refused or changed, and writes for the last group
// alone. Adding tag 7 to documents 1 (has it), 2 (lacks it) and 3 (deleted) counts one unchanged,
// one changed and one gone. The undo lists just the changed ones, so undoing does not take the tag
// from document 1.
BulkChange Archive::changeTagRows(std::span<const DocumentId> ids, TagId tag, bool adding)
{
    BulkChange change;
    change.undo = BulkUndo{adding ? BulkUndo::Kind::TagAdded : BulkUndo::Kind::TagRemoved, tag, {}, {}, {}, false};
    RawQuery state(*m_db, sql::documentTagState);
    RawQuery write(*m_db, adding ? sql::insertTagged : sql::deleteTaggedPair);
    QList<DocumentId> refused;
    for (const DocumentId id : ids) {
        const TagStanding standing = standingOf(state, id, tag);
        if (!standing.exists) {
            ++change.gone;
        } else if (standing.carries == adding) {
            // Covers both directions: adding a tag that is there, or removing one that is not.
            ++change.unchanged;
        } else if (!adding && !standing.others) {
            // Removing this tag would leave the document with none, which filing does not allow
            // either. Such documents are collected and returned so that they can be shown.
            refused << id;
        } else {
            runWithPair(write, id, tag);
            change.undo.documents << id;
        }
    }
    for (const DocumentId id : std::as_const(refused)) {
        // A document's row is fetched just for the refused ones, since the others are reported as
        // mere counts.
        QSqlQuery query = m_db->prepare(sql::documentOfLink, {id});
        if (query.next())
            change.refused << documentOf(query);
    }
    change.changed = int(change.undo.documents.size());
    return change;
}

// Gives all the documents one date and keeps for each the date it had. The entries of
// undo.documents and undo.earlierDates belong together by position, so both lists must grow in the
// same step.
Outcome<BulkChange> Archive::setDateOf(std::span<const DocumentId> ids, const QDate &date)
{
    if (!date.isValid())
        return Problem{Problem::Kind::Invalid, QCoreApplication::translate("filora::Archive", "The date is not valid.")};
    const qint64 number = dateNumber(date);
    return writing<BulkChange>([&]() -> Outcome<BulkChange> {
        Database::Transaction transaction(*m_db);
        begun();
        BulkChange change;
        change.undo = BulkUndo{BulkUndo::Kind::DateSet, 0, date, {}, {}, false};
        RawQuery current(*m_db, sql::dateOfLink);
        RawQuery update(*m_db, sql::setDocumentDate);
        for (const DocumentId id : ids) {
            current.bind(0, id);
            const bool exists = current.next();
            // Kept apart from the value, because an undated document would otherwise read as 0 and
            // could be taken for one that has that date number.
            const bool dated = exists && !current.isNull(0);
            const qint64 earlier = dated ? current.integer(0) : 0;
            // The values were copied out above. The statement is released here, before the update
            // touches the same row.
            current.reset();
            if (!exists) {
                ++change.gone;
            } else if (dated && earlier == number) {
                ++change.unchanged;
            } else {
                runWithPair(update, number, id);
                change.undo.documents << id;
                // An invalid QDate marks a document that had no date, and undoBulkChange() writes
                // null for it.
                change.undo.earlierDates << (dated ? dateFromNumber(earlier) : QDate());
            }
        }
        change.changed = int(change.undo.documents.size());
        reach(Step::RowsWritten);
        transaction.commit();
        committed();
        return change;
    });
}

// Takes a bulk change back document by document, and only where the change still stands. What
// somebody altered since is counted as kept and left alone; deleted documents are counted as gone.
Outcome<BulkUndone> Archive::undoBulkChange(const BulkUndo &undo)
{
    return writing<BulkUndone>([&]() -> Outcome<BulkUndone> {
        Database::Transaction transaction(*m_db);
        begun();
        // Giving a tag back needs the tag to exist. For an added tag that has since been deleted
        // there is nothing to check: no document carries it, and each is counted as kept or gone.
        if (undo.kind == BulkUndo::Kind::TagRemoved) {
            if (const std::optional<Problem> gone = missingTag({undo.tag}))
                return *gone;
        }
        BulkUndone undone;
        RawQuery state(*m_db, undo.kind == BulkUndo::Kind::DateSet ? sql::dateOfLink : sql::documentTagState);
        // The opposite of the original change: an added tag is removed, a removed one inserted, a
        // set date set back.
        RawQuery change(*m_db, undo.kind == BulkUndo::Kind::DateSet  ? sql::setDocumentDate
                               : undo.kind == BulkUndo::Kind::TagAdded ? sql::deleteTaggedPair
                                                                       : sql::insertTagged);
        const qint64 dateSet = undo.date.isValid() ? dateNumber(undo.date) : 0;
        for (qsizetype i = 0; i < undo.documents.size(); ++i) {
            const DocumentId id = undo.documents.at(i);
            bool restore = false;
            if (undo.kind == BulkUndo::Kind::DateSet) {
                state.bind(0, id);
                if (!state.next())
                    ++undone.gone;
                else if (state.isNull(0) || state.integer(0) != dateSet)
                    ++undone.kept;
                else
                    restore = true;
                state.reset();
            } else {
                // For an added tag the document must still carry it and have another one besides,
                // or the undo would leave it without tags. For a removed tag it must still lack
                // it.
                const TagStanding standing = standingOf(state, id, undo.tag);
                if (!standing.exists)
                    ++undone.gone;
                else if (undo.kind == BulkUndo::Kind::TagAdded ? standing.carries && standing.others : !standing.carries)
                    restore = true;
                else
                    ++undone.kept;
            }
            if (!restore)
                continue;
            if (undo.kind != BulkUndo::Kind::DateSet) {
                runWithPair(change, id, undo.tag);
            } else if (const QDate earlier = undo.earlierDates.value(i); earlier.isValid()) {
                runWithPair(change, dateNumber(earlier), id);
            } else {
                // Writing "no date" needs a null, which runWithPair() cannot bind, so the same
                // steps are spelt out here. The date is the first parameter and the document the
                // second.
                change.bindNull(0);
                change.bind(1, id);
                change.next();
                change.reset();
            }
            ++undone.restored;
        }
        // A tag the change made goes with it once no document carries it.
        if (undo.kind == BulkUndo::Kind::TagAdded && undo.tagMade
            && !m_db->prepare(sql::tagCarried, {undo.tag}).next()) {
            m_db->execute(sql::deleteTaggedOfTag, {undo.tag});
            m_db->execute(sql::deleteTag, {undo.tag});
            undone.tagRemoved = true;
        }
        reach(Step::RowsWritten);
        transaction.commit();
        committed();
        return undone;
    });
}

std::vector<Document> Archive::search(const QList<TagId> &tags, const std::optional<DateRange> &dates,
                                     const QString &words, TagMatch match)
{
    // Blank words put no condition on the text, so the search goes by tags and dates alone.
    if (words.trimmed().isEmpty())
        return search(tags, dates, match);
    return documentsOf(textLinks(tags, dates, words, match));
}

SearchResult Archive::find(const QList<TagId> &tags, const std::optional<DateRange> &dates, const QString &words,
                           TagMatch match)
{
    if (words.trimmed().isEmpty())
        return find(tags, dates, match);
    return SearchResult(*this, textLinks(tags, dates, words, match));
}

// Asked anew each time, because a write may have upgraded the schema since the last look.
bool Archive::hasTextTables()
{
    QSqlQuery tables = m_db->prepare(sql::textTables, {});
    return tables.next() && tables.value(0).toBool();
}

// Words that leave nothing to search for find nothing. That differs from blank words, which the
// callers have already turned into a plain search by tags.
std::vector<qint32> Archive::textLinks(const QList<TagId> &tags, const std::optional<DateRange> &dates,
                                       const QString &words, TagMatch tagMatch)
{
    const QString match = textMatchQuery(m_db->engine(), words);
    // An older database that could not be brought up to date holds no text yet.
    if (match.isEmpty() || !hasTextTables())
        return {};
    return narrowedByText(tags, dates, tagMatch, match, TextSearch::matchingLinks(*m_db, match));
}

// Combines the text's hits with tags and dates in one of three ways: with tags, the tag search
// narrowed by the hits; without tags, the hits ordered by the index; without an index, an SQL
// query that orders them itself. `matching` must be sorted in ascending order, as it is searched
// by halving.
std::vector<qint32> Archive::narrowedByText(const QList<TagId> &tags, const std::optional<DateRange> &dates,
                                            TagMatch tagMatch, const QString &match,
                                            const std::vector<qint32> &matching)
{
    if (matching.empty())
        return {};
    if (!tags.isEmpty()) {
        // The tag search keeps its order and its index; the text only narrows it.
        std::vector<qint32> links = tagLinks(tags, dates, tagMatch);
        std::erase_if(links, [&](qint32 link) { return !std::binary_search(matching.begin(), matching.end(), link); });
        return links;
    }
    {
        // The index orders them in memory, far faster than the engine sorts their rows.
        const Database::ReadTransaction transaction(*m_db);
        if (SearchIndex *index = followingIndex())
            return index->order(matching, indexDates(dates));
    }
    // The text condition is sent again in place of the links already found, so the engine filters
    // by date and sorts within one statement.
    std::vector<qint32> links;
    QSqlQuery found = dates ? m_db->prepare(sql::datedDocumentsMatchingText,
                                            {match, dateNumber(dates->from), dateNumber(dates->to)})
                            : m_db->prepare(sql::documentsMatchingText, {match});
    while (found.next())
        links.push_back(found.value(0).toInt());
    return links;
}

// Runs the text part of a search on TextSearch's own connection and calls `found` with a function
// that gives the result. Tags and dates are applied when that function is called. A failure of the
// search is thrown from there too, so the receiver handles it where it asks for the result. The
// archive must still exist at that time.
void Archive::findLater(const QList<TagId> &tags, const std::optional<DateRange> &dates, const QString &words,
                        TagMatch tagMatch, FoundLater found)
{
    if (!m_textSearch)
        m_textSearch = std::make_unique<TextSearch>(m_db->location());
    // An older database that could not be brought up to date holds no text yet: an empty query
    // finds nothing, and still takes the place of an earlier one.
    const QString match = hasTextTables() ? textMatchQuery(m_db->engine(), words) : QString();
    // Needed beside `match`, which is also empty when there are no text tables. Blank words lead
    // to the plain search, an empty match from other words to no hits.
    const bool noWords = words.trimmed().isEmpty();
    m_textSearch->ask(match, [this, tags, dates, tagMatch, match, noWords,
                              found = std::move(found)](TextSearch::Answer answer) {
        found([&] {
            if (answer.failure)
                std::rethrow_exception(answer.failure);
            if (noWords)
                return find(tags, dates, tagMatch);
            return SearchResult(*this, narrowedByText(tags, dates, tagMatch, match, answer.links));
        });
    });
}

std::vector<TextSnippet> Archive::snippets(std::span<const DocumentId> links, const QString &words)
{
    // Marks no text holds: the reading turns control characters into spaces.
    const QChar open(0x02);
    const QChar close(0x03);
    // One entry for each link asked for. Those without a snippet keep an empty text.
    std::vector<TextSnippet> found(links.size());
    if (links.empty() || !hasTextTables())
        return found;
    QHash<DocumentId, std::size_t> places;
    for (std::size_t i = 0; i < links.size(); ++i)
        places.insert(links[i], i);
    // Takes the marks out of the text and notes where they stood. "Paid tax 2023" with marks round
    // "tax" has start 5 when the opening mark is met and 8 characters at the closing one, so the
    // range noted is 5 with length 3. Positions count in the text without marks, the one that is
    // shown.
    for (const auto &[link, marked] : markedSnippets(*m_db, links, words, open, close)) {
        TextSnippet &into = found[places.value(link)];
        qsizetype start = -1;
        for (const QChar c : marked) {
            if (c == open) {
                start = into.text.size();
            } else if (c == close && start >= 0) {
                into.marked.append({start, into.text.size() - start});
                start = -1;
            } else {
                into.text += c;
            }
        }
    }
    return found;
}

// A reading already under way is kept and told the new languages; it is made just once for the
// archive.
void Archive::startTextReading(const QStringList &ocrLanguages)
{
    if (m_textReading)
        m_textReading->setLanguages(ocrLanguages);
    else
        m_textReading = std::make_unique<TextReading>(m_dataFolder, ocrLanguages);
}

QStringList Archive::installedOcrLanguages()
{
    return OcrEngine::installedLanguages();
}

QStringList Archive::defaultOcrLanguages()
{
    return OcrEngine::defaultLanguages(OcrEngine::installedLanguages(), QLocale());
}

QString Archive::missingOcrLanguages(const QStringList &languages)
{
    // An empty list stands for the default languages, so those are the ones tested.
    return OcrEngine::missingText(languages.isEmpty() ? defaultOcrLanguages() : languages);
}

void Archive::pauseTextReading()
{
    if (m_textReading)
        m_textReading->pause();
}

void Archive::resumeTextReading()
{
    if (m_textReading)
        m_textReading->resume();
}

TextProgress Archive::textProgress() const
{
    return m_textReading ? m_textReading->progress() : TextProgress{};
}

// Without a text reading there is nothing to wait for, and the answer is true.
bool Archive::waitForText(std::optional<std::chrono::milliseconds> timeout)
{
    return !m_textReading || m_textReading->waitUntilIdle(timeout);
}

QList<std::pair<Document, QString>> Archive::unreadTexts()
{
    QList<std::pair<Document, QString>> unread;
    if (!hasTextTables())
        return unread;
    QSqlQuery rows = m_db->prepare(sql::unreadDocuments, {});
    // The first five columns make the document, and the sixth is the text that goes with it.
    while (rows.next())
        unread.append({documentOf(rows), rows.value(5).toString()});
    return unread;
}

// Empty for an archive in a local file as well as for a server that has the tables, since neither
// needs the notice.
QString Archive::textSearchOff()
{
    if (m_db->engine() != Engine::PostgreSQL || hasTextTables())
        return {};
    return QCoreApplication::translate("filora::Archive",
                                       "Text search is off: this archive on a server lacks the tables of the "
                                       "documents' text, and the user this desk connects as may not make them. They "
                                       "are made when the archive's owner opens it once.");
}

// No tables and no row both give the default state. A row whose state is anything but "read"
// counts as NotRead, with the reason beside it.
DocumentText Archive::textOf(DocumentId id)
{
    DocumentText text;
    if (!hasTextTables())
        return text;
    QSqlQuery row = m_db->prepare(sql::textOfDocument, {id});
    if (!row.next())
        return text;
    const bool read = row.value(0).toString() == QLatin1String("read");
    text.state = read ? DocumentText::State::Read : DocumentText::State::NotRead;
    text.reason = row.value(1).toString();
    text.words = row.value(2).toString();
    return text;
}

// Forgets the recorded states batch by batch and then wakes the reading, which finds those
// documents unread. With 1200 states the batches are 500, 500 and 200, and the short one ends the
// loop; with exactly 1000 a third, empty batch does. If a batch fails, the earlier ones stay
// committed.
Outcome<int> Archive::readTextAgain(TextAgain which)
{
    // A few hundred rows per write transaction, so that nobody waits on it.
    constexpr int statesPerWrite = 500;
    const Statement &forget = which == TextAgain::Every ? sql::forgetTextStatesAfter : sql::forgetFailedTextStatesAfter;
    int forgotten = 0;
    // The highest document link handled so far. Each batch starts after it, so a document read
    // again in the meantime is not forgotten a second time.
    qint32 after = 0;
    for (;;) {
        const Outcome<int> batch = writing<int>([&]() -> Outcome<int> {
            Database::Transaction transaction(*m_db);
            begun();
            int count = 0;
            {
                QSqlQuery gone = m_db->prepare(forget, {after, statesPerWrite});
                while (gone.next()) {
                    // Takes the maximum and not the last value, so the order in which the rows
                    // come back does not matter.
                    after = std::max(after, gone.value(0).toInt());
                    ++count;
                }
            }
            transaction.commit();
            committed();
            return count;
        });
        if (!batch)
            return batch.problem();
        forgotten += *batch;
        if (*batch < statesPerWrite)
            break;
    }
    if (m_textReading)
        m_textReading->wake();
    return forgotten;
}

// Call it inside the write transaction that replaces the PDF. The claim goes with the state, so
// that no claim on the old pages stands in the way of reading the new ones.
void Archive::forgetText(DocumentId id)
{
    // An older database that could not be brought up to date holds no text.
    if (!hasTextTables())
        return;
    m_db->execute(sql::forgetTextState, {id});
    m_db->execute(sql::forgetTextClaim, {id});
}

// Does nothing when no text reading was started. Call it after the commit, as the reading works on
// what the database holds.
void Archive::readTextOf(DocumentId id)
{
    if (m_textReading)
        m_textReading->add(id);
}

// Finds documents whose stored PDF or one of whose sources has this hash. The hash is put in lower
// case to match the form in which hashes are stored.
QList<DuplicateDocument> Archive::duplicatesOf(const QByteArray &sha256)
{
    QList<DuplicateDocument> found;
    // Before the first write upgrades an older database there are no hashes to match.
    if (!m_db->prepare(sql::fileHashesTable, {}).next())
        return found;
    QSqlQuery query = m_db->prepare(sql::documentsOfHash, {QString::fromLatin1(sha256.toLower())});
    while (query.next()) {
        const DocumentId link = query.value(0).toInt();
        // A document can match in both ways and then has several rows. The first one counts, which
        // relies on the rows of a document coming one after another.
        if (!found.isEmpty() && found.constLast().document.id == link)
            continue;
        const bool stored = query.value(5).toString() == QLatin1String("stored");
        found << DuplicateDocument{documentOf(query), stored ? DuplicateDocument::Match::StoredPdf
                                                             : DuplicateDocument::Match::Source};
    }
    return found;
}

Outcome<QList<DuplicateDocument>> Archive::duplicatesOfFile(const QString &path)
{
    QString error;
    // An empty hash means that the file could not be read, and must not be searched for.
    const QByteArray sha256 = fileSha256(path, &error);
    if (sha256.isEmpty())
        return Problem{Problem::Kind::Invalid, error};
    return duplicatesOf(sha256);
}

Outcome<QString> Archive::prepareMonthFolder(const QDate &date)
{
    // Uses the same form of month and year as fileDocument(), so the folder prepared is the one a
    // filing on that date will use.
    return ArchiveFolder(m_dataFolder).monthFolder(date.toString(QStringLiteral("MMyy")), true);
}

// A path alone does not show that the file exists. The callers here test for the file themselves.
Outcome<QString> Archive::pdfPath(const Document &document)
{
    return ArchiveFolder(m_dataFolder).storedFile(document.folder, document.fileName, false);
}

// Looks directly in the data folder, the PDF folder and each month folder, without going deeper.
// Hidden files are included and links are left out. The count covers files removed and kept old
// versions that were settled.
int Archive::removeAbandonedFiles()
{
    const ArchiveFolder folder(m_dataFolder);
    QStringList folders{m_dataFolder};
    if (const Outcome<QString> pdfs = folder.pdfFolder(false); pdfs && QFileInfo(*pdfs).isDir())
        folders << *pdfs;
    for (const ArchiveFolder::Month &month : folder.monthFolders())
        folders << month.path;
    int removed = 0;
    for (const QString &path : folders) {
        const QFileInfoList files = QDir(path).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
        for (const QFileInfo &file : files) {
            if (!isAbandoned(file))
                continue;
            // A replaced PDF's old version may be the only copy of what the database records.
            if (ReplacedFile::isKept(file.fileName()) ? ReplacedFile::settleAbandoned(file.filePath())
                                                      : QFile::remove(file.filePath()))
                ++removed;
        }
    }
    return removed;
}

// Compares the PDFs on disk with the files the rows name, in four steps: list the files, wait for
// a writer under way, mark each listed file that a row names, then look again at what did not
// match. The last look clears files that changed while the check ran. With `stop` set, the check
// returns early with the place where it stopped and without findings.
ArchiveCheck Archive::check(const QString &dataFolder, const std::atomic<bool> *stop)
{
    // Once everything below is freed.
    const auto released = qScopeGuard(releaseFreedMemory);
    const QString resolved = QFileInfo(dataFolder).canonicalFilePath();
    const ArchiveFolder folder(resolved);
    // Files before rows, and a filing in progress waited out between: a document being filed has
    // its PDF in place before its row commits, and takes it away again when the commit fails.
    // Each month keeps its PDFs' names sorted in one block of UTF-8, and which of them a row
    // names: a million PDFs cost the bytes of their names.
    struct Listed
    {
        ArchiveFolder::Month month;
        // All names of the month, one after another without separators. ends[i] is the offset just
        // after name i: for "a.pdf" and "bc.pdf" the block is "a.pdfbc.pdf" and the ends are 5 and
        // 11, so name 1 starts at 5 and has 6 bytes.
        std::string names;
        std::vector<std::uint32_t> ends;
        // One flag for each name, in the same order, set when a row names that file.
        std::vector<bool> named;
        std::string_view name(std::size_t i) const
        {
            const std::uint32_t start = i == 0 ? 0 : ends[i - 1];
            return std::string_view(names).substr(start, ends[i] - start);
        }
    };
    std::vector<Listed> months;
    QHash<QString, std::size_t> monthNamed;
    for (ArchiveFolder::Month &month : folder.monthFolders()) {
        std::vector<std::string> names;
        for (const QString &name : QDir(month.path).entryList(QDir::Files | QDir::Hidden, QDir::Unsorted)) {
            if (isCandidatePdf(name))
                names.push_back(name.toStdString());
        }
        // Sorted by bytes, the order in which listedAs() compares. Another order would make its
        // search miss names.
        std::sort(names.begin(), names.end());
        Listed listed{std::move(month), {}, {}, std::vector<bool>(names.size(), false)};
        std::size_t bytes = 0;
        for (const std::string &name : names)
            bytes += name.size();
        listed.names.reserve(bytes);
        listed.ends.reserve(names.size());
        for (const std::string &name : names) {
            listed.names += name;
            listed.ends.push_back(static_cast<std::uint32_t>(listed.names.size()));
        }
        // The number is taken before the push, so it is the place the month is about to get in
        // `months`.
        monthNamed.insert(listed.month.name, months.size());
        months.push_back(std::move(listed));
    }
    // The place of a PDF named by a row among those listed, or nothing.
    const auto listedAs = [&](const QString &location,
                              const QString &fileName) -> std::optional<std::pair<std::size_t, std::size_t>> {
        const auto month = monthNamed.constFind(location);
        if (month == monthNamed.constEnd())
            return std::nullopt;
        const Listed &listed = months[*month];
        const std::string wanted = fileName.toStdString();
        std::size_t low = 0;
        std::size_t high = listed.ends.size();
        // Halves the range until `low` is the first name not less than the wanted one. It may lie
        // past the end or be a different name, hence the test after the loop.
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (listed.name(middle) < wanted)
                low = middle + 1;
            else
                high = middle;
        }
        if (low == listed.ends.size() || listed.name(low) != wanted)
            return std::nullopt;
        return std::pair(*month, low);
    };

    const auto stopRequested = [stop] { return stop && stop->load(); };
    const auto stoppedAt = [](ArchiveCheck::Stop where) {
        ArchiveCheck stopped;
        stopped.stopped = where;
        return stopped;
    };

    Database db;
    ServerPointer::open(db, resolved.isEmpty() ? dataFolder : resolved);
    // The server reads the rows at one moment without waiting for writers.
    if (db.engine() == Engine::SQLite) {
        // Only this wait may be long: the stop reaches it, and the reads after it are waited out.
        db.setLockWaitStop(stop);
        try {
            // Taking SQLite's write lock waits until a writer in progress has finished, and the
            // rollback gives it back at once. A filing whose PDF was listed has thus committed its
            // row, or given up, before the rows are read.
            db.execute(QStringLiteral("BEGIN IMMEDIATE"), {});
            db.execute(QStringLiteral("ROLLBACK"), {});
        } catch (const Failure &failure) {
            // A read-only database, or a writer holding on past the wait: the rows are read as they are.
            if (!engineProblem(failure, db.path()))
                throw;
            // The wait may have ended because the stop was raised and not because the lock was
            // held too long. The two are told apart here.
            if (stopRequested())
                return stoppedAt(ArchiveCheck::Stop::WaitingForWrite);
        }
        db.setLockWaitStop(nullptr);
    }
    // An older database that could not be brought up to date has no table of deleted PDFs.
    const bool remembersDeleted = db.prepare(sql::deletedFilesTable, {}).next();
    // Only the documents whose PDF was not listed are kept to be looked at again: a large
    // archive's rows are not held in memory all at once.
    QList<Document> unlisted;
    {
        // One statement, so the documents and the deleted files are read at one moment.
        QSqlQuery rows = db.prepare(
            remembersDeleted ? sql::namedAndDeletedFiles : sql::everyDocument, {});
        while (rows.next()) {
            if (stopRequested())
                return stoppedAt(ArchiveCheck::Stop::ReadingRows);
            // Deleted files arrive as rows with link 0. They mark their PDF as named, so it is not
            // reported as unfiled, but when their file is missing they are not reported as a lost
            // PDF.
            Document row = documentOf(rows);
            if (const auto listed = listedAs(row.folder, row.fileName))
                months[listed->first].named[listed->second] = true;
            else if (row.id != 0)
                unlisted << std::move(row);
        }
    }

    ArchiveCheck result;
    for (const Listed &listed : months) {
        for (std::size_t i = 0; i < listed.named.size(); ++i) {
            if (listed.named[i])
                continue;
            const std::string_view name = listed.name(i);
            QString path = listed.month.path + QLatin1Char('/')
                + QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
            // Looked at again, as the file may have been removed since the listing, for instance
            // by a filing that failed and took its PDF back.
            if (QFileInfo::exists(path))
                result.unfiledPdfs << std::move(path);
        }
    }
    // A document filed since the listing has its PDF in place, though not listed.
    for (const Document &document : unlisted) {
        const Outcome<QString> path = folder.storedFile(document.folder, document.fileName, false);
        // A path that cannot be formed from the row counts as a missing PDF, the same as a path
        // without a file.
        if (!path || !QFileInfo(*path).isFile())
            result.missingPdfs << document;
    }
    return result;
}

} // namespace filora
