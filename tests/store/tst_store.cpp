// The database: opening what lies in a data folder without writing, the template, statements
// with bound values, transactions, the engine's failures, and record numbers across programs
// and above every stored one.
#include "core/Failure.h"
#include "store/Catalogue.h"
#include "store/Database.h"
#include "store/RawQuery.h"
#include "store/RecordNumber.h"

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
#include <memory>
#include <unistd.h>

using namespace filora;

// Checks a statement and prints the engine's message when it fails.
#define QVERIFY_SQL(query, statement) QVERIFY2((query).exec(statement), qPrintable((query).lastError().text()))

namespace {

QString templatePath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/dbm.mdb");
}

// The first column of a statement's first row; invalid when it has no row.
QVariant firstValue(Database &db, const QString &text, const QVariantList &values = {})
{
    QSqlQuery query = db.prepare(text, values);
    return query.next() ? query.value(0) : QVariant();
}

// Draws `count` record numbers from a database, each in a transaction of its own as a program
// filing one document does, and prints them, one a line.
int drawLinks(const QString &path, int count)
{
    try {
        Database db;
        db.open(path);
        for (int i = 0; i < count; ++i) {
            Database::Transaction transaction(db);
            const qint32 link = drawRecordNumber(db);
            transaction.commit();
            std::printf("%d\n", link);
        }
    } catch (const Failure &f) {
        std::fprintf(stderr, "%d %s\n", f.number(), qPrintable(f.description()));
        return 1;
    }
    return 0;
}

} // namespace

class tst_Store : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void templateHoldsTablesAndCounter();
    void openRefusesWhatIsNoDatabase_data();
    void openRefusesWhatIsNoDatabase();
    void openRefusesUnreadableFile();
    void openOnlyReads();
    void recordNumbersStayAboveStoredLinks_data();
    void recordNumbersStayAboveStoredLinks();
    void failedDrawLeavesNothingBehind_data();
    void failedDrawLeavesNothingBehind();
    void twoProgramsNeverShareALink();
    void transactionHoldsWriteLockFromItsStart();
    void readTransactionSeesOneMomentEachTime();
    void engineFailuresCarryNumberAndDescription_data();
    void engineFailuresCarryNumberAndDescription();
    void rawQueryFailsAndRunsAgain();
    void rawQueryGivesValuesAsQtSqlDoes();
    void valuesReachRowsUnchanged_data();
    void valuesReachRowsUnchanged();
    void textsCompareWithoutCase_data();
    void textsCompareWithoutCase();
    void searchStatementHasOnePlaceholderPerValue();

private:
    QString freshDatabase();
    // Two connections to one fresh database; the second fails at once on a lock, never waits.
    void openTwo(Database &first, Database &second);
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_Store::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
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

void tst_Store::openTwo(Database &first, Database &second)
{
    const QString path = freshDatabase();
    first.open(path);
    second.open(path);
    second.execute(QStringLiteral("PRAGMA busy_timeout = 0"), {});
}

void tst_Store::templateHoldsTablesAndCounter()
{
    Database db;
    db.open(freshDatabase());
    QStringList objects;
    QSqlQuery schema = db.prepare(
        QStringLiteral("SELECT name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY name"), {});
    while (schema.next())
        objects << schema.value(0).toString();
    QCOMPARE(objects,
             (QStringList{"changes", "changes_pruned", "comp", "deleted_files", "document_text",
                          "document_text_config", "document_text_content", "document_text_data",
                          "document_text_docsize", "document_text_idx", "document_text_of_deleted_scan",
                          "file_hashes", "file_hashes_by_sha256", "file_hashes_of_deleted_scan",
                          "file_hashes_of_renamed_pdf", "file_hashes_stored_once", "scans", "scans_by_date_covering",
                          "scans_deleted_logged", "scans_inserted_logged", "scans_updated_logged", "tagged",
                          "tagged_by_scan", "tagged_by_tag", "tagged_deleted_logged", "tagged_inserted_logged",
                          "tagged_updated_logged", "tags", "tags_by_description", "tags_by_fold",
                          "tags_deleted_logged", "tags_fold_stale", "tags_inserted_logged", "tags_updated_logged",
                          "text_claims", "text_claims_of_deleted_scan", "text_state", "text_state_of_deleted_scan",
                          "text_state_of_renamed_pdf"}));
    for (const QString &table : {QStringLiteral("scans"), QStringLiteral("tags"), QStringLiteral("tagged"),
                                 QStringLiteral("deleted_files")})
        QCOMPARE(firstValue(db, QStringLiteral("SELECT count(*) FROM ") + table).toInt(), 0);
    QCOMPARE(firstValue(db, QStringLiteral("SELECT count(*) FROM comp")).toInt(), 1);
    QVERIFY(firstValue(db, db.textOf(sql::readCounter)).toInt() >= 1);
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

void tst_Store::failedDrawLeavesNothingBehind_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("description");
    QTest::newRow("no counter row") << "DELETE FROM comp" << 3021 << "No current record.";
    QTest::newRow("counter at the end") << "UPDATE comp SET newlink = 2147483647" << 6 << "Overflow";
    QTest::newRow("a stored link at the end") << "INSERT INTO tags (link, Description) VALUES (2147483646, 'x')" << 6
                                              << "Overflow";
}

