// Files brought into the main window: dropped on it, or chosen with the Import key; a folder's
// files as one document or as a queue of one document each.

#include "MainWindowTest.h"

#include "core/Clock.h"
#include "ui/main/FileDrop.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QMimeData>

using namespace filora;
using namespace filora::test;

namespace {

// The day init() pins the clock to, and the date given to each document filed here. The status
// text expected in drop_filedDocumentIsNamedAndSelected, with its 03/14/2026, depends on it.
const QDate today(2026, 3, 14);

// A real picture in the format its name says (PNG, JPEG).
void writePicture(const QString &path)
{
    // Creates the missing folders above the file, so a name such as "Invoices/sub/3.png" can be
    // written without preparing its folders. A folder that is already there is no error.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage picture(40, 30, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels until it is filled.
    picture.fill(Qt::darkCyan);
    if (!picture.save(path))
        qFatal("cannot write %s", qPrintable(path));
}

void writeText(const QString &path, const QByteArray &text)
{
    // The same preparation as in writePicture(): QFile creates a file but not the folders above
    // it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Comparing the written count with the size catches a short write as well as a failed one. An
    // empty text passes, 0 bytes of 0, and leaves an empty file, which
    // drop_mixedTakesTheSupportedAndNamesTheRest needs.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Writes a file of the kind its name ends with: a real PDF or picture; anything else, and a
// name starting with "fake", is text.
void writeFile(const QString &path)
{
    // This test has to come before the endings: "fake.pdf" ends in ".pdf" and would otherwise
    // become a real PDF. It looks at the file name alone, so a folder called "fake" would not
    // count. The endings below are compared with their letter case, so "A.PDF" would be written as
    // text.
    if (QFileInfo(path).fileName().startsWith(QStringLiteral("fake")))
        writeText(path, "not what its name says\n");
    else if (path.endsWith(QStringLiteral(".pdf")))
        writePdf(path);
    else if (path.endsWith(QStringLiteral(".png")) || path.endsWith(QStringLiteral(".jpg")))
        writePicture(path);
    else
        writeText(path, "just some words\n");
}

QList<QUrl> urlsOf(const QStringList &paths)
{
    // The order of the paths is kept, because the tests compare the imported files with the order
    // in which they were dropped.
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    return urls;
}

// What a drag over the window did.
struct Drag
{
    // Both flags stay false when the window refuses the drag on entering; dropAccepted then means
    // that no drop was sent at all.
    bool enterAccepted = false;
    bool dropAccepted = false;
};

// Drags `urls` over the middle of the window's control `target` and drops them there, as Qt
// delivers a drag: enter, move and drop sent to the innermost widget under the point.
Drag dragOnto(QWidget &window, const char *target, const QList<QUrl> &urls)
{
    // The named control only gives the point to aim at. The events go to whatever widget lies
    // innermost there, for instance a table's viewport and not the table itself.
    const QWidget *over = control<QWidget>(window, target);
    const QPoint inWindow = over->mapTo(&window, over->rect().center());
    // childAt() skips hidden widgets and returns null where no child lies under the point; the
    // window itself then gets the events.
    QWidget *under = window.childAt(inWindow);
    if (!under)
        under = &window;
    // A drag event carries its position in the receiver's own coordinates, so the window's point
    // is mapped back into the widget found.
    const QPoint at = under->mapFrom(&window, inWindow);
    // The drag events hold a plain pointer to this object, so it has to outlive all three of them.
    // It does, since sendEvent() returns after the handlers have run.
    QMimeData data;
    data.setUrls(urls);
    // File managers offer the addresses as text too, which text fields would take.
    QStringList addresses;
    for (const QUrl &url : urls)
        addresses << url.toString();
    // One address a line, as plain text beside the list of URLs. Without it a text field would
    // have nothing to take, and the check that the tag picker stays empty would prove nothing.
    data.setText(addresses.join(QLatin1Char('\n')));
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    Drag drag;
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(under, &enter);
    drag.enterAccepted = enter.isAccepted();
    // A refused enter ends the drag, so neither a move nor a drop follows, and the returned Drag
    // has both flags false.
    if (!drag.enterAccepted)
        return drag;
    QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(under, &move);
    QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(under, &drop);
    drag.dropAccepted = drop.isAccepted();
    // The files are taken in once the drop has ended.
    QCoreApplication::processEvents();
    return drag;
}

} // namespace

// Qt Test runs the slots on a single object, with init() and cleanup() around each data row, so
// every row gets a new data folder and window. No real dialog opens: questions go to the fixture's
// messages, which take queued answers, and document windows become entries in documentRequests.
// Answers are therefore queued before the drop that leads to the question. A test then reads the
// requests, the messages and the archive to see what the drop did.
class TestMainDrop : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void drop_filesOpenOneDocumentInTheirOrder_data();
    void drop_filesOpenOneDocumentInTheirOrder();
    void drop_filedDocumentIsNamedAndSelected();
    void dragEnter_refusesWhatCannotBeImported_data();
    void dragEnter_refusesWhatCannotBeImported();
    void drop_mixedTakesTheSupportedAndNamesTheRest();
    void drop_manyLeftOutAreCounted();
    void drop_thousandFilesOpenOneDocument();
    void folder_answerDecides_data();
    void folder_answerDecides();
    void folder_ofOneFileAsksNothing();
    void folder_withoutSupportedFilesIsSaid();
    void folder_hugeAsksBeforeReading_data();
    void folder_hugeAsksBeforeReading();
    void queue_startsWithThePreviousTags_data();
    void queue_startsWithThePreviousTags();
    void queue_notFiledAsksToGoOn_data();
    void queue_notFiledAsksToGoOn();
    void importKey_choosesFilesAndOpensTheirDocument_data();
    void importKey_choosesFilesAndOpensTheirDocument();

private:
    // Opens the window on the current fixture, shows it and makes it active. The reference is good
    // until cleanup() destroys the window.
    MainWindow &openShown();
    // Writes the files (paths relative to the test's folder) and returns their full paths.
    QStringList write(const QStringList &names);
    // Full path of a name within the fixture's root folder. Nothing has to exist there, which is
    // how the "missing file" row gets its path.
    QString path(const QString &name) const { return QDir(m_fixture->root()).filePath(name); }
    // Lets the test's document dialog file a document for each request, with one tag of `tagNames`
    // in turn; requests whose number (from 1) is in `cancelled` file nothing.
    void fileEachRequest(const QStringList &tagNames, const QList<int> &cancelled = {});
    // The fixture's own list, one entry for each time the main window asked for a document window,
    // in the order asked.
    QList<DocumentRequest> &requests() { return m_fixture->windows.documentRequests; }

