// The main window's search by the documents' text: the field of words with the tags and dates,
// the words kept for the next start, the words around the matches, the background reading in
// the status bar with its pause, unread texts read again and the OCR languages. Over PDFs with a
// text layer, read in milliseconds without OCR.

#include "MainWindowTest.h"

#include "archive/TextReading.h"
#include "archive/TextSearch.h"
#include "core/Clock.h"
#include "support/Engines.h"
#include "support/LayoutCheck.h"
#include "support/PrintedPages.h"
#include "support/WindowCheck.h"
#include "ui/common/PopupMenu.h"
#include "ui/main/ResultsModel.h"
#include "ui/main/WordsField.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace filora;
using namespace filora::test;

namespace {

// The day init() fixes the program's clock to. Several tests also file their documents under it.
const QDate today(2009, 9, 23);

// Holds the reading of text before each document until let go, so that a test sees it under way.
// Its state outlives it: the worker may still be leaving the hook when a test ends.
class ReadingGate
{
public:
    // The flag is closed before the hook is set. The other way round, a worker could pass through
    // wait() on the open flag left by the gate before.
    ReadingGate()
    {
        {
            const std::lock_guard lock(s_mutex);
            s_open = false;
        }
        TextReading::setHook(&ReadingGate::wait);
    }
    // Taking the hook away keeps later documents from calling wait(), but a worker already inside
    // it still sleeps there. Without open() it would stay blocked.
    ~ReadingGate()
    {
        TextReading::setHook(nullptr);
        open();
    }
    ReadingGate(const ReadingGate &) = delete;
    ReadingGate &operator=(const ReadingGate &) = delete;

    // Static, so that a test can let the reading go while its const gate is still in scope. The
    // flag stays true, so documents that follow pass without stopping until another gate is made.
    // The notice is sent after the lock is released, so a woken worker need not wait for the
    // mutex.
    static void open()
    {
        {
            const std::lock_guard lock(s_mutex);
            s_open = true;
        }
        s_changed.notify_all();
    }

private:
    // Runs on the reading's worker, not on the test's thread. The condition checks the flag
    // itself, so neither an open() that came before the wait nor a spurious wakeup goes wrong. The
    // argument is not used: every document is held alike.
    static void wait(qint32)
    {
        std::unique_lock lock(s_mutex);
        s_changed.wait(lock, [] { return s_open; });
    }

    static inline std::mutex s_mutex;
    static inline std::condition_variable s_changed;
    static inline bool s_open = true;
};

} // namespace

// Each test, and each data row, gets a fresh fixture from init(). The helpers build on one
// another: fileLetters() files the documents, readLetters() also has them read, openAtWords()
// opens the window, and enterWords() types into whichever widget has the keyboard. Most keys go to
// the focus widget, so the window must be active before any are sent.
class TestMainText : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void words_findEveryKindOfPage_data();
    void words_findEveryKindOfPage();
    void words_narrowTheResults_data();
    void words_narrowTheResults();
    void words_returnSearchesAtOnce();
    void words_neverShowAnEarlierAnswer();
    void words_followTheReading();
    void words_editedDocumentStaysSelected();
    void words_keptForTheNextStart();
    void words_storedOnlyWhenChanged();
    void snippet_marksTheWords_data();
    void snippet_marksTheWords();
    void layout_fitsWithTheWordsAndTheReading_data();
    void layout_fitsWithTheWordsAndTheReading();

    void progress_shownWhileReadingAndGoneWhenDone();
    void progress_pauseStopsTheReading();
    void textNotRead_saidAndReadAgain_data() { addEngineRows(); }
    void textNotRead_saidAndReadAgain();
    void ocrLanguages_chosenInMaintenance();
    void ocrLanguages_missingPackNamed();

private:
    // The row's engine: on the server, the fixture's archive is a data folder of its own naming
    // a fresh database. False when it cannot be made.
    bool useEngine(Engine engine);
    MainWindow &open();
    Archive &archive() { return m_fixture->archive(); }
    DocumentId filePdf(const QDate &date, const QString &description, const QList<TagId> &tags, const QByteArray &pdf);
    DocumentId fileText(const QDate &date, const QString &description, const QList<TagId> &tags,
                        const QString &text);
    // The three documents most tests search: two bills and a letter; read, or not yet.
    void readLetters();
    void fileLetters();
    // Puts the keyboard in the field of words with its key.
    void focusWords();
    // Opens the window active with the keyboard in the field of words.
    MainWindow &openAtWords();
    // The words field's search for "invoice" finds the two bills; the last is selected by keys.
    MainWindow &openAtTheLastInvoice();
    QString selectedDescription() const;
    // Opens Maintenance -> OCR Languages with their keys; null when the menu did not open.
    const PopupMenu *openOcrLanguages();
    // Types the words and Enter.
    static void enterWords(const QString &words);
    // Looks in m_window, so open() must have run first, as for readingText().
    QLineEdit *wordsField() const { return control<QLineEdit>(*m_window, "wordsField"); }
    QLabel *readingText() const { return control<QLabel>(*m_window, "textReadingText"); }

    // Declared before the window, and so destroyed after it: the window works on the fixture's
    // archive.
    std::unique_ptr<Fixture> m_fixture;
    std::unique_ptr<MainWindow> m_window;
    // Both ids stay 0 until fileLetters() has made the tags. Tests that do not call it add a tag
    // of their own.
    TagId m_bills = 0;
    TagId m_letters = 0;
};

