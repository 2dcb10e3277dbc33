// Noticing a file filed twice: the SHA-256 of each document's imported files and of its stored PDF,
// recorded with the document, kept right when it changes or goes (also by another tool's hand),
// computed on a worker for PDFs stored without one, and asked for by file.
#include "archive/Archive.h"
#include "archive/SchemaUpgrade.h"
#include "core/Clock.h"
#include "core/FileDigest.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <future>

using namespace filora;

namespace {

using Match = DuplicateDocument::Match;

// What an older version left: the four tables and the rest, without the hashes.
const QStringList withoutHashes{QStringLiteral("DROP TRIGGER file_hashes_of_deleted_scan"),
                                QStringLiteral("DROP TRIGGER file_hashes_of_renamed_pdf"),
                                QStringLiteral("DROP TABLE file_hashes")};

// Atomic because the hook may count on another thread than the one that reads the total. The test
// sets it to 0 just before it installs the hook, so readings by archives opened earlier don't
// count.
std::atomic<int> g_readings{0};
void countReading()
{
    ++g_readings;
}

// Starts with no permits, so holdHashing() blocks its caller until a test releases one. One
// release lets one call through: a test that releases once relies on the hook being called once
// for the run, not for each PDF.
QSemaphore g_hashingGate;
void holdHashing()
{
    g_hashingGate.acquire();
}

// A short write counts as failure too, since the number of bytes written must equal the size asked
// for.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A PDF header and end marker around 4000 copies of one character. Whatever the fill, the length
// is 9 + 4000 + 7 = 4016 bytes, so two such files differ in content and hash but not in size.
QByteArray pdfBytes(char fill)
{
    return QByteArray("%PDF-1.4\n") + QByteArray(4000, fill) + QByteArray("\n%%EOF\n");
}

// Another tool on the database: plain statements, no Filora rule.
void plainSql(const QString &dataFolder, const QStringList &statements)
{
    // A connection of its own, beside an Archive the test may still have open, so changes made
    // here reach that Archive through the database alone.
    Database db;
    db.open(QDir(dataFolder).filePath(QStringLiteral("db.mdb")));
    for (const QString &statement : statements)
        db.execute(statement, {});
}

// The document's rows of file_hashes as "kind hash", sorted.
QStringList hashRows(const QString &dataFolder, DocumentId id)
{
    Database db;
    db.open(QDir(dataFolder).filePath(QStringLiteral("db.mdb")));
    QStringList rows;
    QSqlQuery query = db.prepare(QStringLiteral("SELECT kind, sha256 FROM file_hashes WHERE link = ?"), {id});
    while (query.next())
        rows << query.value(0).toString() + QLatin1Char(' ') + query.value(1).toString();
    // The SELECT asks for no order. Sorting gives a fixed one, with "source" rows before "stored"
    // rows, and whoever compares must sort the expected list likewise.
    rows.sort();
    return rows;
}

// Spelt exactly as hashRows() spells a row, kind, space and hash, so the two can be compared as
// text.
QString storedRow(const QString &path)
{
    return QStringLiteral("stored ") + QString::fromLatin1(fileSha256(path));
}

QString sourceRow(const QString &path)
{
    return QStringLiteral("source ") + QString::fromLatin1(fileSha256(path));
}

// What a duplicate names, in a line: description, date, file name and how it matched.
QStringList named(const QList<DuplicateDocument> &found)
{
    // The lines stay in the order the archive gave them, so a comparison with an expected list
    // checks the order of the matches as well.
    QStringList lines;
    for (const DuplicateDocument &duplicate : found)
        lines << QStringLiteral("%1, %2, %3, %4")
                     .arg(duplicate.document.description, duplicate.document.date.toString(Qt::ISODate),
                          duplicate.document.fileName,
                          duplicate.match == Match::StoredPdf ? QStringLiteral("stored PDF") : QStringLiteral("source"));
    return lines;
}

} // namespace

