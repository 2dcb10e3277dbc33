// Finding documents by what they say: their text read on the archive's worker (text layer or OCR),
// claimed so that two programs never read one document, kept in the database (SQLite's FTS5 table,
// or the server's words), and searched with tags and dates; where the engine matters, on both.
#include "archive/Archive.h"
#include "archive/PdfHashing.h"
#include "archive/SearchResult.h"
#include "archive/ServerPointer.h"
#include "archive/TextSearch.h"
#include "core/Clock.h"
#include "core/Failure.h"
#include "core/StagedFile.h"
#include "store/Catalogue.h"
#include "store/Database.h"
#include "store/TextQuery.h"
#include "store/TextWords.h"
#include "support/Engines.h"
#include "support/PrintedPages.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <future>
#include <mutex>

using namespace filora;
using namespace filora::test;

namespace {

// Handed to every startTextReading here. Only scanned pages need it for OCR; a text layer is read
// as it stands.
const QStringList english{QStringLiteral("eng")};
using State = DocumentText::State;

// The links the workers of this process started to read, in order.
std::mutex g_readMutex;
// Guarded by g_readMutex, as the workers of several archives add to it from their own threads.
QList<qint32> g_read;

// Called when a reading starts, so a link stands here even if the reading fails or is cut short.
void recordRead(qint32 link)
{
    const std::lock_guard lock(g_readMutex);
    g_read << link;
}

// Returns a copy made under the lock, which a caller may sort while workers go on adding.
QList<qint32> readLinks()
{
    const std::lock_guard lock(g_readMutex);
    return g_read;
}

// A reading held where the worker begins it, its claim written, until the test lets it go.
std::atomic<bool> g_reading{false};
// Serves a single reading: a future can be taken from a promise only once. A test that holds a
// reading puts a fresh promise here before it sets the hook.
std::promise<void> g_goOn;

// Runs on the worker's thread. The flag goes up before the wait, so that once a test sees it, the
// worker is held or about to be. A second reading through this hook would ask the same promise for
// a future again and throw.
void holdReading(qint32)
{
    g_reading.store(true);
    g_goOn.get_future().wait();
}

// What the databases of the version before the text lack: the text tables and their triggers;
// on the server, of the version before its text.
const QStringList serverWithoutText{QStringLiteral("DROP TABLE document_text"), QStringLiteral("DROP TABLE text_state"),
                                    QStringLiteral("DROP TABLE text_claims"),
                                    QStringLiteral("DROP FUNCTION filora_scans_text CASCADE")};
// Here the triggers are dropped by name; on the server they go with the function they call, by
// CASCADE.
const QStringList withoutText{QStringLiteral("DROP TRIGGER document_text_of_deleted_scan"),
                              QStringLiteral("DROP TRIGGER text_state_of_deleted_scan"),
                              QStringLiteral("DROP TRIGGER text_claims_of_deleted_scan"),
                              QStringLiteral("DROP TRIGGER text_state_of_renamed_pdf"),
                              QStringLiteral("DROP TABLE document_text"), QStringLiteral("DROP TABLE text_state"),
                              QStringLiteral("DROP TABLE text_claims")};

// A row of the engine: its case, and whether the documents were filed before the search index
// was read.
QTestData &filedRow(Engine engine, const char *name, bool before)
{
    // Streams the engine into the row already, so callers go on with the second column. The engine
    // must therefore be the first column of any table using this.
    return QTest::addRow("%s: %s, %s", engineRow(engine).constData(), name,
                         before ? "filed before the index was read" : "filed after")
        << engine;
}

// Keeps the order of the search, so comparing with a list checks the order as well.
QStringList descriptions(const std::vector<Document> &documents)
{
    QStringList found;
    for (const Document &document : documents)
        found << document.description;
    return found;
}

// The same for a SearchResult, which gives its documents row by row.
QStringList descriptions(const SearchResult &result)
{
    QStringList found;
    for (int row = 0; row < result.count(); ++row)
        found << result.document(row)->description;
    return found;
}

} // namespace

Q_DECLARE_METATYPE(filora::TagMatch)

class tst_DocumentText : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void filedDocumentFoundByAWord_data();
    void filedDocumentFoundByAWord();
    void textWithTagsAndDates_data();
    void textWithTagsAndDates();
    void textWithEachTagMatch_data();
    void textWithEachTagMatch();
    void foundLaterOnlyForTheLatestWords();
    void foundLaterGivesTheEnginesFailure();
    void syntaxCharactersArePlainWords_data();
    void syntaxCharactersArePlainWords();
    // Qt Test finds the rows of a function by its name with _data added. Where the engine is the
    // only column, the shared rows are enough.
    void foundLaterOnlyForTheLatestWords_data() { addEngineRows(); }
    void snippetMarksTheWords_data() { addEngineRows(); }
    void snippetMarksTheWords();
    void snippetOfALongText_data() { addEngineRows(); }
    void snippetOfALongText();
    void snippetOfAOneLetterBeginning_data() { addEngineRows(); }
    void snippetFarIntoALongText_data();
    void snippetFarIntoALongText();
    void snippetOfAOneLetterBeginning();
    void unreadablePdfIsMarked();
    void textOfGarbageIsKept_data() { addEngineRows(); }
    void textOfGarbageIsKept();
    void readAgain_data();
    void readAgain();
    void newScanIsReadAnew();
    void deletedDocumentTakesItsText_data() { addEngineRows(); }
    void deletedDocumentTakesItsText();
    void twoProgramsNeverReadADocumentTwice_data() { addEngineRows(); }
    void twoProgramsNeverReadADocumentTwice();
    void claimsOfOthers_data();
    void claimsOfOthers();
    void claimsDatedByTheDatabase_data();
    void claimsDatedByTheDatabase();
    void resumedAfterClose();
    void pauseHoldsTheReading();
    void filingNeverWaitsForAReading();
    void olderDatabaseIsUpgraded_data();
    void olderDatabaseIsUpgraded();
    void movedArchiveIsLeftAlone_data();
    void movedArchiveIsLeftAlone();

private:
    // The row's engine: on the server, the archive is a data folder of its own naming a fresh
    // database, with the same tags. False when it cannot be made.
    bool useEngine(Engine engine);
    // Without tags the document gets Letters. The tests of text and tags count on that: "water" is
    // filed with none given.
    DocumentId file(Archive &archive, const QString &description, const QByteArray &pdf,
                    const QDate &date = QDate(2026, 3, 14), const QList<TagId> &tags = {});
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Three documents with "meter" in their text, read: "power" (Bills, May 2026), "gas" (Bills
    // and Letters, 2025), "water" (Letters, April 2026); filed once the search index is read, which
    // with `filedBeforeTheIndex` is then read anew over them. False when the index is not read.
    bool fileMeterReadings(bool filedBeforeTheIndex);
    // The descriptions findLater answers with, once it has.
    QStringList foundLater(const QList<TagId> &tags, const std::optional<DateRange> &dates, const QString &words,
                           TagMatch match);
    // The values are bound to every statement alike, so pass them with a single statement, or with
    // several that have the same placeholders.
    void plainSql(const QStringList &statements, const QVariantList &values = {}) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    // The folder of the archive in use. useEngine points it to the server's, and whatever opens
    // the database on its own goes by it.
    QString m_data;
    std::unique_ptr<Archive> m_archive;
    // Ids of the archive in use, replaced along with it by useEngine: those of one database mean
    // nothing in the other.
    TagId m_letters = 0;
    TagId m_bills = 0;
};

