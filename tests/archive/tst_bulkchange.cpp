// Changes to many documents at once on a real data folder: each in one transaction, the index
// following it, its undo restoring exactly what was there unless another program changed it
// meanwhile, and deletions that move PDFs to the trash only once the rows are gone.
#include "archive/Archive.h"
#include "archive/BulkChange.h"
#include "support/Fixture.h"
#include "support/PlainSql.h"
#include "support/StepHook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace filora;
using filora::test::Fixture;
using filora::test::PlainSql;
using filora::test::StepHook;

namespace {

// The documents' tags and dates, as the archive reads them.
struct State
{
    // Keyed by document. A deleted document has no entry, so two states differ when a document
    // came or went. The lists are sorted by state(), as comparing them is sensitive to order.
    QMap<DocumentId, QList<TagId>> tags;
    QMap<DocumentId, QDate> dates;
    bool operator==(const State &) const = default;
};

// Transactions begun while countTransaction was the hook. Global because a free function carries
// no state of its own; set it to zero before the hooked call, or counts from an earlier call add
// up.
int g_transactions = 0;
void countTransaction(Archive::Step step)
{
    if (step == Archive::Step::Begun)
        ++g_transactions;
}

// The file watchPdfAtCommit looks for; deleteDocuments sets it before the hook is in place.
QString g_watchedPdf;
bool g_pdfThereAtCommit = false;
void watchPdfAtCommit(Archive::Step step)
{
    // Looked up at the moment of the commit, not after the call: once deleteDocuments returns, the
    // PDF is gone either way and the order can no longer be seen. A later commit under the same
    // hook overwrites the answer.
    if (step == Archive::Step::Committed)
        g_pdfThereAtCommit = QFileInfo::exists(g_watchedPdf);
}

enum class Change { AddTag, RemoveTag, SetDate };

} // namespace

// Needed for the QTest columns of this type, and possible only at global scope, hence after the
// unnamed namespace is closed.
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(filora::PdfFate)

class TestBulkChange : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void change_data();
    void change();
    void undo_keepsWhatAnotherProgramChanged_data();
    void undo_keepsWhatAnotherProgramChanged();
    void changes_refusedForAGoneTag();
    void addTagNamedTo_makesTheTagWithTheChange_data();
    void addTagNamedTo_makesTheTagWithTheChange();
    void deleteDocuments_data();
    void deleteDocuments();
    void deleteDocuments_keepsAPdfAnotherRowNames_data();
    void deleteDocuments_keepsAPdfAnotherRowNames();

private:
    Archive &archive() { return m_fixture->archive(); }
    DocumentId file(const QDate &date, const QString &description, const QList<TagId> &tags);
    State state();
    // Without dates the search covers all days, so its size is the number of documents carrying
    // the tag.
    int carryingCount(TagId tag) { return int(archive().search({tag}, std::nullopt).size()); }
    // Every search by one tag, and by every tag on one day, finds what the rows say.
    void verifyIndexAgrees(const State &expected);
    Outcome<BulkChange> apply(Change change);

    std::unique_ptr<Fixture> m_fixture;
    TagId m_home = 0;
    TagId m_bills = 0;
    TagId m_taxes = 0;
    // Home; Home and Taxes; Taxes alone; Bills and Taxes (dated as the date set); one deleted.
    QList<DocumentId> m_selected;
};

// Also the date the gas bill is filed with, so setting it leaves that one document unchanged.
const QDate setDate(2025, 12, 31);