// Qt Test runs init() and cleanup() around each data row, so a row starts with a new archive and
// no documents. The _data functions run before init(), when there is no folder yet: they hold bare
// file names, which the tests turn into paths with path() or paths().
class tst_Duplicates : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void filingRecordsSourcesAndStoredPdf_data();
    void filingRecordsSourcesAndStoredPdf();
    void findsTheDocumentsAFileDuplicates_data();
    void findsTheDocumentsAFileDuplicates();
    void hashesGoWithTheirDocument_data();
    void hashesGoWithTheirDocument();
    void workerHashesPdfsStoredWithoutHash_data();
    void workerHashesPdfsStoredWithoutHash();
    void workerStopsWhileAnotherProgramHoldsTheLock();
    void searchIndexFollowsTheWorker();
    void upgradeWithTwoProgramsOpeningAtOnce();

private:
    // A document of the one tag, dated in March 2024, from a working PDF and its imported files.
    DocumentId file(Archive &archive, const QString &description, const QString &pdf, const QStringList &sources);
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QString path(const char *name) const { return path(QString::fromLatin1(name)); }
    QStringList paths(const QStringList &names) const;

    // Null outside the span from init() to cleanup(), and path() dereferences it without asking.
    // Resetting it deletes the folder with the archive in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_data;
    TagId m_tag = 0;
};

void tst_Duplicates::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // The names of stored PDFs are made from this time and the document's link: 10:20:30 on 15
    // March 2024 and link 2 give 031524102030_2.pdf. The expected names in the tests depend on it.
    clock::setFixed(QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30)));
    m_data = m_dir->filePath(QStringLiteral("data"));
    QDir().mkpath(m_data);
    // The empty database is taken from dbm.mdb, which has to lie beside the test program.
    QVERIFY(Archive::create(m_data, QCoreApplication::applicationDirPath() + QStringLiteral("/dbm.mdb")));
    // The Archive is a temporary and closes at the end of this statement, so a test opens its own
    // and no worker or index from here runs on into it.
    m_tag = Archive::open(m_data)->addTag(QStringLiteral("Bills"))->id;
    // The files a user imports, and the working PDFs the dialog made of them.
    QVERIFY(writeFile(path("photo.jpg"), QByteArray("\xff\xd8\xff\xe0 a photo of a letter", 25)));
    QVERIFY(writeFile(path("letter.pdf"), pdfBytes('l')));
    QVERIFY(writeFile(path("other.pdf"), pdfBytes('o')));
    QVERIFY(writeFile(path("working1.pdf"), pdfBytes('1')));
    QVERIFY(writeFile(path("working2.pdf"), pdfBytes('2')));
}

QStringList tst_Duplicates::paths(const QStringList &names) const
{
    QStringList found;
    for (const QString &name : names)
        found << path(name);
    return found;
}

// The clock and the hooks are global and would carry over into the next test. They are put back
// here and not at the end of a test, because a failing QVERIFY or QCOMPARE returns from the test
// at once.
void tst_Duplicates::cleanup()
{
    clock::setFixed({});
    Archive::setIndexHook(nullptr);
    Archive::setHashingHook(nullptr);
    m_dir.reset();
}

// Does what the import dialog would: the caller hashes the imported files and hands over hashes,
// while the stored PDF's own hash is left to the archive. The tests hash the working PDF again
// after filing, so it has to stay where it was. Returns 0 when filing fails, which QVERIFY on the
// id then reports.
DocumentId tst_Duplicates::file(Archive &archive, const QString &description, const QString &pdf,
                                const QStringList &sources)
{
    QList<QByteArray> hashes;
    for (const QString &source : sources)
        hashes << fileSha256(source);
    const Outcome<DocumentId> filed =
        archive.fileDocument(DocumentDraft{QDate(2024, 3, 1), description, {m_tag}, pdf, hashes});
    return filed ? *filed : 0;
}

// sources and storedAs describe the rows expected at the end, not what is passed in. For
// "re-scanned" just letter.pdf is handed over with the change, and photo.jpg must have survived
// from the first filing.
void tst_Duplicates::filingRecordsSourcesAndStoredPdf_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<QString>("storedAs");
    QTest::newRow("filed") << "file" << QStringList{"photo.jpg", "letter.pdf"} << "working1.pdf";
    // The same file is both source and stored PDF here, so its one hash is expected twice, once
    // under each kind.
    QTest::newRow("a PDF adopted") << "adopt" << QStringList{"letter.pdf"} << "letter.pdf";
    // The new PDF's hash in place of the old one; the files imported before are kept with the new ones.
    QTest::newRow("re-scanned") << "re-scan" << QStringList{"photo.jpg", "letter.pdf"} << "working2.pdf";
    QTest::newRow("changed, keeping its PDF") << "update" << QStringList{"photo.jpg"} << "working1.pdf";
    // Pages all new: the files imported before are in the PDF no more.
    QTest::newRow("pages replaced") << "replace pages" << QStringList{"letter.pdf"} << "working2.pdf";
}

