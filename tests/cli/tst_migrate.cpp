// `filora migrate`, run as a process: an archive on SQLite moved into an empty database on the
// test's PostgreSQL server and back into a new SQLite file, each time with every document, tag
// and link number, the documents' text, the same search results (by words too) and the commands
// working on the folder; and the
// moves it refuses, which leave everything as it was.
#include "archive/Archive.h"
#include "archive/ServerPointer.h"
#include "core/FileDigest.h"
#include "store/Database.h"
#include "support/Engines.h"
#include "support/FileBytes.h"
#include "support/PlainSql.h"
#include "support/PrintedPages.h"
#include "support/SamplePdf.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "cli/ProgramRun.h"

using namespace filora;
using namespace filora::test;

namespace {

// What the windows show of an archive: every document with its tags, every tag, and a search.
struct Contents
{
    QList<Tag> tags;
    QStringList documents; // link, date, description, PDF and tags of each, by link
    QStringList texts; // how the reading of each went, the reason and the words, by link
    // Found by tag within the year 2024, in the order the search returned them, so a change of
    // order alone makes two Contents differ.
    QList<DocumentId> found;
    QList<DocumentId> foundByWords;
    bool operator==(const Contents &) const = default;
};

// Opens whatever database the folder leads to, so the same call reads an archive before the move,
// on the server and after the way back. Two results are equal only if numbers, texts and orders
// all agree.
Contents contentsOf(const QString &dataFolder, const QList<TagId> &searched)
{
    const std::unique_ptr<Archive> archive = Archive::open(dataFolder);
    Contents contents;
    contents.tags = archive->tags();
    // The numbers are tried one by one, so a gap left by a deleted document is passed over. The
    // bound of 40 has to stay above the highest number the tests using this function file, or
    // later documents would go uncompared.
    for (DocumentId id = 1; id < 40; ++id) {
        if (const std::optional<Document> document = archive->document(id)) {
            QStringList tags;
            // The tags are joined in the order tagsOf() gives, without sorting, so a move that
            // kept the tags but lost their order would be noticed.
            for (const TagId tag : archive->tagsOf(id))
                tags << QString::number(tag);
            // The number fills %1 first, then the five strings fill %2 to %6 in a single step. A
            // percent sign followed by a digit in a description is therefore not taken for another
            // placeholder.
            contents.documents << QStringLiteral("%1 %2 %3 %4/%5 [%6]")
                                      .arg(id)
                                      .arg(document->date.toString(Qt::ISODate), document->description,
                                           document->folder, document->fileName, tags.join(QLatin1Char(',')));
            const DocumentText text = archive->textOf(id);
            contents.texts << QStringLiteral("%1 %2 %3 [%4]")
                                  .arg(id)
                                  .arg(static_cast<int>(text.state))
                                  .arg(text.reason, text.words);
        }
    }
    // The words are lower case, lack the umlaut and break off "Rechnung" at "rechn". They find the
    // invoice only if the search ignores case and accents and accepts the beginning of a word, on
    // either engine.
    for (const Document &document : archive->search({}, std::nullopt, QStringLiteral("arztekammer rechn")))
        contents.foundByWords << document.id;
    for (const Document &document : archive->search(searched, DateRange{QDate(2024, 1, 1), QDate(2024, 12, 31)}))
        contents.found << document.id;
    return contents;
}

} // namespace

// Moves an archive between SQLite and PostgreSQL by running the program, and checks the result
// both through the Archive class and through further commands. init() gives each test and data row
// an empty temporary folder; fillArchive() or plain SQL then fills the data folder in it.
// contentsOf() takes a picture of an archive whichever engine holds it, so equal pictures before
// and after mean nothing it covers was lost. Each test asks for the PostgreSQL server first and
// creates a database of its own there, so no test depends on what another left.
class tst_Migrate : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void toTheServerAndBack();
    void manyRowsMoveInTheirOrder();
    void refusedMovesChangeNothing_data();
    void refusedMovesChangeNothing();
    void noDeskWritesTheOldDatabaseWhileMoving();

