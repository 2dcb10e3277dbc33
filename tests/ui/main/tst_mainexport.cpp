// The main window's export: the selected documents or all found, each PDF with index.csv or one
// merged PDF, into a folder the user picks, a folder holding files only once the user agrees,
// and a summary; keys sent where a keyboard sends them, a real archive and real files.
#include "MainWindowTest.h"

#include "core/Clock.h"
#include "pdf/PdfPages.h"
#include "support/FileBytes.h"
#include "support/LayoutCheck.h"
#include "support/WindowCheck.h"
#include "ui/main/ExportDialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QDirIterator>
#include <QRadioButton>
#include <QSignalSpy>

using namespace filora;
using namespace filora::test;

namespace {

// The clock init() fixes for the tests. It is later than the date of each document filed here, and
// its date shows up in the merged file's name, "Documents 2026-12-18.pdf".
const QDate today(2026, 12, 18);

// Sends the keys to whichever widget has the focus, so a shortcut works only if it is reachable
// from there. Without a focus widget the test is marked failed, but QVERIFY returns from this
// helper alone and the caller runs on.
void press(const QKeySequence &keys)
{
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);
    QTest::keySequence(focus, keys);
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    press(QKeySequence(key | modifiers));
}

// QKeySequence::mnemonic reads the letter after the ampersand in the button's text: "E&xit" gives
// Alt+X. A text without one gives an empty sequence.
QKeySequence accessKey(const QAbstractButton *button)
{
    return QKeySequence::mnemonic(button->text());
}

// Chooses the export dialog's button by its access key, which clicks it a moment later, as the
// desktop shows the press.
void choose(const QString &name)
{
    // Searches the window that has the focus, so the export dialog must already be active, which
    // openExportDialog() waits for.
    auto *button = QApplication::focusWidget()->window()->findChild<QRadioButton *>(name);
    QVERIFY2(button, qPrintable(name));
    press(accessKey(button));
    // Waiting here keeps the next key from arriving before the choice has taken effect.
    QTRY_VERIFY(button->isChecked());
}

// Files only, sorted by name; subfolders are left out. A folder that does not exist gives an empty
// list, just as an empty one does.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

// Drives the export through the keyboard alone. The folder picker and the message boxes belong to
// the fixture: a test queues their answers before it presses a key, then checks what they
// recorded. QTest runs init() and cleanup() around each data row, so no row sees another's archive
// or files.
class TestMainExport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void exportsTheChosenDocuments_data();
    void exportsTheChosenDocuments();
    void folderHoldingFilesAsksFirst_data();
    void folderHoldingFilesAsksFirst();
    void nothingFoundSaysSo();
    void mergeOfNoReadablePdfSaysSo();
    void dataFolderRefused_data();
    void dataFolderRefused();
    void dialogLayout_data();
    void dialogLayout();

private:
    // Three documents of Bills, listed in the window, which is active.
    MainWindow &openWithDocuments();
    // Starts the export from the keyboard: its dialog opens with the focus.
    void openExportDialog();
    QString exportedName(int index) const;

    // Declared before the window, which works on this fixture's archive and settings and so has to
    // be destroyed first.
    std::unique_ptr<Fixture> m_fixture;
    std::unique_ptr<MainWindow> m_window;
    // Counts the window's archiveCheckFinished signals; a test waits until it is no longer empty
    // before it reads or changes the archive's files.
    std::unique_ptr<QSignalSpy> m_archiveChecked;
    // In filing order, which is also date order and the order of the results list, so a row number
    // is an index into this list too.
    QList<DocumentId> m_documents;
    // Where the exports go, under the fixture's root. init() sets only the path; the folder is not
    // created there, so an export into it normally meets no existing files and asks no question.
    QString m_folder;
};

void TestMainExport::init()
{
    m_fixture = std::make_unique<Fixture>();
    m_fixture->makeDataFolder();
    clock::setFixed(QDateTime(today, QTime(14, 30, 5)));
    m_folder = QDir(m_fixture->root()).filePath(QStringLiteral("export"));
}

// Takes things down in the reverse order of their use: the spy, the window it watches, then the
// fixture under both.
void TestMainExport::cleanup()
{
    m_archiveChecked.reset();
    m_window.reset();
    clock::setFixed(QDateTime());
    // Checked once the window is gone, so that a report made while it closes fails the test as
    // well.
    QVERIFY2(m_fixture->sink.reports.isEmpty(), qPrintable(m_fixture->sink.reports.join(QLatin1Char('\n'))));
    m_fixture.reset();
}

