// The database on both engines, SQLite and the test's own PostgreSQL server, from the same table
// of cases where both hold it: record numbers drawn by programs at once and above every stored
// one, the write lock from a transaction's start, one moment per read transaction, the engines'
// failures, values bound unchanged, the fast reading. Then what only SQLite's file has (opening
// what lies in a data folder without writing, the template, case-blind columns) and only the
// server has (addresses read from connection URIs, a new archive only in an empty database, TLS).
#include "core/Failure.h"
#include "store/Catalogue.h"
#include "store/Database.h"
#include "store/RawQuery.h"
#include "store/RecordNumber.h"
#include "store/ServerAddress.h"
#include "support/Engines.h"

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
using namespace filora::test;

// Checks a statement and prints the engine's message when it fails.
#define QVERIFY_SQL(query, statement) QVERIFY2((query).exec(statement), qPrintable((query).lastError().text()))

namespace {

// Tells the two engines apart by the prefix alone; whatever lacks it is taken for a file path.
// When fromUri() refuses the text, the location has neither path nor server.
Database::Location locationOf(const QString &pathOrUri)
{
    QString problem;
    if (pathOrUri.startsWith(QLatin1String("postgresql://")))
        return Database::Location{QString(), ServerAddress::fromUri(pathOrUri, &problem)};
    return Database::Location{pathOrUri, std::nullopt};
}

// The first column of a statement's first row; invalid when it has no row.
QVariant firstValue(Database &db, const QString &text, const QVariantList &values = {})
{
    QSqlQuery query = db.prepare(text, values);
    // A new query stands before its first row, so next() has to come before value(). The query
    // ends with this function and leaves no statement open on the connection.
    return query.next() ? query.value(0) : QVariant();
}

// Draws `count` record numbers from a database (a file or a URI), each in a transaction of its
// own as a program filing one document does, and prints them, one a line.
int drawLinks(const QString &pathOrUri, int count)
{
    // Runs in the child programs that main() starts for --draw. Numbers go to standard output and
    // a failure to standard error with exit code 1, so the parent can show the reason in its own
    // report.
    try {
        Database db;
        db.open(locationOf(pathOrUri));
        for (int i = 0; i < count; ++i) {
            Database::Transaction transaction(db);
            const qint32 link = drawRecordNumber(db);
            // The number is printed only after the commit, so a draw that was rolled back is never
            // reported as given out.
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

// Tests that run on both engines take the engine from their row and skip it where the engine is
// not to be had; the others use a template file or the server directly. A test that needs a
// database opens a fresh one, so none relies on rows another has left, and the order of the slots
// does not matter to them.
class tst_Store : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void programsAtOnceNeverShareARecordNumber_data() { addEngineRows(); }
    void programsAtOnceNeverShareARecordNumber();
    void recordNumbersStayAboveStoredLinks_data();
    void recordNumbersStayAboveStoredLinks();
    void failedDrawLeavesNothingBehind_data();
    void failedDrawLeavesNothingBehind();
    void transactionHoldsWriteLockFromItsStart_data() { addEngineRows(); }
    void transactionHoldsWriteLockFromItsStart();
    void readTransactionSeesOneMoment_data() { addEngineRows(); }
    void readTransactionSeesOneMoment();
    void failuresCarryNumberAndDescription_data();
    void failuresCarryNumberAndDescription();
    void valuesReachRowsUnchanged_data();
    void valuesReachRowsUnchanged();
    void rawQueryReadsRowsOnBothEngines_data() { addEngineRows(); }
    void rawQueryReadsRowsOnBothEngines();

    void templateHoldsTablesAndCounter();
    void openRefusesWhatIsNoDatabase_data();
    void openRefusesWhatIsNoDatabase();
    void openRefusesUnreadableFile();
    void openOnlyReads();
    void rawQueryFailsAndRunsAgain();
    void rawQueryGivesValuesAsQtSqlDoes();
    void textsCompareWithoutCase_data();
    void textsCompareWithoutCase();
    void searchStatementHasOnePlaceholderPerValue();

    void serverAddressFromUri_data();
    void serverAddressFromUri();
    void serverAddressFromParts_data();
    void serverAddressFromParts();
    void serverAddressAsTyped_data();
    void serverAddressAsTyped();
    void serverArchiveIsMadeOnlyInAnEmptyDatabase();
    void connectionSaysWhetherItIsEncrypted_data();
    void connectsAgainAfterFailedAttempts();
    void changesAreLoggedWhateverTheSearchPath();
    void writersWaitInTurnWhateverTheDatabaseDefault();
    void connectionSaysWhetherItIsEncrypted();

private:
    // A fresh SQLite file from the template.
    QString freshDatabase();
    // A fresh database of the row's engine, opened on `db` (and on `other` when given).
    QString open(Engine engine, Database &db, Database *other = nullptr);
    // Two connections to one fresh database; the second fails at once on a lock, never waits
    // (SQLite's wait of 0; the server's is a millisecond, as 0 waits for ever there).
    void openTwo(Engine engine, Database &first, Database &second);
    // Holds the SQLite files of the row being run.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_Store::init()
{
    // Runs before every row. The assignment deletes the folder of the row before, whose databases
    // were local to the test and are closed by then, so no cleanup slot is needed.
    m_dir = std::make_unique<QTemporaryDir>();
}

QString tst_Store::freshDatabase()
{
    QString problem;
    // The namespace has to be spelled out: inside the class the plain name means this very member.
    const QString path = test::freshDatabase(Engine::SQLite, m_dir->path(), &problem);
    if (path.isEmpty())
        qFatal("no fresh database: %s", qPrintable(problem));
    return path;
}

// Returns the path or URI it opened, so that a test can pass it to another program or open it once
// more.
QString tst_Store::open(Engine engine, Database &db, Database *other)
{
    QString problem;
    const QString database = test::freshDatabase(engine, m_dir->path(), &problem);
    if (database.isEmpty())
        qFatal("no fresh database: %s", qPrintable(problem));
    db.open(locationOf(database));
    if (other)
        other->open(locationOf(database));
    return database;
}

// Only the second connection has its wait cut short, so the lock under test must be held by the
// first. The other way round, a test would sit out the first one's usual wait before it failed.
void tst_Store::openTwo(Engine engine, Database &first, Database &second)
{
    open(engine, first, &second);
    second.setLockWait(engine == Engine::SQLite ? 0 : 1);
}

void tst_Store::programsAtOnceNeverShareARecordNumber()
{
    QFETCH(Engine, engine);
    FILORA_REQUIRE_ENGINE(engine);
    Database db;
    const QString database = open(engine, db);
    // A row stored by another tool without the counter: the numbers drawn stay above it.
    db.execute(sql::insertTag, {5, QStringLiteral("Stored elsewhere")});
    constexpr int perProgram = 100;
    constexpr int programs = 3;
    std::vector<std::unique_ptr<QProcess>> running;
    for (int i = 0; i < programs; ++i) {
        running.push_back(std::make_unique<QProcess>());
        // Starts this same executable again. Separate processes with connections of their own meet
        // at the database's locks as real programs do, which calls within one process might not
        // show.
        running.back()->start(QCoreApplication::applicationFilePath(),
                              {QStringLiteral("--draw"), database, QString::number(perProgram)});
    }
    QSet<int> links;
    for (const auto &program : running) {
        // The programs take turns at the counter, so each may spend much of its time waiting for
        // the others; hence the long limit.
        QVERIFY(program->waitForFinished(120000));
        QCOMPARE(program->exitStatus(), QProcess::NormalExit);
        QVERIFY2(program->exitCode() == 0, program->readAllStandardError().constData());
        for (const QByteArray &line : program->readAllStandardOutput().split('\n')) {
            // The output ends in a newline, so its last piece is empty and would otherwise be
            // counted as the number 0.
            if (!line.isEmpty())
                links.insert(line.toInt());
        }
    }
    // A number drawn twice would fall together in the set and leave fewer than 300.
    QCOMPARE(links.size(), programs * perProgram);
    QCOMPARE(*std::min_element(links.cbegin(), links.cend()), 6);
    // Tag 5 makes 6 the first number. 300 different numbers from 6 upwards and a counter now at
    // 306 mean that exactly 6 to 305 were given out, without a gap.
    QCOMPARE(firstValue(db, db.textOf(sql::readCounter)).toInt(), 6 + programs * perProgram);
}

// The test sets the counter to 30 before each row. The counter holds the next number itself, so 40
// gives 40, while a stored link is already taken, so 50 gives 51. Both columns of tagged count,
// even where they point to no document or tag: (70, 1) gives 71 and (1, 80) gives 81.
void tst_Store::recordNumbersStayAboveStoredLinks_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("expected");
    for (const Engine engine : engines()) {
        QTest::newRow(engineRow(engine, "counter ahead")) << engine << "UPDATE comp SET newlink = 40" << 40;
        QTest::newRow(engineRow(engine, "a document inserted by hand"))
            << engine << "INSERT INTO scans (link) VALUES (50)" << 51;
        QTest::newRow(engineRow(engine, "a tag inserted by hand"))
            << engine << "INSERT INTO tags (link, Description) VALUES (60, 'x')" << 61;
        QTest::newRow(engineRow(engine, "a tagged row of a missing document"))
            << engine << "INSERT INTO tagged (scan, tag) VALUES (70, 1)" << 71;
        QTest::newRow(engineRow(engine, "a tagged row of a missing tag"))
            << engine << "INSERT INTO tagged (scan, tag) VALUES (1, 80)" << 81;
    }
}

void tst_Store::recordNumbersStayAboveStoredLinks()
{
    QFETCH(Engine, engine);
    QFETCH(QString, row);
    QFETCH(int, expected);
    FILORA_REQUIRE_ENGINE(engine);
    Database db;
    open(engine, db);
    db.execute(QStringLiteral("UPDATE comp SET newlink = 30"), {});
    db.execute(row, {});
    {
        Database::Transaction transaction(db);
        QCOMPARE(drawRecordNumber(db), expected);
        transaction.commit();
    }
    // The first draw was committed, so this one must follow it directly. This transaction is not
    // committed and rolls back at the end of the test.
    Database::Transaction transaction(db);
    QCOMPARE(drawRecordNumber(db), expected + 1);
}

// 2147483647 is the largest value a qint32 holds, so a counter standing there has no next value to
// move on to. A stored link of 2147483646 leads to the same place, as the number above it would be
// 2147483647.
void tst_Store::failedDrawLeavesNothingBehind_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("description");
    for (const Engine engine : engines()) {
        QTest::newRow(engineRow(engine, "no counter row")) << engine << "DELETE FROM comp" << 3021 << "No current record.";
        QTest::newRow(engineRow(engine, "counter at the end"))
            << engine << "UPDATE comp SET newlink = 2147483647" << 6 << "Overflow";
        QTest::newRow(engineRow(engine, "a stored link at the end"))
            << engine << "INSERT INTO tags (link, Description) VALUES (2147483646, 'x')" << 6 << "Overflow";
    }
}

void tst_Store::failedDrawLeavesNothingBehind()
{
    // The transaction the draw failed in rolls back as it goes, and takes the write lock with it.
    QFETCH(Engine, engine);
    QFETCH(QString, row);
    QFETCH(int, number);
    QFETCH(QString, description);
    FILORA_REQUIRE_ENGINE(engine);
    Database db;
    Database other;
    openTwo(engine, db, other);
    db.execute(row, {});
    // Without a counter row this is an invalid value, and the comparison after the failure then
    // checks that there is still none.
    const QVariant counter = firstValue(db, db.textOf(sql::readCounter));
    try {
        Database::Transaction transaction(db);
        // Written before the draw in the same transaction as a witness: if the rollback is
        // complete, no tag 7 is found afterwards.
        db.execute(sql::insertTag, {7, QStringLiteral("Bills")});
        drawRecordNumber(db);
        QFAIL("drew a record number");
    } catch (const Failure &f) {
        QCOMPARE(f.number(), number);
        QCOMPARE(f.description(), description);
    }
    QCOMPARE(firstValue(db, QStringLiteral("SELECT count(*) FROM tags WHERE link = 7")).toInt(), 0);
    QCOMPARE(firstValue(db, db.textOf(sql::readCounter)), counter);
    // This connection fails at once on a lock, so the insert gets through only if the failed
    // transaction has let its lock go.
    other.execute(sql::insertTag, {8, QStringLiteral("Taxes")});
}

void tst_Store::transactionHoldsWriteLockFromItsStart()
{
    QFETCH(Engine, engine);
    FILORA_REQUIRE_ENGINE(engine);
    Database first;
    Database second;
    openTwo(engine, first, second);
    {
        Database::Transaction transaction(first);
        // Not one statement yet, and still the other program cannot write.
        try {
            second.execute(sql::insertTag, {1, QStringLiteral("Bills")});
            QFAIL("wrote beside a transaction");
        } catch (const Failure &f) {
            // 5 is SQLite's code for a busy database. A lock wait that runs out on the server has
            // to arrive under the same number, so callers need not ask which engine they use.
            QCOMPARE(f.number(), 5);
        }
        first.execute(sql::insertTag, {2, QStringLiteral("Taxes")});
        transaction.commit();
    }
    // The very insert that was refused now passes, which shows that the lock was the only
    // obstacle. With the first program's tag that makes two.
    second.execute(sql::insertTag, {1, QStringLiteral("Bills")});
    QCOMPARE(firstValue(second, QStringLiteral("SELECT count(*) FROM tags")).toInt(), 2);
}

void tst_Store::readTransactionSeesOneMoment()
{
    QFETCH(Engine, engine);
    FILORA_REQUIRE_ENGINE(engine);
    Database reader;
    Database writer;
    openTwo(engine, reader, writer);
    const auto tags = [&reader] { return firstValue(reader, QStringLiteral("SELECT count(*) FROM tags")).toInt(); };
    // Repeated so that a read transaction which ended badly, or kept its old view, would show in
    // the next round.
    for (int round = 1; round <= 3; ++round) {
        // Counted before the transaction begins, so it is the number every count inside it has to
        // repeat.
        const int before = tags();
        {
            const Database::ReadTransaction transaction(reader);
            QCOMPARE(tags(), before);
            // SQLite keeps the writer out; the server lets it write, and the reader sees none of it.
            try {
                writer.execute(sql::insertTag, {round, QStringLiteral("Tag %1").arg(round)});
                // Getting here means the write went through, which is right on the server only;
                // SQLite has to arrive in the handler below.
                QCOMPARE(engine, Engine::PostgreSQL);
            } catch (const Failure &f) {
                QCOMPARE(engine, Engine::SQLite);
                QCOMPARE(f.number(), 5);
            }
            QCOMPARE(tags(), before);
        }
        // On SQLite the refused tag is stored now that the reader is done. Either way the round
        // adds one tag: the count goes from 0 to 1, then 2, then 3.
        if (engine == Engine::SQLite)
            writer.execute(sql::insertTag, {round, QStringLiteral("Tag %1").arg(round)});
        QCOMPARE(tags(), before + 1);
    }
}

void tst_Store::failuresCarryNumberAndDescription_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("description"); // how it begins
    // The rows hold one plain text instead of the pair of engine texts, so the server's wording of
    // this insert has to run on SQLite as well.
    const QString duplicate = QString::fromLatin1(sql::insertTag.server);
    QTest::newRow("sqlite: syntax") << Engine::SQLite << "SELEC link FROM tags" << QVariantList{} << 1
                                    << "near \"SELEC\": syntax error";
    QTest::newRow("sqlite: no such table") << Engine::SQLite << "SELECT link FROM folders" << QVariantList{} << 1
                                           << "no such table: folders";
    // SQLite's extended codes keep the basic code in the low byte, here 19 for a broken
    // constraint: 1555 is 19 + 6 * 256 for the primary key, and 275 is 19 + 256 for a check.
    QTest::newRow("sqlite: record number taken") << Engine::SQLite << duplicate
                                                 << QVariantList{1, QStringLiteral("Again")} << 1555
                                                 << "UNIQUE constraint failed: tags.link";
    QTest::newRow("sqlite: record number 0") << Engine::SQLite << duplicate << QVariantList{0, QStringLiteral("None")}
                                             << 275 << "CHECK constraint failed: link > 0";
    // Failures of the server's statements share one number. What tells them apart is the SQLSTATE
    // that opens the description: 42601 for syntax, 23505 for a duplicate, 23514 for a check.
    QTest::newRow("postgresql: syntax") << Engine::PostgreSQL << "SELEC link FROM tags" << QVariantList{}
                                        << int(Database::serverFailureNumber) << "42601: ERROR:  syntax error";
    QTest::newRow("postgresql: record number taken")
        << Engine::PostgreSQL << duplicate << QVariantList{1, QStringLiteral("Again")}
        << int(Database::serverFailureNumber) << "23505: ERROR:  duplicate key value violates unique constraint";
    QTest::newRow("postgresql: record number 0")
        << Engine::PostgreSQL << duplicate << QVariantList{0, QStringLiteral("None")}
        << int(Database::serverFailureNumber) << "23514: ERROR:  new row for relation \"tags\" violates check constraint";
    // Link 2 is free, so the clash can only come from the name: BILLS counts as the same tag as
    // the stored Bills.
    QTest::newRow("postgresql: tag name taken, in other letters")
        << Engine::PostgreSQL << duplicate << QVariantList{2, QStringLiteral("BILLS")}
        << int(Database::serverFailureNumber) << "23505: ERROR:  duplicate key value violates unique constraint";
}

void tst_Store::failuresCarryNumberAndDescription()
{
    QFETCH(Engine, engine);
    QFETCH(QString, statement);
    QFETCH(QVariantList, values);
    QFETCH(int, number);
    QFETCH(QString, description);
    FILORA_REQUIRE_ENGINE(engine);
    Database db;
    open(engine, db);
    db.execute(sql::insertTag, {1, QStringLiteral("Bills")});
    // The call to execute() below must stay exactly two lines under this one, as the failure's
    // line is compared with this number. A line put between them makes the test fail.
    const int line = __LINE__ + 2; // the report names the caller's line
    try {
        db.execute(statement, values);
        QFAIL("ran");
    } catch (const Failure &f) {
        QCOMPARE(f.number(), number);
        // Only the beginning is compared, as the rows leave off the rest of the message, such as
        // the name of the constraint.
        QVERIFY2(f.description().startsWith(description), qPrintable(f.description()));
        QCOMPARE(f.source(), QStringLiteral("Database"));
        QCOMPARE(f.line(), line);
    }
    // Only the tag stored at the start is there: the failed statement wrote nothing, and the
    // connection still answers.
    QCOMPARE(firstValue(db, QStringLiteral("SELECT count(*) FROM tags")).toInt(), 1);
}

void tst_Store::valuesReachRowsUnchanged_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("text");
    for (const Engine engine : engines()) {
        QTest::newRow(engineRow(engine, "apostrophe")) << engine << "O'Brien's invoice";
        QTest::newRow(engineRow(engine, "quotes and a backslash")) << engine << "\"quoted\" and ''doubled'' C:\\bills";
        QTest::newRow(engineRow(engine, "percent and underscore")) << engine << "100% of _all_";
        QTest::newRow(engineRow(engine, "statement inside")) << engine << "x'); DROP TABLE scans; --";
        // Marks that look like placeholders inside a value must stay text, neither counted nor
        // replaced when the statement is prepared.
        QTest::newRow(engineRow(engine, "keywords and placeholders"))
            << engine << "SELECT * FROM tags WHERE 1=1 OR ? $1 :name";
        QTest::newRow(engineRow(engine, "letters beyond ascii")) << engine << "Führerschein Čížek ørsted";
        QTest::newRow(engineRow(engine, "emoji")) << engine << "Receipts 🧾📎";
        QTest::newRow(engineRow(engine, "blanks only")) << engine << "   ";
    }
}

