// The store on both engines, SQLite and PostgreSQL, from the same table of cases: record numbers
// drawn by programs at once, the write lock from a transaction's start, one moment per read
// transaction, the engines' failures, values bound unchanged, the fast reading's values, and the
// server addresses read from connection URIs.
#include "core/Failure.h"
#include "store/Catalogue.h"
#include "store/Database.h"
#include "store/RawQuery.h"
#include "store/RecordNumber.h"
#include "store/ServerAddress.h"
#include "support/Engines.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

using namespace filora;
using namespace filora::test;

namespace {

Database::Location locationOf(const QString &pathOrUri)
{
    QString problem;
    if (pathOrUri.startsWith(QLatin1String("postgresql://")))
        return Database::Location{QString(), ServerAddress::fromUri(pathOrUri, &problem)};
    return Database::Location{pathOrUri, std::nullopt};
}

// Gives the first column of the first row, with `values` bound to the statement's placeholders. A
// result without rows gives an invalid QVariant, which toInt() turns into 0.
QVariant firstValue(Database &db, const QString &text, const QVariantList &values = {})
{
    QSqlQuery query = db.prepare(text, values);
    return query.next() ? query.value(0) : QVariant();
}

// Draws `count` record numbers, each in a transaction of its own as a program filing one
// document does, and prints them, one a line.
int drawLinks(const QString &pathOrUri, int count)
{
    // A Failure must not leave the process as an uncaught exception: the parent test reads the
    // exit code 1 and shows what was written to the standard error.
    try {
        Database db;
        db.open(locationOf(pathOrUri));
        for (int i = 0; i < count; ++i) {
            // The transaction is made anew in each pass, so the other programs can draw between
            // two numbers of this one. One transaction around the loop would hide the contention
            // the test is after.
            Database::Transaction transaction(db);
            const qint32 link = drawRecordNumber(db);
            transaction.commit();
            // Printed only after the commit, so a number whose transaction failed is not counted
            // by the parent as drawn.
            std::printf("%d\n", link);
        }
    } catch (const Failure &f) {
        std::fprintf(stderr, "%d %s\n", f.number(), qPrintable(f.description()));
        return 1;
    }
    return 0;
}

// Shared by the _data slots whose cases differ in nothing but the engine; the test function reads
// the column back with QFETCH under the same name, "engine".
void addEngineRows()
{
    QTest::addColumn<Engine>("engine");
    for (const Engine engine : engines())
        QTest::newRow(engineRow(engine)) << engine;
}

} // namespace

// Qt Test calls each slot once for every row its _data slot adds, and init() before each of those
// calls. Rows therefore share no database, and a case may use fixed record numbers such as 1 or 11
// without meeting those of another.
class tst_Engines : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void programsAtOnceNeverShareARecordNumber_data() { addEngineRows(); }
    void programsAtOnceNeverShareARecordNumber();
    void transactionHoldsWriteLockFromItsStart_data() { addEngineRows(); }
    void transactionHoldsWriteLockFromItsStart();
    void readTransactionSeesOneMoment_data() { addEngineRows(); }
    void readTransactionSeesOneMoment();
    void failuresCarryNumberAndDescription_data();
    void failuresCarryNumberAndDescription();
    void valuesReachRowsUnchanged_data();
    void valuesReachRowsUnchanged();
    void rawQueryGivesValuesAsQtSqlDoes_data() { addEngineRows(); }
    void rawQueryGivesValuesAsQtSqlDoes();
    void serverAddressFromUri_data();
    void serverAddressFromUri();
    void serverArchiveIsMadeOnlyInAnEmptyDatabase();
    void connectionSaysWhetherItIsEncrypted_data();
    void connectionSaysWhetherItIsEncrypted();

private:
    // A fresh database of the row's engine, opened on `db` (and on `other` when given).
    QString open(Engine engine, Database &db, Database *other = nullptr);
    // Holds the folder given to freshDatabase(). It outlives the Database objects, which are local
    // to the test functions and gone before init() replaces it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_Engines::init()
{
    // Assigning the new folder destroys the one before, and QTemporaryDir removes its folder with
    // it.
    m_dir = std::make_unique<QTemporaryDir>();
}

