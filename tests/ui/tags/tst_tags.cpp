#include "store/Database.h"
#include "store/Recordset.h"
#include "store/Utilities.h"
#include "support/Fixture.h"
#include "ui/common/Program.h"
#include "ui/common/Twips.h"
#include "ui/tags/frmTags.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <memory>

using namespace filora;
using Shown = test::RecordingMessages::Shown;
using Icon = Messages::Icon;

namespace {

const QString noSelection = QStringLiteral("Please select valid record from the list below.");

qint32 addTag(const QString &description)
{
    Database &db = program().database();
    const qint32 link = getNewLink(db);
    db.execute(sql::insertTag, {link, description});
    return link;
}

void addTags(const QStringList &descriptions)
{
    for (const QString &description : descriptions)
        addTag(description);
}

// The stored descriptions, in the list's order.
QStringList storedTags()
{
    QStringList descriptions;
    for (Recordset rs = program().database().openRecordset(sql::tagsByDescription); !rs.eof(); rs.moveNext())
        descriptions << rs.text(QStringLiteral("Description"));
    return descriptions;
}

QString storedDescription(qint32 link)
{
    const Recordset rs = program().database().openRecordset(sql::tagByLink, {link});
    return rs.eof() ? QStringLiteral("<none>") : rs.text(QStringLiteral("Description"));
}

QTableWidget *grid(const frmTags &w) { return w.findChild<QTableWidget *>(QStringLiteral("fg1")); }
QGroupBox *panel(const frmTags &w) { return w.findChild<QGroupBox *>(QStringLiteral("Frame1")); }
QLineEdit *description(const frmTags &w) { return w.findChild<QLineEdit *>(QStringLiteral("txtDescription")); }
QToolBar *toolbar(const frmTags &w) { return w.findChild<QToolBar *>(QStringLiteral("TB1")); }

QStringList listed(const frmTags &w)
{
    QStringList descriptions;
    for (int row = 0; row < grid(w)->rowCount(); ++row)
        descriptions << grid(w)->item(row, 0)->text();
    return descriptions;
}

int selectedRow(const frmTags &w)
{
    const QModelIndexList rows = grid(w)->selectionModel()->selectedRows();
    return rows.size() == 1 ? rows.first().row() : -1;
}

void selectTag(frmTags &w, const QString &text)
{
    const int row = static_cast<int>(listed(w).indexOf(text));
    QVERIFY2(row >= 0, qPrintable(text));
    grid(w)->selectRow(row);
}

void clickToolbar(frmTags &w, const QString &button)
{
    QAction *action = w.findChild<QAction *>(button);
    QVERIFY(action);
    QTest::mouseClick(toolbar(w)->widgetForAction(action), Qt::LeftButton);
}

void clickButton(frmTags &w, const QString &name)
{
    auto *button = w.findChild<QPushButton *>(name);
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

bool inListMode(const frmTags &w) { return grid(w)->isVisible() && !panel(w)->isVisible(); }
bool inEditMode(const frmTags &w) { return panel(w)->isVisible() && !grid(w)->isVisible(); }

void showWindow(frmTags &w)
{
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

} // namespace

class TagsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowFrame();
    void listsTagsByDescription();
    void withoutSelection_data();
    void withoutSelection();
    void newTagIsStored();
    void saveChecks_data();
    void saveChecks();
    void descriptionIsCutAtFifteen_data();
    void descriptionIsCutAtFifteen();
    void opensTagForEditing_data();
    void opensTagForEditing();
    void renameIsNotCheckedAgainstOthers_data();
    void renameIsNotCheckedAgainstOthers();
    void longTagNamedElsewhereIsKeptWhole();
    void ampersandInHeaderIsShown();
    void fillMeWithoutRecord_data();
    void fillMeWithoutRecord();
    void saveOfVanishedTag();
    void saveAndNew();
    void cancel_data();
    void cancel();
    void deleteTag_data();
    void deleteTag();
    void accessKeys();
    void positionStoredOnClosing_data();
    void positionStoredOnClosing();
    void opensWhereStored();

private:
    std::unique_ptr<test::Fixture> m_fixture;
};

void TagsTest::init()
{
    m_fixture = std::make_unique<test::Fixture>();
    m_fixture->makeDataFolder();
}

void TagsTest::cleanup()
{
    QVERIFY2(m_fixture->sink.reports.isEmpty(), qPrintable(m_fixture->sink.reports.join(QLatin1Char('\n'))));
    m_fixture.reset();
}

void TagsTest::windowFrame()
{
    frmTags w;
    QCOMPARE(w.objectName(), QStringLiteral("frmTags"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Tag Maintenance"));
    QCOMPARE(w.minimumSize(), w.maximumSize());
    QCOMPARE(w.size(), QSize(twips::toPixels(5370), twips::toPixels(3495)));
    QVERIFY(!(w.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));

    QCOMPARE(toolbar(w)->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    QStringList captions;
    for (QAction *action : toolbar(w)->actions())
        captions << qobject_cast<QToolButton *>(toolbar(w)->widgetForAction(action))->text();
    QCOMPARE(captions, (QStringList{"&New", "&Edit", "&Delete"}));

    QCOMPARE(grid(w)->columnCount(), 2);
    QCOMPARE(grid(w)->horizontalHeaderItem(0)->text(), QStringLiteral("Description"));
    QCOMPARE(grid(w)->horizontalHeaderItem(1)->text(), QStringLiteral("ID"));
    QCOMPARE(grid(w)->columnWidth(0), twips::toPixels(4005));
    QVERIFY(grid(w)->isColumnHidden(1));

    QCOMPARE(description(w)->maxLength(), 15);
    QCOMPARE(w.findChild<QPushButton *>(QStringLiteral("cmdSave"))->text(), QStringLiteral("&Save"));
    QCOMPARE(w.findChild<QPushButton *>(QStringLiteral("cmdCancel"))->text(), QStringLiteral("&Cancel"));
    QCOMPARE(w.findChild<QPushButton *>(QStringLiteral("cmdSaveNew"))->text(), QStringLiteral("Save and &New"));
    const auto *sb1 = w.findChild<QStatusBar *>(QStringLiteral("sb1"));
    QVERIFY(sb1);
    QVERIFY(sb1->currentMessage().isEmpty());
}

void TagsTest::listsTagsByDescription()
{
    const qint32 taxes = addTag(QStringLiteral("Taxes"));
    addTags({QStringLiteral("bills"), QStringLiteral("Apples")});
    frmTags w;
    showWindow(w);

    QVERIFY(inListMode(w));
    QCOMPARE(listed(w), (QStringList{"Apples", "bills", "Taxes"}));
    QCOMPARE(grid(w)->item(2, 1)->text(), QString::number(taxes));
    QCOMPARE(selectedRow(w), 0);
    QVERIFY(toolbar(w)->isEnabled());
}

void TagsTest::withoutSelection_data()
{
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<QString>("button");

    QTest::newRow("Edit, empty table") << QStringList() << "Edit";
    QTest::newRow("Delete, empty table") << QStringList() << "Delete";
    QTest::newRow("Edit, selection cleared") << QStringList{"Bills"} << "Edit";
    QTest::newRow("Delete, selection cleared") << QStringList{"Bills"} << "Delete";
}

void TagsTest::withoutSelection()
{
    QFETCH(QStringList, tags);
    QFETCH(QString, button);
    addTags(tags);
    frmTags w;
    showWindow(w);
    grid(w)->clearSelection();

    clickToolbar(w, button);
    QCOMPARE(m_fixture->messages.texts(), QStringList{noSelection});
    QCOMPARE(m_fixture->messages.shown.first().icon, Icon::Information);
    QCOMPARE(m_fixture->messages.shown.first().title, QStringLiteral("Error"));

    // Nothing else answers without a selection either.
    w.fg1_DblClick();
    QTest::keyClick(grid(w), Qt::Key_Return);
    QCOMPARE(m_fixture->messages.shown.size(), 1);
    QVERIFY(inListMode(w));
    QCOMPARE(storedTags(), tags);
}

void TagsTest::newTagIsStored()
{
    addTag(QStringLiteral("Bills"));
    frmTags w;
    showWindow(w);

    clickToolbar(w, QStringLiteral("New"));
    QVERIFY(inEditMode(w));
    QCOMPARE(panel(w)->title(), QStringLiteral("Add New"));
    QVERIFY(description(w)->text().isEmpty());
    QVERIFY(!toolbar(w)->isEnabled());
    QTRY_VERIFY(description(w)->hasFocus());

    QTest::keyClicks(description(w), QStringLiteral("Receipts"));
    clickButton(w, QStringLiteral("cmdSave"));
    QVERIFY(inListMode(w));
    QVERIFY(toolbar(w)->isEnabled());
    QCOMPARE(listed(w), (QStringList{"Bills", "Receipts"}));
    QCOMPARE(storedTags(), listed(w));
    QVERIFY(m_fixture->messages.shown.isEmpty());
}

void TagsTest::saveChecks_data()
{
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // empty: the tag is stored
    QTest::addColumn<QStringList>("stored");

    QTest::newRow("empty") << QStringList{"Bills"} << "" << "Please enter a valid description"
                           << QStringList{"Bills"};
    QTest::newRow("same description") << QStringList{"Bills"} << "Bills"
                                      << "Another record called Bills already on file. Cannot create."
                                      << QStringList{"Bills"};
    QTest::newRow("differs only in case") << QStringList{"Bills"} << "bILLS"
                                          << "Another record called bILLS already on file. Cannot create."
                                          << QStringList{"Bills"};
    QTest::newRow("apostrophe") << QStringList{"Bills"} << "O'Brien" << "" << QStringList{"Bills", "O'Brien"};
    QTest::newRow("apostrophe on file") << QStringList{"O'Brien"} << "o'brien"
                                        << "Another record called o'brien already on file. Cannot create."
                                        << QStringList{"O'Brien"};
    QTest::newRow("prefix of one on file") << QStringList{"Bills"} << "Bill" << ""
                                           << QStringList{"Bill", "Bills"};
    QTest::newRow("blanks only") << QStringList() << "   " << "" << QStringList{"   "};
    QTest::newRow("fifteen characters") << QStringList() << "Insurance 2024!" << ""
                                        << QStringList{"Insurance 2024!"};
}

void TagsTest::saveChecks()
{
    QFETCH(QStringList, tags);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QStringList, stored);
    addTags(tags);
    frmTags w;
    showWindow(w);

    clickToolbar(w, QStringLiteral("New"));
    QTest::keyClicks(description(w), typed);
    clickButton(w, QStringLiteral("cmdSave"));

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
    QCOMPARE(description(w)->text(), typed);
}

void TagsTest::descriptionIsCutAtFifteen_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("typed") << "typed";
    QTest::newRow("pasted") << "pasted";
    QTest::newRow("set") << "set";
}

void TagsTest::descriptionIsCutAtFifteen()
{
    QFETCH(QString, how);
    const QString sixteen = QStringLiteral("ABCDEFGHIJKLMNOP");
    frmTags w;
    showWindow(w);
    clickToolbar(w, QStringLiteral("New"));

    if (how == QLatin1String("typed")) {
        QTest::keyClicks(description(w), sixteen);
    } else if (how == QLatin1String("pasted")) {
        QApplication::clipboard()->setText(sixteen);
        QCOMPARE(QApplication::clipboard()->text(), sixteen);
        description(w)->paste();
    } else {
        description(w)->setText(sixteen);
    }
    QCOMPARE(description(w)->text(), sixteen.left(15));
    clickButton(w, QStringLiteral("cmdSave"));
    QCOMPARE(storedTags(), QStringList{sixteen.left(15)});
}

void TagsTest::opensTagForEditing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("toolbar Edit") << "toolbar";
    QTest::newRow("double click") << "double click";
    QTest::newRow("Enter") << "Enter";
    QTest::newRow("keypad Enter") << "keypad Enter";
}

void TagsTest::opensTagForEditing()
{
    QFETCH(QString, how);
    addTag(QStringLiteral("Apples"));
    const qint32 bills = addTag(QStringLiteral("bills"));
    frmTags w;
    showWindow(w);
    selectTag(w, QStringLiteral("bills"));

    if (how == QLatin1String("toolbar")) {
        clickToolbar(w, QStringLiteral("Edit"));
    } else if (how == QLatin1String("double click")) {
        const QRect cell = grid(w)->visualItemRect(grid(w)->item(1, 0));
        QTest::mouseClick(grid(w)->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid(w)->viewport(), Qt::LeftButton, {}, cell.center());
    } else {
        grid(w)->setFocus();
        QTest::keyClick(grid(w), Qt::Key_Return, how == QLatin1String("Enter") ? Qt::NoModifier : Qt::KeypadModifier);
    }

    QVERIFY(inEditMode(w));
    QCOMPARE(panel(w)->title(), QStringLiteral("Editing bills"));
    QCOMPARE(description(w)->text(), QStringLiteral("bills"));
    QCOMPARE(description(w)->selectedText(), QStringLiteral("bills"));
    QTRY_VERIFY(description(w)->hasFocus());

    QTest::keyClicks(description(w), QStringLiteral("Invoices"));
    QTest::keyClick(description(w), Qt::Key_Return);
    QVERIFY(inListMode(w));
    QCOMPARE(storedDescription(bills), QStringLiteral("Invoices"));
    QCOMPARE(listed(w), (QStringList{"Apples", "Invoices"}));
    QVERIFY(m_fixture->messages.shown.isEmpty());
}

void TagsTest::renameIsNotCheckedAgainstOthers_data()
{
    QTest::addColumn<QString>("renamed");
    QTest::addColumn<QStringList>("stored");
    QTest::newRow("case only") << "BILLS" << QStringList{"BILLS", "Taxes"};
    QTest::newRow("another tag's description") << "Taxes" << QStringList{"Taxes", "Taxes"};
}

void TagsTest::renameIsNotCheckedAgainstOthers()
{
    QFETCH(QString, renamed);
    QFETCH(QStringList, stored);
    const qint32 bills = addTag(QStringLiteral("Bills"));
    addTag(QStringLiteral("Taxes"));
    frmTags w;
    showWindow(w);

    w.fill_me(QString::number(bills));
    description(w)->setText(renamed);
    clickButton(w, QStringLiteral("cmdSave"));

    QVERIFY(m_fixture->messages.shown.isEmpty());
    QCOMPARE(storedDescription(bills), renamed);
    QCOMPARE(storedTags(), stored);
}

void TagsTest::longTagNamedElsewhereIsKeptWhole()
{
    const QString name = QStringLiteral("Household insurance");
    const qint32 link = addTag(name);
    frmTags w;
    showWindow(w);

    w.fill_me(QString::number(link));
    QCOMPARE(description(w)->text(), name);
    clickButton(w, QStringLiteral("cmdSave"));
    QCOMPARE(storedDescription(link), name);

    clickToolbar(w, QStringLiteral("New"));
    QCOMPARE(description(w)->maxLength(), 15);
}

void TagsTest::ampersandInHeaderIsShown()
{
    const qint32 link = addTag(QStringLiteral("R&D"));
    frmTags w;
    w.fill_me(QString::number(link));
    // Doubled, the ampersand is drawn rather than taken as an access key.
    QCOMPARE(panel(w)->title(), QStringLiteral("Editing R&&D"));
    QCOMPARE(description(w)->text(), QStringLiteral("R&D"));
}

void TagsTest::fillMeWithoutRecord_data()
{
    QTest::addColumn<bool>("fromPanel");
    QTest::newRow("from the list") << false;
    QTest::newRow("from the panel") << true;
}

void TagsTest::fillMeWithoutRecord()
{
    QFETCH(bool, fromPanel);
    frmTags w;
    showWindow(w);
    if (fromPanel) {
        clickToolbar(w, QStringLiteral("New"));
        QTest::keyClicks(description(w), QStringLiteral("half typed"));
    }

    w.fill_me(QStringLiteral("999"));
    QCOMPARE(m_fixture->messages.texts(), QStringList{"Cannot find record: 999"});
    QCOMPARE(m_fixture->messages.shown.first().icon, Icon::Critical);
    QCOMPARE(m_fixture->messages.shown.first().title, QStringLiteral("Error"));
    QCOMPARE(inEditMode(w), fromPanel);
    QVERIFY(description(w)->text().isEmpty());
    QCOMPARE(panel(w)->title(), QStringLiteral("Add New"));
}

void TagsTest::saveOfVanishedTag()
{
    const qint32 link = addTag(QStringLiteral("Bills"));
    frmTags w;
    showWindow(w);
    w.fill_me(QString::number(link));
    // Another program on the same data folder removes the tag meanwhile.
    program().database().openRecordset(sql::tagByLink, {link}).deleteCurrent();

    description(w)->setText(QStringLiteral("Invoices"));
    clickButton(w, QStringLiteral("cmdSave"));
    QCOMPARE(m_fixture->messages.texts(), QStringList{"Cannot find record: " + QString::number(link)});
    QCOMPARE(m_fixture->messages.shown.first().icon, Icon::Critical);
    QCOMPARE(m_fixture->messages.shown.first().title, QStringLiteral("Cannot Update"));
    QVERIFY(inEditMode(w));
    QVERIFY(storedTags().isEmpty());
}

void TagsTest::saveAndNew()
{
    const qint32 bills = addTag(QStringLiteral("Bills"));
    frmTags w;
    showWindow(w);
    w.fill_me(QString::number(bills));

    description(w)->setText(QStringLiteral("Invoices"));
    clickButton(w, QStringLiteral("cmdSaveNew"));
    QVERIFY(inEditMode(w));
    QCOMPARE(panel(w)->title(), QStringLiteral("Add New"));
    QVERIFY(description(w)->text().isEmpty());
    QTRY_VERIFY(description(w)->hasFocus());
    QCOMPARE(storedDescription(bills), QStringLiteral("Invoices"));

    // The next save is a new tag, not the one edited before.
    QTest::keyClicks(description(w), QStringLiteral("Taxes"));
    clickButton(w, QStringLiteral("cmdSaveNew"));
    QCOMPARE(storedTags(), (QStringList{"Invoices", "Taxes"}));
    QCOMPARE(storedDescription(bills), QStringLiteral("Invoices"));

    clickButton(w, QStringLiteral("cmdCancel"));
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

void TagsTest::cancel()
{
    QFETCH(bool, escape);
    const qint32 bills = addTag(QStringLiteral("Bills"));
    frmTags w;
    showWindow(w);
    w.fill_me(QString::number(bills));
    QTest::keyClicks(description(w), QStringLiteral("Invoices"));

    if (escape)
        QTest::keyClick(description(w), Qt::Key_Escape);
    else
        clickButton(w, QStringLiteral("cmdCancel"));

    QVERIFY(w.isVisible());
    QVERIFY(inListMode(w));
    QCOMPARE(storedTags(), QStringList{"Bills"});
    QCOMPARE(listed(w), QStringList{"Bills"});
}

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
    frmTags w;
    showWindow(w);
    selectTag(w, QStringLiteral("Bills"));
    if (carried)
        program().database().execute(sql::insertTagged, {1000, grid(w)->item(selectedRow(w), 1)->text().toInt()});
    m_fixture->messages.answers << (yes ? Messages::Answer::Yes : Messages::Answer::No);

    clickToolbar(w, QStringLiteral("Delete"));

    const QList<Shown> &shown = m_fixture->messages.shown;
    QVERIFY(!shown.isEmpty());
    QCOMPARE(shown.first().text, QStringLiteral("Are you sure you want to delete Bills"));
    QCOMPARE(shown.first().icon, Icon::Question);
    QCOMPARE(shown.first().title, QStringLiteral("Confirm"));
    QCOMPARE(shown.first().buttons, Messages::Buttons::YesNo);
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
    QCOMPARE(selectedRow(w), remaining.isEmpty() ? -1 : 0);
    QVERIFY(inListMode(w));
}

void TagsTest::accessKeys()
{
    addTag(QStringLiteral("Bills"));
    frmTags w;
    showWindow(w);

    // An access key clicks its button a moment later, as the desktop shows the press.
    QTest::keyClick(&w, Qt::Key_N, Qt::AltModifier);
    QTRY_VERIFY(inEditMode(w));
    QTest::keyClicks(description(w), QStringLiteral("Taxes"));
    QTest::keyClick(&w, Qt::Key_N, Qt::AltModifier);
    QTRY_COMPARE(storedTags(), (QStringList{"Bills", "Taxes"}));
    QVERIFY(inEditMode(w));
    QTest::keyClick(&w, Qt::Key_C, Qt::AltModifier);
    QTRY_VERIFY(inListMode(w));

    QTest::keyClick(&w, Qt::Key_E, Qt::AltModifier);
    QTRY_COMPARE(panel(w)->title(), QStringLiteral("Editing Bills"));
    QTest::keyClicks(description(w), QStringLiteral("Invoices"));
    QTest::keyClick(&w, Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY(inListMode(w));
    QCOMPARE(storedTags(), (QStringList{"Invoices", "Taxes"}));

    m_fixture->messages.answers << Messages::Answer::Yes;
    QTest::keyClick(&w, Qt::Key_D, Qt::AltModifier);
    QTRY_COMPARE(storedTags(), QStringList{"Taxes"});
}

void TagsTest::positionStoredOnClosing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("window closed") << "close";
}

void TagsTest::positionStoredOnClosing()
{
    QFETCH(QString, how);
    frmTags w;
    showWindow(w);
    w.move(120, 80);
    QTRY_COMPARE(w.pos(), QPoint(120, 80));

    if (how == QLatin1String("Escape"))
        QTest::keyClick(grid(w), Qt::Key_Escape);
    else
        QVERIFY(w.close());

    QVERIFY(!w.isVisible());
    PrefsElement root = program().prefs.root();
    QCOMPARE(root.childText(QStringLiteral("frmTagsTop")), QString::number(twips::fromPixels(80)));
    QCOMPARE(root.childText(QStringLiteral("frmTagsLeft")), QString::number(twips::fromPixels(120)));
}

void TagsTest::opensWhereStored()
{
    PrefsElement root = program().prefs.root();
    root.setChildText(QStringLiteral("frmTagsTop"), QStringLiteral("1500"));
    root.setChildText(QStringLiteral("frmTagsLeft"), QStringLiteral("3000"));
    const frmTags w;
    QCOMPARE(w.pos(), QPoint(twips::toPixels(3000), twips::toPixels(1500)));
}

QTEST_MAIN(TagsTest)
#include "tst_tags.moc"