// Runs anew before each data row, so no row sees another's changes. The places in m_selected
// matter: the data functions refer to documents by them, as 2 for the donation receipt.
void TestBulkChange::init()
{
    m_fixture = std::make_unique<Fixture>();
    m_fixture->makeDataFolder();
    m_home = archive().addTag(QStringLiteral("Home"))->id;
    m_bills = archive().addTag(QStringLiteral("Bills"))->id;
    m_taxes = archive().addTag(QStringLiteral("Taxes 2025"))->id;
    m_selected = {
        file(QDate(2025, 1, 10), QStringLiteral("Rent"), {m_home}),
        file(QDate(2025, 2, 11), QStringLiteral("Insurance"), {m_home, m_taxes}),
        file(QDate(2025, 3, 12), QStringLiteral("Donation receipt"), {m_taxes}),
        file(setDate, QStringLiteral("Gas bill"), {m_bills, m_taxes}),
    };
    // Filed and deleted again to get an id that was once real. It goes last in the selection,
    // where every bulk change must count it as gone and carry on with the others.
    const DocumentId deleted = file(QDate(2025, 4, 1), QStringLiteral("Deleted"), {m_home});
    QVERIFY(archive().deleteDocument(deleted));
    m_selected << deleted;
    // From here on the index is read, so the checks show whether a change reaches an index already
    // in memory and not one that reads the rows afterwards.
    QVERIFY(archive().waitForSearchIndex());
}

void TestBulkChange::cleanup()
{
    m_fixture.reset();
}

// Returns a value, so the QVERIFY macros, which return nothing, cannot be used: a failure ends the
// program instead. One working file name serves all documents, as opening it for writing empties
// it, and the description within gives each its own bytes.
DocumentId TestBulkChange::file(const QDate &date, const QString &description, const QList<TagId> &tags)
{
    const QString pdf = QDir(m_fixture->root()).filePath(QStringLiteral("incoming.pdf"));
    QFile out(pdf);
    if (!out.open(QIODevice::WriteOnly) || out.write("%PDF-1.4\n" + description.toUtf8() + "\n%%EOF\n") <= 0)
        qFatal("cannot write %s", qPrintable(pdf));
    // Closed before filing, as bytes still in the buffer would be missing from the file the
    // archive takes.
    out.close();
    const Outcome<DocumentId> filed = archive().fileDocument(DocumentDraft{date, description, tags, pdf});
    if (!filed)
        qFatal("cannot file %s: %s", qPrintable(description), qPrintable(filed.problem().message));
    return *filed;
}

// Reads each selected document through the archive and leaves out those that are gone, so the
// deleted fifth has no entry here.
State TestBulkChange::state()
{
    State found;
    for (const DocumentId id : std::as_const(m_selected)) {
        const std::optional<Document> document = archive().document(id);
        if (!document)
            continue;
        QList<TagId> tags = archive().tagsOf(id);
        std::sort(tags.begin(), tags.end());
        found.tags.insert(id, tags);
        found.dates.insert(id, document->date);
    }
    return found;
}

// Compares what the search finds with a state read from the documents. It counts on m_selected
// holding every document with these tags: one filed outside it would be found and not expected. A
// failed comparison leaves this function, not its caller.
void TestBulkChange::verifyIndexAgrees(const State &expected)
{
    for (const TagId tag : {m_home, m_bills, m_taxes}) {
        // Comes out in ascending order, as QMap is walked by key; the found ids are sorted to
        // match, since the search has an order of its own.
        QList<DocumentId> carrying;
        for (auto it = expected.tags.cbegin(); it != expected.tags.cend(); ++it) {
            if (it.value().contains(tag))
                carrying << it.key();
        }
        QList<DocumentId> found;
        for (const Document &document : archive().search({tag}, std::nullopt))
            found << document.id;
        std::sort(found.begin(), found.end());
        QCOMPARE(found, carrying);
    }
    QList<DocumentId> onTheDay;
    for (auto it = expected.dates.cbegin(); it != expected.dates.cend(); ++it) {
        if (it.value() == setDate)
            onTheDay << it.key();
    }
    QList<DocumentId> found;
    // Both ends are the same day. Several tags match a document carrying any of them, and each
    // document has at least one of the three, so the date alone decides.
    for (const Document &document : archive().search({m_home, m_bills, m_taxes}, DateRange{setDate, setDate}))
        found << document.id;
    std::sort(found.begin(), found.end());
    QCOMPARE(found, onTheDay);
}