// Makes an archive on SQLite whatever the row's engine; useEngine then replaces it for the server.
// The reading does not start here, so a test can file documents, write claims or set another hook
// first.
void tst_DocumentText::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_data = path(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(m_data));
    QVERIFY(Archive::create(m_data, QCoreApplication::applicationDirPath() + QStringLiteral("/dbm.mdb")));
    m_archive = Archive::open(m_data);
    m_letters = m_archive->addTag(QStringLiteral("Letters"))->id;
    m_bills = m_archive->addTag(QStringLiteral("Bills"))->id;
    // Emptied for each row, so that a test sees only the readings of its own workers.
    const std::lock_guard lock(g_readMutex);
    g_read.clear();
    TextReading::setHook(recordRead);
}

bool tst_DocumentText::useEngine(Engine engine)
{
    if (engine == Engine::SQLite)
        return true;
    // Closed before m_data and the tag ids are set anew, so nothing goes on working in the folder
    // left behind.
    m_archive.reset();
    m_data = path(QStringLiteral("office"));
    QString problem;
    if (!makeDataFolder(engine, m_data, &problem)) {
        qWarning("no archive on the server: %s", qPrintable(problem));
        return false;
    }
    m_archive = Archive::open(m_data);
    m_letters = m_archive->addTag(QStringLiteral("Letters"))->id;
    m_bills = m_archive->addTag(QStringLiteral("Bills"))->id;
    return true;
}

// The order matters: closing the archive ends its worker, which may call the hook and read files
// in the folder. Only then are hook and folder taken away.
void tst_DocumentText::cleanup()
{
    m_archive.reset();
    // Once the reading has ended: it reads the clock.
    clock::setFixed({});
    TextReading::setHook(nullptr);
    m_dir.reset();
}

// Turns the answer that comes later into a return value, so the same expectation serves search,
// find and findLater.
QStringList tst_DocumentText::foundLater(const QList<TagId> &tags, const std::optional<DateRange> &dates,
                                         const QString &words, TagMatch match)
{
    // Optional, so that an answer with no documents differs from no answer yet.
    std::optional<QStringList> later;
    m_archive->findLater(tags, dates, words, match,
                         [&](const std::function<SearchResult()> &answer) { later = descriptions(answer()); });
    // QTRY_VERIFY keeps events running until the answer is in. On a failure it returns without a
    // value, which a function returning a list does not allow, hence the lambda around it.
    [&] { QTRY_VERIFY(later.has_value()); }();
    return later.value_or(QStringList{});
}

bool tst_DocumentText::fileMeterReadings(bool filedBeforeTheIndex)
{
    // Reads the index while the archive is still empty, so the three documents can only come to it
    // as filed afterwards.
    if (!m_archive->waitForSearchIndex())
        return false;
    m_archive->startTextReading(english);
    // Filed out of date order: the search's order is date, then link.
    file(*m_archive, QStringLiteral("power"), textLayerPdf({QStringLiteral("Electricity meter reading")}),
         QDate(2026, 5, 2), {m_bills});
    file(*m_archive, QStringLiteral("gas"), textLayerPdf({QStringLiteral("Gas meter reading")}), QDate(2025, 1, 9),
         {m_bills, m_letters});
    file(*m_archive, QStringLiteral("water"), textLayerPdf({QStringLiteral("Water meter reading")}),
         QDate(2026, 4, 1));
    // The words are searchable only once the worker has read the PDFs; without the wait the
    // expected lists would depend on its speed.
    m_archive->waitForText();
    if (!filedBeforeTheIndex)
        return true;
    // A new archive reads its index over the three documents already there. Their text need not be
    // read again: it is in the database.
    m_archive = Archive::open(m_data);
    return m_archive->waitForSearchIndex();
}

DocumentId tst_DocumentText::file(Archive &archive, const QString &description, const QByteArray &pdf,
                                  const QDate &date, const QList<TagId> &tags)
{
    // Named after the description, which must therefore be fit for a file name. A second document
    // of the same description writes over the first one's working file.
    const QString working = path(description + QStringLiteral(".pdf"));
    QFile out(working);
    if (!out.open(QIODevice::WriteOnly) || out.write(pdf) != pdf.size())
        qFatal("a working PDF could not be written");
    out.close();
    const Outcome<DocumentId> id =
        archive.fileDocument(DocumentDraft{date, description, tags.isEmpty() ? QList<TagId>{m_letters} : tags, working});
    if (!id)
        qFatal("filing failed: %s", qPrintable(id.problem().message));
    return *id;
}

// Works on the tables past the archive, as another program or an older version would. The folder
// decides which database is opened, so the same call serves both engines.
void tst_DocumentText::plainSql(const QStringList &statements, const QVariantList &values) const
{
    Database db;
    ServerPointer::open(db, m_data);
    for (const QString &statement : statements)
        db.execute(statement, values);
}

