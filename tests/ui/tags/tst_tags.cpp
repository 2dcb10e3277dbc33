/*
 * Drives the tag maintenance window and its merge dialog with simulated mouse and keyboard input,
 * over an archive in a data folder set up for the test. A test usually puts tags into the archive
 * first, then builds and shows the dialog, acts on it, and compares three things: what the window
 * shows, what the archive stores, and which message boxes were recorded instead of shown. The free
 * helper functions read the window or send it input, while the methods of the test class reach the
 * archive behind it. Order matters: answers to questions are queued before the action that asks
 * them, and the window has to be active before keys are sent, because they go to the widget with
 * the focus.
 */
#include "archive/Archive.h"
#include "support/Contrast.h"
#include "support/Fixture.h"
#include "support/LayoutCheck.h"
#include "support/WindowCheck.h"
#include "ui/common/Twips.h"
#include "ui/tags/TagMergeDialog.h"
#include "ui/tags/TagsDialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QStatusBar>
#include <QStyleOptionGroupBox>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <memory>

using namespace filora;
using Shown = test::RecordingMessages::Shown;
using Icon = Messages::Icon;

namespace {

// Compared as a whole with the recorded message, so a changed word or full stop in the dialog
// fails the test.
const QString noSelection = QStringLiteral("Please select valid record from the list below.");

// `name` is the name as it was typed, not as it is stored: typing "bILLS" with "Bills" on file
// expects "Another record called bILLS already on file. Cannot create."
QString duplicateText(const QString &name)
{
    return QStringLiteral("Another record called ") + name + QStringLiteral(" already on file. Cannot create.");
}

// These four lookups go by object name, so a widget renamed in the dialog has to be renamed here
// too; findChild gives null for a name it does not find.
QTableWidget *tagList(const TagsDialog &w) { return w.findChild<QTableWidget *>(QStringLiteral("tagList")); }
QGroupBox *panel(const TagsDialog &w) { return w.findChild<QGroupBox *>(QStringLiteral("editPanel")); }
QLineEdit *nameEdit(const TagsDialog &w) { return w.findChild<QLineEdit *>(QStringLiteral("nameEdit")); }
QToolBar *toolBar(const TagsDialog &w) { return w.findChild<QToolBar *>(QStringLiteral("toolBar")); }

// The question before a merge, in the plural form the translations give.
QString mergeQuestion(const QString &merged, const QString &kept, int documents)
{
    // Translated in the context of TagsDialog, so it finds the same entry as the dialog's own
    // text. tr() fills in %n, and the two-argument arg() then replaces both places of %1 and of %2
    // in one pass, so a tag name that itself contains "%2" is left alone.
    return TagsDialog::tr("Merge the tag \"%1\" into \"%2\"? The %n document(s) carrying \"%1\" will carry "
                          "\"%2\" instead, and \"%1\" will be gone.",
                          nullptr, documents)
        .arg(merged, kept);
}

// Each row as "name count".
QStringList listedWithCounts(const TagsDialog &w)
{
    QStringList rows;
    for (int row = 0; row < tagList(w)->rowCount(); ++row)
        rows << tagList(w)->item(row, 0)->text() + QLatin1Char(' ') + tagList(w)->item(row, 1)->text();
    return rows;
}

// The header is a scroll area whose viewport receives the mouse, so the point is computed in
// viewport coordinates. The middle of the section keeps clear of its edges, where a press would
// start resizing the column.
void clickHeader(TagsDialog &w, int column)
{
    QHeaderView *header = tagList(w)->horizontalHeader();
    const QPoint middle(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
}

// The names as the window shows them from top to bottom. Tests set this beside storedTags() to see
// that the window and the archive agree.
QStringList listed(const TagsDialog &w)
{
    QStringList names;
    for (int row = 0; row < tagList(w)->rowCount(); ++row)
        names << tagList(w)->item(row, 0)->text();
    return names;
}

// Gives -1 both for no selection and for several selected rows, so a result of 0 or more also
// proves that the selection is a single row.
int selectedRow(const TagsDialog &w)
{
    const QModelIndexList rows = tagList(w)->selectionModel()->selectedRows();
    return rows.size() == 1 ? rows.first().row() : -1;
}

// Selects through the table instead of the mouse, which leaves the focus where it was. The name
// has to match in case. QVERIFY2 returns from this helper alone: a missing name marks the test as
// failed, but the caller runs on.
void selectTag(TagsDialog &w, const QString &name)
{
    const int row = static_cast<int>(listed(w).indexOf(name));
    QVERIFY2(row >= 0, qPrintable(name));
    tagList(w)->selectRow(row);
}

// Clicks the button that the toolbar made for the action rather than triggering the action, so the
// click has no effect while the toolbar is disabled, just as for a user.
void clickToolBar(TagsDialog &w, const char *action)
{
    auto *found = w.findChild<QAction *>(QLatin1String(action));
    QVERIFY(found);
    QTest::mouseClick(toolBar(w)->widgetForAction(found), Qt::LeftButton);
}

// For the push buttons of the edit panel; the toolbar's commands are actions and go through
// clickToolBar().
void clickButton(TagsDialog &w, const char *name)
{
    auto *button = w.findChild<QPushButton *>(QLatin1String(name));
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

// visualItemRect() answers in viewport coordinates, so the events go to the viewport too. The
// plain click comes first and makes the row the selected one before the double click acts on it.
void doubleClickTag(TagsDialog &w, const QString &name)
{
    const int row = static_cast<int>(listed(w).indexOf(name));
    QVERIFY2(row >= 0, qPrintable(name));
    const QRect cell = tagList(w)->visualItemRect(tagList(w)->item(row, 0));
    QTest::mouseClick(tagList(w)->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(tagList(w)->viewport(), Qt::LeftButton, {}, cell.center());
}

// As a keyboard sends it: to the widget that has the focus.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Null while no window of the application is active, which is why the tests show their window
    // with showWindow() or wait for its activation themselves.
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);
    QTest::keyClick(focus, key, modifiers);
}

// The focus is looked up once, so the whole text goes to one widget even if the focus moves
// meanwhile. Where the focus arrives late, wait for it before calling this. An empty text sends no
// key at all.
void type(const QString &text)
{
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(focus, c.toLatin1());
        else // QTest names ASCII keys only; a letter beyond comes with its text, as its keyboard sends it
            QTest::sendKeyEvent(QTest::Click, focus, static_cast<Qt::Key>(c.toUpper().unicode()), QString(c),
                                Qt::NoModifier);
    }
}

// Both modes test both widgets, so a window that shows the list and the panel together, or neither
// of them, is in no mode. A window not yet shown is in no mode either, since isVisible() is false
// for its children.
bool inListMode(const TagsDialog &w) { return tagList(w)->isVisible() && !panel(w)->isVisible(); }
bool inEditMode(const TagsDialog &w) { return panel(w)->isVisible() && !tagList(w)->isVisible(); }

// Waiting for activation rather than mere exposure matters here: without it
// QApplication::focusWidget() may be null, and press() and type() would fail.
void showWindow(TagsDialog &w)
{
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

} // namespace

// Qt Test runs each private slot as a test, except init() and cleanup(), which it calls around
// every test and every data row, and the slots ending in _data, which supply the rows for the test
// of the same name.
class TagsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowFrame();
    void theme_textsReadable_data();
    void theme_textsReadable();
    void listsTagsByName();
    void withoutSelection_data();
    void withoutSelection();
    void addsTag();
    void addChecks_data();
    void addChecks();
    void nameIsCutAtFifteen_data();
    void nameIsCutAtFifteen();
    void lengthNoteWhenInputIsCut_data();
    void lengthNoteWhenInputIsCut();
    void opensTagForEditing_data();
    void opensTagForEditing();
    void renameChecks_data();
    void renameChecks();
    void longTagNamedElsewhereIsKeptWhole();
    void ampersandInPanelTitleIsShown();
    void tagDeletedElsewhere_data();
    void tagDeletedElsewhere();
    void saveAndNew();
    void cancel_data();
    void cancel();
    void deleteTag_data();
    void deleteTag();
    void accessKeys();
    void layout_data();
    void layout();
    void longPanelTitleElides_data();
    void longPanelTitleElides();
    void tabOrder();
    void longNameInListElides_data();
    void longNameInListElides();
    void positionStoredOnClosing_data();
    void positionStoredOnClosing();
    void opensWhereStored();
    void countsAndSorts_data();
    void countsAndSorts();
    void mergesWithKeys();
    void mergeNotDone_data();
    void mergeNotDone();
    void mergeDialogLayout_data();
    void mergeDialogLayout();

private:
    // Valid between init() and cleanup(), while the fixture exists.
    Archive &archive() { return m_fixture->archive(); }
    TagsDialog &makeDialog();
    TagId addTag(const QString &name);
    void addTags(const QStringList &names);
    // The stored names, in the list's order.
    QStringList storedTags();
    QString storedName(TagId id);
    TagId idOf(const QString &name);
    void fileDocumentWith(TagId tag) { fileDocumentWithTags({tag}); }
    void fileDocumentWithTags(const QList<TagId> &tags);
    // Bills on three documents (one also Car), Car on one, Taxes on none.
    void fileCountedDocuments();