private:
    // The arguments are passed on as they stand, so the caller starts with the subcommand and
    // names the archive itself.
    Run filora(const QStringList &arguments)
    {
        return runFilora(arguments, m_dir->filePath(QStringLiteral("xdg")), m_dir->filePath(QStringLiteral("state")));
    }
    // An archive on SQLite with documents, tags (one beyond ASCII), hashes and a deleted document.
    void fillArchive();
    QString pdf(const QString &name, char fill);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_data;
    QList<TagId> m_tags;
};

void tst_Migrate::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_data = m_dir->filePath(QStringLiteral("data"));
    // QTest uses one object for all tests and rows, and fillArchive() appends. Without clearing,
    // m_tags[0] would still be a tag of an earlier archive.
    m_tags.clear();
}

QString tst_Migrate::pdf(const QString &name, char fill)
{
    const QString path = m_dir->filePath(name);
    // Only the first and last lines are those of a PDF; between them are 1000 equal bytes, so
    // there are no words to read. A different fill character gives each file different content and
    // so a different hash.
    writeFile(path, QByteArray("%PDF-1.4\n") + QByteArray(1000, fill) + QByteArray("\n%%EOF\n"));
    return path;
}

void tst_Migrate::fillArchive()
{
    QString problem;
    QVERIFY2(makeDataFolder(Engine::SQLite, m_data, &problem), qPrintable(problem));
    const std::unique_ptr<Archive> archive = Archive::open(m_data);
    // The tests rely on this order: m_tags[0] is "Bills", m_tags[1] "ärzte" and m_tags[2] "Car".
    for (const QString &name : {QStringLiteral("Bills"), QStringLiteral("ärzte"), QStringLiteral("Car")})
        m_tags << archive->addTag(name)->id;
    // The apostrophe would break SQL that pasted values in unescaped, and the tags are given out
    // of numeric order. Braces evaluate their contents from left to right, so pdf() has written
    // a.pdf by the time fileSha256() reads it; swapping the two would hash a file that is not
    // there.
    QVERIFY(archive->fileDocument(DocumentDraft{QDate(2024, 3, 1), QStringLiteral("O'Brien's bill"),
                                                {m_tags[2], m_tags[0]}, pdf(QStringLiteral("a.pdf"), 'a'),
                                                {fileSha256(m_dir->filePath(QStringLiteral("a.pdf")))}}));
    // Its number is kept because the document is deleted further down, after others have been
    // filed. That leaves a gap between numbers in use, which a move that renumbered documents
    // would close.
    const DocumentId gone = *archive->fileDocument(
        DocumentDraft{QDate(2024, 4, 1), QStringLiteral("Gone"), {m_tags[1]}, pdf(QStringLiteral("b.pdf"), 'b')});
    // One day before the range contentsOf() searches, so this document is among the four listed
    // but not among those found by tag and year.
    QVERIFY(archive->fileDocument(
        DocumentDraft{QDate(2023, 12, 31), QStringLiteral("Last year"), {m_tags[1]}, pdf(QStringLiteral("c.pdf"), 'c')}));
    QVERIFY(archive->fileDocument(DocumentDraft{QDate(2024, 6, 30), QStringLiteral("Čížek"), {m_tags[1], m_tags[2]},
                                                pdf(QStringLiteral("d.pdf"), 'd')}));
    QVERIFY(archive->deleteDocument(gone));
    const QString invoice = m_dir->filePath(QStringLiteral("invoice.pdf"));
    writeFile(invoice, textLayerPdf({QStringLiteral("Rechnung der Ärztekammer für 2024")}));
    // The only document with real words in it. The move therefore reports one row in document_text
    // but four in text_state, where the failed readings are recorded as well.
    QVERIFY(archive->fileDocument(DocumentDraft{QDate(2024, 7, 1), QStringLiteral("Invoice"), {m_tags[0]}, invoice}));
    // Every document's text read (or not, the reason kept) before the move.
    archive->startTextReading({QStringLiteral("eng")});
    // Reading has to be finished before the archive closes. Otherwise a state could still change,
    // and the comparisons of contents and of db.mdb's bytes would depend on timing.
    QVERIFY(archive->waitForText());
}