// Hands the whole selection over, the deleted document too. The tag or date of each case is fixed,
// and the counts in change_data follow from it.
Outcome<BulkChange> TestBulkChange::apply(Change change)
{
    switch (change) {
    case Change::AddTag:
        return archive().addTagTo(m_selected, m_home);
    case Change::RemoveTag:
        return archive().removeTagFrom(m_selected, m_taxes);
    case Change::SetDate:
        return archive().setDateOf(m_selected, setDate);
    }
    Q_UNREACHABLE();
}

// The counts and the one document gone add up to the five selected. Removing Taxes 2025: Insurance
// and the gas bill lose it (2 changed), Rent never had it (1 unchanged), the donation receipt is
// refused: 2 + 1 + 1 + 1 = 5.
void TestBulkChange::change_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<int>("changed");
    QTest::addColumn<int>("unchanged");
    // By their place in the selection.
    QTest::addColumn<QList<int>>("refused");

    // Rent and Insurance carry Home already; the donation receipt and the gas bill take it.
    QTest::newRow("add a tag") << Change::AddTag << 2 << 2 << QList<int>{};
    // The donation receipt would keep no tag.
    QTest::newRow("remove a tag") << Change::RemoveTag << 2 << 1 << QList<int>{2};
    // Rent, Insurance and the donation receipt get the new date; the gas bill has it.
    QTest::newRow("set the date") << Change::SetDate << 3 << 1 << QList<int>{};
}

void TestBulkChange::change()
{
    QFETCH(Change, change);
    QFETCH(int, changed);
    QFETCH(int, unchanged);
    QFETCH(QList<int>, refused);

    const State before = state();
    g_transactions = 0;
    // Starts as a problem, as the result has to outlive the block of the hook; were it never
    // assigned, the check below would fail.
    Outcome<BulkChange> done = Problem{Problem::Kind::Invalid, {}};
    {
        const StepHook hook(countTransaction);
        done = apply(change);
    }
    QVERIFY2(done, done ? "" : qPrintable(done.problem().message));
    QCOMPARE(g_transactions, 1);
    QCOMPARE(done->changed, changed);
    QCOMPARE(done->unchanged, unchanged);
    QCOMPARE(done->gone, 1);
    QList<int> refusedPlaces;
    // The refused come back as documents; turned into places so that they compare with the column,
    // whose rows are made before any id exists.
    for (const Document &document : done->refused)
        refusedPlaces << int(m_selected.indexOf(document.id));
    QCOMPARE(refusedPlaces, refused);

    const State after = state();
    // Without a difference here, an undo that did nothing would pass the comparison with `before`
    // too.
    QVERIFY(after != before);
    for (auto it = after.tags.cbegin(); it != after.tags.cend(); ++it)
        QVERIFY2(!it.value().isEmpty(), "a document was left without a tag");
    verifyIndexAgrees(after);

    g_transactions = 0;
    Outcome<BulkUndone> undone = Problem{Problem::Kind::Invalid, {}};
    {
        const StepHook hook(countTransaction);
        undone = archive().undoBulkChange(done->undo);
    }
    QVERIFY(undone);
    QCOMPARE(g_transactions, 1);
    // Documents refused, unchanged or gone are no part of the undo, so it restores just as many as
    // were changed.
    QCOMPARE(undone->restored, changed);
    QCOMPARE(undone->kept, 0);
    QCOMPARE(state(), before);
    verifyIndexAgrees(before);
}

void TestBulkChange::undo_keepsWhatAnotherProgramChanged_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("meanwhile");
    // The document another program changes, by its place in the selection.
    QTest::addColumn<int>("touched");
    QTest::addColumn<int>("kept");
    QTest::addColumn<int>("gone");

    // Place 1 is Insurance: its date was set to 2025-12-31, then changed to 2020-05-05. The undo
    // no longer finds the date it set, and keeps the newer one.
    QTest::newRow("date changed again") << Change::SetDate << "date" << 1 << 1 << 0;
    // Place 2 is the donation receipt: Home was added, then Taxes 2025 taken away. Undoing would
    // remove its last tag, so Home stays.
    QTest::newRow("added tag now the only one") << Change::AddTag << "only tag" << 2 << 1 << 0;
    // Insurance lost Taxes 2025 and got it back from the other program: nothing is left to
    // restore, and it counts as kept.
    QTest::newRow("removed tag carried again") << Change::RemoveTag << "tag again" << 1 << 1 << 0;
    QTest::newRow("document deleted") << Change::SetDate << "deleted" << 1 << 0 << 1;
}

