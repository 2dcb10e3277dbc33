// Backups that restore: a consistent copy while another program files documents, only what
// changed copied again, a manifest placed last, verification of an archive and of a backup, and
// restores of a whole data folder and of one document; real SQLite files and PDFs on real disks.
#include "archive/Archive.h"
#include "archive/Backup.h"
#include "archive/BackupManifest.h"
#include "archive/Restore.h"
#include "archive/Verification.h"
#include "core/Clock.h"
#include "core/FileDigest.h"
#include "store/Database.h"
#include "support/FileBytes.h"
#include "support/SmallDisk.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <utility>
#include <sys/wait.h>
#include <unistd.h>

using namespace filora;
using filora::test::readFile;
using filora::test::writeFile;

namespace {

using ProblemKind = FileProblem::Kind;

// Builds a small fake PDF whose bytes differ for each number: a header naming the number, a run of
// one letter, then the end marker. Number 1 gives 22 header bytes, 4000 times 'b' and 7 closing
// bytes, 4029 in all. The tests that damage a byte at offset 50, 100 or 200 therefore hit the
// filler, which changes the content and leaves the length alone.
QByteArray pdfBytes(int number, int size = 4000)
{
    return QByteArray("%PDF-1.4\n% document ") + QByteArray::number(number) + '\n' + QByteArray(size, char('a' + number % 26))
        + QByteArray("\n%%EOF\n");
}

// Every document's link and its stored PDF's bytes.
QMap<DocumentId, QByteArray> documentBytes(const QString &dataFolder)
{
    // Opens the folder afresh rather than taking an open archive, so it can read the live data
    // folder and a restored one alike. Documents are reached through their tags, so one without a
    // tag would not appear; one with several tags is inserted again under the same link, which
    // does no harm.
    const std::unique_ptr<Archive> archive = Archive::open(dataFolder);
    QMap<DocumentId, QByteArray> bytes;
    for (const Tag &tag : archive->tags()) {
        for (const Document &document : archive->search({tag.id}, std::nullopt))
            bytes.insert(document.id, readFile(*archive->pdfPath(document)));
    }
    return bytes;
}

// A backup taken by the step hook while another program files a document, at the step named.
Archive::Step g_backupAt = Archive::Step::Committed;
// The step hook receives nothing but the step, so the folders to use and the outcome travel
// through these globals. The outcome sits in an optional so that a hook that did not run can be
// told from a backup that failed.
QString g_backupData;
QString g_backupTarget;
std::optional<Outcome<BackupReport>> g_backupDuringFiling;
void backUpAtStep(Archive::Step step)
{
    // Once the outcome is set no further backup starts, so a single filing yields one backup even
    // if the step comes round again. cleanup() empties it, otherwise the next data row would see
    // the old result.
    if (step == g_backupAt && !g_backupDuringFiling)
        g_backupDuringFiling = backUpArchive(g_backupData, g_backupTarget);
}

// Another program that gives a document new pages at the first step of the next write, as its
// own filing does: the new file in place of the stored one, and its SHA-256 recorded.
Archive *g_replacer = nullptr;
DocumentId g_replaced = 0;
QByteArray g_newPages;

void replacePagesAtStep(Archive::Step step)
{
    if (step != Archive::Step::Prepared || !g_replacer)
        return;
    Archive &other = *std::exchange(g_replacer, nullptr);
    const QString pdf = *other.pdfPath(*other.document(g_replaced));
    if (!writeFile(pdf, g_newPages))
        qFatal("cannot write %s", qPrintable(pdf));
    other.database().execute(QStringLiteral("UPDATE file_hashes SET sha256 = ? WHERE link = ? AND kind = 'stored'"),
                             {QString::fromLatin1(fileSha256(pdf)), g_replaced});
}

// Reduces problems to their links, in report order, so that a test can compare them with an
// expected list and a failure shows which documents were named.
QList<DocumentId> documentsOf(const QList<FileProblem> &problems)
{
    QList<DocumentId> links;
    for (const FileProblem &problem : problems)
        links << problem.document;
    return links;
}

} // namespace

