// The archive on both engines, SQLite and PostgreSQL, from the same table of cases, each with two
// programs on the same data folder: filing, changing and deleting a document, tag names unique
// without regard to case, the search by any of the tags and a date range (by statements and from
// the index, which follows the other program's changes), and the edit of a document the other
// program deleted. Then a server archive whose functions an earlier version made, brought up to
// date on opening.
#include "archive/Archive.h"
#include "archive/BulkChange.h"
#include "archive/OfficeArchive.h"
#include "archive/SchemaUpgrade.h"
#include "archive/ServerPointer.h"
#include "core/FileDigest.h"
#include "core/StagedFile.h"
#include "store/Catalogue.h"
#include "store/Database.h"
#include "support/ConnectionCutter.h"
#include "support/Engines.h"
#include "support/FileBytes.h"
#include "support/SmallDisk.h"
#include "support/StepHook.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSqlQuery>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>
#include <vector>

using namespace filora;
using namespace filora::test;

namespace {

QByteArray pdfBytes(char fill)
{
    return QByteArray("%PDF-1.4\n") + QByteArray(2000, fill) + QByteArray("\n%%EOF\n");
}

QList<DocumentId> idsOf(const std::vector<Document> &documents)
{
    QList<DocumentId> ids;
    for (const Document &document : documents)
        ids << document.id;
    return ids;
}

QStringList namesOf(const QList<Tag> &tags)
{
    QStringList names;
    for (const Tag &tag : tags)
        names << tag.name;
    return names;
}

// Whether the server, stopped as the PDF is placed before the commit, comes back at once.
bool g_serverBackAtOnce = false;

void stopServerBeforeTheCommit(Archive::Step step)
{
    if (step != Archive::Step::FilePlaced)
        return;
    PostgresServer &server = PostgresServer::instance();
    server.stop();
    if (g_serverBackAtOnce)
        server.startAgain();
}

QSet<QString> filesOf(const QString &folder)
{
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    return QSet<QString>(files.begin(), files.end());
}

// How the commit of a replaced PDF loses its connection.
enum class LostCommit {
    Committed, // the server's answer is cut off: it committed
    NotCommitted, // the server stopped before the commit and is back at once
    ServerAway, // the server stopped before the commit and is still away
    StillCommitting, // the connection is cut once the COMMIT is sent, and the server's commit waits
    ServerAwayDiskReadOnly, // as ServerAway, and the disk of the PDFs read-only meanwhile
};

LostCommit g_lostCommit = LostCommit::Committed;
ConnectionCutter *g_cutter = nullptr;
SmallDisk *g_disk = nullptr;

void loseTheCommit(Archive::Step step)
{
    if (step != Archive::Step::FilePlaced)
        return;
    PostgresServer &server = PostgresServer::instance();
    if (g_lostCommit == LostCommit::Committed) {
        g_cutter->cutAtNextCommit();
        return;
    }
    if (g_lostCommit == LostCommit::StillCommitting) {
        g_cutter->cutAfterNextCommitSent();
        return;
    }
    server.stop();
    if (g_lostCommit == LostCommit::NotCommitted)
        server.startAgain();
    if (g_lostCommit == LostCommit::ServerAwayDiskReadOnly)
        g_disk->setReadOnly(true);
}

// The ways a stored PDF is replaced.
enum class Replacement { NewPages, Restore, AdoptWithNewPages };

// The server's functions as an archive made before they set their search path or had a version
// holds them.
void makeOlderServerFunctions(Database &db)
{
    const QRegularExpression searchPath(QStringLiteral("\\s+SET search_path = public"));
    const QRegularExpression version(QStringLiteral("IS '.*'"));
    for (const QString &script : {QStringLiteral(":/sql/server.sql"), QStringLiteral(":/sql/server_text.sql")})
        for (QString statement : Database::scriptStatements(script)) {
            if (statement.startsWith(QLatin1String("CREATE FUNCTION"))
                || statement.startsWith(QLatin1String("CREATE OR REPLACE FUNCTION")))
                db.execute(statement.replace(QLatin1String("CREATE FUNCTION"), QLatin1String("CREATE OR REPLACE FUNCTION"))
                               .remove(searchPath),
                           {});
            else if (statement.startsWith(QLatin1String("COMMENT ON FUNCTION")))
                db.execute(statement.replace(version, QStringLiteral("IS NULL")), {});
        }
}

// Each of the server's functions with its settings.
const QString serverFunctionSettings = QStringLiteral(
    "SELECT string_agg(p.proname || ' ' || coalesce(p.proconfig::text, '-'), ', ' ORDER BY p.proname) "
    "FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace "
    "WHERE n.nspname = 'public' AND p.proname LIKE 'filora%'");
const QString olderSettings =
    QStringLiteral("filora_log_change -, filora_row_changed -, filora_scans_hashes -, "
                   "filora_scans_text -, filora_tags_fold_stale -");
const QString currentSettings =
    QStringLiteral("filora_log_change {search_path=public}, filora_row_changed {search_path=public}, "
                   "filora_scans_hashes {search_path=public}, filora_scans_text {search_path=public}, "
                   "filora_tags_fold_stale {search_path=public}");

QString firstText(Database &db, const QString &statement)
{
    QSqlQuery query = db.prepare(statement, {});
    return query.next() ? query.value(0).toString() : QString();
}

// Makes every commit that wrote a row of scans wait, at its end, for the advisory lock that
// `holder` takes, until holder lets it go.
constexpr int heldCommitLock = 4711;
void holdCommitsOfScans(Database &holder)
{
    holder.execute(QStringLiteral("CREATE SCHEMA held"), {});
    holder.execute(QStringLiteral("CREATE FUNCTION held.wait() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                  "PERFORM set_config('lock_timeout', '0', true); PERFORM pg_advisory_xact_lock(%1); "
                                  "RETURN NULL; END $$")
                       .arg(heldCommitLock),
                   {});
    holder.execute(QStringLiteral("CREATE CONSTRAINT TRIGGER held AFTER INSERT OR UPDATE ON public.scans DEFERRABLE "
                                  "INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION held.wait()"),
                   {});
    holder.execute(QStringLiteral("SELECT pg_advisory_lock(%1)").arg(heldCommitLock), {});
}

} // namespace

Q_DECLARE_METATYPE(LostCommit)
Q_DECLARE_METATYPE(Replacement)

class tst_ArchiveEngines : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void fileChangeAndDeleteADocument_data() { addEngineRows(); }
    void fileChangeAndDeleteADocument();
    void tagNamesAreUniqueWithoutRegardToCase_data() { addEngineRows(); }
    void tagNamesAreUniqueWithoutRegardToCase();
    void tagNamesWhoseLowerCasesDiffer_data();
    void tagNamesWhoseLowerCasesDiffer();
    void tagNamesTheSameInTheServersLocale();
    void officeArchiveMadeByOneOfSeveralDesksAtOnce();
    void searchByAnyTagAndDates_data();
    void searchByAnyTagAndDates();
    void editOfADocumentAnotherProgramDeletedIsRefused_data() { addEngineRows(); }
    void editOfADocumentAnotherProgramDeletedIsRefused();
    void serverGoneAndBackLosesNothing();
    void connectionLostAtTheCommitKeepsThePdf_data();
    void connectionLostAtTheCommitKeepsThePdf();
    void connectionLostAtTheCommitOfAReplacedPdf_data();
    void connectionLostAtTheCommitOfAReplacedPdf();
    void databaseFileOfAMovedArchiveIsNotWritten();
    void anotherToolsChangesAreFollowed_data() { addEngineRows(); }
    void changesToManyDocumentsAndTheirUndo_data() { addEngineRows(); }
    void changesToManyDocumentsAndTheirUndo();
    void anotherToolsChangesAreFollowed();
    void tagsCarriedBySeveralDocuments_data();
    void tagsCarriedBySeveralDocuments();
    void olderServerFunctionsAreMadeAnewOnOpening();
    void serverFunctionsOfOtherVersions_data();
    void serverFunctionsOfOtherVersions();
    void changeLogKeepsTheNewestEntries();
    void deskOfAnotherRoleWorksWithOlderServerFunctions_data();
    void deskOfAnotherRoleWorksWithOlderServerFunctions();
    void deskOfAnotherRoleWorksWithoutTheTextTables_data();
    void deskOfAnotherRoleWorksWithoutTheTextTables();