void tst_Migrate::toTheServerAndBack()
{
    FILORA_REQUIRE_SERVER();
    fillArchive();
    const Contents before = contentsOf(m_data, {m_tags[0], m_tags[1]});
    // Five documents are filed and one is deleted, which leaves 4. Searching for "Bills" or
    // "ärzte" in 2024 leaves out "Last year" and gives 3. These counts make sure that the later
    // comparison does not merely match two empty results.
    QCOMPARE(before.documents.size(), 4);
    QCOMPARE(before.found.size(), 3);
    QCOMPARE(before.texts.size(), 4);
    QCOMPARE(before.foundByWords.size(), 1);
    const QString database = QDir(m_data).filePath(QStringLiteral("db.mdb"));
    // Read after contentsOf() has closed its archive, and compared twice below: after the move,
    // and after a document has been imported into the moved archive.
    const QByteArray sqliteBytes = readFile(database);
    QString problem;
    const QString uri = PostgresServer::instance().createDatabase(&problem);
    QVERIFY2(!uri.isEmpty(), qPrintable(problem));

    const Run moved = filora({QStringLiteral("migrate"), QStringLiteral("--from"), m_data, QStringLiteral("--to"), uri});
    QVERIFY2(moved.exitCode == 0, qPrintable(moved.err));
    QVERIFY2(moved.out.contains(QStringLiteral("scans: 4 row")), qPrintable(moved.out));
    QVERIFY2(moved.out.contains(QStringLiteral("document_text: 1 row")), qPrintable(moved.out));
    QVERIFY2(moved.out.contains(QStringLiteral("text_state: 4 row")), qPrintable(moved.out));
    // The whole file is compared: a single url line with the URI as it was given. This file is
    // what leads the folder to the server from now on.
    QCOMPARE(readFile(QDir(m_data).filePath(QStringLiteral("archive.conf"))), QByteArray("url=") + uri.toUtf8() + '\n');
    QCOMPARE(readFile(database), sqliteBytes);
    {
        const std::unique_ptr<Archive> archive = Archive::open(m_data);
        // Without this check, the comparison that follows could pass by reading the old db.mdb,
        // which is still in the folder.
        QCOMPARE(archive->database().engine(), Engine::PostgreSQL);
    }
    QCOMPARE(contentsOf(m_data, {m_tags[0], m_tags[1]}), before);
    // The commands work on the folder; what is filed now goes to the server, not into db.mdb.
    const QString scanned = m_dir->filePath(QStringLiteral("e.pdf"));
    writeSamplePdf(scanned, 1);
    const Run filed = filora({QStringLiteral("import"), QStringLiteral("--archive"), m_data, QStringLiteral("--date"),
                              QStringLiteral("2024-05-05"), QStringLiteral("--description"), QStringLiteral("New"),
                              QStringLiteral("--tag"), QStringLiteral("Bills"), scanned});
    QVERIFY2(filed.exitCode == 0, qPrintable(filed.err));
    const Run searched = filora({QStringLiteral("search"), QStringLiteral("--archive"), m_data, QStringLiteral("--tag"),
                                 QStringLiteral("BILLS")});
    QCOMPARE(searched.exitCode, 0);
    // One line for each document under "Bills": the one with the apostrophe, "Invoice" and the
    // newly imported "New". The tag is given in capitals, so case must not matter on the server
    // either.
    QCOMPARE(searched.out.count(QLatin1Char('\n')), 3);
    QVERIFY(searched.out.contains(QStringLiteral("New")));
    QCOMPARE(readFile(database), sqliteBytes);
    const Run byWords = filora({QStringLiteral("search"), QStringLiteral("--archive"), m_data, QStringLiteral("--text"),
                                QStringLiteral("ÄRZTEKAMMER")});
    QCOMPARE(byWords.exitCode, 0);
    QVERIFY2(byWords.out.contains(QStringLiteral("\tInvoice\t")), qPrintable(byWords.out));
    // A backup of the folder would back up the old db.mdb: refused, saying what to use instead.
    const Run backup = filora({QStringLiteral("backup"), QStringLiteral("--archive"), m_data, QStringLiteral("--to"),
                               m_dir->filePath(QStringLiteral("backup"))});
    QCOMPARE(backup.exitCode, 1);
    QVERIFY2(backup.err.contains(QStringLiteral("pg_dump")), qPrintable(backup.err));
    // Taken again because "New" was filed after the move. The copy coming back has to equal this
    // state with five documents, not the four in before.
    const Contents onServer = contentsOf(m_data, {m_tags[0], m_tags[1]});

    // And back: a new SQLite file that a folder opens as its db.mdb, with what the server holds.
    const QString back = m_dir->filePath(QStringLiteral("back/db.mdb"));
    QDir().mkpath(QFileInfo(back).path());
    const Run returned = filora({QStringLiteral("migrate"), QStringLiteral("--from"), m_data,
                                 QStringLiteral("--to-sqlite"), back});
    QVERIFY2(returned.exitCode == 0, qPrintable(returned.err));
    // The new SQLite file holds the database only; the PDFs are still in the old data folder. They
    // are moved beside it so that the new folder is a complete archive.
    QDir().rename(QDir(m_data).filePath(QStringLiteral("scanned_files")),
                  m_dir->filePath(QStringLiteral("back/scanned_files")));
    const Contents copied = contentsOf(QFileInfo(back).path(), {m_tags[0], m_tags[1]});
    QCOMPARE(copied, onServer);
    QCOMPARE(copied.foundByWords, before.foundByWords);
    // No archive.conf may appear here, or the folder would lead to a server again, and no
    // temporary file may be left from the copying.
    QCOMPARE(QDir(QFileInfo(back).path()).entryList(QDir::Files), (QStringList{QStringLiteral("db.mdb")}));
}