class tst_Backup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void backupWhileAnotherProgramFilesRestoresWhole();
    void backupInTheMiddleOfAFiling_data();
    void backupInTheMiddleOfAFiling();
    void secondBackupCopiesOnlyWhatChanged();
    void pdfsWithoutHashGetOne();
    void verifyFindsDamagedPdfs_data();
    void verifyFindsDamagedPdfs();
    void verifyBackupFindsDamage_data();
    void verifyBackupFindsDamage();
    void targetRefused_data();
    void targetRefused();
    void fullDiskLeavesEarlierBackupWhole();
    void readOnlyTargetRefused();
    void interruptedBackupResumes();
    void killedBackupResumes();
    void vanishingTargetFailsClearly();
    void restoreRefusesNonEmptyFolder();
    void brokenManifest_data();
    void brokenManifest();
    void restoreReportsWhatTheBackupLacks();
    void oneDocumentRestored_data();
    void oneDocumentRestored();
    void oneDocumentRestoreRefused_data();
    void oneDocumentRestoreRefused();

private:
    // Files a document of the one tag from a PDF of that number, dated in that month of 2026.
    DocumentId file(Archive &archive, int number, int month = 3, int size = 4000);
    // Takes a path relative to the temporary folder, so nested names such as
    // "backup/manifest.json" work too. It needs m_dir, which exists only between init() and
    // cleanup().
    QString path(const char *name) const { return m_dir->filePath(QLatin1String(name)); }

    // Declared before the archive so that it is destroyed after it: the folder must not go while
    // the database in it is still open.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_data;
    std::unique_ptr<Archive> m_archive;
    // The tag every document of the main archive is filed under; documentBytes() finds them
    // through it.
    TagId m_tag = 0;
    // The three documents init() files, each in a month of its own.
    QList<DocumentId> m_documents;
};

void tst_Backup::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The clock is fixed before anything is filed, so whatever takes its time from it does not
    // depend on when the tests run.
    clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(10, 20, 30)));
    m_data = path("data");
    QVERIFY(QDir().mkpath(m_data));
    // The file dbm.mdb has to lie beside the test executable, or creating the archive fails and no
    // test gets past this point.
    QVERIFY(Archive::create(m_data, QCoreApplication::applicationDirPath() + QStringLiteral("/dbm.mdb")));
    m_archive = Archive::open(m_data);
    m_tag = m_archive->addTag(QStringLiteral("Bills"))->id;
    m_documents.clear();
    for (int number = 1; number <= 3; ++number) {
        // The number serves as the month as well: documents 1, 2 and 3 are dated the first of
        // January, February and March 2026.
        m_documents << file(*m_archive, number, number);
        QVERIFY(m_documents.back());
    }
}

void tst_Backup::cleanup()
{
    Archive::setStepHook(nullptr);
    g_backupDuringFiling.reset();
    g_replacer = nullptr;
    m_archive.reset();
    clock::setFixed({});
    m_dir.reset();
}

// Returns 0 on failure instead of checking with QVERIFY, which returns without a value and so
// cannot be used here; callers check the result. The working PDF is written outside the data
// folder and named by number, so using a number twice in one test overwrites the earlier working
// file.
DocumentId tst_Backup::file(Archive &archive, int number, int month, int size)
{
    const QString working = m_dir->filePath(QStringLiteral("working%1.pdf").arg(number));
    if (!writeFile(working, pdfBytes(number, size)))
        return 0;
    const Outcome<DocumentId> filed =
        archive.fileDocument(DocumentDraft{QDate(2026, month, 1), QStringLiteral("Document %1").arg(number), {m_tag}, working});
    return filed ? *filed : 0;
}