private:
    // The row's data folder, opened by two programs.
    void openTwo(Engine engine);
    // A new server archive in the row's data folder, and a tool's connection to it.
    // A working PDF outside the archive, as the dialogs hand over.
    QString workingPdf(const QString &name, char fill);
    // A desk's data folder that names the owner's database under a role of its own, named
    // `prefix` and the database, with the rights on the rows of the tables there are now only.
    QString deskOfItsOwnRole(const QString &prefix, const ServerAddress &owner, Database &tool);
    // The row's data folder made as a server archive, `tool` connected to it as its owner.
    ServerAddress makeServerArchive(Database &tool);
    // Files a document with a new tag "Bills"; the problem's message when that fails.
    QString fileABill(Archive &archive, TagId *tag, DocumentId *filed);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_data;
    std::unique_ptr<Archive> m_first;
    std::unique_ptr<Archive> m_second;
};

void tst_ArchiveEngines::init()
{
    m_second.reset();
    m_first.reset();
    m_dir = std::make_unique<QTemporaryDir>();
    m_data = m_dir->filePath(QStringLiteral("data"));
}

void tst_ArchiveEngines::openTwo(Engine engine)
{
    QString problem;
    if (!makeDataFolder(engine, m_data, &problem))
        qFatal("no data folder: %s", qPrintable(problem));
    m_first = Archive::open(m_data);
    m_second = Archive::open(m_data);
}

QString tst_ArchiveEngines::workingPdf(const QString &name, char fill)
{
    const QString path = m_dir->filePath(name);
    writeFile(path, pdfBytes(fill));
    return path;
}

QString tst_ArchiveEngines::deskOfItsOwnRole(const QString &prefix, const ServerAddress &owner, Database &tool)
{
    const QString desk = prefix + owner.database;
    tool.execute(QStringLiteral("CREATE ROLE %1 LOGIN").arg(desk), {});
    tool.execute(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO %1").arg(desk), {});
    tool.execute(QStringLiteral("GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA public TO %1").arg(desk), {});
    QString deskUri = owner.uri;
    deskUri.replace(QRegularExpression(QStringLiteral("^postgresql://[^@]*@")), QStringLiteral("postgresql://%1@").arg(desk));
    const QString deskFolder = m_dir->filePath(desk);
    QDir().mkpath(deskFolder);
    if (!ServerPointer::write(deskFolder, deskUri))
        qFatal("no archive.conf in %s", qPrintable(deskFolder));
    return deskFolder;
}

ServerAddress tst_ArchiveEngines::makeServerArchive(Database &tool)
{
    QString problem;
    if (!makeDataFolder(Engine::PostgreSQL, m_data, &problem))
        qFatal("no server archive: %s", qPrintable(problem));
    const ServerAddress owner = *ServerPointer::locationOf(m_data)->server;
    tool.open(owner);
    return owner;
}

QString tst_ArchiveEngines::fileABill(Archive &archive, TagId *tag, DocumentId *filed)
{
    const Outcome<Tag> bills = archive.addTag(QStringLiteral("Bills"));
    if (!bills)
        return bills.problem().message;
    *tag = bills->id;
    const Outcome<DocumentId> document = archive.fileDocument(
        DocumentDraft{QDate(2024, 3, 1), QStringLiteral("Filed at a desk"), {bills->id}, workingPdf(QStringLiteral("a.pdf"), 'a')});
    if (!document)
        return document.problem().message;
    *filed = *document;
    return {};
}

void tst_ArchiveEngines::fileChangeAndDeleteADocument()
{
    QFETCH(Engine, engine);
    FILORA_REQUIRE_ENGINE(engine);
    openTwo(engine);
    const TagId bills = m_first->addTag(QStringLiteral("Bills"))->id;
    const TagId taxes = m_first->addTag(QStringLiteral("Taxes"))->id;
    const QString scan = workingPdf(QStringLiteral("scan.pdf"), 'a');
    const QByteArray source = fileSha256(scan);
    const Outcome<DocumentId> filed = m_first->fileDocument(
        DocumentDraft{QDate(2024, 3, 1), QStringLiteral("Water bill"), {taxes, bills}, scan, {source}});
    QVERIFY2(filed, qPrintable(filed ? QString() : filed.problem().message));

    // The other program reads it as it was filed, its tags in the order given.
    const std::optional<Document> stored = m_second->document(*filed);
    QVERIFY(stored);
    QCOMPARE(stored->date, QDate(2024, 3, 1));
    QCOMPARE(stored->description, QStringLiteral("Water bill"));
    QCOMPARE(stored->folder, QStringLiteral("0324"));
    QCOMPARE(m_second->tagsOf(*filed), (QList<TagId>{taxes, bills}));
    const Outcome<QString> pdf = m_second->pdfPath(*stored);
    QVERIFY(pdf);
    QCOMPARE(readFile(*pdf), pdfBytes('a'));
    QCOMPARE(m_second->duplicatesOf(source).size(), 1);
    // Each tag with the documents that carry it, in the order of the names.
    const QList<TagUse> uses = m_second->tagUses();
    QCOMPARE(uses.size(), 2);
    QCOMPARE(uses[0].tag, (Tag{bills, QStringLiteral("Bills")}));
    QCOMPARE(uses[0].documents, 1);

    // Changed with a new PDF: the other program finds it by the new file, no longer by the old.
    const QString rescan = workingPdf(QStringLiteral("rescan.pdf"), 'b');
    QVERIFY(m_first->updateDocument(*filed, DocumentDraft{QDate(2024, 4, 2), QStringLiteral("Water bill, paid"),
                                                          {bills}, rescan}));
    QCOMPARE(m_second->document(*filed)->description, QStringLiteral("Water bill, paid"));
    QCOMPARE(m_second->document(*filed)->date, QDate(2024, 4, 2));
    QCOMPARE(m_second->tagsOf(*filed), QList<TagId>{bills});
    QCOMPARE(readFile(*pdf), pdfBytes('b'));
    const QList<DuplicateDocument> same = m_second->duplicatesOf(fileSha256(rescan));
    QCOMPARE(same.size(), 1);
    QCOMPARE(same.first().match, DuplicateDocument::Match::StoredPdf);

    // Deleted: its rows and hashes go, its PDF stays on disk and is not offered as unfiled.
    QVERIFY(m_second->deleteDocument(*filed));
    QVERIFY(!m_first->document(*filed));
    QVERIFY(m_first->tagsOf(*filed).isEmpty());
    QVERIFY(m_first->duplicatesOf(fileSha256(rescan)).isEmpty());
    QVERIFY(QFileInfo::exists(*pdf));
    const ArchiveCheck check = Archive::check(m_data);
    QVERIFY(check.unfiledPdfs.isEmpty());
    QVERIFY(check.missingPdfs.isEmpty());
    // A tag no document carries any more can go.
    QVERIFY(m_first->deleteTag(taxes));
    // No reading was started: nothing to read again, no words found.
    const Outcome<int> again = m_first->readTextAgain(TextAgain::Every);
    QVERIFY(again);
    QCOMPARE(*again, 0);
    QVERIFY(m_first->search({bills}, std::nullopt, QStringLiteral("water")).empty());
    QCOMPARE(m_first->textOf(*filed).state, DocumentText::State::Waiting);
}

void tst_ArchiveEngines::tagNamesAreUniqueWithoutRegardToCase()
{
    QFETCH(Engine, engine);
    FILORA_REQUIRE_ENGINE(engine);
    openTwo(engine);
    const Outcome<Tag> doctors = m_first->addTag(QStringLiteral("Ärzte"));
    QVERIFY(doctors);
    for (const QString &again : {QStringLiteral("ÄRZTE"), QStringLiteral("ärzte"), QStringLiteral("Ärzte")}) {
        const Outcome<Tag> added = m_second->addTag(again);
        QVERIFY2(!added, qPrintable(again));
        QCOMPARE(added.problem().kind, Problem::Kind::Duplicate);
    }
    // The other program's tag is reused, not made twice.
    QCOMPARE(m_second->findOrAddTag(QStringLiteral("äRZTE"))->id, doctors->id);
    const TagId apple = m_second->addTag(QStringLiteral("apple"))->id;
    QVERIFY(m_second->addTag(QStringLiteral("Cherry")));
    const Outcome<void> renamed = m_first->renameTag(apple, QStringLiteral("CHERRY"));
    QVERIFY(!renamed);
    QCOMPARE(renamed.problem().kind, Problem::Kind::Duplicate);
    QVERIFY(m_first->renameTag(apple, QStringLiteral("Apple")));
    QCOMPARE(namesOf(m_first->tags()), (QStringList{QStringLiteral("Apple"), QStringLiteral("Cherry"),
                                                    QStringLiteral("Ärzte")}));
}

void tst_ArchiveEngines::tagNamesWhoseLowerCasesDiffer_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("other"); // the same name to the server's lower(), not to the program's folding
    for (const Engine engine : engines()) {
        QTest::newRow(engineRow(engine, "capital I with dot")) << engine << QStringLiteral("istanbul")
                                                                << QStringLiteral("\u0130stanbul");
        QTest::newRow(engineRow(engine, "capital I with dot, the other first"))
            << engine << QStringLiteral("\u0130zmir") << QStringLiteral("izmir");
    }
}

