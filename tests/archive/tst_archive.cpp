// The archive on real data folders. Every changing operation meets a program killed at each of
// its steps, a full disk, read-only folders and a second program acting in between, and after
// each the same invariants must hold. Then folded tag names across programs, record numbers,
// upgrading older databases, paths that lead outside, temporary files and working PDFs.
#include "archive/Archive.h"
#include "archive/SchemaUpgrade.h"
#include "archive/WorkingPdf.h"
#include "core/Clock.h"
#include "core/DateNumber.h"
#include "core/Failure.h"
#include "core/Guard.h"
#include "core/StagedFile.h"
#include "store/Database.h"
#include "support/FileBytes.h"
#include "support/PlainSql.h"
#include "support/SmallDisk.h"
#include "support/StepHook.h"
#include "support/TrashHome.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>
#include <sys/mount.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace filora;
using filora::test::readFile;
using filora::test::PlainSql;
using filora::test::StepHook;
using filora::test::writeFile;

namespace {

using Step = Archive::Step;
using Kind = Problem::Kind;

// Every row runs with the clock fixed at this moment, so names and folders made from it are
// predictable. Filing at 10:20:30 on 15 March 2024 gives 031524102030_4.pdf for record number 4,
// and the scene's document lies in folder 0324.
const QDateTime filingTime(QDate(2024, 3, 15), QTime(10, 20, 30));

// The database template that Archive::create is given. It has to lie beside the test program
// itself, so the working directory the tests are started from does not matter.
QString templatePath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/dbm.mdb");
}

// The header and trailer add 16 bytes around the filling, so size 3000 makes a file of 3016 bytes.
// A different letter and size per source let a comparison of bytes tell which PDF lies somewhere
// and whether it is whole.
QByteArray pdfBytes(char fill, int size)
{
    return QByteArray("%PDF-1.4\n") + QByteArray(size, fill) + QByteArray("\n%%EOF\n");
}

// Reduces an outcome to something QCOMPARE can check in one line: nullopt stands for success, a
// kind for the refusal. The value inside a successful outcome is dropped, so callers that need it
// keep the outcome itself.
template <class T>
std::optional<Kind> kindOf(const Outcome<T> &outcome)
{
    if (outcome)
        return std::nullopt;
    return outcome.problem().kind;
}