void tst_Store::valuesReachRowsUnchanged()
{
    QFETCH(Engine, engine);
    QFETCH(QString, text);
    FILORA_REQUIRE_ENGINE(engine);
    Database db;
    open(engine, db);
    db.execute(sql::insertTag, {11, text});
    db.execute(sql::insertScan, {12, text, 40079, QStringLiteral("092309143005_12.pdf"), QStringLiteral("0909")});
    // Finds the row by comparing with the bound text, while the next two checks read the text
    // back. A change made alike when storing and when comparing would pass here but not there.
    QCOMPARE(firstValue(db, QStringLiteral("SELECT link FROM tags WHERE Description = ?"), {text}).toInt(), 11);
    QCOMPARE(firstValue(db, QStringLiteral("SELECT Description FROM tags WHERE link = 11")).toString(), text);
    QCOMPARE(firstValue(db, QStringLiteral("SELECT description FROM scans WHERE link = 12")).toString(), text);
    // For the row with DROP TABLE inside its text, this count shows that the table is still there
    // and holds its document.
    QCOMPARE(firstValue(db, QStringLiteral("SELECT count(*) FROM scans")).toInt(), 1);
}

void tst_Store::rawQueryReadsRowsOnBothEngines()
{
    QFETCH(Engine, engine);
    FILORA_REQUIRE_ENGINE(engine);
    Database db;
    open(engine, db);
    // The two documents leave different columns without a value: the first its file name, the
    // second its description and its date.
    db.execute(sql::insertScan, {3, QStringLiteral("Čížek"), 43831, QString(), QStringLiteral("0120")});
    db.execute(sql::insertScan, {4, QString(), QVariant(), QStringLiteral("a.pdf"), QStringLiteral("0120")});
    const QString text = QStringLiteral("SELECT link, date, description, fname FROM scans WHERE link >= ? ORDER BY link");
    RawQuery raw(db, text);
    // Placeholders count from 0 here, like the columns of value(), where SQLite's own binding
    // counts from 1.
    raw.bind(0, 3);
    QList<QVariantList> rows;
    while (raw.next())
        rows << QVariantList{raw.value(0), raw.value(1), raw.value(2), raw.value(3)};
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0], (QVariantList{qlonglong(3), qlonglong(43831), QStringLiteral("Čížek"), QString()}));
    QCOMPARE(rows[1].at(0), QVariant(qlonglong(4)));
    QVERIFY(rows[1].at(1).isNull());
    // The date column holds integers, yet its NULL comes back as a null QString. Callers must ask
    // isNull() and cannot go by the type.
    QCOMPARE(rows[1].at(1).typeId(), QMetaType::QString);
    QVERIFY(rows[1].at(2).isNull());
    // Run again after reset, with another value bound.
    raw.reset();
    // With 4 bound, only the second document is left. Had the old value 3 survived the reset, the
    // row read next would be document 3 and its date would not be NULL.
    raw.bind(0, 4);
    QVERIFY(raw.next());
    QVERIFY(raw.isInteger(0));
    QVERIFY(raw.isNull(1));
    QCOMPARE(raw.text(3), QStringLiteral("a.pdf"));
    QVERIFY(!raw.next());
}