    // Declared before the window, which is built on its archive and settings. Members are
    // destroyed in reverse order, so the window goes first even without cleanup().
    std::unique_ptr<Fixture> m_fixture;
    std::unique_ptr<MainWindow> m_window;
    // The documents the test's dialog filed, in order.
    QList<DocumentId> m_filed;
};

void TestMainDrop::init()
{
    m_fixture = std::make_unique<Fixture>();
    m_fixture->makeDataFolder();
    clock::setFixed(QDateTime(today, QTime(9, 15)));
    // The test object lives through all tests, so ids filed by the row before would otherwise
    // still be here and shift the choice of tag in fileEachRequest().
    m_filed.clear();
}

void TestMainDrop::cleanup()
{
    // The window goes before the fixture whose archive and settings it uses. The clock is given a
    // null time in between, so the fixed day does not reach beyond the test.
    m_window.reset();
    clock::setFixed(QDateTime());
    m_fixture.reset();
}

MainWindow &TestMainDrop::openShown()
{
    m_window = openMainWindow(*m_fixture);
    // qFatal() and not QVERIFY, whose plain return cannot be used in a function that has to return
    // a reference. Going on would be useless anyway: key presses need an active window with a
    // focus widget.
    if (!showActive(*m_window))
        qFatal("the main window did not become active");
    return *m_window;
}