// A folder bound read-only onto itself; needs root, as the tests run here and in CI.
class ReadOnlyMount
{
public:
    // Two mounts are needed because Linux ignores MS_RDONLY on the call that makes a bind mount;
    // the remount then sets it. Without root nothing is mounted, isReadOnly() stays false and the
    // calling test skips itself.
    explicit ReadOnlyMount(const QString &folder)
        : m_folder(QFile::encodeName(folder))
    {
        if (::geteuid() != 0 || ::mount(m_folder.constData(), m_folder.constData(), nullptr, MS_BIND, nullptr) != 0)
            return;
        // Set before the remount is tried, so that a folder which was bound but could not be made
        // read-only is still unmounted by the destructor.
        m_bound = true;
        m_readOnly = ::mount(nullptr, m_folder.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    }
    ~ReadOnlyMount()
    {
        // MNT_DETACH takes the mount away even while files below it are open, which matters where
        // an archive opened earlier outlives the mount. A plain unmount would fail as busy and
        // leave the folder read-only for the checks that follow.
        if (m_bound)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    // A copy would unmount the same folder a second time, and so could take away a mount that lies
    // beneath this one.
    ReadOnlyMount(const ReadOnlyMount &) = delete;
    ReadOnlyMount &operator=(const ReadOnlyMount &) = delete;
    bool isReadOnly() const { return m_readOnly; }

private:
    QByteArray m_folder;
    bool m_bound = false;
    bool m_readOnly = false;
};

// Keeps the error reports instead of showing them.
class ReportRecorder : public ReportSink
{
public:
    // The sink is one for the whole program, so the recorder puts itself in on construction and
    // takes itself out on destruction. It must therefore outlive the calls whose reports it is to
    // catch.
    ReportRecorder() { errorReport::setSink(this); }
    ~ReportRecorder() override { errorReport::setSink(nullptr); }
    ReportRecorder(const ReportRecorder &) = delete;
    ReportRecorder &operator=(const ReportRecorder &) = delete;
    void report(const QString &text) override
    {
        // The text is stored before the callback runs, so a callback can already see the report
        // that set it off.
        reports << text;
        if (onReport)
            onReport();
    }
    // Does nothing, so a request to end the program does not end the test run.
    void endProgram(const QString &) override {}
    QStringList reports;
    // Runs while the report is "shown".
    std::function<void()> onReport;
};

// The step hooks: one kills this process, one lets a second program act, one records.
Step g_killAt = Step::Prepared;
// SIGKILL cannot be caught: no destructor, rollback or cleanup runs, and the disk keeps what the
// operation had done up to this step. Used in the forked child of runKilled, since it ends
// whichever process calls it.
void killAtStep(Step step)
{
    if (step == g_killAt)
        ::kill(::getpid(), SIGKILL);
}

// The step at which g_act runs. The default, Prepared, comes before the transaction begins, so a
// second program acting there is not held up by a lock of the operation under test.
Step g_actAt = Step::Prepared;
std::function<void()> g_act;
// The action is taken out of g_act before it is called, so it runs once. That matters because the
// action may use an Archive of its own in this same process, whose steps reach this hook too; with
// g_act still set it would call itself again.
void actAtStep(Step step)
{
    if (step == g_actAt && g_act)
        std::exchange(g_act, {})();
}

// Collects the steps in the order they are reported. Tests clear it first and then compare the
// whole list, where an empty list proves that opening an archive went through no changing
// transaction.
QList<Step> g_steps;
void recordStep(Step step)
{
    g_steps << step;
}

// The PDFs the dialogs hand over, outside any archive.
struct Sources
{
    // Becomes the PDF of the scene's filed document. fresh is what the operations under test bring
    // in, and other is what a second program files, so the bytes in a folder show who put them
    // there.
    QString original;
    QString fresh;
    QString other;
};

// What every row starts from: three tags, one filed document, one PDF lying unfiled.
struct Scene
{
    QString data;
    // Bills and Taxes are on the filed document and Spare is on none. Deleting Spare therefore
    // succeeds in an undisturbed scene, while deleting Bills is refused as in use.
    TagId bills = 0;
    TagId taxes = 0;
    TagId spare = 0;
    // Tags and documents draw their numbers from one counter, so after the three tags the document
    // gets number 4.
    DocumentId filed = 0;
    QString unfiled;
};

// Builds the scene by way of the archive's own operations in a fixed order. With the clock fixed,
// two scenes in different folders get the same numbers, names and bytes, which is what lets
// expectedState compare one scene with another.
Scene makeScene(const QString &parent, const Sources &sources)
{
    Scene scene;
    scene.data = QDir(parent).filePath(QStringLiteral("data"));
    // Archive::create refuses a folder that does not exist, so the folder is made first.
    QDir().mkpath(scene.data);
    // This helper returns a value, so QVERIFY, which returns without one, cannot be used here. A
    // scene that cannot be built ends the run, since no result after it would mean anything.
    if (!Archive::create(scene.data, templatePath()))
        qFatal("cannot make an archive in %s", qPrintable(scene.data));
    auto archive = Archive::open(scene.data);
    scene.bills = archive->addTag(QStringLiteral("Bills"))->id;
    scene.taxes = archive->addTag(QStringLiteral("Taxes"))->id;
    scene.spare = archive->addTag(QStringLiteral("Spare"))->id;
    scene.filed = *archive->fileDocument(
        DocumentDraft{QDate(2024, 3, 1), QStringLiteral("Water bill"), {scene.bills, scene.taxes}, sources.original});
    // A month folder other than the 0324 that the filed document goes to. The PDF is written past
    // the archive, so there is no row for it and the check has to offer it as unfiled.
    const QString month = QDir(scene.data).filePath(QStringLiteral("scanned_files/0224"));
    QDir().mkpath(month);
    scene.unfiled = month + QStringLiteral("/scan 7.pdf");
    // verifyInvariants repeats this letter and size to recognise the file as a whole PDF; both
    // places must change together.
    writeFile(scene.unfiled, pdfBytes('u', 1500));
    return scene;
}

enum class Operation { File, Adopt, UpdateKeepingPdf, UpdateWithPdf, Delete, AddTag, RenameTag, DeleteTag };

// The list the data rows are made from. An operation added to the enum is not tested until it
// stands here and in nameOf, run, interfere and, if it writes a PDF, placesFile.
const QList<Operation> operations{Operation::File,          Operation::Adopt,    Operation::UpdateKeepingPdf,
                                  Operation::UpdateWithPdf, Operation::Delete,   Operation::AddTag,
                                  Operation::RenameTag,     Operation::DeleteTag};

// The text labels the data rows and is also part of the key under which expectedState remembers a
// result. Two operations with the same name would share one expected state and be compared with
// the wrong one.
QString nameOf(Operation operation)
{
    switch (operation) {
    case Operation::File:
        return QStringLiteral("file");
    case Operation::Adopt:
        return QStringLiteral("adopt");
    case Operation::UpdateKeepingPdf:
        return QStringLiteral("update");
    case Operation::UpdateWithPdf:
        return QStringLiteral("update with PDF");
    case Operation::Delete:
        return QStringLiteral("delete");
    case Operation::AddTag:
        return QStringLiteral("add tag");
    case Operation::RenameTag:
        return QStringLiteral("rename tag");
    case Operation::DeleteTag:
        return QStringLiteral("delete tag");
    }
    // No enumerator gets here. Leaving out a default case lets the compiler warn when a new
    // operation has no name.
    return {};
}

QString nameOf(Step step)
{
    switch (step) {
    case Step::Prepared:
        return QStringLiteral("prepared");
    case Step::Begun:
        return QStringLiteral("begun");
    case Step::RowsWritten:
        return QStringLiteral("rows written");
    case Step::FilePlaced:
        return QStringLiteral("file placed");
    case Step::Committed:
        return QStringLiteral("committed");
    }
    return {};
}

// Adopting is not among them: the PDF is filed where it already lies, so the operation has no step
// FilePlaced and succeeds even when the PDF folder is read-only.
bool placesFile(Operation operation)
{
    return operation == Operation::File || operation == Operation::UpdateWithPdf;
}

// The steps an operation goes through, in order. A step listed here but not reached makes its row
// fail, because the child of runKilled then runs to its end instead of being killed.
QList<Step> stepsOf(Operation operation)
{
    if (placesFile(operation))
        return {Step::Prepared, Step::Begun, Step::RowsWritten, Step::FilePlaced, Step::Committed};
    return {Step::Prepared, Step::Begun, Step::RowsWritten, Step::Committed};
}

// Performs one operation with fixed arguments on the scene and gives nullopt on success. The same
// call serves the undisturbed run that yields the expected state and the run under a fault, so a
// difference between the two comes from the fault.
std::optional<Kind> run(Archive &archive, Operation operation, const Scene &scene, const Sources &sources)
{
    switch (operation) {
    case Operation::File:
        return kindOf(archive.fileDocument(
            DocumentDraft{QDate(2024, 3, 10), QStringLiteral("Gas bill"), {scene.bills, scene.spare}, sources.fresh}));
    // The draft names no source PDF; the first argument is the file that gets the row.
    case Operation::Adopt:
        return kindOf(archive.adoptPdf(
            scene.unfiled, DocumentDraft{QDate(2024, 2, 5), QStringLiteral("Found scan"), {scene.spare}, {}}));
    // An empty source path in the draft means that the stored PDF is kept and the rows change
    // alone.
    case Operation::UpdateKeepingPdf:
        return kindOf(archive.updateDocument(
            scene.filed, DocumentDraft{QDate(2024, 3, 2), QStringLiteral("Water bill, paid"), {scene.bills}, {}}));
    case Operation::UpdateWithPdf:
        return kindOf(archive.updateDocument(
            scene.filed,
            DocumentDraft{QDate(2024, 3, 2), QStringLiteral("Water bill, paid"), {scene.bills}, sources.fresh}));
    case Operation::Delete:
        return kindOf(archive.deleteDocument(scene.filed));
    // This name and the one the rename uses fold to the same text as the 'ÄRZTE' that interfere
    // inserts, so either operation succeeds undisturbed and meets a duplicate after the
    // interference.
    case Operation::AddTag:
        return kindOf(archive.addTag(QStringLiteral("ärzte")));
    case Operation::RenameTag:
        return kindOf(archive.renameTag(scene.bills, QStringLiteral("Ärzte")));
    case Operation::DeleteTag:
        return kindOf(archive.deleteTag(scene.spare));
    }
    return std::nullopt;
}

// What a second program does while the operation is under way, and what the operation then says.
Kind interfere(Operation operation, const Scene &scene, const Sources &sources)
{
    // Each case takes away, or takes first, exactly what the operation relies on. The kind
    // returned is the refusal that run must give afterwards, so the two functions have to be
    // changed together.
    switch (operation) {
    case Operation::File:
        (void)Archive::open(scene.data)->deleteTag(scene.spare);
        return Kind::NotFound;
    case Operation::Adopt:
        (void)Archive::open(scene.data)
            ->adoptPdf(scene.unfiled, DocumentDraft{QDate(2024, 2, 6), QStringLiteral("Mine"), {scene.bills}, {}});
        return Kind::Duplicate;
    case Operation::UpdateKeepingPdf:
    case Operation::UpdateWithPdf:
    case Operation::Delete:
        (void)Archive::open(scene.data)->deleteDocument(scene.filed);
        return Kind::NotFound;
    case Operation::AddTag:
    case Operation::RenameTag:
        // Written past the archive and without a folded name, as a program that knows nothing of
        // the fold column would do. The operation must still find that its own name, written in
        // other letters, is taken.
        PlainSql(scene.data).exec(QStringLiteral("INSERT INTO tags (link, Description) VALUES (900, 'ÄRZTE')"));
        return Kind::Duplicate;
    // Spare had no document when the operation was prepared and has one when its transaction
    // begins, so the check for use has to be made inside the transaction.
    case Operation::DeleteTag:
        (void)Archive::open(scene.data)
            ->fileDocument(
                DocumentDraft{QDate(2024, 3, 11), QStringLiteral("Spare part"), {scene.spare}, sources.other});
        return Kind::InUse;
    }
    return Kind::Invalid;
}

// What a program's start does: open (rolling back what a killed one left) and clean up.
void settle(const QString &dataFolder)
{
    Archive::open(dataFolder)->removeAbandonedFiles();
}

// A data folder as two texts that can be compared at once. Rows and files are kept apart because a
// killed operation may leave a new PDF without its row.
struct State
{
    QString rows;
    QString files;
};

// Reads the database on a plain connection, not through the archive, so what is compared is what
// is stored. The counter in comp is included: a refused operation must not use up a record number
// either.
State stateOf(const QString &dataFolder)
{
    PlainSql db(dataFolder);
    QStringList rows;
    const auto table = [&](const QString &title, const QString &text) {
        // The title stays even when the table is empty, so a row cannot be taken for one of a
        // neighbouring table.
        rows << title;
        for (const QVariantList &row : db.rows(text)) {
            QStringList values;
            // NULL is written out, so a missing folded name does not look like an empty one.
            for (const QVariant &value : row)
                values << (value.isNull() ? QStringLiteral("NULL") : value.toString());
            rows << values.join(QLatin1Char('|'));
        }
    };
    table(QStringLiteral("comp"), QStringLiteral("SELECT newlink FROM comp"));
    table(QStringLiteral("scans"),
          QStringLiteral("SELECT link, date, description, fname, location FROM scans ORDER BY link"));
    table(QStringLiteral("tags"), QStringLiteral("SELECT link, Description, fold FROM tags ORDER BY link"));
    table(QStringLiteral("tagged"), QStringLiteral("SELECT scan, tag FROM tagged ORDER BY scan, tag"));
    table(QStringLiteral("deleted"),
          QStringLiteral("SELECT location, fname FROM deleted_files ORDER BY location, fname"));
    QStringList files;
    const QString pdfs = QDir(dataFolder).filePath(QStringLiteral("scanned_files"));
    // Hidden files are included so that temporary files with a leading dot would be seen as well.
    QDirIterator it(pdfs, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Paths are relative because each scene lies in another temporary folder. A line reads
        // "0224/scan 7.pdf", a space and 32 hex digits of the content; since names may hold
        // spaces, the last space is the one that separates.
        files << QDir(pdfs).relativeFilePath(path) + QLatin1Char(' ')
                + QString::fromLatin1(QCryptographicHash::hash(readFile(path), QCryptographicHash::Md5).toHex());
    }
    // A directory is listed in no fixed order, so the lines are sorted before they are joined for
    // comparison.
    files.sort();
    return State{rows.join(QLatin1Char('\n')), files.join(QLatin1Char('\n'))};
}

// Covers both forms a temporary name can have: one that carries the host and process of its owner,
// and the plain .part ending that names no owner.
bool isTemporary(const QString &fileName)
{
    return ownerOfStagingName(fileName).has_value() || fileName.endsWith(QLatin1String(".part"));
}

// What must hold of a data folder after anything, once a program has started on it.
void verifyInvariants(const QString &dataFolder, const Sources &sources)
{
    // Must come first: a killed operation may have left a transaction to roll back and files to
    // remove, and the rules below hold only once that is done. Callers that compare states
    // afterwards rely on it too.
    settle(dataFolder);
    QDirIterator it(dataFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QVERIFY2(!isTemporary(it.fileName()), qPrintable(QStringLiteral("left behind: ") + path));
    }

    // The whole contents of the PDFs the scenes and the operations use. A copy cut off half way
    // matches none of them, so finding a document's bytes in this set shows that its PDF is
    // complete.
    QSet<QByteArray> written;
    for (const QString &source : {sources.original, sources.fresh, sources.other})
        written.insert(readFile(source));
    written.insert(pdfBytes('u', 1500));
    auto archive = Archive::open(dataFolder);
    PlainSql db(dataFolder);
    QSet<QString> named;
    for (const QVariantList &row : db.rows(QStringLiteral("SELECT link FROM scans"))) {
        const std::optional<Document> document = archive->document(row.at(0).toInt());
        QVERIFY(document);
        // Asking the archive for the path also checks that it stays inside the data folder; a
        // document whose PDF lies outside would give a problem here.
        const Outcome<QString> path = archive->pdfPath(*document);
        QVERIFY(path);
        QVERIFY2(written.contains(readFile(*path)), qPrintable(QStringLiteral("not a whole PDF: ") + *path));
        named.insert(*path);
    }
    // A row in tagged must name a document and a tag that both exist. Either one missing counts,
    // so a document or tag deleted without its links would show up here.
    QCOMPARE(db.number(QStringLiteral("SELECT count(*) FROM tagged t WHERE NOT EXISTS (SELECT 1 FROM scans s WHERE "
                                      "s.link = t.scan) OR NOT EXISTS (SELECT 1 FROM tags g WHERE g.link = t.tag)")),
             0);
    // The next number must lie above every number in use, including scan numbers in tagged whose
    // document is gone; a new document would otherwise inherit those tags. The coalesce is needed
    // because SQLite's max of several arguments gives NULL as soon as one is NULL, as for an empty
    // table.
    QVERIFY(db.number(QStringLiteral("SELECT newlink FROM comp")) > db.number(
                QStringLiteral("SELECT max(coalesce((SELECT max(link) FROM scans), 0), coalesce((SELECT max(link) "
                               "FROM tags), 0), coalesce((SELECT max(scan) FROM tagged), 0))")));
    // Folded here with Qt and not read from the fold column, so a stale or wrong folded name in
    // the database cannot hide a duplicate.
    QSet<QString> folded;
    for (const Tag &tag : archive->tags()) {
        QVERIFY2(!folded.contains(tag.name.toCaseFolded()), qPrintable(QStringLiteral("twice: ") + tag.name));
        folded.insert(tag.name.toCaseFolded());
    }
    QCOMPARE(db.number(QStringLiteral("SELECT count(*) FROM tags WHERE fold IS NULL")), 0);

    // Every PDF is a document's, remembered as deleted, or offered by the check.
    const ArchiveCheck check = Archive::check(dataFolder);
    // Holds for the callers because none of them removes the PDF of a document that still has its
    // row.
    QVERIFY(check.missingPdfs.isEmpty());
    const QStringList unfiled = check.unfiledPdfs;
    // Entries have the form location/fname, for example 0324/031524102030_4.pdf, and so are looked
    // up by the path relative to scanned_files.
    QSet<QString> deleted;
    for (const QVariantList &row : db.rows(QStringLiteral("SELECT location, fname FROM deleted_files")))
        deleted.insert(row.at(0).toString() + QLatin1Char('/') + row.at(1).toString());
    // Starts from the archive's own idea of the data folder, so the paths have the same form as
    // those from pdfPath and the check; a path spelled differently would not be found in the sets.
    const QString pdfs = QDir(archive->dataFolder()).filePath(QStringLiteral("scanned_files"));
    QDirIterator files(pdfs, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        // A PDF that a killed filing had already placed has no row, so it passes only if the check
        // lists it as unfiled.
        const bool found
            = named.contains(path) || unfiled.contains(path) || deleted.contains(QDir(pdfs).relativeFilePath(path));
        QVERIFY2(found, qPrintable(QStringLiteral("nobody finds ") + path));
    }
}

// The files of `after` with the PDFs `before` held and `after` replaced beside them, as a
// replacement killed before its kept old version went leaves them once a program has started.
QString withOldVersionsKept(const State &before, const State &after)
{
    // An example: before holds 0324/031524102030_4.pdf with the hash of the original and after has
    // the same name with the hash of fresh. The old line is then missing from after, and
    // 0324/031524102030_4_as_it_was.pdf with the old hash is added.
    const QStringList now = after.files.split(QLatin1Char('\n'));
    QStringList files = now;
    for (const QString &line : before.files.split(QLatin1Char('\n'))) {
        // Files that the operation left alone appear in both states. For operations that replace
        // nothing every line is skipped and the result is the files of after.
        if (now.contains(line))
            continue;
        const qsizetype hashAt = line.lastIndexOf(QLatin1Char(' '));
        // QFileInfo serves to take the name apart; the file itself need not exist under this
        // relative path.
        const QFileInfo pdf(line.left(hashAt));
        files << pdf.path() + QLatin1Char('/') + pdf.completeBaseName() + QStringLiteral("_as_it_was.") + pdf.suffix()
                + line.mid(hashAt);
    }
    files.sort();
    return files.join(QLatin1Char('\n'));
}

// What a program killed while replacing a PDF leaves of it beside its kept old version.
enum class LeftAtKill { SameFile, SameBytes, NewPages, Nothing };

// FullDisk has no room from the start, DiskFillsUp loses it at step Prepared. The read-only
// folders differ in whether the database can still be written, and in SecondProgram another
// archive acts at step Prepared.
enum class Fault { Killed, FullDisk, DiskFillsUp, ReadOnlyPdfFolder, ReadOnlyDataFolder, SecondProgram };

// Runs the operation in a child process that kills itself at `step`.
bool runKilled(Operation operation, Step step, const Scene &scene, const Sources &sources)
{
    // The kill has to hit a process of its own. The hook is set after the fork, so this process
    // keeps its own, and the child opens its own archive because a SQLite connection must not be
    // carried across a fork.
    const pid_t child = ::fork();
    if (child == 0) {
        g_killAt = step;
        Archive::setStepHook(killAtStep);
        auto archive = Archive::open(scene.data);
        // The outcome is of no interest: if the step is reached this call does not return. The
        // _exit after it leaves without running destructors, which would otherwise remove the
        // temporary folder this process still uses.
        run(*archive, operation, scene, sources);
        ::_exit(3);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // An exit with 3, a crash or another signal all give false, so a row cannot pass because the
    // operation failed early for a different reason.
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Gives the number of a process that has surely ended. The wait matters: until its parent has
// collected it, an ended child still has its entry in the process table and would count as alive.
// The number stays free until the system hands it out again.
pid_t deadPid()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// Qt can change the time only of an open file. ReadWrite is used because opening with WriteOnly
// alone would empty the file.
void setModified(const QString &path, const QDateTime &when)
{
    QFile file(path);
    file.open(QIODevice::ReadWrite);
    file.setFileTime(when, QFileDevice::FileModificationTime);
}

} // namespace

// Qt Test keeps data columns as QVariant, so a type used with addColumn and QFETCH must be
// declared as a meta type, and that has to be done outside the unnamed namespace.
Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(LeftAtKill)
Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(std::optional<Kind>)

namespace QTest {
// Lets a failed QCOMPARE print the two kinds by name instead of merely saying that they differ.
template <>
char *toString(const std::optional<Kind> &kind)
{
    // Indexed by the value of the enumerator, so the names must stand in the order of
    // Problem::Kind and there must be one for each of its values.
    static const char *const names[] = {"NotFound", "Duplicate", "InUse", "Invalid", "OutsideArchive", "Disk", "Busy",
                                        "Stopped"};
    // Qt Test frees the returned text with delete[], so it has to be a copy made by qstrdup and
    // not the literal itself.
    return qstrdup(kind ? names[static_cast<int>(*kind)] : "no problem");
}
} // namespace QTest

// Qt Test runs the private slots in the order they are declared and calls init and cleanup around
// each data row. A slot with the ending _data supplies the rows of the slot with the same name.
// One object serves the whole run, so its members outlast a row unless init or cleanup replaces
// them.
class tst_Archive : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void operationKeepsInvariants_data();
    void operationKeepsInvariants();
    void filesUpdatesAndDeletes();
    void unfiledPdfAdoptedOrTrashed_data();
    void unfiledPdfAdoptedOrTrashed();
    void createRefusesExistingDatabase();

    void foldedNamesAreOneTag_data();
    void foldedNamesAreOneTag();
    void renameToAnotherTagsNameRefused();
    void plainSqlTagsAreReusedAndMerged();
    void tagsKeptApartByTheirFoldedNamesStayApart();
    void deleteTagRefusals();
    void twoProgramsFileAndAddTagsAtOnce();

    void recordNumberAbovePlainSqlRows();
    void recordNumberFailureKeepsItsLabels();
    void replacementWithoutSecondLinkRefused();
    void heldLockBecomesBusy();
    void readerAtCommitUndoesPlacedFiles();
    void openRefusesWhatIsNoArchive_data();
    void openRefusesWhatIsNoArchive();

    void upgradesOlderArchive();
    void opensWithoutWriteLockWhenCurrent_data();
    void opensWithoutWriteLockWhenCurrent();
    void readOnlyOlderArchiveOpens();

    void pathsStayInsideArchive_data();
    void pathsStayInsideArchive();

    void removesOnlyAbandonedFiles_data();
    void removesOnlyAbandonedFiles();
    void keptOldVersionOfKilledReplacementNeverLost_data();
    void keptOldVersionOfKilledReplacementNeverLost();
    void checkFindsUnfiledAndMissing();
    void checkComparesNamesExactly();
    void checkStoppedAfterItsWaitListsNothing();
    void checkWaitsOutFilingInProgress_data();
    void checkWaitsOutFilingInProgress();

    void workingPdfsNeverShared();
    void workingPdfsOfDeadPrograms_data();
    void workingPdfsOfDeadPrograms();
    void recoveredScansNeverReplaceEachOther();

private:
    Scene scene(const QString &name = QStringLiteral("scene"));
    State expectedState(const QString &key, const std::function<void(const Scene &)> &change);

    // Renewed for each row, so no row sees what another left on disk.
    std::unique_ptr<QTemporaryDir> m_dir;
    Sources m_sources;
    // Outlasts the rows on purpose. The source files are written anew each time but with the same
    // bytes, so a state found for one row holds for later ones.
    QHash<QString, State> m_expected;
};

// Gives each row an empty folder, the fixed clock and the three source PDFs. Their paths change
// with the folder but their bytes do not.
void tst_Archive::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    clock::setFixed(filingTime);
    const QString sources = m_dir->filePath(QStringLiteral("sources"));
    QDir().mkpath(sources);
    m_sources = Sources{sources + QStringLiteral("/original.pdf"), sources + QStringLiteral("/fresh.pdf"),
                        sources + QStringLiteral("/other.pdf")};
    writeFile(m_sources.original, pdfBytes('o', 3000));
    writeFile(m_sources.fresh, pdfBytes('n', 5000));
    writeFile(m_sources.other, pdfBytes('s', 2000));
}

// Undoes what is global to the program, and runs after a failed row too. A hook or fixed clock
// left behind would act on later rows, and g_act may hold references to local variables of the
// test that has just ended.
void tst_Archive::cleanup()
{
    Archive::setStepHook(nullptr);
    g_act = {};
    clock::setFixed({});
    m_dir.reset();
}

Scene tst_Archive::scene(const QString &name)
{
    return makeScene(m_dir->filePath(name), m_sources);
}

// The state of a fresh scene after `change`, settled; kept per key, since every scene is alike.
State tst_Archive::expectedState(const QString &key, const std::function<void(const Scene &)> &change)
{
    if (!m_expected.contains(key)) {
        // The expected state is worked out in a folder of its own that goes at the end of this
        // block, so nothing of it can mix with the folder under test.
        QTemporaryDir dir;
        const Scene fresh = makeScene(dir.path(), m_sources);
        change(fresh);
        // Settled here because the folder under test is settled as well before it is compared; the
        // two would otherwise differ by the cleaning up alone.
        settle(fresh.data);
        m_expected.insert(key, stateOf(fresh.data));
    }
    return m_expected.value(key);
}

// Makes 74 rows. The two operations that place a PDF have five steps to be killed at and the other
// six have four, which gives 34; the five further rows for each of the eight operations add 40.
void tst_Archive::operationKeepsInvariants_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<Step>("step");
    for (const Operation operation : operations) {
        for (const Step step : stepsOf(operation))
            QTest::addRow("%s, killed when %s", qPrintable(nameOf(operation)), qPrintable(nameOf(step)))
                << operation << Fault::Killed << step;
        // The step has a meaning only for a killed operation; in the rows from here on it fills
        // the column.
        QTest::addRow("%s, full disk", qPrintable(nameOf(operation))) << operation << Fault::FullDisk << Step::Prepared;
        QTest::addRow("%s, disk fills up before the transaction", qPrintable(nameOf(operation)))
            << operation << Fault::DiskFillsUp << Step::Prepared;
        QTest::addRow("%s, read-only PDF folder", qPrintable(nameOf(operation)))
            << operation << Fault::ReadOnlyPdfFolder << Step::Prepared;
        QTest::addRow("%s, read-only data folder", qPrintable(nameOf(operation)))
            << operation << Fault::ReadOnlyDataFolder << Step::Prepared;
        QTest::addRow("%s, second program in between", qPrintable(nameOf(operation)))
            << operation << Fault::SecondProgram << Step::Prepared;
    }
}

