// Several results at once in the main window: selected with the keys, opened, located and
// deleted together, and changed by the tag and date commands of the context menu and their
// keys, with the undo of the last change.

#include "MainWindowTest.h"

#include "archive/BulkChange.h"
#include "core/Clock.h"
#include "ui/main/ElidedLabel.h"
#include "ui/main/ResultsModel.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QDialog>
#include <QMenu>
#include <QTimer>

#include <algorithm>
#include <functional>

using namespace filora;
using namespace filora::test;

namespace {

// Every date in the tests counts back from this day. The seven documents of init lie between 13
// and 19 November 2025.
const QDate today(2025, 11, 20);

// Runs `act` on the modal dialog the next command opens, once it has the focus.
void onNextDialog(std::function<void(QWidget &dialog)> act)
{
    // Call this before the key press that opens the dialog. That press returns only once the modal
    // dialog has closed, so the zero timer has to fire inside the dialog's own event loop. For the
    // same reason `act` may hold references to the caller's local variables.
    QTimer::singleShot(0, [act = std::move(act)] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog)
            qFatal("no dialog opened");
        // A closing popup menu may hand the activation back to the main window first; the
        // window manager gives it to the dialog.
        dialog->activateWindow();
        // isAncestorOf is false for the dialog itself and for no focus at all, so the wait ends
        // only when a widget inside the dialog has the focus. Without it the typed keys could land
        // in the main window.
        if (!QTest::qWaitFor([dialog] { return dialog->isAncestorOf(QApplication::focusWidget()); }))
            qFatal("the dialog has not the focus");
        // A missing dialog or focus ends the whole run above, since nobody would be there to
        // answer a dialog left open.
        act(*dialog);
    });
}

// Types a text where the keyboard's input goes, then Enter.
void typeAndEnter(const QString &text)
{
    QTest::keyClicks(QApplication::focusWidget(), text);
    // The focus widget is asked for again, because the typing may have moved the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

// In the date field with the focus: one step of the arrow key, then Enter; the date chosen.
QDate stepDateAndEnter()
{
    // The cast gives null both for another kind of widget and for no focus at all, so one check
    // covers the two.
    auto *field = qobject_cast<QDateEdit *>(QApplication::focusWidget());
    if (!field)
        qFatal("the date field has not the focus");
    QTest::keyClick(field, Qt::Key_Down);
    // The date is read before Enter, since Enter can close the dialog and take the field with it.
    // Callers compare with this value instead of assuming which part of the date the arrow key
    // steps.
    const QDate chosen = field->date();
    QTest::keyClick(field, Qt::Key_Return);
    return chosen;
}

} // namespace

// Drives a real main window by its keys and checks the effect in three places: the archive, the
// recorded messages and desktop requests of the fixture, and the window's own list and status
// text. A test first selects rows, then queues the answers or prepares the dialog, and only then
// presses the command key, because the command runs to its end inside that press.
class TestMainSelection : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around every data row too, so no row sees the documents or the
    // undo step of another.
    void init();
    void cleanup();

    void keys_select_data();
    void keys_select();
    void open_asksAboveFive_data();
    void open_asksAboveFive();
    void locate_showsAllInOneRequest();
    void locate_asksAboveFiveAndShortensTheList_data();
    void locate_asksAboveFiveAndShortensTheList();
    // The test is called delete_ because delete is a keyword, and Qt Test looks for its rows under
    // that name plus _data, hence the two underscores.
    void delete__data();
    void delete_();
    void tags_fromTheMenuAndTheKeys_data();
    void tags_fromTheMenuAndTheKeys();
    void tagDialogs_offerTheTags_data();
    void tagDialogs_offerTheTags();
    void tagRemoval_namesTheDocumentsItLeaves();
    void tagRemoval_saysWhenTheDocumentsCarryNoTag();
    void tagAdded_newTagGoesWithItsUndo();
    void date_setAndUndone();
    void undo_forgottenByALaterChange_data();
    void undo_forgottenByALaterChange();
    void commands_takeTheDocumentsAskedAbout_data();
    void commands_takeTheDocumentsAskedAbout();

