// The search's own statements return exactly the rows of the statement as first written: the
// same documents, once each, in the same order, whichever side leads; on SQLite and on the test's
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

const QDate from(2020, 1, 1);
const QDate to(2020, 6, 30);

enum Tag : qint32 { A = 1, B = 2, C = 3, Unused = 4 };

QList<qint32> linksOf(QSqlQuery query)
{
    QList<qint32> links;
    while (query.next())
        links << query.value(4).toInt();
    return links;
}

QVariantList valuesOf(const QList<qint32> &tags, std::optional<SearchDates> dates, bool datesFirst = false)
{
    QVariantList values;
    if (dates && datesFirst)
        values << dates->from << dates->to;
    for (const qint32 tag : tags)
        values << tag;
    if (dates && !datesFirst)
        values << dates->from << dates->to;
    return values;
}

} // namespace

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

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Database> m_db;
};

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
    document(14, from.addDays(-1), {A});
    document(15, to.addDays(1), {B});
    document(16, std::nullopt, {A});
}

void tst_Search::cleanup()
{
    m_db.reset();
    m_dir.reset();
}

void tst_Search::sameRowsAsSpecified_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QList<qint32>>("tags");
    QTest::addColumn<bool>("withDates");
    QTest::addColumn<QDate>("rangeFrom");
    QTest::addColumn<QList<qint32>>("expected");

    for (const Engine engine : engines()) {
        QTest::newRow(engineRow(engine, "one tag, both ends of the range"))
            << engine << QList<qint32>{A} << true << from << QList<qint32>{10, 11, 9};
        QTest::newRow(engineRow(engine, "shared tags give each document once"))
            << engine << QList<qint32>{A, B} << true << from << QList<qint32>{10, 11, 9, 12};
        QTest::newRow(engineRow(engine, "a pair stored twice gives its document once"))
            << engine << QList<qint32>{B} << true << from << QList<qint32>{11, 12};
        QTest::newRow(engineRow(engine, "tags in any order, same date by link"))
            << engine << QList<qint32>{C, A} << true << from << QList<qint32>{10, 11, 9, 13};
        QTest::newRow(engineRow(engine, "All Dates, undated first"))
            << engine << QList<qint32>{A} << false << from << QList<qint32>{16, 14, 10, 11, 9};
        QTest::newRow(engineRow(engine, "All Dates, shared tags"))
            << engine << QList<qint32>{A, B, C} << false << from << QList<qint32>{16, 14, 10, 11, 9, 13, 12, 15};
        QTest::newRow(engineRow(engine, "a tag no document carries"))
            << engine << QList<qint32>{Unused} << true << from << QList<qint32>{};
        QTest::newRow(engineRow(engine, "from after to"))
            << engine << QList<qint32>{A, B} << true << to.addDays(1) << QList<qint32>{};
    }
}

void tst_Search::sameRowsAsSpecified()
{
    QFETCH(Engine, engine);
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
    if (engine == Engine::SQLite)
        QCOMPARE(linksOf(db.prepare(sql::searchText(count, withDates), valuesOf(tags, dates))), expected);
    QCOMPARE(linksOf(db.prepare(sql::searchByTagsText(engine, count, withDates), valuesOf(tags, dates))), expected);
    if (withDates)
        QCOMPARE(linksOf(db.prepare(sql::searchByDatesText(engine, count), valuesOf(tags, dates, true))), expected);

    QList<qint32> found;
    for (const FoundScan &scan : searchScans(db, tags, dates)) {
        found << scan.link;
        QCOMPARE(scan.description, QStringLiteral("O'Brien %1").arg(scan.link));
    }
    QCOMPARE(found, expected);
}

QTEST_GUILESS_MAIN(tst_Search)
#include "tst_search.moc"
