#pragma once

#include "archive/Outcome.h"
#include "archive/TextReading.h"
#include "core/TagMatch.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace filora {

struct BulkChange;
struct BulkUndo;
struct BulkUndone;
struct DeletedDocuments;
enum class PdfFate : int;
class Database;
class RawQuery;
class StagedFile;
class SearchIndex;
class SearchResult;
class TextSearch;

using DocumentId = qint32;
using TagId = qint32;

struct Tag
{
    TagId id = 0;
    QString name;
    bool operator==(const Tag &) const = default;
};

// A tag and how many documents carry it.
struct TagUse
{
    Tag tag;
    int documents = 0;
};

// A stored document as its row holds it.
struct Document
{
    DocumentId id = 0;
    QDate date; // invalid when the row has no date
    QString description;
    QString fileName; // the PDF's name, e.g. "121826143005_1234.pdf"
    QString folder;   // its month folder under scanned_files, e.g. "1226"
};

// Both ends included.
struct DateRange
{
    QDate from;
    QDate to;
};

// What a document is to become: a new one filed, or a stored one changed.
struct DocumentDraft
{
    QDate date;
    QString description;
    QList<TagId> tags; // at least one
    // The PDF to file: a working file outside the archive, copied in. Empty when changing a
    // stored document keeps its PDF.
    QString pdf;
    // The SHA-256 (fileSha256 of core/FileDigest.h) of each file imported into the PDF since it
    // was last stored, recorded with the document so that importing one of them again is noticed
    // (duplicatesOf); an empty one, for a file that could not be read, is passed over. Changing
    // a document adds these to those it has: the archive cannot tell whether pages of earlier
    // files are still in the PDF, unless `replacesPages` says none are.
    QList<QByteArray> sourceHashes = {};
    // The PDF holds none of the stored document's pages (all scanned or imported anew): the
    // hashes of the files imported before go with them.
    bool replacesPages = false;
};

// A stored document holding the same content as a file, found by the file's SHA-256.
struct DuplicateDocument
{
    enum class Match {
        StoredPdf, // the file is a copy of the document's stored PDF
        Source,    // the file was imported into the document
    };
    Document document;
    Match match = Match::StoredPdf;
};

// What is known of a document's text.
struct DocumentText
{
    enum class State {
        Waiting, // not read yet
        Read,    // words holds what the PDF says, possibly nothing (a blank page, a picture)
        NotRead, // "text not read": reason says why
    };
    State state = State::Waiting;
    QString words;
    // Why it was not read; when read, why its PDF got no text layer, if writing the layer failed.
    QString reason;
};

// The words of a document around the matches of a text search: `marked` holds the start and
// length of each matched word in `text`.
struct TextSnippet
{
    QString text;
    QList<std::pair<qsizetype, qsizetype>> marked;
    bool operator==(const TextSnippet &) const = default;
};

// The documents whose text readTextAgain() reads anew.
enum class TextAgain {
    NotRead, // those whose text could not be read
    Every,
};

// The database server an archive lives on, as the windows name it.
struct ServerConnection
{
    QString shown;          // "filora on db.office.lan:5432"
    bool encrypted = false; // the connection uses TLS
    bool connected = true;  // false while the server cannot be reached
};

// What a check of the archive found.
struct ArchiveCheck
{
    // PDFs under scanned_files that no document names and that no document deleted through
    // Filora named, as absolute paths.
    QStringList unfiledPdfs;
    // Documents whose PDF is missing, or cannot be used (names that are not plain names, a
    // link that leads outside the data folder).
    QList<Document> missingPdfs;
    // Where the check was stopped, if it was: a stopped check lists nothing.
    enum class Stop { None, WaitingForWrite, ReadingRows };
    Stop stopped = Stop::None;
};