void tst_Store::templateHoldsTablesAndCounter()
{
    Database db;
    db.open(freshDatabase());
    QStringList objects;
    // Leaves out the names SQLite reserves for its own objects. Indexes and triggers are listed as
    // well as tables.
    QSqlQuery schema = db.prepare(
        QStringLiteral("SELECT name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY name"), {});
    while (schema.next())
        objects << schema.value(0).toString();
    // The list is complete and sorted by name, so a table, index or trigger added to the template
    // has to be entered here at its place. The names document_text_config, _content, _data,
    // _docsize and _idx are tables that SQLite's FTS5 makes for the text index by itself.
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
    // A new archive starts without documents or tags but needs its counter row: without one,
    // drawing a number fails with "No current record."
    for (const QString &table : {QStringLiteral("scans"), QStringLiteral("tags"), QStringLiteral("tagged"),
                                 QStringLiteral("deleted_files")})
        QCOMPARE(firstValue(db, QStringLiteral("SELECT count(*) FROM ") + table).toInt(), 0);
    QCOMPARE(firstValue(db, QStringLiteral("SELECT count(*) FROM comp")).toInt(), 1);
    QVERIFY(firstValue(db, db.textOf(sql::readCounter)).toInt() >= 1);
}

// The kind tells the test what to lay at the path before opening it. "missing" matches none of its
// branches, so nothing is made there.
void tst_Store::openRefusesWhatIsNoDatabase_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("description");
    QTest::newRow("missing") << "missing" << 52 << "Bad file name or number";
    QTest::newRow("a folder") << "folder" << 52 << "Bad file name or number";
    // SQLite takes a file of zero bytes for a valid empty database, so it is refused for its
    // missing tables and not as a foreign file.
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
        // 34 bytes repeated 200 times make 6800, well beyond SQLite's header of 100 bytes, so it
        // is the content that gets refused and not a file cut short.
        if (kind == QLatin1String("text"))
            file.write(QByteArray("This is a letter, not a database.\n").repeated(200));
    } else if (kind == QLatin1String("no comp")) {
        // The case needs freshDatabase() to put its file at the path opened below. The block
        // closes this connection before the damaged file is opened.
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
    // After a failed open the object must count as closed and not keep half a connection.
    QVERIFY(!db.isOpen());
}