MainWindow &TestMainExport::openWithDocuments()
{
    const TagId bills = addTag(m_fixture->archive(), QStringLiteral("Bills"));
    // The braces evaluate the calls from left to right, so the ids follow the dates. That matters
    // because each call writes, files and removes the same incoming.pdf, and because the list is
    // compared in order below.
    m_documents = {fileDocument(*m_fixture, QDate(2026, 1, 5), QStringLiteral("Gas"), {bills}),
                   fileDocument(*m_fixture, QDate(2026, 2, 5), QStringLiteral("Water"), {bills}),
                   fileDocument(*m_fixture, QDate(2026, 3, 5), QStringLiteral("Phone"), {bills})};
    m_window = openMainWindow(*m_fixture);
    // Attached before anything here waits for events, so the signal is still on record if it comes
    // long before a test looks for it.
    m_archiveChecked = std::make_unique<QSignalSpy>(m_window.get(), &MainWindow::archiveCheckFinished);
    // With all dates the filter's date range cannot hide one of the documents.
    control<QCheckBox>(*m_window, "allDates")->setChecked(true);
    addToFilter(*m_window, QStringLiteral("Bills"));
    // Compares the ids in order, not just their number. A function that returns a reference cannot
    // use QVERIFY, which returns without a value, so a failure ends the program.
    if (resultIds(*m_window) != m_documents || !showActive(*m_window))
        qFatal("the window does not list the documents");
    // press() needs a focus widget, and the results list is where the export shortcut is to be
    // sent from.
    control<QTableView>(*m_window, "resultsView")->setFocus();
    return *m_window;
}

QString TestMainExport::exportedName(int index) const
{
    static const char *const names[] = {"2026-01-05 Gas", "2026-02-05 Water", "2026-03-05 Phone"};
    // The first arg() fills %1 and the second %2. For index 1 and a document id of 2 the name is
    // "2026-02-05 Water [2].pdf". The index must be 0 to 2, and the documents must have been
    // filed.
    return QStringLiteral("%1 [%2].pdf").arg(QLatin1String(names[index])).arg(m_documents[index]);
}

void TestMainExport::openExportDialog()
{
    press(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    // The focus may belong to no widget while it passes from window to window, hence the null test
    // first. Once this holds, further keys go to the dialog.
    QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window()->objectName() == QLatin1String("exportDialog"));
}

// The rows pair a selection with the buttons pressed. With no selection the choice between
// selected and all is hidden and all three are exported; with one, the selected document is the
// default until exportAll is chosen.
void TestMainExport::exportsTheChosenDocuments_data()
{
    QTest::addColumn<int>("selectedRow"); // -1: none
    QTest::addColumn<bool>("choiceShown");
    QTest::addColumn<QStringList>("choices"); // the dialog's buttons chosen by their access keys
    QTest::addColumn<QList<int>>("exported");
    QTest::addColumn<bool>("merged");

    QTest::newRow("nothing selected: all found") << -1 << false << QStringList{} << QList<int>{0, 1, 2} << false;
    QTest::newRow("the selected one") << 1 << true << QStringList{} << QList<int>{1} << false;
    QTest::newRow("all found though one is selected") << 1 << true << QStringList{"exportAll"} << QList<int>{0, 1, 2}
                                                      << false;
    QTest::newRow("merged, all found") << -1 << false << QStringList{"exportMerged"} << QList<int>{0, 1, 2} << true;
    QTest::newRow("merged, the selected one") << 2 << true << QStringList{"exportMerged"} << QList<int>{2} << true;
    // The two ways to export exclude each other, so going back to copies must undo the merge
    // completely: one PDF with index.csv, and no merged file.
    QTest::newRow("merged, then each after all") << 2 << true << QStringList{"exportMerged", "exportCopies"}
                                                 << QList<int>{2} << false;
}