// One data folder: its database db.mdb and the PDFs under scanned_files/MMYY/. The only way
// the windows and commands reach the data. Each operation that changes the archive runs in
// one write transaction together with the PDF it stages, and either happens completely or
// leaves the archive as it was. Expected refusals (a duplicate name, a tag in use, a document
// another program deleted, a full disk, a path outside the data folder) come back as a
// Problem with a sentence for the user; a failure of the engine itself is thrown as Failure.
class Archive
{
public:
    // The database file in a data folder.
    static constexpr auto databaseFileName = "db.mdb";
    static constexpr auto pdfFolderName = "scanned_files";

    // The moments of an operation that changes the archive: Prepared (everything outside the
    // transaction done, such as the PDF staged; the write lock about to be taken, also by an
    // opening that upgrades), Begun (the lock held), RowsWritten, FilePlaced (the PDF in place,
    // not yet committed), Committed.
    enum class Step { Prepared, Begun, RowsWritten, FilePlaced, Committed };
    using StepHook = void (*)(Step);
    // For tests that stop a program at a step or let another act there: called at each step of
    // every archive in this process. None by default.
    static void setStepHook(StepHook hook);
    // For tests that search before the search index is read: called on the worker thread of every
    // archive in this process before it reads its index. None by default.
    using IndexHook = void (*)();
    static void setIndexHook(IndexHook hook);
    // For tests that hold the hashing of stored PDFs: called on the hashing worker thread of every
    // archive in this process before it begins. None by default.
    using HashingHook = void (*)();
    static void setHashingHook(HashingHook hook);

    // Opens the data folder's database. Brings an older database up to date (search indexes,
    // the folded tag names with their unique index, duplicate tag names merged, missing
    // folded names filled in, a counter below a stored record number raised, the table of file
    // hashes), under the write lock only when something needs it, then starts hashing the
    // stored PDFs that have no hash. Throws Failure (Database::cannotOpenNumber when the
    // file cannot be opened, Database::missingTableNumber for a file without our tables).
    static std::unique_ptr<Archive> open(const QString &dataFolder);
    // Makes a new data folder's database from the template, written safely.
    static Outcome<void> create(const QString &dataFolder, const QString &templatePath);

    ~Archive();
    Archive(const Archive &) = delete;
    Archive &operator=(const Archive &) = delete;

    // The data folder as given to open(), and resolved (links followed).
    QString dataFolder() const { return m_dataFolder; }
    // The server the archive's rows live on (the data folder's archive.conf names it); none for
    // its db.mdb.
    std::optional<ServerConnection> server() const;

    // Tags, ordered by name (case-blind).
    QList<Tag> tags();
    std::optional<Tag> tag(TagId id);
    // The tag of that name ignoring case (Unicode case folding), created when there is none;
    // a tag that another program created meanwhile is reused.
    Outcome<Tag> findOrAddTag(const QString &name);
    // A new tag; refused when one of that name exists:
    // "Another record called <name> already on file. Cannot create."
    Outcome<Tag> addTag(const QString &name);
    // Refused when another tag has that name (the same message) or the tag is gone
    // (Problem::NotFound, "Cannot find record: <id>").
    Outcome<void> renameTag(TagId id, const QString &name);
    // Refused while a document carries it: "There are documents linked to this tag. Cannot delete."
    Outcome<void> deleteTag(TagId id);
    // Every tag with the number of documents carrying it, ordered by name as tags() is.
    QList<TagUse> tagUses();
    // Merges one tag into another in one transaction: every document carrying `merged` carries
    // `kept` instead (one that carried both, `kept` once) and keeps its other tags; `merged` is
    // gone. Refused (Problem::NotFound) when either tag is gone, (Problem::Invalid) for one tag twice.
    Outcome<void> mergeTags(TagId kept, TagId merged);

