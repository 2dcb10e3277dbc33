// The archive's search from its index in memory gives exactly the rows of the search statement as
// first written (for documents carrying every tag or none of them, of a plain statement of that),
// every column in the same order: before the index is read, once it is, after
// this program's changes and another program's, after another tool's plain SQL among them (which
// the database's triggers log), without those triggers, and after the log of changes was pruned
// past it; through the vector and through the result that reads its rows when asked, in any order.
#include "archive/Archive.h"
#include "archive/SearchResult.h"
#include "archive/TagNames.h"
#include "core/DateNumber.h"
#include "store/Catalogue.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <functional>
#include <optional>

using namespace filora;

namespace {

// Both ends belong to the range. The fixture puts documents on each of these days, one on the day
// before (14) and one on the day after (15), so an end that is off by one shows up as an extra or
// a missing row.
const QDate from(2020, 1, 1);
const QDate to(2020, 6, 30);

// Tag links of the fixture. Nobody carries Spare; Unlisted is carried but has no row in tags;
// Filler is on many documents, so that the few of the others lie sparse among them.
enum : TagId { Bills = 1, Taxes = 2, Spare = 3, Bank = 4, Filler = 5, Unlisted = 7 };

// One search to run. The name serves only the test's output. Tags may be empty, repeated or
// unknown to the database, and an empty dates member means that no range is applied at all, so
// undated documents can match.
struct Filter
{
    QString name;
    QList<TagId> tags;
    std::optional<DateRange> dates;
    TagMatch match = TagMatch::Any;
};

// The tags and dates the fixture is searched with.
QList<Filter> tagsAndDates()
{
    // The list below mixes ordinary searches with edge cases: an inverted range, a repeated tag,
    // no tags, tags without documents. Each entry gets its own expected rows from the database, so
    // a new entry needs a name, tags and dates and no result written by hand.
    const DateRange range{from, to};
    // Ids 1 to 12 go past the fixture's own tags: 6 and 8 to 12 are carried by no document, so
    // under All this list matches nothing, and under Any those ids must simply add no rows.
    QList<TagId> many;
    for (TagId tag = 1; tag <= 12; ++tag)
        many << tag;
    return {
        {QStringLiteral("one tag, both ends of the range"), {Bills}, range},
        {QStringLiteral("shared tags"), {Bills, Taxes}, range},
        {QStringLiteral("a pair stored twice"), {Taxes}, range},
        {QStringLiteral("same date, by link"), {Bank, Bills}, range},
        {QStringLiteral("All Dates, undated first"), {Bills}, std::nullopt},
        {QStringLiteral("All Dates, two tags sparse among the others"), {Bank, Bills}, std::nullopt},
        {QStringLiteral("All Dates, shared tags"), {Bills, Taxes, Bank}, std::nullopt},
        {QStringLiteral("a tag nobody carries"), {Spare}, range},
        {QStringLiteral("no tags"), {}, std::nullopt},
        {QStringLiteral("a tag without its row"), {Unlisted}, std::nullopt},
        {QStringLiteral("a tag listed twice"), {Bills, Bills}, range},
        {QStringLiteral("from after to"), {Bills, Taxes}, DateRange{to.addDays(1), to}},
        {QStringLiteral("one day, the range's last"), {Taxes, Bank}, DateRange{to, to}},
        {QStringLiteral("the day before the range"), {Bills}, DateRange{from.addDays(-1), from.addDays(-1)}},
        {QStringLiteral("a tag on most documents"), {Filler}, range},
        {QStringLiteral("a tag on most documents and a rare one"), {Filler, Bank}, std::nullopt},
        {QStringLiteral("many tags, a range"), many, range},
        {QStringLiteral("many tags, All Dates"), many, std::nullopt},
        {QStringLiteral("two tags on many documents"), {Filler, Taxes}, range},
        {QStringLiteral("a tag nobody carries and one many carry"), {Spare, Filler}, std::nullopt},
        {QStringLiteral("open end"), {Bills, Taxes}, DateRange{from, QDate(9999, 12, 31)}},
        {QStringLiteral("open start"), {Taxes, Bank}, DateRange{QDate(100, 1, 1), to}},
    };
}

// Every filter the fixture is searched with, after each change as well: each of the tags and dates
// in each way of matching them.
QList<Filter> filters()
{
    // The 22 entries of tagsAndDates() in three ways of matching give 66 filters.
    // sameAsReference() runs all of them on every call, so an entry added there is tried after
    // each change too.
    QList<Filter> all;
    for (const TagMatch match : {TagMatch::Any, TagMatch::All, TagMatch::None}) {
        // Taken by value, since the name and the way of matching are rewritten for each round.
        for (Filter filter : tagsAndDates()) {
            filter.name = tagMatchName(match) + QStringLiteral(": ") + filter.name;
            filter.match = match;
            all << filter;
        }
    }
    return all;
}

QString rowOf(const Document &document)
{
    // The id is filled in first and the four strings together in one call, so a percent sign with
    // a digit inside a description is not taken for a place marker. Document 10 of the fixture
    // becomes "10|2020-01-01|O'Brien 10|f10.pdf|0110".
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(document.id)
        .arg(document.date.isValid() ? document.date.toString(Qt::ISODate) : QStringLiteral("undated"),
             document.description, document.fileName, document.folder);
}

// Keeps the order of the documents, because the tests compare order as well as content.
QStringList rowsOf(const std::vector<Document> &documents)
{
    QStringList rows;
    for (const Document &document : documents)
        rows << rowOf(document);
    return rows;
}

// A row of a result as rowOf writes it; "gone" for a document deleted since the search.
QString rowAt(const SearchResult &result, int row)
{
    // The result hands out an empty optional when the document can no longer be read. Giving that
    // its own word keeps the row in the list, so the rows after it stay at their positions in a
    // comparison.
    const std::optional<Document> document = result.document(row);
    return document ? rowOf(*document) : QStringLiteral("gone");
}

// Goes through the rows from first to last by way of document(), so the rows are read through the
// result's own paging and not from a ready list.
QStringList rowsOf(const SearchResult &result)
{
    QStringList rows;
    for (int row = 0; row < result.count(); ++row)
        rows << rowAt(result, row);
    return rows;
}

// Documents carrying every tag: those for which no listed tag is missing. Values: the tags.
QString everyTagText(int tagCount)
{
    // One SELECT for each tag, joined by UNION, which drops duplicates: {Bills, Bills} asks for
    // Bills once though two values are bound. With {Bills, Taxes}, document 11 has no tag missing
    // and stays, while document 10 lacks Taxes and falls out. A count of zero would leave the
    // inner parentheses empty, so referenceRows() returns before that.
    QStringList listed(tagCount, QStringLiteral("SELECT ? AS tag"));
    return QStringLiteral("SELECT date, description, fname, location, link FROM scans s WHERE NOT EXISTS "
                          "(SELECT 1 FROM (%1) w WHERE NOT EXISTS "
                          "(SELECT 1 FROM tagged t WHERE t.scan = s.link AND t.tag = w.tag))")
        .arg(listed.join(QStringLiteral(" UNION ")));
}

// Documents carrying none of the tags. Values: the tags.
QString noTagText(int tagCount)
{
    // The outer SELECT goes over scans, so the tagged row of the missing document 99 cannot bring
    // in a row, and documents without tags count as matches. NOT IN relies on scan not being NULL
    // in tagged; a NULL there could empty the whole answer.
    QStringList marks(tagCount, QStringLiteral("?"));
    return QStringLiteral("SELECT date, description, fname, location, link FROM scans "
                          "WHERE link NOT IN (SELECT scan FROM tagged WHERE tag IN (%1))")
        .arg(marks.join(QLatin1Char(',')));
}

// The search statement as first written, or a plain statement of the same for the other ways of
// matching, run bare.
QStringList referenceRows(Database &db, const Filter &filter)
{
    // A search without tags is expected to find nothing in every way of matching, None included,
    // although "none of no tags" could be read as every document.
    if (filter.tags.isEmpty())
        return {};
    // Values are bound by position: first the tags in the order listed, repeats included, then the
    // two ends of the range. The range is appended behind the tag conditions, so this order must
    // stay in step with the texts.
    QVariantList values;
    for (const TagId tag : filter.tags)
        values << tag;
    if (filter.dates)
        values << dateNumber(filter.dates->from) << dateNumber(filter.dates->to);
    const int count = static_cast<int>(filter.tags.size());
    // Begins with AND because everyTagText() and noTagText() both end inside their WHERE clause. A
    // NULL date satisfies neither comparison, so undated documents drop out as soon as a range is
    // given.
    const QString range = filter.dates ? QStringLiteral(" AND date >= ? AND date <= ?") : QString();
    // The link settles the order of documents with the same date. Documents 13 and 9 share 1 March
    // 2020 and must come back as 9, then 13; without the link their order would be left to the
    // database.
    const QString order = QStringLiteral(" ORDER BY date, link");
    QString text;
    switch (filter.match) {
    case TagMatch::Any:
        // This way of matching uses the program's own statement text, which brings its own range
        // and order; the other two are put together here so that they do not depend on the code
        // being tested.
        text = sql::searchText(count, filter.dates.has_value());
        break;
    case TagMatch::All:
        text = everyTagText(count) + range + order;
        break;
    case TagMatch::None:
        text = noTagText(count) + range + order;
        break;
    }
    QSqlQuery query = db.prepare(text, values);
    QStringList rows;
    while (query.next()) {
        // The columns are read by position, in the order all the statements select them: date,
        // description, fname, location, link. A NULL date becomes an invalid QDate, which rowOf()
        // writes as "undated".
        const QVariant date = query.value(0);
        rows << rowOf(Document{query.value(4).toInt(), date.isNull() ? QDate() : dateFromNumber(date.toLongLong()),
                               query.value(1).toString(), query.value(2).toString(), query.value(3).toString()});
    }
    return rows;
}

// Compares every filter's rows with the statement's; the first that differs fails the test.
bool sameAsReference(Archive &archive, const char *when)
{
    // The expected rows are asked for afresh for each filter, so they follow whatever the database
    // holds now, and callers need not say what a change should have done. The answer is a bool
    // because a QVERIFY in here would leave only this helper; the caller checks it and stops its
    // own test.
    for (const Filter &filter : filters()) {
        const QStringList expected = referenceRows(archive.database(), filter);
        // The vector comes first, so after a change the first search to meet it is search() with
        // the first filter, and find() follows on the same state.
        for (const bool lazily : {false, true}) {
            const QStringList found = lazily ? rowsOf(archive.find(filter.tags, filter.dates, filter.match))
                                             : rowsOf(archive.search(filter.tags, filter.dates, filter.match));
            if (found != expected) {
                // The caller's QVERIFY would show no more than a false value, so the filter, the
                // moment and both row lists are printed here.
                qWarning("%s, %s%s:\n  found    %s\n  expected %s", when, qPrintable(filter.name),
                         lazily ? " (read when asked)" : "", qPrintable(found.join(QStringLiteral("; "))),
                         qPrintable(expected.join(QStringLiteral("; "))));
                return false;
            }
        }
    }
    return true;
}

// Starts without permits, so a reading that runs holdReading() stands still until a test releases
// it. Releases and held readings must pair up: a permit left over would let a later test's reading
// through when it should be held.
QSemaphore g_readingGate;

void holdReading()
{
    // The tests go on searching while this blocks, which works because the index is read on
    // another thread than the test's.
    g_readingGate.acquire();
}

// Atomic because the hook adds to it from the reading's thread while the test's thread resets and
// reads it.
std::atomic<int> g_readings{0};

void countReading()
{
    ++g_readings;
}

// Another tool on the same file, which writes no log.
void plainSql(const QString &dataFolder, const QStringList &statements)
{
    // A connection of its own, apart from any Archive, so an open archive gets no word of these
    // writes from this program's code and has to find them in the database. It lasts for this
    // call; the statements run in the order given.
    Database db;
    db.open(QDir(dataFolder).filePath(QStringLiteral("db.mdb")));
    for (const QString &statement : statements)
        db.execute(statement, {});
}

// Writes just a PDF's header line and end marker. The folder must exist already, as QFile creates
// none; a failed open or a short write gives false.
bool writePdf(const QString &path)
{
    QFile file(path);
    const QByteArray bytes("%PDF-1.4\n%%EOF\n");
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// Lets a Filter travel through the test data table, which stores its cells as QVariant. The macro
// has to stand outside any namespace.
Q_DECLARE_METATYPE(Filter)

class tst_Index : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around each data row and not just around each function, so
    // every row starts from a fresh archive and may change it freely.
    void init();
    void cleanup();

    void sameRowsAsTheStatement_data();
    void sameRowsAsTheStatement();
    void followsChanges_data();
    void followsChanges();
    void readsAnewWhenTheLogIsPrunedPastIt();
    void followsAnotherToolsWrite_data();
    void followsAnotherToolsWrite();
    void readsAnewWithoutTheTriggers();
    void followsFromAnEmptyLog();
    void readsAnewWhenTheLogIsEmptied();
    void logKeepsTheNewestChanges();
    void datesItCannotHoldLeaveItToTheStatements();
    void datesItCannotHoldLaterLeaveItToTheStatements();
    void resultReadsRowsInAnyOrder_data();
    void resultReadsRowsInAnyOrder();
    void resultRowDeletedAfterTheSearchIsGone_data();
    void resultRowDeletedAfterTheSearchIsGone();

private:
    // The archive's data folder, inside m_dir; db.mdb and scanned_files lie in it.
    QString m_data;
    // A PDF outside the archive, for the tests that file or replace a document.
    QString m_pdf;
    // Owns the folder on disk that both paths point into; resetting it deletes everything in it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_Index::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_data = m_dir->filePath(QStringLiteral("data"));
    // The test that adopts a PDF writes its file into this folder and does not create it itself.
    QDir().mkpath(m_data + QStringLiteral("/scanned_files/0120"));
    QVERIFY(Archive::create(m_data, QCoreApplication::applicationDirPath() + QStringLiteral("/dbm.mdb")));
    m_pdf = m_dir->filePath(QStringLiteral("source.pdf"));
    QVERIFY(writePdf(m_pdf));
    Database db;
    db.open(QDir(m_data).filePath(QStringLiteral("db.mdb")));
    // All fixture rows go in under one transaction, ended by the commit() below, before a test
    // opens the archive.
    Database::Transaction transaction(db);
    // Unlisted is left out of this list, which is what makes it a tag that documents carry without
    // a row in tags.
    for (const auto &[link, name] :
         {std::pair{Bills, "Bills"}, {Taxes, "Taxes"}, {Spare, "Spare"}, {Bank, "Bank"}, {Filler, "Filler"}})
        db.execute(sql::insertFoldedTag, {link, QString::fromLatin1(name), foldedName(QString::fromLatin1(name))});
    // Writes one row in scans and one in tagged for each list entry, so {Taxes, Taxes} gives a
    // pair stored twice. No date is stored as NULL. The folder follows from the link: 9 gives
    // "0109", 16 gives "0116". No PDF is written for these rows.
    const auto document = [&](qint32 link, std::optional<QDate> date, QList<TagId> tags) {
        db.execute(sql::insertScan, {link, QStringLiteral("O'Brien %1").arg(link),
                                     date ? QVariant(dateNumber(*date)) : QVariant(), QStringLiteral("f%1.pdf").arg(link),
                                     QStringLiteral("01%1").arg(link % 30, 2, 10, QLatin1Char('0'))});
        for (const TagId tag : tags)
            db.execute(sql::insertTagged, {link, tag});
    };
    document(10, from, {Bills});
    document(11, from, {Bills, Taxes});
    document(12, to, {Taxes, Taxes});
    document(13, QDate(2020, 3, 1), {Bank});
    // Inserted after 13 with the same date but a smaller link, so rows returned in the order of
    // insertion would be wrong.
    document(9, QDate(2020, 3, 1), {Bills, Bank});
    document(14, from.addDays(-1), {Bills});
    document(15, to.addDays(1), {Taxes});
    document(16, std::nullopt, {Bills});
    document(17, std::nullopt, {Taxes, Bank});
    document(18, QDate(2020, 2, 2), {Unlisted});
    // Links 1000 to 1199, four days apart from 1 March 2019 to 5 May 2021, except for i = 0, 50,
    // 100 and 150, which are undated. The range from 1 January to 30 June 2020 takes in i = 77 to
    // 121 without 100, so 44 of them. Every seventh, 29 in all, carries Taxes too.
    for (qint32 i = 0; i < 200; ++i) {
        const std::optional<QDate> date =
            i % 50 == 0 ? std::nullopt : std::optional<QDate>(QDate(2019, 3, 1).addDays(4 * i));
        document(1000 + i, date, i % 7 == 0 ? QList<TagId>{Filler, Taxes} : QList<TagId>{Filler});
    }
    // A tagged row of a document that is gone.
    db.execute(sql::insertTagged, {99, Bills});
    // 2000 lies above the highest link used here, 1199.
    db.execute(sql::advanceCounter, {2000});
    transaction.commit();
}

void tst_Index::cleanup()
{
    // The hook belongs to the whole program and not to one archive, so leaving it set would hold
    // or count the readings of the next test. This runs after a failed check as well.
    Archive::setIndexHook(nullptr);
    m_dir.reset();
}

void tst_Index::sameRowsAsTheStatement_data()
{
    QTest::addColumn<bool>("fromIndex");
    QTest::addColumn<Filter>("filter");
    // Two states times 66 filters make 132 rows, each with an archive of its own.
    for (const bool fromIndex : {false, true}) {
        for (const Filter &filter : filters())
            QTest::addRow("%s, %s", fromIndex ? "index" : "before the index is read", qPrintable(filter.name))
                << fromIndex << filter;
    }
}

void tst_Index::sameRowsAsTheStatement()
{
    QFETCH(bool, fromIndex);
    QFETCH(Filter, filter);
    // Must be set before the archive is opened, since opening it starts the reading that the hook
    // is to catch.
    Archive::setIndexHook(holdReading);
    auto archive = Archive::open(m_data);
    bool held = true;
    // Declared after the archive and therefore run before the archive is destroyed, also when a
    // check fails halfway. The archive waits for its reading when it ends, so a reading still held
    // then would hang the test.
    const auto release = qScopeGuard([&] {
        if (held)
            g_readingGate.release();
    });
    if (fromIndex) {
        g_readingGate.release();
        // Keeps the guard from releasing a second time, which would leave a permit behind for the
        // next row.
        held = false;
        QVERIFY(archive->waitForSearchIndex());
    }
    // While the reading is held, the two searches below have to be answered by the statements;
    // once waitForSearchIndex() has returned true, the index is there to answer them.
    const QStringList expected = referenceRows(archive->database(), filter);
    QCOMPARE(rowsOf(archive->search(filter.tags, filter.dates, filter.match)), expected);
    QCOMPARE(rowsOf(archive->find(filter.tags, filter.dates, filter.match)), expected);
}

using Change = std::function<void(Archive &actor, const QString &data, const QString &pdf)>;
// Lets a function travel in the test data table, so that each row can bring its own change.
Q_DECLARE_METATYPE(Change)

void tst_Index::followsChanges_data()
{
    QTest::addColumn<bool>("anotherProgram");
    QTest::addColumn<Change>("change");

    // Eight changes, each run by this program and by another one, make 16 rows. A QVERIFY that
    // fails inside a change marks the test as failed but returns only from that change, so
    // followsChanges() still goes on to its next step.
    const QList<std::pair<const char *, Change>> changes{
        {"a document filed on a shared date",
         [](Archive &actor, const QString &, const QString &pdf) {
             // Documents 10 and 11 already have this date, so the new row must take its place
             // among equals by its link.
             QVERIFY(actor.fileDocument(DocumentDraft{from, QStringLiteral("New"), {Bills, Bank}, pdf}));
         }},
        {"a PDF adopted",
         [](Archive &actor, const QString &data, const QString &) {
             const QString stored = data + QStringLiteral("/scanned_files/0120/found.pdf");
             QVERIFY(writePdf(stored));
             // The draft names no PDF, because the file to adopt is already at its place in the
             // archive.
             QVERIFY(actor.adoptPdf(stored, DocumentDraft{to, QStringLiteral("Found"), {Taxes}, {}}));
         }},
        {"a date and the tags changed",
         [](Archive &actor, const QString &, const QString &) {
             // Document 11 leaves Bills and Taxes for Bank and moves from the first day of the
             // range to the last, so it has to vanish from its old places as well as appear in the
             // new one.
             QVERIFY(actor.updateDocument(11, DocumentDraft{to, QStringLiteral("Moved"), {Bank}, {}}));
         }},
        {"an undated document dated, its PDF replaced",
         [](Archive &actor, const QString &data, const QString &pdf) {
             // The fixture stores no files, so the PDF to be replaced is put in place first, at
             // the folder and name that link 16 gave its row.
             QDir().mkpath(data + QStringLiteral("/scanned_files/0116"));
             QVERIFY(writePdf(data + QStringLiteral("/scanned_files/0116/f16.pdf")));
             QVERIFY(actor.updateDocument(16, DocumentDraft{from.addDays(3), QStringLiteral("Dated"), {Taxes}, pdf}));
         }},
        {"a document deleted",
         [](Archive &actor, const QString &, const QString &) { QVERIFY(actor.deleteDocument(9)); }},
        {"a tag deleted", [](Archive &actor, const QString &, const QString &) { QVERIFY(actor.deleteTag(Spare)); }},
        {"a tag renamed", [](Archive &actor, const QString &, const QString &) {
             // The rows compared hold no tag names, so a rename must leave every result as it was.
             QVERIFY(actor.renameTag(Bank, QStringLiteral("Banking")));
         }},
        // Another tool's tag of the same name, then a Filora program merges it into the older one.
        {"a tag merged",
         [](Archive &actor, const QString &data, const QString &) {
             plainSql(data, {QStringLiteral("INSERT INTO tags (link, Description) VALUES (50, 'BILLS')"),
                             QStringLiteral("INSERT INTO tagged (scan, tag) VALUES (13, 50)")});
             // The name asked for has nothing to do with the duplicate. Tag 50 is in none of the
             // filters, so document 13 turns up under Bills only once the merge has moved it to
             // tag 1.
             QVERIFY(actor.findOrAddTag(QStringLiteral("Other")));
         }},
    };
    for (const bool another : {false, true}) {
        for (const auto &[name, change] : changes)
            QTest::addRow("%s, %s", another ? "another program" : "this program", name) << another << change;
    }
}

void tst_Index::followsChanges()
{
    QFETCH(bool, anotherProgram);
    QFETCH(Change, change);
    auto archive = Archive::open(m_data);
    QVERIFY(archive->waitForSearchIndex());
    QVERIFY(sameAsReference(*archive, "before"));
    // Opened after the first archive's index is read and checked, so what this one writes is new
    // to that index.
    std::unique_ptr<Archive> other = anotherProgram ? Archive::open(m_data) : nullptr;
    Archive &actor = anotherProgram ? *other : *archive;
    change(actor, m_data, m_pdf);
    QVERIFY(sameAsReference(*archive, "after the change"));
    // A second change on top of the first, and a search between each.
    QVERIFY(actor.fileDocument(DocumentDraft{to, QStringLiteral("Last"), {Bills, Taxes}, m_pdf}));
    QVERIFY(sameAsReference(*archive, "after a second change"));
    // Should the change have led to a new reading, this waits for it, so that the last comparison
    // is made with an index in place.
    QVERIFY(archive->waitForSearchIndex());
    QVERIFY(sameAsReference(*archive, "from the index"));
}

void tst_Index::readsAnewWhenTheLogIsPrunedPastIt()
{
    auto archive = Archive::open(m_data);
    QVERIFY(archive->waitForSearchIndex());
    QVERIFY(sameAsReference(*archive, "before"));
    {
        auto other = Archive::open(m_data);
        // This is the change whose entries are pruned away below. An index that applied just the
        // entry left over would keep document 10 under Bills on its old date.
        QVERIFY(other->updateDocument(10, DocumentDraft{to, QStringLiteral("Moved"), {Taxes}, {}}));
        QVERIFY(other->fileDocument(DocumentDraft{from, QStringLiteral("New"), {Bills}, m_pdf}));
    }
    // Only the newest entry is left: the index cannot know of the first change from the log.
    plainSql(m_data, {QStringLiteral("DELETE FROM changes WHERE seq < (SELECT max(seq) FROM changes)")});
    // Searched at once, without waiting: the rows must be right even while the index is out of
    // date.
    QVERIFY(sameAsReference(*archive, "the log pruned"));
    QVERIFY(archive->waitForSearchIndex());
    QVERIFY(sameAsReference(*archive, "read anew"));
}

void tst_Index::followsAnotherToolsWrite_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<bool>("filoraBefore");
    QTest::addColumn<bool>("filoraAfter");