QStringList TestMainDrop::write(const QStringList &names)
{
    // The paths come back in the order of the names, not sorted, so a test can pick files by their
    // index in its own list.
    QStringList paths;
    for (const QString &name : names) {
        paths << path(name);
        writeFile(paths.last());
    }
    return paths;
}

// The tags are added at once, the documents later, one for each request. With tags Bank and Car
// and request 2 cancelled, request 1 files "Document 1" under Bank, request 2 nothing, request 3
// "Document 3" under Car and request 4 "Document 4" under Bank again. `tagNames` must not be
// empty, as the number of tags is a divisor.
void TestMainDrop::fileEachRequest(const QStringList &tagNames, const QList<int> &cancelled)
{
    QList<TagId> tags;
    for (const QString &name : tagNames)
        tags << addTag(m_fixture->archive(), name);
    // The lists are captured by value because the function stored here is called long after this
    // method has returned.
    m_fixture->windows.onDocument = [this, tags, tagNames, cancelled](QWidget *, const DocumentRequest &) {
        // The request being answered is already in the list, so its size is the request's number,
        // counted from 1.
        const int number = int(requests().size());
        // An empty list tells the main window that nothing was filed, as when the user cancels the
        // document window.
        if (cancelled.contains(number))
            return QList<FiledDocument>();
        // Counted by documents filed and not by requests, so a cancelled request uses up no tag:
        // the next one filed gets the tag the cancelled one would have had.
        const qsizetype tag = m_filed.size() % tags.size();
        const QString description = QStringLiteral("Document %1").arg(number);
        m_filed << fileDocument(*m_fixture, today, description, {tags.at(tag)});
        // What the main window learns of the new document. The name, date, page count and tags
        // reappear in its status text, as in "Filed "Document 1" (03/14/2026, 1 page, tag:
        // Bills)".
        return QList<FiledDocument>{FiledDocument{m_filed.last(), today, description, 1, {tagNames.at(tag)}}};
    };
}

void TestMainDrop::drop_filesOpenOneDocumentInTheirOrder_data()
{
    // Object names of the controls to drop on, kept as bytes because control() and dragOnto() take
    // a plain C string.
    QTest::addColumn<QByteArray>("target");
    // The results, the preview beside them, the tag picker's own text field (which takes text
    // drops), the filter around them.
    QTest::newRow("results") << QByteArray("resultsView");
    QTest::newRow("preview pane") << QByteArray("previewPane");
    QTest::newRow("tag picker") << QByteArray("tagPicker");
    QTest::newRow("from date") << QByteArray("fromDate");
    QTest::newRow("tag list") << QByteArray("tagList");
    QTest::newRow("filter frame") << QByteArray("filterFrame");
    QTest::newRow("status bar") << QByteArray("statusText");
}

void TestMainDrop::drop_filesOpenOneDocumentInTheirOrder()
{
    QFETCH(QByteArray, target);
    MainWindow &w = openShown();
    // Not in the order of their names: the drop's order is kept, whatever the names hold.
    const QStringList files = write({"in/zebra.pdf", "in/apple.jpg", "in/mango scan.pdf",
                                     QStringLiteral("in/\"quoted\" \u0444\u0430\u0439\u043b \u540d\u524d.png"),
                                     "in/line\nbreak.pdf"});

    // A hidden control would be passed over by childAt(), and the drop would silently test
    // whatever lies beneath it.
    QVERIFY(control<QWidget>(w, target.constData())->isVisible());

    const Drag drag = dragOnto(w, target.constData(), urlsOf(files));

    QVERIFY(drag.enterAccepted);
    QVERIFY(drag.dropAccepted);
    QCOMPARE(requests().size(), 1);
    const DocumentRequest &request = requests().first();
    // Spaces, quotes, other scripts and a line break have to come through the file URLs unchanged,
    // and the order has to be that of the drop.
    QCOMPARE(request.importFiles, files);
    // The request is for a new document: no document to edit, no PDF waiting to be filed, and no
    // tags to start with.
    QVERIFY(!request.edit);
    QVERIFY(request.unfiledPdf.isEmpty());
    QVERIFY(request.tags.isEmpty());
    QCOMPARE(m_fixture->messages.texts(), QStringList());
    // The tag picker's field took no text from the drop.
    QCOMPARE(control<QComboBox>(w, "tagPicker")->currentText(), QString());
}