    // Documents.
    std::optional<Document> document(DocumentId id);
    // The same; refused (Problem::NotFound) when another program deleted it.
    Outcome<Document> storedDocument(DocumentId id);
    QList<TagId> tagsOf(DocumentId id);
    // The tags any of the documents carries, ordered by name as tags() is; read in one statement.
    QList<Tag> tagsCarriedBy(std::span<const DocumentId> ids);
    // Documents carrying at least one of the tags (every one, none of them, as `match` says) and,
    // when a range is given, dated within it; each once, in date and id order. No tags find nothing. Answered from an index in
    // memory, which a worker thread reads when the archive opens and which follows every
    // program's changes through the log the database's triggers write; by the statements until
    // it is read, and while it is read anew (when the log no longer reaches back).
    std::vector<Document> search(const QList<TagId> &tags, const std::optional<DateRange> &dates,
                                 TagMatch match = TagMatch::Any);
    // The same rows, read only when asked for (see SearchResult): for lists of any length.
    SearchResult find(const QList<TagId> &tags, const std::optional<DateRange> &dates, TagMatch match = TagMatch::Any);
    // The same, narrowed by text: with `words` (see textMatchQuery: all must occur, the last also
    // as a prefix), only documents whose text holds them, and with no tags every document whose
    // text does, whatever `match`; in the same order. Words without a letter or digit find
    // nothing. Empty words search as above.
    std::vector<Document> search(const QList<TagId> &tags, const std::optional<DateRange> &dates,
                                 const QString &words, TagMatch match = TagMatch::Any);
    SearchResult find(const QList<TagId> &tags, const std::optional<DateRange> &dates, const QString &words,
                      TagMatch match = TagMatch::Any);
    // The result of a search by words looked up on a worker: calling it gives the result, or
    // throws the engine's Failure.
    using FoundLater = std::function<void(const std::function<SearchResult()> &result)>;
    // find(tags, dates, words, match) with the text looked up on a worker with its own
    // connection, so that this thread never waits on the text index: `found` is called on this
    // thread, through its event loop, unless findLater is called again before (only the latest
    // search is answered) or the archive closes.
    void findLater(const QList<TagId> &tags, const std::optional<DateRange> &dates, const QString &words,
                   TagMatch match, FoundLater found);
    // For each link, the words of its text around the matches of `words`; an empty snippet for a
    // document whose text does not match (or is gone).
    std::vector<TextSnippet> snippets(std::span<const DocumentId> links, const QString &words);
    // Waits until the search index is read; false when the archive searches by statements
    // (an index it cannot hold). For benchmarks and tests.
    bool waitForSearchIndex();

    // Files a new document: its PDF copied into the month folder of its date, named after the
    // moment of filing and its record number. Refused (Problem::NotFound) when one of its tags
    // is gone.
    Outcome<DocumentId> fileDocument(const DocumentDraft &draft);
    // Files a PDF already under scanned_files that no document names, where it lies: it must lie
    // in a month folder (Problem::Invalid otherwise, Problem::Duplicate when a document names it).
    // A draft with a PDF (its pages edited) replaces the file's content as updateDocument does.
    Outcome<DocumentId> adoptPdf(const QString &storedPdf, const DocumentDraft &draft);
    // Moves a PDF under scanned_files that no document names to the desktop's trash, never
    // erasing it; returns its place in the trash. Refused like adoptPdf, and (Problem::Disk,
    // the file kept) when its disk has no trash.
    Outcome<QString> moveUnfiledPdfToTrash(const QString &storedPdf);
    // Changes a stored document's date, description and tags; its PDF stays in its folder. A
    // draft with a PDF replaces the stored one, which is swapped only once the new file is
    // whole and the old one is kept under a second link until the commit (Problem::Disk when
    // no such link can be made). Refused, changing nothing, when the document or one of the tags is gone.
    // With the connection to a server lost at the commit, the server is asked once connected
    // again: the new file stays when it committed, the old one is put back when it did not, and
    // both stay when it cannot tell (the old one as a PDF no document names).
    Outcome<void> updateDocument(DocumentId id, const DocumentDraft &draft);
    // Puts `copy`, staged for the stored PDF of the document `staged` as it was then (its folder
    // and file name, with `storedHash` the SHA-256 recorded for it, empty when none), in place of
    // that PDF under the write lock; the old file is kept until the commit as updateDocument keeps
    // it. Refused, changing nothing, when the document is gone or another program changed its
    // file's name, place or recorded SHA-256 since (Problem::Invalid), or when it has none
    // recorded and a file is there now.
    Outcome<void> replaceStoredPdf(const Document &staged, const QByteArray &storedHash, StagedFile &copy);
    // Removes the document's rows and its files' hashes; its PDF stays on disk and is remembered
    // as deleted, so a check never offers it again.
    Outcome<void> deleteDocument(DocumentId id);