void tst_Migrate::manyRowsMoveInTheirOrder()
{
    FILORA_REQUIRE_SERVER();
    QString problem;
    QVERIFY2(makeDataFolder(Engine::SQLite, m_data, &problem), qPrintable(problem));
    {
        // More rows than one statement carries, each document's tags written newest link first.
        PlainSql plain(m_data);
        QVERIFY(plain.exec(QStringLiteral("INSERT INTO tags (link, Description) VALUES (1, 'Bills'), (2, 'Car')")));
        // Produces links 3 to 702, which is 700 documents. Plain SQL is used because only the rows
        // matter here; no PDF files are made for them.
        QVERIFY(plain.exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 3 UNION ALL SELECT i + 1 FROM n WHERE i < 702) "
            "INSERT INTO scans (link, description, date, fname, location) "
            "SELECT i, 'Letter ' || i, 45000 + i, 'f' || i || '.pdf', '2023-01' FROM n")));
        QVERIFY(plain.exec(QStringLiteral("INSERT INTO tagged (scan, tag) SELECT link, 2 FROM scans")));
        // Even links from 4 to 702 are 350, so together with the 700 rows above the table holds
        // 1050. Tag 1 is written after tag 2, so the order of writing differs from the order of
        // numbers.
        QVERIFY(plain.exec(QStringLiteral("INSERT INTO tagged (scan, tag) SELECT link, 1 FROM scans WHERE link % 2 = 0")));
        // Set to one more than the highest link in use, 702, since the rows were inserted without
        // going through the archive.
        QVERIFY(plain.exec(QStringLiteral("UPDATE comp SET newlink = 703")));
    }
    const QString uri = PostgresServer::instance().createDatabase(&problem);
    QVERIFY2(!uri.isEmpty(), qPrintable(problem));
    const Run moved = filora({QStringLiteral("migrate"), QStringLiteral("--from"), m_data, QStringLiteral("--to"), uri});
    QVERIFY2(moved.exitCode == 0, qPrintable(moved.err));
    QVERIFY2(moved.out.contains(QStringLiteral("scans: 700 row")), qPrintable(moved.out));
    QVERIFY2(moved.out.contains(QStringLiteral("tagged: 1050 row")), qPrintable(moved.out));
    const std::unique_ptr<Archive> archive = Archive::open(m_data);
    QCOMPARE(archive->database().engine(), Engine::PostgreSQL);
    // Document 700 is even and has both tags, in the order they were written and not sorted by
    // number. Document 701 is odd and has only tag 2.
    QCOMPARE(archive->tagsOf(700), (QList<TagId>{2, 1}));
    QCOMPARE(archive->tagsOf(701), QList<TagId>{2});
    QCOMPARE(archive->search({1}, std::nullopt).size(), std::size_t(350));
    // The last row of all, which would be missing if the final, smaller batch were dropped.
    QCOMPARE(archive->document(702)->description, QStringLiteral("Letter 702"));
}