void tst_Duplicates::filingRecordsSourcesAndStoredPdf()
{
    QFETCH(QString, operation);
    QFETCH(QStringList, sources);
    QFETCH(QString, storedAs);
    auto archive = Archive::open(m_data);
    DocumentId id = 0;
    if (operation == QLatin1String("adopt")) {
        // Adopting takes a PDF that already lies in the archive's folders, so the file is put
        // there first and the draft names no working PDF.
        const QString month = QDir(m_data).filePath(QStringLiteral("scanned_files/0324"));
        QDir().mkpath(month);
        QVERIFY(QFile::copy(path("letter.pdf"), month + QStringLiteral("/found.pdf")));
        id = *archive->adoptPdf(month + QStringLiteral("/found.pdf"),
                                DocumentDraft{QDate(2024, 3, 2), QStringLiteral("Found"), {m_tag}, {},
                                              {fileSha256(path("letter.pdf"))}});
    } else if (operation == QLatin1String("file")) {
        id = file(*archive, QStringLiteral("Water bill"), path("working1.pdf"), paths(sources));
    } else {
        // The three remaining operations begin with the same document, made of photo.jpg and
        // stored from working1.pdf, and differ in the draft they change it with.
        id = file(*archive, QStringLiteral("Water bill"), path("working1.pdf"), {path("photo.jpg")});
        // Replacing pages is a re-scan with the last flag set. "re-scan" passes working2.pdf and
        // letter.pdf's hash with the flag off, so the photo's hash stays. "replace pages" passes
        // the same with the flag on, so it goes. "update" passes no PDF and no hashes, and both
        // old rows stay.
        const bool replaced = operation == QLatin1String("replace pages");
        const bool rescan = replaced || operation == QLatin1String("re-scan");
        QVERIFY(archive->updateDocument(
            id, DocumentDraft{QDate(2024, 3, 5), QStringLiteral("Paid"), {m_tag}, rescan ? path("working2.pdf") : QString(),
                              rescan ? QList<QByteArray>{fileSha256(path("letter.pdf"))} : QList<QByteArray>(), replaced}));
    }
    QVERIFY(id);
    QStringList expected{storedRow(path(storedAs))};
    for (const QString &source : paths(sources))
        expected << sourceRow(source);
    expected.sort();
    // The whole list is compared, so a row left over from the PDF before, such as working1.pdf
    // after a re-scan, fails as surely as a missing one.
    QCOMPARE(hashRows(m_data, id), expected);
    // The hash of what lies in the archive, not only of what was handed over.
    QCOMPARE(storedRow(*archive->pdfPath(*archive->document(id))), storedRow(path(storedAs)));
}

void tst_Duplicates::findsTheDocumentsAFileDuplicates_data()
{
    QTest::addColumn<QString>("probe");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("a photo imported into two documents")
        << "photo.jpg"
        << QStringList{QStringLiteral("Water bill, 2024-03-01, 031524102030_2.pdf, source"),
                       QStringLiteral("Gas bill, 2024-03-01, 031524102030_3.pdf, source")};
    QTest::newRow("a copy of a stored PDF") << "copy.pdf"
                                            << QStringList{QStringLiteral("Water bill, 2024-03-01, 031524102030_2.pdf, stored PDF")};
    QTest::newRow("a PDF filed as it was imported, once")
        << "letter.pdf" << QStringList{QStringLiteral("Letter, 2024-03-01, 031524102030_4.pdf, stored PDF")};
    // init() writes this file but the test never files it, so the answer must be a success with an
    // empty list, not a failure.
    QTest::newRow("a file no document holds") << "other.pdf" << QStringList();
}