    // Changes to many documents at once (BulkChange.h), each in one transaction. Documents
    // another program deleted are counted and passed over. Refused, changing nothing, when
    // the tag is gone.
    Outcome<BulkChange> addTagTo(std::span<const DocumentId> ids, TagId tag);
    // The same for the tag of that name (the case aside), made in the same transaction when there
    // is none; a tag made that no document took is not kept, and its undo removes it.
    Outcome<BulkChange> addTagNamedTo(std::span<const DocumentId> ids, const QString &name);
    // A document that would keep no tag keeps this one and is listed as refused.
    Outcome<BulkChange> removeTagFrom(std::span<const DocumentId> ids, TagId tag);
    Outcome<BulkChange> setDateOf(std::span<const DocumentId> ids, const QDate &date);
    // Restores what the change left, in one transaction: only where it is still as the change
    // left it, so that another program's later change stays; a tag added stays where it is now
    // the document's only tag. Refused when a removed tag is gone.
    Outcome<BulkUndone> undoBulkChange(const BulkUndo &undo);
    // Removes the documents' rows in one transaction, as deleteDocument does; only then, when
    // asked, moves their PDFs to the desktop's trash, never erasing one.
    Outcome<DeletedDocuments> deleteDocuments(std::span<const DocumentId> ids, PdfFate fate);

    // Duplicates. Filing records the SHA-256 of the draft's source files and of the PDF as stored.
    //
    // Starts hashing the PDFs stored without one (earlier versions, other tools) on a worker thread
    // with its own connection, a few per write transaction, skipping those missing or unreadable;
    // it stops when the archive closes. The windows start it once their first frame is shown, as
    // it reads every such PDF; once started, later calls do nothing.
    void startPdfHashing();
    //
    // The documents holding a file of this SHA-256 (lowercase hexadecimal, from fileSha256): those
    // whose stored PDF it is, and those it was imported into. Each document once, in link order
    // (the first filed first), as StoredPdf when both match. Empty when none.
    // Asking before filing a file: hash it once with fileSha256, ask here, and put the same hash
    // in the draft's sourceHashes.
    QList<DuplicateDocument> duplicatesOf(const QByteArray &sha256);
    // The same for a file, hashed here; refused (Problem::Invalid) when it cannot be read.
    Outcome<QList<DuplicateDocument>> duplicatesOfFile(const QString &path);
    // Waits until the worker has hashed the stored PDFs that had no hash; returns how many it
    // recorded. For benchmarks and tests.
    int waitForPdfHashes();