void tst_ArchiveEngines::tagNamesWhoseLowerCasesDiffer()
{
    QFETCH(Engine, engine);
    QFETCH(QString, name);
    QFETCH(QString, other);
    FILORA_REQUIRE_ENGINE(engine);
    openTwo(engine);
    const TagId first = m_first->addTag(name)->id;
    const Outcome<Tag> added = m_second->addTag(other);
    if (engine == Engine::SQLite) {
        // Two tags, as they were in every earlier archive.
        QVERIFY2(added, qPrintable(added ? QString() : added.problem().message));
        QVERIFY(added->id != first);
        QCOMPARE(m_first->findOrAddTag(other)->id, added->id);
        QCOMPARE(m_first->findOrAddTag(name)->id, first);
        QCOMPARE(m_first->tags().size(), 2);
        return;
    }
    // The server's unique index holds them one name: refused with the program's own message.
    QVERIFY(!added);
    QCOMPARE(added.problem().kind, Problem::Kind::Duplicate);
    QCOMPARE(added.problem().message, QStringLiteral("Another record called %1 already on file. Cannot create.").arg(other));
    QCOMPARE(m_second->findOrAddTag(other)->id, first);
    const TagId apple = m_second->addTag(QStringLiteral("Apple"))->id;
    const Outcome<void> renamed = m_first->renameTag(apple, other);
    QVERIFY(!renamed);
    QCOMPARE(renamed.problem().kind, Problem::Kind::Duplicate);
    // Renamed to the other form, the tag keeps its record.
    QVERIFY(m_first->renameTag(first, other));
    QCOMPARE(namesOf(m_second->tags()), (QStringList{QStringLiteral("Apple"), other}));
}

void tst_ArchiveEngines::tagNamesTheSameInTheServersLocale()
{
    FILORA_REQUIRE_SERVER();
    // In Turkish the lower case of "I" is the dotless "ı", which no folding of the program's
    // makes of it: the server's unique index on lower(Description) holds the two the same.
    QString problem;
    const QString uri = PostgresServer::instance().createDatabase(
        &problem, QStringLiteral("TEMPLATE template0 LOCALE_PROVIDER icu ICU_LOCALE 'tr-TR' LOCALE 'C.UTF-8'"));
    if (uri.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no database with a Turkish locale: ") + problem));
    Database db;
    db.createOnServer(*ServerAddress::fromUri(uri, &problem));
    QDir().mkpath(m_data);
    QVERIFY(ServerPointer::write(m_data, uri));
    m_first = Archive::open(m_data);
    const TagId dotless = m_first->addTag(QStringLiteral("\u0131rmak"))->id;
    const Outcome<Tag> added = m_first->addTag(QStringLiteral("Irmak"));
    QVERIFY(!added);
    QCOMPARE(added.problem().message, QStringLiteral("Another record called Irmak already on file. Cannot create."));
    QCOMPARE(m_first->findOrAddTag(QStringLiteral("IRMAK"))->id, dotless);
    const TagId other = m_first->addTag(QStringLiteral("Deniz"))->id;
    QCOMPARE(m_first->renameTag(other, QStringLiteral("IRMAK")).problem().kind, Problem::Kind::Duplicate);
}

void tst_ArchiveEngines::officeArchiveMadeByOneOfSeveralDesksAtOnce()
{
    FILORA_REQUIRE_SERVER();
    QString problem;
    const QString uri = PostgresServer::instance().createDatabase(&problem);
    QVERIFY2(!uri.isEmpty(), qPrintable(problem));
    const ServerAddress address = *ServerAddress::fromUri(uri, &problem);
    // Desks joining one empty database, each from a folder of its own, all starting together: one
    // makes the archive, the others join it.
    constexpr int desks = 6;
    QSemaphore start;
    QStringList results(desks);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int desk = 0; desk < desks; ++desk) {
        const QString folder = m_dir->filePath(QStringLiteral("desk%1").arg(desk));
        QVERIFY(QDir().mkpath(folder));
        threads.emplace_back(QThread::create([&, desk, folder] {
            start.acquire();
            ConnectionCheck::Fault fault = ConnectionCheck::Fault::None;
            const Outcome<OfficeArchive::Joined> joined = OfficeArchive::join(
                folder, address, QString(), [](OfficeArchive::Question, const QString &) { return true; }, &fault);
            results[desk] = !joined                                        ? joined.problem().message
                : *joined == OfficeArchive::Joined::Made ? QStringLiteral("made")
                                                         : QStringLiteral("joined");
        }));
        threads.back()->start();
    }
    start.release(desks);
    for (const std::unique_ptr<QThread> &thread : threads)
        QVERIFY(thread->wait());
    QCOMPARE(results.count(QStringLiteral("made")), 1);
    QVERIFY2(results.count(QStringLiteral("joined")) == desks - 1, qPrintable(results.join(QLatin1Char('\n'))));
    m_first = Archive::open(m_dir->filePath(QStringLiteral("desk0")));
    QVERIFY(m_first);
    QVERIFY(m_first->addTag(QStringLiteral("Bills")));
}