// A second Archive on the same folder plays the other program. The expected state starts as the
// one before the change, since the undo restores the rest, and takes the other program's values
// for the touched document alone.
void TestBulkChange::undo_keepsWhatAnotherProgramChanged()
{
    QFETCH(Change, change);
    QFETCH(QString, meanwhile);
    QFETCH(int, touched);
    QFETCH(int, kept);
    QFETCH(int, gone);

    const State before = state();
    const Outcome<BulkChange> done = apply(change);
    QVERIFY(done);
    const DocumentId id = m_selected.at(touched);
    // The touched document must be one the change altered; otherwise the count of restored ones
    // below, one less than changed, would not hold.
    QVERIFY(done->undo.documents.contains(id));
    State expected = before;
    {
        const std::unique_ptr<Archive> other = Archive::open(archive().dataFolder());
        const std::optional<Document> stored = other->document(id);
        QVERIFY(stored);
        QList<TagId> tags = other->tagsOf(id);
        QDate date = stored->date;
        if (meanwhile == QLatin1String("date")) {
            date = QDate(2020, 5, 5);
        } else if (meanwhile == QLatin1String("only tag")) {
            tags = {m_home};
        } else if (meanwhile == QLatin1String("tag again")) {
            tags << m_taxes;
        } else {
            QVERIFY(other->deleteDocument(id));
            expected.tags.remove(id);
            expected.dates.remove(id);
        }
        if (meanwhile != QLatin1String("deleted")) {
            // The empty path leaves the PDF as it is; only date and tags are written.
            QVERIFY(other->updateDocument(id, DocumentDraft{date, stored->description, tags, {}}));
            std::sort(tags.begin(), tags.end());
            expected.tags[id] = tags;
            expected.dates[id] = date;
        }
    }
    const Outcome<BulkUndone> undone = archive().undoBulkChange(done->undo);
    QVERIFY(undone);
    QCOMPARE(undone->kept, kept);
    QCOMPARE(undone->gone, gone);
    // All but the touched one: of three dates set, two go back; of two tags added, one.
    QCOMPARE(undone->restored, done->changed - 1);
    QCOMPARE(state(), expected);
    verifyIndexAgrees(expected);
}

void TestBulkChange::changes_refusedForAGoneTag()
{
    const Outcome<BulkChange> removed = archive().removeTagFrom(m_selected, m_bills);
    QVERIFY(removed);
    // The gas bill keeps Taxes 2025; Bills is carried by nobody now and may go.
    QCOMPARE(removed->changed, 1);
    QVERIFY(archive().deleteTag(m_bills));
    const State before = state();
    // A tag that is gone refuses the whole change, also a removal, which could have passed as five
    // documents with nothing to do.
    for (const Outcome<BulkChange> &refused :
         {archive().addTagTo(m_selected, m_bills), archive().removeTagFrom(m_selected, m_bills)})
        QVERIFY(!refused && refused.problem().kind == Problem::Kind::NotFound);
    // Undoing would give Bills back to the gas bill. A missing tag refuses the undo as a whole,
    // whereas a missing document is merely counted as gone.
    const Outcome<BulkUndone> undone = archive().undoBulkChange(removed->undo);
    QVERIFY(!undone);
    QCOMPARE(undone.problem().kind, Problem::Kind::NotFound);
    QCOMPARE(state(), before);
}

void TestBulkChange::addTagNamedTo_makesTheTagWithTheChange_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("onlyTheDeleted");
    QTest::addColumn<int>("changed");
    QTest::addColumn<bool>("made");

    // All four documents still there take the new tag; the deleted one is passed over.
    QTest::newRow("a new tag") << "Car" << false << 4 << true;
    // The only document chosen is gone, so no tag may be left behind that nobody carries.
    QTest::newRow("a new tag no document takes") << "Car" << true << 0 << false;
    // Finds Home regardless of case and makes no second tag; the two documents without it change.
    QTest::newRow("a tag there, in other letters") << "home" << false << 2 << false;
}