    // Declared before the dialog, so that it is destroyed after it: the dialog is built on the
    // fixture's archive, settings and seams. cleanup() keeps the same order by hand.
    std::unique_ptr<test::Fixture> m_fixture;
    std::unique_ptr<TagsDialog> m_dialog;
};

// A new fixture for each test and each data row, so no tag, setting, recorded message or queued
// answer carries over from one row to the next.
void TagsTest::init()
{
    m_fixture = std::make_unique<test::Fixture>();
    m_fixture->makeDataFolder();
}

// The dialog goes first, while the archive and settings it was given still exist, and what it
// reports while being destroyed is still checked. If that check fails, the function returns before
// the last line, and the next init() replaces the fixture.
void TagsTest::cleanup()
{
    m_dialog.reset();
    QVERIFY2(m_fixture->sink.reports.isEmpty(), qPrintable(m_fixture->sink.reports.join(QLatin1Char('\n'))));
    m_fixture.reset();
}

// A second call builds the new dialog before it destroys the old one, and references from the
// first call are dead afterwards. countsAndSorts() relies on this: it no longer touches `w` once
// it has `again`.
TagsDialog &TagsTest::makeDialog()
{
    m_dialog = std::make_unique<TagsDialog>(archive(), m_fixture->settings, m_fixture->seams());
    return *m_dialog;
}

// Goes straight to the archive, past the dialog and its limit of 15 characters, so tests can also
// set up longer names. Failure ends the program, because QVERIFY needs a function without a return
// value and there would be no id to give back.
TagId TagsTest::addTag(const QString &name)
{
    const Outcome<Tag> added = archive().addTag(name);
    if (!added)
        qFatal("cannot add the tag %s: %s", qPrintable(name), qPrintable(added.problem().message));
    return added->id;
}

void TagsTest::addTags(const QStringList &names)
{
    for (const QString &name : names)
        addTag(name);
}

QStringList TagsTest::storedTags()
{
    QStringList names;
    for (const Tag &tag : archive().tags())
        names << tag.name;
    return names;
}

QString TagsTest::storedName(TagId id)
{
    const std::optional<Tag> tag = archive().tag(id);
    return tag ? tag->name : QStringLiteral("<none>");
}

// Matches the name exactly, case included. qFatal() does not return, so no id has to be made up
// for an unknown name.
TagId TagsTest::idOf(const QString &name)
{
    for (const Tag &tag : archive().tags())
        if (tag.name == name)
            return tag.id;
    qFatal("no tag %s", qPrintable(name));
}

// The file holds just a PDF header and an end marker, without pages. It is written anew at each
// call, so a test can file several documents one after the other from the same path.
void TagsTest::fileDocumentWithTags(const QList<TagId> &tags)
{
    const QString pdf = QDir(m_fixture->root()).filePath(QStringLiteral("scan.pdf"));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write("%PDF-1.4\n%%EOF\n") > 0);
    // Closing flushes QFile's buffer; without it the archive could be handed a file that is still
    // empty on disk.
    file.close();
    const Outcome<DocumentId> filed =
        archive().fileDocument(DocumentDraft{QDate(2024, 3, 15), QStringLiteral("Electricity"), tags, pdf});
    // The message may be evaluated even when the check passes, depending on the version of Qt, so
    // problem() is asked for only if filing failed.
    QVERIFY2(filed.ok(), qPrintable(filed ? QString() : filed.problem().message));
}