    // Each write leaves its mark in a different way. Moving tag 1 to tag 2, for instance, gives
    // document 11 the same pair twice, and deleting document 11 from scans leaves its tagged rows
    // pointing at nothing.
    const QList<std::pair<const char *, QStringList>> writes{
        {"a document inserted",
         {QStringLiteral("INSERT INTO scans (link, description, date, fname, location) "
                         "VALUES (500, 'Plain', 43831, 'p.pdf', '0120')"),
          QStringLiteral("INSERT INTO tagged (scan, tag) VALUES (500, 1), (500, 4)")}},
        {"a date taken away", {QStringLiteral("UPDATE scans SET date = NULL WHERE link = 13")}},
        {"a document deleted, its tags left", {QStringLiteral("DELETE FROM scans WHERE link = 11")}},
        {"a tag taken off", {QStringLiteral("DELETE FROM tagged WHERE scan = 11 AND tag = 2")}},
        {"a tag's documents moved to another", {QStringLiteral("UPDATE tagged SET tag = 2 WHERE tag = 1")}},
        {"a document given another link",
         {QStringLiteral("UPDATE scans SET link = 600 WHERE link = 10"),
          QStringLiteral("UPDATE tagged SET scan = 600 WHERE scan = 10")}},
        {"a tag deleted with its rows",
         {QStringLiteral("DELETE FROM tagged WHERE tag = 4"), QStringLiteral("DELETE FROM tags WHERE link = 4")}},
    };
    // Seven writes in three settings make 21 rows: alone, before a program's write, and between
    // two of them. The mixed ones show that the tool's entries are not lost among those of a
    // program.
    for (const auto &[name, statements] : writes) {
        QTest::addRow("%s", name) << statements << false << false;
        QTest::addRow("%s, then a Filora program's", name) << statements << false << true;
        QTest::addRow("%s between a Filora program's", name) << statements << true << true;
    }
}