void TestMainText::init()
{
    m_fixture = std::make_unique<Fixture>();
    m_fixture->makeDataFolder();
    clock::setFixed(QDateTime(today, QTime(14, 30, 5)));
}

// Runs after failed and skipped tests too. The window goes before the fixture whose archive it
// uses, and the fixed time is taken back so that it does not reach into the next test.
void TestMainText::cleanup()
{
    m_window.reset();
    clock::setFixed(QDateTime());
    m_fixture.reset();
}

// SQLite needs nothing more, since init() has already made the data folder. For another engine the
// fixture is switched to a second folder, so this must be called before any document is filed:
// what was filed earlier would be in the first folder's archive.
bool TestMainText::useEngine(Engine engine)
{
    if (engine == Engine::SQLite)
        return true;
    const QString folder = QDir(m_fixture->root()).filePath(QStringLiteral("office"));
    QString problem;
    if (!makeDataFolder(engine, folder, &problem)) {
        qWarning("no archive on the server: %s", qPrintable(problem));
        return false;
    }
    m_fixture->openDataFolder(folder);
    return true;
}

// The window is made but not shown. Tests call showActive() themselves, after any setup that must
// come before the first frame.
MainWindow &TestMainText::open()
{
    m_window = openMainWindow(*m_fixture);
    return *m_window;
}

DocumentId TestMainText::fileText(const QDate &date, const QString &description, const QList<TagId> &tags,
                                  const QString &text)
{
    return filePdf(date, description, tags, textLayerPdf({text}));
}

// Writes the bytes to a passing file under the fixture's root, files that and removes it, so the
// same name serves for each document. A failure ends the program with qFatal, because QVERIFY
// returns without a value and cannot be used in a function that returns an id.
DocumentId TestMainText::filePdf(const QDate &date, const QString &description, const QList<TagId> &tags,
                                 const QByteArray &bytes)
{
    const QString pdf = QDir(m_fixture->root()).filePath(QStringLiteral("incoming.pdf"));
    QFile file(pdf);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(pdf));
    // Closed before filing, so that the buffered bytes are on the disk when the archive takes the
    // file.
    file.close();
    const Outcome<DocumentId> filed = archive().fileDocument(DocumentDraft{date, description, tags, pdf});
    if (!filed)
        qFatal("cannot file %s: %s", qPrintable(description), qPrintable(filed.problem().message));
    QFile::remove(pdf);
    return *filed;
}

// The texts overlap on purpose: "gas" is in the gas bill and the letter, "invoice" in both bills,
// "telekom" in the phone bill alone. The dates differ, and the results are expected oldest first:
// Letter (2001), Phone bill (August 2009), Gas bill (September 2009). Changing a word or a date
// here changes what many tests expect.
void TestMainText::fileLetters()
{
    m_bills = addTag(archive(), QStringLiteral("Bills"));
    m_letters = addTag(archive(), QStringLiteral("Letters"));
    fileText(QDate(2009, 9, 1), QStringLiteral("Gas bill"), {m_bills}, QStringLiteral("Stadtwerke gas invoice for September"));
    fileText(QDate(2009, 8, 1), QStringLiteral("Phone bill"), {m_bills}, QStringLiteral("Telekom phone invoice for August"));
    fileText(QDate(2001, 1, 2), QStringLiteral("Letter"), {m_letters},
             QStringLiteral("Dear customer, your gas meter will be read near the end of March"));
}

// The texts are all read before a window is opened, so a search that follows does not depend on
// how far the reading has come.
void TestMainText::readLetters()
{
    fileLetters();
    archive().startTextReading({QStringLiteral("eng")});
    QVERIFY(archive().waitForText());
}

// Alt+R is sent to the widget that has the keyboard, so there must be one: the window has to be
// shown active first. The check then makes sure that words typed next reach the field.
void TestMainText::focusWords()
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), wordsField());
}