// Pins down the fixed look of the window: size, captions, column widths and length limit. Nothing
// is shown, since these can all be read from a dialog that was merely built.
void TagsTest::windowFrame()
{
    TagsDialog &w = makeDialog();
    QCOMPARE(w.objectName(), QStringLiteral("frmTags"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Tag Maintenance"));
    // Equal minimum and maximum sizes are what keeps the user from resizing the window. A twip is
    // 1/1440 inch, so at 96 dots per inch 5370 by 3495 twips are 358 by 233 pixels.
    QCOMPARE(w.minimumSize(), w.maximumSize());
    QCOMPARE(w.size(), QSize(twips::toPixels(5370), twips::toPixels(3495)));
    QVERIFY(!(w.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));

    QCOMPARE(toolBar(w)->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    QStringList captions;
    // Reads the captions from the buttons, not the actions. The cast gives null for anything but a
    // tool button, so a separator added to the toolbar would break this loop. The ampersands mark
    // the access keys that accessKeys() presses.
    for (QAction *action : toolBar(w)->actions())
        captions << qobject_cast<QToolButton *>(toolBar(w)->widgetForAction(action))->text();
    QCOMPARE(captions, (QStringList{"&New", "&Edit", "&Delete", "&Merge"}));

    QCOMPARE(tagList(w)->columnCount(), 2);
    QCOMPARE(tagList(w)->horizontalHeaderItem(0)->text(), QStringLiteral("Description"));
    QCOMPARE(tagList(w)->horizontalHeaderItem(1)->text(), QStringLiteral("Documents"));
    QCOMPARE(tagList(w)->columnWidth(0), twips::toPixels(4005));

    QCOMPARE(nameEdit(w)->maxLength(), 15);
    QCOMPARE(w.findChild<QPushButton *>(QStringLiteral("saveButton"))->text(), QStringLiteral("&Save"));
    QCOMPARE(w.findChild<QPushButton *>(QStringLiteral("cancelButton"))->text(), QStringLiteral("&Cancel"));
    QCOMPARE(w.findChild<QPushButton *>(QStringLiteral("saveAndNewButton"))->text(), QStringLiteral("Save and &New"));
    const auto *statusBar = w.findChild<QStatusBar *>(QStringLiteral("statusBar"));
    QVERIFY(statusBar);
    // Empty at first; mergesWithKeys() expects the note about a finished merge here.
    QVERIFY(statusBar->currentMessage().isEmpty());
}

void TagsTest::theme_textsReadable_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::newRow("light") << test::lightPalette();
    QTest::newRow("dark") << test::darkPalette();
}

// Measures the drawn texts against a contrast ratio of 4.5, the usual WCAG minimum for normal
// text, first on the list page and then in the edit panel.
void TagsTest::theme_textsReadable()
{
    QFETCH(QPalette, palette);
    // Made before the dialog, so that the dialog is built and drawn with this palette in place; as
    // a named object it lasts to the end of the test.
    const test::ApplicationPalette theme(palette);
    TagsDialog &dialog = makeDialog();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const auto *toolBar = dialog.findChild<QToolBar *>(QStringLiteral("toolBar"));
    QVERIFY(toolBar);
    int texts = 0;
    for (QAction *action : toolBar->actions()) {
        // Anything without a visible caption is passed over: separators, actions without text, and
        // buttons that show just an icon.
        const auto *tool = qobject_cast<QToolButton *>(toolBar->widgetForAction(action));
        if (!tool || action->text().isEmpty() || tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
            continue;
        ++texts;
        // Leaves the icon out of the measured area, since its colours would be taken for text. A
        // 16 pixel icon moves the left edge to 22; a button with text alone starts at 0.
        const int iconWidth = tool->toolButtonStyle() == Qt::ToolButtonTextOnly ? 0 : tool->iconSize().width() + 6;
        QVERIFY2(test::textContrast(tool, tool->rect().adjusted(iconWidth, 3, -3, -3)) >= 4.5,
                 qPrintable(action->text()));
    }
    // Without this the test would pass with nothing measured if the loop had skipped every action.
    QVERIFY(texts > 0);

    // The label and the group box title are on the edit panel, which is hidden until a command
    // opens it.
    clickToolBar(dialog, "newAction");
    QVERIFY(inEditMode(dialog));
    const auto *label = dialog.findChild<QLabel *>(QStringLiteral("nameLabel"));
    QVERIFY(label);
    QVERIFY(test::textContrast(label, label->contentsRect()) >= 4.5);
    const QGroupBox *box = panel(dialog);
    // QGroupBox keeps its own initStyleOption() protected, so the option is filled in by hand with
    // what the style needs to say where the title is drawn.
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    option.textAlignment = box->alignment();
    const QRect title = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    QVERIFY(test::textContrast(box, title) >= 4.5);
}

// The tags are added out of order and in mixed case. Sorting by code point would put "bills" after
// "Taxes", so the expected list shows that case does not count. The window also opens with its
// first row selected and the focus in the list.
void TagsTest::listsTagsByName()
{
    addTags({QStringLiteral("Taxes"), QStringLiteral("bills"), QStringLiteral("Apples")});
    TagsDialog &w = makeDialog();
    showWindow(w);

    QVERIFY(inListMode(w));
    QCOMPARE(listed(w), (QStringList{"Apples", "bills", "Taxes"}));
    QCOMPARE(selectedRow(w), 0);
    QVERIFY(toolBar(w)->isEnabled());
    QCOMPARE(QApplication::focusWidget(), tagList(w));
}

// Two ways to have no selection: a list without rows, and a list whose opening selection is
// cleared.
void TagsTest::withoutSelection_data()
{
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<QString>("action");

    QTest::newRow("Edit, empty table") << QStringList() << "editAction";
    QTest::newRow("Delete, empty table") << QStringList() << "deleteAction";
    QTest::newRow("Edit, selection cleared") << QStringList{"Bills"} << "editAction";
    QTest::newRow("Delete, selection cleared") << QStringList{"Bills"} << "deleteAction";
}

void TagsTest::withoutSelection()
{
    QFETCH(QStringList, tags);
    QFETCH(QString, action);
    addTags(tags);
    TagsDialog &w = makeDialog();
    showWindow(w);
    // Needed for the rows with a tag, because the window opens with its first row selected.
    tagList(w)->clearSelection();

    clickToolBar(w, action.toLatin1().constData());
    QCOMPARE(m_fixture->messages.texts(), QStringList{noSelection});
    QCOMPARE(m_fixture->messages.shown.first().icon, Icon::Information);
    QCOMPARE(m_fixture->messages.shown.first().title, QStringLiteral("Error"));

    // Nothing else answers without a selection either: a double click below the rows, Enter.
    const QPoint belowRows(5, tagList(w)->viewport()->height() - 3);
    // With one tag at most, three pixels above the lower edge of the viewport lies below the rows.
    QTest::mouseDClick(tagList(w)->viewport(), Qt::LeftButton, {}, belowRows);
    // Cleared again in case the double click touched the selection, and the focus is put in the
    // list so that Return goes there.
    tagList(w)->clearSelection();
    tagList(w)->setFocus();
    press(Qt::Key_Return);
    // Still the single message from the toolbar click: neither the double click nor Return added
    // one.
    QCOMPARE(m_fixture->messages.shown.size(), 1);
    QVERIFY(inListMode(w));
    QCOMPARE(storedTags(), tags);
}

// The plain way through a new tag: New opens an empty panel and turns the toolbar off, Save stores
// the name, returns to the list and turns the toolbar on again.
void TagsTest::addsTag()
{
    addTag(QStringLiteral("Bills"));
    TagsDialog &w = makeDialog();
    showWindow(w);

    clickToolBar(w, "newAction");
    QVERIFY(inEditMode(w));
    QCOMPARE(panel(w)->title(), QStringLiteral("Add New"));
    QVERIFY(nameEdit(w)->text().isEmpty());
    QVERIFY(!toolBar(w)->isEnabled());
    // The focus can arrive through the event loop, and type() writes to whatever has it at that
    // moment, so the test waits here.
    QTRY_COMPARE(QApplication::focusWidget(), nameEdit(w));

    type(QStringLiteral("Receipts"));
    clickButton(w, "saveButton");
    QVERIFY(inListMode(w));
    QVERIFY(toolBar(w)->isEnabled());
    QCOMPARE(listed(w), (QStringList{"Bills", "Receipts"}));
    QCOMPARE(storedTags(), listed(w));
    QVERIFY(m_fixture->messages.shown.isEmpty());
}

// Names clash whatever their case, also beyond ASCII, and the refusal quotes the name as typed. A
// name that is merely the beginning of another is no clash, and "Insurance 2024!" is exactly 15
// characters, the longest that can be typed.
void TagsTest::addChecks_data()
{
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // empty: the tag is stored
    QTest::addColumn<QStringList>("stored");

    QTest::newRow("empty") << QStringList{"Bills"} << "" << "Please enter a valid description"
                           << QStringList{"Bills"};
    QTest::newRow("same name") << QStringList{"Bills"} << "Bills" << duplicateText("Bills") << QStringList{"Bills"};
    QTest::newRow("differs only in case") << QStringList{"Bills"} << "bILLS" << duplicateText("bILLS")
                                          << QStringList{"Bills"};
    QTest::newRow("differs only in case, beyond ASCII")
        << QStringList{"\u00c4rzte"} << "\u00e4rzte" << duplicateText("\u00e4rzte") << QStringList{"\u00c4rzte"};
    QTest::newRow("apostrophe") << QStringList{"Bills"} << "O'Brien" << "" << QStringList{"Bills", "O'Brien"};
    QTest::newRow("apostrophe on file") << QStringList{"O'Brien"} << "o'brien" << duplicateText("o'brien")
                                        << QStringList{"O'Brien"};
    QTest::newRow("prefix of one on file") << QStringList{"Bills"} << "Bill" << "" << QStringList{"Bill", "Bills"};
    QTest::newRow("blanks only") << QStringList() << "   " << "Please enter a valid description" << QStringList();
    QTest::newRow("fifteen characters") << QStringList() << "Insurance 2024!" << ""
                                        << QStringList{"Insurance 2024!"};
}

// An accepted name leads back to the list without a message. A refused one stores nothing and
// leaves the panel open with the typed text in place, ready to be corrected.
void TagsTest::addChecks()
{
    QFETCH(QStringList, tags);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QStringList, stored);
    addTags(tags);
    TagsDialog &w = makeDialog();
    showWindow(w);

    clickToolBar(w, "newAction");
    type(typed);
    clickButton(w, "saveButton");

    QCOMPARE(storedTags(), stored);
    if (message.isEmpty()) {
        QVERIFY(m_fixture->messages.shown.isEmpty());
        QVERIFY(inListMode(w));
        return;
    }
    QCOMPARE(m_fixture->messages.texts(), QStringList{message});
    QCOMPARE(m_fixture->messages.shown.first().icon, Icon::Information);
    QCOMPARE(m_fixture->messages.shown.first().title, QStringLiteral("Error"));
    QVERIFY(inEditMode(w));
    QCOMPARE(nameEdit(w)->text(), typed);
}

void TagsTest::nameIsCutAtFifteen_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("typed") << "typed";
    QTest::newRow("pasted") << "pasted";
    QTest::newRow("set") << "set";
}

// The limit has to hold for input by key, by clipboard and by program alike.
void TagsTest::nameIsCutAtFifteen()
{
    QFETCH(QString, how);
    // One character over the limit: A to P, of which A to O should remain.
    const QString sixteen = QStringLiteral("ABCDEFGHIJKLMNOP");
    TagsDialog &w = makeDialog();
    showWindow(w);
    clickToolBar(w, "newAction");

    if (how == QLatin1String("typed")) {
        type(sixteen);
    } else if (how == QLatin1String("pasted")) {
        QApplication::clipboard()->setText(sixteen);
        // Reading the clipboard back tells a clipboard that does not work on this platform from a
        // paste that went wrong.
        QCOMPARE(QApplication::clipboard()->text(), sixteen);
        press(Qt::Key_V, Qt::ControlModifier);
    } else {
        nameEdit(w)->setText(sixteen);
    }
    QCOMPARE(nameEdit(w)->text(), sixteen.left(15));
    clickButton(w, "saveButton");
    QCOMPARE(storedTags(), QStringList{sixteen.left(15)});
}

// What counts is the length after the paste. "Electricity" has 11 characters and "Bills" 5,
// together 16, so the last one is cut and the note appears. Pasting 15 over the selected
// "Electricity" replaces it, ends at exactly 15 and cuts nothing.
void TagsTest::lengthNoteWhenInputIsCut_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("selectAll");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("noted");
    const QString twentyOne = QStringLiteral("ABCDEFGHIJKLMNOPQRSTU");
    QTest::newRow("21 pasted") << QString() << false << twentyOne << twentyOne.left(15) << true;
    QTest::newRow("15 pasted") << QString() << false << twentyOne.left(15) << twentyOne.left(15) << false;
    QTest::newRow("5 pasted after 11") << QStringLiteral("Electricity") << false << QStringLiteral("Bills")
                                       << QStringLiteral("ElectricityBill") << true;
    QTest::newRow("15 pasted over a selection") << QStringLiteral("Electricity") << true << twentyOne.left(15)
                                                << twentyOne.left(15) << false;
}

