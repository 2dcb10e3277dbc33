// The search's own statements return exactly the rows of the statement as first written: the
// same documents, once each, in the same order, whichever side leads; and, for documents carrying
// every tag or none of them, the documents of the fixture that do; on SQLite and on the test's
// PostgreSQL server alike, undated documents first on both.
#include "core/DateNumber.h"
#include "store/Catalogue.h"
#include "store/Database.h"
#include "store/ScanSearch.h"
#include "support/Engines.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace filora;
using namespace filora::test;

namespace {

// Both ends belong to the range: documents 10 and 11 lie on the first, document 12 on the second,
// and all three are expected in it.
const QDate from(2020, 1, 1);
const QDate to(2020, 6, 30);

// No document of fill() carries Unused, so it stands for a tag without any match.
enum Tag : qint32 { A = 1, B = 2, C = 3, Unused = 4 };

// Column 4 is the link, after date, description, file name and folder. The rows' order is kept, as
// the tests compare it too.
QList<qint32> linksOf(QSqlQuery query)
{
    QList<qint32> links;
    while (query.next())
        links << query.value(4).toInt();
    return links;
}

// Lists the values in the order of the statement's placeholders. With tags A and B, a match of All
// and dates, that is 1, 2, 2, from, to, the second 2 being the number of tags; with datesFirst it
// is from, to, 1, 2, 2.
QVariantList valuesOf(const QList<qint32> &tags, std::optional<SearchDates> dates, TagMatch match,
                      bool datesFirst = false)
{
    QVariantList values;
    if (dates && datesFirst)
        values << dates->from << dates->to;
    for (const qint32 tag : tags)
        values << tag;
    if (match == TagMatch::All)
        values << tags.size();
    if (dates && !datesFirst)
        values << dates->from << dates->to;
    return values;
}

} // namespace

// Lets Qt Test carry the match in a QVariant, as addColumn and QFETCH do.
Q_DECLARE_METATYPE(filora::TagMatch)

class tst_Search : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void sameRowsAsSpecified_data();
    void sameRowsAsSpecified();

private:
    // The documents every case searches, in a fresh database of the engine.
    void fill(Engine engine);

    // Declared before the database, so that it is destroyed after it: the SQLite file must be
    // closed before its folder goes. cleanup() keeps the same order.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Database> m_db;
};

// Called by the test and not by an init slot, because the engine comes from the row and may have
// to be skipped first.
void tst_Search::fill(Engine engine)
{
    m_dir = std::make_unique<QTemporaryDir>();
    QString problem;
    const QString database = freshDatabase(engine, m_dir->path(), &problem);
    if (database.isEmpty())
        qFatal("no fresh database: %s", qPrintable(problem));
    m_db = std::make_unique<Database>();
    if (engine == Engine::SQLite)
        m_db->open(database);
    else
        m_db->open(*ServerAddress::fromUri(database, &problem));
    Database &db = *m_db;
    // A document without a date gets a null QVariant. A tag given twice is inserted twice, which
    // is how document 12 gets its doubled pair.
    const auto document = [&](qint32 link, std::optional<QDate> date, QList<qint32> tags) {
        db.execute(sql::insertScan, {link, QStringLiteral("O'Brien %1").arg(link),
                                     date ? QVariant(dateNumber(*date)) : QVariant(), QStringLiteral("f%1.pdf").arg(link),
                                     QStringLiteral("0120")});
        for (const qint32 tag : tags)
            db.execute(sql::insertTagged, {link, tag});
    };
    document(10, from, {A});
    document(11, from, {A, B});
    document(12, to, {B, B}); // the same pair stored twice
    document(13, QDate(2020, 3, 1), {C});
    document(9, QDate(2020, 3, 1), {A, C}); // same date as 13, smaller link
    // Documents 14 and 15 lie one day outside the range, on 31 December 2019 and 1 July 2020, so
    // an end that is off by one day shows.
    document(14, from.addDays(-1), {A});
    document(15, to.addDays(1), {B});
    document(16, std::nullopt, {A});
}

void tst_Search::cleanup()
{
    m_db.reset();
    m_dir.reset();
}