void tst_Archive::operationKeepsInvariants()
{
    QFETCH(Operation, operation);
    QFETCH(Fault, fault);
    QFETCH(Step, step);
    // The expected states are made first, in temporary folders of their own, so they do not depend
    // on the fault that follows.
    const Sources sources = m_sources;
    const State before = expectedState(QStringLiteral("before"), [](const Scene &) {});
    const State after = expectedState(QStringLiteral("after ") + nameOf(operation), [&](const Scene &s) {
        // Inside the lambda a failed QCOMPARE leaves just the lambda, not the test; the failure is
        // still recorded.
        QCOMPARE(run(*Archive::open(s.data), operation, s, sources), std::nullopt);
    });

    std::optional<test::SmallDisk> disk;
    // The disk is declared before the scene and the archives so that it outlives them, and it is
    // mounted for these two faults alone.
    if (fault == Fault::FullDisk || fault == Fault::DiskFillsUp) {
        disk.emplace(1024);
        if (!disk->isMounted())
            QSKIP("a small disk needs root");
    }
    // The scene is built while the disk still has room. What is tested is the operation, not the
    // making of an archive.
    const Scene s = makeScene(disk ? disk->path() : m_dir->filePath(QStringLiteral("scene")), sources);

    State expected = before;
    switch (fault) {
    case Fault::Killed: {
        // An update with a new PDF killed at FilePlaced shows why rows and files are judged apart:
        // the rows are those from before, while the folder holds the new PDF and the old version
        // beside it. Killed at RowsWritten, both are as before.
        QVERIFY2(runKilled(operation, step, s, sources), "the operation did not reach its step");
        // The rows commit at once or not at all; only a PDF placed for the commit may stay without them.
        expected.rows = step == Step::Committed ? after.rows : before.rows;
        // A replaced PDF's old version is kept beside the new one: only the user can tell which is right.
        expected.files = step == Step::FilePlaced || step == Step::Committed ? withOldVersionsKept(before, after)
                                                                             : before.files;
        break;
    }
    case Fault::FullDisk:
    case Fault::DiskFillsUp: {
        // Opened while there is room, so a refusal comes from the operation and not from opening.
        auto archive = Archive::open(s.data);
        const StepHook hook(actAtStep);
        test::SmallDisk &small = *disk;
        g_act = [&small] { small.fill(); };
        // For a disk that is full from the start the action is run at once and taken out, so the
        // hook finds nothing left to do. In the other row it stays and fills the disk at step
        // Prepared.
        if (fault == Fault::FullDisk)
            std::exchange(g_act, {})();
        QCOMPARE(run(*archive, operation, s, sources), std::optional<Kind>(Kind::Disk));
        // The checks after the switch open the archive and clean up again, so the disk gets its
        // room back before them.
        disk->unfill();
        break;
    }
    case Fault::ReadOnlyPdfFolder: {
        auto archive = Archive::open(s.data);
        // Lives until the end of this block, so the folder can be written again when
        // verifyInvariants cleans up. The archive is opened before it and does not need to write
        // to this folder for that.
        const ReadOnlyMount mount(QDir(s.data).filePath(QStringLiteral("scanned_files")));
        if (!mount.isReadOnly())
            QSKIP("binding a folder read-only needs root");
        // Only what writes a PDF needs its folder.
        const std::optional<Kind> result = run(*archive, operation, s, sources);
        // Filing and replacing must fail and leave the scene as it was. The other operations,
        // adopting included, change rows alone, so they must succeed and lead to the state of an
        // undisturbed run.
        if (placesFile(operation)) {
            QCOMPARE(result, std::optional<Kind>(Kind::Disk));
        } else {
            QCOMPARE(result, std::nullopt);
            expected = after;
        }
        break;
    }
    case Fault::ReadOnlyDataFolder: {
        // Mounted before the archive is opened: opening must work on a folder that cannot be
        // written, and the refusal must come from the operation itself.
        const ReadOnlyMount mount(s.data);
        if (!mount.isReadOnly())
            QSKIP("binding a folder read-only needs root");
        auto archive = Archive::open(s.data);
        QCOMPARE(run(*archive, operation, s, sources), std::optional<Kind>(Kind::Disk));
        break;
    }
    case Fault::SecondProgram: {
        Kind refusal = Kind::Invalid;
        // The operation is to be refused, so what should remain is a scene in which the second
        // program alone has acted. It is built in another folder with the same numbers and names.
        expected = expectedState(QStringLiteral("interfered ") + nameOf(operation),
                                 [&](const Scene &fresh) { refusal = interfere(operation, fresh, sources); });
        auto archive = Archive::open(s.data);
        const StepHook hook(actAtStep);
        // Runs when the operation is prepared but its transaction has not begun, so what was
        // looked up beforehand is out of date by then. refusal already has its value from the
        // scene above, so it does not matter which argument of the QCOMPARE is evaluated first.
        g_act = [&] { refusal = interfere(operation, s, sources); };
        QCOMPARE(run(*archive, operation, s, sources), std::optional<Kind>(refusal));
        break;
    }
    }

    // Comes before the states are compared, because it also rolls back and cleans up what the
    // fault left behind.
    verifyInvariants(s.data, sources);
    // A failed check leaves just the helper it stands in, so the test has to ask for itself
    // whether it should go on.
    if (QTest::currentTestFailed())
        return;
    const State now = stateOf(s.data);
    QCOMPARE(now.rows, expected.rows);
    QCOMPARE(now.files, expected.files);
}

void tst_Archive::filesUpdatesAndDeletes()
{
    const Scene s = scene();
    auto archive = Archive::open(s.data);
    const std::optional<Document> filed = archive->document(s.filed);
    QVERIFY(filed);
    // The name is made from the time of filing and the record number, not from the date on the
    // document: that is 1 March, while the name says 0315.
    QCOMPARE(filed->fileName, QStringLiteral("031524102030_%1.pdf").arg(s.filed));
    QCOMPARE(filed->folder, QStringLiteral("0324"));
    QCOMPARE(filed->date, QDate(2024, 3, 1));
    QCOMPARE(filed->description, QStringLiteral("Water bill"));
    // The tags come back in the order the draft gave them.
    QCOMPARE(archive->tagsOf(s.filed), (QList<TagId>{s.bills, s.taxes}));
    const Outcome<QString> path = archive->pdfPath(*filed);
    QVERIFY(path);
    QCOMPARE(*path, QDir(archive->dataFolder()).filePath(QStringLiteral("scanned_files/0324/") + filed->fileName));
    QCOMPARE(readFile(*path), readFile(m_sources.original));

    // Changes text, date, tags and PDF at once. Spare is given twice in the draft; the tags read
    // back below show it stored once, at its first place.
    QVERIFY(archive->updateDocument(
        s.filed,
        DocumentDraft{QDate(2023, 12, 24), QStringLiteral("Gift"), {s.spare, s.bills, s.spare}, m_sources.fresh}));
    const std::optional<Document> changed = archive->document(s.filed);
    QCOMPARE(changed->description, QStringLiteral("Gift"));
    QCOMPARE(changed->date, QDate(2023, 12, 24));
    QCOMPARE(changed->folder, QStringLiteral("0324")); // the PDF stays where it lies
    QCOMPARE(archive->tagsOf(s.filed), (QList<TagId>{s.spare, s.bills}));
    // Read through the path found before the update: the new pages have taken the place of the old
    // ones under the same name.
    QCOMPARE(readFile(*path), readFile(m_sources.fresh));
    // The date was moved to 24 December 2023, so the range in that month finds the document and
    // the whole of 2024 does not. The search must go by the changed date.
    QCOMPARE(archive->search({s.spare}, DateRange{QDate(2023, 12, 1), QDate(2023, 12, 31)}).size(), std::size_t(1));
    QCOMPARE(archive->search({s.spare}, DateRange{QDate(2024, 1, 1), QDate(2024, 12, 31)}).size(), std::size_t(0));
    // With no tags given the search finds nothing, rather than the whole archive.
    QCOMPARE(archive->search({}, std::nullopt).size(), std::size_t(0));

    QVERIFY(archive->deleteDocument(s.filed));
    QVERIFY(!archive->document(s.filed));
    QVERIFY(archive->search({s.spare, s.bills}, std::nullopt).empty());
    QVERIFY(QFileInfo::exists(*path)); // the PDF stays on disk
    // A deleted document's PDF is remembered in deleted_files. The check would otherwise offer it
    // at once as an unfiled one.
    QVERIFY(!Archive::check(s.data).unfiledPdfs.contains(*path));
    // The second delete finds no record. It must say so with the number, not report success for a
    // document that is already gone.
    const Outcome<void> again = archive->deleteDocument(s.filed);
    QCOMPARE(kindOf(again), std::optional<Kind>(Kind::NotFound));
    QVERIFY(again.problem().message.contains(QString::number(s.filed)));

    // Three refused filings follow: without a tag, with a source PDF that does not exist, and with
    // a tag number that no tag has. The invariants are checked after them, so none may leave a
    // file or a row.
    const Outcome<DocumentId> withoutTags
        = archive->fileDocument(DocumentDraft{QDate(2024, 3, 1), QStringLiteral("x"), {}, m_sources.fresh});
    QCOMPARE(withoutTags.problem().message, QStringLiteral("You need to assign at least 1 tag."));
    QCOMPARE(kindOf(archive->fileDocument(DocumentDraft{
                 QDate(2024, 3, 1), QStringLiteral("x"), {s.bills}, m_dir->filePath(QStringLiteral("none.pdf"))})),
             std::optional<Kind>(Kind::Invalid));
    QCOMPARE(
        kindOf(archive->fileDocument(DocumentDraft{QDate(2024, 3, 1), QStringLiteral("x"), {4711}, m_sources.fresh})),
        std::optional<Kind>(Kind::NotFound));
    verifyInvariants(s.data, m_sources);
}