MainWindow &TestMainText::openAtWords()
{
    MainWindow &w = open();
    // qFatal instead of QVERIFY, since the function must return a window. Without an active window
    // the keys of the tests would have no widget to go to.
    if (!showActive(w))
        qFatal("the main window is not active");
    focusWords();
    return w;
}

// Alt+M goes to the focus widget and opens Maintenance. G then goes to the focus window, because
// an open popup takes the keys sent to the window. The submenu may open a moment later, hence the
// wait. The menu returned belongs to the window.
const PopupMenu *TestMainText::openOcrLanguages()
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::AltModifier);
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_G);
    const auto *languages = control<PopupMenu>(*m_window, "ocrLanguagesMenu");
    return QTest::qWaitFor([&] { return QApplication::activePopupWidget() == languages; }) ? languages : nullptr;
}

// Types at the cursor, so a second call adds to the words already there: "invoice" and then "
// septem" leave "invoice septem". Text that is selected is replaced instead.
void TestMainText::enterWords(const QString &words)
{
    QTest::keyClicks(QApplication::focusWidget(), words);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

void TestMainText::words_findEveryKindOfPage_data()
{
    QTest::addColumn<QByteArray>("pdf");
    // The same two lines in three forms. The first two carry no text layer, so their words can
    // come only from OCR; the third is read directly.
    const QStringList letter{QStringLiteral("Dear Mrs Fischer, your pension statement"),
                             QStringLiteral("for the year is enclosed. Kind regards")};
    QTest::newRow("a scanned page of printed text") << scannedPdf({printedPage(letter)});
    QTest::newRow("a page photographed") << photographedPdf(letter);
    QTest::newRow("a PDF with a text layer") << textLayerPdf(letter);
}

void TestMainText::words_findEveryKindOfPage()
{
    QFETCH(QByteArray, pdf);
    fileLetters();
    filePdf(QDate(2009, 8, 10), QStringLiteral("Pension"), {m_letters}, pdf);
    archive().startTextReading({QStringLiteral("eng")});
    QVERIFY(archive().waitForText());
    const MainWindow &w = openAtWords();

    // "pension" is in the first line and "enclo" begins "enclosed" in the second, so both lines
    // must have been read. None of the other documents holds either word. No Return is sent: the
    // search follows the typing by itself.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("pension enclo"));

    QTRY_COMPARE(resultTexts(w, ResultsModel::DescriptionColumn), QStringList{"Pension"});
}

void TestMainText::words_narrowTheResults_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<bool>("allDates");
    QTest::addColumn<QStringList>("found");
    // The dates, when not all, are those of the filter: 2009-08-15 to 2009-12-31.
    for (const Engine engine : engines()) {
        // The engine is already streamed into the row returned, so each call adds the other four
        // columns in order: words, tags, all dates, expected descriptions.
        const auto row = [&](const char *name) -> QTestData & {
            return QTest::newRow(engineRow(engine, name)) << engine;
        };
        row("a word and a tag") << "gas" << QStringList{"Bills"} << true << QStringList{"Gas bill"};
        // Both bills hold "invoice", but the phone bill of 2009-08-01 lies before 2009-08-15, so
        // the gas bill alone is left.
        row("a word, a tag and dates") << "invoice" << QStringList{"Bills"} << false << QStringList{"Gas bill"};
        row("a word alone") << "gas" << QStringList{} << true << QStringList{"Letter", "Gas bill"};
        row("a word alone and dates") << "gas" << QStringList{} << false << QStringList{"Gas bill"};
        // A document needs only one of the chosen tags: each bill has Bills and not Letters, and
        // both are found. The last word counts as the beginning of a word, so "invo" finds
        // "invoice".
        row("the last word begun") << "invo" << QStringList{"Bills", "Letters"} << true
                                   << QStringList{"Phone bill", "Gas bill"};
        row("all words must occur") << "gas invoice" << QStringList{} << true << QStringList{"Gas bill"};
        // "i" begins "invoice" in the gas bill. The letter holds "gas" but no word beginning with
        // i.
        row("a last word of one letter") << "gas i" << QStringList{} << true << QStringList{"Gas bill"};
        row("letter case and blanks") << "  GAS   Meter " << QStringList{} << true << QStringList{"Letter"};
        row("a word no document holds") << "water" << QStringList{"Bills"} << true << QStringList{};
        // From here on the rows type characters and words that mean something in a full-text query
        // language. They must be taken as plain words and separators: "-gas" finds the documents
        // with "gas", not those without it.
        row("quotes") << "\"gas\"" << QStringList{} << true << QStringList{"Letter", "Gas bill"};
        row("star") << "gas*" << QStringList{} << true << QStringList{"Letter", "Gas bill"};
        row("minus") << "-gas" << QStringList{} << true << QStringList{"Letter", "Gas bill"};
        // The letter holds "near", "gas" and "meter" as ordinary words, so it is found.
        row("NEAR as a word") << "NEAR gas meter" << QStringList{} << true << QStringList{"Letter"};
        // Read as the three words near, gas and invoice, this matches nothing: the letter lacks
        // "invoice" and the gas bill lacks "near". As an operator it would have found the gas
        // bill, where "gas invoice" stands together.
        row("NEAR with its parentheses") << "NEAR(gas, invoice)" << QStringList{} << true << QStringList{};
        // No document holds the word "or". As an operator it would have found all three.
        row("OR as a word") << "gas OR phone" << QStringList{} << true << QStringList{};
        // "body" is searched as a word, and no document holds it.
        row("a column name") << "body:gas" << QStringList{} << true << QStringList{};
        // No word is left to search for and no tag is chosen, so the list stays empty.
        row("only punctuation") << "?!.." << QStringList{} << true << QStringList{};
    }
}