private:
    // Valid only between init and cleanup, as the fixture owns the archive.
    Archive &archive() { return m_fixture->archive(); }
    QTableView *results() const { return control<QTableView>(*m_window, "resultsView"); }
    // The results list with the focus, its first row current and selected.
    void focusFirstResult();
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int times = 1);
    QList<DocumentId> selectedIds() const;
    QList<DocumentId> carrying(TagId tag);
    QString status() const { return control<ElidedLabel>(*m_window, "statusText")->fullText(); }

    // Declared before the window so that, should cleanup not run, the window is still destroyed
    // first.
    std::unique_ptr<Fixture> m_fixture;
    std::unique_ptr<MainWindow> m_window;
    TagId m_bills = 0;
    TagId m_taxes = 0;
    // In the order the results list them: oldest first.
    QList<DocumentId> m_documents;
};

// Files seven documents, Bill 1 to Bill 7, and opens the window filtered to show them all. Only
// Bill 7 carries the second tag, so the tests have both a document with one tag and a document
// with two.
void TestMainSelection::init()
{
    m_fixture = std::make_unique<Fixture>();
    m_fixture->makeDataFolder();
    clock::setFixed(QDateTime(today, QTime(9, 0)));
    m_bills = addTag(archive(), QStringLiteral("Bills"));
    m_taxes = addTag(archive(), QStringLiteral("Taxes 2025"));
    m_documents.clear();
    // With i = 7 comes Bill 1, dated 13 November, with i = 1 Bill 7, dated 19 November. So
    // m_documents.at(n) is Bill n + 1, dated 7 - n days before today.
    for (int i = 7; i >= 1; --i)
        m_documents << fileDocument(*m_fixture, today.addDays(-i), QStringLiteral("Bill %1").arg(8 - i),
                                    i == 1 ? QList<TagId>{m_bills, m_taxes} : QList<TagId>{m_bills});
    // The window searches as soon as the filter is set, so the index has to be complete by then.
    QVERIFY(archive().waitForSearchIndex());
    m_window = openMainWindow(*m_fixture);
    addToFilter(*m_window, QStringLiteral("Bills"));
    // The tests address documents by row, which holds only if row n shows m_documents.at(n).
    QCOMPARE(resultIds(*m_window), m_documents);
    // Keys are sent to the focus widget, and there is none unless the window is active.
    QVERIFY(showActive(*m_window));
}

void TestMainSelection::cleanup()
{
    // The window works on the fixture's archive, so it has to go before the fixture.
    m_window.reset();
    clock::setFixed(QDateTime());
    m_fixture.reset();
}

// Starts from a known selection by a real click, which sets focus, current row and selection
// together. The checks in here return only from this helper; on a failure the calling test still
// runs on, though it is marked as failed.
void TestMainSelection::focusFirstResult()
{
    QTableView *view = results();
    // Item views take mouse events on their viewport, and visualRect is in viewport coordinates
    // too.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(0, ResultsModel::DescriptionColumn)).center());
    QCOMPARE(QApplication::focusWidget(), view);
    QCOMPARE(selectedIds(), QList<DocumentId>{m_documents.first()});
}