void tst_DocumentText::filedDocumentFoundByAWord_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QByteArray>("pdf");
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("findsIt");
    const QStringList letter{QStringLiteral("Dear Mrs Fischer, your pension statement"),
                             QStringLiteral("for the year is enclosed. Kind regards")};
    QTest::newRow("scanned page, by OCR") << Engine::SQLite << scannedPdf({printedPage(letter)}) << "pension" << true;
    QTest::newRow("scanned page, the last word as a prefix")
        << Engine::SQLite << scannedPdf({printedPage(letter)}) << "statem" << true;
    // These rows run on both engines with the same expectation: an engine that folds letters its
    // own way fails here.
    for (const Engine engine : engines()) {
        QTest::newRow(engineRow(engine, "text layer")) << engine << textLayerPdf(letter) << "enclosed" << true;
        QTest::newRow(engineRow(engine, "text layer, the last word as a prefix"))
            << engine << textLayerPdf(letter) << "Fisch" << true;
        QTest::newRow(engineRow(engine, "text layer, another case")) << engine << textLayerPdf(letter) << "FISCHER" << true;
        QTest::newRow(engineRow(engine, "text layer, without its diacritics"))
            << engine << textLayerPdf({QStringLiteral("Überweisung an die Ärztekammer")}) << "arztekammer" << true;
        // The folding has to apply to the words asked for as well as to the text: here the text
        // has no diacritics and the question has.
        QTest::newRow(engineRow(engine, "text layer, asked with diacritics"))
            << engine << textLayerPdf({QStringLiteral("Uberweisung an die ARZTEKAMMER")}) << "Ärztekammer" << true;
        QTest::newRow(engineRow(engine, "text layer, among punctuation"))
            << engine << textLayerPdf({QStringLiteral("Invoice no. 2026/417-B (paid)")}) << "417" << true;
        // The same words find the same documents on both engines, folded as SQLite's tokenizer does.
        const auto foldedRow = [&](const char *name, const QString &text, const QString &word, bool found) {
            QTest::newRow(engineRow(engine, name)) << engine << textLayerPdf({text}) << word << found;
        };
        // Lower-casing alone is not enough: Σ becomes σ, while the word asked for ends in ς. Both
        // forms must fold to the same letter.
        foldedRow("Greek capitals, asked with a final sigma", QStringLiteral("ΟΔΟΣ ΚΑΙ ΣΙΣΥΦΟΣ"), QStringLiteral("οδος"), true);
        foldedRow("Greek, a final sigma asked in capitals", QStringLiteral("η οδός"), QStringLiteral("ΟΔΌΣ"), true);
        // Unlike Ä and A, these remain two letters, so nothing may be found.
        foldedRow("Cyrillic Ё is not Е", QStringLiteral("Ёлка"), QStringLiteral("елка"), false);
        foldedRow("Cyrillic й is not и", QStringLiteral("йод"), QStringLiteral("иод"), false);
        // A compatibility normalization would make "fi" of the ligature, "2" of the superscript
        // and "1" of the fraction's first digit, and find what these rows say must not be found.
        foldedRow("a ligature is not its letters", QStringLiteral("ﬁnal"), QStringLiteral("final"), false);
        foldedRow("without its diacritics, asked with them", QStringLiteral("Arzte"), QStringLiteral("Ärzte"), true);
        foldedRow("a superscript digit is not a digit", QStringLiteral("12 m² Büro"), QStringLiteral("m2"), false);
        foldedRow("a superscript digit as written", QStringLiteral("12 m² Büro"), QStringLiteral("m²"), true);
        foldedRow("a fraction is not its digits", QStringLiteral("½ Jahr"), QStringLiteral("1"), false);
    }
}

void tst_DocumentText::filedDocumentFoundByAWord()
{
    QFETCH(Engine, engine);
    QFETCH(QByteArray, pdf);
    QFETCH(QString, word);
    QFETCH(bool, findsIt);
    FILORA_REQUIRE_ENGINE(engine);
    QVERIFY(useEngine(engine));
    m_archive->startTextReading(english);
    const DocumentId id = file(*m_archive, QStringLiteral("letter"), pdf);
    // A document without the word, so that a search returning everything would not pass.
    file(*m_archive, QStringLiteral("other"), textLayerPdf({QStringLiteral("Nothing of the kind")}));
    m_archive->waitForText();
    // Checked also for words not to be found: an empty answer would prove nothing if the text had
    // not been read yet.
    QCOMPARE(m_archive->textOf(id).state, State::Read);
    // Both documents are done, of two in all, and the reading is not paused.
    QCOMPARE(m_archive->textProgress(), (TextProgress{2, 2, false}));
    const std::vector<Document> found = m_archive->search({}, std::nullopt, word);
    if (!findsIt) {
        QCOMPARE(descriptions(found), QStringList());
        return;
    }
    QCOMPARE(descriptions(found), QStringList{QStringLiteral("letter")});
    QCOMPARE(found.front().id, id);
}

// Filed as power, gas, water, the documents must come by date: gas (9 January 2025), water (1
// April 2026), power (2 May 2026). The rows combine the word with the tag Bills, on gas and power,
// and with the year 2026, which leaves out gas.
void tst_DocumentText::textWithTagsAndDates_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("words");
    QTest::addColumn<bool>("byTag");
    QTest::addColumn<bool>("byDates");
    QTest::addColumn<bool>("filedBeforeTheIndex");
    QTest::addColumn<QStringList>("found");
    // The search index holds documents filed before it was read in its ranks, those filed after
    // beside them: both orders must agree.
    for (const Engine engine : engines()) {
        for (const bool before : {false, true}) {
            const auto row = [&](const char *name) -> QTestData & { return filedRow(engine, name, before); };
            row("text alone") << "meter reading" << false << false << before << QStringList{"gas", "water", "power"};
            // All three say "meter", one says "water": a search taking either word would return
            // three.
            row("every word must occur") << "meter water" << false << false << before << QStringList{"water"};
            row("with a tag") << "meter" << true << false << before << QStringList{"gas", "power"};
            row("with dates") << "meter" << false << true << before << QStringList{"water", "power"};
            row("with a tag and dates") << "meter" << true << true << before << QStringList{"power"};
            row("a word nowhere") << "meter garden" << false << false << before << QStringList{};
            // Blank text sets no condition at all, so the tag alone decides. Text of mere
            // punctuation behaves otherwise; see syntaxCharactersArePlainWords.
            row("no words: the tag alone") << "  " << true << false << before << QStringList{"gas", "power"};
        }
    }
}

void tst_DocumentText::textWithTagsAndDates()
{
    QFETCH(Engine, engine);
    QFETCH(QString, words);
    QFETCH(bool, byTag);
    QFETCH(bool, byDates);
    QFETCH(bool, filedBeforeTheIndex);
    QFETCH(QStringList, found);
    FILORA_REQUIRE_ENGINE(engine);
    QVERIFY(useEngine(engine));
    QVERIFY(fileMeterReadings(filedBeforeTheIndex));
    // An empty list of tags means no condition on tags, not documents without a tag.
    const QList<TagId> tags = byTag ? QList<TagId>{m_bills} : QList<TagId>{};
    const std::optional<DateRange> dates =
        byDates ? std::optional<DateRange>(DateRange{QDate(2026, 1, 1), QDate(2026, 12, 31)}) : std::nullopt;
    QCOMPARE(descriptions(m_archive->search(tags, dates, words)), found);
    const SearchResult result = m_archive->find(tags, dates, words);
    QCOMPARE(descriptions(result), found);
    // The same question once more by way of findLater, which must agree with the direct answers in
    // content and order.
    QCOMPARE(foundLater(tags, dates, words, TagMatch::Any), found);
}

// Three questions in a row, of which only the last may be answered: an outdated answer would
// replace the list for the words the user has typed since.
void tst_DocumentText::foundLaterOnlyForTheLatestWords()
{
    QFETCH(Engine, engine);
    FILORA_REQUIRE_ENGINE(engine);
    QVERIFY(useEngine(engine));
    m_archive->startTextReading(english);
    file(*m_archive, QStringLiteral("gas"), textLayerPdf({QStringLiteral("Gas meter reading")}));
    file(*m_archive, QStringLiteral("water"), textLayerPdf({QStringLiteral("Water meter reading")}));
    m_archive->waitForText();
    QStringList answered;
    const auto ask = [&](const QString &words) {
        // The words are copied into the callback, which runs after ask has returned; the list of
        // answers is shared by all of them.
        m_archive->findLater({}, std::nullopt, words, TagMatch::Any, [&answered, words](const std::function<SearchResult()> &answer) {
            answered << QStringLiteral("%1: %2").arg(words).arg(answer().count());
        });
    };

    // Asked one after another, as keys come, before any answer could be taken in.
    ask(QStringLiteral("meter"));
    ask(QStringLiteral("gas"));
    ask(QStringLiteral("water meter"));

    // Answers come in the order asked: once the latest is in, none of the earlier can follow.
    QTRY_VERIFY(answered.contains(QStringLiteral("water meter: 1")));
    // An answer to an earlier question would stand before it, as "meter: 2" or "gas: 1".
    QCOMPARE(answered, QStringList{QStringLiteral("water meter: 1")});
}