void tst_Backup::backupWhileAnotherProgramFilesRestoresWhole()
{
    // Taken before the backup starts: the restored archive must match this state, without the two
    // documents filed during the copying.
    const QMap<DocumentId, QByteArray> before = documentBytes(m_data);
    // Another program files two documents while the PDFs are being copied.
    const std::unique_ptr<Archive> other = Archive::open(m_data);
    // Counts the filings that succeeded, so the check for 2 below proves that documents really
    // were added during the backup. They get numbers 10 and 11, clear of the three from init().
    int filedMeanwhile = 0;
    const Outcome<BackupReport> report = backUpArchive(m_data, path("backup"), [&](const CopyProgress &) {
        if (filedMeanwhile < 2 && file(*other, 10 + filedMeanwhile, 4))
            ++filedMeanwhile;
        // True lets the copying go on; interruptedBackupResumes() shows what false does.
        return true;
    });
    // The message is asked for only when the backup failed, since a successful outcome has no
    // problem to read. The same pattern recurs in the tests below.
    QVERIFY2(report, report ? "" : qPrintable(report.problem().message));
    QCOMPARE(filedMeanwhile, 2);
    QCOMPARE(report->documents, 3);
    QCOMPARE(report->copied.size(), 3);

    const Outcome<VerifyReport> backup = verifyBackup(path("backup"));
    QVERIFY(backup);
    QCOMPARE(documentsOf(backup->problems), QList<DocumentId>());
    const Outcome<RestoreReport> restored = restoreBackup(path("backup"), path("restored"));
    QVERIFY2(restored, restored ? "" : qPrintable(restored.problem().message));
    QCOMPARE(restored->lacking.size(), 0);
    QCOMPARE(documentBytes(path("restored")), before);
}

void tst_Backup::backupInTheMiddleOfAFiling_data()
{
    // Each row stops the filing at a point before its commit, so the expected result is the same
    // for all three: the backup holds the three earlier documents.
    QTest::addColumn<Archive::Step>("step");
    QTest::newRow("write lock taken") << Archive::Step::Begun;
    QTest::newRow("rows written") << Archive::Step::RowsWritten;
    QTest::newRow("PDF in place, not committed") << Archive::Step::FilePlaced;
}

// The other program's document is either wholly in the backup or not at all: here, not yet.
void tst_Backup::backupInTheMiddleOfAFiling()
{
    QFETCH(Archive::Step, step);
    g_backupAt = step;
    g_backupData = m_data;
    g_backupTarget = path("backup");
    Archive::setStepHook(backUpAtStep);
    // The backup runs inside this call, while the filing is half done. The filing must still
    // succeed afterwards, so the backup may not block it or spoil its transaction.
    QVERIFY(file(*m_archive, 4, 4));
    Archive::setStepHook(nullptr);
    QVERIFY(g_backupDuringFiling);
    QVERIFY2(*g_backupDuringFiling, *g_backupDuringFiling ? "" : qPrintable(g_backupDuringFiling->problem().message));
    QCOMPARE((*g_backupDuringFiling)->documents, 3);
    // In the last row the fourth PDF already lies in the data folder without a committed row. That
    // must not be reported as a problem.
    QCOMPARE((*g_backupDuringFiling)->problems.size(), 0);
    const Outcome<VerifyReport> backup = verifyBackup(path("backup"));
    QCOMPARE(backup->problems.size(), 0);
    // Three PDFs and the database copy.
    QCOMPARE(backup->verified, 4);
}

void tst_Backup::secondBackupCopiesOnlyWhatChanged()
{
    QVERIFY(backUpArchive(m_data, path("backup")));
    // Kept to show that the second backup moves the first manifest aside byte for byte rather than
    // dropping it.
    const QByteArray firstManifest = readFile(path("backup/manifest.json"));
    const DocumentId fourth = file(*m_archive, 4, 5);
    const DocumentId fifth = file(*m_archive, 5, 5);
    const Outcome<BackupReport> second = backUpArchive(m_data, path("backup"));
    QVERIFY(second);
    QStringList expected;
    for (const DocumentId id : {fourth, fifth}) {
        const Document document = *m_archive->document(id);
        // Copied files are reported relative to the backup folder, with forward slashes, and in
        // the order the documents were filed.
        expected << QStringLiteral("scanned_files/%1/%2").arg(document.folder, document.fileName);
    }
    QCOMPARE(second->copied, expected);
    QCOMPARE(second->skipped, 3);
    QCOMPARE(readFile(path("backup/manifest.previous.json")), firstManifest);
    QCOMPARE(BackupManifest::read(path("backup"))->documents, 5);
}