void tst_ArchiveEngines::searchByAnyTagAndDates_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QList<int>>("tags"); // indexes into the tags made: 0 bills, 1 taxes, 2 car
    QTest::addColumn<QDate>("from");      // no range when invalid
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QList<int>>("found"); // indexes into the documents filed, in the search's order
    for (const Engine engine : engines()) {
        QTest::newRow(engineRow(engine, "one tag, every date"))
            << engine << QList<int>{0} << QDate() << QDate() << QList<int>{3, 0, 2};
        QTest::newRow(engineRow(engine, "any of two tags"))
            << engine << QList<int>{1, 2} << QDate() << QDate() << QList<int>{0, 1, 4};
        QTest::newRow(engineRow(engine, "both ends of the range included"))
            << engine << QList<int>{0, 1, 2} << QDate(2024, 1, 31) << QDate(2024, 3, 1) << QList<int>{0, 1, 2};
        QTest::newRow(engineRow(engine, "a range without documents"))
            << engine << QList<int>{0, 1, 2} << QDate(2024, 5, 1) << QDate(2024, 6, 1) << QList<int>{};
    }
}

void tst_ArchiveEngines::searchByAnyTagAndDates()
{
    QFETCH(Engine, engine);
    QFETCH(QList<int>, tags);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QList<int>, found);
    FILORA_REQUIRE_ENGINE(engine);
    openTwo(engine);
    const QList<TagId> made{m_first->addTag(QStringLiteral("Bills"))->id, m_first->addTag(QStringLiteral("Taxes"))->id,
                            m_first->addTag(QStringLiteral("Car"))->id};
    const QList<std::pair<QDate, QList<int>>> documents{{QDate(2024, 1, 31), {0, 1}},
                                                         {QDate(2024, 2, 10), {2}},
                                                         {QDate(2024, 3, 1), {0}},
                                                         {QDate(2023, 12, 24), {0}},
                                                         {QDate(2024, 4, 30), {1, 2}}};
    // Filed by the other program after its index was read: it follows them through the log.
    QVERIFY(m_first->waitForSearchIndex());
    QList<DocumentId> ids;
    for (qsizetype i = 0; i < documents.size(); ++i) {
        QList<TagId> carried;
        for (const int tag : documents[i].second)
            carried << made[tag];
        const Outcome<DocumentId> filed = m_second->fileDocument(DocumentDraft{
            documents[i].first, QStringLiteral("Document %1").arg(i), carried,
            workingPdf(QStringLiteral("%1.pdf").arg(i), char('a' + i))});
        QVERIFY(filed);
        ids << *filed;
    }
    QList<TagId> asked;
    for (const int tag : tags)
        asked << made[tag];
    QList<DocumentId> expected;
    for (const int document : found)
        expected << ids[document];
    const std::optional<DateRange> dates = from.isValid() ? std::optional(DateRange{from, to}) : std::nullopt;
    QCOMPARE(idsOf(m_first->search(asked, dates)), expected);
    // The program that filed them searches by statements until its index is read.
    QCOMPARE(idsOf(m_second->search(asked, dates)), expected);
    QVERIFY(m_second->waitForSearchIndex());
    QCOMPARE(idsOf(m_second->search(asked, dates)), expected);
}

void tst_ArchiveEngines::editOfADocumentAnotherProgramDeletedIsRefused()
{
    QFETCH(Engine, engine);
    FILORA_REQUIRE_ENGINE(engine);
    openTwo(engine);
    const TagId bills = m_first->addTag(QStringLiteral("Bills"))->id;
    const DocumentId id = *m_first->fileDocument(
        DocumentDraft{QDate(2024, 3, 1), QStringLiteral("Water bill"), {bills}, workingPdf(QStringLiteral("a.pdf"), 'a')});
    QVERIFY(m_first->waitForSearchIndex());
    QCOMPARE(idsOf(m_first->search({bills}, std::nullopt)), QList<DocumentId>{id});
    QVERIFY(m_second->deleteDocument(id));

    for (const QString &pdf : {QString(), workingPdf(QStringLiteral("b.pdf"), 'b')}) {
        const Outcome<void> changed =
            m_first->updateDocument(id, DocumentDraft{QDate(2024, 3, 2), QStringLiteral("Changed"), {bills}, pdf});
        QVERIFY(!changed);
        QCOMPARE(changed.problem().kind, Problem::Kind::NotFound);
    }
    const Outcome<Document> stored = m_first->storedDocument(id);
    QVERIFY(!stored);
    QCOMPARE(stored.problem().kind, Problem::Kind::NotFound);
    QVERIFY(!m_first->document(id));
    QVERIFY(m_first->search({bills}, std::nullopt).empty());
    // Deleted again by the first program, too late: nothing happens twice.
    const Outcome<void> deleted = m_first->deleteDocument(id);
    QVERIFY(!deleted);
    QCOMPARE(deleted.problem().kind, Problem::Kind::NotFound);
}

void tst_ArchiveEngines::serverGoneAndBackLosesNothing()
{
    FILORA_REQUIRE_SERVER();
    openTwo(Engine::PostgreSQL);
    m_second.reset();
    const TagId bills = m_first->addTag(QStringLiteral("Bills"))->id;
    const DocumentId saved = *m_first->fileDocument(
        DocumentDraft{QDate(2024, 3, 1), QStringLiteral("Saved"), {bills}, workingPdf(QStringLiteral("a.pdf"), 'a')});
    const QString scan = workingPdf(QStringLiteral("b.pdf"), 'b');
    const DocumentDraft draft{QDate(2024, 3, 2), QStringLiteral("While away"), {bills}, scan};

    PostgresServer &server = PostgresServer::instance();
    server.stop();
    const Outcome<DocumentId> refused = m_first->fileDocument(draft);
    const bool back = server.startAgain();
    QVERIFY2(back, qPrintable(server.problem()));
    QVERIFY(!refused);
    QCOMPARE(refused.problem().kind, Problem::Kind::Busy);
    QVERIFY2(refused.problem().message.contains(QStringLiteral("cannot be reached")), qPrintable(refused.problem().message));
    // The scan is still where it was, and no PDF of the refused filing stayed in the archive.
    QCOMPARE(readFile(scan), pdfBytes('b'));
    QCOMPARE(QDir(m_data + QStringLiteral("/scanned_files/0324")).entryList(QDir::Files).size(), 1);

    // The same archive connects again: what was saved is there, and filing works.
    QCOMPARE(m_first->document(saved)->description, QStringLiteral("Saved"));
    const Outcome<DocumentId> filed = m_first->fileDocument(draft);
    QVERIFY2(filed, qPrintable(filed ? QString() : filed.problem().message));
    QCOMPARE(idsOf(m_first->search({bills}, std::nullopt)), (QList<DocumentId>{saved, *filed}));
}

