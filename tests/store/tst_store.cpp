// The database: opening what lies in a data folder without writing, record numbers across
// programs and above every stored one, record sets, and values that must reach the rows unchanged.
#include "core/Failure.h"
#include "store/Catalogue.h"
#include "store/Database.h"
#include "store/RecordNumber.h"
#include "store/Recordset.h"
#include "store/Utilities.h"
#include "support/TestSeams.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <unistd.h>

using namespace filora;

// Checks a statement and prints the engine's message when it fails.
#define QVERIFY_SQL(query, statement) QVERIFY2((query).exec(statement), qPrintable((query).lastError().text()))

namespace {

QString templatePath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/dbm.mdb");
}

// Draws `count` links from a database and prints them, one a line.
int drawLinks(const QString &path, int count)
{
    Database db;
    db.open(path);
    for (int i = 0; i < count; ++i)
        std::printf("%d\n", getNewLink(db));
    return 0;
}

} // namespace

class tst_Store : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void templateHoldsTablesAndCounter();
    void openRefusesWhatIsNoDatabase_data();
    void openRefusesWhatIsNoDatabase();
    void openRefusesUnreadableFile();
    void openOnlyReads();
    void recordNumbersStayAboveStoredLinks_data();
    void recordNumbersStayAboveStoredLinks();
    void linksFollowOneCounter();
    void counterWithoutRowFails();
    void twoProgramsNeverShareALink();
    void valuesReachRowsUnchanged_data();
    void valuesReachRowsUnchanged();
    void textsCompareWithoutCase();
    void recordsetEditsAddsAndDeletes();
    void recordsetDeleteKeepsPosition();
    void searchStatementHasOnePlaceholderPerValue();

private:
    QString freshDatabase();
    std::unique_ptr<QTemporaryDir> m_dir;
    test::RecordingSink m_sink;
};

void tst_Store::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_sink = {};
    errorReport::setSink(&m_sink);
}

void tst_Store::cleanup()
{
    errorReport::setSink(nullptr);
}

QString tst_Store::freshDatabase()
{
    const QString path = m_dir->filePath(QStringLiteral("db.mdb"));
    QFile::remove(path);
    if (!QFile::copy(templatePath(), path))
        qFatal("no template database beside the test");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

void tst_Store::templateHoldsTablesAndCounter()
{
    Database db;
    db.open(freshDatabase());
    for (const Statement *statement : {&sql::allTags, &sql::taggedOfTag, &sql::scanByLink}) {
        Recordset rows = db.openRecordset(*statement, statement == &sql::allTags ? QVariantList{} : QVariantList{1});
        QCOMPARE(rows.recordCount(), 0);
    }
    Recordset counter = db.openRecordset(sql::readCounter);
    QCOMPARE(counter.recordCount(), 1);
    QVERIFY(counter.field(QStringLiteral("NewLink")).toInt() >= 1);
}

void tst_Store::openRefusesWhatIsNoDatabase_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("description");
    QTest::newRow("missing") << "missing" << 52 << "Bad file name or number";
    QTest::newRow("a folder") << "folder" << 52 << "Bad file name or number";
    QTest::newRow("zero bytes") << "empty" << 3078 << "The database file holds no table named 'scans'.";
    QTest::newRow("not a database") << "text" << 26 << "file is not a database";
    QTest::newRow("table missing") << "no comp" << 3078 << "The database file holds no table named 'comp'.";
}

void tst_Store::openRefusesWhatIsNoDatabase()
{
    QFETCH(QString, kind);
    QFETCH(int, number);
    QFETCH(QString, description);
    const QString path = m_dir->filePath(QStringLiteral("db.mdb"));
    if (kind == QLatin1String("folder")) {
        QDir().mkpath(path);
    } else if (kind == QLatin1String("empty") || kind == QLatin1String("text")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (kind == QLatin1String("text"))
            file.write(QByteArray("This is a letter, not a database.\n").repeated(200));
    } else if (kind == QLatin1String("no comp")) {
        Database db;
        db.open(freshDatabase());
        db.execute(QStringLiteral("DROP TABLE comp"), {});
    }
    Database db;
    try {
        db.open(path);
        QFAIL("opened");
    } catch (const Failure &f) {
        QCOMPARE(f.number(), number);
        QCOMPARE(f.description(), description);
    }
    QVERIFY(!db.isOpen());
}