void tst_Duplicates::findsTheDocumentsAFileDuplicates()
{
    QFETCH(QString, probe);
    QFETCH(QStringList, expected);
    auto archive = Archive::open(m_data);
    const DocumentId water = file(*archive, QStringLiteral("Water bill"), path("working1.pdf"), {path("photo.jpg")});
    // The photo is handed over twice for one document, yet the expected list names the gas bill
    // once.
    file(*archive, QStringLiteral("Gas bill"), path("working2.pdf"), {path("photo.jpg"), path("photo.jpg")});
    // Here the imported file and the stored PDF have the same bytes, so both kinds match. One
    // entry is expected, and the stored PDF takes precedence over the source.
    file(*archive, QStringLiteral("Letter"), path("letter.pdf"), {path("letter.pdf")});
    // The copy has another name and folder than the stored PDF, so nothing but its content can
    // lead back to the water bill.
    QVERIFY(QFile::copy(*archive->pdfPath(*archive->document(water)), path("copy.pdf")));
    const Outcome<QList<DuplicateDocument>> found = archive->duplicatesOfFile(path(probe));
    QVERIFY(found);
    QCOMPARE(named(*found), expected);
    // Asked by hash, in whichever case it is written.
    QCOMPARE(named(archive->duplicatesOf(fileSha256(path(probe)).toUpper())), expected);
}

void tst_Duplicates::hashesGoWithTheirDocument_data()
{
    // Statements of another tool; none: deleted through Filora.
    QTest::addColumn<QStringList>("otherTool");
    QTest::addColumn<bool>("sourceFound");
    QTest::addColumn<bool>("storedFound");
    QTest::newRow("deleted") << QStringList() << false << false;
    QTest::newRow("its row deleted by another tool")
        << QStringList{QStringLiteral("DELETE FROM scans WHERE link = 2")} << false << false;
    // A tool that also dropped the trigger leaves the hashes behind: they name no document.
    QTest::newRow("its row deleted by a tool that dropped the trigger")
        << QStringList{QStringLiteral("DROP TRIGGER file_hashes_of_deleted_scan"),
                       QStringLiteral("DELETE FROM scans WHERE link = 2")}
        << false << false;
    // Its row deleted, and the link given to a new row: nothing of the old document is left to match.
    QTest::newRow("its link reused by another tool")
        << QStringList{QStringLiteral("DELETE FROM scans WHERE link = 2"),
                       QStringLiteral("INSERT INTO scans (link, description, date, fname, location) "
                                      "VALUES (2, 'Plain', 45000, 'plain.pdf', '0324')")}
        << false << false;
    // The imported files still belong to the document, so their hashes stay. The stored hash
    // described the old PDF and must go, or a copy of that PDF would match a document that no
    // longer holds it.
    QTest::newRow("its row pointed at another PDF by another tool")
        << QStringList{QStringLiteral("UPDATE scans SET fname = 'moved.pdf' WHERE link = 2")} << true << false;
    // An update that leaves the file name alone must cost the document no hashes.
    QTest::newRow("its description changed by another tool")
        << QStringList{QStringLiteral("UPDATE scans SET description = 'Plain' WHERE link = 2")} << true << true;
}

void tst_Duplicates::hashesGoWithTheirDocument()
{
    QFETCH(QStringList, otherTool);
    QFETCH(bool, sourceFound);
    QFETCH(bool, storedFound);
    auto archive = Archive::open(m_data);
    const DocumentId id = file(*archive, QStringLiteral("Water bill"), path("working1.pdf"), {path("photo.jpg")});
    // The other tool's statements in the data name link 2 outright, so the test means nothing
    // unless the first document filed gets that link.
    QCOMPARE(id, DocumentId(2));
    if (otherTool.isEmpty())
        QVERIFY(archive->deleteDocument(id));
    else
        plainSql(m_data, otherTool);
    // True for exactly one match, and that with this id. When the link was reused, the new row has
    // the same id, so a hash left behind by the old document would show up here as true.
    const auto finds = [&](const char *name) {
        const QList<DuplicateDocument> found = archive->duplicatesOf(fileSha256(path(name)));
        return found.size() == 1 && found.first().document.id == id;
    };
    QCOMPARE(finds("photo.jpg"), sourceFound);
    QCOMPARE(finds("working1.pdf"), storedFound);
}