    // Text. Each document's words are taken on a worker thread (TextReading) with its own
    // connection: from the PDF's own text layer, or by OCR where a page has none. Filing never
    // waits for it; a document filed, adopted or given a new PDF by this program is read before
    // the older ones without text. The words and each reading's state live in the database
    // (document_text, text_state, text_claims).
    //
    // Starts reading, OCR in `ocrLanguages` (Tesseract's names, "deu", "eng"; none for
    // defaultOcrLanguages(), looked up on the worker); again, changes the languages for the
    // documents read from then on. Not called, the archive reads no text.
    void startTextReading(const QStringList &ocrLanguages);
    // The OCR languages installed, Tesseract's names, sorted (for the settings' choice).
    static QStringList installedOcrLanguages();
    // Those installed that match the user's languages, then English.
    static QStringList defaultOcrLanguages();
    // The sentence naming those of `languages` (none: the default) that are not installed, with
    // the packages that bring them; empty when all are. Their documents are read in the others.
    static QString missingOcrLanguages(const QStringList &languages);
    // Holds the reading where it is (OCR within its page), and lets it go on.
    void pauseTextReading();
    void resumeTextReading();
    // Nothing before startTextReading().
    TextProgress textProgress() const;
    // Until the reading has nothing left it can read (others' claims aside), at most `timeout`
    // when given; true when it has nothing left (or was never started, or is paused). For the
    // reindex command and tests.
    bool waitForText(std::optional<std::chrono::milliseconds> timeout = std::nullopt);
    DocumentText textOf(DocumentId id);
    // Why searching by words finds nothing here: an archive on a server made by an older version,
    // whose text tables the role this desk connects as may not make. Empty where text is kept.
    QString textSearchOff();
    // The documents marked "text not read", by link, each with the reason.
    QList<std::pair<Document, QString>> unreadTexts();
    // Forgets how the reading of those documents went, a few at a time, so that they are read
    // again; their words are found until then. Returns how many.
    Outcome<int> readTextAgain(TextAgain which);

    // The stored PDF of a document, resolved with links followed; refused when it would lie
    // outside the data folder or its names are not plain names.
    Outcome<QString> pdfPath(const Document &document);

    // The month folder that PDFs of that date are filed in, made when missing; refused when a
    // link would lead it outside the data folder.
    Outcome<QString> prepareMonthFolder(const QDate &date);

    // Removes temporary files in the archive left by programs of this host that died, and
    // those of other hosts older than a day, and the ".pdf.part" files of earlier versions older
    // than a day. The old version a replacement kept goes only when the PDF beside it is the same;
    // otherwise it is put back in place of a missing PDF or kept beside it as "<name>_as_it_was.pdf".
    // Returns how many were removed.
    int removeAbandonedFiles();
    // Finds PDFs no document names and documents without their PDF. Opens its own connection,
    // so it may run on a worker thread while the archive is in use. Setting `stop` ends its wait
    // for another program's write at once, or its reading of the rows, and the check with nothing
    // found.
    static ArchiveCheck check(const QString &dataFolder, const std::atomic<bool> *stop = nullptr);

    // The engine, for the benchmarks and tests that compare statements.
    Database &database() { return *m_db; }

private:
    friend class SearchResult;

    Archive(QString dataFolder, std::unique_ptr<Database> db);

    // Runs the body of a write; a full disk, a read-only file or a held lock that the engine
    // reports becomes a Problem.
    template <class T, class Body>
    Outcome<T> writing(Body &&body);
    // Inside the write transaction, right after it began: refuses to write into the db.mdb of a
    // folder that has an archive.conf now, and brings a schema not yet known to be current up to
    // date.
    void begun();
    // Right after the commit.
    void committed();
    // A new document's commit whose answer the lost connection took with it: the server may
    // have committed. Its PDF stays; the document counts as filed when its row is found once
    // connected again, and otherwise the message says what became of it.
    Outcome<DocumentId> afterLostCommit(DocumentId link, const QString &location, const QString &fileName,
                                        const QString &pdf);
    // Inside the write transaction. An engine failure other than a disk or lock problem leaves
    // the transaction, and writing() reports it once the transaction is rolled back.
    Outcome<qint32> newRecordNumber();
    Outcome<Tag> tagNamed(const QString &name, bool reuse);
    std::optional<Problem> missingTag(const QList<TagId> &tags);
    void addTagged(DocumentId id, const QList<TagId> &tags);
    // Inside the write transaction: removes a document's rows, remembering its PDF as deleted;
    // nothing when it is gone.
    std::optional<Document> deleteRows(DocumentId id);
    // Adds or removes a tag on many documents.
    Outcome<BulkChange> changeTag(std::span<const DocumentId> ids, TagId tag, bool adding);
    // Inside a transaction: adds or removes the tag on the documents and tells what it did.
    BulkChange changeTagRows(std::span<const DocumentId> ids, TagId tag, bool adding);
    // Inside a transaction: the tag of that name, made when there is none (`made` set then);
    // with `reuse` false an existing one is refused.
    Outcome<Tag> tagInTransaction(const QString &name, bool reuse, bool *made);
    // Inside the write transaction: the hashes of a document's files; no stored hash when empty.
    void recordHashes(DocumentId id, const QByteArray &storedPdf, const QList<QByteArray> &sources);