void TestMainExport::exportsTheChosenDocuments()
{
    QFETCH(int, selectedRow);
    QFETCH(bool, choiceShown);
    QFETCH(QList<int>, exported);
    QFETCH(bool, merged);
    QFETCH(QStringList, choices);
    MainWindow &w = openWithDocuments();
    if (selectedRow >= 0)
        selectResult(w, selectedRow);
    else
        control<QTableView>(w, "resultsView")->clearSelection();
    // The window's own workers are done with the archive.
    QTRY_VERIFY(!m_archiveChecked->isEmpty());
    m_fixture->archive().waitForPdfHashes();
    QVERIFY(m_fixture->archive().waitForText());
    // The database's bytes before the export, compared again at the end to show that exporting
    // leaves them alone. Read only after the waits above, since a worker still storing its results
    // could change them in between.
    const QByteArray database = readFile(QDir(m_fixture->archive().dataFolder()).filePath(QStringLiteral("db.mdb")));
    m_fixture->picker.answers.enqueue(m_folder);

    openExportDialog();
    QCOMPARE(QApplication::focusWidget()->window()->findChild<QWidget *>(QStringLiteral("exportWhich"))->isVisible(), choiceShown);
    for (const QString &choice : choices)
        choose(choice);
    press(Qt::Key_Return);

    // Exactly one message, the summary: the folder holds no files yet, so no question comes before
    // it.
    QTRY_COMPARE(m_fixture->messages.shown.size(), 1);
    QCOMPARE(m_fixture->picker.titles, QStringList{"Export the documents into"});
    const RecordingMessages::Shown &summary = m_fixture->messages.shown.first();
    QCOMPARE(summary.icon, Messages::Icon::Information);
    QStringList expected;
    if (merged) {
        const QString name = QStringLiteral("Documents 2026-12-18.pdf");
        expected << name;
        // Each filed PDF has one page, so the page count equals the number of documents merged: 3
        // for all found, 1 for a single one.
        QCOMPARE(PdfPages::pageCount(QDir(m_folder).filePath(name)), exported.size());
        QVERIFY2(summary.text.contains(QDir::toNativeSeparators(QDir(m_folder).filePath(name))), qPrintable(summary.text));
    } else {
        for (const int index : exported)
            expected << exportedName(index);
        expected << QStringLiteral("index.csv");
        // One line end for the header and one for each document, the last line included: three
        // documents give 4.
        QCOMPARE(readFile(QDir(m_folder).filePath(QStringLiteral("index.csv"))).count("\r\n"), exported.size() + 1);
        QVERIFY2(summary.text.contains(QDir::toNativeSeparators(m_folder)), qPrintable(summary.text));
    }
    // filesIn() sorts by name, while the expected names were collected in the row's order. The
    // comparison is of whole lists, so a leftover temporary file would fail it too.
    expected.sort();
    QCOMPARE(filesIn(m_folder), expected);
    QCOMPARE(readFile(QDir(m_fixture->archive().dataFolder()).filePath(QStringLiteral("db.mdb"))), database);
    // The dialog may be deleted only once events run again, so its absence is waited for.
    QTRY_VERIFY(!w.findChild<QDialog *>(QStringLiteral("exportDialog")));
}

// The file count includes the index.csv already there. Copies give three PDFs and the replaced
// index.csv, 4 in all; a merge adds one PDF beside it, 2; after No it remains alone, 1.
void TestMainExport::folderHoldingFilesAsksFirst_data()
{
    QTest::addColumn<bool>("merged");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<int>("files");
    QTest::addColumn<QString>("replaced");

    const QString copies = QStringLiteral(" No file there is replaced but an index.csv.");
    const QString merge = QStringLiteral(" No file there is replaced.");
    QTest::newRow("Yes exports") << false << true << 4 << copies;
    QTest::newRow("No leaves the folder") << false << false << 1 << copies;
    QTest::newRow("merged, Yes exports") << true << true << 2 << merge;
    QTest::newRow("merged, No leaves the folder") << true << false << 1 << merge;
}

void TestMainExport::folderHoldingFilesAsksFirst()
{
    QFETCH(bool, merged);
    QFETCH(bool, yes);
    QFETCH(int, files);
    QFETCH(QString, replaced);
    openWithDocuments();
    QVERIFY(QDir().mkpath(m_folder));
    // Contents no export would write, so the test can tell whether the file was replaced.
    QVERIFY(writeFile(QDir(m_folder).filePath(QStringLiteral("index.csv")), "someone else's"));
    m_fixture->picker.answers.enqueue(m_folder);
    m_fixture->messages.answers.enqueue(yes ? Messages::Answer::Yes : Messages::Answer::No);

    openExportDialog();
    if (merged)
        choose(QStringLiteral("exportMerged"));
    press(Qt::Key_Return);

    // Yes brings the question and then the summary; after No the question is the only message.
    QTRY_COMPARE(m_fixture->messages.shown.size(), yes ? 2 : 1);
    const RecordingMessages::Shown &question = m_fixture->messages.shown.first();
    QCOMPARE(question.buttons, Messages::Buttons::YesNo);
    QCOMPARE(question.text, QStringLiteral("The folder \"%1\" already holds files. Export into it?%2")
                                .arg(QDir::toNativeSeparators(m_folder), replaced));
    QCOMPARE(filesIn(m_folder).size(), files);
    // An exported index.csv starts with its "date" column. Only copies after Yes may replace the
    // file; a merge leaves the other contents even when the user agrees.
    QCOMPARE(readFile(QDir(m_folder).filePath(QStringLiteral("index.csv"))).startsWith("date,"), yes && !merged);
}

void TestMainExport::dataFolderRefused_data()
{
    QTest::addColumn<QString>("folder"); // under the data folder, or "link" for a link to a month folder in it
    QTest::addColumn<bool>("merged");

    QTest::newRow("the data folder") << QString() << false;
    QTest::newRow("a month folder") << "scanned_files/0126" << false;
    QTest::newRow("a month folder, merged") << "scanned_files/0126" << true;
    QTest::newRow("a link into it") << "link" << false;
}