void tst_Store::openRefusesUnreadableFile()
{
    if (geteuid() == 0)
        QSKIP("root reads every file");
    const QString path = freshDatabase();
    QFile::setPermissions(path, QFileDevice::Permissions());
    Database db;
    try {
        db.open(path);
        QFAIL("opened");
    } catch (const Failure &f) {
        QCOMPARE(f.number(), Database::cannotOpenNumber);
    }
}

void tst_Store::openOnlyReads()
{
    // Another program writing must not keep the opening waiting, and an older database stays as it is.
    const QString path = freshDatabase();
    {
        Database db;
        db.open(path);
        db.execute(QStringLiteral("DROP INDEX tagged_by_tag"), {});
    }
    Database writer;
    writer.open(path);
    Database::Transaction held(writer);
    Database db;
    db.open(path);
    QSqlQuery query(db.connection());
    QVERIFY_SQL(query, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = 'tagged_by_tag'"));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 0);
}

void tst_Store::recordNumbersStayAboveStoredLinks_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("expected");
    QTest::newRow("counter ahead") << "UPDATE comp SET newlink = 40" << 40;
    QTest::newRow("a document inserted by hand") << "INSERT INTO scans (link) VALUES (50)" << 51;
    QTest::newRow("a tag inserted by hand") << "INSERT INTO tags (link, Description) VALUES (60, 'x')" << 61;
    QTest::newRow("a tagged row of a missing document") << "INSERT INTO tagged (scan, tag) VALUES (70, 1)" << 71;
    QTest::newRow("a tagged row of a missing tag") << "INSERT INTO tagged (scan, tag) VALUES (1, 80)" << 81;
}

void tst_Store::recordNumbersStayAboveStoredLinks()
{
    QFETCH(QString, row);
    QFETCH(int, expected);
    Database db;
    db.open(freshDatabase());
    db.execute(QStringLiteral("UPDATE comp SET newlink = 30"), {});
    db.execute(row, {});
    {
        Database::Transaction transaction(db);
        QCOMPARE(drawRecordNumber(db), expected);
        transaction.commit();
    }
    Database::Transaction transaction(db);
    QCOMPARE(drawRecordNumber(db), expected + 1);
}

void tst_Store::linksFollowOneCounter()
{
    Database db;
    db.open(freshDatabase());
    db.execute(QStringLiteral("UPDATE comp SET newlink = 5001"), {});
    QCOMPARE(getNewLink(db), 5001);
    QCOMPARE(getNewLink(db), 5002);
    Recordset counter = db.openRecordset(sql::readCounter);
    QCOMPARE(counter.field(QStringLiteral("newlink")).toInt(), 5003);
    QVERIFY(m_sink.reports.isEmpty());
}

void tst_Store::counterWithoutRowFails()
{
    Database db;
    db.open(freshDatabase());
    db.execute(QStringLiteral("DELETE FROM comp"), {});
    QVERIFY_THROWS_EXCEPTION(Failure, getNewLink(db));
    QCOMPARE(m_sink.reports.size(), 1);
    QVERIFY(m_sink.reports[0].contains(QStringLiteral("Module: Utilities\r\nProcedure: getNewLink\r\n")));
    QVERIFY(m_sink.reports[0].endsWith(QStringLiteral("No current record. (3021)")));
    QCOMPARE(db.openRecordset(sql::readCounter).recordCount(), 0);
    // The failed transaction left nothing locked: the next statement runs.
    db.execute(sql::insertTag, {7, QStringLiteral("Bills")});
}

void tst_Store::twoProgramsNeverShareALink()
{
    const QString path = freshDatabase();
    constexpr int perProgram = 150;
    QProcess first;
    QProcess second;
    const QStringList arguments{QStringLiteral("--draw"), path, QString::number(perProgram)};
    first.start(QCoreApplication::applicationFilePath(), arguments);
    second.start(QCoreApplication::applicationFilePath(), arguments);
    QVERIFY(first.waitForFinished(120000));
    QVERIFY(second.waitForFinished(120000));
    QCOMPARE(first.exitCode(), 0);
    QCOMPARE(second.exitCode(), 0);

    QSet<int> links;
    for (QProcess *program : {&first, &second}) {
        const QList<QByteArray> lines = program->readAllStandardOutput().split('\n');
        for (const QByteArray &line : lines) {
            if (!line.isEmpty())
                links.insert(line.toInt());
        }
    }
    QCOMPARE(links.size(), 2 * perProgram);
    Database db;
    db.open(path);
    QCOMPARE(db.openRecordset(sql::readCounter).field(QStringLiteral("newlink")).toInt(), 1 + 2 * perProgram);
}