void TestBulkChange::addTagNamedTo_makesTheTagWithTheChange()
{
    QFETCH(QString, name);
    QFETCH(bool, onlyTheDeleted);
    QFETCH(int, changed);
    QFETCH(bool, made);

    const QList<Tag> before = archive().tags();
    const QList<DocumentId> chosen = onlyTheDeleted ? QList<DocumentId>{m_selected.last()} : m_selected;
    g_transactions = 0;
    Outcome<BulkChange> done = Problem{Problem::Kind::Invalid, {}};
    {
        const StepHook hook(countTransaction);
        done = archive().addTagNamedTo(chosen, name);
    }
    QVERIFY2(done, done ? "" : qPrintable(done.problem().message));
    QCOMPARE(g_transactions, 1);
    QCOMPARE(done->changed, changed);
    QCOMPARE(done->undo.tagMade, made);
    QCOMPARE(done->tag.name.toCaseFolded(), name.toCaseFolded());
    QCOMPARE(archive().tags().size(), before.size() + (made ? 1 : 0));
    // In the row where no document takes the tag, the result still names it, but the archive must
    // not know its id.
    QCOMPARE(archive().tag(done->tag.id).has_value(), changed > 0);
    // Four in both other rows: a new tag on all four documents, or Home on the two that had it and
    // the two that took it.
    QCOMPARE(carryingCount(done->tag.id), changed > 0 ? 4 : 0);

    const Outcome<BulkUndone> undone = archive().undoBulkChange(done->undo);
    QVERIFY(undone);
    QCOMPARE(undone->restored, changed);
    QCOMPARE(undone->tagRemoved, made);
    // Only a tag the change made goes with its undo.
    QCOMPARE(archive().tags(), before);
}

void TestBulkChange::deleteDocuments_data()
{
    QTest::addColumn<PdfFate>("fate");
    QTest::addColumn<bool>("trashAvailable");
    QTest::addColumn<bool>("inFolder");
    QTest::addColumn<bool>("inTrash");

    QTest::newRow("kept") << PdfFate::Keep << true << true << false;
    QTest::newRow("to the trash") << PdfFate::Trash << true << false << true;
    QTest::newRow("no trash on the volume") << PdfFate::Trash << false << true << false;
}