// Each row leaves the field full at 15 characters, whether or not something was cut, so the steps
// after the paste run alike for all rows.
void TagsTest::lengthNoteWhenInputIsCut()
{
    QFETCH(QString, before);
    QFETCH(bool, selectAll);
    QFETCH(QString, pasted);
    QFETCH(QString, expected);
    QFETCH(bool, noted);
    TagsDialog &w = makeDialog();
    showWindow(w);
    clickToolBar(w, "newAction");
    QTRY_COMPARE(QApplication::focusWidget(), nameEdit(w));
    auto *note = w.findChild<QLabel *>(QStringLiteral("lengthNote"));
    QVERIFY(note);
    QCOMPARE(note->text(), QStringLiteral("A tag name has at most 15 characters."));
    QCOMPARE(nameEdit(w)->toolTip(), QStringLiteral("At most 15 characters"));
    QVERIFY(!note->isVisible());
    type(before);
    if (selectAll)
        press(Qt::Key_A, Qt::ControlModifier);

    QApplication::clipboard()->setText(pasted);
    press(Qt::Key_V, Qt::ControlModifier);

    QCOMPARE(nameEdit(w)->text(), expected);
    // The limit has to be back at 15, or still there, after a paste that was too long.
    QCOMPARE(nameEdit(w)->maxLength(), 15);
    QCOMPARE(note->isVisible(), noted);
    // Typing on at the limit is refused too; making room takes the note away.
    type(QStringLiteral("X"));
    QCOMPARE(nameEdit(w)->text(), expected);
    QVERIFY(note->isVisible());
    press(Qt::Key_Backspace);
    QVERIFY(!note->isVisible());
    // A new tag starts without it.
    type(QStringLiteral("YZ"));
    // Y takes the fifteenth place, which Backspace had freed; Z is the one refused and brings the
    // note back.
    QVERIFY(note->isVisible());
    clickButton(w, "cancelButton");
    clickToolBar(w, "newAction");
    // The note was showing when the panel was cancelled, so this proves that New clears it.
    QVERIFY(!note->isVisible());
}

void TagsTest::opensTagForEditing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("toolbar Edit") << "toolbar";
    QTest::newRow("double click") << "double click";
    QTest::newRow("Enter") << "Enter";
    QTest::newRow("keypad Enter") << "keypad Enter";
}

// Four ways to open the panel lead to the same state; from there the tag is renamed by keyboard
// alone.
void TagsTest::opensTagForEditing()
{
    QFETCH(QString, how);
    addTag(QStringLiteral("Apples"));
    const TagId bills = addTag(QStringLiteral("bills"));
    TagsDialog &w = makeDialog();
    showWindow(w);
    selectTag(w, QStringLiteral("bills"));

    if (how == QLatin1String("toolbar")) {
        clickToolBar(w, "editAction");
    } else if (how == QLatin1String("double click")) {
        doubleClickTag(w, QStringLiteral("bills"));
    } else {
        // Return and Enter go to the focused widget, so the list must still have the focus after
        // the row was selected.
        QCOMPARE(QApplication::focusWidget(), tagList(w));
        if (how == QLatin1String("Enter"))
            press(Qt::Key_Return);
        else
            press(Qt::Key_Enter, Qt::KeypadModifier);
    }

    QVERIFY(inEditMode(w));
    QCOMPARE(panel(w)->title(), QStringLiteral("Editing bills"));
    QCOMPARE(nameEdit(w)->text(), QStringLiteral("bills"));
    // The whole name is selected, so typing replaces it. Otherwise the typed text would be added
    // to "bills" instead of becoming "Invoices".
    QCOMPARE(nameEdit(w)->selectedText(), QStringLiteral("bills"));
    QTRY_COMPARE(QApplication::focusWidget(), nameEdit(w));

    type(QStringLiteral("Invoices"));
    press(Qt::Key_Return);
    QVERIFY(inListMode(w));
    // Looked up by the id from before the edit, which shows that the same tag was renamed and no
    // new one was created in its place.
    QCOMPARE(storedName(bills), QStringLiteral("Invoices"));
    QCOMPARE(listed(w), (QStringList{"Apples", "Invoices"}));
    QVERIFY(m_fixture->messages.shown.isEmpty());
}

// A tag may take its own name in other letters, so "Bills" can become "BILLS". The clash is with
// the name of another tag, whatever its case.
void TagsTest::renameChecks_data()
{
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<QString>("edited");
    QTest::addColumn<QString>("renamed");
    QTest::addColumn<QString>("message"); // empty: the tag is renamed

    const QStringList two{"Bills", "Taxes"};
    const QStringList unicode{"Bills", "\u00c4rzte"}; // in code point order, as sort() leaves them
    QTest::newRow("its own name in other case") << two << "Bills" << "BILLS" << "";
    QTest::newRow("its own name in other case, beyond ASCII") << unicode << "\u00c4rzte" << "\u00c4RZTE" << "";
    QTest::newRow("a new name") << two << "Bills" << "Invoices" << "";
    QTest::newRow("another tag's name") << two << "Bills" << "Taxes" << duplicateText("Taxes");
    QTest::newRow("another tag's name in other case") << two << "Bills" << "tAXES" << duplicateText("tAXES");
    QTest::newRow("another tag's name in other case, beyond ASCII")
        << unicode << "Bills" << "\u00e4rzte" << duplicateText("\u00e4rzte");
    QTest::newRow("blanks only") << two << "Bills" << "   " << "Please enter a valid description";
}