// Asks for the focus widget at each press, since the key before may have moved the focus. If the
// key opens a modal dialog, the call returns only after that dialog has closed.
void TestMainSelection::press(Qt::Key key, Qt::KeyboardModifiers modifiers, int times)
{
    for (int i = 0; i < times; ++i)
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

QList<DocumentId> TestMainSelection::selectedIds() const
{
    QList<DocumentId> ids;
    // selectedRows gives one index for each fully selected row, here in column 4, whose data is
    // read as the document's id.
    for (const QModelIndex &row : results()->selectionModel()->selectedRows(4))
        ids << row.data().toInt();
    // The selection model promises no row order, so the ids are sorted to be comparable.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Reads the archive and not the window's list, so a test sees what was really stored. The result
// is sorted by id; it can be compared with m_documents because init files the documents in the
// order of their ids.
QList<DocumentId> TestMainSelection::carrying(TagId tag)
{
    QList<DocumentId> ids;
    for (const Document &document : archive().search({tag}, std::nullopt))
        ids << document.id;
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Each row starts with the first result selected and gives the keys that follow, the number of
// rows then selected, and whether Edit is enabled, which is so for exactly one.
void TestMainSelection::keys_select_data()
{
    QTest::addColumn<QList<QPair<Qt::Key, Qt::KeyboardModifiers>>>("keys");
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("editable");

    using Keys = QList<QPair<Qt::Key, Qt::KeyboardModifiers>>;
    QTest::newRow("one") << Keys{} << 1 << true;
    QTest::newRow("Shift+Down twice") << Keys{{Qt::Key_Down, Qt::ShiftModifier}, {Qt::Key_Down, Qt::ShiftModifier}}
                                      << 3 << false;
    QTest::newRow("Ctrl+A") << Keys{{Qt::Key_A, Qt::ControlModifier}} << 7 << false;
    // Ctrl+Down moves on without selecting, Ctrl+Space adds the row.
    QTest::newRow("Ctrl+Space") << Keys{{Qt::Key_Down, Qt::ControlModifier},
                                        {Qt::Key_Down, Qt::ControlModifier},
                                        {Qt::Key_Space, Qt::ControlModifier}}
                                << 2 << false;
    // Home, End and the page keys with Shift reach the first and last row, as in every list.
    QTest::newRow("Shift+End") << Keys{{Qt::Key_End, Qt::ShiftModifier}} << 7 << false;
    // Three times Down makes the fourth row the only one selected and the anchor; Shift+Home then
    // extends up to the first, which gives rows 1 to 4.
    QTest::newRow("Shift+Home from the fourth")
        << Keys{{Qt::Key_Down, Qt::NoModifier}, {Qt::Key_Down, Qt::NoModifier}, {Qt::Key_Down, Qt::NoModifier},
                {Qt::Key_Home, Qt::ShiftModifier}}
        << 4 << false;
    // Ctrl changes nothing there: the rows are one column.
    QTest::newRow("Ctrl+Shift+End") << Keys{{Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier}} << 7 << false;
    QTest::newRow("Ctrl+Shift+Home from the fourth")
        << Keys{{Qt::Key_Down, Qt::NoModifier}, {Qt::Key_Down, Qt::NoModifier}, {Qt::Key_Down, Qt::NoModifier},
                {Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier}}
        << 4 << false;
    // Counts on all seven rows fitting into one page of the view.
    QTest::newRow("Shift+PgDown") << Keys{{Qt::Key_PageDown, Qt::ShiftModifier}} << 7 << false;
    QTest::newRow("End, then Shift+PgUp") << Keys{{Qt::Key_End, Qt::NoModifier}, {Qt::Key_PageUp, Qt::ShiftModifier}}
                                          << 7 << false;
    // A plain Down after Ctrl+A drops the whole selection and selects just the row it moves to.
    QTest::newRow("back to one") << Keys{{Qt::Key_A, Qt::ControlModifier}, {Qt::Key_Down, Qt::NoModifier}} << 1
                                 << true;
}

void TestMainSelection::keys_select()
{
    using Keys = QList<QPair<Qt::Key, Qt::KeyboardModifiers>>;
    // The alias is needed because the commas of the template type would split the macro's
    // arguments.
    QFETCH(Keys, keys);
    QFETCH(int, selected);
    QFETCH(bool, editable);

    focusFirstResult();
    for (const auto &[key, modifiers] : keys)
        press(key, modifiers);

    QCOMPARE(selectedIds().size(), selected);
    QCOMPARE(control<QAction>(*m_window, "editAction")->isEnabled(), editable);
    // Edit never opens the dialog on several documents.
    press(Qt::Key_E, Qt::AltModifier);
    // Alt+E is pressed even where the action is disabled, to show that the key does not get past
    // it.
    QCOMPARE(m_fixture->windows.calls, editable ? QStringList{"DocumentDialog"} : QStringList());
}

// Five and six are the two sides of the limit. An empty answer means that no question may appear.
void TestMainSelection::open_asksAboveFive_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<std::optional<Messages::Answer>>("answer");
    QTest::addColumn<int>("opened");

    QTest::newRow("five, no question") << 5 << std::optional<Messages::Answer>() << 5;
    QTest::newRow("six, answered No") << 6 << std::optional(Messages::Answer::No) << 0;
    QTest::newRow("six, answered Yes") << 6 << std::optional(Messages::Answer::Yes) << 6;
}

void TestMainSelection::open_asksAboveFive()
{
    QFETCH(int, selected);
    QFETCH(std::optional<Messages::Answer>, answer);
    QFETCH(int, opened);

    focusFirstResult();
    // The first row is already selected, so six documents take five presses.
    press(Qt::Key_Down, Qt::ShiftModifier, selected - 1);
    if (answer)
        m_fixture->messages.answers.enqueue(*answer);
    press(Qt::Key_O, Qt::AltModifier);

    QCOMPARE(m_fixture->messages.shown.size(), answer ? 1 : 0);
    if (answer)
        QCOMPARE(m_fixture->messages.shown.first().buttons, Messages::Buttons::YesNo);
    // The files have to be opened in the order of the list, oldest first. After No, first(0)
    // leaves the expected list empty.
    QStringList expected;
    for (const DocumentId id : m_documents.first(opened))
        expected << storedPdf(archive(), id);
    QCOMPARE(m_fixture->desktop.openedFiles, expected);
}

void TestMainSelection::locate_showsAllInOneRequest()
{
    // One PDF removed by hand is named; the others are shown.
    QVERIFY(QFile::remove(storedPdf(archive(), m_documents.at(1))));
    focusFirstResult();
    press(Qt::Key_Down, Qt::ShiftModifier, 2);
    press(Qt::Key_L, Qt::AltModifier);

    const QStringList shown{storedPdf(archive(), m_documents.at(0)), storedPdf(archive(), m_documents.at(2))};
    // A list of lists: one request with two paths. Two requests with one path each would fail
    // here.
    QCOMPARE(m_fixture->desktop.shownFiles, QList<QStringList>{shown});
    QCOMPARE(m_fixture->messages.texts(),
             QStringList{QStringLiteral("Cannot find file: ")
                         + QDir::toNativeSeparators(storedPdf(archive(), m_documents.at(1)))});
}

void TestMainSelection::locate_asksAboveFiveAndShortensTheList_data()
{
    QTest::addColumn<Messages::Answer>("answer");

    QTest::newRow("answered No") << Messages::Answer::No;
    QTest::newRow("answered Yes") << Messages::Answer::Yes;
}

void TestMainSelection::locate_asksAboveFiveAndShortensTheList()
{
    QFETCH(Messages::Answer, answer);

    // Thirteen documents whose PDFs were all removed by hand.
    for (int i = 0; i < 6; ++i)
        fileDocument(*m_fixture, today, QStringLiteral("Late bill %1").arg(i + 1), {m_bills});
    // The changed filter runs the search again, which brings in the late bills. A document needs
    // only one of the filter's tags to be found, so the result grows to 7 + 6 = 13 although the
    // late bills carry Bills alone.
    addToFilter(*m_window, QStringLiteral("Taxes 2025"));
    QCOMPARE(resultIds(*m_window).size(), 13);
    QStringList missing;
    // Collected in the order of the results, since the message is expected to name the files in
    // that order.
    for (const DocumentId id : resultIds(*m_window)) {
        missing << QDir::toNativeSeparators(storedPdf(archive(), id));
        QVERIFY(QFile::remove(storedPdf(archive(), id)));
    }
    QVERIFY(showActive(*m_window));
    focusFirstResult();
    press(Qt::Key_A, Qt::ControlModifier);
    m_fixture->messages.answers.enqueue(answer);
    press(Qt::Key_L, Qt::AltModifier);

    QVERIFY(m_fixture->desktop.shownFiles.isEmpty());
    QStringList told = m_fixture->messages.texts();
    // After No there is only the question; after Yes one more message follows for all the missing
    // files together.
    QCOMPARE(told.size(), answer == Messages::Answer::Yes ? 2 : 1);
    QCOMPARE(m_fixture->messages.shown.first().buttons, Messages::Buttons::YesNo);
    QVERIFY2(told.first().contains(QLatin1String("13 documents")), qPrintable(told.first()));
    if (answer == Messages::Answer::No)
        return;
    const QStringList lines = told.last().split(QStringLiteral("\r\n"));
    // Ten files are named and one line counts the rest: 13 - 10 = 3.
    QCOMPARE(lines.size(), 11);
    for (int i = 0; i < 10; ++i)
        QCOMPARE(lines.at(i), QStringLiteral("Cannot find file: ") + missing.at(i));
    QCOMPARE(lines.last(), QStringLiteral("and 3 more."));
}

// The choice is empty for a cancelled question, 0 to keep the PDFs and 1 to move them to the
// trash. In the last row the documents go although their PDFs cannot be moved, so the PDFs stay
// where they are.
void TestMainSelection::delete__data()
{
    QTest::addColumn<std::optional<int>>("choice");
    QTest::addColumn<bool>("trashAvailable");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<bool>("pdfsStay");

    QTest::newRow("cancelled") << std::optional<int>() << true << false << true;
    QTest::newRow("keep the PDFs") << std::optional<int>(0) << true << true << true;
    QTest::newRow("to the trash") << std::optional<int>(1) << true << true << false;
    QTest::newRow("no trash on the volume") << std::optional<int>(1) << false << true << true;
}

void TestMainSelection::delete_()
{
    QFETCH(std::optional<int>, choice);
    QFETCH(bool, trashAvailable);
    QFETCH(bool, deleted);
    QFETCH(bool, pdfsStay);

    // A file where the user's trash folder would be leaves the volume without a trash.
    const QString trash = QDir(m_fixture->root()).filePath(QStringLiteral("xdg/Trash"));
    if (!trashAvailable) {
        QFile blocker(trash);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    // The paths are taken now, because the archive no longer knows the documents after the delete.
    QStringList pdfs;
    for (const DocumentId id : m_documents.first(3))
        pdfs << storedPdf(archive(), id);
    focusFirstResult();
    press(Qt::Key_Down, Qt::ShiftModifier, 2);
    m_fixture->messages.choices.enqueue(choice);
    press(Qt::Key_D, Qt::AltModifier);

    const QStringList told = m_fixture->messages.texts();
    // The second message appears only when the trash could not take the files.
    QCOMPARE(told.size(), trashAvailable ? 1 : 2);
    QVERIFY2(told.first().contains(QLatin1String(" 3 documents")), qPrintable(told.first()));
    QCOMPARE(resultIds(*m_window), deleted ? m_documents.mid(3) : m_documents);
    // A PDF is either still in its place or in the trash's files folder under the same name, never
    // in both. With a working trash the last message is the question itself, which must not list
    // the paths.
    for (const QString &pdf : std::as_const(pdfs)) {
        QCOMPARE(QFileInfo::exists(pdf), pdfsStay);
        QCOMPARE(QFileInfo::exists(trash + QStringLiteral("/files/") + QFileInfo(pdf).fileName()), !pdfsStay);
        // The files kept are named.
        QCOMPARE(told.last().contains(QDir::toNativeSeparators(pdf)), !trashAvailable);
    }
}

void TestMainSelection::tags_fromTheMenuAndTheKeys_data()
{
    QTest::addColumn<bool>("byMenu");

    QTest::newRow("context menu") << true;
    QTest::newRow("Ctrl+T") << false;
}

void TestMainSelection::tags_fromTheMenuAndTheKeys()
{
    QFETCH(bool, byMenu);

    focusFirstResult();
    press(Qt::Key_Down, Qt::ShiftModifier, 2);
    if (byMenu) {
        // The menu key, as the window system delivers it to the focus widget.
        const QPoint corner(4, 4);
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, corner, QApplication::focusWidget()->mapToGlobal(corner));
        QApplication::sendEvent(QApplication::focusWidget(), &menuKey);
        // The menu does not block as a modal dialog does, so the test goes on and waits for it to
        // appear.
        QTRY_VERIFY(QApplication::activePopupWidget());
        QCOMPARE(QApplication::activePopupWidget()->objectName(), QStringLiteral("resultsMenu"));
        // At the current row.
        const QRect current = results()->visualRect(results()->currentIndex());
        // Shift+Down moves the current row along, so this is the third row. The position sent with
        // the event, near the list's corner, must not be used.
        QCOMPARE(QApplication::activePopupWidget()->pos(), results()->viewport()->mapToGlobal(current.center()));
        onNextDialog([](QWidget &) { typeAndEnter(QStringLiteral("Taxes 2025")); });
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_T);
    } else {
        onNextDialog([](QWidget &) { typeAndEnter(QStringLiteral("Taxes 2025")); });
        press(Qt::Key_T, Qt::ControlModifier);
    }

    // Four documents carry the tag now, but the status counts three: Bill 7 had it before and was
    // not selected.
    QCOMPARE(carrying(m_taxes), QList<DocumentId>({m_documents.at(0), m_documents.at(1), m_documents.at(2),
                                                   m_documents.at(6)}));
    QVERIFY2(status().startsWith(QStringLiteral("Tag 'Taxes 2025' added to 3 document")), qPrintable(status()));
    QVERIFY(m_fixture->messages.shown.isEmpty());

    // The undo puts back exactly what was there, and the search shows it.
    addToFilter(*m_window, QStringLiteral("Taxes 2025"));
    // Back in the main window once the dialog has gone, as the window manager does.
    QVERIFY(showActive(*m_window));
    // The filter was just used, so the list has to get the focus back for Ctrl+Z to reach it.
    results()->setFocus();
    press(Qt::Key_Z, Qt::ControlModifier);
    // Bill 7 keeps the tag, as the undo takes it only from the documents that the change gave it
    // to.
    QCOMPARE(carrying(m_taxes), QList<DocumentId>{m_documents.at(6)});
    QVERIFY2(status().startsWith(QStringLiteral("Last change undone on 3 document")), qPrintable(status()));
    // One step: nothing more to undo.
    QVERIFY(!control<QAction>(*m_window, "undoBulkChangeAction")->isEnabled());
}

void TestMainSelection::tagDialogs_offerTheTags_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("command");
    QTest::addColumn<bool>("all");
    QTest::addColumn<QStringList>("offered");

    const Qt::KeyboardModifiers add = Qt::ControlModifier;
    const Qt::KeyboardModifiers remove = Qt::ControlModifier | Qt::ShiftModifier;
    // Adding offers even the tag no document carries. Removing offers only what the selection
    // carries: Bills for the first three, and Taxes 2025 as well once Bill 7 is among them.
    QTest::newRow("add: every tag") << add << false << QStringList{"Bills", "Taxes 2025", "Unused"};
    QTest::newRow("remove: the three's tag") << remove << false << QStringList{"Bills"};
    QTest::newRow("remove: all the documents' tags") << remove << true << QStringList{"Bills", "Taxes 2025"};
}