void tst_Index::followsAnotherToolsWrite()
{
    QFETCH(QStringList, statements);
    QFETCH(bool, filoraBefore);
    QFETCH(bool, filoraAfter);
    // Reset and hooked before either archive is opened, so that both first readings are counted.
    g_readings = 0;
    Archive::setIndexHook(countReading);
    auto archive = Archive::open(m_data);
    auto other = Archive::open(m_data);
    QVERIFY(archive->waitForSearchIndex());
    QVERIFY(other->waitForSearchIndex());
    QVERIFY(sameAsReference(*archive, "before"));
    if (filoraBefore)
        QVERIFY(other->updateDocument(12, DocumentDraft{from, QStringLiteral("Earlier"), {Bank, Bills}, {}}));
    plainSql(m_data, statements);
    // The log holds every write, so the next search sees the tool's as well as the program's.
    if (filoraAfter)
        QVERIFY(other->fileDocument(DocumentDraft{to, QStringLiteral("Later"), {Bills, Taxes}, m_pdf}));
    QVERIFY(sameAsReference(*archive, "after the tool's write"));
    // Followed, not read anew.
    QCOMPARE(g_readings.load(), 2);
}

void tst_Index::followsFromAnEmptyLog()
{
    // Emptied before the archive is opened, so the index is read with no entry to mark where it
    // stands, and must still notice the first one that comes later.
    plainSql(m_data, {QStringLiteral("DELETE FROM changes")});
    g_readings = 0;
    Archive::setIndexHook(countReading);
    auto archive = Archive::open(m_data);
    QVERIFY(archive->waitForSearchIndex());
    QVERIFY(sameAsReference(*archive, "before"));
    QVERIFY(archive->updateDocument(12, DocumentDraft{from, QStringLiteral("Moved"), {Bank}, {}}));
    QVERIFY(sameAsReference(*archive, "after this program's write"));
    plainSql(m_data, {QStringLiteral("DELETE FROM tagged WHERE scan = 10")});
    QVERIFY(sameAsReference(*archive, "after the tool's write"));
    // The single reading on opening; both writes were taken from the log.
    QCOMPARE(g_readings.load(), 1);
}