void tst_ArchiveEngines::connectionLostAtTheCommitKeepsThePdf_data()
{
    QTest::addColumn<bool>("backAtOnce");
    QTest::addColumn<QString>("message");
    QTest::newRow("server still away") << false << QStringLiteral("it may not have been saved");
    QTest::newRow("server back before the look") << true << QStringLiteral("and it was not saved");
}

void tst_ArchiveEngines::connectionLostAtTheCommitKeepsThePdf()
{
    QFETCH(bool, backAtOnce);
    QFETCH(QString, message);
    FILORA_REQUIRE_SERVER();
    openTwo(Engine::PostgreSQL);
    m_second.reset();
    const TagId bills = m_first->addTag(QStringLiteral("Bills"))->id;
    const QString scan = workingPdf(QStringLiteral("a.pdf"), 'a');
    g_serverBackAtOnce = backAtOnce;
    std::optional<StepHook> hook(std::in_place, &stopServerBeforeTheCommit);
    const Outcome<DocumentId> lost =
        m_first->fileDocument(DocumentDraft{QDate(2024, 3, 1), QStringLiteral("Lost answer"), {bills}, scan});
    hook.reset();
    PostgresServer &server = PostgresServer::instance();
    const bool back = server.isRunning() || server.startAgain();
    QVERIFY2(back, qPrintable(server.problem()));
    QVERIFY(!lost);
    QCOMPARE(lost.problem().kind, Problem::Kind::Busy);
    QVERIFY2(lost.problem().message.contains(message), qPrintable(lost.problem().message));

    // The placed PDF stays whole, and the check offers it for filing.
    const QStringList placed = QDir(m_data + QStringLiteral("/scanned_files/0324")).entryList(QDir::Files);
    QCOMPARE(placed.size(), 1);
    const QString kept = m_data + QStringLiteral("/scanned_files/0324/") + placed.first();
    QCOMPARE(readFile(kept), pdfBytes('a'));
    QVERIFY2(lost.problem().message.contains(QDir::toNativeSeparators(kept)), qPrintable(lost.problem().message));
    QCOMPARE(Archive::check(m_data).unfiledPdfs, QStringList{kept});
    QCOMPARE(readFile(scan), pdfBytes('a'));
    const Outcome<DocumentId> adopted =
        m_first->adoptPdf(kept, DocumentDraft{QDate(2024, 3, 1), QStringLiteral("Filed from the check"), {bills}, {}});
    QVERIFY2(adopted, qPrintable(adopted ? QString() : adopted.problem().message));
    QVERIFY(Archive::check(m_data).unfiledPdfs.isEmpty());
}

void tst_ArchiveEngines::connectionLostAtTheCommitOfAReplacedPdf_data()
{
    QTest::addColumn<Replacement>("replacement");
    QTest::addColumn<LostCommit>("lostCommit");
    const std::pair<const char *, Replacement> replacements[] = {{"new pages", Replacement::NewPages},
                                                                 {"restored PDF", Replacement::Restore},
                                                                 {"adopted PDF", Replacement::AdoptWithNewPages}};
    const std::pair<const char *, LostCommit> losses[] = {{"committed", LostCommit::Committed},
                                                          {"not committed", LostCommit::NotCommitted},
                                                          {"server still away", LostCommit::ServerAway}};
    for (const auto &[replacementName, replacement] : replacements) {
        for (const auto &[lossName, loss] : losses)
            QTest::addRow("%s, %s", replacementName, lossName) << replacement << loss;
        // A restored PDF writes no row of scans, whose commit the server would hold.
        if (replacement != Replacement::Restore)
            QTest::addRow("%s, commit still under way", replacementName) << replacement << LostCommit::StillCommitting;
    }
    QTest::newRow("new pages, server still away, disk read-only") << Replacement::NewPages
                                                                   << LostCommit::ServerAwayDiskReadOnly;
}

void tst_ArchiveEngines::connectionLostAtTheCommitOfAReplacedPdf()
{
    QFETCH(Replacement, replacement);
    QFETCH(LostCommit, lostCommit);
    FILORA_REQUIRE_SERVER();
    PostgresServer &server = PostgresServer::instance();
    ConnectionCutter cutter(server.port());
    QVERIFY(cutter.port() > 0);
    std::optional<SmallDisk> disk;
    if (lostCommit == LostCommit::ServerAwayDiskReadOnly) {
        disk.emplace(4096);
        if (!disk->isMounted())
            QSKIP("a small disk needs root");
        m_data = disk->path() + QStringLiteral("/data");
        g_disk = &*disk;
    }
    const auto closed = qScopeGuard([this] { m_first.reset(); });
    QString problem;
    QVERIFY2(makeDataFolder(Engine::PostgreSQL, m_data, &problem), qPrintable(problem));
    const QString database = ServerPointer::locationOf(m_data)->server->database;
    Database holder;
    ServerPointer::open(holder, m_data);
    QVERIFY(ServerPointer::write(m_data, server.plainUriThrough(cutter.port(), database)));
    m_first = Archive::open(m_data);
    const TagId bills = m_first->addTag(QStringLiteral("Bills"))->id;
    const QString month = m_data + QStringLiteral("/scanned_files/0324");

    // The stored PDF as it was (`before`) and what replaces it (`after`).
    const QByteArray before = pdfBytes(replacement == Replacement::Restore ? 'x' : 'a');
    const QByteArray after = pdfBytes(replacement == Replacement::Restore ? 'a' : 'b');
    const DocumentDraft draft{QDate(2024, 3, 1), QStringLiteral("New pages"), {bills},
                              workingPdf(QStringLiteral("b.pdf"), 'b')};
    QString target;
    DocumentId id = 0;
    if (replacement == Replacement::AdoptWithNewPages) {
        QDir().mkpath(month);
        target = month + QStringLiteral("/found.pdf");
        writeFile(target, before);
    } else {
        id = *m_first->fileDocument(
            DocumentDraft{QDate(2024, 3, 1), QStringLiteral("As filed"), {bills}, workingPdf(QStringLiteral("a.pdf"), 'a')});
        target = *m_first->pdfPath(*m_first->document(id));
        if (replacement == Replacement::Restore)
            writeFile(target, before); // damaged
    }
    const QSet<QString> filesBefore = filesOf(month);
    QVERIFY(m_first->waitForSearchIndex());
    if (lostCommit == LostCommit::StillCommitting)
        holdCommitsOfScans(holder);

    g_lostCommit = lostCommit;
    g_cutter = &cutter;
    std::optional<StepHook> hook(std::in_place, &loseTheCommit);
    std::optional<Problem> refused;
    if (replacement == Replacement::NewPages) {
        if (const Outcome<void> updated = m_first->updateDocument(id, draft); !updated)
            refused = updated.problem();
    } else if (replacement == Replacement::Restore) {
        const QByteArray storedHash = [&] {
            QSqlQuery recorded = m_first->database().prepare(sql::storedHashOf, {id});
            return recorded.next() ? recorded.value(0).toString().toLatin1() : QByteArray();
        }();
        StagedFile copy(target);
        QString error;
        QIODevice *out = copy.open(&error);
        QVERIFY2(out && out->write(after) == after.size() && copy.finish(&error), qPrintable(error));
        if (const Outcome<void> restored = m_first->replaceStoredPdf(*m_first->document(id), storedHash, copy); !restored)
            refused = restored.problem();
    } else {
        const Outcome<DocumentId> adopted = m_first->adoptPdf(target, draft);
        if (adopted)
            id = *adopted;
        else
            refused = adopted.problem();
    }
    hook.reset();
    const bool back = server.isRunning() || server.startAgain();
    QVERIFY2(back, qPrintable(server.problem()));
    if (disk)
        QVERIFY(disk->setReadOnly(false));

    const QString kept = month + QLatin1Char('/') + QFileInfo(target).completeBaseName() + QStringLiteral("_as_it_was.pdf");
    // The PDF is named, never the record number of a document being adopted.
    if (refused)
        QVERIFY2(refused->message.contains(QDir::toNativeSeparators(target)), qPrintable(refused->message));
    switch (lostCommit) {
    case LostCommit::Committed:
        QVERIFY2(!refused, qPrintable(refused->message));
        QCOMPARE(readFile(target), after);
        QCOMPARE(filesOf(month), filesBefore);
        if (replacement != Replacement::Restore)
            QCOMPARE(m_first->document(id)->description, QStringLiteral("New pages"));
        QVERIFY(Archive::check(m_data).unfiledPdfs.isEmpty());
        break;
    case LostCommit::NotCommitted:
        QVERIFY(refused);
        QVERIFY2(refused->message.contains(QStringLiteral("and the change was not saved: the PDF is as it was")),
                 qPrintable(refused->message));
        QCOMPARE(readFile(target), before);
        QCOMPARE(filesOf(month), filesBefore);
        break;
    case LostCommit::ServerAway:
    case LostCommit::StillCommitting:
        QVERIFY(refused);
        QVERIFY2(refused->message.contains(QStringLiteral("the change may not have been saved")),
                 qPrintable(refused->message));
        QVERIFY2(refused->message.contains(QDir::toNativeSeparators(kept)), qPrintable(refused->message));
        // Both versions stay: the new one in place, the old one where the check finds it.
        QCOMPARE(readFile(target), after);
        QCOMPARE(readFile(kept), before);
        QCOMPARE(filesOf(month),
                 QSet<QString>(filesBefore) << QFileInfo(kept).fileName());
        QVERIFY(Archive::check(m_data).unfiledPdfs.contains(kept));
        break;
    case LostCommit::ServerAwayDiskReadOnly: {
        // No name of its own could be made: the PDF as it was stays under its temporary name,
        // which the message gives.
        QVERIFY(refused);
        QCOMPARE(readFile(target), after);
        const QSet<QString> added = filesOf(month) - filesBefore;
        QCOMPARE(added.size(), 1);
        const QString staged = month + QLatin1Char('/') + *added.begin();
        QCOMPARE(readFile(staged), before);
        QVERIFY2(refused->message.contains(QDir::toNativeSeparators(staged))
                     && refused->message.contains(QStringLiteral("please copy it elsewhere now")),
                 qPrintable(refused->message));
        break;
    }
    }
    if (lostCommit == LostCommit::StillCommitting) {
        // Let go, the server's commit ends: the change is saved, and the new PDF is the one in place.
        holder.execute(QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(heldCommitLock), {});
        QTRY_COMPARE(firstText(holder, QStringLiteral("SELECT description FROM scans ORDER BY link DESC LIMIT 1")),
                     QStringLiteral("New pages"));
        QCOMPARE(readFile(target), after);
        QCOMPARE(readFile(kept), before);
    }
}