// A failure in the database must reach the one who asked and not be lost on the way or pass for an
// empty result.
void tst_DocumentText::foundLaterGivesTheEnginesFailure()
{
    m_archive->startTextReading(english);
    file(*m_archive, QStringLiteral("gas"), textLayerPdf({QStringLiteral("Gas meter reading")}));
    m_archive->waitForText();
    // Another tool put a plain table in the text index's place.
    plainSql({QStringLiteral("DROP TABLE document_text"), QStringLiteral("CREATE TABLE document_text (body TEXT)")});
    // Two flags, as an answer that comes without throwing is a different outcome from none at all.
    bool failed = false;
    bool answered = false;
    m_archive->findLater({}, std::nullopt, QStringLiteral("gas"), TagMatch::Any, [&](const std::function<SearchResult()> &answer) {
        answered = true;
        // The callback gets a function rather than a result: calling it yields the documents or
        // throws the failure, here where it can be caught.
        try {
            answer();
        } catch (const Failure &) {
            failed = true;
        }
    });
    QTRY_VERIFY(answered);
    QVERIFY(failed);
}

// The documents by tag: gas has Bills and Letters, power only Bills, water only Letters. The year
// 2026 leaves power and water. The tags are columns by name, as the data function runs before init
// has made any ids.
void tst_DocumentText::textWithEachTagMatch_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<TagMatch>("match");
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<bool>("byDates");
    QTest::addColumn<bool>("filedBeforeTheIndex");
    QTest::addColumn<QStringList>("found");
    const QStringList bills{QStringLiteral("Bills")};
    const QStringList letters{QStringLiteral("Letters")};
    const QStringList both{QStringLiteral("Bills"), QStringLiteral("Letters")};
    // Both the index's ranks and the documents filed beside them must follow the match.
    for (const Engine engine : engines()) {
        for (const bool before : {false, true}) {
            const auto row = [&](const char *name) -> QTestData & { return filedRow(engine, name, before); };
            row("any of a tag") << TagMatch::Any << bills << false << before << QStringList{"gas", "power"};
            row("all of two tags") << TagMatch::All << both << false << before << QStringList{"gas"};
            // Only gas has both tags, and it is dated 2025, so nothing is left.
            row("all of two tags, with dates") << TagMatch::All << both << true << before << QStringList{};
            row("none of a tag") << TagMatch::None << letters << false << before << QStringList{"power"};
            // Water alone lacks Bills, and its date lies in the year.
            row("none of a tag, with dates") << TagMatch::None << bills << true << before << QStringList{"water"};
            // Each of the three carries at least one of the two tags.
            row("none of two tags") << TagMatch::None << both << false << before << QStringList{};
            row("no tag: the text alone, whatever the match")
                << TagMatch::None << QStringList{} << false << before << QStringList{"gas", "water", "power"};
            row("no tag, all: the text alone") << TagMatch::All << QStringList{} << true << before
                                               << QStringList{"water", "power"};
        }
    }
}

void tst_DocumentText::textWithEachTagMatch()
{
    QFETCH(Engine, engine);
    QFETCH(TagMatch, match);
    QFETCH(QStringList, tags);
    QFETCH(bool, byDates);
    QFETCH(bool, filedBeforeTheIndex);
    QFETCH(QStringList, found);
    FILORA_REQUIRE_ENGINE(engine);
    QVERIFY(useEngine(engine));
    QVERIFY(fileMeterReadings(filedBeforeTheIndex));
    QList<TagId> ids;
    for (const QString &name : tags)
        ids << (name == QLatin1String("Bills") ? m_bills : m_letters);
    const std::optional<DateRange> dates =
        byDates ? std::optional<DateRange>(DateRange{QDate(2026, 1, 1), QDate(2026, 12, 31)}) : std::nullopt;
    // In the text of all three, so that tags and dates alone make the difference.
    const QString words = QStringLiteral("meter");
    QCOMPARE(descriptions(m_archive->search(ids, dates, words, match)), found);
    QCOMPARE(descriptions(m_archive->find(ids, dates, words, match)), found);
    QCOMPARE(foundLater(ids, dates, words, match), found);
}

// The text is "The contract names NEAR fees". What an engine would take for an operator must count
// as a plain word or as a gap between words, and all the words must occur, the last one as a
// beginning.
void tst_DocumentText::syntaxCharactersArePlainWords_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("words");
    QTest::addColumn<bool>("found");
    for (const Engine engine : engines()) {
        const auto row = [&](const char *name) -> QTestData & {
            return QTest::newRow(engineRow(engine, name)) << engine;
        };
        row("NEAR") << "NEAR" << true;
        // Two words, "near" and "fees", both in the text; as syntax, the open bracket would be an
        // error.
        row("NEAR with a bracket") << "NEAR(fees" << true;
        // "and" and "not" are words like others here, and the text has neither.
        row("AND OR NOT") << "contract AND NOT" << false;
        // The quote splits the word into "con" and "tract". Only the last word may be a beginning,
        // and no word of the text is "con".
        row("a quote inside") << "con\"tract" << false;
        row("an open quote") << "\"contract" << true;
        // The star is dropped; "contr" finds the contract because the last word is a beginning
        // anyway.
        row("a star") << "contr*" << true;
        row("a minus") << "-fees" << true;
        // Not a filter on the column but two words, and "body" does not occur.
        row("a column filter") << "body:fees" << false;
        row("a caret") << "^contract" << true;
        row("brackets") << "(fees)" << true;
        // Something was asked for, but it holds no word: nothing is found, unlike blank text,
        // which sets no condition.
        row("only punctuation") << "\" * - : ^ ( ) +" << false;
        row("a lone quote") << "\"" << false;
        // Leaves "fees", "contract" and "names", all in the text. Read as an operator, the
        // exclamation mark would exclude the very document.
        row("tsquery's own syntax") << "fees & !contract | names:* <->" << true;
        row("a quote and a backslash") << "fees' \\contract" << true;
    }
}

void tst_DocumentText::syntaxCharactersArePlainWords()
{
    QFETCH(Engine, engine);
    QFETCH(QString, words);
    QFETCH(bool, found);
    FILORA_REQUIRE_ENGINE(engine);
    QVERIFY(useEngine(engine));
    m_archive->startTextReading(english);
    file(*m_archive, QStringLiteral("contract"), textLayerPdf({QStringLiteral("The contract names NEAR fees")}));
    m_archive->waitForText();
    QCOMPARE(m_archive->search({}, std::nullopt, words).size(), found ? 1u : 0u);
    // Once more with the document's own tag: where the words find nothing, the search must not
    // fall back on the tag alone.
    QCOMPARE(m_archive->search({m_letters}, std::nullopt, words).size(), found ? 1u : 0u);
}