void tst_Index::readsAnewWhenTheLogIsEmptied()
{
    auto archive = Archive::open(m_data);
    QVERIFY(archive->waitForSearchIndex());
    QVERIFY(sameAsReference(*archive, "before"));
    // Written and then every entry gone before the next search.
    plainSql(m_data, {QStringLiteral("UPDATE scans SET date = NULL WHERE link = 13"), QStringLiteral("DELETE FROM changes")});
    QVERIFY(sameAsReference(*archive, "the log emptied"));
    QVERIFY(archive->waitForSearchIndex());
    QVERIFY(sameAsReference(*archive, "read anew"));
}

void tst_Index::readsAnewWithoutTheTriggers()
{
    auto archive = Archive::open(m_data);
    QVERIFY(archive->waitForSearchIndex());
    QVERIFY(sameAsReference(*archive, "before"));
    // Without this trigger, the date taken from document 13 leaves no entry, so the log alone
    // cannot show that anything changed.
    plainSql(m_data, {QStringLiteral("DROP TRIGGER scans_updated_logged"),
                      QStringLiteral("UPDATE scans SET date = NULL WHERE link = 13")});
    QVERIFY(sameAsReference(*archive, "a trigger dropped, then a write"));
    QVERIFY(archive->waitForSearchIndex());
    QVERIFY(sameAsReference(*archive, "read anew"));
    // This program's own writes leave no trace either now.
    QVERIFY(archive->updateDocument(12, DocumentDraft{QDate(2019, 1, 1), QStringLiteral("Moved"), {Bank}, {}}));
    QVERIFY(sameAsReference(*archive, "after this program's write"));
    QVERIFY(archive->waitForSearchIndex());
    QVERIFY(sameAsReference(*archive, "read anew again"));
}