void TestMainDrop::drop_filedDocumentIsNamedAndSelected()
{
    fileEachRequest({"Bills"});
    MainWindow &w = openShown();
    // The filter has to hold the tag before the drop, or the new document would not be among the
    // results. Its date is the clock's day, which is inside the default date range.
    addToFilter(w, QStringLiteral("Bills"));

    dragOnto(w, "resultsView", urlsOf(write({"gas.pdf"})));

    QCOMPARE(m_filed.size(), 1);
    QCOMPARE(resultIds(w), m_filed);
    const auto *results = control<QTableView>(w, "resultsView");
    // Column 4 holds the document's id. The column is hidden, but the model still gives its value.
    QCOMPARE(results->selectionModel()->selectedRows(4).first().data().toInt(), m_filed.first());
    QCOMPARE(control<QLabel>(w, "statusText")->toolTip(),
             QStringLiteral("Filed \"Document 1\" (03/14/2026, 1 page, tag: Bills)"));
}

void TestMainDrop::dragEnter_refusesWhatCannotBeImported_data()
{
    QTest::addColumn<QStringList>("written"); // in the test's folder; a name ending in "/" is a folder
    QTest::addColumn<QStringList>("dropped"); // names in the test's folder, or web addresses
    QTest::addColumn<bool>("accepted");
    QTest::newRow("text file") << QStringList{"notes.txt"} << QStringList{"notes.txt"} << false;
    // The name promises a PDF but the content is text, so this row passes only if the content is
    // looked at before the drag is accepted.
    QTest::newRow("text named .pdf") << QStringList{"fake.pdf"} << QStringList{"fake.pdf"} << false;
    QTest::newRow("web address") << QStringList() << QStringList{"https://example.org/a.pdf"} << false;
    QTest::newRow("missing file") << QStringList() << QStringList{"gone.pdf"} << false;
    // One supported file is enough for the drag to be accepted; the others are sorted out at the
    // drop.
    QTest::newRow("PDF among text") << QStringList{"notes.txt", "scan.pdf"} << QStringList{"notes.txt", "scan.pdf"}
                                    << true;
    QTest::newRow("PNG") << QStringList{"photo.png"} << QStringList{"photo.png"} << true;
    // The folder is empty and is accepted all the same: whether it holds anything to import is
    // settled after the drop, not while dragging.
    QTest::newRow("folder") << QStringList{"box/"} << QStringList{"box"} << true;
}

void TestMainDrop::dragEnter_refusesWhatCannotBeImported()
{
    QFETCH(QStringList, written);
    QFETCH(QStringList, dropped);
    QFETCH(bool, accepted);
    for (const QString &name : written) {
        if (name.endsWith(QLatin1Char('/')))
            QVERIFY(QDir().mkpath(path(name)));
        else
            writeFile(path(name));
    }
    QList<QUrl> urls;
    // Names starting with "https:" stay web addresses. The others become file URLs, whether the
    // file was written or not.
    for (const QString &name : dropped)
        urls << (name.startsWith(QStringLiteral("https:")) ? QUrl(name) : QUrl::fromLocalFile(path(name)));
    MainWindow &w = openShown();

    const Drag drag = dragOnto(w, "resultsView", urls);

    QCOMPARE(drag.enterAccepted, accepted);
    // A refused drag has to be silent too: no document window and no message. What follows an
    // accepted one is left to the other tests.
    if (!accepted) {
        QVERIFY(requests().isEmpty());
        QVERIFY(m_fixture->messages.shown.isEmpty());
    }
}