void TestMainText::words_narrowTheResults()
{
    QFETCH(Engine, engine);
    QFETCH(QString, typed);
    QFETCH(QStringList, tags);
    QFETCH(bool, allDates);
    QFETCH(QStringList, found);
    FILORA_REQUIRE_ENGINE(engine);
    QVERIFY(useEngine(engine));
    readLetters();
    MainWindow &w = open();
    QVERIFY(showActive(w));
    for (const QString &tag : tags)
        addToFilter(w, tag);
    // Both dates are set in each row, also where all dates are wanted. That way such a row shows
    // that the checkbox overrules them.
    control<QDateEdit>(w, "fromDate")->setDate(QDate(2009, 8, 15));
    control<QDateEdit>(w, "toDate")->setDate(QDate(2009, 12, 31));
    control<QCheckBox>(w, "allDates")->setChecked(allDates);
    focusWords();

    QTest::keyClicks(QApplication::focusWidget(), typed);

    QTRY_COMPARE(resultTexts(w, ResultsModel::DescriptionColumn), found);
    // The rows with operators and punctuation must not only find the right documents but also
    // raise no error report or message.
    QVERIFY(m_fixture->sink.reports.isEmpty());
    QVERIFY(m_fixture->messages.shown.isEmpty());
    // The words go, and the tags and dates alone search again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    // Without tags nothing is listed once the words are gone. Bills with all dates gives 3 - 1 =
    // 2, Bills within the dates 2 - 1 = 1 (the gas bill), and both tags with all dates 3 - 0 = 3.
    const int byTagsAlone = tags.isEmpty() ? 0 : (allDates ? 3 : 2) - (tags.contains(QStringLiteral("Letters")) ? 0 : 1);
    QTRY_COMPARE(resultTexts(w, ResultsModel::DescriptionColumn).size(), byTagsAlone);
}

void TestMainText::words_returnSearchesAtOnce()
{
    readLetters();
    const MainWindow &w = openAtWords();
    // Set up once the field has the keyboard, so it counts the signals of the typed words alone.
    // One signal in the end means that the seven letters sent none and Return sent one.
    QSignalSpy searched(control<WordsField>(w, "wordsField"), &WordsField::wordsChanged);

    enterWords(QStringLiteral("telekom"));

    // No event has run since the keys: the search was asked for on the key itself, not on the
    // pause after it.
    QCOMPARE(searched.count(), 1);
    QTRY_COMPARE(resultTexts(w, ResultsModel::DescriptionColumn), QStringList{"Phone bill"});
}

// The window searches on another thread, so an answer can arrive after its question is out of
// date. Each reset of the results' model is recorded here, so an outdated list counts even when
// the right one replaces it a moment later.
void TestMainText::words_neverShowAnEarlierAnswer()
{
    readLetters();
    MainWindow &w = openAtWords();
    const QAbstractItemModel *model = control<QTableView>(w, "resultsView")->model();
    QList<QStringList> shown;
    connect(model, &QAbstractItemModel::modelReset, this,
            [&] { shown << resultTexts(w, ResultsModel::DescriptionColumn); });

    // The second Return asks anew before the answer to the first could be shown.
    enterWords(QStringLiteral("invoice"));
    // The leading blank makes the field "invoice septem", which only the gas bill matches. Had the
    // answer to "invoice" been shown, a list with both bills would have come first in the record.
    enterWords(QStringLiteral(" septem"));

    QTRY_VERIFY(!shown.isEmpty());
    QCOMPARE(shown, QList<QStringList>{QStringList{"Gas bill"}});

    // Words asked for, then taken away while their answer waits to be taken in: the tags'
    // results stay.
    addToFilter(w, QStringLiteral("Bills"));
    focusWords();
    // Selects the words left in the field, so that "telekom" replaces them.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    // Adding the tag may itself have changed the list. The record starts empty again for what
    // follows.
    shown.clear();
    // Static because the hook's lambda captures nothing, and atomic because the search's thread
    // counts it up while this thread waits. A static keeps its value between runs, so it is set to
    // 0 first.
    static std::atomic<int> answers{0};
    answers = 0;
    TextSearch::setAnsweredHook([] { ++answers; });
    enterWords(QStringLiteral("telekom"));
    // No event runs meanwhile, so the answer stays in the queue.
    while (answers.load() == 0)
        std::this_thread::yield();
    TextSearch::setAnsweredHook(nullptr);
    // Taking the words away and pressing Return lists the tags' documents within the key event
    // itself: the comparison below finds them without any event having run.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    const QList<QStringList> bills{{"Phone bill", "Gas bill"}};
    QCOMPARE(shown, bills);
    // Now the queued answer for "telekom" is delivered. It must be dropped: shown, it would add a
    // second list with the phone bill alone.
    QCoreApplication::processEvents();
    QCOMPARE(shown, bills);
}