// Returns the path or URI as well, for tests that hand the same database to another process.
QString tst_Engines::open(Engine engine, Database &db, Database *other)
{
    QString problem;
    const QString database = freshDatabase(engine, m_dir->path(), &problem);
    // qFatal ends the whole run. The QVERIFY macros return from the function they stand in, so in
    // a helper they could not stop the calling test.
    if (database.isEmpty())
        qFatal("no fresh database: %s", qPrintable(problem));
    db.open(locationOf(database));
    if (other)
        other->open(locationOf(database));
    return database;
}

// Starts this same executable several times in its --draw mode against one database, gathers the
// printed numbers in a set and checks that none was given twice and none was left out.
void tst_Engines::programsAtOnceNeverShareARecordNumber()
{
    QFETCH(Engine, engine);
    FILORA_REQUIRE_ENGINE(engine);
    Database db;
    const QString database = open(engine, db);
    // A row stored by another tool without the counter: the numbers drawn stay above it.
    db.execute(sql::insertTag, {5, QStringLiteral("Stored elsewhere")});
    constexpr int perProgram = 100;
    constexpr int programs = 3;
    // All programs are started before the first is waited for; waiting inside the starting loop
    // would run them one after another and prove nothing about drawing at once.
    std::vector<std::unique_ptr<QProcess>> running;
    for (int i = 0; i < programs; ++i) {
        running.push_back(std::make_unique<QProcess>());
        running.back()->start(QCoreApplication::applicationFilePath(),
                              {QStringLiteral("--draw"), database, QString::number(perProgram)});
    }
    QSet<int> links;
    for (const auto &program : running) {
        // The limit of two minutes holds for each program in turn. If a check fails here, the
        // function returns and the QProcess destructors kill the programs still running.
        QVERIFY(program->waitForFinished(120000));
        QCOMPARE(program->exitStatus(), QProcess::NormalExit);
        QVERIFY2(program->exitCode() == 0, program->readAllStandardError().constData());
        for (const QByteArray &line : program->readAllStandardOutput().split('\n')) {
            // The output ends in a line break, so split() gives an empty last piece; toInt() would
            // make it 0 and add a number nobody drew.
            if (!line.isEmpty())
                links.insert(line.toInt());
        }
    }
    // A number drawn twice would enter the set once and make it smaller than 3 * 100 = 300. This
    // check also has to come before the next one, which dereferences the smallest element and
    // needs a set that is not empty.
    QCOMPARE(links.size(), programs * perProgram);
    // The stored row has number 5, so the first number drawn is 6.
    QCOMPARE(*std::min_element(links.cbegin(), links.cend()), 6);
    // The counter holds the next number to give: after 300 draws from 6 to 305 it stands at 306.
    // With 300 different numbers and 6 as the smallest, this shows there are no gaps.
    QCOMPARE(firstValue(db, db.textOf(sql::readCounter)).toInt(), 6 + programs * perProgram);
}

void tst_Engines::transactionHoldsWriteLockFromItsStart()
{
    QFETCH(Engine, engine);
    FILORA_REQUIRE_ENGINE(engine);
    Database first;
    Database second;
    open(engine, first, &second);
    // SQLite's wait of 0 fails at once; the server's is a millisecond, as 0 waits for ever there.
    second.setLockWait(engine == Engine::SQLite ? 0 : 1);
    {
        // The inner block sets how long the transaction lives; the insert by `second` after it
        // must find the lock released.
        Database::Transaction transaction(first);
        // Not one statement yet, and still the other program cannot write.
        try {
            second.execute(sql::insertTag, {1, QStringLiteral("Bills")});
            QFAIL("wrote beside a transaction");
        } catch (const Failure &f) {
            // 5 is SQLite's code for a busy database. The same number is expected on PostgreSQL,
            // so callers can tell a held lock without asking for the engine.
            QCOMPARE(f.number(), 5);
        }
        first.execute(sql::insertTag, {2, QStringLiteral("Taxes")});
        transaction.commit();
    }
    // The very insert refused above now passes with the same record number, so the refusal came
    // from the lock and left no row behind. With the row from `first` that makes 2.
    second.execute(sql::insertTag, {1, QStringLiteral("Bills")});
    QCOMPARE(firstValue(second, QStringLiteral("SELECT count(*) FROM tags")).toInt(), 2);
}