void tst_Duplicates::workerHashesPdfsStoredWithoutHash_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::newRow("hashes deleted by another tool") << QStringList{QStringLiteral("DELETE FROM file_hashes")};
    // Opening the archive afterwards has to bring the table back before the worker can write into
    // it, so this row covers the upgrade as well.
    QTest::newRow("an archive of an earlier version") << withoutHashes;
}

void tst_Duplicates::workerHashesPdfsStoredWithoutHash()
{
    QFETCH(QStringList, before);
    QList<DocumentId> ids;
    QStringList pdfs;
    {
        auto archive = Archive::open(m_data);
        for (const char *name : {"letter.pdf", "other.pdf", "working1.pdf", "working2.pdf"}) {
            // Filed without sources, so the stored hash is the one row to expect for each
            // document.
            ids << file(*archive, QString::fromLatin1(name), path(name), {});
            pdfs << *archive->pdfPath(*archive->document(ids.constLast()));
        }
    }
    plainSql(m_data, before);
    // A document another tool filed under a distant link.
    const DocumentId far = 2147483000;
    // The links now jump from 5 to 2147483000, so the worker has to go by the rows there are and
    // can't count its way up through the gap.
    plainSql(m_data, {QStringLiteral("INSERT INTO scans (link, description, date, fname, location) "
                                     "VALUES (%1, 'Far', 45000, 'far.pdf', '0324')")
                          .arg(far)});
    // The worker hashes bytes and doesn't ask whether they are a PDF, so a copy of the photo will
    // do.
    QVERIFY(QFile::copy(path("photo.jpg"), QDir(m_data).filePath(QStringLiteral("scanned_files/0324/far.pdf"))));
    // One PDF gone, and a folder where another should be: both are passed over.
    QVERIFY(QFile::rename(pdfs.at(1), path("away.pdf")));
    QVERIFY(QFile::rename(pdfs.at(2), path("aside.pdf")));
    // The path exists but can't be read as a file, which is a different case from the missing PDF
    // above.
    QVERIFY(QDir().mkdir(pdfs.at(2)));

    auto archive = Archive::open(m_data);
    archive->startPdfHashing();
    // Five documents lack a hash and two can't be read, which leaves letter.pdf, working2.pdf and
    // far.pdf.
    QCOMPARE(archive->waitForPdfHashes(), 3);
    QCOMPARE(hashRows(m_data, ids.at(0)), QStringList{storedRow(path("letter.pdf"))});
    QCOMPARE(hashRows(m_data, far), QStringList{storedRow(path("photo.jpg"))});
    QCOMPARE(hashRows(m_data, ids.at(1)), QStringList());
    QCOMPARE(hashRows(m_data, ids.at(2)), QStringList());
    QCOMPARE(hashRows(m_data, ids.at(3)), QStringList{storedRow(path("working2.pdf"))});
    QCOMPARE(named(archive->duplicatesOf(fileSha256(path("working2.pdf")))),
             QStringList{QStringLiteral("working2.pdf, 2024-03-01, 031524102030_5.pdf, stored PDF")});
    archive.reset();

    // Only what is still without a hash is read again, once its PDF is back.
    QVERIFY(QFile::rename(path("away.pdf"), pdfs.at(1)));
    archive = Archive::open(m_data);
    archive->startPdfHashing();
    // Two documents are still without a hash: the one whose PDF is back, which is counted, and the
    // one with the folder in its place, which is passed over again.
    QCOMPARE(archive->waitForPdfHashes(), 1);
    QCOMPARE(hashRows(m_data, ids.at(1)), QStringList{storedRow(path("other.pdf"))});
}

void tst_Duplicates::workerStopsWhileAnotherProgramHoldsTheLock()
{
    {
        auto archive = Archive::open(m_data);
        file(*archive, QStringLiteral("Water bill"), path("working1.pdf"), {});
    }
    plainSql(m_data, {QStringLiteral("DELETE FROM file_hashes")});
    Database other;
    other.open(QDir(m_data).filePath(QStringLiteral("db.mdb")));
    // Takes SQLite's write lock at once and not at the first write. Others can still read, so the
    // archive opens below, but the worker can't store a hash until the ROLLBACK.
    other.execute(QStringLiteral("BEGIN IMMEDIATE"), {});
    // Closing while the worker waits for the lock ends it without a hash written.
    Archive::open(m_data)->startPdfHashing();
    other.execute(QStringLiteral("ROLLBACK"), {});
    QCOMPARE(hashRows(m_data, 2), QStringList());
    // The run that was cut short must leave the document as it found it, still without a hash, so
    // that the next run picks it up.
    auto archive = Archive::open(m_data);
    archive->startPdfHashing();
    QCOMPARE(archive->waitForPdfHashes(), 1);
    QCOMPARE(hashRows(m_data, 2), QStringList{storedRow(path("working1.pdf"))});
}