// Six rows for adopting, the same six for the trash, and one more where the trash cannot be made:
// 13 in all. Both operations have to refuse the same files for the same reasons.
void tst_Archive::unfiledPdfAdoptedOrTrashed_data()
{
    QTest::addColumn<bool>("trash"); // moved to the trash instead of filed
    QTest::addColumn<QString>("relative");
    QTest::addColumn<std::optional<Kind>>("expected");
    for (const bool trash : {false, true}) {
        const char *operation = trash ? "trash" : "adopt";
        // The reference that addRow returns already has the first column filled in, so each row
        // adds the path and the expected kind.
        const auto row = [&](const char *name) -> QTestData & { return QTest::addRow("%s: %s", operation, name) << trash; };
        row("an unfiled PDF") << "scanned_files/0224/scan 7.pdf" << std::optional<Kind>();
        // The number 4 in this name is that of the scene's document; the test checks it, so a
        // change to makeScene is noticed here and does not turn into a puzzling refusal.
        row("a document's PDF") << "scanned_files/0324/031524102030_4.pdf" << std::optional<Kind>(Kind::Duplicate);
        row("not in a month folder") << "scanned_files/loose.pdf" << std::optional<Kind>(Kind::Invalid);
        row("a temporary file") << "scanned_files/0224/x.pdf~host~12.part" << std::optional<Kind>(Kind::Invalid);
        row("missing") << "scanned_files/0224/gone.pdf" << std::optional<Kind>(Kind::Invalid);
        row("outside") << "../outside.pdf" << std::optional<Kind>(Kind::OutsideArchive);
    }
    // No trash can be made where a file stands in its place.
    QTest::newRow("trash: no trash") << true << "scanned_files/0224/scan 7.pdf" << std::optional<Kind>(Kind::Disk);
}

void tst_Archive::unfiledPdfAdoptedOrTrashed()
{
    QFETCH(bool, trash);
    QFETCH(QString, relative);
    QFETCH(std::optional<Kind>, expected);
    const Scene s = scene();
    for (const QString &other :
         {QStringLiteral("scanned_files/loose.pdf"), QStringLiteral("scanned_files/0224/x.pdf~host~12.part"),
          QStringLiteral("../outside.pdf")})
        writeFile(QDir(s.data).filePath(other), pdfBytes('x', 10));
    auto archive = Archive::open(s.data);
    QCOMPARE(s.filed, 4);
    const QString pdf = QDir(s.data).filePath(relative);
    // Kept for the comparison after the move. In the row whose file is missing it is empty, which
    // the check for existence below relies on.
    const QByteArray bytes = readFile(pdf);
    if (trash) {
        // The user's trash, in a data home of the test's own.
        const QString dataHome = m_dir->filePath(QStringLiteral("xdg"));
        QVERIFY(QDir().mkpath(dataHome));
        if (expected == Kind::Disk)
            QVERIFY(writeFile(dataHome + QStringLiteral("/Trash"), "not a folder"));
        // The changed home lasts for this one call: the lambda ends it before the results are
        // checked.
        const Outcome<QString> trashed = [&] {
            const test::TrashHome home(m_dir->path(), dataHome);
            return archive->moveUnfiledPdfToTrash(pdf);
        }();
        QCOMPARE(kindOf(trashed), expected);
        // The PDF must be gone exactly when the move succeeded. After a refusal it still lies
        // there, except in the row where there was none to begin with.
        QCOMPARE(QFileInfo::exists(pdf), !trashed && !bytes.isEmpty());
        if (QFileInfo::exists(pdf))
            QCOMPARE(readFile(pdf), bytes);
        if (trashed) {
            // The files folder inside Trash is where the desktop trash standard keeps the files
            // themselves.
            QCOMPARE(QFileInfo(*trashed).absolutePath(), dataHome + QStringLiteral("/Trash/files"));
            QCOMPARE(readFile(*trashed), bytes);
            QVERIFY(Archive::check(s.data).unfiledPdfs.isEmpty());
        }
        return;
    }
    const Outcome<DocumentId> adopted = archive->adoptPdf(
        pdf, DocumentDraft{QDate(2024, 2, 5), QStringLiteral("Found"), {s.spare}, {}});
    QCOMPARE(kindOf(adopted), expected);
    // For a refused adoption the kind is the whole result; there is no document to look at.
    if (!adopted)
        return;
    const std::optional<Document> document = archive->document(*adopted);
    // An adopted PDF keeps its folder and its name. It is not renamed to the pattern of time and
    // number that filing uses.
    QCOMPARE(document->folder, QStringLiteral("0224"));
    QCOMPARE(document->fileName, QStringLiteral("scan 7.pdf"));
    QVERIFY(Archive::check(s.data).unfiledPdfs.isEmpty());
}

void tst_Archive::createRefusesExistingDatabase()
{
    const Scene s = scene();
    // The whole database file is read before and after, so a refusal that had already changed a
    // byte of it would be noticed.
    const QByteArray stored = readFile(QDir(s.data).filePath(QStringLiteral("db.mdb")));
    QCOMPARE(kindOf(Archive::create(s.data, templatePath())), std::optional<Kind>(Kind::Invalid));
    QCOMPARE(readFile(QDir(s.data).filePath(QStringLiteral("db.mdb"))), stored);
    const QString empty = m_dir->filePath(QStringLiteral("empty"));
    QDir().mkpath(empty);
    QCOMPARE(kindOf(Archive::create(empty, m_dir->filePath(QStringLiteral("no template.mdb")))),
             std::optional<Kind>(Kind::Disk));
    // A template that cannot be read must not leave an empty database or a temporary file. The
    // next attempt would otherwise meet a folder that seems to hold an archive.
    QCOMPARE(QDir(empty).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(kindOf(Archive::create(m_dir->filePath(QStringLiteral("nowhere")), templatePath())),
             std::optional<Kind>(Kind::Invalid));
}

// Pairs of spellings that must count as one name. Folding of ASCII letters alone, as SQLite's
// NOCASE does it, would pass the first row and fail the others.
void tst_Archive::foldedNamesAreOneTag_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::newRow("ASCII") << "Invoices"
                           << "INVOICES";
    QTest::newRow("umlaut") << "Ärzte"
                            << "ärzte";
    QTest::newRow("Greek") << "Σοφία"
                           << "ΣΟΦΊΑ";
    // The typed name is a plain A followed by the combining mark U+0308. It looks like Ä but
    // consists of other characters, so changing the case is not enough to make the two equal.
    QTest::newRow("decomposed umlaut") << "Ärzte" << QStringLiteral("A\u0308RZTE");
    QTest::newRow("Cyrillic") << "Налоги"
                              << "НАЛОГИ";
}

void tst_Archive::foldedNamesAreOneTag()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    const Scene s = scene();
    auto archive = Archive::open(s.data);
    const Outcome<Tag> first = archive->addTag(stored);
    QVERIFY(first);
    const Outcome<Tag> again = archive->addTag(typed);
    QCOMPARE(kindOf(again), std::optional<Kind>(Kind::Duplicate));
    // The message repeats the name as it was typed now, not as it is stored.
    QCOMPARE(again.problem().message,
             QStringLiteral("Another record called ") + typed + QStringLiteral(" already on file. Cannot create."));
    // What addTag refuses as a duplicate, findOrAddTag answers with the stored tag, keeping its
    // number and its original spelling.
    const Outcome<Tag> found = archive->findOrAddTag(typed);
    QVERIFY(found);
    QCOMPARE(*found, *first);
    QCOMPARE(kindOf(archive->renameTag(s.bills, typed)), std::optional<Kind>(Kind::Duplicate));
    // Three tags of the scene and the first one added here; the refused attempts have added none.
    QCOMPARE(archive->tags().size(), 4);
}

void tst_Archive::renameToAnotherTagsNameRefused()
{
    const Scene s = scene();
    auto archive = Archive::open(s.data);
    QList<DocumentId> documents;
    // Two documents go to Spare and three to Taxes. Together with the scene's own, Taxes then has
    // four, which the search at the end counts.
    for (int i = 0; i < 5; ++i)
        documents << *archive->fileDocument(DocumentDraft{
            QDate(2024, 1, 1 + i), QStringLiteral("d%1").arg(i), {i < 2 ? s.spare : s.taxes}, m_sources.other});
    // Taking the name of another tag is refused and must not merge the two, as their documents
    // could not be told apart afterwards.
    const Outcome<void> renamed = archive->renameTag(s.spare, QStringLiteral("TAXES"));
    QCOMPARE(kindOf(renamed), std::optional<Kind>(Kind::Duplicate));
    QCOMPARE(renamed.problem().message, QStringLiteral("Another record called TAXES already on file. Cannot create."));
    QCOMPARE(archive->tag(s.spare)->name, QStringLiteral("Spare"));
    QVERIFY(archive->renameTag(s.spare, QStringLiteral("SPARE"))); // its own name in other letters
    QCOMPARE(archive->tag(s.spare)->name, QStringLiteral("SPARE"));
    QVERIFY(archive->renameTag(s.spare, QStringLiteral("Spares")));
    QCOMPARE(kindOf(archive->addTag(QStringLiteral("spare"))), std::nullopt); // the old name is free again
    // Nobody has this number, so the refusal names the record and not the new name.
    const Outcome<void> gone = archive->renameTag(4711, QStringLiteral("Nothing"));
    QCOMPARE(gone.problem().message, QStringLiteral("Cannot find record: 4711"));
    QCOMPARE(kindOf(archive->renameTag(s.spare, QStringLiteral("  "))), std::optional<Kind>(Kind::Invalid));
    // Still three and one: the documents of Spare have not come over through the refused rename.
    QCOMPARE(archive->search({s.taxes}, std::nullopt).size(), std::size_t(4));
    verifyInvariants(s.data, m_sources);
}

void tst_Archive::plainSqlTagsAreReusedAndMerged()
{
    const Scene s = scene();
    auto archive = Archive::open(s.data);
    {
        PlainSql other(s.data);
        // Written without a folded name, so a lookup by the fold column alone would miss it. The
        // archive has to notice such rows before it compares names.
        QVERIFY(other.exec(QStringLiteral("INSERT INTO tags (link, Description) VALUES (50, 'ärzte')")));
        // A second "Taxes" and a renamed tag, neither with its folded name; a document carries both.
        QVERIFY(other.exec(QStringLiteral("INSERT INTO tags (link, Description) VALUES (51, 'TAXES')")));
        // The folded name of this tag still belongs to its old name after the update. The archive
        // must go by Receipts, which frees the name Spare.
        QVERIFY(other.exec(QStringLiteral("UPDATE tags SET Description = 'Receipts' WHERE link = ?"), {s.spare}));
        QVERIFY(other.exec(
            QStringLiteral("INSERT INTO scans (link, description, date, fname, location) VALUES (52, 'p', 45000, "
                           "'031524102030_4.pdf', '0324')")));
        // Document 52 gets the duplicate 51 and also the real Taxes; the scene's document, which
        // already has Taxes, gets 51 as well. Merging must therefore leave one link where it finds
        // two.
        QVERIFY(other.exec(QStringLiteral("INSERT INTO tagged (scan, tag) VALUES (52, 51), (52, ?), (?, 51)"),
                           {s.taxes, s.filed}));
    }
    // This call brings the plain rows into order as well as finding the name. It yields tag 50
    // with its stored spelling, and the duplicate 51 is merged into Taxes.
    const Outcome<Tag> doctors = archive->findOrAddTag(QStringLiteral("Ärzte"));
    QCOMPARE(doctors->id, 50);
    QCOMPARE(doctors->name, QStringLiteral("ärzte"));
    QVERIFY(!archive->tag(51));
    QCOMPARE(archive->tagsOf(52), QList<TagId>{s.taxes});
    QCOMPARE(archive->tagsOf(s.filed), (QList<TagId>{s.bills, s.taxes}));
    QCOMPARE(kindOf(archive->addTag(QStringLiteral("RECEIPTS"))), std::optional<Kind>(Kind::Duplicate));
    // The name is free since the plain rename, so a new tag is made and Spare's old number is not
    // given back.
    QVERIFY(archive->findOrAddTag(QStringLiteral("spare"))->id != s.spare);
    PlainSql db(s.data);
    // Counted in the table itself, so a doubled link that tagsOf might pass over would still be
    // seen.
    QCOMPARE(db.number(QStringLiteral("SELECT count(*) FROM tagged WHERE scan = 52")), 1);
}