// Expected links stand in the order of date, then link, undated first. For tag A over all dates
// that is 16 (no date), 14 (31 December), 10 and 11 (1 January), then 9 (1 March).
void tst_Search::sameRowsAsSpecified_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<TagMatch>("match");
    QTest::addColumn<QList<qint32>>("tags");
    QTest::addColumn<bool>("withDates");
    // Only the start varies, as the test ends each range at the same day; a start of 1 July makes
    // the range empty. Without dates the value goes unused.
    QTest::addColumn<QDate>("rangeFrom");
    QTest::addColumn<QList<qint32>>("expected");
    const TagMatch any = TagMatch::Any;
    const TagMatch all = TagMatch::All;
    const TagMatch none = TagMatch::None;

    for (const Engine engine : engines()) {
        QTest::newRow(engineRow(engine, "one tag, both ends of the range"))
            << engine << any << QList<qint32>{A} << true << from << QList<qint32>{10, 11, 9};
        QTest::newRow(engineRow(engine, "shared tags give each document once"))
            << engine << any << QList<qint32>{A, B} << true << from << QList<qint32>{10, 11, 9, 12};
        QTest::newRow(engineRow(engine, "a pair stored twice gives its document once"))
            << engine << any << QList<qint32>{B} << true << from << QList<qint32>{11, 12};
        QTest::newRow(engineRow(engine, "tags in any order, same date by link"))
            << engine << any << QList<qint32>{C, A} << true << from << QList<qint32>{10, 11, 9, 13};
        QTest::newRow(engineRow(engine, "All Dates, undated first"))
            << engine << any << QList<qint32>{A} << false << from << QList<qint32>{16, 14, 10, 11, 9};
        QTest::newRow(engineRow(engine, "All Dates, shared tags"))
            << engine << any << QList<qint32>{A, B, C} << false << from << QList<qint32>{16, 14, 10, 11, 9, 13, 12, 15};
        QTest::newRow(engineRow(engine, "a tag no document carries"))
            << engine << any << QList<qint32>{Unused} << true << from << QList<qint32>{};
        QTest::newRow(engineRow(engine, "from after to"))
            << engine << any << QList<qint32>{A, B} << true << to.addDays(1) << QList<qint32>{};
        QTest::newRow(engineRow(engine, "all: the one document with both"))
            << engine << all << QList<qint32>{A, B} << true << from << QList<qint32>{11};
        // Document 12 has two rows for B. Counting rows would give 2 where one tag is asked for
        // and lose the document, so different tags must be counted.
        QTest::newRow(engineRow(engine, "all: a pair stored twice counts once"))
            << engine << all << QList<qint32>{B} << true << from << QList<qint32>{11, 12};
        QTest::newRow(engineRow(engine, "all, All Dates"))
            << engine << all << QList<qint32>{C, A} << false << from << QList<qint32>{9};
        QTest::newRow(engineRow(engine, "all: with a tag no document carries"))
            << engine << all << QList<qint32>{A, Unused} << false << from << QList<qint32>{};
        QTest::newRow(engineRow(engine, "all: from after to"))
            << engine << all << QList<qint32>{A} << true << to.addDays(1) << QList<qint32>{};
        // Of the documents without A, 13 and 12 lie in the range and 15 lies a day after it. 13
        // leads, as 1 March comes before 30 June.
        QTest::newRow(engineRow(engine, "none: within the range"))
            << engine << none << QList<qint32>{A} << true << from << QList<qint32>{13, 12};
        QTest::newRow(engineRow(engine, "none, All Dates, undated first"))
            << engine << none << QList<qint32>{C} << false << from << QList<qint32>{16, 14, 10, 11, 12, 15};
        QTest::newRow(engineRow(engine, "none: of two tags"))
            << engine << none << QList<qint32>{A, B} << false << from << QList<qint32>{13};
        QTest::newRow(engineRow(engine, "none: a tag no document carries"))
            << engine << none << QList<qint32>{Unused} << true << from << QList<qint32>{10, 11, 9, 13, 12};
        QTest::newRow(engineRow(engine, "none: from after to"))
            << engine << none << QList<qint32>{C} << true << to.addDays(1) << QList<qint32>{};
    }
}

// Puts one search through each form of the statement that serves its match, then through
// searchScans(), and holds every result against the same list. A form that differs in rows,
// repeats or order fails on its own line.
void tst_Search::sameRowsAsSpecified()
{
    QFETCH(Engine, engine);
    QFETCH(TagMatch, match);
    QFETCH(QList<qint32>, tags);
    QFETCH(bool, withDates);
    QFETCH(QDate, rangeFrom);
    QFETCH(QList<qint32>, expected);
    FILORA_REQUIRE_ENGINE(engine);
    fill(engine);
    Database &db = *m_db;
    const int count = static_cast<int>(tags.size());
    const std::optional<SearchDates> dates =
        withDates ? std::optional<SearchDates>(SearchDates{dateNumber(rangeFrom), dateNumber(to)}) : std::nullopt;

    // The statement as first written speaks SQLite's order of NULL.
    if (match == TagMatch::Any && engine == Engine::SQLite)
        QCOMPARE(linksOf(db.prepare(sql::searchText(count, withDates), valuesOf(tags, dates, match))), expected);
    if (match != TagMatch::None)
        QCOMPARE(linksOf(db.prepare(sql::searchByTagsText(engine, count, withDates, match),
                                    valuesOf(tags, dates, match))),
                 expected);
    // The final true puts the dates before the tags, as this statement's placeholders ask for them
    // first.
    QCOMPARE(linksOf(db.prepare(sql::searchByDatesText(engine, count, match, withDates),
                                valuesOf(tags, dates, match, true))),
             expected);

    QList<qint32> found;
    for (const FoundScan &scan : searchScans(db, tags, dates, match)) {
        found << scan.link;
        // The description holds the document's own link and an apostrophe, so a value taken from
        // another row or changed on the way is noticed.
        QCOMPARE(scan.description, QStringLiteral("O'Brien %1").arg(scan.link));
    }
    QCOMPARE(found, expected);
}

QTEST_GUILESS_MAIN(tst_Search)
#include "tst_search.moc"