MainWindow &TestMainText::openAtTheLastInvoice()
{
    readLetters();
    MainWindow &w = openAtWords();
    enterWords(QStringLiteral("invoice"));
    // End selects the last row there is at that moment, so both bills must be listed before the
    // keys are sent.
    if (!QTest::qWaitFor([&] { return resultTexts(w, ResultsModel::DescriptionColumn).size() == 2; }))
        qFatal("the invoices are not found");
    // Tab moves from the field to the results. The list is by date, so the last row is the gas
    // bill of 2009-09-01.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    return w;
}

// Gives an empty string when no row or more than one is selected, so comparing it with a
// description also checks that exactly one row is selected.
QString TestMainText::selectedDescription() const
{
    const QModelIndexList rows = control<QTableView>(*m_window, "resultsView")
                                     ->selectionModel()
                                     ->selectedRows(ResultsModel::DescriptionColumn);
    return rows.size() == 1 ? rows.first().data().toString() : QString();
}

void TestMainText::words_followTheReading()
{
    const MainWindow &w = openAtTheLastInvoice();
    QCOMPARE(selectedDescription(), QStringLiteral("Gas bill"));

    // Filed by another window of this program: the background reading takes its text.
    fileText(QDate(2009, 8, 20), QStringLiteral("Water bill"), {m_bills}, QStringLiteral("Water invoice for August"));

    QTRY_COMPARE(resultTexts(w, ResultsModel::DescriptionColumn), (QStringList{"Phone bill", "Water bill", "Gas bill"}));
    QCOMPARE(selectedDescription(), QStringLiteral("Gas bill"));
    QVERIFY(m_fixture->sink.reports.isEmpty());
}

void TestMainText::words_editedDocumentStaysSelected()
{
    const MainWindow &w = openAtTheLastInvoice();
    // Stands in for the document dialog: it changes the document in the archive as the dialog
    // would and hands the window what was filed. An empty list means that nothing was filed. The
    // draft names no PDF, and the document is still found by "invoice" afterwards, so its text
    // stays.
    m_fixture->windows.onDocument = [&](QWidget *, const DocumentRequest &request) {
        const DocumentId id = request.edit.value_or(0);
        const DocumentDraft draft{QDate(2009, 9, 1), QStringLiteral("Gas bill, paid"), {m_bills}, QString()};
        if (!archive().updateDocument(id, draft))
            return QList<FiledDocument>();
        return QList<FiledDocument>{{id, draft.date, draft.description, std::nullopt, {"Bills"}}};
    };

    // Return in the results opens the selected document for editing, which reaches the handler
    // above within the key event.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    QCOMPARE(m_fixture->windows.calls, QStringList{"DocumentDialog"});
    // No event has run since: the results were searched again at once, and the changed document
    // is selected, not said to be hidden by the filter.
    QCOMPARE(resultTexts(w, ResultsModel::DescriptionColumn), (QStringList{"Phone bill", "Gas bill, paid"}));
    QCOMPARE(selectedDescription(), QStringLiteral("Gas bill, paid"));
    QVERIFY(control<QPushButton>(w, "showFiledButton")->isHidden());
}