void tst_Index::logKeepsTheNewestChanges()
{
    // Puts 10005 entries straight into the log, more than the 10000 found in it once the archive
    // is open.
    plainSql(m_data, {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10005) "
                                     "INSERT INTO changes (link, kind) SELECT 10, 'scan' FROM n")});
    auto archive = Archive::open(m_data);
    const QString reachText = QStringLiteral("SELECT min(seq), max(seq), count(*) FROM changes");
    qint64 before = 0;
    {
        QSqlQuery reach = archive->database().prepare(reachText, {});
        QVERIFY(reach.next());
        // The newest number before the deletion; the checks below count from it.
        before = reach.value(1).toLongLong();
        QCOMPARE(reach.value(2).toLongLong(), qint64(10000));
    }
    // The document's row and its two tags.
    QVERIFY(archive->deleteDocument(9));
    QSqlQuery reach = archive->database().prepare(reachText, {});
    QVERIFY(reach.next());
    QCOMPARE(reach.value(1).toLongLong(), before + 3);
    // 10000 entries in an unbroken row end at the newest number and begin 9999 below it, so the
    // three new entries have pushed out the three oldest.
    QCOMPARE(reach.value(0).toLongLong(), before + 3 - 9999);
    QCOMPARE(reach.value(2).toLongLong(), qint64(10000));
    // Taking a tag off is logged under the document's link with the kind 'scan', just as the
    // document's own row is, so all three entries look alike.
    QSqlQuery last = archive->database().prepare(QStringLiteral("SELECT link, kind FROM changes WHERE seq > ?"), {before});
    for (int entry = 0; entry < 3; ++entry) {
        QVERIFY(last.next());
        QCOMPARE(last.value(0).toInt(), 9);
        QCOMPARE(last.value(1).toString(), QStringLiteral("scan"));
    }
    QVERIFY(!last.next());
}