// The last word asked for is a beginning, and the mark covers the whole word found: "assess" marks
// "assessment".
void tst_DocumentText::snippetMarksTheWords()
{
    QFETCH(Engine, engine);
    FILORA_REQUIRE_ENGINE(engine);
    QVERIFY(useEngine(engine));
    m_archive->startTextReading(english);
    const DocumentId id = file(*m_archive, QStringLiteral("notice"),
                               textLayerPdf({QStringLiteral("Your tax assessment for 2025 arrived on Monday")}));
    const DocumentId other = file(*m_archive, QStringLiteral("other"), textLayerPdf({QStringLiteral("Nothing")}));
    m_archive->waitForText();
    // One snippet for each document asked for, in the order given. The second document has none of
    // the words and gets an empty one, so the places still correspond.
    const std::vector<TextSnippet> snippets = m_archive->snippets(std::vector<DocumentId>{id, other}, "tax assess");
    QCOMPARE(snippets.size(), 2u);
    const TextSnippet &snippet = snippets.front();
    QStringList marked;
    // Each mark is a start and a length within the snippet's own text, not within the whole text
    // of the document.
    for (const auto &[start, length] : snippet.marked)
        marked << snippet.text.mid(start, length);
    QCOMPARE(marked, (QStringList{"tax", "assessment"}));
    QVERIFY2(snippet.text.contains(QLatin1String("Your tax assessment for 2025")), qPrintable(snippet.text));
    QCOMPARE(snippets.back(), TextSnippet{});
}

// The twelve words are Your, pension, fund, Müller, Söhne, paid, its, dues, in, full, and, on: the
// ampersand is none. The line break of the page is kept between "paid" and "its".
void tst_DocumentText::snippetOfALongText()
{
    QFETCH(Engine, engine);
    FILORA_REQUIRE_ENGINE(engine);
    QVERIFY(useEngine(engine));
    m_archive->startTextReading(english);
    const DocumentId id = file(
        *m_archive, QStringLiteral("letter"),
        textLayerPdf({QStringLiteral("We write to you about the yearly statement of your account, which we"),
                      QStringLiteral("enclose with this letter. Your pension fund, Müller & Söhne, paid"),
                      QStringLiteral("its dues in full and on time; nothing is left for you to do this year.")}));
    m_archive->waitForText();
    // Case and diacritics differ from the text: the marks must show the words as the document
    // writes them, not as they were asked for.
    const TextSnippet snippet = m_archive->snippets(std::vector<DocumentId>{id}, "PENSION sohne").front();
    QStringList marked;
    for (const auto &[start, length] : snippet.marked)
        marked << snippet.text.mid(start, length);
    QCOMPARE(marked, (QStringList{"pension", "Söhne"}));
    // Twelve words from the beginning of the sentence of the first match, cut at both ends.
    QCOMPARE(snippet.text, QStringLiteral("...Your pension fund, Müller & Söhne, paid\nits dues in full and on..."));
}

void tst_DocumentText::snippetFarIntoALongText_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("snippet");
    // 4000 words, 24000 characters, so the match lies far beyond the beginning of the text.
    const QString filler = QStringLiteral("lorem ipsum ").repeated(2000);
    // Twelve words again: seven of filler, then Your, pension, fund, Müller and paid. The text
    // ends there, so only the beginning is cut and shows the dots.
    const QString far = QStringLiteral("...ipsum lorem ipsum lorem ipsum lorem ipsum Your [pension] fund, [Müller], paid.");
    for (const Engine engine : engines()) {
        QTest::newRow(engineRow(engine, "the match after pages of other words"))
            << engine << filler + QStringLiteral("Your pension fund, Müller, paid.") << far;
        // "pension" stands at the very beginning too, but the passage with both words is the one
        // to show.
        QTest::newRow(engineRow(engine, "one word early, both together far on"))
            << engine << QStringLiteral("A pension. ") + filler + QStringLiteral("Your pension fund, Müller, paid.") << far;
        // Both passages have both words; the earlier one is shown. It begins with the text, so no
        // dots stand before it: four words and eight of filler.
        QTest::newRow(engineRow(engine, "both early, again far on"))
            << engine << QStringLiteral("Müller and the pension. ") + filler + QStringLiteral("Your pension fund, Müller, paid.")
            << QStringLiteral("[Müller] and the [pension]. lorem ipsum lorem ipsum lorem ipsum lorem ipsum...");
    }
}

void tst_DocumentText::snippetFarIntoALongText()
{
    QFETCH(Engine, engine);
    QFETCH(QString, text);
    QFETCH(QString, snippet);
    FILORA_REQUIRE_ENGINE(engine);
    QVERIFY(useEngine(engine));
    {
        Database db;
        ServerPointer::open(db, m_data);
        // Puts the text straight into the table under a link no document has: snippets need only
        // the text, and no PDF of such length has to be made and read.
        db.execute(sql::insertText, textRow(engine, 77, text));
    }
    const TextSnippet found = m_archive->snippets(std::vector<DocumentId>{77}, QStringLiteral("pension muller")).front();
    QString shown = found.text;
    // Brackets go in from the last mark to the first, and the closing one before the opening,
    // because each insertion shifts what follows. For a mark at 4 of length 7, "]" goes to 11,
    // then "[" to 4; the marks before it still fit.
    for (auto mark = found.marked.crbegin(); mark != found.marked.crend(); ++mark)
        shown.insert(mark->first + mark->second, QLatin1Char(']')).insert(mark->first, QLatin1Char('['));
    QCOMPARE(shown, snippet);
}

// Finding and marking differ here: "a" as the last word finds "assessment" and "arrived", but
// marking every word with that letter would tell the reader nothing.
void tst_DocumentText::snippetOfAOneLetterBeginning()
{
    QFETCH(Engine, engine);
    FILORA_REQUIRE_ENGINE(engine);
    QVERIFY(useEngine(engine));
    m_archive->startTextReading(english);
    const DocumentId id = file(*m_archive, QStringLiteral("notice"),
                               textLayerPdf({QStringLiteral("Your tax assessment for 2025 arrived on Monday")}));
    m_archive->waitForText();
    // Found by the beginning "a"; the snippet marks the other word only.
    QCOMPARE(m_archive->search({}, std::nullopt, QStringLiteral("tax a")).size(), 1u);
    const TextSnippet snippet = m_archive->snippets(std::vector<DocumentId>{id}, "tax a").front();
    QCOMPARE(snippet.marked.size(), 1);
    QCOMPARE(snippet.text.mid(snippet.marked.front().first, snippet.marked.front().second), QStringLiteral("tax"));
}