// Counts the tags through one connection while the other tries to add one. Inside the read
// transaction the count must not move; after it, the count has grown by one. Three rounds show
// that the ending transaction frees the reader and the writer for the next.
void tst_Engines::readTransactionSeesOneMoment()
{
    QFETCH(Engine, engine);
    FILORA_REQUIRE_ENGINE(engine);
    Database reader;
    Database writer;
    open(engine, reader, &writer);
    writer.setLockWait(engine == Engine::SQLite ? 0 : 1);
    const auto tags = [&reader] { return firstValue(reader, QStringLiteral("SELECT count(*) FROM tags")).toInt(); };
    for (int round = 1; round <= 3; ++round) {
        const int before = tags();
        {
            const Database::ReadTransaction transaction(reader);
            QCOMPARE(tags(), before);
            // SQLite keeps the writer out; the server lets it write, and the reader sees none of it.
            try {
                writer.execute(sql::insertTag, {round, QStringLiteral("Tag %1").arg(round)});
                // Reached only when the write went through, which is right on the server alone;
                // the handler below checks the opposite case.
                QCOMPARE(engine, Engine::PostgreSQL);
            } catch (const Failure &f) {
                QCOMPARE(engine, Engine::SQLite);
                QCOMPARE(f.number(), 5);
            }
            QCOMPARE(tags(), before);
        }
        // On SQLite the write above was refused, so it is made now that the reader has let go. On
        // the server the row is already stored, and a second insert would collide with it. Either
        // way round 1 goes from 0 to 1 and round 3 from 2 to 3.
        if (engine == Engine::SQLite)
            writer.execute(sql::insertTag, {round, QStringLiteral("Tag %1").arg(round)});
        QCOMPARE(tags(), before + 1);
    }
}

void tst_Engines::failuresCarryNumberAndDescription_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("description"); // how it begins
    // The statement's server text is used for the SQLite row too, so both engines are given the
    // same words.
    const QString duplicate = QString::fromLatin1(sql::insertTag.server);
    QTest::newRow("sqlite: syntax") << Engine::SQLite << "SELEC link FROM tags" << QVariantList{} << 1
                                    << "near \"SELEC\": syntax error";
    // SQLite's extended code is expected, not the plain one: 1555 is 19 + 6 * 256, where 19 is any
    // broken constraint and the 6 narrows it to the primary key.
    QTest::newRow("sqlite: record number taken") << Engine::SQLite << duplicate
                                                 << QVariantList{1, QStringLiteral("Again")} << 1555
                                                 << "UNIQUE constraint failed: tags.link";
    // Server failures share one number; what tells them apart is the five-character SQLSTATE at
    // the start of the description, such as 42601 for syntax or 23505 for a duplicate.
    QTest::newRow("postgresql: syntax") << Engine::PostgreSQL << "SELEC link FROM tags" << QVariantList{}
                                        << int(Database::serverFailureNumber) << "42601: ERROR:  syntax error";
    QTest::newRow("postgresql: record number taken")
        << Engine::PostgreSQL << duplicate << QVariantList{1, QStringLiteral("Again")}
        << int(Database::serverFailureNumber) << "23505: ERROR:  duplicate key value violates unique constraint";
    QTest::newRow("postgresql: record number 0")
        << Engine::PostgreSQL << duplicate << QVariantList{0, QStringLiteral("None")}
        << int(Database::serverFailureNumber) << "23514: ERROR:  new row for relation \"tags\" violates check constraint";
    // Record number 2 is free, so only the name can collide: "BILLS" counts as the "Bills" that
    // the test stores first.
    QTest::newRow("postgresql: tag name taken, in other letters")
        << Engine::PostgreSQL << duplicate << QVariantList{2, QStringLiteral("BILLS")}
        << int(Database::serverFailureNumber) << "23505: ERROR:  duplicate key value violates unique constraint";
}