void tst_ArchiveEngines::databaseFileOfAMovedArchiveIsNotWritten()
{
    openTwo(Engine::SQLite);
    m_second.reset();
    const TagId bills = m_first->addTag(QStringLiteral("Bills"))->id;
    // Another desk moved the archive to a server meanwhile.
    QVERIFY(writeFile(QDir(m_data).filePath(QStringLiteral("archive.conf")), "url=postgresql:///office\n"));
    const Outcome<Tag> tag = m_first->addTag(QStringLiteral("Taxes"));
    QVERIFY(!tag);
    QCOMPARE(tag.problem().kind, Problem::Kind::Invalid);
    QVERIFY2(tag.problem().message.contains(QStringLiteral("has moved to a database server")),
             qPrintable(tag.problem().message));
    const QString scan = workingPdf(QStringLiteral("a.pdf"), 'a');
    const Outcome<DocumentId> filed =
        m_first->fileDocument(DocumentDraft{QDate(2024, 3, 1), QStringLiteral("Too late"), {bills}, scan});
    QVERIFY(!filed);
    QCOMPARE(filed.problem().message, tag.problem().message);
    QCOMPARE(readFile(scan), pdfBytes('a'));
    QVERIFY(QDir(m_data + QStringLiteral("/scanned_files/0324")).entryList(QDir::Files).isEmpty());
    Database db;
    db.open(QDir(m_data).filePath(QStringLiteral("db.mdb")));
    QSqlQuery counts = db.prepare(QStringLiteral("SELECT (SELECT count(*) FROM tags), (SELECT count(*) FROM scans)"), {});
    QVERIFY(counts.next());
    QCOMPARE(counts.value(0).toInt(), 1);
    QCOMPARE(counts.value(1).toInt(), 0);
}

void tst_ArchiveEngines::anotherToolsChangesAreFollowed()
{
    QFETCH(Engine, engine);
    FILORA_REQUIRE_ENGINE(engine);
    openTwo(engine);
    m_second.reset();
    const TagId bills = m_first->addTag(QStringLiteral("Bills"))->id;
    const TagId car = m_first->addTag(QStringLiteral("Car"))->id;
    const QString scan = workingPdf(QStringLiteral("a.pdf"), 'a');
    const DocumentId id = *m_first->fileDocument(DocumentDraft{QDate(2024, 3, 1), QStringLiteral("Bill"), {bills}, scan});
    QVERIFY(m_first->waitForSearchIndex());
    QVERIFY(m_first->search({car}, std::nullopt).empty());

    // Plain SQL on a connection of its own, knowing nothing of Filora.
    Database tool;
    tool.open(m_first->database().location());
    tool.execute(QStringLiteral("INSERT INTO tagged (scan, tag) VALUES (?, ?)"), {id, car});
    tool.execute(QStringLiteral("UPDATE tags SET Description = 'Cars' WHERE link = ?"), {car});
    tool.execute(QStringLiteral("UPDATE scans SET fname = 'moved.pdf' WHERE link = ?"), {id});

    // The index follows the log the triggers wrote; the renamed tag lost its stale folded name and
    // the moved PDF its stored hash.
    QCOMPARE(idsOf(m_first->search({car}, std::nullopt)), QList<DocumentId>{id});
    QVERIFY(!tool.prepare(QStringLiteral("SELECT 1 FROM tags WHERE link = ? AND fold IS NOT NULL"), {car}).next());
    QVERIFY(m_first->duplicatesOf(fileSha256(scan)).isEmpty());
    // The next write fills the folded name in again: the old name is free, the new one taken.
    QVERIFY(m_first->addTag(QStringLiteral("Car")));
    QCOMPARE(m_first->addTag(QStringLiteral("CARS")).problem().kind, Problem::Kind::Duplicate);
}