void tst_DocumentText::unreadablePdfIsMarked()
{
    m_archive->startTextReading(english);
    const QByteArray whole = textLayerPdf({QStringLiteral("Broken")});
    // The first third of a valid PDF: it can be filed like any file, but its text cannot be read.
    const DocumentId broken = file(*m_archive, QStringLiteral("broken"), whole.left(whole.size() / 3));
    const DocumentId good = file(*m_archive, QStringLiteral("good"), textLayerPdf({QStringLiteral("Readable")}));
    m_archive->waitForText();
    const DocumentText text = m_archive->textOf(broken);
    // NotRead differs from Waiting: the reading was tried, and the reason it failed is kept with
    // it.
    QCOMPARE(text.state, State::NotRead);
    QVERIFY(!text.reason.isEmpty());
    // Filed all the same, found by its tag, and named with its reason.
    QCOMPARE(m_archive->search({m_letters}, std::nullopt).size(), 2u);
    QCOMPARE(m_archive->textOf(good).state, State::Read);
    const QList<std::pair<Document, QString>> unread = m_archive->unreadTexts();
    QCOMPARE(unread.size(), 1);
    QCOMPARE(unread.front().first.id, broken);
    QCOMPARE(unread.front().second, text.reason);
    // The unreadable one counts as done, so the progress reaches its end instead of standing at
    // one of two.
    QCOMPARE(m_archive->textProgress(), (TextProgress{2, 2, false}));
}

// Such a text must be stored rather than fail the reading, even if the engine can index only part
// of it.
void tst_DocumentText::textOfGarbageIsKept()
{
    QFETCH(Engine, engine);
    FILORA_REQUIRE_ENGINE(engine);
    QVERIFY(useEngine(engine));
    // A text layer of garbage: far more distinct words than the server's index takes for one
    // document, and one too long for it.
    QStringList words{QStringLiteral("Gibberish"), QString(3000, QLatin1Char('w'))};
    // 40000 different words of some 36 letters, about 1.4 million letters together, so that
    // repeated words cannot bring the index entry down to a small size.
    for (int i = 0; i < 40000; ++i)
        words << QStringLiteral("garbage%1%2").arg(i).arg(QString(24, QLatin1Char('q')));
    Database db;
    ServerPointer::open(db, m_data);
    bool wordsCut = false;
    db.execute(sql::insertText, textRow(engine, 77, words.join(QLatin1Char(' ')), &wordsCut));
    // Only the server's index leaves words out, and the reading notes it.
    QCOMPARE(wordsCut, engine == Engine::PostgreSQL);
    // "Gibberish" comes first in the text and must be found on both engines, also where words were
    // left out. The link is asked for directly, as no document 77 exists for the archive's search
    // to return.
    QCOMPARE(TextSearch::matchingLinks(db, textMatchQuery(engine, QStringLiteral("gibberish"))), std::vector<qint32>{77});
}

void tst_DocumentText::readAgain_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<bool>("every");
    for (const Engine engine : engines()) {
        QTest::newRow(engineRow(engine, "those not read")) << engine << false;
        QTest::newRow(engineRow(engine, "every document")) << engine << true;
    }
}

// One unreadable and one readable document tell the two requests apart: reading what was not read
// takes up the broken one alone, reading every document takes both.
void tst_DocumentText::readAgain()
{
    QFETCH(Engine, engine);
    QFETCH(bool, every);
    FILORA_REQUIRE_ENGINE(engine);
    QVERIFY(useEngine(engine));
    m_archive->startTextReading(english);
    const QByteArray whole = textLayerPdf({QStringLiteral("Broken")});
    const DocumentId broken = file(*m_archive, QStringLiteral("broken"), whole.left(whole.size() / 3));
    const DocumentId good = file(*m_archive, QStringLiteral("good"), textLayerPdf({QStringLiteral("Readable")}));
    m_archive->waitForText();
    {
        // Forgets the first round, so that what is recorded from here on belongs to the second.
        const std::lock_guard lock(g_readMutex);
        g_read.clear();
    }
    // The answer is the number of documents put back for reading, known before any of them is
    // read.
    QCOMPARE(*m_archive->readTextAgain(every ? TextAgain::Every : TextAgain::NotRead), every ? 2 : 1);
    m_archive->waitForText();
    QList<qint32> read = readLinks();
    // The worker's order is not what matters here. Sorted, the links compare with the list of ids,
    // the broken one being filed first.
    std::sort(read.begin(), read.end());
    QCOMPARE(read, (every ? QList<qint32>{broken, good} : QList<qint32>{broken}));
    // Still a single hit after a second reading: the new text takes the place of the old.
    QCOMPARE(m_archive->search({}, std::nullopt, "readable").size(), 1u);
}

void tst_DocumentText::newScanIsReadAnew()
{
    m_archive->startTextReading(english);
    const DocumentId id = file(*m_archive, QStringLiteral("receipt"), textLayerPdf({QStringLiteral("Bakery receipt")}));
    m_archive->waitForText();
    const QString rescan = path(QStringLiteral("rescan.pdf"));
    QFile out(rescan);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(textLayerPdf({QStringLiteral("Butcher receipt")}));
    out.close();
    // A draft with a path replaces the document's PDF, and with it the text: "butcher" must be
    // found and "bakery" no longer.
    QVERIFY(m_archive->updateDocument(id, DocumentDraft{QDate(2026, 3, 14), QStringLiteral("receipt"), {m_letters}, rescan}));
    m_archive->waitForText();
    QCOMPARE(m_archive->search({}, std::nullopt, "butcher").size(), 1u);
    QCOMPARE(m_archive->search({}, std::nullopt, "bakery").size(), 0u);
    // A change that keeps the PDF keeps its text.
    QVERIFY(m_archive->updateDocument(id, DocumentDraft{QDate(2026, 3, 15), QStringLiteral("receipt"), {m_bills}, {}}));
    m_archive->waitForText();
    // Twice in all: when filed and after the new scan. The change of date and tag with an empty
    // path adds no third reading.
    QCOMPARE(readLinks(), (QList<qint32>{id, id}));
}

void tst_DocumentText::deletedDocumentTakesItsText()
{
    QFETCH(Engine, engine);
    FILORA_REQUIRE_ENGINE(engine);
    QVERIFY(useEngine(engine));
    m_archive->startTextReading(english);
    const DocumentId id = file(*m_archive, QStringLiteral("flyer"), textLayerPdf({QStringLiteral("Pizza flyer")}));
    m_archive->waitForText();
    QVERIFY(m_archive->deleteDocument(id));
    QCOMPARE(m_archive->search({}, std::nullopt, "pizza").size(), 0u);
    // For a link the database has no record of, the state is Waiting, so this shows the stored
    // state is gone.
    QCOMPARE(m_archive->textOf(id).state, State::Waiting);
    Database db;
    ServerPointer::open(db, m_data);
    // Looks into the tables themselves, as a search could also come up empty with the text still
    // stored. The three counts add up to zero only if all of them are.
    QSqlQuery rows = db.prepare(QStringLiteral("SELECT (SELECT count(*) FROM document_text) + "
                                               "(SELECT count(*) FROM text_state) + (SELECT count(*) FROM text_claims)"),
                                {});
    QVERIFY(rows.next());
    QCOMPARE(rows.value(0).toInt(), 0);
}