void TestMainText::words_keptForTheNextStart()
{
    readLetters();
    {
        MainWindow &w = open();
        QVERIFY(showActive(w));
        addToFilter(w, QStringLiteral("Bills"));
        control<QCheckBox>(w, "allDates")->setChecked(true);
        focusWords();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("invoice septem"));
        QTRY_COMPARE(resultTexts(w, ResultsModel::DescriptionColumn), QStringList{"Gas bill"});
        w.close();
    }
    // The first window is gone before the settings are read from the folder into a new object, so
    // the second window can know only what was stored there.
    m_window.reset();
    Settings reread(m_fixture->ownFolder());
    QCOMPARE(reread.load(), Settings::LoadResult::Read);
    QCOMPARE(reread.filter().words, QStringLiteral("invoice septem"));

    m_window = std::make_unique<MainWindow>(archive(), reread, m_fixture->seams());
    MainWindow &w = *m_window;
    QVERIFY(showActive(w));

    QCOMPARE(control<QLineEdit>(w, "wordsField")->text(), QStringLiteral("invoice septem"));
    QCOMPARE(listedTags(w), QStringList{"Bills"});
    // Compared without waiting: the kept words are already searched, and their results listed,
    // when the window is active.
    QCOMPARE(resultTexts(w, ResultsModel::DescriptionColumn), QStringList{"Gas bill"});
    QVERIFY(!control<QTableView>(w, "resultsView")->isColumnHidden(ResultsModel::TextColumn));
}

// Return stores the words at once, so the settings can be compared right after the keys. The whole
// settings document is compared as text, so a change to any other setting would be noticed too.
void TestMainText::words_storedOnlyWhenChanged()
{
    readLetters();
    const MainWindow &w = openAtWords();
    enterWords(QStringLiteral("gas"));
    QCOMPARE(m_fixture->settings.filter().words, QStringLiteral("gas"));
    const QString stored = m_fixture->settings.document().toString();

    // Blanks after the words change nothing that is searched, nor what is stored.
    enterWords(QStringLiteral("  "));

    QCOMPARE(m_fixture->settings.document().toString(), stored);
    // The letter holds "gas" as well, but its date in 2001 is outside the dates a new window
    // starts with.
    QTRY_COMPARE(resultTexts(w, ResultsModel::DescriptionColumn), QStringList{"Gas bill"});
}

void TestMainText::snippet_marksTheWords_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("typed");
    // The marks are expected as the document writes the words, and whole: "invo" marks "invoice",
    // and "TELEKOM" marks "Telekom". "gas invo" finds one document and so has one entry.
    QTest::addColumn<QStringList>("marked"); // per row, the marked words joined by blanks
    for (const Engine engine : engines()) {
        QTest::newRow(engineRow(engine, "a word")) << engine << "invoice" << QStringList{"invoice", "invoice"};
        QTest::newRow(engineRow(engine, "two words, the last begun"))
            << engine << "gas invo" << QStringList{"gas invoice"};
        QTest::newRow(engineRow(engine, "other letter case")) << engine << "TELEKOM" << QStringList{"Telekom"};
    }
}

void TestMainText::snippet_marksTheWords()
{
    QFETCH(Engine, engine);
    QFETCH(QString, typed);
    QFETCH(QStringList, marked);
    FILORA_REQUIRE_ENGINE(engine);
    QVERIFY(useEngine(engine));
    readLetters();
    MainWindow &w = open();
    QVERIFY(showActive(w));
    const auto *view = control<QTableView>(w, "resultsView");
    // Without words there is nothing to show in this column, so it starts hidden. It appears on
    // Return, before the answer has arrived.
    QVERIFY(view->isColumnHidden(ResultsModel::TextColumn));
    focusWords();

    enterWords(typed);

    QVERIFY(!view->isColumnHidden(ResultsModel::TextColumn));
    // Beside the description.
    QCOMPARE(view->horizontalHeader()->visualIndex(ResultsModel::TextColumn),
             view->horizontalHeader()->visualIndex(ResultsModel::DescriptionColumn) + 1);
    const QAbstractItemModel *model = view->model();
    QTRY_COMPARE(model->rowCount(), marked.size());
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex cell = model->index(row, ResultsModel::TextColumn);
        // The snippet's role gives the text with the marked places as start and length within it,
        // and the display role gives the same text without marks. A range that is off by one would
        // cut a wrong word here.
        const auto snippet = cell.data(ResultsModel::SnippetRole).value<TextSnippet>();
        QStringList words;
        for (const auto &[start, length] : snippet.marked)
            words << snippet.text.mid(start, length);
        QCOMPARE(words.join(QLatin1Char(' ')), marked.at(row));
        QCOMPARE(cell.data().toString(), snippet.text);
    }
    // Drawn by the view as a person sees it.
    QVERIFY(!view->viewport()->grab().isNull());
}

void TestMainText::layout_fitsWithTheWordsAndTheReading_data()
{
    addFontAndScreenRows();
}