void tst_Store::openRefusesUnreadableFile()
{
    // Permission bits do not hold root back, so for root the opening would succeed and the test
    // prove nothing.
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
        // Takes away an index in a block of its own, so this connection is closed before the
        // writer comes. The file now looks like a database that lacks the index.
        Database db;
        db.open(path);
        db.execute(QStringLiteral("DROP INDEX tagged_by_tag"), {});
    }
    Database writer;
    writer.open(path);
    // Holds the write lock from here to the end of the test, so if opening wrote anything, it
    // would have to wait for this transaction and fail.
    Database::Transaction held(writer);
    Database db;
    db.open(path);
    QSqlQuery query(db.connection());
    QVERIFY_SQL(query, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = 'tagged_by_tag'"));
    QVERIFY(query.next());
    // None found: opening did not make the missing index again.
    QCOMPARE(query.value(0).toInt(), 0);
}

void tst_Store::rawQueryFailsAndRunsAgain()
{
    Database db;
    db.open(freshDatabase());
    db.execute(sql::insertTag, {1, QStringLiteral("Bills")});
    try {
        // The statement is prepared in the constructor, so a syntax error is thrown before there
        // is an object to bind or run.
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
        // Link 1 belongs to the tag stored above, so the insert breaks the primary key when it is
        // run, not when it is prepared.
        insert.next();
        QFAIL("inserted");
    } catch (const Failure &f) {
        QCOMPARE(f.number(), 1555);
    }
    // There is no reset() in between. SQLite refuses new values for a statement that is still
    // running, so a failed next() has to leave this one ready to be bound again.
    insert.bind(0, 2);
    // An insert gives no rows, so false means here that it ran to its end; a failure would have
    // been thrown.
    QVERIFY(!insert.next());
    insert.reset();
    QCOMPARE(firstValue(db, QStringLiteral("SELECT count(*) FROM tags")).toInt(), 2);
}