    // The search index once it is read, without waiting for it; starts a reading when none is held.
    SearchIndex *searchIndex();
    void startIndexReading();
    // Inside the caller's read transaction: the found links from the index, in order; nothing
    // when the statements must answer.
    std::optional<std::vector<qint32>> indexedSearch(const QList<TagId> &tags, const std::optional<DateRange> &dates,
                                                     TagMatch match);
    // The index, caught up with the log inside the caller's read transaction; none when it is
    // not read yet or cannot follow (then it is read anew).
    SearchIndex *followingIndex();
    std::vector<Document> statementSearch(const QList<TagId> &tags, const std::optional<DateRange> &dates,
                                          TagMatch match);
    std::vector<qint32> statementLinks(const QList<TagId> &tags, const std::optional<DateRange> &dates,
                                       TagMatch match);
    // The documents of the links in their order, read in batches; those gone are left out.
    std::vector<Document> documentsOf(const std::vector<qint32> &links);
    // One page of a SearchResult: the documents of the links in their order, nothing for one gone.
    std::vector<std::optional<Document>> documentsOfPage(std::span<const qint32> links);
    // The links of a search by tags, in its order.
    std::vector<qint32> tagLinks(const QList<TagId> &tags, const std::optional<DateRange> &dates, TagMatch match);
    // The same narrowed by text; `words` as for search().
    std::vector<qint32> textLinks(const QList<TagId> &tags, const std::optional<DateRange> &dates,
                                  const QString &words, TagMatch tagMatch);
    bool hasTextTables();
    // The documents of the search by tags (as `tagMatch` says) and dates, or by dates alone
    // without tags whatever `tagMatch`, among `matching` (sorted links, found for the text query
    // `match`), in the search's order.
    std::vector<qint32> narrowedByText(const QList<TagId> &tags, const std::optional<DateRange> &dates,
                                       TagMatch tagMatch, const QString &match,
                                       const std::vector<qint32> &matching);
    // Inside the write transaction of a change to a document's PDF: its text is to be read anew.
    void forgetText(DocumentId id);
    // After the commit: the document is read first.
    void readTextOf(DocumentId id);

    QString m_dataFolder;
    std::unique_ptr<Database> m_db;
    // Known to need no upgrade: checked at opening, or brought up to date by a committed write.
    bool m_schemaCurrent = false;
    std::unique_ptr<SearchIndex> m_index;
    // The statement that reads the found rows by link, prepared once.
    std::unique_ptr<RawQuery> m_fetch;
    // The same for a page of a SearchResult.
    std::unique_ptr<RawQuery> m_pageFetch;
    std::future<std::unique_ptr<SearchIndex>> m_indexReading;
    std::atomic<bool> m_stopIndexReading{false};
    // The worker hashing stored PDFs that have no hash, and how it is told to stop.
    std::future<int> m_pdfHashing;
    std::atomic<bool> m_stopPdfHashing{false};
    // This program wrote since the index last caught up with the log.
    bool m_indexBehind = false;
    // A reading gave no index: the statements search from now on.
    bool m_indexRefused = false;
    std::unique_ptr<TextReading> m_textReading;
    // Made at the first findLater.
    std::unique_ptr<TextSearch> m_textSearch;
};

} // namespace filora