void TestMainDrop::drop_mixedTakesTheSupportedAndNamesTheRest()
{
    MainWindow &w = openShown();
    const QStringList files = write({"mixed/a.pdf", "mixed/notes.txt", "mixed/b.png"});
    // A file of no bytes, made apart from the others because writeFile() would write a real PDF
    // under this name.
    writeText(path(QStringLiteral("mixed/empty.pdf")), {});
    QList<QUrl> urls = urlsOf(files);
    // The drop is now a.pdf, notes.txt, empty.pdf, b.png and last the web address, so files to
    // take and files to leave out alternate.
    urls.insert(2, QUrl::fromLocalFile(path(QStringLiteral("mixed/empty.pdf"))));
    urls << QUrl(QStringLiteral("https://example.org/c.pdf"));

    dragOnto(w, "tagList", urls);

    QCOMPARE(requests().size(), 1);
    // Indexes 0 and 2 of the written files are a.pdf and b.png, still in the order of the drop.
    QCOMPARE(requests().first().importFiles, QStringList({files.at(0), files.at(2)}));
    QCOMPARE(m_fixture->messages.shown.size(), 1);
    QCOMPARE(m_fixture->messages.shown.first().icon, Messages::Icon::Information);
    // The files left out are listed in the order of the drop too. A local file appears by its name
    // alone, a web address in full.
    QCOMPARE(m_fixture->messages.shown.first().text,
             QStringLiteral("These were left out:\r\n"
                            "notes.txt: not a PDF, JPEG, PNG or TIFF file\r\n"
                            "empty.pdf: not a PDF, JPEG, PNG or TIFF file\r\n"
                            "https://example.org/c.pdf: not a file on this computer"));
}

void TestMainDrop::drop_manyLeftOutAreCounted()
{
    MainWindow &w = openShown();
    QStringList names{"notes/scan.pdf"};
    for (int i = 1; i <= 12; ++i)
        names << QStringLiteral("notes/note %1.txt").arg(i);
    const QStringList files = write(names);

    dragOnto(w, "resultsView", urlsOf(files));

    QCOMPARE(requests().size(), 1);
    QCOMPARE(requests().first().importFiles, QStringList{files.first()});
    // value(0) gives an empty text when there was no message, so the next check fails with a count
    // of 1 where at(0) would stop the program.
    const QStringList lines = m_fixture->messages.texts().value(0).split(QStringLiteral("\r\n"));
    // The heading, the first ten of the twelve notes and the closing count make 12 lines. Index 10
    // is thus the tenth note, and the last line stands for notes 11 and 12.
    QCOMPARE(lines.size(), 12);
    QCOMPARE(lines.at(10), QStringLiteral("note 10.txt: not a PDF, JPEG, PNG or TIFF file"));
    QCOMPARE(lines.at(11), QStringLiteral("and 2 more."));
}

void TestMainDrop::drop_thousandFilesOpenOneDocument()
{
    MainWindow &w = openShown();
    QStringList names;
    for (int i = 1; i <= 1000; ++i)
        names << QStringLiteral("many/page %1.pdf").arg(i);
    const QStringList files = write(names);

    dragOnto(w, "resultsView", urlsOf(files));

    // One window for them all, asking nothing.
    QCOMPARE(requests().size(), 1);
    // The pages are dropped as 1, 2, 3 up to 1000 and have to stay so; sorted by plain text, "page
    // 10" would come before "page 2".
    QCOMPARE(requests().first().importFiles, files);
    QVERIFY(m_fixture->messages.shown.isEmpty());
}

void TestMainDrop::folder_answerDecides_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("documents"); // how many times the dialog opens
    QTest::newRow("Yes: one document each") << int(Messages::Answer::Yes) << 5;
    QTest::newRow("No: one document of all") << int(Messages::Answer::No) << 1;
    QTest::newRow("Cancel: nothing") << int(Messages::Answer::Cancel) << 0;
}