void tst_Store::failedDrawLeavesNothingBehind()
{
    // The transaction the draw failed in rolls back as it goes, and takes the write lock with it.
    QFETCH(QString, row);
    QFETCH(int, number);
    QFETCH(QString, description);
    const QString path = freshDatabase();
    Database db;
    db.open(path);
    db.execute(row, {});
    const QVariant counter = firstValue(db, db.textOf(sql::readCounter));
    try {
        Database::Transaction transaction(db);
        db.execute(sql::insertTag, {7, QStringLiteral("Bills")});
        drawRecordNumber(db);
        QFAIL("drew a record number");
    } catch (const Failure &f) {
        QCOMPARE(f.number(), number);
        QCOMPARE(f.description(), description);
    }
    QCOMPARE(firstValue(db, QStringLiteral("SELECT count(*) FROM tags WHERE link = 7")).toInt(), 0);
    QCOMPARE(firstValue(db, db.textOf(sql::readCounter)), counter);
    Database other;
    other.open(path);
    other.execute(QStringLiteral("PRAGMA busy_timeout = 0"), {});
    other.execute(sql::insertTag, {8, QStringLiteral("Taxes")});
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
    for (QProcess *program : {&first, &second}) {
        QCOMPARE(program->exitStatus(), QProcess::NormalExit);
        QVERIFY2(program->exitCode() == 0, program->readAllStandardError().constData());
    }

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
    QCOMPARE(firstValue(db, db.textOf(sql::readCounter)).toInt(), 1 + 2 * perProgram);
}

void tst_Store::readTransactionSeesOneMomentEachTime()
{
    Database reader;
    Database writer;
    // A read left holding its lock makes the writer fail.
    openTwo(reader, writer);
    const auto tags = [&reader] {
        QSqlQuery count = reader.prepare(QStringLiteral("SELECT COUNT(*) FROM tags"), {});
        return count.next() ? count.value(0).toInt() : -1;
    };
    // Each round on the same connection: the moment is taken at the start, and released at the end.
    for (int round = 1; round <= 3; ++round) {
        const int before = tags();
        {
            const Database::ReadTransaction transaction(reader);
            try {
                writer.execute(sql::insertTag, {round, QStringLiteral("Tag %1").arg(round)});
                QFAIL("wrote beside a read transaction");
            } catch (const Failure &f) {
                QCOMPARE(f.number(), 5);
            }
            QCOMPARE(tags(), before);
        }
        writer.execute(sql::insertTag, {round, QStringLiteral("Tag %1").arg(round)});
        QCOMPARE(tags(), before + 1);
    }
}

void tst_Store::transactionHoldsWriteLockFromItsStart()
{
    Database first;
    Database second;
    openTwo(first, second);
    {
        Database::Transaction transaction(first);
        // Not one statement yet: only a transaction begun IMMEDIATE holds the lock already.
        try {
            second.execute(sql::insertTag, {1, QStringLiteral("Bills")});
            QFAIL("wrote beside a transaction");
        } catch (const Failure &f) {
            QCOMPARE(f.number(), 5);
            QCOMPARE(f.description(), QStringLiteral("database is locked"));
        }
        first.execute(sql::insertTag, {2, QStringLiteral("Taxes")});
        transaction.commit();
    }
    second.execute(sql::insertTag, {1, QStringLiteral("Bills")});
    QCOMPARE(firstValue(second, QStringLiteral("SELECT count(*) FROM tags")).toInt(), 2);
}

void tst_Store::engineFailuresCarryNumberAndDescription_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<int>("number"); // the engine's extended result code
    QTest::addColumn<QString>("description");
    QTest::newRow("syntax") << "SELEC link FROM tags" << QVariantList{} << 1 << "near \"SELEC\": syntax error";
    QTest::newRow("no such table") << "SELECT link FROM folders" << QVariantList{} << 1 << "no such table: folders";
    QTest::newRow("record number taken") << QString::fromLatin1(sql::insertTag.sqlite)
                                         << QVariantList{1, QStringLiteral("Again")} << 1555
                                         << "UNIQUE constraint failed: tags.link";
    QTest::newRow("record number 0") << QString::fromLatin1(sql::insertTag.sqlite)
                                     << QVariantList{0, QStringLiteral("None")} << 275
                                     << "CHECK constraint failed: link > 0";
}