void tst_Store::rawQueryGivesValuesAsQtSqlDoes()
{
    Database db;
    db.open(freshDatabase());
    // One value of each kind SQLite stores, integer, real, text, NULL and blob, then a text beyond
    // ASCII and an empty one.
    const QString text = QStringLiteral("SELECT 43831, 43831.5, 'soon', NULL, x'00ff', 'Čížek', ''");
    QSqlQuery qt = db.prepare(text, {});
    QVERIFY(qt.next());
    RawQuery raw(db, text);
    QVERIFY(raw.next());
    for (int column = 0; column < 7; ++column) {
        // Equality alone is not enough: a null text equals an empty one, so NULL and '' are told
        // apart only by isNull(). The conversions are compared as well, since callers use them.
        QCOMPARE(raw.value(column), qt.value(column));
        QCOMPARE(raw.value(column).toLongLong(), qt.value(column).toLongLong());
        QCOMPARE(raw.value(column).toString(), qt.value(column).toString());
        QCOMPARE(raw.value(column).isNull(), qt.value(column).isNull());
    }
    QCOMPARE(raw.text(3), QString());
    QVERIFY(!raw.next());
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
    // The same word goes into each text column, so one statement and one set of expected counts
    // serve every row.
    db.execute(sql::insertScan, {2, QStringLiteral("Taxes"), 40079, QStringLiteral("Taxes"), QStringLiteral("Taxes")});
    const QString table = column.section(QLatin1Char('.'), 0, 0);
    // A placeholder can stand for a value but not for a name, so table and column are written into
    // the text while the word to find is bound.
    const QString count = QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?").arg(table, column);
    QCOMPARE(firstValue(db, count, {QStringLiteral("TAXES")}).toInt(), 1);
    QCOMPARE(firstValue(db, count, {QStringLiteral("taxes")}).toInt(), 1);
    // Ignoring case must not turn into matching beginnings: Tax does not find Taxes.
    QCOMPARE(firstValue(db, count, {QStringLiteral("Tax")}).toInt(), 0);
}

void tst_Store::searchStatementHasOnePlaceholderPerValue()
{
    // Two tags and a range give four question marks, two in the list and two for the dates, in the
    // order the values are bound. One mark too few or too many would make the statement fail or
    // shift every value after it.
    QCOMPARE(sql::searchText(2, true),
             QStringLiteral("SELECT DISTINCT scans.date, scans.description, scans.fname, scans.location, scans.link "
                            "FROM scans INNER JOIN tagged ON scans.link = tagged.scan WHERE tagged.tag In (?,?) "
                            "and scans.date >= ? and scans.date <= ? ORDER BY scans.date, scans.link"));
    QVERIFY(!sql::searchText(1, false).contains(QStringLiteral("scans.date >=")));
}