void tst_Archive::tagsKeptApartByTheirFoldedNamesStayApart()
{
    const Scene s = scene();
    {
        // The folding of the decomposed "İ" keeps its dot: Turkish "KİR" and "KIR" are two tags,
        // each on a document.
        PlainSql other(s.data);
        QVERIFY(other.exec(QStringLiteral("INSERT INTO tags (link, Description, fold) VALUES (60, ?, ?), (61, ?, ?)"),
                           {QStringLiteral("K\u0130R"), QStringLiteral("ki\u0307r"), QStringLiteral("KIR"),
                            QStringLiteral("kir")}));
        QVERIFY(other.exec(QStringLiteral("INSERT INTO tagged (scan, tag) VALUES (?, 61)"), {s.filed}));
    }
    // Opened again, and again: nothing merges them.
    for (int opening = 0; opening < 2; ++opening) {
        // The archive is closed at the end of each pass and opened afresh, so whatever opening
        // does to the tags is done twice.
        auto archive = Archive::open(s.data);
        QCOMPARE(archive->tag(60)->name, QStringLiteral("K\u0130R"));
        QCOMPARE(archive->tagsOf(s.filed), (QList<TagId>{s.bills, s.taxes, 61}));
        // Both names are typed in small letters, and each must lead to its own tag. The dot that
        // the folding keeps is the one thing that tells them apart.
        QCOMPARE(archive->findOrAddTag(QStringLiteral("kir"))->id, 61);
        QCOMPARE(archive->findOrAddTag(QStringLiteral("k\u0130r"))->id, 60);
    }
    verifyInvariants(s.data, m_sources);
}

void tst_Archive::deleteTagRefusals()
{
    const Scene s = scene();
    auto archive = Archive::open(s.data);
    const Outcome<void> used = archive->deleteTag(s.bills);
    QCOMPARE(kindOf(used), std::optional<Kind>(Kind::InUse));
    QCOMPARE(used.problem().message, QStringLiteral("There are documents linked to this tag. Cannot delete."));
    QCOMPARE(archive->deleteTag(4711).problem().message, QStringLiteral("Cannot find record: 4711"));
    // Rows of documents that are gone do not keep a tag alive.
    PlainSql(s.data).exec(QStringLiteral("INSERT INTO tagged (scan, tag) VALUES (999, ?)"), {s.spare});
    // The link added above belongs to document 999, which does not exist. A test for use that
    // looked at tagged alone would refuse here.
    QVERIFY(archive->deleteTag(s.spare));
    QVERIFY(!archive->tag(s.spare));
    // Deleting the document takes its links along, so Bills, refused at the start, can now be
    // deleted.
    QVERIFY(archive->deleteDocument(s.filed));
    QVERIFY(archive->deleteTag(s.bills));
    verifyInvariants(s.data, m_sources);
}

void tst_Archive::twoProgramsFileAndAddTagsAtOnce()
{
    const Scene s = scene();
    constexpr int perProgram = 12;
    // A pipe as a starting signal: both children wait in read until the parent has started them
    // both, so that their writing overlaps as much as possible.
    int start[2];
    QVERIFY(::pipe(start) == 0);
    QList<pid_t> children;
    for (int program = 0; program < 2; ++program) {
        // The fork comes before any archive is opened in this test, so each child has a connection
        // of its own, as two programs would.
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(start[1]);
            char go = 0;
            // One byte lets one child go. The writing end was closed in the child first; held open
            // there, it would keep read waiting even after the parent had gone. Exit code 2 means
            // no signal came, 1 that an operation failed.
            if (::read(start[0], &go, 1) != 1)
                ::_exit(2);
            auto archive = Archive::open(s.data);
            // Two of the three names are shared but written in other letters, so the programs race
            // to create the same tag. The third belongs to each program alone.
            const QStringList names = program == 0
                ? QStringList{QStringLiteral("Shared"), QStringLiteral("Ärzte"), QStringLiteral("Mine 0")}
                : QStringList{QStringLiteral("SHARED"), QStringLiteral("ÄRZTE"), QStringLiteral("Mine 1")};
            for (int i = 0; i < perProgram; ++i) {
                const Outcome<Tag> tag = archive->findOrAddTag(names.at(i % names.size()));
                if (!tag
                    || !archive->fileDocument(DocumentDraft{QDate(2024, 3, 1 + i),
                                                            QStringLiteral("p%1 %2").arg(program).arg(i),
                                                            {tag->id, s.bills},
                                                            m_sources.other}))
                    ::_exit(1);
            }
            ::_exit(0);
        }
        children << child;
    }
    ::close(start[0]);
    // Two bytes for the two children. A single one would leave the other child waiting until the
    // pipe is closed, and it would then exit with 2.
    QCOMPARE(::write(start[1], "gg", 2), ssize_t(2));
    ::close(start[1]);
    for (const pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }
    verifyInvariants(s.data, m_sources);
    PlainSql db(s.data);
    // The scene's one document and twelve from each program make 25; a number given out twice
    // would have cost a filing.
    QCOMPARE(db.number(QStringLiteral("SELECT count(*) FROM scans")), 1 + 2 * perProgram);
    // Tags and documents share one counter, so no number may appear in both tables.
    QCOMPARE(db.number(QStringLiteral("SELECT count(*) FROM scans s JOIN tags t ON t.link = s.link")), 0);
    QStringList names;
    for (const Tag &tag : Archive::open(s.data)->tags())
        names << tag.name.toCaseFolded();
    names.sort();
    // Three tags of the scene, two shared ones and one from each program: seven. They are compared
    // folded because it depends on the race whose spelling was stored.
    QCOMPARE(names,
             (QStringList{QStringLiteral("bills"), QStringLiteral("mine 0"), QStringLiteral("mine 1"),
                          QStringLiteral("shared"), QStringLiteral("spare"), QStringLiteral("taxes"),
                          QStringLiteral("ärzte")}));
}

void tst_Archive::recordNumberAbovePlainSqlRows()
{
    const Scene s = scene();
    auto archive = Archive::open(s.data);
    // With the counter at c the plain rows below use c for a document, c + 5 for a tag and c + 9
    // for a link to no document. The next number must be c + 10, above them all.
    const qint64 counter = PlainSql(s.data).number(QStringLiteral("SELECT newlink FROM comp"));
    {
        PlainSql other(s.data);
        QVERIFY(other.exec(
            QStringLiteral("INSERT INTO scans (link, description, date, fname, location) VALUES (?, 'by hand', 45000, "
                           "'hand.pdf', '0324')"),
            {counter}));
        QVERIFY(
            other.exec(QStringLiteral("INSERT INTO tags (link, Description) VALUES (?, 'By hand')"), {counter + 5}));
        // There is no document with this number. If a new one were given it, the document would
        // turn up with a tag that nobody put on it.
        QVERIFY(other.exec(QStringLiteral("INSERT INTO tagged (scan, tag) VALUES (?, ?)"), {counter + 9, s.bills}));
    }
    const Outcome<DocumentId> filed
        = archive->fileDocument(DocumentDraft{QDate(2024, 3, 3), QStringLiteral("New"), {s.bills}, m_sources.fresh});
    QVERIFY(filed);
    QCOMPARE(*filed, counter + 10);
    QCOMPARE(archive->tagsOf(*filed), QList<TagId>{s.bills}); // nothing inherited from the stray row
    // The counter has moved on with the filing, so the tag gets the following number, from the
    // same sequence.
    QCOMPARE(archive->addTag(QStringLiteral("Next"))->id, counter + 11);
}

void tst_Archive::recordNumberFailureKeepsItsLabels()
{
    const Scene s = scene();
    auto archive = Archive::open(s.data);
    // Without its one row the counter table can give no number. The archive still opened normally,
    // so the failure comes up inside each operation that needs one.
    PlainSql(s.data).exec(QStringLiteral("DELETE FROM comp"));
    ReportRecorder recorder;
    // While the report waits for the user, another program can write.
    QList<bool> lockFree;
    // Runs on a second connection while the report is being made. BEGIN IMMEDIATE asks for the
    // write lock and a timeout of 0 makes it give up at once, so true means that the failed
    // operation had already let go of its transaction.
    recorder.onReport = [&] {
        PlainSql other(s.data);
        lockFree << (other.exec(QStringLiteral("PRAGMA busy_timeout = 0"))
                     && other.exec(QStringLiteral("BEGIN IMMEDIATE")) && other.exec(QStringLiteral("ROLLBACK")));
    };
    // A broken database is reported and thrown as a Failure; the Problem in an outcome is for
    // refusals that the user can do something about.
    QVERIFY_THROWS_EXCEPTION(Failure,
                             (void)archive->fileDocument(
                                 DocumentDraft{QDate(2024, 3, 3), QStringLiteral("New"), {s.bills}, m_sources.fresh}));
    QCOMPARE(recorder.reports.size(), 1);
    // The labels in the report are fixed texts that must stay as they are, whichever operation
    // asked for the number.
    QVERIFY(recorder.reports.first().contains(QStringLiteral("Module: Utilities\r\nProcedure: getNewLink\r\n")));
    QVERIFY(recorder.reports.first().endsWith(QStringLiteral("No current record. (3021)")));
    // The scene's PDF alone: the failed filing has left no file of its own in the month folder.
    QCOMPARE(QDir(QDir(s.data).filePath(QStringLiteral("scanned_files/0324"))).entryList(QDir::Files).size(), 1);
    QCOMPARE(PlainSql(s.data).number(QStringLiteral("SELECT count(*) FROM scans")), 1);

    QVERIFY_THROWS_EXCEPTION(Failure, (void)archive->addTag(QStringLiteral("Later")));
    QVERIFY_THROWS_EXCEPTION(Failure, (void)archive->adoptPdf(s.unfiled, DocumentDraft{QDate(2024, 2, 3),
                                                                                        QStringLiteral("Adopted"),
                                                                                        {s.bills}, {}}));
    // One report for each failed operation and no more, although the failure passes through
    // several callers on its way out.
    QCOMPARE(recorder.reports.size(), 3);
    QVERIFY(recorder.reports.at(1).contains(QStringLiteral("Module: Utilities\r\nProcedure: getNewLink\r\n")));
    QVERIFY(recorder.reports.at(2).contains(QStringLiteral("Module: Utilities\r\nProcedure: getNewLink\r\n")));
    QCOMPARE(lockFree, (QList<bool>{true, true, true}));
    // The three tags of the scene; the one called Later was not stored.
    QCOMPARE(PlainSql(s.data).number(QStringLiteral("SELECT count(*) FROM tags")), 3);
}

void tst_Archive::replacementWithoutSecondLinkRefused()
{
    // A folder where the second link of the stored PDF would go stands for a file system
    // without hard links; a reader then keeps the commit from going through.
    const Scene s = scene();
    auto archive = Archive::open(s.data);
    // Waits 20 milliseconds for a lock instead of the archive's usual time, so the attempts below
    // give up quickly.
    archive->database().execute(QStringLiteral("PRAGMA busy_timeout = 20"), {});
    const QString stored = *archive->pdfPath(*archive->document(s.filed));
    const QFileInfo info(stored);
    // The folder has the very name under which this process would keep the old version, so making
    // the second link must fail.
    QVERIFY(QDir().mkdir(info.dir().filePath(stagingName(info.fileName() + QStringLiteral(".old")))));
    const State before = stateOf(s.data);
    {
        PlainSql reader(s.data);
        QVERIFY(reader.exec(QStringLiteral("BEGIN")));
        // BEGIN by itself takes no lock in SQLite; the first read does. Without this query the
        // reader would hold nothing that could stop a commit.
        QCOMPARE(reader.number(QStringLiteral("SELECT count(*) FROM scans")), qint64(1));
        // The kind must be Disk and not Busy: the operation has to stop before the swap, since
        // without the second link it could not put the old pages back when the commit fails.
        QCOMPARE(kindOf(archive->updateDocument(
                     s.filed, DocumentDraft{QDate(2024, 3, 3), QStringLiteral("New"), {s.spare}, m_sources.fresh})),
                 std::optional<Kind>(Kind::Disk));
        QVERIFY(reader.exec(QStringLiteral("ROLLBACK")));
    }
    // The stored PDF must still have the original bytes. Had the swap gone ahead and the commit
    // then failed, the old pages would be lost.
    QCOMPARE(readFile(stored), readFile(m_sources.original));
    QCOMPARE(stateOf(s.data).rows, before.rows);
    QCOMPARE(archive->document(s.filed)->description, QStringLiteral("Water bill"));
}