void TestBulkChange::deleteDocuments()
{
    QFETCH(PdfFate, fate);
    QFETCH(bool, trashAvailable);
    QFETCH(bool, inFolder);
    QFETCH(bool, inTrash);

    // The trash of the user's data folder (XDG_DATA_HOME), on the same volume as the archive;
    // a file where its folder would be leaves the volume without a trash.
    const QString trash = QDir(m_fixture->root()).filePath(QStringLiteral("xdg/Trash"));
    if (!trashAvailable) {
        QFile blocker(trash);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    // Rent, the donation receipt and the document already deleted: two deleted, one gone.
    const QList<DocumentId> chosen{m_selected.at(0), m_selected.at(2), m_selected.at(4)};
    QStringList pdfs;
    // The paths are asked for now, as they come from the documents, which are gone after the
    // deletion. The third has none to ask for.
    for (const DocumentId id : chosen.first(2))
        pdfs << *archive().pdfPath(*archive().document(id));
    g_watchedPdf = pdfs.first();

    Outcome<DeletedDocuments> deleted = Problem{Problem::Kind::Invalid, {}};
    {
        const StepHook hook(watchPdfAtCommit);
        deleted = archive().deleteDocuments(chosen, fate);
    }
    QVERIFY(deleted);
    QVERIFY2(g_pdfThereAtCommit, "the PDF left before the rows were gone");
    QCOMPARE(deleted->deleted, 2);
    QCOMPARE(deleted->gone, 1);
    QCOMPARE(deleted->trashed, inTrash ? 2 : 0);
    // Lists the files only when the trash was asked for and could not take them; with
    // PdfFate::Keep, staying in the folder is no exception to report.
    QCOMPARE(deleted->keptWithoutTrash, fate == PdfFate::Trash && !trashAvailable ? pdfs : QStringList());
    for (const DocumentId id : chosen)
        QVERIFY(!archive().document(id));
    // Insurance and the gas bill are left, each with at least one of the two tags.
    QVERIFY(archive().search({m_home, m_taxes}, std::nullopt).size() == 2);
    for (const QString &pdf : std::as_const(pdfs)) {
        QCOMPARE(QFileInfo::exists(pdf), inFolder);
        QCOMPARE(QFileInfo::exists(QDir(trash).filePath(QStringLiteral("files/") + QFileInfo(pdf).fileName())),
                 inTrash);
    }
    // A PDF kept is never offered for filing again.
    QVERIFY(Archive::check(archive().dataFolder()).unfiledPdfs.isEmpty());
}

void TestBulkChange::deleteDocuments_keepsAPdfAnotherRowNames_data()
{
    QTest::addColumn<bool>("sameLetters");
    QTest::addColumn<bool>("bothDeleted");

    // Only the first row goes; the twin still names the file, so it must stay and be reported in
    // keptAsNamed.
    QTest::newRow("another row names it") << true << false;
    QTest::newRow("another row names it in other letters") << false << false;
    // No row is left to name the file: it goes to the trash once, though two deleted documents
    // named it.
    QTest::newRow("both rows deleted") << true << true;
}

void TestBulkChange::deleteDocuments_keepsAPdfAnotherRowNames()
{
    QFETCH(bool, sameLetters);
    QFETCH(bool, bothDeleted);

    const DocumentId rent = m_selected.at(0);
    const std::optional<Document> stored = archive().document(rent);
    QVERIFY(stored);
    const QString pdf = *archive().pdfPath(*stored);
    // Another program adds a second row for the same file.
    DocumentId twin = 0;
    {
        PlainSql other(archive().dataFolder());
        twin = DocumentId(other.number(QStringLiteral("SELECT max(link) + 1 FROM scans")));
        // Written past the archive, with the file and folder in capitals in one row: a name that
        // differs only in case must still count as naming the PDF.
        QVERIFY(other.exec(QStringLiteral("INSERT INTO scans (link, description, date, fname, location) "
                                          "SELECT ?, 'Rent, again', date, ?, ? FROM scans WHERE link = ?"),
                           {twin, sameLetters ? stored->fileName : stored->fileName.toUpper(),
                            sameLetters ? stored->folder : stored->folder.toUpper(), rent}));
        QVERIFY(other.exec(QStringLiteral("INSERT INTO tagged (scan, tag) VALUES (?, ?)"), {twin, m_home}));
    }
    const QList<DocumentId> chosen = bothDeleted ? QList<DocumentId>{rent, twin} : QList<DocumentId>{rent};
    const Outcome<DeletedDocuments> deleted = archive().deleteDocuments(chosen, PdfFate::Trash);
    QVERIFY(deleted);
    QCOMPARE(deleted->deleted, int(chosen.size()));
    QCOMPARE(deleted->trashed, bothDeleted ? 1 : 0);
    QCOMPARE(deleted->keptAsNamed, bothDeleted ? QStringList() : QStringList{pdf});
    QVERIFY(deleted->keptWithoutTrash.isEmpty());
    QCOMPARE(QFileInfo::exists(pdf), !bothDeleted);
    const QString trashed = QDir(m_fixture->root()).filePath(QStringLiteral("xdg/Trash/files/"));
    // Lists the trash itself, so a second copy or a stray file would show. A trash folder that was
    // never made gives an empty list.
    QCOMPARE(QDir(trashed).entryList(QDir::Files), bothDeleted ? QStringList{QFileInfo(pdf).fileName()} : QStringList());
}

QTEST_GUILESS_MAIN(TestBulkChange)
#include "tst_bulkchange.moc"