void tst_ArchiveEngines::changesToManyDocumentsAndTheirUndo()
{
    QFETCH(Engine, engine);
    FILORA_REQUIRE_ENGINE(engine);
    openTwo(engine);
    const TagId bills = m_first->addTag(QStringLiteral("Bills"))->id;
    const TagId paid = m_first->addTag(QStringLiteral("Paid"))->id;
    QList<DocumentId> ids;
    for (int i = 0; i < 3; ++i)
        ids << *m_first->fileDocument(DocumentDraft{QDate(2024, 3, 1 + i), QStringLiteral("Bill %1").arg(i), {bills},
                                                    workingPdf(QStringLiteral("%1.pdf").arg(i), char('a' + i))});
    QVERIFY(m_second->deleteDocument(ids[2]));

    const Outcome<BulkChange> added = m_first->addTagTo(ids, paid);
    QVERIFY(added);
    QCOMPARE(added->changed, 2);
    QCOMPARE(added->gone, 1);
    QCOMPARE(m_second->tagsOf(ids[0]), (QList<TagId>{bills, paid}));
    // Taking away a document's only tag is refused for that document alone.
    const Outcome<BulkChange> removed = m_first->removeTagFrom(std::span(ids).first(1), bills);
    QVERIFY(removed);
    QCOMPARE(removed->changed, 1);
    QVERIFY(m_first->removeTagFrom(std::span(ids).first(1), paid)->refused.size() == 1);
    const Outcome<BulkChange> dated = m_first->setDateOf(ids, QDate(2025, 1, 1));
    QVERIFY(dated);
    QCOMPARE(m_second->document(ids[1])->date, QDate(2025, 1, 1));
    QVERIFY(m_first->undoBulkChange(dated->undo));
    QCOMPARE(m_second->document(ids[1])->date, QDate(2024, 3, 2));
    QVERIFY(m_first->undoBulkChange(added->undo));
    QCOMPARE(m_second->tagsOf(ids[1]), QList<TagId>{bills});
}

void tst_ArchiveEngines::tagsCarriedBySeveralDocuments_data()
{
    QTest::addColumn<Engine>("engine");
    // By their place among the documents filed: Bills; Home; Taxes and Bills; Paid; Home.
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QStringList>("carried");

    for (const Engine engine : engines()) {
        QTest::newRow(engineRow(engine, "one")) << engine << QList<int>{2} << QStringList{"Bills", "Taxes"};
        QTest::newRow(engineRow(engine, "a run")) << engine << QList<int>{0, 1, 2} << QStringList{"Bills", "Home", "Taxes"};
        // Apart, out of order and twice: each tag once, by name; Taxes, carried only by a
        // document between them, is not theirs.
        QTest::newRow(engineRow(engine, "apart")) << engine << QList<int>{4, 0, 4, 3} << QStringList{"Bills", "Home", "Paid"};
        QTest::newRow(engineRow(engine, "none")) << engine << QList<int>{} << QStringList{};
    }
}

void tst_ArchiveEngines::tagsCarriedBySeveralDocuments()
{
    QFETCH(Engine, engine);
    QFETCH(QList<int>, selected);
    QFETCH(QStringList, carried);
    FILORA_REQUIRE_ENGINE(engine);
    openTwo(engine);
    QHash<QString, TagId> tags;
    for (const char *name : {"Taxes", "Paid", "Home", "Bills", "Unused"})
        tags.insert(QLatin1String(name), m_first->addTag(QLatin1String(name))->id);
    const QList<QStringList> filed{{"Bills"}, {"Home"}, {"Taxes", "Bills"}, {"Paid"}, {"Home"}};
    QList<DocumentId> documents;
    for (const QStringList &names : filed) {
        QList<TagId> ids;
        for (const QString &name : names)
            ids << tags.value(name);
        const int n = int(documents.size());
        documents << *m_first->fileDocument(DocumentDraft{QDate(2024, 5, 1 + n), QStringLiteral("Letter %1").arg(n), ids,
                                                          workingPdf(QStringLiteral("%1.pdf").arg(n), char('a' + n))});
    }
    QList<DocumentId> ids;
    for (const int place : std::as_const(selected))
        ids << documents.at(place);

    QStringList found;
    for (const Tag &tag : m_second->tagsCarriedBy(ids))
        found << tag.name;
    QCOMPARE(found, carried);
}

void tst_ArchiveEngines::olderServerFunctionsAreMadeAnewOnOpening()
{
    FILORA_REQUIRE_SERVER();
    Database tool;
    makeServerArchive(tool);
    makeOlderServerFunctions(tool);
    QCOMPARE(firstText(tool, serverFunctionSettings), olderSettings);
    // A trigger another tool dropped is made again with the rest of the text's schema.
    const QString textTrigger = QStringLiteral("SELECT count(*) FROM pg_catalog.pg_trigger WHERE tgname = 'text_of_deleted_scan'");
    tool.execute(QStringLiteral("DROP TRIGGER text_of_deleted_scan ON scans"), {});

    m_first = Archive::open(m_data);
    QCOMPARE(firstText(tool, serverFunctionSettings), currentSettings);
    QCOMPARE(firstText(tool, textTrigger), QStringLiteral("1"));
    // Another tool's session, whose search path finds a log of its own first, still logs its
    // writes where every program reads them.
    tool.execute(QStringLiteral("CREATE SCHEMA tool"), {});
    tool.execute(QStringLiteral("CREATE TABLE tool.changes (seq bigint GENERATED ALWAYS AS IDENTITY, link integer, "
                                "kind text)"),
                 {});
    tool.execute(QStringLiteral("SET search_path = tool, public"), {});
    tool.execute(QStringLiteral("INSERT INTO public.tags (link, Description) VALUES (7, 'Tool')"), {});
    QCOMPARE(firstText(tool, QStringLiteral("SELECT count(*) FROM public.changes WHERE link = 7 AND kind = 'tag'")),
             QStringLiteral("1"));
    QCOMPARE(firstText(tool, QStringLiteral("SELECT count(*) FROM tool.changes")), QStringLiteral("0"));
    m_first.reset();

    // A function of an older version: its search path set, the log pruned as it once was.
    const QString body = QStringLiteral("SELECT prosrc FROM pg_catalog.pg_proc WHERE proname = 'filora_log_change'");
    const QString current = firstText(tool, body);
    tool.execute(QStringLiteral("CREATE OR REPLACE FUNCTION public.filora_log_change(changed integer, what text) "
                                "RETURNS void LANGUAGE plpgsql SET search_path = public AS $$ BEGIN "
                                "PERFORM 1 FROM comp FOR UPDATE; INSERT INTO changes (link, kind) VALUES (changed, "
                                "what); DELETE FROM changes WHERE seq <= currval('changes_seq_seq') - 10000; END $$"),
                 {});
    tool.execute(QStringLiteral("COMMENT ON FUNCTION public.filora_log_change(integer, text) IS 'filora 0'"), {});
    QVERIFY(firstText(tool, body) != current);
    QVERIFY(!inspectSchema(tool).serverFunctions);
    m_first = Archive::open(m_data);
    QCOMPARE(firstText(tool, body), current);
    QVERIFY(inspectSchema(tool).current());
}