void TagsTest::renameChecks()
{
    QFETCH(QStringList, tags);
    QFETCH(QString, edited);
    QFETCH(QString, renamed);
    QFETCH(QString, message);
    addTags(tags);
    // Taken before the edit, since the name it is found by may be gone afterwards.
    const TagId id = idOf(edited);
    TagsDialog &w = makeDialog();
    showWindow(w);
    selectTag(w, edited);
    clickToolBar(w, "editAction");
    type(renamed);
    clickButton(w, "saveButton");

    if (!message.isEmpty()) {
        QCOMPARE(m_fixture->messages.texts(), QStringList{message});
        QCOMPARE(m_fixture->messages.shown.first().icon, Icon::Information);
        QCOMPARE(m_fixture->messages.shown.first().title, QStringLiteral("Error"));
        QVERIFY(inEditMode(w));
        QCOMPARE(nameEdit(w)->text(), renamed);
        QCOMPARE(panel(w)->title(), QStringLiteral("Editing ") + edited);
        QCOMPARE(storedName(id), edited);
        QStringList stored = storedTags();
        stored.sort();
        QCOMPARE(stored, tags);
        // Leaving the panel after a refusal has to show the stored names, without the rejected
        // one.
        clickButton(w, "cancelButton");
        QCOMPARE(listed(w), storedTags());
    } else {
        QVERIFY(m_fixture->messages.shown.isEmpty());
        QVERIFY(inListMode(w));
        QCOMPARE(storedName(id), renamed);
        QCOMPARE(listed(w), storedTags());
    }
    // However it went, no two tags share a name, so a name always finds all of its documents.
    QSet<QString> folded;
    // "Bills" and "BILLS" fold to the same text, so two tags with such names would leave a single
    // entry in the set, fewer than the row's tags.
    for (const QString &name : storedTags())
        folded.insert(name.toCaseFolded());
    QCOMPARE(folded.size(), tags.size());
}

// The name has 19 characters, more than can be typed. Opening it must not cut it to 15, or saving
// without a change would shorten the stored name.
void TagsTest::longTagNamedElsewhereIsKeptWhole()
{
    const QString name = QStringLiteral("Household insurance");
    const TagId id = addTag(name);
    TagsDialog &w = makeDialog();
    showWindow(w);

    // No selection step is needed: the window opens with its first row selected, and this is the
    // single tag.
    clickToolBar(w, "editAction");
    QCOMPARE(nameEdit(w)->text(), name);
    clickButton(w, "saveButton");
    QCOMPARE(storedName(id), name);
    QVERIFY(m_fixture->messages.shown.isEmpty());

    clickToolBar(w, "newAction");
    // The room made for the long name must not stay behind for new tags.
    QCOMPARE(nameEdit(w)->maxLength(), 15);
}

void TagsTest::ampersandInPanelTitleIsShown()
{
    addTag(QStringLiteral("R&D"));
    TagsDialog &w = makeDialog();
    showWindow(w);
    clickToolBar(w, "editAction");
    // Doubled, the ampersand is drawn rather than taken as an access key.
    QCOMPARE(panel(w)->title(), QStringLiteral("Editing R&&D"));
    QCOMPARE(nameEdit(w)->text(), QStringLiteral("R&D"));
}

// The title depends on the step that finds the tag gone: "Error" when opening or deleting it,
// "Cannot Update" when saving it.
void TagsTest::tagDeletedElsewhere_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("title");
    QTest::newRow("toolbar Edit") << "edit" << "Error";
    QTest::newRow("double click") << "double click" << "Error";
    QTest::newRow("Enter") << "Enter" << "Error";
    QTest::newRow("toolbar Delete") << "delete" << "Error";
    QTest::newRow("Save of a new name") << "save" << "Cannot Update";
    QTest::newRow("Save and New of a new name") << "save and new" << "Cannot Update";
}

// The window still lists a tag that the archive no longer has. All six ways of touching it must
// end alike: one message with the id, the list read again and the remaining tag selected.
void TagsTest::tagDeletedElsewhere()
{
    QFETCH(QString, how);
    QFETCH(QString, title);
    const TagId bills = addTag(QStringLiteral("Bills"));
    addTag(QStringLiteral("Taxes"));
    TagsDialog &w = makeDialog();
    showWindow(w);
    selectTag(w, QStringLiteral("Bills"));
    // True for "save" and "save and new": there the panel has to be open with a changed name
    // before the tag disappears.
    const bool renaming = how.startsWith(QLatin1String("save"));
    if (renaming) {
        clickToolBar(w, "editAction");
        type(QStringLiteral("Invoices"));
    }

    // Another program on the same data folder deletes the tag the window shows.
    {
        // A second archive object on the same folder takes the part of the other program. It is
        // closed at the end of the block, before the window acts.
        const std::unique_ptr<Archive> other = Archive::open(archive().dataFolder());
        QVERIFY(other->deleteTag(bills).ok());
    }
    // Queued in case a question is asked: it would get its answer and then turn up as an
    // additional text in the comparison below.
    m_fixture->messages.answers << Messages::Answer::Yes;

    if (how == QLatin1String("edit"))
        clickToolBar(w, "editAction");
    else if (how == QLatin1String("double click"))
        doubleClickTag(w, QStringLiteral("Bills"));
    else if (how == QLatin1String("Enter"))
        press(Qt::Key_Return);
    else if (how == QLatin1String("delete"))
        clickToolBar(w, "deleteAction");
    else if (how == QLatin1String("save"))
        clickButton(w, "saveButton");
    else
        clickButton(w, "saveAndNewButton");

    // One clear message, no question first, and the list as it is now.
    QCOMPARE(m_fixture->messages.texts(), QStringList{QStringLiteral("Cannot find record: ") + QString::number(bills)});
    QCOMPARE(m_fixture->messages.shown.first().icon, Icon::Critical);
    QCOMPARE(m_fixture->messages.shown.first().title, title);
    QVERIFY(inListMode(w));
    QVERIFY(toolBar(w)->isEnabled());
    QCOMPARE(listed(w), QStringList{"Taxes"});
    QCOMPARE(selectedRow(w), 0);
    QCOMPARE(storedTags(), QStringList{"Taxes"});

    // What comes next is a new tag, never the one that went.
    clickToolBar(w, "newAction");
    QCOMPARE(panel(w)->title(), QStringLiteral("Add New"));
    QVERIFY(nameEdit(w)->text().isEmpty());
}

// Save and New stores the name and keeps the panel open for another tag. The dialog has to forget
// the id it was editing, or the second name would overwrite the first tag.
void TagsTest::saveAndNew()
{
    const TagId bills = addTag(QStringLiteral("Bills"));
    TagsDialog &w = makeDialog();
    showWindow(w);
    clickToolBar(w, "editAction");

    type(QStringLiteral("Invoices"));
    clickButton(w, "saveAndNewButton");
    QVERIFY(inEditMode(w));
    QCOMPARE(panel(w)->title(), QStringLiteral("Add New"));
    QVERIFY(nameEdit(w)->text().isEmpty());
    QTRY_COMPARE(QApplication::focusWidget(), nameEdit(w));
    QCOMPARE(storedName(bills), QStringLiteral("Invoices"));

    // The next save is a new tag, not the one edited before.
    type(QStringLiteral("Taxes"));
    clickButton(w, "saveAndNewButton");
    QCOMPARE(storedTags(), (QStringList{"Invoices", "Taxes"}));
    QCOMPARE(storedName(bills), QStringLiteral("Invoices"));

    clickButton(w, "cancelButton");
    QVERIFY(inListMode(w));
    QCOMPARE(listed(w), (QStringList{"Invoices", "Taxes"}));
    QVERIFY(m_fixture->messages.shown.isEmpty());
}

void TagsTest::cancel_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel button") << false;
    QTest::newRow("Escape") << true;
}