void tst_Index::datesItCannotHoldLeaveItToTheStatements()
{
    // A text and a fraction in place of a whole number, both written before the index is first
    // read.
    plainSql(m_data, {QStringLiteral("UPDATE scans SET date = 'soon' WHERE link = 13"),
                      QStringLiteral("UPDATE scans SET date = 43831.5 WHERE link = 9")});
    auto archive = Archive::open(m_data);
    // False tells that there is no index to wait for, yet searches go on being answered.
    QVERIFY(!archive->waitForSearchIndex());
    QVERIFY(sameAsReference(*archive, "by the statements"));
}

void tst_Index::datesItCannotHoldLaterLeaveItToTheStatements()
{
    auto archive = Archive::open(m_data);
    QVERIFY(archive->waitForSearchIndex());
    QVERIFY(sameAsReference(*archive, "before"));
    // Here the index is already in use when the unfit date arrives, so it has to be given up in
    // the middle of the archive's life.
    plainSql(m_data, {QStringLiteral("UPDATE scans SET date = 'soon' WHERE link = 13")});
    QVERIFY(sameAsReference(*archive, "after the change"));
    QVERIFY(!archive->waitForSearchIndex());
    QVERIFY(sameAsReference(*archive, "by the statements"));
}

// Whether the search index answers, or the statements while the index is held back.
void addIndexedColumn()
{
    // Shared by the two tests of the result, so that both run once with each source of rows.
    QTest::addColumn<bool>("indexed");
    QTest::newRow("from the index") << true;
    QTest::newRow("by the statements") << false;
}