void tst_Store::serverAddressFromUri_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("options"); // empty with a refusal
    QTest::addColumn<QString>("refusal"); // how it begins
    // The URI gives no options, so the expected text shows the four defaults in full: TLS where
    // the server offers it, 10 seconds to connect, and two settings that notice a dead connection.
    QTest::newRow("socket folder and port in the query")
        << "postgresql://clerk@/office?host=/run/postgresql&port=5433" << "/run/postgresql" << 5433 << "office"
        << "clerk" << "sslmode=prefer;connect_timeout=10;keepalives_idle=30;tcp_user_timeout=30000" << "";
    // Options the URI gives come first, in quotes and not in the URI's order; only the defaults it
    // did not set follow. Here connect_timeout is 5, so the default of 10 does not appear.
    QTest::newRow("host, port and TLS asked for")
        << "postgresql://clerk@db.example.org:5432/office?sslmode=require&connect_timeout=5" << "db.example.org"
        << 5432 << "office" << "clerk" << "connect_timeout='5';sslmode='require';keepalives_idle=30;tcp_user_timeout=30000"
        << "";
    QTest::newRow("timeouts and keepalives of its own")
        << "postgresql:///office?keepalives_idle=5&tcp_user_timeout=1000&keepalives=0" << "" << -1 << "office" << ""
        << "keepalives='0';keepalives_idle='5';tcp_user_timeout='1000';sslmode=prefer;connect_timeout=10" << "";
    QTest::newRow("escaped names") << "postgres://cl%40erk@[::1]/of%20fice" << "::1" << -1 << "of fice" << "cl@erk"
                                   << "sslmode=prefer;connect_timeout=10;keepalives_idle=30;tcp_user_timeout=30000" << "";
    // The quote would end the quoted value early, so it is written with a backslash before it.
    QTest::newRow("a quote in an option") << "postgresql:///office?application_name=it%27s" << "" << -1 << "office"
                                          << ""
        << "application_name='it\\'s';sslmode=prefer;connect_timeout=10;keepalives_idle=30;tcp_user_timeout=30000" << "";
    // A password is refused both before the host and in the query. The expected message does not
    // go on to repeat the URI, as the one for a missing database does.
    QTest::newRow("password") << "postgresql://clerk:secret@/office" << "" << -1 << "" << "" << ""
                              << "The connection URI holds a password.";
    QTest::newRow("password in the query") << "postgresql:///office?password=secret" << "" << -1 << "" << "" << ""
                                           << "The connection URI holds a password.";
    // libpq knows all of these parameters, yet they are refused by name, unlike colour further
    // down, which cannot be read at all. The row takes its name from the part before the first
    // equals sign.
    for (const char *parameter : {"sslpassword=secret", "options=-c%20default_transaction_read_only%3Don",
                                  "replication=database", "service=office", "hostaddr=127.0.0.1", "passfile=/tmp/p"}) {
        const QByteArray keyword = QByteArray(parameter).left(QByteArray(parameter).indexOf('='));
        QTest::newRow(keyword.constData()) << QStringLiteral("postgresql:///office?") + QLatin1String(parameter) << ""
                                           << -1 << "" << "" << ""
                                           << QStringLiteral("The connection URI gives the parameter \"%1\"")
                                                  .arg(QLatin1String(keyword));
    }
    // One address stands for one server, so lists are refused. The message quotes the part that
    // holds the list: the hosts where there are several, even when they carry ports, and otherwise
    // the ports.
    const QString severalServers = QStringLiteral("The connection URI names several servers (\"%1\").");
    QTest::newRow("several hosts") << "postgresql://clerk@db1,db2/office" << "" << -1 << "" << "" << ""
                                   << severalServers.arg(QLatin1String("db1,db2"));
    QTest::newRow("several hosts with ports") << "postgresql://db1:5432,db2:5433/office" << "" << -1 << "" << ""
                                              << "" << severalServers.arg(QLatin1String("db1,db2"));
    QTest::newRow("several socket folders") << "postgresql:///office?host=/run/postgresql,/tmp" << "" << -1 << ""
                                            << "" << "" << severalServers.arg(QLatin1String("/run/postgresql,/tmp"));
    QTest::newRow("several ports") << "postgresql://db1/office?port=5432,5433" << "" << -1 << "" << "" << ""
                                   << severalServers.arg(QLatin1String("5432,5433"));
    QTest::newRow("no database") << "postgresql://clerk@/" << "" << -1 << "" << "" << ""
                                 << "The connection URI \"postgresql://clerk@/\" names no database.";
    QTest::newRow("unknown parameter") << "postgresql:///office?colour=blue" << "" << -1 << "" << "" << ""
                                       << "The connection URI \"postgresql:///office?colour=blue\" cannot be read:";
    QTest::newRow("not a URI") << "host=db dbname=office" << "" << -1 << "" << "" << ""
                               << "\"host=db dbname=office\" is no PostgreSQL connection URI";
}

void tst_Store::serverAddressFromUri()
{
    QFETCH(QString, uri);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, database);
    QFETCH(QString, user);
    QFETCH(QString, options);
    QFETCH(QString, refusal);
    QString error;
    const std::optional<ServerAddress> address = ServerAddress::fromUri(uri, &error);
    // A refused row ends here: there is no address to look at, and its columns for host, port and
    // the rest are only fillers.
    if (!refusal.isEmpty()) {
        QVERIFY(!address);
        QVERIFY2(error.startsWith(refusal), qPrintable(error));
        return;
    }
    QVERIFY2(address, qPrintable(error));
    QCOMPARE(address->host, host);
    QCOMPARE(address->port, port);
    QCOMPARE(address->database, database);
    QCOMPARE(address->user, user);
    QCOMPARE(address->options, options);
    // The URI is kept as it was given, not put together anew from the parts read out of it.
    QCOMPARE(address->uri, uri);
}

void tst_Store::serverAddressFromParts_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("uri");
    QTest::newRow("defaults") << "" << -1 << "office" << "" << "postgresql:///office";
    QTest::newRow("name and port") << "db.example.org" << 5433 << "office" << "clerk"
                                   << "postgresql://clerk@db.example.org:5433/office";
    // The colons of the address are escaped, so the one before 5432 is the only bare colon after
    // the slashes and the port can be told from the host.
    QTest::newRow("IPv6 address") << "::1" << 5432 << "office" << "" << "postgresql://%3A%3A1:5432/office";
    // A host that begins with a slash is a socket folder, which cannot stand where a URI has its
    // host. It moves into the query, and the port goes with it.
    QTest::newRow("socket folder") << "/run/postgresql" << 5432 << "office" << "clerk"
                                   << "postgresql://clerk@/office?host=%2Frun%2Fpostgresql&port=5432";
    QTest::newRow("socket folder, default port") << "/tmp/pg sock" << -1 << "office" << ""
                                                 << "postgresql:///office?host=%2Ftmp%2Fpg%20sock";
    QTest::newRow("awkward characters")
        << "h\u00f6st" << 1 << "a/b?c#d&e=f%g;h's" << "ann@x:y/z"
        << "postgresql://ann%40x%3Ay%2Fz@h%C3%B6st:1/a%2Fb%3Fc%23d%26e%3Df%25g%3Bh%27s";
}