void tst_DocumentText::twoProgramsNeverReadADocumentTwice()
{
    QFETCH(Engine, engine);
    FILORA_REQUIRE_ENGINE(engine);
    QVERIFY(useEngine(engine));
    QList<qint32> filed;
    // All filed before either reading starts, so both workers find the same 24 documents to claim.
    for (int i = 0; i < 24; ++i)
        filed << file(*m_archive, QStringLiteral("page %1").arg(i), textLayerPdf({QStringLiteral("Sheet number %1").arg(i)}));
    const std::unique_ptr<Archive> second = Archive::open(m_data);
    m_archive->startTextReading(english);
    second->startTextReading(english);
    // Both have to be waited for: one archive can be finished while the other still reads a
    // document it has claimed.
    m_archive->waitForText();
    second->waitForText();
    QList<qint32> read = readLinks();
    std::sort(read.begin(), read.end());
    // Equal to the filed links means that none is missing and none appears twice, whichever worker
    // read it.
    QCOMPARE(read, filed);
    for (const qint32 id : filed)
        QCOMPARE(second->textOf(id).state, State::Read);
    QCOMPARE(second->search({}, std::nullopt, "sheet").size(), 24u);
}

// A claim on another host can be judged by its age only: 11 minutes is too old, 1 minute is not.
// On this host the process can be looked up as well: a claim just made falls with its dead
// program, and one of 9 minutes holds while the program lives.
void tst_DocumentText::claimsOfOthers_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("deadProcess");
    QTest::addColumn<qint64>("ageSeconds");
    QTest::addColumn<bool>("takenOver");
    QTest::newRow("another host's, 11 minutes old") << "elsewhere" << false << qint64(11 * 60) << true;
    QTest::newRow("another host's, 1 minute old") << "elsewhere" << false << qint64(60) << false;
    QTest::newRow("a dead program's here, just made") << FileOwner::self().host << true << qint64(0) << true;
    QTest::newRow("a live program's here, 9 minutes old") << FileOwner::self().host << false << qint64(9 * 60) << false;
}

void tst_DocumentText::claimsOfOthers()
{
    QFETCH(QString, host);
    QFETCH(bool, deadProcess);
    QFETCH(qint64, ageSeconds);
    QFETCH(bool, takenOver);
    const DocumentId claimed = file(*m_archive, QStringLiteral("claimed"), textLayerPdf({QStringLiteral("Claimed")}));
    const DocumentId free = file(*m_archive, QStringLiteral("free"), textLayerPdf({QStringLiteral("Free")}));
    // This very process stands for the live program.
    qint64 process = QCoreApplication::applicationPid();
    if (deadProcess) {
        QProcess ended;
        // Started without arguments, cat waits for input and so lives until its channel is closed.
        // Its id is taken while it runs, and after waitForFinished that process is no more.
        ended.start(QStringLiteral("cat"), {});
        QVERIFY(ended.waitForStarted());
        process = ended.processId();
        ended.closeWriteChannel();
        QVERIFY(ended.waitForFinished());
    }
    // Written as another program would leave it; claimed_at is in seconds since the epoch, set
    // back by the row's age.
    plainSql({QStringLiteral("INSERT INTO text_claims (link, host, process, claimed_at) VALUES (?, ?, ?, ?)")},
             {claimed, host, process, QDateTime::currentSecsSinceEpoch() - ageSeconds});
    m_archive->startTextReading(english);
    m_archive->waitForText();
    // The free document is read in every row: a claim that still holds is passed over and does not
    // stop the rest.
    QCOMPARE(m_archive->textOf(free).state, State::Read);
    // A document under a valid claim stays Waiting, and waitForText returns nonetheless instead of
    // waiting for the other program.
    QCOMPARE(m_archive->textOf(claimed).state, takenOver ? State::Read : State::Waiting);
    QCOMPARE(m_archive->textProgress().done, takenOver ? 2 : 1);
}

void tst_DocumentText::claimsDatedByTheDatabase_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<bool>("takenOver");
    // This computer's clock 11 minutes ahead: on SQLite its own, and another's claim just made
    // looks stale; the server dates every desk's claims by its time.
    QTest::newRow(engineRow(Engine::SQLite)) << Engine::SQLite << true;
    QTest::newRow(engineRow(Engine::PostgreSQL)) << Engine::PostgreSQL << false;
}

void tst_DocumentText::claimsDatedByTheDatabase()
{
    QFETCH(Engine, engine);
    QFETCH(bool, takenOver);
    FILORA_REQUIRE_ENGINE(engine);
    QVERIFY(useEngine(engine));
    const DocumentId claimed = file(*m_archive, QStringLiteral("claimed"), textLayerPdf({QStringLiteral("Claimed")}));
    // Claimed now by the real clock, on a host whose process cannot be looked up here, so only the
    // age can decide.
    plainSql({QStringLiteral("INSERT INTO text_claims (link, host, process, claimed_at) VALUES (?, ?, ?, ?)")},
             {claimed, QStringLiteral("elsewhere"), 1, QDateTime::currentSecsSinceEpoch()});
    // Moves the program's clock, not the computer's. On SQLite the claim now looks 660 seconds old
    // and is taken over; the server goes by its own time, for which it is new.
    clock::setFixed(QDateTime::currentDateTime().addSecs(11 * 60));
    m_archive->startTextReading(english);
    m_archive->waitForText();
    QCOMPARE(m_archive->textOf(claimed).state, takenOver ? State::Read : State::Waiting);
}

// Closing an archive in the middle of the reading must lose no document and read none a second
// time.
void tst_DocumentText::resumedAfterClose()
{
    QList<qint32> filed;
    for (int i = 0; i < 6; ++i)
        filed << file(*m_archive, QStringLiteral("page %1").arg(i), textLayerPdf({QStringLiteral("Leaf %1").arg(i)}));
    m_archive->startTextReading(english);
    // At least one text is stored before the close; how many of the six depends on the worker's
    // speed, and the checks below hold for any number.
    QTRY_VERIFY(m_archive->textProgress().done >= 1);
    m_archive.reset();
    m_archive = Archive::open(m_data);
    // Taken from the stored states and not from the hook, which also records a reading that was
    // begun and then broken off by the close.
    QList<qint32> readBefore;
    for (const qint32 id : filed) {
        if (m_archive->textOf(id).state == State::Read)
            readBefore << id;
    }
    // Where the first archive's readings end in the record; its worker has ended, so nothing more
    // is added before the second starts.
    const qsizetype started = readLinks().size();
    m_archive->startTextReading(english);
    m_archive->waitForText();
    for (const qint32 id : filed)
        QCOMPARE(m_archive->textOf(id).state, State::Read);
    // The second program read only what the first left.
    const QList<qint32> readAfter = readLinks().mid(started);
    for (const qint32 id : readAfter)
        QVERIFY(!readBefore.contains(id));
    // None left out and none done twice: if two were read before the close, the second archive
    // reads four.
    QCOMPARE(readBefore.size() + readAfter.size(), filed.size());
}