void TestMainDrop::folder_answerDecides()
{
    QFETCH(int, answer);
    QFETCH(int, documents);
    fileEachRequest({"Invoices"});
    MainWindow &w = openShown();
    // Five files can be imported. The readme is the one file of another kind; ".hidden.pdf" and
    // the folder ".cache" are the two hidden entries, the folder counting once and the PDF inside
    // it not at all.
    write({"Invoices/10.pdf", "Invoices/2.pdf", "Invoices/1.jpg", "Invoices/sub/3.png", "Invoices/Sub b/1.pdf",
           "Invoices/readme.txt", "Invoices/.hidden.pdf", "Invoices/.cache/4.pdf"});
    // A link back up the tree is not followed.
    QVERIFY(QFile::link(path("Invoices"), path("Invoices/sub/up")));
    // In natural order of the paths within the folder, sub-folders included.
    const QStringList natural{path("Invoices/1.jpg"), path("Invoices/2.pdf"), path("Invoices/10.pdf"),
                              path("Invoices/sub/3.png"), path("Invoices/Sub b/1.pdf")};
    // Queued before the drop, because the question comes up while dragOnto() is still running.
    m_fixture->messages.answers.enqueue(Messages::Answer(answer));

    dragOnto(w, "resultsView", urlsOf({path("Invoices")}));

    QCOMPARE(m_fixture->messages.shown.size(), 1);
    const RecordingMessages::Shown &question = m_fixture->messages.shown.first();
    QCOMPARE(question.buttons, Messages::Buttons::YesNoCancel);
    QCOMPARE(question.text, QStringLiteral("Make a document of each of the 5 files in \"Invoices\"?\r\n\r\n"
                                           "Yes: one document per file, the document window opening for each in turn.\r\n"
                                           "No: one document of all 5 files.\r\n"
                                           "Cancel: import nothing.\r\n\r\n"
                                           "Left out: 2 hidden files or folders, 1 file of other kinds."));
    QCOMPARE(requests().size(), documents);
    if (documents == 1)
        QCOMPARE(requests().first().importFiles, natural);
    if (documents == 5) {
        // Yes opens the document window once for each file, and the requests follow the same
        // natural order that No uses for its one document.
        for (qsizetype i = 0; i < natural.size(); ++i)
            QCOMPARE(requests().at(i).importFiles, QStringList{natural.at(i)});
        // The first 20 characters end just after the opening bracket, so this checks which
        // document was named last and leaves its details out.
        QCOMPARE(control<QLabel>(w, "statusText")->toolTip().left(20), QStringLiteral("Filed \"Document 5\" ("));
    }
}

void TestMainDrop::folder_ofOneFileAsksNothing()
{
    MainWindow &w = openShown();
    write({"Single/only.pdf", "Single/readme.txt"});

    dragOnto(w, "resultsView", urlsOf({path("Single")}));

    // With a single file to import there is nothing to choose between, and the readme beside it is
    // not reported either.
    QVERIFY(m_fixture->messages.shown.isEmpty());
    QCOMPARE(requests().size(), 1);
    QCOMPARE(requests().first().importFiles, QStringList{path("Single/only.pdf")});
}

void TestMainDrop::folder_withoutSupportedFilesIsSaid()
{
    MainWindow &w = openShown();
    // The hidden PDF does not count as a file to import, so the folder is treated as one that
    // holds text alone.
    write({"Letters/a.txt", "Letters/.b.pdf"});

    dragOnto(w, "resultsView", urlsOf({path("Letters")}));

    QVERIFY(requests().isEmpty());
    QCOMPARE(m_fixture->messages.texts(),
             QStringList{"There is no PDF, JPEG, PNG or TIFF file in \"Letters\" to import."});
}

void TestMainDrop::folder_hugeAsksBeforeReading_data()
{
    QTest::addColumn<bool>("lookThrough");
    QTest::newRow("looked through") << true;
    QTest::newRow("declined") << false;
}