void tst_Engines::failuresCarryNumberAndDescription()
{
    QFETCH(Engine, engine);
    QFETCH(QString, statement);
    QFETCH(QVariantList, values);
    QFETCH(int, number);
    QFETCH(QString, description);
    FILORA_REQUIRE_ENGINE(engine);
    Database db;
    open(engine, db);
    // The rows about taken numbers and names collide with this tag; changing its number or name
    // changes what they test.
    db.execute(sql::insertTag, {1, QStringLiteral("Bills")});
    // The 2 steps over the `try` to the execute call. A line added or removed between them makes
    // the comparison of f.line() fail.
    const int line = __LINE__ + 2; // the report names the caller's line
    try {
        db.execute(statement, values);
        QFAIL("ran");
    } catch (const Failure &f) {
        QCOMPARE(f.number(), number);
        // Only the beginning is compared, as the engine's message may go on with details such as
        // the constraint's name.
        QVERIFY2(f.description().startsWith(description), qPrintable(f.description()));
        QCOMPARE(f.source(), QStringLiteral("Database"));
        QCOMPARE(f.line(), line);
    }
    // The failed statement has left the table as it was: still the one tag stored before it.
    QCOMPARE(firstValue(db, QStringLiteral("SELECT count(*) FROM tags")).toInt(), 1);
}

// Each text would come back changed or break the statement if it were pasted into the SQL, or if
// its own marks were taken for placeholders, instead of being bound as a value.
void tst_Engines::valuesReachRowsUnchanged_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("text");
    for (const Engine engine : engines()) {
        QTest::newRow(engineRow(engine, "apostrophe")) << engine << "O'Brien's invoice";
        QTest::newRow(engineRow(engine, "backslash and quotes")) << engine << "C:\\bills\\ \"quoted\" ''doubled''";
        QTest::newRow(engineRow(engine, "statement inside")) << engine << "x'); DROP TABLE scans; --";
        QTest::newRow(engineRow(engine, "placeholders")) << engine << "? $1 :name %s";
        // The last character lies beyond 16 bits: two units in a QString and four bytes in UTF-8,
        // so it also tests the conversion on the way in and out.
        QTest::newRow(engineRow(engine, "letters beyond ascii")) << engine << "Führerschein Čížek ørsted 🧾";
    }
}

void tst_Engines::valuesReachRowsUnchanged()
{
    QFETCH(Engine, engine);
    QFETCH(QString, text);
    FILORA_REQUIRE_ENGINE(engine);
    Database db;
    open(engine, db);
    db.execute(sql::insertTag, {11, text});
    db.execute(sql::insertScan, {12, text, 40079, QStringLiteral("092309143005_12.pdf"), QStringLiteral("0909")});
    // Here the text is bound as a search value, the other way a value enters a statement; the two
    // checks after it read the stored text back.
    QCOMPARE(firstValue(db, QStringLiteral("SELECT link FROM tags WHERE Description = ?"), {text}).toInt(), 11);
    QCOMPARE(firstValue(db, QStringLiteral("SELECT Description FROM tags WHERE link = 11")).toString(), text);
    QCOMPARE(firstValue(db, QStringLiteral("SELECT description FROM scans WHERE link = 12")).toString(), text);
    // The text with DROP TABLE inside names this table, so counting its one row shows that the
    // text was stored and not run.
    QCOMPARE(firstValue(db, QStringLiteral("SELECT count(*) FROM scans")).toInt(), 1);
}