void TestMainText::layout_fitsWithTheWordsAndTheReading()
{
    QFETCH(qreal, fontScale);
    QFETCH(QSize, screen);
    // Set before the window is made, so that it is laid out with the scaled font from the start.
    const ScaledApplicationFont font(fontScale);
    fileLetters();
    // Keeps the reading under way, so that its text and button are in the status bar while the
    // layout is measured.
    const ReadingGate gate;
    archive().startTextReading({QStringLiteral("eng")});
    MainWindow &w = open();
    QVERIFY(showActive(w));
    // A maximized window would not take the size asked for, so the state is made normal before
    // resizing.
    w.setWindowState(Qt::WindowNoState);
    w.resize(screen);
    sendResize(w);
    focusWords();
    enterWords(QStringLiteral("gas"));
    QTRY_VERIFY(readingText()->isVisible());

    const QStringList problems = layoutProblems(&w);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    // The field above the results, as wide as they are but for its label.
    const QRect field = placeIn(&w, wordsField());
    const QRect results = placeIn(&w, control<QWidget>(w, "resultsView"));
    QVERIFY(field.bottom() < results.top());
    QVERIFY(field.right() <= results.right());
    QVERIFY(field.width() > results.width() / 2);
}

void TestMainText::progress_shownWhileReadingAndGoneWhenDone()
{
    // Made before the window is opened, since the window starts the reading by itself. Held before
    // the first document, the count stays at "0 of 3" for as long as the checks take.
    const ReadingGate gate;
    const TagId bills = addTag(archive(), QStringLiteral("Bills"));
    for (int i = 0; i < 3; ++i)
        fileText(today, QStringLiteral("Bill %1").arg(i), {bills}, QStringLiteral("invoice number %1").arg(i));
    MainWindow &w = open();
    // The window starts the reading once its first frame is shown.
    QVERIFY(showActive(w));

    QTRY_COMPARE(readingText()->text(), QStringLiteral("Reading text: 0 of 3"));
    QVERIFY(readingText()->isVisible());
    const QStringList problems = layoutProblems(w.statusBar());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    ReadingGate::open();
    QVERIFY(archive().waitForText());
    // The reading has ended, but the window learns of it through an event, so the status goes a
    // little later than waitForText() returns.
    QTRY_VERIFY(!control<QWidget>(w, "textReadingStatus")->isVisible());
}

void TestMainText::progress_pauseStopsTheReading()
{
    const TagId bills = addTag(archive(), QStringLiteral("Bills"));
    for (int i = 0; i < 3; ++i)
        fileText(today, QStringLiteral("Bill %1").arg(i), {bills}, QStringLiteral("invoice number %1").arg(i));
    MainWindow &w = open();
    QVERIFY(showActive(w));
    auto *pause = control<QPushButton>(w, "textReadingPauseButton");
    {
        const ReadingGate gate;
        archive().startTextReading({QStringLiteral("eng")});
        QTRY_VERIFY(pause->isVisible());
        // "Pa&use" and "Res&ume" both have U as their key, so Alt+U pauses and resumes alike.
        QCOMPARE(pause->text(), QStringLiteral("Pa&use"));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_U, Qt::AltModifier);

        // A button's key clicks it a moment later, as it shows itself pressed.
        QTRY_VERIFY(archive().textProgress().paused);
        QCOMPARE(pause->text(), QStringLiteral("Res&ume"));
        // The gate is still closed, so no document has been finished and the count is 0.
        QCOMPARE(readingText()->text(), QStringLiteral("Reading text: 0 of 3 (paused)"));
    }
    // Let go, the reading holds before the next document: nothing more is read while paused.
    QVERIFY(archive().waitForText());
    const qint64 readWhilePaused = archive().textProgress().done;
    // The document held at the gate may still be finished after the pause, so the exact count is
    // left open. It must only be short of all three.
    QVERIFY(readWhilePaused < 3);
    QVERIFY(readingText()->isVisible());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_U, Qt::AltModifier);

    QTRY_VERIFY(!archive().textProgress().paused);
    QVERIFY(archive().waitForText());
    QCOMPARE(archive().textProgress().done, 3);
    QTRY_VERIFY(!control<QWidget>(w, "textReadingStatus")->isVisible());
}