void tst_Backup::pdfsWithoutHashGetOne()
{
    {
        // The block closes this second connection before the backup begins. Deleting the hash of
        // the lowest link leaves one document without a hash and the other two as they were.
        Database db;
        db.open(QDir(m_data).filePath(QStringLiteral("db.mdb")));
        db.execute(QStringLiteral("DELETE FROM file_hashes WHERE link IN (SELECT min(link) FROM scans)"), {});
    }
    const Outcome<BackupReport> report = backUpArchive(m_data, path("backup"));
    QVERIFY(report);
    QCOMPARE(report->hashesRecorded, 1);
    const Outcome<VerifyReport> verified = verifyArchive(m_data);
    // None left to record: the backup wrote the missing hash into the archive's own database, not
    // just into its manifest.
    QCOMPARE(verified->hashesRecorded, 0);
    QCOMPARE(verified->verified, 3);
}

void tst_Backup::verifyFindsDamagedPdfs_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<FileProblem::Kind>("kind");
    // A flipped byte keeps the file's length, so only its content gives it away; the shortened
    // file differs in both.
    QTest::newRow("a flipped byte") << "flip" << ProblemKind::Changed;
    QTest::newRow("cut short") << "truncate" << ProblemKind::Changed;
    QTest::newRow("missing") << "remove" << ProblemKind::Missing;
}

void tst_Backup::verifyFindsDamagedPdfs()
{
    QFETCH(QString, damage);
    QFETCH(FileProblem::Kind, kind);
    const Document second = *m_archive->document(m_documents[1]);
    const QString pdf = *m_archive->pdfPath(second);
    QByteArray bytes = readFile(pdf);
    // Document 2 is filled with 'c' (0x63), so this turns one of them into 'b' (0x62).
    if (damage == QLatin1String("flip"))
        bytes[100] = char(bytes[100] ^ 0x01);
    else if (damage == QLatin1String("truncate"))
        bytes.chop(10);
    // The bytes are written back only when the file is to stay; for the missing row they were read
    // for nothing.
    QVERIFY(damage == QLatin1String("remove") ? QFile::remove(pdf) : writeFile(pdf, bytes));

    const Outcome<VerifyReport> report = verifyArchive(m_data);
    QVERIFY(report);
    QCOMPARE(documentsOf(report->problems), QList<DocumentId>{m_documents[1]});
    QCOMPARE(report->problems.front().kind, kind);
    QCOMPARE(report->problems.front().path, pdf);
    // The damaged document is not counted as verified, which leaves the other two.
    QCOMPARE(report->verified, 2);
}

void tst_Backup::verifyBackupFindsDamage_data()
{
    QTest::addColumn<QString>("damaged");
    QTest::newRow("a PDF with a flipped byte") << "pdf";
    QTest::newRow("a PDF gone") << "remove";
    QTest::newRow("the database copy") << "db.mdb";
}

void tst_Backup::verifyBackupFindsDamage()
{
    QFETCH(QString, damaged);
    QVERIFY(backUpArchive(m_data, path("backup")));
    // Read from the live archive, since the backup keeps the same folder and file name below
    // scanned_files.
    const Document first = *m_archive->document(m_documents[0]);
    // The database copy is listed as document 0.
    const DocumentId document = damaged == QLatin1String("db.mdb") ? 0 : first.id;
    const QString pdf = path("backup") + QStringLiteral("/scanned_files/%1/%2").arg(first.folder, first.fileName);
    const QString target = damaged == QLatin1String("db.mdb") ? path("backup/db.mdb") : pdf;
    QByteArray bytes = readFile(target);
    // Guards the index on the next line, and shows that the file to be damaged was there in the
    // first place.
    QVERIFY2(bytes.size() > 200, qPrintable(target));
    bytes[200] = char(bytes[200] ^ 0x40);
    QVERIFY(damaged == QLatin1String("remove") ? QFile::remove(target) : writeFile(target, bytes));
    const Outcome<VerifyReport> report = verifyBackup(path("backup"));
    QVERIFY(report);
    QCOMPARE(documentsOf(report->problems), QList<DocumentId>{document});
}