void tst_DocumentText::pauseHoldsTheReading()
{
    m_archive->startTextReading(english);
    m_archive->pauseTextReading();
    const DocumentId id = file(*m_archive, QStringLiteral("held"), textLayerPdf({QStringLiteral("Held back")}));
    // While paused the wait returns though a document is outstanding; waiting for it would never
    // end, as the resume comes only afterwards.
    QVERIFY(m_archive->waitForText());
    QVERIFY(m_archive->textProgress().paused);
    QCOMPARE(m_archive->textOf(id).state, State::Waiting);
    m_archive->resumeTextReading();
    // Resuming only lets the worker go on, so the state is polled until the text is there.
    QTRY_COMPARE(m_archive->textOf(id).state, State::Read);
    QVERIFY(!m_archive->textProgress().paused);
}

void tst_DocumentText::filingNeverWaitsForAReading()
{
    // Filed before the reading starts, so the worker has a document to be held at.
    const DocumentId first = file(*m_archive, QStringLiteral("first"), textLayerPdf({QStringLiteral("First")}));
    g_reading.store(false);
    g_goOn = std::promise<void>();
    TextReading::setHook(holdReading);
    m_archive->startTextReading(english);
    // From here the worker stands in the hook with its claim written, and stays there until the
    // promise is kept.
    QTRY_VERIFY(g_reading.load());
    // The reading holds no transaction: another program files, changes and deletes meanwhile.
    const std::unique_ptr<Archive> other = Archive::open(m_data);
    const Outcome<Tag> tag = other->addTag(QStringLiteral("Meanwhile"));
    QVERIFY(tag);
    const DocumentId second = file(*other, QStringLiteral("second"), textLayerPdf({QStringLiteral("Second")}),
                                   QDate(2026, 3, 14), {tag->id});
    QVERIFY(other->deleteDocument(second));
    // Changed before the worker is let go: a further reading through holdReading would ask the
    // used promise for a future again. Keep this order.
    TextReading::setHook(recordRead);
    g_goOn.set_value();
    m_archive->waitForText();
    // The reading held all the while still ends well: what the other program wrote in between did
    // not make it fail.
    QCOMPARE(m_archive->textOf(first).state, State::Read);
}

void tst_DocumentText::olderDatabaseIsUpgraded_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QStringList>("older");
    QTest::newRow("sqlite") << Engine::SQLite << withoutText;
    QTest::newRow("postgresql") << Engine::PostgreSQL << serverWithoutText;
}

// Brings the database back to the state before the text tables existed by dropping them, then
// opens it as the present program would.
void tst_DocumentText::olderDatabaseIsUpgraded()
{
    QFETCH(Engine, engine);
    QFETCH(QStringList, older);
    FILORA_REQUIRE_ENGINE(engine);
    QVERIFY(useEngine(engine));
    const DocumentId id = file(*m_archive, QStringLiteral("old"), textLayerPdf({QStringLiteral("Filed long ago")}));
    // Closed first, so that no archive is at work on the tables while they are dropped.
    m_archive.reset();
    plainSql(older);
    // Opening makes the missing tables again. Nothing else asks for it, so it has to happen here,
    // before the reading starts.
    m_archive = Archive::open(m_data);
    // Found by its tag before and after, its text read once the tables are there.
    QCOMPARE(descriptions(m_archive->search({m_letters}, std::nullopt)), QStringList{"old"});
    m_archive->startTextReading(english);
    m_archive->waitForText();
    QCOMPARE(m_archive->textOf(id).state, State::Read);
    QCOMPARE(descriptions(m_archive->search({}, std::nullopt, "long ago")), QStringList{"old"});
    // The document filed before the upgrade counts in the total and is done: one of one.
    QCOMPARE(m_archive->textProgress(), (TextProgress{1, 1, false}));
}

void tst_DocumentText::movedArchiveIsLeftAlone_data()
{
    QTest::addColumn<bool>("hashing");
    QTest::newRow("reading the text") << false;
    QTest::newRow("recording the hashes") << true;
}

// Once the archive has moved to a server, its former db.mdb must not change any more. Both kinds
// of background work are caught halfway, and the file is then compared byte for byte.
void tst_DocumentText::movedArchiveIsLeftAlone()
{
    QFETCH(bool, hashing);
    const DocumentId first = file(*m_archive, QStringLiteral("first"), textLayerPdf({QStringLiteral("First")}));
    file(*m_archive, QStringLiteral("second"), textLayerPdf({QStringLiteral("Second")}));
    // No archive stays open: the work under test is started directly on the folder, and nothing
    // else could write to the file.
    m_archive.reset();
    // Without its stored hashes the archive has two PDFs to record, so the hashing has something
    // to do when the move comes.
    plainSql({QStringLiteral("DELETE FROM file_hashes WHERE kind = 'stored'")});
    const QString folder = QFileInfo(m_data).canonicalFilePath();
    QFile db(QDir(folder).filePath(QStringLiteral("db.mdb")));
    // The archive moves to a server while the worker is on its way: db.mdb as the move left it.
    QByteArray moved;
    // Writes the pointer to a server that cannot be reached, then keeps the bytes of db.mdb. The
    // order matters: the copy has to show the file after the pointer was written, as that is the
    // state to be left alone.
    const auto moveAway = [&] {
        const Outcome<void> written = ServerPointer::write(
            folder, QStringLiteral("postgresql://filora@/archive?host=%1").arg(path(QStringLiteral("nowhere"))));
        if (!written || !db.open(QIODevice::ReadOnly))
            qFatal("the archive could not be moved away");
        moved = db.readAll();
        db.close();
    };

    if (hashing) {
        // Never set, so the hashing ends because of the move and not because it was told to stop.
        const std::atomic<bool> neverStop{false};
        // The callback runs in the course of the work and moves the archive at its first call;
        // `moved` being filled keeps later calls from doing it again. Zero hashes recorded shows
        // that the work noticed the move before writing.
        QCOMPARE(recordMissingPdfHashes(folder, neverStop, [&] {
                     if (moved.isEmpty())
                         moveAway();
                 }),
                 0);
    } else {
        g_reading.store(false);
        g_goOn = std::promise<void>();
        TextReading::setHook(holdReading);
        TextReading reading(folder, english);
        QTRY_VERIFY(g_reading.load());
        // The worker has its claim written but no text stored yet. On being let go it must find
        // the move and write neither the text nor anything else.
        moveAway();
        // Replaced before the worker goes on, so that any reading begun after the move is recorded
        // and the list can be checked to be empty.
        TextReading::setHook(recordRead);
        g_goOn.set_value();
        QVERIFY(reading.waitUntilIdle());
        // It ended: a document filed meanwhile is not read.
        reading.add(first);
        QVERIFY(reading.waitUntilIdle());
        QVERIFY(readLinks().isEmpty());
    }
    // Makes sure the move took place: with nothing kept from it, the comparison below would have
    // nothing to go by.
    QVERIFY(!moved.isEmpty());
    QVERIFY(db.open(QIODevice::ReadOnly));
    QVERIFY(db.readAll() == moved);
}

QTEST_MAIN(tst_DocumentText)
#include "tst_documenttext.moc"