// Escape in the panel does the same as Cancel: it drops the typed name and returns to the list.
void TagsTest::cancel()
{
    QFETCH(bool, escape);
    addTag(QStringLiteral("Bills"));
    TagsDialog &w = makeDialog();
    showWindow(w);
    clickToolBar(w, "editAction");
    type(QStringLiteral("Invoices"));

    if (escape)
        press(Qt::Key_Escape);
    else
        clickButton(w, "cancelButton");

    // Escape has two meanings: in the panel it ends the edit, and in the list it closes the
    // window, as positionStoredOnClosing() checks. Here the window must stay open.
    QVERIFY(w.isVisible());
    QVERIFY(inListMode(w));
    QCOMPARE(storedTags(), QStringList{"Bills"});
    QCOMPARE(listed(w), QStringList{"Bills"});
    QCOMPARE(QApplication::focusWidget(), tagList(w));
}

// The last row answers Yes and still keeps both tags, because a document carries the one to be
// deleted.
void TagsTest::deleteTag_data()
{
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<bool>("carried");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("remaining");

    const QStringList two{"Bills", "Taxes"};
    QTest::newRow("answered No") << two << false << false << two;
    QTest::newRow("answered Yes") << two << false << true << QStringList{"Taxes"};
    QTest::newRow("the last tag") << QStringList{"Bills"} << false << true << QStringList();
    QTest::newRow("carried by a document") << two << true << true << two;
}

void TagsTest::deleteTag()
{
    QFETCH(QStringList, tags);
    QFETCH(bool, carried);
    QFETCH(bool, yes);
    QFETCH(QStringList, remaining);
    addTags(tags);
    // Filed before the window is built, so the document is already there when the window first
    // reads the archive.
    if (carried)
        fileDocumentWith(idOf(QStringLiteral("Bills")));
    TagsDialog &w = makeDialog();
    showWindow(w);
    selectTag(w, QStringLiteral("Bills"));
    m_fixture->messages.answers << (yes ? Messages::Answer::Yes : Messages::Answer::No);

    clickToolBar(w, "deleteAction");

    // A reference to the fixture's own list, not a copy, so it has to be read before cleanup()
    // removes the fixture.
    const QList<Shown> &shown = m_fixture->messages.shown;
    QVERIFY(!shown.isEmpty());
    QCOMPARE(shown.first().text, QStringLiteral("Are you sure you want to delete Bills"));
    QCOMPARE(shown.first().icon, Icon::Question);
    QCOMPARE(shown.first().title, QStringLiteral("Confirm"));
    QCOMPARE(shown.first().buttons, Messages::Buttons::YesNo);
    // The question comes first and the refusal after the Yes, which makes two messages in this
    // order.
    if (carried) {
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.last().text, QStringLiteral("There are documents linked to this tag. Cannot delete."));
        QCOMPARE(shown.last().icon, Icon::Information);
        QCOMPARE(shown.last().title, QStringLiteral("Error"));
    } else {
        QCOMPARE(shown.size(), 1);
    }
    QCOMPARE(storedTags(), remaining);
    QCOMPARE(listed(w), remaining);
    // After a deletion the first remaining row is selected; an empty list has none, which
    // selectedRow() gives as -1.
    QCOMPARE(selectedRow(w), remaining.isEmpty() ? -1 : 0);
    QVERIFY(inListMode(w));
}

// Alt+N stands for two commands: New on the list page, and Save and New in the panel. That works
// because the toolbar is disabled while the panel is open and the panel's button is hidden while
// the list shows.
void TagsTest::accessKeys()
{
    addTag(QStringLiteral("Bills"));
    TagsDialog &w = makeDialog();
    showWindow(w);

    // An access key clicks its button a moment later, as the desktop shows the press.
    press(Qt::Key_N, Qt::AltModifier);
    QTRY_VERIFY(inEditMode(w));
    QTRY_COMPARE(QApplication::focusWidget(), nameEdit(w));
    type(QStringLiteral("Taxes"));
    press(Qt::Key_N, Qt::AltModifier);
    QTRY_COMPARE(storedTags(), (QStringList{"Bills", "Taxes"}));
    // Still in the panel, which shows that the second Alt+N reached Save and New and not Save.
    QVERIFY(inEditMode(w));
    press(Qt::Key_C, Qt::AltModifier);
    QTRY_VERIFY(inListMode(w));

    press(Qt::Key_E, Qt::AltModifier);
    QTRY_COMPARE(panel(w)->title(), QStringLiteral("Editing Bills"));
    type(QStringLiteral("Invoices"));
    press(Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY(inListMode(w));
    QCOMPARE(storedTags(), (QStringList{"Invoices", "Taxes"}));

    m_fixture->messages.answers << Messages::Answer::Yes;
    press(Qt::Key_D, Qt::AltModifier);
    QTRY_COMPARE(storedTags(), QStringList{"Taxes"});
}

void TagsTest::layout_data()
{
    test::addFontAndScreenRows();
}

// Checks both pages of the window at several font sizes: no layout problems, no cut texts,
// controls in the right order, and a window no larger than the row's screen size.
void TagsTest::layout()
{
    QFETCH(qreal, fontScale);
    QFETCH(QSize, screen);
    const test::ScaledApplicationFont font(fontScale);
    addTag(QStringLiteral("Bills"));
    TagsDialog &w = makeDialog();
    showWindow(w);
    // A function, not a stored result, because the layout changes when the panel opens and has to
    // be examined again.
    const auto problems = [&w] {
        const QStringList found = test::layoutProblems(&w) + test::cutWrappedTexts(&w);
        return found.join(QLatin1Char('\n'));
    };
    // Gives places in the window's coordinates, so controls with different parents can be
    // compared. A misspelt name ends the program, since the lambda has to return a rectangle.
    const auto place = [&w](const char *name) {
        const auto *control = w.findChild<QWidget *>(QLatin1String(name));
        if (!control)
            qFatal("no control %s", name);
        return test::placeIn(&w, control);
    };

    QVERIFY2(problems().isEmpty(), qPrintable(problems()));
    QVERIFY2(w.width() <= screen.width() && w.height() <= screen.height(),
             qPrintable(QStringLiteral("%1x%2").arg(w.width()).arg(w.height())));
    // The window may grow with the font but must not fall below its designed size.
    QVERIFY(w.width() >= twips::toPixels(5370));
    QVERIFY(w.height() >= twips::toPixels(3495));
    // The toolbar above the list, the status bar below it; the commands left to right.
    QVERIFY(place("toolBar").bottom() < place("tagList").top());
    QVERIFY(place("tagList").bottom() < place("statusBar").top());
    // Starts at -1 so that a first button at the very left edge, at 0, passes. After that each
    // button has to begin beyond the end of the one before it, which also rules out overlaps.
    int right = -1;
    for (QAction *action : toolBar(w)->actions()) {
        const QRect button = test::placeIn(&w, toolBar(w)->widgetForAction(action));
        QVERIFY2(button.left() > right, qPrintable(action->text()));
        right = button.right();
    }

    // The panel with its note shown: the label above its field, above the note, above the
    // buttons, which stand in one row at the right.
    clickToolBar(w, "newAction");
    QTRY_COMPARE(QApplication::focusWidget(), nameEdit(w));
    // One letter more than the limit brings up the note, and a row of W also makes the text about
    // as wide as it gets.
    type(QString(16, QLatin1Char('W')));
    QVERIFY(w.findChild<QLabel *>(QStringLiteral("lengthNote"))->isVisible());
    QVERIFY2(problems().isEmpty(), qPrintable(problems()));
    QVERIFY(place("nameLabel").bottom() < place("nameEdit").top());
    QVERIFY(place("nameEdit").bottom() < place("lengthNote").top());
    QVERIFY(place("lengthNote").bottom() < place("saveButton").top());
    QVERIFY(place("saveButton").right() < place("saveAndNewButton").left());
    QVERIFY(place("saveAndNewButton").right() < place("cancelButton").left());
    QCOMPARE(place("saveAndNewButton").top(), place("saveButton").top());
    QCOMPARE(place("cancelButton").top(), place("saveButton").top());
    // The buttons count as standing at the right if the last one ends less than a quarter of its
    // width short of the field's right edge: a button 80 pixels wide may miss it by up to 19.
    QVERIFY(place("cancelButton").right() > place("nameEdit").right() - place("cancelButton").width() / 4);
}

void TagsTest::longPanelTitleElides_data()
{
    QTest::addColumn<qreal>("fontScale");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("elided");
    QTest::newRow("short name") << 1.0 << "Bills" << false;
    QTest::newRow("short name, font 2x") << 2.0 << "Bills" << false;
    QTest::newRow("long name") << 1.0 << QString(60, QLatin1Char('W')) << true;
    QTest::newRow("long name with ampersands") << 1.0 << QStringList(12, QStringLiteral("R&D")).join(' ') << true;
    QTest::newRow("long name, font 2x") << 2.0 << QStringLiteral("Household insurance policies and pensions") << true;
}

// A name too long for the group box title is shortened there and nowhere else: the field holds it
// whole, and the window keeps its size.
void TagsTest::longPanelTitleElides()
{
    QFETCH(qreal, fontScale);
    QFETCH(QString, name);
    QFETCH(bool, elided);
    const test::ScaledApplicationFont font(fontScale);
    addTag(name);
    TagsDialog &w = makeDialog();
    showWindow(w);
    const QSize designed = w.size();
    clickToolBar(w, "editAction");
    QVERIFY(inEditMode(w));
    QCOMPARE(nameEdit(w)->text(), name);

    const QString whole = QStringLiteral("Editing ") + name;
    // Undoes the doubling of ampersands that the title needs for drawing, so that it can be
    // compared with the plain name.
    const QString shown = panel(w)->title().replace(QStringLiteral("&&"), QStringLiteral("&"));
    if (elided) {
        // Cut in the middle: both ends stay, and the tooltip holds the whole title.
        QVERIFY2(shown.size() < whole.size(), qPrintable(shown));
        QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
        QVERIFY(shown.startsWith(QStringLiteral("Editing ")));
        // What follows the ellipsis, U+2026, has to be the very end of the whole title; together
        // with the check of its beginning this proves the cut is in the middle.
        QVERIFY(whole.endsWith(shown.mid(shown.indexOf(QChar(0x2026)) + 1)));
        QCOMPARE(panel(w)->toolTip(), whole);
    } else {
        QCOMPARE(shown, whole);
        QVERIFY(panel(w)->toolTip().isEmpty());
    }
    QCOMPARE(w.size(), designed);
    const QStringList problems = test::layoutProblems(&w);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));

    // A new tag's title is short again, without the tooltip.
    clickButton(w, "cancelButton");
    clickToolBar(w, "newAction");
    QCOMPARE(panel(w)->title(), QStringLiteral("Add New"));
    QVERIFY(panel(w)->toolTip().isEmpty());
}