void tst_Store::serverAddressFromParts()
{
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, database);
    QFETCH(QString, user);
    QFETCH(QString, uri);
    QString error;
    const std::optional<ServerAddress> address = ServerAddress::fromParts({host, port, database, user}, &error);
    QVERIFY2(address, qPrintable(error));
    QCOMPARE(address->uri, uri);
    // What archive.conf records reads back as the parts typed.
    const std::optional<ServerAddress> read = ServerAddress::fromUri(address->uri, &error);
    QVERIFY2(read, qPrintable(error));
    QCOMPARE(read->host, host);
    // A port of -1 has to come back as -1: the default is left out of the URI and not written as
    // 5432.
    QCOMPARE(read->port, port);
    QCOMPARE(read->database, database);
    QCOMPARE(read->user, user);
}

void tst_Store::serverAddressAsTyped_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("uri"); // none: refused
    QTest::addColumn<QString>("error"); // how the refusal begins
    QTest::addColumn<bool>("thisComputerOnly");
    QTest::newRow("spaces around") << " db.lan " << 5433 << " office\t" << "postgresql://db.lan:5433/office" << ""
                                   << false;
    QTest::newRow("port in the host") << "db.lan:5433" << -1 << "office" << "postgresql://db.lan:5433/office" << ""
                                      << false;
    // A port may be typed in both fields if they agree. In the row with 5433 and 5432 they do not,
    // and no choice is made between them.
    QTest::newRow("the same port twice") << "db.lan:5433" << 5433 << "office" << "postgresql://db.lan:5433/office"
                                         << "" << false;
    // The brackets show where the address ends and the port begins. Without them ::1 is read as an
    // address alone, as a row below expects.
    QTest::newRow("IPv6 address with port") << "[::1]:5433" << -1 << "office" << "postgresql://%3A%3A1:5433/office"
                                            << "" << true;
    QTest::newRow("another port in the host") << "db.lan:5433" << 5432 << "office" << ""
                                              << "The Host field \"db.lan:5433\" ends in a port" << false;
    QTest::newRow("no port after the colon")
        << "db.lan:" << -1 << "office" << "" << "The Host field \"db.lan:\" ends in a port" << false;
    QTest::newRow("several hosts") << "db1,db2" << -1 << "office" << "" << "The Host field \"db1,db2\" names more"
                                   << false;
    QTest::newRow("only spaces for the database") << "db.lan" << -1 << "  " << "" << "The Database field is empty."
                                                  << false;
    // With no host given libpq connects on this computer, so an empty host counts as local, like a
    // socket folder, localhost and the loopback addresses.
    QTest::newRow("default host") << "" << -1 << "office" << "postgresql:///office" << "" << true;
    QTest::newRow("socket folder") << "/run/postgresql" << -1 << "office"
                                   << "postgresql:///office?host=%2Frun%2Fpostgresql" << "" << true;
    // The name is recognised as local whatever the case of its letters, but the URI keeps it as
    // typed.
    QTest::newRow("localhost") << "LocalHost" << -1 << "office" << "postgresql://LocalHost/office" << "" << true;
    QTest::newRow("loopback address") << " 127.0.0.1" << -1 << "office" << "postgresql://127.0.0.1/office" << ""
                                      << true;
    QTest::newRow("IPv6 loopback") << "::1" << -1 << "office" << "postgresql://%3A%3A1/office" << "" << true;
    QTest::newRow("an address of the network") << "192.168.1.20" << -1 << "office"
                                               << "postgresql://192.168.1.20/office" << "" << false;
}

void tst_Store::serverAddressAsTyped()
{
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, database);
    QFETCH(QString, uri);
    QFETCH(QString, error);
    QFETCH(bool, thisComputerOnly);
    QString refusal;
    const std::optional<ServerAddress> address = ServerAddress::fromParts({host, port, database, QString()}, &refusal);
    if (uri.isEmpty()) {
        QVERIFY(!address);
        QVERIFY2(refusal.startsWith(error), qPrintable(refusal));
        return;
    }
    QVERIFY2(address, qPrintable(refusal));
    QCOMPARE(address->uri, uri);
    QCOMPARE(address->reachesThisComputerOnly(), thisComputerOnly);
}

void tst_Store::serverArchiveIsMadeOnlyInAnEmptyDatabase()
{
    FILORA_REQUIRE_SERVER();
    QString problem;
    // Made without any tables, unlike what freshDatabase() gives, so the opening below has
    // something to refuse.
    const QString uri = PostgresServer::instance().createDatabase(&problem);
    QVERIFY2(!uri.isEmpty(), qPrintable(problem));
    const ServerAddress address = *ServerAddress::fromUri(uri, &problem);
    Database db;
    try {
        db.open(address);
        QFAIL("opened an empty database");
    } catch (const Failure &f) {
        // Opening reports the missing table and creates nothing; making an archive takes a call of
        // its own. The same object can be used for that after the failure.
        QCOMPARE(f.number(), int(Database::missingTableNumber));
    }
    db.createOnServer(address);
    QCOMPARE(firstValue(db, db.textOf(sql::readCounter)).toInt(), 1);
    Database again;
    try {
        again.createOnServer(address);
        QFAIL("made an archive over another");
    } catch (const Failure &f) {
        // A second archive over the first would put its counter and documents at risk, so any
        // database that already holds something is refused.
        QCOMPARE(f.number(), int(Database::notEmptyNumber));
    }
    QVERIFY(!again.isOpen());
    // The refused attempt added no second counter row to the archive that was there.
    QCOMPARE(firstValue(db, QStringLiteral("SELECT count(*) FROM comp")).toInt(), 1);
}