void tst_Backup::targetRefused_data()
{
    // Targets are relative to the temporary folder. Each row expects its own wording, so a refusal
    // for the wrong reason fails the test as well.
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("says");
    QTest::newRow("inside the data folder") << "data/backup" << "lies inside the data folder";
    QTest::newRow("the data folder itself") << "data" << "lies inside the data folder";
    // The text of this path does not begin with the data folder's; the link has to be resolved to
    // see where it leads.
    QTest::newRow("inside it through a link") << "link/backup" << "lies inside the data folder";
    QTest::newRow("a file") << "a file" << "is a file, not a folder";
    QTest::newRow("a folder with other files") << "letters" << "holds other files than a Filora backup";
    QTest::newRow("another archive's backup") << "other backup" << "holds the backup of another archive";
    // A live data folder looks much like a backup, as it holds db.mdb too. The absent manifest
    // tells them apart.
    QTest::newRow("another archive's data folder") << "other" << "holds a database but no manifest";
}

void tst_Backup::targetRefused()
{
    QFETCH(QString, target);
    QFETCH(QString, says);
    // Everything the rows refer to is built for each row, whichever target it uses.
    QVERIFY(QFile::link(m_data, path("link")));
    QVERIFY(writeFile(path("a file"), "text"));
    QVERIFY(QDir().mkpath(path("letters")) && writeFile(path("letters/letter.txt"), "Dear"));
    // Another archive, backed up into "other backup".
    {
        const QString otherData = path("other");
        QVERIFY(QDir().mkpath(otherData));
        QVERIFY(Archive::create(otherData, QCoreApplication::applicationDirPath() + QStringLiteral("/dbm.mdb")));
        const std::unique_ptr<Archive> other = Archive::open(otherData);
        // The other archive has its own tags, so its document is filed directly rather than
        // through file(), which uses m_tag.
        const TagId tag = other->addTag(QStringLiteral("Letters"))->id;
        QVERIFY(writeFile(path("letter.pdf"), pdfBytes(99)));
        QVERIFY(other->fileDocument(DocumentDraft{QDate(2026, 1, 1), QStringLiteral("Letter"), {tag}, path("letter.pdf")}));
        QVERIFY(backUpArchive(otherData, path("other backup")));
    }
    const QByteArray databaseBefore = readFile(QDir(m_data).filePath(QStringLiteral("db.mdb")));
    const Outcome<BackupReport> report = backUpArchive(m_data, m_dir->filePath(target));
    QVERIFY(!report);
    QVERIFY2(report.problem().message.contains(says), qPrintable(report.problem().message));
    QCOMPARE(readFile(QDir(m_data).filePath(QStringLiteral("db.mdb"))), databaseBefore);
    // A refusal must come before anything is created. Through the link, "link/backup" would also
    // have ended up here.
    QVERIFY(!QFileInfo::exists(QDir(m_data).filePath(QStringLiteral("backup"))));
}

void tst_Backup::fullDiskLeavesEarlierBackupWhole()
{
    // Mounting needs root, so without it the test is skipped rather than failed.
    test::SmallDisk disk(1024);
    if (!disk.isMounted())
        QSKIP("A small disk of its own needs root.");
    const QString target = disk.path() + QStringLiteral("/backup");
    QVERIFY(backUpArchive(m_data, target));
    const QByteArray manifest = readFile(target + QStringLiteral("/manifest.json"));
    // A PDF larger than the space left.
    QVERIFY(file(*m_archive, 4, 6, 300 * 1024));
    disk.fill(100 * 1024);
    const Outcome<BackupReport> report = backUpArchive(m_data, target);
    QVERIFY(!report);
    QCOMPARE(report.problem().kind, Problem::Kind::Disk);
    QVERIFY2(report.problem().message.contains(QStringLiteral("The earlier backup there is unchanged")),
             qPrintable(report.problem().message));
    // The manifest is still that of the first backup, so verifying finds three PDFs and the
    // database copy, 4 files, and knows nothing of the fourth document. With room again the count
    // becomes 5.
    QCOMPARE(readFile(target + QStringLiteral("/manifest.json")), manifest);
    const Outcome<VerifyReport> earlier = verifyBackup(target);
    QVERIFY(earlier);
    QCOMPARE(documentsOf(earlier->problems), QList<DocumentId>());
    QCOMPARE(earlier->verified, 4);
    // Once there is room, the backup completes.
    disk.unfill();
    QVERIFY(backUpArchive(m_data, target));
    QCOMPARE(verifyBackup(target)->verified, 5);
}