// Stores one row with a date and one without, then reads both through RawQuery and checks the type
// of each value as well as its content: whole numbers as qlonglong, text as QString.
void tst_Engines::rawQueryGivesValuesAsQtSqlDoes()
{
    QFETCH(Engine, engine);
    FILORA_REQUIRE_ENGINE(engine);
    Database db;
    open(engine, db);
    db.execute(sql::insertScan, {3, QStringLiteral("Čížek"), 43831, QString(), QStringLiteral("0120")});
    // The null cases: a null QString as the description and an invalid QVariant as the date are
    // both read back as null below.
    db.execute(sql::insertScan, {4, QString(), QVariant(), QStringLiteral("a.pdf"), QStringLiteral("0120")});
    const QString text = QStringLiteral("SELECT link, date, description, fname FROM scans WHERE link >= ? ORDER BY link");
    RawQuery raw(db, text);
    // Placeholders are counted from 0 here, as are the columns in value().
    raw.bind(0, 3);
    QList<QVariantList> rows;
    while (raw.next())
        rows << QVariantList{raw.value(0), raw.value(1), raw.value(2), raw.value(3)};
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0], (QVariantList{qlonglong(3), qlonglong(43831), QStringLiteral("Čížek"), QString()}));
    QCOMPARE(rows[1].at(0), QVariant(qlonglong(4)));
    QVERIFY(rows[1].at(1).isNull());
    // A null keeps the type QString even in the date column, whose value in the other row is a
    // qlonglong; code that looks at the type must ask isNull() first.
    QCOMPARE(rows[1].at(1).typeId(), QMetaType::QString);
    QVERIFY(rows[1].at(2).isNull());
    // Run again after reset, with another value bound.
    raw.reset();
    // With 4 bound, the condition leaves only the second row, so one next() succeeds and the
    // following one reports the end.
    raw.bind(0, 4);
    QVERIFY(raw.next());
    QVERIFY(raw.isInteger(0));
    QVERIFY(raw.isNull(1));
    QCOMPARE(raw.text(3), QStringLiteral("a.pdf"));
    QVERIFY(!raw.next());
}

void tst_Engines::serverAddressFromUri_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("host");
    // -1 stands for a URI that names no port.
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("options"); // empty with a refusal
    QTest::addColumn<QString>("refusal"); // how it begins
    QTest::newRow("socket folder and port in the query")
        << "postgresql://clerk@/office?host=/run/postgresql&port=5433" << "/run/postgresql" << 5433 << "office"
        << "clerk" << "sslmode=prefer" << "";
    // Options are joined by semicolons with their values quoted, and not in the URI's order:
    // "sslmode=require&connect_timeout=5" becomes "connect_timeout='5';sslmode='require'". When
    // the URI asks for no sslmode, as in the row above, sslmode=prefer is put in.
    QTest::newRow("host, port and TLS asked for")
        << "postgresql://clerk@db.example.org:5432/office?sslmode=require&connect_timeout=5" << "db.example.org"
        << 5432 << "office" << "clerk" << "connect_timeout='5';sslmode='require'" << "";
    QTest::newRow("escaped names") << "postgres://cl%40erk@[::1]/of%20fice" << "::1" << -1 << "of fice" << "cl@erk"
                                   << "sslmode=prefer" << "";
    // "%27" is decoded to an apostrophe, which then needs a backslash before it to stay inside the
    // quoted option value.
    QTest::newRow("a quote in an option") << "postgresql:///office?application_name=it%27s" << "" << -1 << "office"
                                          << "" << "application_name='it\\'s';sslmode=prefer" << "";
    // This message does not repeat the URI as the other refusals do, which keeps the password out
    // of what is shown or logged.
    QTest::newRow("password") << "postgresql://clerk:secret@/office" << "" << -1 << "" << "" << ""
                              << "The connection URI holds a password.";
    QTest::newRow("password in the query") << "postgresql:///office?password=secret" << "" << -1 << "" << "" << ""
                                           << "The connection URI holds a password.";
    QTest::newRow("no database") << "postgresql://clerk@/" << "" << -1 << "" << "" << ""
                                 << "The connection URI \"postgresql://clerk@/\" names no database.";
    QTest::newRow("unknown parameter") << "postgresql:///office?colour=blue" << "" << -1 << "" << "" << ""
                                       << "The connection URI \"postgresql:///office?colour=blue\" cannot be read:";
    QTest::newRow("not a URI") << "host=db dbname=office" << "" << -1 << "" << "" << ""
                               << "\"host=db dbname=office\" is no PostgreSQL connection URI";
}