void tst_Archive::heldLockBecomesBusy()
{
    const Scene s = scene();
    auto archive = Archive::open(s.data);
    archive->database().execute(QStringLiteral("PRAGMA busy_timeout = 20"), {});
    const QString month = QDir(s.data).filePath(QStringLiteral("scanned_files/0324"));
    {
        PlainSql other(s.data);
        // Takes the write lock at once, and SQLite grants it to one connection at a time. The
        // archive can still read, but it cannot begin a transaction that writes.
        QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
        const Outcome<Tag> tag = archive->addTag(QStringLiteral("Later"));
        QCOMPARE(kindOf(tag), std::optional<Kind>(Kind::Busy));
        QVERIFY(!tag.problem().message.isEmpty());
        QCOMPARE(kindOf(archive->fileDocument(
                     DocumentDraft{QDate(2024, 3, 3), QStringLiteral("New"), {s.bills}, m_sources.fresh})),
                 std::optional<Kind>(Kind::Busy));
        // Just the scene's PDF, hidden files counted: the copy prepared for the refused filing has
        // been removed again.
        QCOMPARE(QDir(month).entryList(QDir::Files | QDir::Hidden).size(), 1);
        QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
    }
    // The refusal must leave the archive itself usable, so the same call succeeds as soon as the
    // lock is gone.
    QVERIFY(archive->addTag(QStringLiteral("Later")));
}

void tst_Archive::readerAtCommitUndoesPlacedFiles()
{
    // A reader keeps the commit from taking the file: the PDF already moved into place must go
    // again, or be swapped back.
    const Scene s = scene();
    auto archive = Archive::open(s.data);
    archive->database().execute(QStringLiteral("PRAGMA busy_timeout = 20"), {});
    const QString stored = *archive->pdfPath(*archive->document(s.filed));
    const State before = stateOf(s.data);
    {
        PlainSql reader(s.data);
        QVERIFY(reader.exec(QStringLiteral("BEGIN")));
        // The read is what takes the shared lock. The archive can still begin and write its rows,
        // and is stopped at the commit, when the PDF has already been placed.
        QCOMPARE(reader.number(QStringLiteral("SELECT count(*) FROM scans")), qint64(1));
        QCOMPARE(kindOf(archive->fileDocument(
                     DocumentDraft{QDate(2024, 3, 3), QStringLiteral("New"), {s.bills}, m_sources.fresh})),
                 std::optional<Kind>(Kind::Busy));
        // Here the old pages have to come back, while for the filing before it the new file has to
        // disappear.
        QCOMPARE(kindOf(archive->updateDocument(
                     s.filed, DocumentDraft{QDate(2024, 3, 3), QStringLiteral("New"), {s.spare}, m_sources.fresh})),
                 std::optional<Kind>(Kind::Busy));
        QVERIFY(reader.exec(QStringLiteral("ROLLBACK")));
    }
    QCOMPARE(readFile(stored), readFile(m_sources.original));
    const State after = stateOf(s.data);
    // Compared before verifyInvariants runs, so the running program must have undone its own work
    // and may not leave it to the next start.
    QCOMPARE(after.rows, before.rows);
    QCOMPARE(after.files, before.files);
    verifyInvariants(s.data, m_sources);
}

void tst_Archive::openRefusesWhatIsNoArchive_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("number");
    // A missing folder and a missing database give the same number; a database without one of its
    // tables gives a different one.
    QTest::newRow("no folder") << "no folder" << int(Database::cannotOpenNumber);
    QTest::newRow("no database") << "no database" << int(Database::cannotOpenNumber);
    QTest::newRow("a table missing") << "no comp" << int(Database::missingTableNumber);
}

void tst_Archive::openRefusesWhatIsNoArchive()
{
    QFETCH(QString, kind);
    QFETCH(int, number);
    const QString data = m_dir->filePath(QStringLiteral("data"));
    if (kind != QLatin1String("no folder"))
        QDir().mkpath(data);
    // A complete archive is made first and one table taken out, so the missing table is the sole
    // thing wrong with it.
    if (kind == QLatin1String("no comp")) {
        QVERIFY(Archive::create(data, templatePath()));
        PlainSql(data).exec(QStringLiteral("DROP TABLE comp"));
    }
    // Opening reports its trouble by throwing a Failure, so the number is read in the handler; an
    // opening that succeeds ends in QFAIL.
    try {
        (void)Archive::open(data);
        QFAIL("opened");
    } catch (const Failure &failure) {
        QCOMPARE(failure.number(), number);
    }
}

void tst_Archive::upgradesOlderArchive()
{
    const QString data = m_dir->filePath(QStringLiteral("old"));
    QDir().mkpath(data + QStringLiteral("/scanned_files/0324"));
    {
        PlainSql old(data);
        // Tables without the fold column, the list of deleted files and the triggers. Tags 1, 4
        // and 6 are one name in different letters, and so are 3 and 8; the counter stands at 3
        // although links go up to 14.
        for (
            const char *statement :
            {"CREATE TABLE scans (link INTEGER NOT NULL PRIMARY KEY CHECK (link > 0), description TEXT COLLATE NOCASE, "
             "date INTEGER, fname TEXT COLLATE NOCASE, location TEXT COLLATE NOCASE)",
             "CREATE TABLE tags (link INTEGER NOT NULL PRIMARY KEY CHECK (link > 0), Description TEXT COLLATE NOCASE)",
             "CREATE TABLE tagged (scan INTEGER NOT NULL, tag INTEGER NOT NULL)",
             "CREATE TABLE comp (newlink INTEGER NOT NULL)", "CREATE INDEX scans_by_date ON scans (date)",
             "INSERT INTO comp (newlink) VALUES (3)",
             "INSERT INTO tags (link, Description) VALUES (1, 'tag0'), (2, 'Other'), (4, 'TAG0'), (6, 'Tag0'), (3, "
             "'ärzte'), "
             "(8, 'ÄRZTE')",
             "INSERT INTO scans (link, description, date, fname, location) VALUES (10, 'a', 45000, 'a.pdf', '0324'), "
             "(11, 'b', 45001, 'b.pdf', '0324'), (12, 'c', 45002, 'c.pdf', '0324'), (13, 'd', 45003, 'd.pdf', '0324'), "
             "(14, 'e', 45004, 'e.pdf', '0324')",
             "INSERT INTO tagged (scan, tag) VALUES (10, 1), (11, 4), (12, 6), (12, 1), (13, 8), (14, 2), (14, 4)"})
            QVERIFY(old.exec(QString::fromUtf8(statement)));
    }
    // The same letter and size as the scene's unfiled PDF, since verifyInvariants accepts no other
    // contents as a whole PDF.
    for (const char *name : {"a", "b", "c", "d", "e"})
        writeFile(data + QStringLiteral("/scanned_files/0324/%1.pdf").arg(QLatin1String(name)), pdfBytes('u', 1500));
    const QString scans = QStringLiteral("SELECT link, description, date, fname, location FROM scans ORDER BY link");
    const QList<QVariantList> scansBefore = PlainSql(data).rows(scans);

    auto archive = Archive::open(data);
    // Of each group of equal names the tag with the lowest number stays, with its own spelling: 1
    // out of 1, 4 and 6, and 3 out of 3 and 8.
    QCOMPARE(archive->tags(),
             (QList<Tag>{{2, QStringLiteral("Other")}, {1, QStringLiteral("tag0")}, {3, QStringLiteral("ärzte")}}));
    // Document 12 had tags 6 and 1. Both now mean tag 1, which must appear once.
    QCOMPARE(archive->tagsOf(12), QList<TagId>{1});
    // The order on the document is kept through the merge: it had 2 and then 4, and 4 has become
    // 1.
    QCOMPARE(archive->tagsOf(14), (QList<TagId>{2, 1}));
    QCOMPARE(archive->tagsOf(13), QList<TagId>{3});
    // Documents 10, 11, 12 and 14 carried one of the three merged tags; document 13 had the other
    // name.
    QCOMPARE(archive->search({1}, std::nullopt).size(), std::size_t(4));
    QVERIFY(inspectSchema(archive->database()).current());
    {
        PlainSql db(data);
        QCOMPARE(db.rows(scans), scansBefore);
        // The highest number in use is document 14, so the counter is raised from 3 to 15.
        QCOMPARE(db.number(QStringLiteral("SELECT newlink FROM comp")), qint64(15));
        QCOMPARE(db.rows(QStringLiteral("SELECT scan, tag FROM tagged ORDER BY scan, tag")),
                 (QList<QVariantList>{{10, 1}, {11, 1}, {12, 1}, {13, 3}, {14, 1}, {14, 2}}));
        // From now on every program's plain write is logged for the search indexes of running
        // programs (the upgrade itself changed the schema, which has them read anew).
        QVERIFY(db.exec(QStringLiteral("BEGIN")));
        QVERIFY(db.exec(QStringLiteral("INSERT INTO tagged (scan, tag) VALUES (12, 3)")));
        QVERIFY(db.exec(QStringLiteral("UPDATE scans SET date = NULL WHERE link = 13")));
        QVERIFY(db.exec(QStringLiteral("DELETE FROM tags WHERE link = 2")));
        // One entry for each of the three writes, in their order. A change to a document's links
        // is logged under the document, the deletion of a tag under the tag.
        QCOMPARE(db.rows(QStringLiteral("SELECT link, kind FROM changes ORDER BY seq")),
                 (QList<QVariantList>{{12, QStringLiteral("scan")}, {13, QStringLiteral("scan")}, {2, QStringLiteral("tag")}}));
        // Undone, so the checks that follow see the upgraded archive and not these trial writes.
        QVERIFY(db.exec(QStringLiteral("ROLLBACK")));
    }
    // The same search as before, now with the index surely ready: it has to give the same answer
    // as it did straight after opening.
    QVERIFY(archive->waitForSearchIndex());
    QCOMPARE(archive->search({1}, std::nullopt).size(), std::size_t(4));
    archive.reset();
    verifyInvariants(data, m_sources);

    // Current now: a second opening reads only, even while another program writes.
    PlainSql writer(data);
    // Holds the write lock for the whole of the second opening, which would be kept waiting or
    // refused if it tried to write.
    QVERIFY(writer.exec(QStringLiteral("BEGIN IMMEDIATE")));
    g_steps.clear();
    {
        const StepHook hook(recordStep);
        auto again = Archive::open(data);
        QCOMPARE(again->tags().size(), 3);
    }
    // No step at all was reported, so opening an up-to-date archive begins no upgrade.
    QCOMPARE(g_steps, QList<Step>());
    QVERIFY(writer.exec(QStringLiteral("ROLLBACK")));
}

void tst_Archive::opensWithoutWriteLockWhenCurrent_data()
{
    QTest::addColumn<QStringList>("change");
    QTest::newRow("a search index dropped") << QStringList{QStringLiteral("DROP INDEX tagged_by_tag")};
    // The unique index has to go first, as it would refuse the second tag with the folded name
    // bills. The upgrade must then merge the duplicate before it can make the index again.
    QTest::newRow("the unique folded names dropped, a duplicate added")
        << QStringList{QStringLiteral("DROP INDEX tags_by_fold"),
                       QStringLiteral("INSERT INTO tags (link, Description, fold) VALUES (90, 'BILLS', 'bills')")};
    QTest::newRow("the trigger dropped") << QStringList{QStringLiteral("DROP TRIGGER tags_fold_stale")};
    QTest::newRow("a logging trigger dropped") << QStringList{QStringLiteral("DROP TRIGGER tagged_deleted_logged")};
    QTest::newRow("the deleted files forgotten") << QStringList{QStringLiteral("DROP TABLE deleted_files")};
    QTest::newRow("the file hashes of an earlier version")
        << QStringList{QStringLiteral("DROP TRIGGER file_hashes_of_deleted_scan"),
                       QStringLiteral("DROP TRIGGER file_hashes_of_renamed_pdf"), QStringLiteral("DROP TABLE file_hashes")};
    QTest::newRow("a tag without its folded name")
        << QStringList{QStringLiteral("INSERT INTO tags (link, Description) VALUES (90, 'bills')")};
    // Tag 1 is the scene's Bills, so after this update two tags have the name Taxes in different
    // letters.
    QTest::newRow("a name changed by plain SQL")
        << QStringList{QStringLiteral("UPDATE tags SET Description = 'TAXES' WHERE link = 1")};
    QTest::newRow("the counter below a stored link") << QStringList{QStringLiteral("UPDATE comp SET newlink = 2")};
}

// Each row spoils one thing in a current archive. The first opening must repair it in a single
// transaction, and the second must find nothing left to do.
void tst_Archive::opensWithoutWriteLockWhenCurrent()
{
    QFETCH(QStringList, change);
    const Scene s = scene();
    {
        PlainSql other(s.data);
        for (const QString &statement : change)
            QVERIFY(other.exec(statement));
    }
    // Building the scene and opening it went through without the recording hook; the list is
    // cleared so that it holds this opening alone.
    g_steps.clear();
    {
        const StepHook hook(recordStep);
        auto archive = Archive::open(s.data);
        QVERIFY(inspectSchema(archive->database()).current());
    }
    // The upgrade reports the beginning and the end of its transaction. The steps for written rows
    // and placed files belong to the other operations and do not appear.
    QCOMPARE(g_steps, (QList<Step>{Step::Prepared, Step::Begun, Step::Committed}));
    verifyInvariants(s.data, m_sources);
    g_steps.clear();
    {
        const StepHook hook(recordStep);
        (void)Archive::open(s.data);
    }
    QCOMPARE(g_steps, QList<Step>());
}