void TestMainDrop::folder_hugeAsksBeforeReading()
{
    QFETCH(bool, lookThrough);
    MainWindow &w = openShown();
    QStringList names;
    // One file more than the limit is the smallest number that brings up the first question. Each
    // lies in a sub-folder of its own, so the count has to go down into the tree.
    for (qsizetype i = 1; i <= IncomingFiles::manyFiles + 1; ++i)
        names << QStringLiteral("Archive/%1/scan.pdf").arg(i);
    write(names);
    // Looking through takes two answers: Yes to the first question, Cancel to the second. With
    // nothing queued the first question counts as declined, and the second is not asked.
    if (lookThrough) {
        m_fixture->messages.answers.enqueue(Messages::Answer::Yes);
        m_fixture->messages.answers.enqueue(Messages::Answer::Cancel);
    }

    dragOnto(w, "resultsView", urlsOf({path("Archive")}));

    // The questions write the number in the user's locale, with its group separators, so the
    // expected texts are built in the same way.
    const QString many = QLocale().toString(IncomingFiles::manyFiles + 1);
    QStringList asked{QStringLiteral("There are %1 files in \"Archive\", sub-folders included. Look through them all "
                                     "for PDFs and pictures to import?")
                          .arg(many)};
    if (lookThrough)
        asked << QStringLiteral("Make a document of each of the %1 files in \"Archive\"?").arg(many);
    QStringList firstLines;
    // Only the first line of each message is compared; the second question goes on to explain its
    // buttons.
    for (const QString &text : m_fixture->messages.texts())
        firstLines << text.section(QStringLiteral("\r\n"), 0, 0);
    QCOMPARE(firstLines, asked);
    // The second question's Cancel, or the first one's No: nothing is opened.
    QVERIFY(requests().isEmpty());
}

void TestMainDrop::queue_startsWithThePreviousTags_data()
{
    QTest::addColumn<bool>("retain");
    QTest::newRow("retain tags on") << true;
    QTest::newRow("retain tags off") << false;
}

void TestMainDrop::queue_startsWithThePreviousTags()
{
    QFETCH(bool, retain);
    m_fixture->settings.setRetainTags(retain);
    // Each document gets the next of these tags, so each one's tags differ from the one before.
    fileEachRequest({"Bank", "Car", "Doctor"});
    // For these three names the alphabetical order is also the order they were added in, so
    // indexes 0 to 2 are Bank, Car and Doctor either way.
    const QList<Tag> tags = m_fixture->archive().tags();
    const TagId bank = tags.at(0).id;
    const TagId car = tags.at(1).id;
    const TagId doctor = tags.at(2).id;
    MainWindow &w = openShown();
    // A loose file and a folder: the files in the drop's order, the folder's at its place.
    write({"loose.pdf", "box/b.pdf", "box/a.pdf"});
    m_fixture->messages.answers.enqueue(Messages::Answer::Yes);

    dragOnto(w, "resultsView", urlsOf({path("loose.pdf"), path("box")}));

    // Both kinds of source are counted together: two files from the folder and one loose file make
    // 3.
    QCOMPARE(m_fixture->messages.shown.first().text.section(QStringLiteral("\r\n"), 0, 0),
             QStringLiteral("Make a document of each of the 3 files (those in \"box\" and 1 more)?"));
    QCOMPARE(requests().size(), 3);
    QCOMPARE(requests().at(0).importFiles, QStringList{path("loose.pdf")});
    QCOMPARE(requests().at(1).importFiles, QStringList{path("box/a.pdf")});
    QCOMPARE(requests().at(2).importFiles, QStringList{path("box/b.pdf")});
    QCOMPARE(requests().at(0).tags, QList<TagId>());
    // With tags retained, the second request starts with Bank, which the first document was filed
    // under, and the third with Car alone: the tags are those of the document just before, not a
    // growing collection.
    QCOMPARE(requests().at(1).tags, retain ? QList<TagId>{bank} : QList<TagId>());
    QCOMPARE(requests().at(2).tags, retain ? QList<TagId>{car} : QList<TagId>());
    // The test's dialog files under its own next tag whatever the request suggests, so the third
    // document has Doctor and not the Car it was offered.
    QCOMPARE(m_fixture->archive().tagsOf(m_filed.last()), QList<TagId>{doctor});
}