void tst_Store::valuesReachRowsUnchanged_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("apostrophe") << "O'Brien's invoice";
    QTest::newRow("quotes") << "\"quoted\" and ''doubled''";
    QTest::newRow("percent and underscore") << "100% of _all_";
    QTest::newRow("statement inside") << "x'); DROP TABLE scans; --";
    QTest::newRow("keywords") << "SELECT * FROM tags WHERE 1=1 OR";
    QTest::newRow("letters beyond ascii") << "Führerschein Čížek ørsted";
    QTest::newRow("emoji") << "Receipts 🧾📎";
    QTest::newRow("blanks only") << "   ";
}

void tst_Store::valuesReachRowsUnchanged()
{
    QFETCH(QString, text);
    Database db;
    db.open(freshDatabase());
    db.execute(sql::insertTag, {11, text});
    db.execute(sql::insertScan, {12, text, 40079, QStringLiteral("092309143005_12.pdf"), QStringLiteral("0909")});
    Recordset tag = db.openRecordset(sql::tagByDescription, {text});
    QCOMPARE(tag.recordCount(), 1);
    QCOMPARE(tag.text(QStringLiteral("Description")), text);
    Recordset scan = db.openRecordset(sql::scanByLink, {12});
    QCOMPARE(scan.text(QStringLiteral("description")), text);
    QCOMPARE(db.openRecordset(sql::allTags).recordCount(), 1);
}

void tst_Store::textsCompareWithoutCase()
{
    Database db;
    db.open(freshDatabase());
    db.execute(sql::insertTag, {1, QStringLiteral("Taxes")});
    QCOMPARE(db.openRecordset(sql::tagByDescription, {QStringLiteral("TAXES")}).recordCount(), 1);
    QCOMPARE(db.openRecordset(sql::tagByDescription, {QStringLiteral("Tax")}).recordCount(), 0);
}

void tst_Store::recordsetEditsAddsAndDeletes()
{
    Database db;
    db.open(freshDatabase());
    db.execute(sql::insertTag, {1, QStringLiteral("Bills")});
    db.execute(sql::insertTag, {2, QStringLiteral("Taxes")});
    {
        Recordset tags = db.openRecordset(sql::tagsTable);
        QVERIFY(tags.findFirst(QStringLiteral("link"), 2));
        tags.edit();
        tags.setField(QStringLiteral("Description"), QStringLiteral("Tax returns"));
        tags.update();
        tags.addNew();
        tags.setField(QStringLiteral("link"), 3);
        tags.setField(QStringLiteral("Description"), QStringLiteral("Medical"));
        tags.update();
        QVERIFY(!tags.findFirst(QStringLiteral("link"), 9));
    }
    {
        Recordset one = db.openRecordset(sql::tagByLink, {1});
        one.deleteCurrent();
    }
    Recordset all = db.openRecordset(sql::tagsByDescription);
    QStringList names;
    for (; !all.eof(); all.moveNext())
        names << all.text(QStringLiteral("description"));
    QCOMPARE(names, (QStringList{QStringLiteral("Medical"), QStringLiteral("Tax returns")}));
}

void tst_Store::recordsetDeleteKeepsPosition()
{
    // Deleting while walking must not skip the row after the deleted one.
    Database db;
    db.open(freshDatabase());
    for (int tag : {1, 2, 3})
        db.execute(sql::insertTagged, {10, tag});
    Recordset rows = db.openRecordset(sql::taggedOfScan, {10});
    for (; !rows.eof(); rows.moveNext()) {
        if (rows.field(QStringLiteral("tag")).toInt() != 3)
            rows.deleteCurrent();
    }
    Recordset left = db.openRecordset(sql::taggedOfScan, {10});
    QCOMPARE(left.recordCount(), 1);
    QCOMPARE(left.field(QStringLiteral("Tag")).toInt(), 3);
}

void tst_Store::searchStatementHasOnePlaceholderPerValue()
{
    QCOMPARE(sql::searchText(2, true),
             QStringLiteral("SELECT DISTINCT scans.date, scans.description, scans.fname, scans.location, scans.link "
                            "FROM scans INNER JOIN tagged ON scans.link = tagged.scan WHERE tagged.tag In (?,?) "
                            "and scans.date >= ? and scans.date <= ? ORDER BY scans.date, scans.link"));
    QVERIFY(!sql::searchText(1, false).contains(QStringLiteral("scans.date >=")));
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--draw") == 0)
        return drawLinks(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    tst_Store test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_store.moc"