void tst_Backup::readOnlyTargetRefused()
{
    test::SmallDisk disk(1024);
    if (!disk.isMounted())
        QSKIP("A small disk of its own needs root.");
    QVERIFY(disk.setReadOnly(true));
    // The target is the root of the disk itself, a folder that exists already, so the refusal
    // cannot come from failing to create it.
    const Outcome<BackupReport> report = backUpArchive(m_data, disk.path());
    QVERIFY(!report);
    QCOMPARE(report.problem().kind, Problem::Kind::Disk);
    QVERIFY2(report.problem().message.contains(QStringLiteral("read-only")), qPrintable(report.problem().message));
}

void tst_Backup::interruptedBackupResumes()
{
    int calls = 0;
    // The first call returns true and the second false, so the run stops with two PDFs copied and
    // one to go.
    const Outcome<BackupReport> stoppedRun =
        backUpArchive(m_data, path("backup"), [&](const CopyProgress &) { return ++calls < 2; });
    QVERIFY(!stoppedRun);
    QCOMPARE(stoppedRun.problem().kind, Problem::Kind::Stopped);
    // The manifest is placed last, so a stopped first backup has none. The next run must still
    // recognise the two PDFs already there and skip them.
    QVERIFY(!QFileInfo::exists(path("backup/manifest.json")));
    const Outcome<BackupReport> resumed = backUpArchive(m_data, path("backup"));
    QVERIFY(resumed);
    QCOMPARE(resumed->skipped, 2);
    QCOMPARE(resumed->copied.size(), 1);
    QCOMPARE(verifyBackup(path("backup"))->verified, 4);
}

// An unplugged disk: the folder goes while the PDFs are copied, and is not made again.
void tst_Backup::vanishingTargetFailsClearly()
{
    const Outcome<BackupReport> report = backUpArchive(m_data, path("backup"), [&](const CopyProgress &) {
        // The callback goes on returning true, so the backup has to notice by itself that its
        // folder has gone.
        QDir(path("backup")).removeRecursively();
        return true;
    });
    QVERIFY(!report);
    QCOMPARE(report.problem().kind, Problem::Kind::Disk);
    QVERIFY2(report.problem().message.contains(QStringLiteral("is gone")), qPrintable(report.problem().message));
    QVERIFY(!QFileInfo::exists(path("backup")));
}

// A backup whose process dies after two PDFs: the next one removes what it left staged (its
// database copy) and copies only the PDF it did not reach.
void tst_Backup::killedBackupResumes()
{
    // An open SQLite connection must not be carried across fork(), so the archive is closed first.
    // The backup opens what it needs from the folder path.
    m_archive.reset();
    const pid_t child = ::fork();
    if (child == 0) {
        int copied = 0;
        (void)backUpArchive(m_data, path("backup"), [&](const CopyProgress &) {
            // SIGKILL cannot be caught, so no destructor or clean-up code runs in the child, much
            // as in a power cut.
            if (++copied == 2)
                ::raise(SIGKILL);
            return true;
        });
        ::_exit(3);
    }
    // If the child outlives the backup it leaves through _exit(3), which keeps it out of the rest
    // of the test run; the check for SIGKILL then fails here.
    int status = 0;
    ::waitpid(child, &status, 0);
    QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // Lists files only, so the folder of copied PDFs is not counted. The staged database copy has
    // a name of its own, not db.mdb, and cannot be taken for a finished one.
    const QStringList left = QDir(path("backup")).entryList(QDir::Files);
    QCOMPARE(left.size(), 1);
    QVERIFY2(left.front().startsWith(QStringLiteral("db.mdb~")), qPrintable(left.front()));

    const Outcome<BackupReport> resumed = backUpArchive(m_data, path("backup"));
    QVERIFY(resumed);
    QCOMPARE(resumed->copied.size(), 1);
    QCOMPARE(resumed->skipped, 2);
    // The full list is compared, so a staged copy left over from the killed run would show up
    // here.
    QCOMPARE(QDir(path("backup")).entryList(QDir::Files),
             (QStringList{"db.mdb", "manifest.json"}));
    QCOMPARE(verifyBackup(path("backup"))->verified, 4);
}