// Only the script's own functions of an older version are made anew on opening: not a newer
// program's, nor another function of the same name.
void tst_ArchiveEngines::serverFunctionsOfOtherVersions_data()
{
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<bool>("madeAnew");
    const QString otherBody = QStringLiteral(
        "CREATE OR REPLACE FUNCTION public.filora_log_change(changed integer, what text) RETURNS void "
        "LANGUAGE plpgsql SET search_path = public AS $$ BEGIN PERFORM 1 FROM comp FOR UPDATE; "
        "INSERT INTO changes (link, kind) VALUES (changed, what); END $$");
    const QString version = QStringLiteral("COMMENT ON FUNCTION public.filora_log_change(integer, text) IS 'filora %1'");
    QTest::newRow("another function of the same name")
        << QStringList{QStringLiteral("CREATE FUNCTION public.filora_log_change(changed integer) RETURNS void "
                                      "LANGUAGE sql AS 'SELECT 1'")}
        << false;
    QTest::newRow("newer version") << QStringList{otherBody, version.arg(999)} << false;
    QTest::newRow("older version") << QStringList{otherBody, version.arg(0)} << true;
}

void tst_ArchiveEngines::serverFunctionsOfOtherVersions()
{
    FILORA_REQUIRE_SERVER();
    QFETCH(QStringList, changes);
    QFETCH(bool, madeAnew);
    Database tool;
    makeServerArchive(tool);
    for (const QString &change : changes)
        tool.execute(change, {});
    const QString written = QStringLiteral(
        "SELECT xmin FROM pg_catalog.pg_proc WHERE oid = 'public.filora_log_change(integer, text)'::regprocedure");
    const QString before = firstText(tool, written);

    m_first = Archive::open(m_data);
    QCOMPARE(firstText(tool, written) != before, madeAnew);
    QVERIFY(inspectSchema(tool).current());
}

// The log keeps the newest 10,000 entries, pruned within a transaction that logs more than that
// and across transactions.
void tst_ArchiveEngines::changeLogKeepsTheNewestEntries()
{
    FILORA_REQUIRE_SERVER();
    Database tool;
    makeServerArchive(tool);
    const QString kept = QStringLiteral("SELECT count(*) || ' ' || (max(seq) - min(seq)) FROM changes");
    const QString addTags = QStringLiteral(
        "INSERT INTO tags (link, Description) SELECT g, 'Tag ' || g FROM generate_series(%1, %2) AS g");
    tool.execute(addTags.arg(1).arg(12500), {});
    QCOMPARE(firstText(tool, kept), QStringLiteral("10000 9999"));
    tool.execute(addTags.arg(12501).arg(18500), {});
    QCOMPARE(firstText(tool, kept), QStringLiteral("10000 9999"));
    QCOMPARE(firstText(tool, QStringLiteral("SELECT min(link) FROM changes")), QStringLiteral("8501"));
}

void tst_ArchiveEngines::deskOfAnotherRoleWorksWithOlderServerFunctions_data()
{
    QTest::addColumn<bool>("ownsFunctions");
    QTest::newRow("rights on the rows only") << false;
    QTest::newRow("owns the functions, may not create in the schema") << true;
}

void tst_ArchiveEngines::deskOfAnotherRoleWorksWithOlderServerFunctions()
{
    FILORA_REQUIRE_SERVER();
    QFETCH(bool, ownsFunctions);
    Database tool;
    const ServerAddress owner = makeServerArchive(tool);
    makeOlderServerFunctions(tool);
    // A desk's own role with the rights on the rows only, or owning the functions but without the
    // right to create in the schema: either way it may not replace them.
    const QString deskFolder = deskOfItsOwnRole(QStringLiteral("desk_"), owner, tool);
    const QString desk = QStringLiteral("desk_") + owner.database;
    tool.execute(QStringLiteral("REVOKE CREATE ON SCHEMA public FROM PUBLIC, %1").arg(desk), {});
    if (ownsFunctions)
        tool.execute(QStringLiteral("DO $$ DECLARE f regprocedure; BEGIN FOR f IN SELECT p.oid FROM pg_catalog.pg_proc p "
                                    "JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname = 'public' "
                                    "AND p.proname LIKE 'filora%' LOOP EXECUTE format('ALTER FUNCTION %s OWNER TO %1', f); "
                                    "END LOOP; END $$")
                         .arg(desk),
                     {});
    m_second = Archive::open(deskFolder);
    TagId bills = 0;
    DocumentId filed = 0;
    const QString notFiled = fileABill(*m_second, &bills, &filed);
    QVERIFY2(notFiled.isEmpty(), qPrintable(notFiled));
    QCOMPARE(firstText(tool, serverFunctionSettings), olderSettings);
    // The older functions log the desk's writes as the current ones do.
    QCOMPARE(firstText(tool, QStringLiteral("SELECT count(*) FROM changes WHERE kind = 'tag'")), QStringLiteral("1"));

    // The role owning them brings them up to date at its next opening.
    m_first = Archive::open(m_data);
    QCOMPARE(firstText(tool, serverFunctionSettings), currentSettings);
    QCOMPARE(m_first->search({bills}, std::nullopt).size(), std::size_t(1));
}

void tst_ArchiveEngines::deskOfAnotherRoleWorksWithoutTheTextTables_data()
{
    QTest::addColumn<bool>("createsInPublic");
    QTest::newRow("rights on the rows only") << false;
    // As PostgreSQL before 15 gives every role, unless the setup revoked it.
    QTest::newRow("may also create in schema public") << true;
}

void tst_ArchiveEngines::deskOfAnotherRoleWorksWithoutTheTextTables()
{
    FILORA_REQUIRE_SERVER();
    QFETCH(bool, createsInPublic);
    Database tool;
    const ServerAddress owner = makeServerArchive(tool);
    // An archive made before its text was kept on the server.
    tool.execute(QStringLiteral("DROP TABLE document_text, text_state, text_claims"), {});
    tool.execute(QStringLiteral("DROP FUNCTION filora_scans_text() CASCADE"), {});
    const QString deskFolder = deskOfItsOwnRole(QStringLiteral("textdesk_"), owner, tool);
    if (createsInPublic)
        tool.execute(QStringLiteral("GRANT CREATE ON SCHEMA public TO textdesk_%1").arg(owner.database), {});
    m_second = Archive::open(deskFolder);

    // The desk may not make the text tables: it files and changes documents without them.
    TagId bills = 0;
    DocumentId filed = 0;
    const QString notFiled = fileABill(*m_second, &bills, &filed);
    QVERIFY2(notFiled.isEmpty(), qPrintable(notFiled));
    QVERIFY(!m_second->textSearchOff().isEmpty());
    QVERIFY(m_second->search({}, std::nullopt, QStringLiteral("water")).empty());

    // Its owner makes them, with the rights on scans for every role that has some.
    m_first = Archive::open(m_data);
    QVERIFY(m_first->textSearchOff().isEmpty());
    QVERIFY(m_second->textSearchOff().isEmpty());
    QVERIFY(m_second->search({}, std::nullopt, QStringLiteral("water")).empty());
    const Outcome<int> again = m_second->readTextAgain(TextAgain::Every);
    QVERIFY2(again, qPrintable(again ? QString() : again.problem().message));
    const Outcome<void> deleted = m_second->deleteDocument(filed);
    QVERIFY2(deleted, qPrintable(deleted ? QString() : deleted.problem().message));

    // A right the desk lacks is named as such, not as a read-only file.
    tool.execute(QStringLiteral("REVOKE INSERT ON tags FROM textdesk_%1").arg(owner.database), {});
    const Outcome<Tag> refused = m_second->addTag(QStringLiteral("Taxes"));
    QVERIFY(!refused);
    QVERIFY2(refused.problem().message.contains(QLatin1String("lacks the right")), qPrintable(refused.problem().message));
}

QTEST_GUILESS_MAIN(tst_ArchiveEngines)

#include "tst_archiveengines.moc"