// Follows the Tab key through both pages. The control that had the focus comes last in the result,
// where the cycle closes, hence "nameEdit" at the end for the panel.
void TagsTest::tabOrder()
{
    addTag(QStringLiteral("Bills"));
    TagsDialog &w = makeDialog();
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));

    // The list is all the list page holds: the toolbar's commands go by their keys.
    QCOMPARE(QApplication::focusWidget(), tagList(w));
    QCOMPARE(test::tabCycle(), QStringList{QStringLiteral("tagList")});

    press(Qt::Key_N, Qt::AltModifier);
    QTRY_COMPARE(QApplication::focusWidget(), nameEdit(w));
    QCOMPARE(test::tabCycle(),
             (QStringList{"saveButton", "saveAndNewButton", "cancelButton", "nameEdit"}));
}

void TagsTest::longNameInListElides_data()
{
    QTest::addColumn<qreal>("fontScale");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("elided");
    QTest::newRow("short name") << 1.0 << "Bills" << false;
    QTest::newRow("fifteen characters, font 2x") << 2.0 << "Insurance 2024!" << false;
    QTest::newRow("long name") << 1.0 << QString(40, QLatin1Char('W')) << true;
    QTest::newRow("long name, font 2x") << 2.0 << "Household insurance policies" << true;
}

// The item keeps the whole name as its text; shortening happens when the cell is drawn. The test
// therefore compares widths instead of looking for an ellipsis.
void TagsTest::longNameInListElides()
{
    QFETCH(qreal, fontScale);
    QFETCH(QString, name);
    QFETCH(bool, elided);
    const test::ScaledApplicationFont font(fontScale);
    addTag(name);
    TagsDialog &w = makeDialog();
    showWindow(w);

    const QTableWidgetItem *item = tagList(w)->item(0, 0);
    QCOMPARE(item->text(), name);
    QCOMPARE(tagList(w)->textElideMode(), Qt::ElideMiddle);
    // Elided exactly when the whole name is wider than its cell.
    QCOMPARE(tagList(w)->fontMetrics().horizontalAdvance(name) > tagList(w)->visualItemRect(item).width(), elided);
    // A tooltip appears for a shortened name alone, where it shows something the cell does not.
    QCOMPARE(item->toolTip(), elided ? name : QString());
}

void TagsTest::positionStoredOnClosing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("window closed") << "close";
}

// Closing by key and by the window itself must both store the position. It is read from the
// settings in memory; nothing is written to the file here.
void TagsTest::positionStoredOnClosing()
{
    QFETCH(QString, how);
    TagsDialog &w = makeDialog();
    showWindow(w);
    w.move(120, 80);
    // The window system may carry out the move later, and closing before that would store the old
    // position.
    QTRY_COMPARE(w.pos(), QPoint(120, 80));

    if (how == QLatin1String("Escape"))
        press(Qt::Key_Escape);
    else
        QVERIFY(w.close());

    QVERIFY(!w.isVisible());
    const Settings &settings = m_fixture->settings;
    // Top is the y coordinate and Left the x coordinate, kept as text in twips. At 96 dots per
    // inch 80 pixels are 1200 twips and 120 pixels are 1800.
    QCOMPARE(settings.windowSetting(QStringLiteral("frmTags"), QStringLiteral("Top")),
             QString::number(twips::fromPixels(80)));
    QCOMPARE(settings.windowSetting(QStringLiteral("frmTags"), QStringLiteral("Left")),
             QString::number(twips::fromPixels(120)));
}

// The counterpart of positionStoredOnClosing(). The position is set while the dialog is built, so
// it need not be shown. At 96 dots per inch, 3000 and 1500 twips are x 200 and y 100.
void TagsTest::opensWhereStored()
{
    m_fixture->settings.setWindowSetting(QStringLiteral("frmTags"), QStringLiteral("Top"), QStringLiteral("1500"));
    m_fixture->settings.setWindowSetting(QStringLiteral("frmTags"), QStringLiteral("Left"), QStringLiteral("3000"));
    const TagsDialog &w = makeDialog();
    QCOMPARE(w.pos(), QPoint(twips::toPixels(3000), twips::toPixels(1500)));
}

// The tags are added out of name order, so a list sorted by name cannot come from the order in
// which they were stored.
void TagsTest::fileCountedDocuments()
{
    addTags({QStringLiteral("Taxes"), QStringLiteral("Bills"), QStringLiteral("Car")});
    const TagId bills = idOf(QStringLiteral("Bills"));
    fileDocumentWith(bills);
    fileDocumentWith(bills);
    fileDocumentWithTags({idOf(QStringLiteral("Car")), bills});
}