void tst_Backup::restoreRefusesNonEmptyFolder()
{
    QVERIFY(backUpArchive(m_data, path("backup")));
    QVERIFY(QDir().mkpath(path("full")) && writeFile(path("full/note.txt"), "keep me"));
    const Outcome<RestoreReport> report = restoreBackup(path("backup"), path("full"));
    QVERIFY(!report);
    QVERIFY(report.problem().message.contains(QStringLiteral("is not empty")));
    // Nothing was added to the folder and the note is still there.
    QCOMPARE(QDir(path("full")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"note.txt"});
}

void tst_Backup::brokenManifest_data()
{
    QTest::addColumn<QByteArray>("manifest");
    QTest::addColumn<QString>("says");
    QTest::newRow("not JSON") << QByteArray("{\"format\": 1, \"date\": ") << "is not valid JSON";
    QTest::newRow("no documents") << QByteArray("{\"format\": 1, \"date\": \"2026-03-15T10:20:30Z\", \"program\": \"Filora 1.0.0\"}")
                                  << "its field \"documents\" is missing or wrong";
    // The empty value is a signal to brokenManifest(), which then alters the real manifest, since
    // stored names and hashes are not known here.
    QTest::newRow("a PDF outside the backup") << QByteArray() << "its field \"pdfs\" is missing or wrong";
}

void tst_Backup::brokenManifest()
{
    QFETCH(QByteArray, manifest);
    QFETCH(QString, says);
    QVERIFY(backUpArchive(m_data, path("backup")));
    // The pattern includes the opening quote, so it changes only strings that begin with the
    // folder: "scanned_files/x" becomes "../scanned_files/x", a path that climbs out of the
    // backup.
    if (manifest.isEmpty())
        manifest = readFile(path("backup/manifest.json")).replace("\"scanned_files/", "\"../scanned_files/");
    QVERIFY(writeFile(path("backup/manifest.json"), manifest));
    const Outcome<VerifyReport> verified = verifyBackup(path("backup"));
    QVERIFY(!verified);
    QVERIFY2(verified.problem().message.contains(says), qPrintable(verified.problem().message));
    const Outcome<RestoreReport> restored = restoreBackup(path("backup"), path("restored"));
    QVERIFY(!restored);
    // Verifying and restoring must explain a broken manifest in the same words. A new backup is
    // refused as well, rather than writing over a manifest it cannot read.
    QCOMPARE(restored.problem().message, verified.problem().message);
    QVERIFY(!backUpArchive(m_data, path("backup")));
}

void tst_Backup::restoreReportsWhatTheBackupLacks()
{
    QVERIFY(backUpArchive(m_data, path("backup")));
    const Document third = *m_archive->document(m_documents[2]);
    QVERIFY(QFile::remove(path("backup") + QStringLiteral("/scanned_files/%1/%2").arg(third.folder, third.fileName)));
    // A restore into the backup's own folder is refused, which leaves the backup as it was for the
    // restore that follows.
    QVERIFY(!restoreBackup(path("backup"), path("backup/restored")));
    const Outcome<RestoreReport> report = restoreBackup(path("backup"), path("restored"));
    QVERIFY(report);
    QCOMPARE(documentsOf(report->lacking), QList<DocumentId>{third.id});
    QCOMPARE(report->lacking.front().kind, ProblemKind::NotInBackup);
    // One missing PDF does not stop the restore: the other two arrive, the third is listed as
    // lacking, and the result still opens as an archive.
    QCOMPARE(report->restored, 2);
    QVERIFY(Archive::open(path("restored")));
}

void tst_Backup::oneDocumentRestored_data()
{
    QTest::addColumn<bool>("hashRecorded");
    QTest::newRow("damaged PDF") << true;
    QTest::newRow("missing PDF, no hash recorded") << false;
}