void tst_Engines::serverAddressFromUri()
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
    // A refused URI must give no address at all and a reason; the columns for its parts hold only
    // fillers in these rows, so the test ends here.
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
    QCOMPARE(address->uri, uri);
}

// Walks one server database through its states: empty, where open() fails for want of tables; made
// into an archive by createOnServer(); and then refusing to be made a second time.
void tst_Engines::serverArchiveIsMadeOnlyInAnEmptyDatabase()
{
    FILORA_REQUIRE_SERVER();
    QString problem;
    const QString uri = PostgresServer::instance().createDatabase(&problem);
    QVERIFY2(!uri.isEmpty(), qPrintable(problem));
    const ServerAddress address = *ServerAddress::fromUri(uri, &problem);
    Database db;
    try {
        db.open(address);
        QFAIL("opened an empty database");
    } catch (const Failure &f) {
        QCOMPARE(f.number(), int(Database::missingTableNumber));
    }
    // The same Database object is used after its failed open(), so that failure must leave it fit
    // for another attempt.
    db.createOnServer(address);
    // A new archive's counter stands at 1, the first record number it will give.
    QCOMPARE(firstValue(db, db.textOf(sql::readCounter)).toInt(), 1);
    Database again;
    try {
        again.createOnServer(address);
        QFAIL("made an archive over another");
    } catch (const Failure &f) {
        QCOMPARE(f.number(), int(Database::notEmptyNumber));
    }
    // The refused attempt leaves its object closed, and the single row in comp, read through the
    // first connection, shows that it added nothing to the archive.
    QVERIFY(!again.isOpen());
    QCOMPARE(firstValue(db, QStringLiteral("SELECT count(*) FROM comp")).toInt(), 1);
}

void tst_Engines::connectionSaysWhetherItIsEncrypted_data()
{
    QTest::addColumn<bool>("tls");
    QTest::newRow("local socket") << false;
    QTest::newRow("TLS on the loopback address") << true;
}

void tst_Engines::connectionSaysWhetherItIsEncrypted()
{
    QFETCH(bool, tls);
    FILORA_REQUIRE_SERVER();
    QString problem;
    const QString socketUri = freshDatabase(Engine::PostgreSQL, m_dir->path(), &problem);
    QVERIFY2(!socketUri.isEmpty(), qPrintable(problem));
    QString uri = socketUri;
    if (tls) {
        // The TLS address leads to the same database as the socket's, so the two rows differ only
        // in the way they connect. Where no such address is to be had, the row is skipped with the
        // reason instead of failing.
        uri = PostgresServer::instance().tlsUri(ServerAddress::fromUri(socketUri, &problem)->database, &problem);
        if (uri.isEmpty())
            QSKIP(qPrintable(problem));
    }
    Database db;
    db.open(*ServerAddress::fromUri(uri, &problem));
    QCOMPARE(db.isEncrypted(), tls);
    // A Database that was never opened has no connection to ask and must answer no.
    Database file;
    QVERIFY(!file.isEncrypted());
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Makes the executable its own helper: "--draw", a database and a count, four arguments with
    // the program's name, draw numbers and exit before any test runs. Other command lines go to Qt
    // Test.
    if (argc == 4 && qstrcmp(argv[1], "--draw") == 0)
        return drawLinks(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    tst_Engines test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_engines.moc"