// The document is filed whole, then its stored PDF is overwritten, so the reading fails on a
// document the archive already knows. With the bytes put back, the menu's command must read it
// successfully.
void TestMainText::textNotRead_saidAndReadAgain()
{
    QFETCH(Engine, engine);
    FILORA_REQUIRE_ENGINE(engine);
    QVERIFY(useEngine(engine));
    const TagId bills = addTag(archive(), QStringLiteral("Bills"));
    const DocumentId damaged = fileText(today, QStringLiteral("Gas bill"), {bills}, QStringLiteral("gas invoice"));
    const QString pdf = storedPdf(archive(), damaged);
    // Kept to restore the file later. If it could not be read this is empty, and the check for the
    // state Read at the end fails.
    const QByteArray whole = [&] {
        QFile file(pdf);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    {
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\nnot a PDF at all\n");
    }
    archive().startTextReading({QStringLiteral("eng")});
    QVERIFY(archive().waitForText());
    const DocumentText unread = archive().textOf(damaged);
    QCOMPARE(unread.state, DocumentText::State::NotRead);
    MainWindow &w = open();
    QVERIFY(showActive(w));
    addToFilter(w, QStringLiteral("Bills"));
    // Row 0 is the only document there is. The reason in its tooltip is compared with the one the
    // archive gives, so the wording is not fixed here.
    const QAbstractItemModel *model = control<QTableView>(w, "resultsView")->model();
    QCOMPARE(model->index(0, ResultsModel::DescriptionColumn).data(Qt::ToolTipRole).toString(),
             QStringLiteral("Gas bill\nText not read: ") + unread.reason);
    {
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(whole);
    }

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::AltModifier);
    const auto *menu = control<PopupMenu>(w, "maintenanceMenu");
    QCOMPARE(QApplication::activePopupWidget(), menu);
    QCOMPARE(control<QAction>(*menu, "readTextAgainAction")->text(), QStringLiteral("&Read Text Again (1 not read)"));
    // Sent to the focus window, so that the open menu takes it.
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_R);

    QCOMPARE(control<QLabel>(w, "statusText")->toolTip(), QStringLiteral("The text of 1 document is read again."));
    QVERIFY(archive().waitForText());
    QCOMPARE(archive().textOf(damaged).state, DocumentText::State::Read);
    // The second line of the tooltip goes once the text is read, without the filter being touched.
    QCOMPARE(model->index(0, ResultsModel::DescriptionColumn).data(Qt::ToolTipRole).toString(),
             QStringLiteral("Gas bill"));
    QVERIFY(m_fixture->sink.reports.isEmpty());
}

void TestMainText::ocrLanguages_chosenInMaintenance()
{
    const QStringList installed = Archive::installedOcrLanguages();
    // Both are needed: one ticked at the start, the other to be added by its key.
    if (!installed.contains(QStringLiteral("deu")) || !installed.contains(QStringLiteral("eng")))
        QSKIP("needs Tesseract's German and English data");
    m_fixture->settings.setOcrLanguages({QStringLiteral("eng")});
    MainWindow &w = open();
    QVERIFY(showActive(w));

    const PopupMenu *languages = openOcrLanguages();
    QVERIFY(languages);
    QVERIFY(control<QAction>(*languages, "ocrLanguage_eng")->isChecked());
    QVERIFY(!control<QAction>(*languages, "ocrLanguage_deu")->isChecked());
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_D);

    // The language added comes after the one already there, so the order is "eng+deu".
    QCOMPARE(m_fixture->settings.value(Settings::Key::OcrLanguages), QStringLiteral("eng+deu"));
    QVERIFY(!languages->isVisible());
    // The last language stays: OCR needs one.
    m_fixture->settings.setOcrLanguages({QStringLiteral("deu")});
    QVERIFY(showActive(w));
    // The window keeps one menu and opens it again, so the earlier pointer still holds.
    QCOMPARE(openOcrLanguages(), languages);
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_D);
    QCOMPARE(m_fixture->settings.value(Settings::Key::OcrLanguages), QStringLiteral("deu"));
    QVERIFY(m_fixture->sink.reports.isEmpty());
}

void TestMainText::ocrLanguages_missingPackNamed()
{
    m_fixture->settings.setOcrLanguages({QStringLiteral("eng"), QStringLiteral("fra")});
    // The test needs a language that is set but not installed, so it can run only where French is
    // missing.
    if (Archive::installedOcrLanguages().contains(QStringLiteral("fra")))
        QSKIP("French is installed here");
    MainWindow &w = open();
    QVERIFY(showActive(w));

    const PopupMenu *languages = openOcrLanguages();

    QVERIFY(languages);
    const QAction *missing = control<QAction>(*languages, "missingOcrLanguages");
    // Menu texts use & to mark a key, so it is taken out of both sides and only the words are
    // compared.
    QCOMPARE(missing->text().remove(QLatin1Char('&')),
             Archive::missingOcrLanguages({QStringLiteral("eng"), QStringLiteral("fra")}).remove(QLatin1Char('&')));
    QVERIFY(missing->text().contains(QStringLiteral("fra")));
    // The entry only informs: it names the missing pack and cannot be chosen.
    QVERIFY(!missing->isEnabled());
}

// Makes a QApplication, which the widgets need, and runs the slots. The moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestMainText)
#include "tst_maintext.moc"