void TestMainSelection::tagDialogs_offerTheTags()
{
    QFETCH(Qt::KeyboardModifiers, command);
    QFETCH(bool, all);
    QFETCH(QStringList, offered);

    addTag(archive(), QStringLiteral("Unused"));
    focusFirstResult();
    if (all)
        press(Qt::Key_A, Qt::ControlModifier);
    else
        press(Qt::Key_Down, Qt::ShiftModifier, 2);
    QStringList listed;
    onNextDialog([&listed](QWidget &dialog) {
        auto *choice = dialog.findChild<QComboBox *>(QStringLiteral("tagChoice"));
        // If the list is not found, `listed` stays empty and the comparison below fails, while
        // Escape still closes the dialog so that the test does not hang.
        for (int i = 0; choice && i < choice->count(); ++i)
            listed << choice->itemText(i);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    press(Qt::Key_T, command);

    QCOMPARE(listed, offered);
    // Leaving the dialog with Escape must have changed nothing.
    QCOMPARE(carrying(m_bills), m_documents);
}

void TestMainSelection::tagRemoval_namesTheDocumentsItLeaves()
{
    // Bill 7 carries Bills and Taxes 2025; the others Bills alone.
    focusFirstResult();
    press(Qt::Key_A, Qt::ControlModifier);
    // Typed in lower case on purpose: the existing tag has to be found all the same.
    onNextDialog([](QWidget &) { typeAndEnter(QStringLiteral("bills")); });
    press(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);

    // A document must not lose its last tag. So the removal is refused for Bills 1 to 6 and done
    // for Bill 7 alone, which keeps Taxes 2025; the message names those left as they were.
    QCOMPARE(carrying(m_bills), m_documents.first(6));
    QCOMPARE(archive().tagsOf(m_documents.at(6)), QList<TagId>{m_taxes});
    QCOMPARE(m_fixture->messages.shown.size(), 1);
    const QString told = m_fixture->messages.shown.first().text;
    QVERIFY2(told.contains(QLocale().toString(today.addDays(-7), QLocale::ShortFormat) + QStringLiteral(" - Bill 1")),
             qPrintable(told));
    QVERIFY2(!told.contains(QStringLiteral("Bill 7")), qPrintable(told));
}

void TestMainSelection::tagRemoval_saysWhenTheDocumentsCarryNoTag()
{
    // Another program took the listed first document's tags away.
    archive().database().execute(QStringLiteral("DELETE FROM tagged WHERE scan = ?"), {m_documents.first()});
    focusFirstResult();
    bool chooserOpened = false;
    // onNextDialog would end the run when no dialog opens, which is the right outcome here. This
    // timer only closes a dialog opened by mistake, which would otherwise block the test. Being
    // local, it cannot fire after the test, when `chooserOpened` is gone.
    QTimer closeChooser;
    closeChooser.setSingleShot(true);
    connect(&closeChooser, &QTimer::timeout, [&chooserOpened] {
        if (QWidget *dialog = QApplication::activeModalWidget()) {
            chooserOpened = true;
            dialog->close();
        }
    });
    closeChooser.start(0);
    press(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);

    QVERIFY(!chooserOpened);
    QCOMPARE(m_fixture->messages.shown.size(), 1);
    QCOMPARE(m_fixture->messages.shown.first().text, QStringLiteral("The selected documents carry no tag."));
}

void TestMainSelection::tagAdded_newTagGoesWithItsUndo()
{
    // The whole list is kept, since the undo has to remove the tag Car itself and not just take it
    // off the three documents.
    const QList<Tag> before = archive().tags();
    focusFirstResult();
    press(Qt::Key_Down, Qt::ShiftModifier, 2);
    onNextDialog([](QWidget &) { typeAndEnter(QStringLiteral("Car")); });
    press(Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(archive().tags().size(), before.size() + 1);
    QVERIFY2(status().startsWith(QStringLiteral("Tag 'Car' added to 3 document")), qPrintable(status()));

    QVERIFY(showActive(*m_window));
    results()->setFocus();
    press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(archive().tags(), before);
}

void TestMainSelection::date_setAndUndone()
{
    focusFirstResult();
    // Two documents with different dates, 13 and 14 November, so the undo has to restore each
    // one's own date.
    press(Qt::Key_Down, Qt::ShiftModifier);
    QDate chosen;
    onNextDialog([&chosen](QWidget &) { chosen = stepDateAndEnter(); });
    press(Qt::Key_D, Qt::ControlModifier);

    QVERIFY(chosen.isValid());
    // Otherwise the first document would pass the next check without having been changed.
    QVERIFY(chosen != today.addDays(-7));
    for (const DocumentId id : m_documents.first(2))
        QCOMPARE(archive().document(id)->date, chosen);
    QCOMPARE(archive().document(m_documents.at(2))->date, today.addDays(-5));

    QVERIFY(showActive(*m_window));
    results()->setFocus();
    press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(archive().document(m_documents.at(0))->date, today.addDays(-7));
    QCOMPARE(archive().document(m_documents.at(1))->date, today.addDays(-6));
}

// The refused removal changes no document, yet it too ends the earlier undo.
void TestMainSelection::undo_forgottenByALaterChange_data()
{
    QTest::addColumn<bool>("deleting");

    QTest::newRow("a removal refused for every document") << false;
    QTest::newRow("a delete") << true;
}

void TestMainSelection::undo_forgottenByALaterChange()
{
    QFETCH(bool, deleting);

    focusFirstResult();
    press(Qt::Key_Down, Qt::ShiftModifier, 2);
    onNextDialog([](QWidget &) { typeAndEnter(QStringLiteral("Taxes 2025")); });
    press(Qt::Key_T, Qt::ControlModifier);
    const QList<DocumentId> taxed{m_documents.at(0), m_documents.at(1), m_documents.at(2), m_documents.at(6)};
    QCOMPARE(carrying(m_taxes), taxed);
    QVERIFY(control<QAction>(*m_window, "undoBulkChangeAction")->isEnabled());

    // Then Bill 4 alone, which carries Bills only.
    QVERIFY(showActive(*m_window));
    // The click reduces the selection to the first row, and three plain Downs then lead to the
    // fourth.
    focusFirstResult();
    press(Qt::Key_Down, Qt::NoModifier, 3);
    QCOMPARE(selectedIds(), QList<DocumentId>{m_documents.at(3)});
    if (deleting) {
        m_fixture->messages.choices.enqueue(0);
        press(Qt::Key_D, Qt::AltModifier);
        QVERIFY(!archive().document(m_documents.at(3)));
    } else {
        onNextDialog([](QWidget &) { typeAndEnter(QStringLiteral("Bills")); });
        press(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
        // Bills is the only tag of Bill 4, so the removal is refused.
        QCOMPARE(archive().tagsOf(m_documents.at(3)), QList<TagId>{m_bills});
    }

    QVERIFY(!control<QAction>(*m_window, "undoBulkChangeAction")->isEnabled());
    QVERIFY(showActive(*m_window));
    results()->setFocus();
    press(Qt::Key_Z, Qt::ControlModifier);
    // Ctrl+Z finds nothing to undo, so the tags added first stay. Bill 4 is not in `taxed`, which
    // makes the comparison hold for both rows.
    QCOMPARE(carrying(m_taxes), taxed);
}

void TestMainSelection::commands_takeTheDocumentsAskedAbout_data()
{
    QTest::addColumn<bool>("deleting");

    QTest::newRow("delete") << true;
    QTest::newRow("set the date") << false;
}

// A command has to keep the ids it asked about and not look at the rows again after the answer.
void TestMainSelection::commands_takeTheDocumentsAskedAbout()
{
    QFETCH(bool, deleting);

    focusFirstResult();
    press(Qt::Key_Down, Qt::ShiftModifier, 2);
    const QList<DocumentId> asked = m_documents.first(3);
    // While the question is open a document older than all comes in and the search runs again:
    // the rows asked about now show other documents.
    DocumentId older = 0;
    // The new document, dated 21 October, takes the first row and moves the others down: rows 1 to
    // 3 then show it, Bill 1 and Bill 2 instead of Bills 1 to 3. If the list had not changed, the
    // test would prove nothing, hence the hard stop.
    const auto searchAgain = [&] {
        older = fileDocument(*m_fixture, today.addDays(-30), QStringLiteral("Older bill"), {m_bills});
        addToFilter(*m_window, QStringLiteral("Taxes 2025"));
        if (resultIds(*m_window).value(0) != older)
            qFatal("the search did not run again");
    };
    QDate chosen;
    if (deleting) {
        // The hook runs while the question is shown, before the command goes on with the queued
        // choice.
        m_fixture->messages.onShow = [&](const RecordingMessages::Shown &) { searchAgain(); };
        m_fixture->messages.choices.enqueue(0);
        press(Qt::Key_D, Qt::AltModifier);
    } else {
        onNextDialog([&](QWidget &) {
            searchAgain();
            // Comes after the new search, so the date field must still have the focus then;
            // stepDateAndEnter stops the run if not.
            chosen = stepDateAndEnter();
        });
        press(Qt::Key_D, Qt::ControlModifier);
    }

    // Still 0 if the search was never run during the question.
    QVERIFY(older != 0);
    for (const DocumentId id : asked) {
        const std::optional<Document> stored = archive().document(id);
        QCOMPARE(stored.has_value(), !deleting);
        if (stored)
            QCOMPARE(stored->date, chosen);
    }
    const std::optional<Document> untouched = archive().document(older);
    QVERIFY(untouched);
    // A command that went by rows would have hit this document, now in the first row, and missed
    // Bill 3.
    QCOMPARE(untouched->date, today.addDays(-30));
    QCOMPARE(archive().document(m_documents.at(3))->date, today.addDays(-4));
}

// Creates the QApplication the widgets need and runs the slots. The moc file is included because
// the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestMainSelection)
#include "tst_mainselection.moc"