void tst_Index::resultReadsRowsInAnyOrder_data()
{
    addIndexedColumn();
}

void tst_Index::resultReadsRowsInAnyOrder()
{
    QFETCH(bool, indexed);
    // More pages than the result keeps, so that pages are read again after they were let go.
    plainSql(m_data, {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 3000 UNION ALL SELECT i + 1 FROM n "
                                     "WHERE i < 3799) INSERT INTO scans (link, description, date, fname, location) "
                                     "SELECT i, 'Many ' || i, 43000 + i % 97, 'm' || i || '.pdf', '0120' FROM n"),
                      QStringLiteral("INSERT INTO tagged (scan, tag) SELECT link, 5 FROM scans WHERE link >= 3000")});
    if (!indexed)
        Archive::setIndexHook(holdReading);
    auto archive = Archive::open(m_data);
    // Before the archive ends, which waits for its reading.
    const auto letReadingGo = qScopeGuard([indexed] {
        if (!indexed)
            g_readingGate.release();
    });
    if (indexed)
        QVERIFY(archive->waitForSearchIndex());
    // Matches 1003 rows: 200 Filler documents of the fixture, the 800 added above and the three
    // that carry Bank. The added dates repeat after 97, so eight or nine of those documents share
    // a date and the link decides among them.
    const Filter filter{QStringLiteral("many rows"), {Filler, Bank}, std::nullopt};
    const QStringList expected = referenceRows(archive->database(), filter);
    // The way of matching is left to the default of find(), which has to agree with the Any that
    // the filter carries into referenceRows().
    const SearchResult result = archive->find(filter.tags, filter.dates);
    QCOMPARE(result.count(), int(expected.size()));
    // Guards the test itself: with larger or more pages kept, the walk below might not make the
    // result let go of a page, and reading one again would go untried.
    QVERIFY(result.count() > int(SearchResult::pageSize * (SearchResult::keptPages + 2)));
    const int last = result.count() - 1;
    QStringList visited;
    // The last page first, then the first, a jump into the middle, then every row backwards.
    QList<int> rows{last, last - 1, 0, 1, last / 2, last / 2 - 1};
    for (int row = last; row >= 0; --row)
        rows << row;
    for (const int row : rows) {
        QCOMPARE(rowAt(result, row), expected.at(row));
        // idAt() and rowOf() must undo each other at each position, whichever page was read last.
        QCOMPARE(result.rowOf(result.idAt(row)), std::optional<int>(row));
    }
    QCOMPARE(rowsOf(result), expected);
    // The tag number 7 serves here as a document id that no document has.
    QCOMPARE(result.rowOf(Unlisted), std::nullopt);
}