void tst_Backup::oneDocumentRestored()
{
    QFETCH(bool, hashRecorded);
    QVERIFY(backUpArchive(m_data, path("backup")));
    const DocumentId second = m_documents[1];
    const QString pdf = *m_archive->pdfPath(*m_archive->document(second));
    const QByteArray good = readFile(pdf);
    if (hashRecorded) {
        QByteArray damaged = good;
        damaged[50] = char(damaged[50] ^ 0x10);
        QVERIFY(writeFile(pdf, damaged));
    } else {
        m_archive->database().execute(QStringLiteral("DELETE FROM file_hashes WHERE link = ? AND kind = 'stored'"), {second});
        QVERIFY(QFile::remove(pdf));
    }
    QCOMPARE(documentsOf(verifyArchive(m_data)->problems), QList<DocumentId>{second});

    const Outcome<QString> restored = restoreDocument(*m_archive, path("backup"), second);
    QVERIFY2(restored, restored ? "" : qPrintable(restored.problem().message));
    QCOMPARE(*restored, pdf);
    QCOMPARE(readFile(pdf), good);
    QCOMPARE(verifyArchive(m_data)->problems.size(), 0);
}

void tst_Backup::oneDocumentRestoreRefused_data()
{
    QTest::addColumn<QString>("change"); // what happens to the first document after the backup
    QTest::addColumn<QString>("said");
    QTest::newRow("scanned anew") << "rescan" << "another version";
    QTest::newRow("scanned anew by another program while the copy is staged") << "rescan meanwhile"
                                                                               << "Another program changed the PDF";
    QTest::newRow("no hash recorded") << "hash forgotten" << "has no recorded SHA-256";
    QTest::newRow("the backup lists another document there") << "other document listed" << "holds no PDF of document";
}

void tst_Backup::oneDocumentRestoreRefused()
{
    QFETCH(QString, change);
    QFETCH(QString, said);
    QVERIFY(backUpArchive(m_data, path("backup")));
    const DocumentId first = m_documents[0];
    QVERIFY(writeFile(path("rescan.pdf"), pdfBytes(77)));
    const DocumentDraft rescan{QDate(2026, 1, 1), QStringLiteral("Document 1"), {m_tag}, path("rescan.pdf")};
    const std::unique_ptr<Archive> other = Archive::open(m_data);
    if (change == QLatin1String("rescan")) {
        QVERIFY(m_archive->updateDocument(first, rescan));
    } else if (change == QLatin1String("rescan meanwhile")) {
        g_replacer = other.get();
        g_replaced = first;
        g_newPages = pdfBytes(77);
        Archive::setStepHook(replacePagesAtStep);
    } else if (change == QLatin1String("hash forgotten")) {
        m_archive->database().execute(QStringLiteral("DELETE FROM file_hashes WHERE link = ? AND kind = 'stored'"), {first});
    } else {
        QFile manifestFile(path("backup/manifest.json"));
        QVERIFY(manifestFile.open(QIODevice::ReadOnly));
        QJsonObject manifest = QJsonDocument::fromJson(manifestFile.readAll()).object();
        manifestFile.close();
        QJsonArray pdfs = manifest.value(QStringLiteral("pdfs")).toArray();
        for (QJsonValueRef entry : pdfs) {
            QJsonObject pdf = entry.toObject();
            if (pdf.value(QStringLiteral("document")).toInt() == first)
                pdf.insert(QStringLiteral("document"), first + 100);
            entry = pdf;
        }
        manifest.insert(QStringLiteral("pdfs"), pdfs);
        QVERIFY(writeFile(path("backup/manifest.json"), QJsonDocument(manifest).toJson()));
    }
    const QString pdf = *m_archive->pdfPath(*m_archive->document(first));
    const bool rescanned = change.startsWith(QLatin1String("rescan"));
    const QByteArray before = readFile(pdf);

    const Outcome<QString> restored = restoreDocument(*m_archive, path("backup"), first);
    QVERIFY(!g_replacer);
    QVERIFY(!restored);
    QVERIFY2(restored.problem().message.contains(said), qPrintable(restored.problem().message));
    QCOMPARE(readFile(pdf), rescanned ? pdfBytes(77) : before);
    QCOMPARE(QDir(QFileInfo(pdf).absolutePath()).entryList(QDir::Files).size(), 1);
}

// Runs with a QCoreApplication and no display, which is enough for applicationDirPath() in init().
QTEST_GUILESS_MAIN(tst_Backup)
#include "tst_backup.moc"