void tst_Archive::readOnlyOlderArchiveOpens()
{
    const Scene s = scene();
    {
        // The block closes this connection before the folder is made read-only.
        PlainSql other(s.data);
        QVERIFY(other.exec(QStringLiteral("DROP TABLE deleted_files")));
        QVERIFY(other.exec(QStringLiteral("DROP INDEX tags_by_fold")));
        QVERIFY(other.exec(QStringLiteral("INSERT INTO tags (link, Description) VALUES (90, 'BILLS')")));
    }
    const ReadOnlyMount mount(s.data);
    if (!mount.isReadOnly())
        QSKIP("binding a folder read-only needs root");
    auto archive = Archive::open(s.data);
    // The three tags and the duplicate of Bills. It cannot be merged where nothing can be written,
    // so it is shown as it is.
    QCOMPARE(archive->tags().size(), 4);
    // Search, tag list and check must work on the older layout as it stands, without the table and
    // the index that were dropped.
    QCOMPARE(archive->search({s.bills}, std::nullopt).size(), std::size_t(1));
    QCOMPARE(kindOf(archive->addTag(QStringLiteral("New"))), std::optional<Kind>(Kind::Disk));
    QVERIFY(Archive::check(s.data).missingPdfs.isEmpty());
    // Confirms that the archive really stayed outdated, so the reads above were made without the
    // upgrade.
    QVERIFY(!inspectSchema(archive->database()).current());
}

void tst_Archive::pathsStayInsideArchive_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<std::optional<Kind>>("expected");
    // The layout text is what the test branches on, so a new layout needs a branch there too;
    // anything it does not know is treated as "not plain".
    QTest::newRow("month folder links outside") << "month outside" << std::optional<Kind>(Kind::OutsideArchive);
    QTest::newRow("PDF folder links outside") << "pdfs outside" << std::optional<Kind>(Kind::OutsideArchive);
    QTest::newRow("stored PDF links outside") << "file outside" << std::optional<Kind>(Kind::OutsideArchive);
    QTest::newRow("names that are no plain names") << "not plain" << std::optional<Kind>(Kind::OutsideArchive);
    QTest::newRow("month folder links inside") << "month inside" << std::optional<Kind>();
}

void tst_Archive::pathsStayInsideArchive()
{
    QFETCH(QString, layout);
    QFETCH(std::optional<Kind>, expected);
    const Scene s = scene();
    const QString outside = m_dir->filePath(QStringLiteral("outside"));
    const QString pdfs = QDir(s.data).filePath(QStringLiteral("scanned_files"));
    const QString month = pdfs + QStringLiteral("/0324");
    auto archive = Archive::open(s.data);
    const Document filed = *archive->document(s.filed);
    // Whatever the layout, the outside folder holds a file of the document's name that must not change.
    if (layout == QLatin1String("pdfs outside")) {
        // The real folder is moved away and a link put in its place, so each path looks as before
        // and leads outside once it is resolved.
        QVERIFY(QDir().rename(pdfs, outside));
        QVERIFY(QFile::link(outside, pdfs));
    } else if (layout == QLatin1String("month outside") || layout == QLatin1String("month inside")) {
        // The same trick with a target that stays below scanned_files. A link as such is no reason
        // to refuse; where it leads is.
        const QString target = layout == QLatin1String("month inside") ? pdfs + QStringLiteral("/elsewhere") : outside;
        QVERIFY(QDir().rename(month, target));
        QVERIFY(QFile::link(target, month));
    } else if (layout == QLatin1String("file outside")) {
        QDir().mkpath(outside);
        QVERIFY(QFile::rename(month + QLatin1Char('/') + filed.fileName, outside + QLatin1Char('/') + filed.fileName));
        QVERIFY(QFile::link(outside + QLatin1Char('/') + filed.fileName, month + QLatin1Char('/') + filed.fileName));
    } else {
        QDir().mkpath(outside);
        writeFile(outside + QLatin1Char('/') + filed.fileName, readFile(m_sources.original));
        // Here no link is involved, the stored names do it. From scanned_files the location goes
        // up to the data folder, and the file name goes up two more folders to the test's own and
        // down into outside, where a matching file waits.
        PlainSql(s.data).exec(QStringLiteral("UPDATE scans SET location = ?, fname = ?"),
                              {QStringLiteral(".."), QStringLiteral("../../outside/") + filed.fileName});
    }
    QDir().mkpath(outside);
    // Name and size are enough to notice a change: the original has 3016 bytes and the fresh PDF
    // 5016, so a replaced file shows, as does a file added or removed.
    const auto outsideState = [&] {
        QStringList files;
        QDirIterator it(outside, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files << path + QLatin1Char(' ') + QString::number(QFileInfo(path).size());
        }
        files.sort();
        return files;
    };
    const QStringList before = outsideState();
    // Read again because in the last layout the row has been changed since the first reading.
    const Document stored = *archive->document(s.filed);

    QCOMPARE(kindOf(archive->pdfPath(stored)), expected);
    QCOMPARE(kindOf(archive->updateDocument(
                 s.filed, DocumentDraft{QDate(2024, 3, 2), QStringLiteral("Re-scan"), {s.bills}, m_sources.fresh})),
             expected);
    // In the two layouts left out the month folder itself is in order and just the one document
    // leads outside, so they say nothing about filing a new one.
    if (layout != QLatin1String("file outside") && layout != QLatin1String("not plain")) {
        QCOMPARE(kindOf(archive->fileDocument(
                     DocumentDraft{QDate(2024, 3, 9), QStringLiteral("New"), {s.bills}, m_sources.fresh})),
                 expected);
    }
    QCOMPARE(outsideState(), before);
    // The refusal must also leave the rows alone, hence the old description. The rest of the test
    // is for the layout that is allowed.
    if (expected) {
        QVERIFY(!archive->pdfPath(stored).problem().message.isEmpty());
        QCOMPARE(archive->document(s.filed)->description, QStringLiteral("Water bill"));
        return;
    }
    const QString resolved = *archive->pdfPath(*archive->document(s.filed));
    // The path comes back with the link resolved, naming the folder where the PDF really lies.
    QCOMPARE(resolved,
             QDir(archive->dataFolder()).filePath(QStringLiteral("scanned_files/elsewhere/") + filed.fileName));
    QCOMPARE(readFile(resolved), readFile(m_sources.fresh));
}

void tst_Archive::removesOnlyAbandonedFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("ageHours");
    QTest::addColumn<bool>("removed");
    const FileOwner self = FileOwner::self();
    const FileOwner dead{self.host, deadPid()};
    const FileOwner elsewhere{QStringLiteral("elsewhere.example"), 4242};
    const QString pdf = QStringLiteral("031524102030_77.pdf");
    // On this host the process decides and age does not count: a file with no age goes because its
    // owner is dead, and one of 48 hours stays because its owner still runs.
    QTest::newRow("this host, dead") << stagingName(pdf, dead) << 0 << true;
    QTest::newRow("this host, alive") << stagingName(pdf, self) << 48 << false;
    // Whether a process on another host is alive cannot be asked from here, so age has to decide:
    // 23 hours is kept and 25 is removed.
    QTest::newRow("other host, recent") << stagingName(pdf, elsewhere) << 23 << false;
    QTest::newRow("other host, old") << stagingName(pdf, elsewhere) << 25 << true;
    // The plain .part ending names no owner, so it goes by the same age limit as a file from
    // another host.
    QTest::newRow("earlier version, recent") << pdf + QStringLiteral(".part") << 23 << false;
    QTest::newRow("earlier version, old") << pdf + QStringLiteral(".part") << 25 << true;
    QTest::newRow("an old PDF") << pdf << 1000 << false;
}

void tst_Archive::removesOnlyAbandonedFiles()
{
    QFETCH(QString, name);
    QFETCH(int, ageHours);
    QFETCH(bool, removed);
    const Scene s = scene();
    const QString path = QDir(s.data).filePath(QStringLiteral("scanned_files/0224/") + name);
    QVERIFY(writeFile(path, "x"));
    // Counted back from the real time and not from the clock fixed in init, which stands in 2024.
    setModified(path, QDateTime::currentDateTime().addSecs(-3600 * ageHours));
    QCOMPARE(Archive::open(s.data)->removeAbandonedFiles(), removed ? 1 : 0);
    QCOMPARE(QFileInfo::exists(path), !removed);
    // Proof that the cleaning up did not reach for the ordinary PDF in the same folder.
    QVERIFY(QFileInfo::exists(s.unfiled));
}

void tst_Archive::keptOldVersionOfKilledReplacementNeverLost_data()
{
    QTest::addColumn<LeftAtKill>("left");
    QTest::addColumn<bool>("removed");
    QTest::addColumn<bool>("keptBeside");
    // The four cases follow the moments of a kill. The kept version can go while the PDF is still
    // the same file or has the same bytes, and is renamed beside it when the pages differ. With
    // the PDF missing it goes back into its place.
    QTest::newRow("killed before the swap") << LeftAtKill::SameFile << true << false;
    QTest::newRow("swapped for the same bytes") << LeftAtKill::SameBytes << true << false;
    QTest::newRow("swapped for new pages") << LeftAtKill::NewPages << false << true;
    QTest::newRow("PDF missing") << LeftAtKill::Nothing << false << false;
}

void tst_Archive::keptOldVersionOfKilledReplacementNeverLost()
{
    QFETCH(LeftAtKill, left);
    QFETCH(bool, removed);
    QFETCH(bool, keptBeside);
    const Scene s = scene();
    // The archive is closed again with the lambda, so the opening further down is a fresh start of
    // a program.
    const QString pdf = [&] {
        auto archive = Archive::open(s.data);
        return *archive->pdfPath(*archive->document(s.filed));
    }();
    const QFileInfo info(pdf);
    const FileOwner dead{FileOwner::self().host, deadPid()};
    // The name says that a process of this host kept the file, and that process is dead; the
    // archive may therefore deal with it at once, without regard to its age.
    const QString kept = info.dir().filePath(stagingName(info.fileName() + QStringLiteral(".old"), dead));
    const QString beside = info.dir().filePath(info.completeBaseName() + QStringLiteral("_as_it_was.pdf"));
    const QByteArray old = readFile(pdf);
    const QByteArray fresh = readFile(m_sources.fresh);
    // The second link a replacement keeps of the PDF, its process since gone.
    QCOMPARE(::link(QFile::encodeName(pdf).constData(), QFile::encodeName(kept).constData()), 0);
    switch (left) {
    case LeftAtKill::SameFile:
        break;
    case LeftAtKill::SameBytes:
        // The file is removed before it is written again. The kept version is a second link to the
        // same file, so writing into it in place would change the old pages too.
        QVERIFY(QFile::remove(pdf) && writeFile(pdf, old));
        break;
    case LeftAtKill::NewPages:
        QVERIFY(QFile::remove(pdf) && writeFile(pdf, fresh));
        break;
    case LeftAtKill::Nothing:
        QVERIFY(QFile::remove(pdf));
        break;
    }

    // The count is of files removed. A kept version that is renamed beside the PDF or put back in
    // its place does not count.
    QCOMPARE(Archive::open(s.data)->removeAbandonedFiles(), removed ? 1 : 0);
    QVERIFY(!QFileInfo::exists(kept));
    // With the PDF missing its old bytes must be there again, restored from the kept link. In the
    // other cases the PDF stays as the killed program left it.
    QCOMPARE(readFile(pdf), left == LeftAtKill::NewPages ? fresh : old);
    QCOMPARE(QFileInfo::exists(beside), keptBeside);
    if (keptBeside) {
        QCOMPARE(readFile(beside), old);
        // The user has to be able to find the rescued pages, so the check must offer them as
        // unfiled.
        QVERIFY(Archive::check(s.data).unfiledPdfs.contains(QFileInfo(beside).canonicalFilePath()));
    }
}

void tst_Archive::checkComparesNamesExactly()
{
    const Scene s = scene();
    const QString month = QFileInfo(s.unfiled).canonicalPath();
    // Names that go wrong if the comparison ignores case or handles ASCII alone: a pair that
    // differs in case, an ending in capitals, an umlaut and a character outside the basic plane.
    for (const char *name : {"Ärzte Brief.pdf", "b.pdf", "B.pdf", "zebra.PDF", "😀 scan.pdf"})
        QVERIFY(writeFile(month + QLatin1Char('/') + QString::fromUtf8(name), pdfBytes('n', 100)));
    {
        // Rows naming two of them, and one with a name that differs from a file only in case.
        PlainSql other(s.data);
        QVERIFY(other.exec(QStringLiteral("INSERT INTO scans (link, description, date, fname, location) VALUES "
                                          "(900, 'a', 45292, 'Ärzte Brief.pdf', '0224'), "
                                          "(901, 'b', 45292, 'b.pdf', '0224'), "
                                          "(902, 'c', 45292, 'ZEBRA.pdf', '0224')")));
    }
    const ArchiveCheck check = Archive::check(s.data);
    // b.pdf has a row and B.pdf has none, so the second is unfiled. zebra.PDF is unfiled as well,
    // for the row says ZEBRA.pdf. Compared as sets, since the order does not matter here.
    QCOMPARE(QSet<QString>(check.unfiledPdfs.cbegin(), check.unfiledPdfs.cend()),
             (QSet<QString>{month + QStringLiteral("/B.pdf"), month + QStringLiteral("/zebra.PDF"),
                            month + QString::fromUtf8("/😀 scan.pdf"), QFileInfo(s.unfiled).canonicalFilePath()}));
    QCOMPARE(check.missingPdfs.size(), 1);
    // The row that names ZEBRA.pdf matches no file exactly, so it is reported as missing; 900 and
    // 901 have theirs.
    QCOMPARE(check.missingPdfs.first().id, 902);
}