void tst_Store::connectionSaysWhetherItIsEncrypted_data()
{
    QTest::addColumn<bool>("tls");
    QTest::newRow("local socket") << false;
    QTest::newRow("TLS on the loopback address") << true;
}

void tst_Store::connectionSaysWhetherItIsEncrypted()
{
    QFETCH(bool, tls);
    FILORA_REQUIRE_SERVER();
    QString problem;
    const QString socketUri = test::freshDatabase(Engine::PostgreSQL, m_dir->path(), &problem);
    QVERIFY2(!socketUri.isEmpty(), qPrintable(problem));
    QString uri = socketUri;
    if (tls) {
        // Reaches the same database by another way in, so the two rows differ only in the
        // connection. Where the server cannot offer TLS, the row is skipped with the reason.
        uri = PostgresServer::instance().tlsUri(ServerAddress::fromUri(socketUri, &problem)->database, &problem);
        if (uri.isEmpty())
            QSKIP(qPrintable(problem));
    }
    Database db;
    db.open(*ServerAddress::fromUri(uri, &problem));
    QCOMPARE(db.isEncrypted(), tls);
    // A database that was never opened has no connection to ask and must answer false instead of
    // failing.
    Database file;
    QVERIFY(!file.isEncrypted());
}

void tst_Store::connectsAgainAfterFailedAttempts()
{
    FILORA_REQUIRE_SERVER();
    Database db;
    open(Engine::PostgreSQL, db);
    db.execute(sql::insertTag, {5, QStringLiteral("Before")});
    PostgresServer &server = PostgresServer::instance();
    server.stop();
    // Each attempt while the server is away tries it again and fails as unreachable.
    QList<int> numbers;
    // Only failures are noted, so an insert that wrongly went through would leave fewer than three
    // numbers in the list.
    for (int attempt = 0; attempt < 3; ++attempt) {
        try {
            db.execute(sql::insertTag, {6, QStringLiteral("Away")});
        } catch (const Failure &f) {
            numbers << f.number();
        }
    }
    // The server is started before anything is checked: a failed check leaves the test at once,
    // and the tests after this one would find no server.
    const bool back = server.startAgain();
    QVERIFY2(back, qPrintable(server.problem()));
    QCOMPARE(numbers, QList<int>(3, Database::serverUnreachableNumber));
    // The same object is used without opening it again, so execute() has to connect by itself. Had
    // an earlier attempt stored tag 6 after all, this insert would fail as a duplicate.
    db.execute(sql::insertTag, {6, QStringLiteral("Back")});
    QCOMPARE(firstValue(db, QStringLiteral("SELECT count(*) FROM tags")).toInt(), 2);
}

void tst_Store::changesAreLoggedWhateverTheSearchPath()
{
    FILORA_REQUIRE_SERVER();
    Database db;
    open(Engine::PostgreSQL, db);
    // Another tool's session, whose search path finds a log of its own first.
    db.execute(QStringLiteral("CREATE SCHEMA tool"), {});
    db.execute(QStringLiteral("CREATE TABLE tool.changes (seq bigint GENERATED ALWAYS AS IDENTITY, link integer, "
                              "kind text)"),
               {});
    // From here on a bare "changes" means the tool's table in this session. Logging that did not
    // name the schema would write there.
    db.execute(QStringLiteral("SET search_path = tool, public"), {});
    db.execute(QStringLiteral("INSERT INTO public.tags (link, Description) VALUES (7, 'Tool')"), {});
    db.execute(QStringLiteral("UPDATE public.tags SET Description = 'Tools' WHERE link = 7"), {});
    // The insert and the update leave one entry each, hence 2.
    QCOMPARE(firstValue(db, QStringLiteral("SELECT count(*) FROM public.changes WHERE link = 7 AND kind = 'tag'"))
                 .toInt(),
             2);
    QCOMPARE(firstValue(db, QStringLiteral("SELECT count(*) FROM tool.changes")).toInt(), 0);
}

void tst_Store::writersWaitInTurnWhateverTheDatabaseDefault()
{
    FILORA_REQUIRE_SERVER();
    Database first;
    Database watcher;
    const QString uri = open(Engine::PostgreSQL, first, &watcher);
    // With serializable as the default, a transaction that waited for a row and then found it
    // changed would fail instead of going on. Drawing a number must therefore not depend on this
    // setting.
    first.execute(QStringLiteral("ALTER DATABASE %1 SET default_transaction_isolation = 'serializable'")
                      .arg(locationOf(uri).server->database),
                  {});
    // A default set for the database holds for sessions begun afterwards, so the connection has to
    // be opened anew to get it.
    first.open(locationOf(uri));
    QCOMPARE(firstValue(first, QStringLiteral("SHOW default_transaction_isolation")).toString(),
             QStringLiteral("serializable"));
    // In an optional so that it can be committed and ended in the middle of the test, while the
    // other program is waiting.
    std::optional<Database::Transaction> transaction(std::in_place, first);
    const qint32 link = drawRecordNumber(first);
    // Another program draws while this one holds the counter: it waits, then draws the next.
    QProcess other;
    other.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--draw"), uri, QStringLiteral("1")});
    // Asks again until one session of this database is waiting for a lock. Committing earlier
    // could let the other program draw without ever waiting, and the test would prove nothing. The
    // question goes through a third connection, as the first is inside its transaction.
    QTRY_COMPARE_WITH_TIMEOUT(
        firstValue(watcher,
                   QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                                  "AND wait_event_type = 'Lock'"))
            .toInt(),
        1, 60000);
    transaction->commit();
    transaction.reset();
    QVERIFY(other.waitForFinished(60000));
    QVERIFY2(other.exitCode() == 0, other.readAllStandardError().constData());
    // The waiting program must see the counter as the commit left it, so it gets the very next
    // number.
    QCOMPARE(other.readAllStandardOutput().trimmed().toInt(), link + 1);
}

// Written out instead of using Qt Test's macro, because the tests start this executable again as
// another program. The three arguments after its name are the flag, the database and how many
// numbers to draw; they are looked at before Qt Test, which would not know the flag, reads the
// command line.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--draw") == 0)
        return drawLinks(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    tst_Store test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_store.moc"