void tst_Index::resultRowDeletedAfterTheSearchIsGone_data()
{
    addIndexedColumn();
}

void tst_Index::resultRowDeletedAfterTheSearchIsGone()
{
    QFETCH(bool, indexed);
    if (!indexed)
        Archive::setIndexHook(holdReading);
    auto archive = Archive::open(m_data);
    // Before the archive ends, which waits for its reading.
    const auto letReadingGo = qScopeGuard([indexed] {
        if (!indexed)
            g_readingGate.release();
    });
    if (indexed)
        QVERIFY(archive->waitForSearchIndex());
    const Filter filter{QStringLiteral("a tag on most documents"), {Filler}, std::nullopt};
    // Not const, since the row of the deleted document is replaced further down.
    QStringList expected = referenceRows(archive->database(), filter);
    const SearchResult result = archive->find(filter.tags, filter.dates);
    QCOMPARE(result.count(), int(expected.size()));
    // The first page is read before the delete, the last after it.
    QCOMPARE(rowAt(result, 0), expected.first());
    const int last = result.count() - 1;
    // Asking for the id must not read the row itself, or the row would still be there after the
    // delete. The row must also lie outside the first page, which holds as long as a page has
    // fewer than the 200 rows found here.
    const DocumentId gone = result.idAt(last);
    plainSql(m_data, {QStringLiteral("DELETE FROM scans WHERE link = %1").arg(gone)});
    // Only rows read after the delete miss it.
    expected[last] = QStringLiteral("gone");
    QCOMPARE(rowsOf(result), expected);
    // The result keeps its ids and positions as they were at the search, so a deleted document
    // still has its row and only its contents are missing.
    QCOMPARE(result.idAt(last), gone);
    QCOMPARE(result.rowOf(gone), std::optional<int>(last));
    // Asks the database and not the result, to show that the document is really gone there.
    const Outcome<Document> stored = archive->storedDocument(gone);
    QVERIFY(!stored);
    QCOMPARE(stored.problem().kind, Problem::Kind::NotFound);
}

// Makes an application object without a graphical interface, which init() needs to find the folder
// the program lies in.
QTEST_GUILESS_MAIN(tst_Index)
#include "tst_index.moc"