void tst_Store::engineFailuresCarryNumberAndDescription()
{
    QFETCH(QString, statement);
    QFETCH(QVariantList, values);
    QFETCH(int, number);
    QFETCH(QString, description);
    Database db;
    db.open(freshDatabase());
    db.execute(sql::insertTag, {1, QStringLiteral("Bills")});
    const int line = __LINE__ + 2; // the report names the caller's line
    try {
        db.execute(statement, values);
        QFAIL("ran");
    } catch (const Failure &f) {
        QCOMPARE(f.number(), number);
        QCOMPARE(f.description(), description);
        QCOMPARE(f.source(), QStringLiteral("Database"));
        QCOMPARE(f.line(), line);
    }
    QCOMPARE(firstValue(db, QStringLiteral("SELECT count(*) FROM tags")).toInt(), 1);
}

void tst_Store::rawQueryFailsAndRunsAgain()
{
    Database db;
    db.open(freshDatabase());
    db.execute(sql::insertTag, {1, QStringLiteral("Bills")});
    try {
        RawQuery bad(db, QStringLiteral("SELEC link FROM tags"));
        QFAIL("prepared");
    } catch (const Failure &f) {
        QCOMPARE(f.number(), 1);
        QCOMPARE(f.description(), QStringLiteral("near \"SELEC\": syntax error"));
        QCOMPARE(f.source(), QStringLiteral("Database"));
    }
    RawQuery insert(db, QStringLiteral("INSERT INTO tags (link) VALUES (?)"));
    insert.bind(0, 1);
    try {
        insert.next();
        QFAIL("inserted");
    } catch (const Failure &f) {
        QCOMPARE(f.number(), 1555);
    }
    insert.bind(0, 2);
    QVERIFY(!insert.next());
    insert.reset();
    QCOMPARE(firstValue(db, QStringLiteral("SELECT count(*) FROM tags")).toInt(), 2);
}

void tst_Store::rawQueryGivesValuesAsQtSqlDoes()
{
    Database db;
    db.open(freshDatabase());
    const QString text = QStringLiteral("SELECT 43831, 43831.5, 'soon', NULL, x'00ff', 'Čížek', ''");
    QSqlQuery qt = db.prepare(text, {});
    QVERIFY(qt.next());
    RawQuery raw(db, text);
    QVERIFY(raw.next());
    for (int column = 0; column < 7; ++column) {
        QCOMPARE(raw.value(column), qt.value(column));
        QCOMPARE(raw.value(column).toLongLong(), qt.value(column).toLongLong());
        QCOMPARE(raw.value(column).toString(), qt.value(column).toString());
        QCOMPARE(raw.value(column).isNull(), qt.value(column).isNull());
    }
    QCOMPARE(raw.text(3), QString());
    QVERIFY(!raw.next());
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
    QCOMPARE(firstValue(db, QStringLiteral("SELECT link FROM tags WHERE Description = ?"), {text}).toInt(), 11);
    QCOMPARE(firstValue(db, QStringLiteral("SELECT Description FROM tags WHERE link = 11")).toString(), text);
    QCOMPARE(firstValue(db, QStringLiteral("SELECT description FROM scans WHERE link = 12")).toString(), text);
    QCOMPARE(firstValue(db, QStringLiteral("SELECT count(*) FROM tags")).toInt(), 1);
    QCOMPARE(firstValue(db, QStringLiteral("SELECT count(*) FROM scans")).toInt(), 1);
}

void tst_Store::textsCompareWithoutCase_data()
{
    QTest::addColumn<QString>("column"); // table.column
    QTest::newRow("tag name") << "tags.Description";
    QTest::newRow("document description") << "scans.description";
    QTest::newRow("file name") << "scans.fname";
    QTest::newRow("folder") << "scans.location";
}

void tst_Store::textsCompareWithoutCase()
{
    QFETCH(QString, column);
    Database db;
    db.open(freshDatabase());
    db.execute(sql::insertTag, {1, QStringLiteral("Taxes")});
    db.execute(sql::insertScan, {2, QStringLiteral("Taxes"), 40079, QStringLiteral("Taxes"), QStringLiteral("Taxes")});
    const QString table = column.section(QLatin1Char('.'), 0, 0);
    const QString count = QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?").arg(table, column);
    QCOMPARE(firstValue(db, count, {QStringLiteral("TAXES")}).toInt(), 1);
    QCOMPARE(firstValue(db, count, {QStringLiteral("taxes")}).toInt(), 1);
    QCOMPARE(firstValue(db, count, {QStringLiteral("Tax")}).toInt(), 0);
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