void TestMainDrop::queue_notFiledAsksToGoOn_data()
{
    QTest::addColumn<bool>("goOn");
    QTest::newRow("stop") << false;
    QTest::newRow("go on") << true;
}

void TestMainDrop::queue_notFiledAsksToGoOn()
{
    QFETCH(bool, goOn);
    m_fixture->settings.setRetainTags(true);
    // The second dialog is cancelled.
    fileEachRequest({"Bank", "Car"}, {2});
    const TagId bank = m_fixture->archive().tags().at(0).id;
    MainWindow &w = openShown();
    write({"box/1.pdf", "box/2.pdf", "box/3.pdf", "box/4.pdf"});
    // The first answer is for the question about the folder, the second for the one that comes
    // after the cancelled file.
    m_fixture->messages.answers.enqueue(Messages::Answer::Yes);
    m_fixture->messages.answers.enqueue(goOn ? Messages::Answer::Yes : Messages::Answer::No);

    dragOnto(w, "resultsView", urlsOf({path("box")}));

    QCOMPARE(m_fixture->messages.shown.size(), 2);
    const RecordingMessages::Shown &skip = m_fixture->messages.shown.at(1);
    QCOMPARE(skip.buttons, Messages::Buttons::YesNo);
    // Files 3 and 4 are still to come after "2.pdf", hence "the next 2".
    QCOMPARE(skip.text, QStringLiteral("\"2.pdf\" was not filed. Skip this file and go on with the next 2?"));
    if (!goOn) {
        // Two windows were opened, the second of them cancelled, so one document is filed and the
        // files 3 and 4 are not reached.
        QCOMPARE(requests().size(), 2);
        QCOMPARE(m_filed.size(), 1);
        return;
    }
    QCOMPARE(requests().size(), 4);
    QCOMPARE(requests().at(2).importFiles, QStringList{path("box/3.pdf")});
    // The skipped file filed nothing: the next starts with the tags of the one filed before it.
    QCOMPARE(requests().at(2).tags, QList<TagId>{bank});
    // Four requests less the cancelled one.
    QCOMPARE(m_filed.size(), 3);
}

void TestMainDrop::importKey_choosesFilesAndOpensTheirDocument_data()
{
    QTest::addColumn<bool>("chosen");
    QTest::newRow("files chosen") << true;
    QTest::newRow("chooser cancelled") << false;
}

void TestMainDrop::importKey_choosesFilesAndOpensTheirDocument()
{
    QFETCH(bool, chosen);
    openShown();
    // Chosen in an order that is not alphabetical, to show that the chooser's order is kept.
    const QStringList files = write({"scans/b.pdf", "scans/a.png"});
    if (chosen)
        m_fixture->filePicker.answers.enqueue(files);

    // Sent to the focus widget, as a real key press would be, so the shortcut has to work from
    // where the focus is when the window opens. This needs the active window that openShown()
    // provides.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_I, Qt::AltModifier);
    QCoreApplication::processEvents();

    // The chooser opens once in both rows; cancelling it changes only what happens afterwards.
    QCOMPARE(m_fixture->filePicker.titles, QStringList{"Import"});
    QCOMPARE(m_fixture->filePicker.nameFilters.first(),
             QStringList{"PDF files and pictures (*.pdf *.jpg *.jpeg *.png *.tif *.tiff)"});
    QCOMPARE(requests().size(), chosen ? 1 : 0);
    if (chosen)
        QCOMPARE(requests().first().importFiles, files);
}

QTEST_MAIN(TestMainDrop)
#include "tst_maindrop.moc"