void TestMainExport::dataFolderRefused()
{
    QFETCH(QString, folder);
    QFETCH(bool, merged);
    openWithDocuments();
    const QString data = m_fixture->archive().dataFolder();
    QString chosen = QDir(data).filePath(folder);
    // The chosen path runs through a link outside the data folder, so its spelling does not give
    // away that it ends inside. It is refused only if the link is resolved.
    if (folder == QLatin1String("link")) {
        chosen = QDir(m_fixture->root()).filePath(QStringLiteral("link"));
        QVERIFY(QFile::link(QDir(data).filePath(QStringLiteral("scanned_files")), chosen));
        chosen = QDir(chosen).filePath(QStringLiteral("0126"));
    }
    // The window's own workers are done with the archive.
    QTRY_VERIFY(!m_archiveChecked->isEmpty());
    m_fixture->archive().waitForPdfHashes();
    QVERIFY(m_fixture->archive().waitForText());
    // Lists every path below the data folder, hidden ones and folders included, so even an empty
    // folder left by a refused export would show. Sorted, because QDirIterator promises no order.
    // It compares names, not contents.
    const auto listing = [&data] {
        QStringList files;
        QDirIterator it(data, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
        return files;
    };
    const QStringList before = listing();
    m_fixture->picker.answers.enqueue(chosen);

    openExportDialog();
    if (merged)
        choose(QStringLiteral("exportMerged"));
    press(Qt::Key_Return);

    QTRY_COMPARE(m_fixture->messages.shown.size(), 1);
    QCOMPARE(m_fixture->messages.shown.first().title, QStringLiteral("Error"));
    QVERIFY2(m_fixture->messages.shown.first().text.contains(QStringLiteral("lies inside the data folder")),
             qPrintable(m_fixture->messages.shown.first().text));
    QCOMPARE(listing(), before);
}

void TestMainExport::mergeOfNoReadablePdfSaysSo()
{
    MainWindow &w = openWithDocuments();
    // The window's own workers are done with the PDFs.
    QTRY_VERIFY(!m_archiveChecked->isEmpty());
    m_fixture->archive().waitForPdfHashes();
    QVERIFY(m_fixture->archive().waitForText());
    // Overwrites each stored PDF with text that is no PDF. This has to come after the waits, or
    // the window's workers could still be reading the files.
    for (const DocumentId id : std::as_const(m_documents))
        QVERIFY(writeFile(*m_fixture->archive().pdfPath(*m_fixture->archive().document(id)), "notes"));
    m_fixture->picker.answers.enqueue(m_folder);

    openExportDialog();
    choose(QStringLiteral("exportMerged"));
    press(Qt::Key_Return);

    QTRY_COMPARE(m_fixture->messages.shown.size(), 1);
    const RecordingMessages::Shown &told = m_fixture->messages.shown.first();
    QCOMPARE(told.icon, Messages::Icon::Critical);
    QVERIFY2(told.text.startsWith(QStringLiteral("No PDF could be read; no merged PDF was written.")), qPrintable(told.text));
    // Each of the three documents is named as left out, not just the first that failed.
    QCOMPARE(told.text.count(QStringLiteral("was not exported")), 3);
    QCOMPARE(filesIn(m_folder), QStringList());
    QTRY_VERIFY(!w.findChild<QDialog *>(QStringLiteral("exportDialog")));
}

// The archive holds no documents here. The shortcut is pressed directly, as openExportDialog()
// would wait for a dialog that must not appear, and the message is expected by the time the key
// press returns.
void TestMainExport::nothingFoundSaysSo()
{
    m_window = openMainWindow(*m_fixture);
    QVERIFY(showActive(*m_window));
    control<QTableView>(*m_window, "resultsView")->setFocus();
    press(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(m_fixture->messages.texts(), QStringList{"There is no document to export: find the documents first."});
    // The export stops before it asks for a folder.
    QVERIFY(m_fixture->picker.titles.isEmpty());
    QVERIFY(!m_window->findChild<QDialog *>(QStringLiteral("exportDialog")));
}

void TestMainExport::dialogLayout_data()
{
    test::addFontAndScreenRows();
}

void TestMainExport::dialogLayout()
{
    QFETCH(qreal, fontScale);
    QFETCH(QSize, screen);
    // Set before the dialog is made, so that its layout is worked out with the scaled font, and
    // kept until the test ends.
    const test::ScaledApplicationFont font(fontScale);
    ExportDialog dialog(12, 1234);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Both checks are gathered into one list, so a failure reports all the problems at once.
    const QStringList problems = test::layoutProblems(&dialog) + test::cutWrappedTexts(&dialog);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    QVERIFY(dialog.width() <= screen.width() && dialog.height() <= screen.height());
}

QTEST_MAIN(TestMainExport)
#include "tst_mainexport.moc"
