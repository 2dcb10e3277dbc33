// The search's own statements return exactly the rows of the statement as first written: the
// same documents, once each, in the same order, whichever side leads; and, for documents carrying
// every tag or none of them, the documents of the fixture that do.
#include "core/DateNumber.h"
#include "store/Catalogue.h"
#include "store/Database.h"
#include "store/ScanSearch.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace filora;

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

Q_DECLARE_METATYPE(filora::TagMatch)

class tst_Search : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void sameRowsAsSpecified_data();
    void sameRowsAsSpecified();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Database> m_db;
};

void tst_Search::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    const QString path = m_dir->filePath(QStringLiteral("db.mdb"));
    if (!QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/dbm.mdb"), path))
        qFatal("no template database beside the test");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    m_db = std::make_unique<Database>();
    m_db->open(path);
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
    QTest::addColumn<TagMatch>("match");
    QTest::addColumn<QList<qint32>>("tags");
    QTest::addColumn<bool>("withDates");
    QTest::addColumn<QDate>("rangeFrom");
    QTest::addColumn<QList<qint32>>("expected");
    const TagMatch any = TagMatch::Any;
    const TagMatch all = TagMatch::All;
    const TagMatch none = TagMatch::None;

    QTest::newRow("one tag, both ends of the range") << any << QList<qint32>{A} << true << from << QList<qint32>{10, 11, 9};
    QTest::newRow("shared tags give each document once")
        << any << QList<qint32>{A, B} << true << from << QList<qint32>{10, 11, 9, 12};
    QTest::newRow("a pair stored twice gives its document once")
        << any << QList<qint32>{B} << true << from << QList<qint32>{11, 12};
    QTest::newRow("tags in any order, same date by link")
        << any << QList<qint32>{C, A} << true << from << QList<qint32>{10, 11, 9, 13};
    QTest::newRow("All Dates, undated first") << any << QList<qint32>{A} << false << from << QList<qint32>{16, 14, 10, 11, 9};
    QTest::newRow("All Dates, shared tags")
        << any << QList<qint32>{A, B, C} << false << from << QList<qint32>{16, 14, 10, 11, 9, 13, 12, 15};
    QTest::newRow("a tag no document carries") << any << QList<qint32>{Unused} << true << from << QList<qint32>{};
    QTest::newRow("from after to") << any << QList<qint32>{A, B} << true << to.addDays(1) << QList<qint32>{};
    QTest::newRow("all: the one document with both")
        << all << QList<qint32>{A, B} << true << from << QList<qint32>{11};
    QTest::newRow("all: a pair stored twice counts once") << all << QList<qint32>{B} << true << from << QList<qint32>{11, 12};
    QTest::newRow("all, All Dates") << all << QList<qint32>{C, A} << false << from << QList<qint32>{9};
    QTest::newRow("all: with a tag no document carries")
        << all << QList<qint32>{A, Unused} << false << from << QList<qint32>{};
    QTest::newRow("all: from after to") << all << QList<qint32>{A} << true << to.addDays(1) << QList<qint32>{};
    QTest::newRow("none: within the range") << none << QList<qint32>{A} << true << from << QList<qint32>{13, 12};
    QTest::newRow("none, All Dates, undated first")
        << none << QList<qint32>{C} << false << from << QList<qint32>{16, 14, 10, 11, 12, 15};
    QTest::newRow("none: of two tags") << none << QList<qint32>{A, B} << false << from << QList<qint32>{13};
    QTest::newRow("none: a tag no document carries")
        << none << QList<qint32>{Unused} << true << from << QList<qint32>{10, 11, 9, 13, 12};
    QTest::newRow("none: from after to") << none << QList<qint32>{C} << true << to.addDays(1) << QList<qint32>{};
}

void tst_Search::sameRowsAsSpecified()
{
    QFETCH(TagMatch, match);
    QFETCH(QList<qint32>, tags);
    QFETCH(bool, withDates);
    QFETCH(QDate, rangeFrom);
    QFETCH(QList<qint32>, expected);
    Database &db = *m_db;
    const int count = static_cast<int>(tags.size());
    const std::optional<SearchDates> dates =
        withDates ? std::optional<SearchDates>(SearchDates{dateNumber(rangeFrom), dateNumber(to)}) : std::nullopt;

    if (match == TagMatch::Any)
        QCOMPARE(linksOf(db.prepare(sql::searchText(count, withDates), valuesOf(tags, dates, match))), expected);
    if (match != TagMatch::None)
        QCOMPARE(linksOf(db.prepare(sql::searchByTagsText(count, withDates, match), valuesOf(tags, dates, match))),
                 expected);
    QCOMPARE(linksOf(db.prepare(sql::searchByDatesText(count, match, withDates), valuesOf(tags, dates, match, true))),
             expected);

    QList<qint32> found;
    for (const FoundScan &scan : searchScans(db, tags, dates, match)) {
        found << scan.link;
        QCOMPARE(scan.description, QStringLiteral("O'Brien %1").arg(scan.link));
    }
    QCOMPARE(found, expected);
}

QTEST_GUILESS_MAIN(tst_Search)
#include "tst_search.moc"