void tst_Migrate::noDeskWritesTheOldDatabaseWhileMoving()
{
    FILORA_REQUIRE_SERVER();
    fillArchive();
    const std::unique_ptr<Archive> desk = Archive::open(m_data);
    // With no waiting time, a locked database is reported at once; otherwise the desk's write
    // below would sit waiting for a lock that the paused move keeps.
    desk->database().setLockWait(0);
    QString problem;
    const QString uri = PostgresServer::instance().createDatabase(&problem);
    QVERIFY2(!uri.isEmpty(), qPrintable(problem));
    const ServerAddress address = *ServerAddress::fromUri(uri, &problem);
    // A table the move's schema makes, created in a transaction left open: the move waits for it.
    for (const QString &name : {QStringLiteral("blocker"), QStringLiteral("watcher")}) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(address.host);
        db.setPort(address.port);
        db.setDatabaseName(address.database);
        db.setUserName(address.user);
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
    }
    // A failing QVERIFY returns from the function at once, so the clean-up is tied to leaving the
    // scope. The queries are declared after this guard and so destroyed before it runs, which
    // removeDatabase() needs: a connection must not be removed while a query still uses it.
    auto closeConnections = qScopeGuard([] {
        for (const QString &name : {QStringLiteral("blocker"), QStringLiteral("watcher")}) {
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
    });
    QSqlQuery blocker(QSqlDatabase::database(QStringLiteral("blocker")));
    QVERIFY(blocker.exec(QStringLiteral("BEGIN")));
    // PostgreSQL makes a second session that creates a table of the same name wait until this
    // transaction ends. That holds the move at a known point for as long as the test needs.
    QVERIFY(blocker.exec(QStringLiteral("CREATE TABLE scans (link integer)")));

    // Started directly and not through filora(), because the test has to go on working while the
    // move is held up.
    QProcess move;
    move.setProcessEnvironment(
        programEnvironment(m_dir->filePath(QStringLiteral("xdg")), m_dir->filePath(QStringLiteral("state"))));
    move.start(QStringLiteral(FILORA_PROGRAM),
               {QStringLiteral("migrate"), QStringLiteral("--from"), m_data, QStringLiteral("--to"), uri});
    QSqlQuery watcher(QSqlDatabase::database(QStringLiteral("watcher")));
    const QString waiting = QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                                           "AND wait_event_type = 'Lock'");
    // Asks again and again, for up to a minute, until exactly one session in this database waits
    // for a lock, which is the move. The watcher is outside any transaction, so each query sees
    // the current state; the blocker's connection could keep showing its first view.
    QTRY_VERIFY_WITH_TIMEOUT(watcher.exec(waiting) && watcher.next() && watcher.value(0).toInt() == 1, 60000);
    // Meanwhile the desk that has db.mdb open cannot write into it.
    const Outcome<Tag> during = desk->addTag(QStringLiteral("Taxes"));
    QVERIFY(!during);
    // Busy means the database is locked for the moment. The refusal after the move is a different
    // one and is recognised by its message.
    QCOMPARE(during.problem().kind, Problem::Kind::Busy);

    // Rolling back removes the blocker's table as well as its lock, so the move can create its own
    // and finish.
    QVERIFY(blocker.exec(QStringLiteral("ROLLBACK")));
    QVERIFY(move.waitForFinished(120000));
    QVERIFY2(move.exitCode() == 0, move.readAllStandardError().constData());
    // Afterwards the archive has moved: the desk's writes are refused, not filed into db.mdb.
    const Outcome<Tag> after = desk->addTag(QStringLiteral("Taxes"));
    QVERIFY(!after);
    QVERIFY2(after.problem().message.contains(QStringLiteral("has moved to a database server")),
             qPrintable(after.problem().message));
}