// `columns` lists the headers used one after the other, 0 for the name and 1 for the count. Counts
// start with the largest, and using the same column again reverses the order. The list opens
// sorted by name, so a first 0 already turns it round, while a 0 after sorting by count starts
// from A again.
void TagsTest::countsAndSorts_data()
{
    QTest::addColumn<bool>("byKeys"); // Ctrl+1 / Ctrl+2 on the list instead of a click on the header
    QTest::addColumn<QList<int>>("columns");
    QTest::addColumn<QStringList>("rows");

    const struct
    {
        const char *name;
        QList<int> columns;
        QStringList rows;
    } sortings[] = {{"by name at first", {}, {"Bills 3", "Car 1", "Taxes 0"}},
                    {"by count, the largest first", {1}, {"Bills 3", "Car 1", "Taxes 0"}},
                    {"by count, the smallest first", {1, 1}, {"Taxes 0", "Car 1", "Bills 3"}},
                    {"by name, backwards", {0}, {"Taxes 0", "Car 1", "Bills 3"}},
                    {"by name again", {1, 1, 0}, {"Bills 3", "Car 1", "Taxes 0"}}};
    // The five sortings run once by header click and once by key, ten rows in all, with the way of
    // input in front of the row's name.
    for (const bool byKeys : {false, true}) {
        for (const auto &sorting : sortings)
            QTest::addRow("%s, %s", byKeys ? "keys" : "header", sorting.name) << byKeys << sorting.columns << sorting.rows;
    }
}

void TagsTest::countsAndSorts()
{
    QFETCH(bool, byKeys);
    QFETCH(QList<int>, columns);
    QFETCH(QStringList, rows);
    fileCountedDocuments();
    TagsDialog &w = makeDialog();
    showWindow(w);
    selectTag(w, QStringLiteral("Car"));
    QCOMPARE(QApplication::focusWidget(), tagList(w));
    for (const int column : columns) {
        if (byKeys)
            press(static_cast<Qt::Key>(Qt::Key_1 + column), Qt::ControlModifier);
        else
            clickHeader(w, column);
    }
    QCOMPARE(listedWithCounts(w), rows);
    // The selected tag stays selected.
    QCOMPARE(tagList(w)->item(selectedRow(w), 0)->text(), QStringLiteral("Car"));

    // The next window lists them in the same order, read from the preferences file, which holds
    // the order only once it was changed.
    QVERIFY(w.close());
    QVERIFY(m_fixture->settings.save());
    QFile stored(m_fixture->settings.path());
    QVERIFY(stored.open(QIODevice::ReadOnly));
    // What counts is that the order was changed, not where it ended: the row {1, 1, 0} comes back
    // to the opening order and still expects the entry in the file.
    QCOMPARE(stored.readAll().contains("<tagsOrder>"), !columns.isEmpty());
    QCOMPARE(m_fixture->settings.load(), Settings::LoadResult::Read);
    // Destroys the first window, so `w` must not be used from here on.
    TagsDialog &again = makeDialog();
    showWindow(again);
    QCOMPARE(listedWithCounts(again), rows);
}

// Merges "Car" into "Bills" without the mouse, from the list through the choice of the target and
// the question to the finished list.
void TagsTest::mergesWithKeys()
{
    fileCountedDocuments();
    TagsDialog &w = makeDialog();
    showWindow(w);
    QCOMPARE(QApplication::focusWidget(), tagList(w));
    press(Qt::Key_Down); // Car
    m_fixture->messages.answers << Messages::Answer::Yes;
    press(Qt::Key_M, Qt::AltModifier);
    // The dialog appears a moment after the access key, so the test waits for it. Its existence is
    // tested before its visibility, as findChild gives null until then.
    QTRY_VERIFY(w.findChild<QDialog *>(QStringLiteral("tagMergeDialog")) && w.findChild<QDialog *>(QStringLiteral("tagMergeDialog"))->isVisible());
    auto *target = w.findChild<QComboBox *>(QStringLiteral("mergeTarget"));
    QTRY_COMPARE(QApplication::focusWidget(), target);
    // Plural forms come from the translations.
    QCOMPARE(target->itemText(0), TagMergeDialog::tr("%1 (%n document(s))", nullptr, 3).arg(QStringLiteral("Bills")));
    // The choices are the other tags in name order with their counts; the tag being merged is not
    // among them.
    QCOMPARE(target->itemText(1), TagMergeDialog::tr("%1 (%n document(s))", nullptr, 0).arg(QStringLiteral("Taxes")));
    // Accepts the choice as it stands, which is the first entry, "Bills".
    press(Qt::Key_Return);
    QTRY_COMPARE(storedTags(), (QStringList{"Bills", "Taxes"}));
    QCOMPARE(m_fixture->messages.texts(), QStringList{mergeQuestion(QStringLiteral("Car"), QStringLiteral("Bills"), 1)});
    // "Bills" stays at 3 and does not become 4: the one document with "Car" carried "Bills"
    // already, and it counts once.
    QCOMPARE(listedWithCounts(w), (QStringList{"Bills 3", "Taxes 0"}));
    QCOMPARE(tagList(w)->item(selectedRow(w), 0)->text(), QStringLiteral("Bills"));
    QCOMPARE(w.findChild<QStatusBar *>(QStringLiteral("statusBar"))->currentMessage(),
             QStringLiteral("\"Car\" was merged into \"Bills\"."));
    // The desktop gives the window back its activation once the question is gone; the list has the focus.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(QApplication::focusWidget(), tagList(w));
}

// A `key` of 0 means that no dialog is expected, since a single tag has nothing to merge into. An
// empty `says` means that no message may appear.
void TagsTest::mergeNotDone_data()
{
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("says");

    QTest::newRow("no other tag") << QStringList{"Bills"} << 0 << "There is no other tag to merge \"Bills\" into.";
    QTest::newRow("the choice cancelled") << QStringList{"Bills", "Car"} << int(Qt::Key_Escape) << QString();
    QTest::newRow("the question answered No") << QStringList{"Bills", "Car"} << int(Qt::Key_Return)
                                              << mergeQuestion(QStringLiteral("Bills"), QStringLiteral("Car"), 0);
}

// Whatever stops the merge, the stored tags have to stay as they were. No answer is queued, and
// the question then ends without a merge.
void TagsTest::mergeNotDone()
{
    QFETCH(QStringList, tags);
    QFETCH(int, key);
    QFETCH(QString, says);
    addTags(tags);
    TagsDialog &w = makeDialog();
    showWindow(w);
    press(Qt::Key_M, Qt::AltModifier);
    if (key != 0) {
        QTRY_COMPARE(QApplication::focusWidget(), w.findChild<QComboBox *>(QStringLiteral("mergeTarget")));
        press(static_cast<Qt::Key>(key));
    }
    QTRY_COMPARE(m_fixture->messages.texts(), says.isEmpty() ? QStringList() : QStringList{says});
    // Waits until the dialog is really gone from the window's children and not merely hidden, so
    // that none is left over for the next merge.
    QTRY_VERIFY(!w.findChild<QDialog *>(QStringLiteral("tagMergeDialog")));
    QCOMPARE(storedTags(), tags);
}

void TagsTest::mergeDialogLayout_data()
{
    test::addFontAndScreenRows();
}

// Needs no archive: the dialog takes its tags as plain values. The ampersand in the name and the
// count of 1200 give the layout something less ordinary to fit. The font is made first, so the
// dialog is built with it and destroyed before it.
void TagsTest::mergeDialogLayout()
{
    QFETCH(qreal, fontScale);
    QFETCH(QSize, screen);
    const test::ScaledApplicationFont font(fontScale);
    TagMergeDialog dialog(Tag{1, QStringLiteral("Steuer & Co 2026")},
                          {TagUse{Tag{2, QStringLiteral("Bills")}, 1200}, TagUse{Tag{3, QStringLiteral("Car")}, 0}});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QStringList problems = test::layoutProblems(&dialog) + test::cutWrappedTexts(&dialog);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    QVERIFY(dialog.width() <= screen.width() && dialog.height() <= screen.height());
}

// Supplies main() with the application object and runs the tests. The moc file is included below
// it because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TagsTest)
#include "tst_tags.moc"