void tst_Archive::checkFindsUnfiledAndMissing()
{
    const Scene s = scene();
    auto archive = Archive::open(s.data);
    const DocumentId gone
        = *archive->fileDocument(DocumentDraft{QDate(2024, 1, 5), QStringLiteral("Lost"), {s.bills}, m_sources.other});
    const DocumentId deleted
        = *archive->fileDocument(DocumentDraft{QDate(2024, 1, 6), QStringLiteral("Old"), {s.bills}, m_sources.other});
    const QString lost = *archive->pdfPath(*archive->document(gone));
    const QString kept = *archive->pdfPath(*archive->document(deleted));
    // One document loses its PDF behind the archive's back. The other is deleted properly and its
    // PDF stays on disk. The check must report the first and keep quiet about the second.
    QVERIFY(QFile::remove(lost));
    QVERIFY(archive->deleteDocument(deleted));
    QVERIFY(QFileInfo::exists(kept));
    // A temporary file of this very process, as if a filing were under way; the check must not
    // offer it as an unfiled PDF.
    writeFile(QDir(s.data).filePath(QStringLiteral("scanned_files/0224/") + stagingName(QStringLiteral("a.pdf"))), "x");

    // On a worker, while this archive keeps working.
    ArchiveCheck check;
    // The check is given the folder and not the open archive, so the two threads share no Archive
    // object.
    std::thread worker([&] { check = Archive::check(s.data); });
    QVERIFY(archive->addTag(QStringLiteral("Meanwhile")));
    worker.join();
    // Exactly one entry: neither the deleted document's PDF nor the temporary file may be listed.
    QCOMPARE(check.unfiledPdfs, QStringList{QFileInfo(s.unfiled).canonicalFilePath()});
    QCOMPARE(check.missingPdfs.size(), 1);
    QCOMPARE(check.missingPdfs.first().id, gone);
    QCOMPARE(check.missingPdfs.first().description, QStringLiteral("Lost"));
}

void tst_Archive::checkStoppedAfterItsWaitListsNothing()
{
    // No other program writes, so the stop is first looked at while the rows are read.
    const Scene s = scene();
    // Set before the check begins, so where it stops depends on the code alone and not on timing.
    const std::atomic<bool> stop{true};
    const ArchiveCheck check = Archive::check(s.data, &stop);
    QCOMPARE(check.stopped, ArchiveCheck::Stop::ReadingRows);
    // A check that was stopped must show nothing rather than half a list, in which PDFs could look
    // unfiled because their rows had not been read yet.
    QVERIFY(check.unfiledPdfs.isEmpty());
    QVERIFY(check.missingPdfs.isEmpty());
    // The same folder without a stop gives the full answer, so the empty lists above come from the
    // stop.
    const ArchiveCheck unstopped = Archive::check(s.data);
    QCOMPARE(unstopped.stopped, ArchiveCheck::Stop::None);
    QCOMPARE(unstopped.unfiledPdfs, QStringList{QFileInfo(s.unfiled).canonicalFilePath()});
}

void tst_Archive::checkWaitsOutFilingInProgress_data()
{
    QTest::addColumn<bool>("commitFails");
    QTest::newRow("the filing commits") << false;
    QTest::newRow("the filing's commit fails") << true;
}

void tst_Archive::checkWaitsOutFilingInProgress()
{
    // A check that starts while a new PDF is in place but its row not yet committed.
    QFETCH(bool, commitFails);
    const Scene s = scene();
    auto archive = Archive::open(s.data);
    // Shortens the wait of the filing's commit, which in the second row is meant to fail because
    // of the reader.
    archive->database().execute(QStringLiteral("PRAGMA busy_timeout = 20"), {});
    std::optional<PlainSql> reader;
    if (commitFails) {
        reader.emplace(s.data);
        QVERIFY(reader->exec(QStringLiteral("BEGIN")));
        // The read gives this connection its shared lock, which lets the filing write its rows but
        // stops its commit.
        QCOMPARE(reader->number(QStringLiteral("SELECT count(*) FROM scans")), qint64(1));
    }
    ArchiveCheck check;
    std::thread worker;
    g_actAt = Step::FilePlaced;
    // The thread starts at the moment when the PDF lies in its folder and no other connection can
    // see its row yet. A check that did not wait would report it as unfiled.
    g_act = [&] { worker = std::thread([&] { check = Archive::check(s.data); }); };
    {
        const StepHook hook(actAtStep);
        const Outcome<DocumentId> filed = archive->fileDocument(
            DocumentDraft{QDate(2024, 3, 3), QStringLiteral("New"), {s.bills}, m_sources.fresh});
        QCOMPARE(kindOf(filed), commitFails ? std::optional<Kind>(Kind::Busy) : std::optional<Kind>());
    }
    if (reader)
        QVERIFY(reader->exec(QStringLiteral("ROLLBACK")));
    QVERIFY(worker.joinable());
    // The result may be read after this and not before, since the thread writes into check.
    worker.join();
    // The same answer either way. After a commit the new PDF has its row, and after a failed one
    // the file is gone again, so the scene's unfiled PDF is the only one left.
    QCOMPARE(check.unfiledPdfs, QStringList{QFileInfo(s.unfiled).canonicalFilePath()});
    QVERIFY(check.missingPdfs.isEmpty());
}

void tst_Archive::workingPdfsNeverShared()
{
    const QString folder = m_dir->path();
    // Held in an optional so that it can be destroyed in the middle of the test while the second
    // lives on.
    std::optional<WorkingPdf> first(std::in_place, folder);
    const WorkingPdf second(folder);
    QVERIFY(first->path() != second.path());
    const FileOwner self = FileOwner::self();
    // The name carries the host and the process, which is how a later start can tell whose file it
    // is. Both objects here have the same prefix, so the part after it must keep them apart.
    const QString prefix = QDir(folder).filePath(QStringLiteral("current_scan~%1~%2~").arg(self.host).arg(self.pid));
    QVERIFY2(first->path().startsWith(prefix) && first->path().endsWith(QLatin1String(".pdf")),
             qPrintable(first->path()));
    QVERIFY(writeFile(first->path(), pdfBytes('a', 10)));
    QVERIFY(first->exists());
    QVERIFY(!second.exists());
    const QString path = first->path();
    // Destroying the object deletes its file. The second object's path must not be affected.
    first.reset();
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(second.path().startsWith(prefix));
}

void tst_Archive::workingPdfsOfDeadPrograms_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("a scan is kept") << pdfBytes('s', 4000);
    QTest::newRow("an empty file goes") << QByteArray();
}

// A working PDF of a program that died: its scan moves to the recovered folder, named after
// when it was written; an empty file goes. Nothing else in the folder is touched.
void tst_Archive::workingPdfsOfDeadPrograms()
{
    QFETCH(QByteArray, content);
    const QString folder = m_dir->path();
    // Belongs to the running process, so the recovery below has to leave it alone even though it
    // lies in the same folder.
    const WorkingPdf mine(folder);
    QVERIFY(writeFile(mine.path(), "mine"));
    // The child chooses the name of its working PDF itself, so it has to pass the path back
    // through a pipe.
    int channel[2];
    QVERIFY(::pipe(channel) == 0);
    // The child also holds a copy of mine. Because it leaves with _exit, no destructor runs there:
    // mine stays on disk for the parent and theirs is left behind like that of a crashed program.
    const pid_t child = ::fork();
    if (child == 0) {
        const WorkingPdf theirs(folder);
        writeFile(theirs.path(), content);
        const QByteArray path = QFile::encodeName(theirs.path());
        (void)::write(channel[1], path.constData(), static_cast<size_t>(path.size()));
        ::_exit(0); // dies without cleaning up
    }
    ::close(channel[1]);
    QByteArray theirsName(4096, '\0');
    // Cuts the buffer to the number of bytes that were read. The child is waited for afterwards,
    // as one not yet collected would still count as a living process.
    theirsName.resize(::read(channel[0], theirsName.data(), static_cast<size_t>(theirsName.size())));
    ::close(channel[0]);
    ::waitpid(child, nullptr, 0);
    const QString theirs = QFile::decodeName(theirsName);
    QVERIFY(QFileInfo::exists(theirs));
    {
        QFile written(theirs);
        QVERIFY(written.open(QIODevice::ReadWrite));
        // The recovered name is made from the time of the last change, so it is set to a known
        // moment.
        QVERIFY(written.setFileTime(QDateTime(QDate(2026, 12, 18), QTime(14, 30, 5)), QFileDevice::FileModificationTime));
    }
    // The same process number on another host says nothing about a dead process here. This file
    // stays, and so does the older one below, whose name has no owner at all.
    const QString elsewhere
        = QDir(folder).filePath(QStringLiteral("current_scan~elsewhere.example~%1~1.pdf").arg(child));
    const QString older = QDir(folder).filePath(QStringLiteral("current_scan.pdf"));
    writeFile(elsewhere, "x");
    writeFile(older, "x");

    const QStringList kept = WorkingPdf::recoverAbandoned(folder);
    QVERIFY(!QFileInfo::exists(theirs));
    const QString recovered = WorkingPdf::recoveredFolder(folder);
    QCOMPARE(recovered, QDir(folder).filePath(QStringLiteral("Recovered scans")));
    if (content.isEmpty()) {
        // An empty file holds no scan: it is deleted, nothing is reported as kept, and the folder
        // for recovered scans is not even created.
        QVERIFY(kept.isEmpty());
        QVERIFY(!QFileInfo::exists(recovered));
    } else {
        QCOMPARE(kept, QStringList{QDir(recovered).filePath(QStringLiteral("scan 2026-12-18 14-30-05.pdf"))});
        QCOMPARE(readFile(kept.first()), content);
    }
    QCOMPARE(readFile(mine.path()), QByteArray("mine"));
    QVERIFY(QFileInfo::exists(elsewhere));
    QVERIFY(QFileInfo::exists(older));
    // A second start finds nothing more to recover, since what was found before has been moved or
    // deleted.
    QVERIFY(WorkingPdf::recoverAbandoned(folder).isEmpty());
}

// Scans written in the same second, and one kept at an earlier start, each keep a name.
void tst_Archive::recoveredScansNeverReplaceEachOther()
{
    const QString folder = m_dir->path();
    // The number of a child that has ended and been collected serves as the dead owner of the
    // three files below.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    const QDateTime written(QDate(2026, 12, 18), QTime(14, 30, 5));
    const QString recovered = WorkingPdf::recoveredFolder(folder);
    QVERIFY(QDir().mkpath(recovered));
    const QString earlier = QDir(recovered).filePath(QStringLiteral("scan 2026-12-18 14-30-05.pdf"));
    // Takes the plain name beforehand, so all three scans have to make way for it.
    QVERIFY(writeFile(earlier, "earlier"));
    QSet<QByteArray> scans;
    for (int n = 1; n <= 3; ++n) {
        const QString path = QDir(folder).filePath(
            QStringLiteral("current_scan~%1~%2~%3.pdf").arg(FileOwner::self().host).arg(child).arg(n));
        // The letters b, c and d make the three contents different, so a scan that replaced
        // another would be missed at the end.
        const QByteArray scan = pdfBytes(static_cast<char>('a' + n), 100);
        QVERIFY(writeFile(path, scan));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(written, QFileDevice::FileModificationTime));
        scans << scan;
    }

    QStringList kept = WorkingPdf::recoverAbandoned(folder);
    kept.sort();
    // The three have the same time to the second. The name without a number is taken by the
    // earlier scan, so they get (2), (3) and (4).
    QCOMPARE(kept, (QStringList{QDir(recovered).filePath(QStringLiteral("scan 2026-12-18 14-30-05 (2).pdf")),
                                QDir(recovered).filePath(QStringLiteral("scan 2026-12-18 14-30-05 (3).pdf")),
                                QDir(recovered).filePath(QStringLiteral("scan 2026-12-18 14-30-05 (4).pdf"))}));
    QSet<QByteArray> moved;
    for (const QString &path : kept)
        moved << readFile(path);
    // Compared as sets, because which scan receives which number is not fixed; what counts is that
    // each content is still there.
    QCOMPARE(moved, scans);
    QCOMPARE(readFile(earlier), QByteArray("earlier"));
}

// Makes the main function with a QCoreApplication, which templatePath needs for its folder and
// which requires no display. The generated file after it is included here because the class with
// Q_OBJECT stands in a source file and not in a header.
QTEST_GUILESS_MAIN(tst_Archive)
#include "tst_archive.moc"