void tst_Migrate::refusedMovesChangeNothing_data()
{
    // kind picks the branch in refusedMovesChangeNothing() that prepares the case; "not on a
    // server" has no branch of its own and falls to the last else.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("says");
    QTest::newRow("a password in the URI") << "password" << "holds a password";
    QTest::newRow("a database holding tables") << "not empty" << "holds tables already";
    QTest::newRow("no server") << "unreachable" << "cannot be reached";
    QTest::newRow("back into a file that exists") << "file exists" << "exists already";
    QTest::newRow("a folder on no server, back") << "not on a server" << "is on no server";
}

void tst_Migrate::refusedMovesChangeNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, says);
    // The server is needed even for rows that never reach it, since a database is created for each
    // row before the cases part.
    FILORA_REQUIRE_SERVER();
    fillArchive();
    QString problem;
    QString uri = PostgresServer::instance().createDatabase(&problem);
    QVERIFY2(!uri.isEmpty(), qPrintable(problem));
    const QString conf = QDir(m_data).filePath(QStringLiteral("archive.conf"));
    QStringList arguments{QStringLiteral("migrate"), QStringLiteral("--from"), m_data};
    // Stays empty except in the "file exists" case, so for the other rows the comparison at the
    // end requires that no archive.conf with content has appeared.
    QByteArray confBefore;
    if (kind == QLatin1String("password")) {
        arguments << QStringLiteral("--to") << uri.replace(QStringLiteral("filora@"), QStringLiteral("filora:secret@"));
    } else if (kind == QLatin1String("not empty")) {
        // Fills the target with an archive's tables beforehand. The object ends with this branch,
        // so it is gone before the move is tried.
        Database other;
        other.createOnServer(*ServerAddress::fromUri(uri, &problem));
        arguments << QStringLiteral("--to") << uri;
    } else if (kind == QLatin1String("unreachable")) {
        // PostgreSQL's client takes a host that is an absolute path as the folder of the server's
        // socket. Nothing exists at this path, so the connection fails without relying on a free
        // port or on the network.
        arguments << QStringLiteral("--to")
                  << QStringLiteral("postgresql://filora@/archive?host=%1").arg(m_dir->filePath(QStringLiteral("none")));
    } else if (kind == QLatin1String("file exists")) {
        // The archive has to be on the server first, or the way back would be refused for being on
        // no server and the existing file would never come into it. archive.conf is read only
        // after this move, as it is the state to be kept.
        QVERIFY(filora({QStringLiteral("migrate"), QStringLiteral("--from"), m_data, QStringLiteral("--to"), uri}).exitCode
                == 0);
        confBefore = readFile(conf);
        writeFile(m_dir->filePath(QStringLiteral("copy.mdb")), "mine");
        arguments << QStringLiteral("--to-sqlite") << m_dir->filePath(QStringLiteral("copy.mdb"));
    } else {
        arguments << QStringLiteral("--to-sqlite") << m_dir->filePath(QStringLiteral("copy.mdb"));
    }
    const QByteArray sqliteBytes = readFile(QDir(m_data).filePath(QStringLiteral("db.mdb")));
    const Run refused = filora(arguments);
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains(says), qPrintable(refused.err));
    QCOMPARE(readFile(conf), confBefore);
    QCOMPARE(readFile(QDir(m_data).filePath(QStringLiteral("db.mdb"))), sqliteBytes);
    if (kind == QLatin1String("file exists"))
        QCOMPARE(readFile(m_dir->filePath(QStringLiteral("copy.mdb"))), QByteArray("mine"));
    // A refused move must not leave a half-written file beside the target; only the top of the
    // temporary folder is searched, which is where copy.mdb would go.
    QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("*.part")}, QDir::Files), QStringList());
}

QTEST_MAIN(tst_Migrate)

#include "tst_migrate.moc"