void tst_Duplicates::searchIndexFollowsTheWorker()
{
    {
        auto archive = Archive::open(m_data);
        for (const char *name : {"letter.pdf", "other.pdf", "working1.pdf"})
            file(*archive, QString::fromLatin1(name), path(name), {});
    }
    plainSql(m_data, {QStringLiteral("DELETE FROM file_hashes")});
    // Set after the archive above has closed and before the next one opens, so just the readings
    // of the archive under test are counted.
    g_readings = 0;
    Archive::setIndexHook(countReading);
    // The hashes are written after the index is read, as a large archive's PDFs take their time.
    Archive::setHashingHook(holdHashing);
    auto archive = Archive::open(m_data);
    archive->startPdfHashing();
    // The index has to be complete before the worker may write. Otherwise it could have read the
    // hashes in with the rest, and the count below would prove nothing.
    QVERIFY(archive->waitForSearchIndex());
    g_hashingGate.release();
    QCOMPARE(archive->waitForPdfHashes(), 3);
    // The worker's writes are logged as Filora's: the index takes them in without reading anew.
    QCOMPARE(archive->search({m_tag}, std::nullopt).size(), std::size_t(3));
    // Should the search have set off another reading, it is over by now and shows in the count.
    QVERIFY(archive->waitForSearchIndex());
    QCOMPARE(g_readings.load(), 1);
}

void tst_Duplicates::upgradeWithTwoProgramsOpeningAtOnce()
{
    {
        auto archive = Archive::open(m_data);
        file(*archive, QStringLiteral("Water bill"), path("working1.pdf"), {});
        file(*archive, QStringLiteral("Gas bill"), path("working2.pdf"), {});
    }
    plainSql(m_data, withoutHashes);
    // Each program files the same imported photo while both upgrade and hash what they find.
    const auto program = [this](const char *description, const char *pdf) {
        // An Archive of its own on its own connection stands in for a separate program; the two
        // share nothing but the data folder.
        auto archive = Archive::open(m_data);
        archive->startPdfHashing();
        const DocumentId id = file(*archive, QString::fromLatin1(description), path(pdf), {path("photo.jpg")});
        archive->waitForPdfHashes();
        return id;
    };
    // The launch policy matters: without it the call may be put off until get(), and the two would
    // run one after the other. If a check fails before get(), the future's destructor still waits
    // for the thread, so cleanup() doesn't delete the folder under it.
    std::future<DocumentId> second = std::async(std::launch::async, program, "Second", "other.pdf");
    const DocumentId first = program("First", "letter.pdf");
    QVERIFY(first);
    QVERIFY(second.get());

    auto archive = Archive::open(m_data);
    QVERIFY(inspectSchema(archive->database()).current());
    archive->startPdfHashing();
    // Both programs waited for their workers, so no document may be left without a hash, whichever
    // of them dealt with it.
    QCOMPARE(archive->waitForPdfHashes(), 0);
    // Both workers may have come upon the same PDF, but one stored row must remain, not two.
    for (const DocumentId id : {2, 3, first})
        QCOMPARE(hashRows(m_data, id).filter(QStringLiteral("stored ")).size(), 1);
    QCOMPARE(named(archive->duplicatesOf(fileSha256(path("working1.pdf")))),
             QStringList{QStringLiteral("Water bill, 2024-03-01, 031524102030_2.pdf, stored PDF")});
    // Which program gets which link depends on timing, and so do the names and order of the
    // matches. Just their number is certain: the photo was filed once by each.
    QCOMPARE(archive->duplicatesOf(fileSha256(path("photo.jpg"))).size(), 2);
}

// Runs with a QCoreApplication and needs no display. init() relies on that object for the folder
// of the test program.
QTEST_GUILESS_MAIN(tst_Duplicates)
#include "tst_duplicates.moc"
