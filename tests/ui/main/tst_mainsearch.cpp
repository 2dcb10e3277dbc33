// The main window's search: the tag picker, the tag list, the date range, the results, the
// shading of a result's tags, the filter kept from one run to the next, and searches that fail.

#include "MainWindowTest.h"

#include "archive/ArchiveFolder.h"
#include "archive/SearchResult.h"
#include "core/Clock.h"
#include "core/DateNumber.h"
#include "support/Contrast.h"
#include "support/FileBytes.h"
#include "ui/main/ResultsModel.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QStyleOptionViewItem>

using namespace filora;
using namespace filora::test;

namespace {

// The clock stands at this day in the tests that set no other, so the date range of a first run is
// 23 March to 23 September 2009. Several tests rely on those two ends.
const QDate today(2009, 9, 23);

} // namespace

// Every test and data row gets its own archive and settings from init(). Tags and documents go
// straight into the archive, then open() builds the window, and the test changes the filter
// through its controls and reads back the list, the results, the stored filter and the recorded
// messages or error reports. What must be there at the start, such as a stored filter, a damaged
// table or another day, has to be set before open().
class TestMainSearch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void picker_holdsEveryTagInOrder();
    void adding_data();
    void adding();
    void adding_storesAndFindsAwkwardTexts_data();
    void adding_storesAndFindsAwkwardTexts();
    void removing_data();
    void removing();
    void addAll_data();
    void addAll();
    void deleteAll_keepsTheStoredFilter();
    void dates_data();
    void dates();
    void results_eachDocumentOnceInOrder();
    void results_datesShowWhole_data();
    void results_datesShowWhole();
    void shading_data();
    void shading();
    void longList_lastRowAfterTheEndKey();

    void savedFilter_firstRunDefaults_data();
    void savedFilter_firstRunDefaults();
    void savedFilter_storedDates_data();
    void savedFilter_storedDates();
    void savedFilter_acrossARestart();
    void savedFilter_onlyTheTagsOfThePicker();
    void savedFilter_emptyTagListStoresNothing();

    void failingSearch_atStartKeepsTheWindow_data();
    void failingSearch_atStartKeepsTheWindow();
    void failingSearch_laterKeepsTheWindow();

private:
    MainWindow &open();
    Archive &archive() { return m_fixture->archive(); }
    // Dereferences m_window, so it may be called only after open().
    QComboBox *picker() const { return control<QComboBox>(*m_window, "tagPicker"); }
    // The member hides the function of the same name in the test namespace, so the call has to be
    // qualified; fileDocument() below does the same.
    TagId addTag(const QString &name) { return test::addTag(archive(), name); }
    DocumentId fileDocument(const QDate &date, const QString &description, const QList<TagId> &tags)
    {
        return test::fileDocument(*m_fixture, date, description, tags);
    }

    std::unique_ptr<Fixture> m_fixture;
    std::unique_ptr<MainWindow> m_window;
};

void TestMainSearch::init()
{
    m_fixture = std::make_unique<Fixture>();
    m_fixture->makeDataFolder();
    // Set before a test opens its window, because the default dates are worked out from the clock.
    clock::setFixed(QDateTime(today, QTime(14, 30, 5)));
}

// Runs after a failed check as well, which leaves the test early. The window is destroyed before
// the fixture it was opened on, and the fixed time is replaced so that it does not reach into the
// next test.
void TestMainSearch::cleanup()
{
    m_window.reset();
    clock::setFixed(QDateTime());
    m_fixture.reset();
}

MainWindow &TestMainSearch::open()
{
    m_window = openMainWindow(*m_fixture);
    return *m_window;
}

void TestMainSearch::picker_holdsEveryTagInOrder()
{
    const TagId bank = addTag(QStringLiteral("bank"));
    const TagId archived = addTag(QStringLiteral("Archive"));
    const TagId tax = addTag(QStringLiteral("Tax"));
    open();

    QCOMPARE(picker()->count(), 3);
    // The order ignores letter case: by character codes "bank" would come after "Tax". It differs
    // from the order of creation too, so neither can pass for the right one.
    const QList<QPair<QString, TagId>> expected{{"Archive", archived}, {"bank", bank}, {"Tax", tax}};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(picker()->itemText(i), expected.at(i).first);
        // The id travels with the item as user data; addAll() relies on it to name the stored
        // element of a tag.
        QCOMPARE(picker()->itemData(i, Qt::UserRole).toInt(), expected.at(i).second);
    }
    QVERIFY(picker()->currentText().isEmpty());
    QCOMPARE(picker()->lineEdit()->placeholderText(), QStringLiteral("Enter or Select"));
}

void TestMainSearch::adding_data()
{
    QTest::addColumn<QStringList>("listedBefore");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("byButton");
    QTest::addColumn<QStringList>("listed");
    // How many tags the archive gains from the typed text: 1 only where no tag of that name exists
    // in any letter case.
    QTest::addColumn<int>("newTags");
    QTest::addColumn<bool>("message");
    QTest::newRow("picked") << QStringList{} << "Invoices" << true << QStringList{"Invoices"} << 0 << false;
    QTest::newRow("typed, Enter") << QStringList{} << "Invoices" << false << QStringList{"Invoices"} << 0 << false;
    // The existing tag is found and listed in its stored spelling, and no second tag is made.
    QTest::newRow("other letter case") << QStringList{} << "iNVOICES" << false << QStringList{"Invoices"} << 0 << false;
    QTest::newRow("appended") << QStringList{"Bank"} << "Invoices" << false << QStringList{"Bank", "Invoices"} << 0
                              << false;
    QTest::newRow("new tag") << QStringList{"Bank"} << "Receipts" << false << QStringList{"Bank", "Receipts"} << 1
                             << false;
    // A tag that is listed already is neither listed twice nor answered with a message; only an
    // empty or blank entry is.
    QTest::newRow("already listed") << QStringList{"Bank", "Invoices"} << "INVOICES" << false
                                    << QStringList{"Bank", "Invoices"} << 0 << false;
    QTest::newRow("empty, Enter") << QStringList{"Bank"} << "" << false << QStringList{"Bank"} << 0 << true;
    QTest::newRow("empty, button") << QStringList{} << "" << true << QStringList{} << 0 << true;
    QTest::newRow("only blanks") << QStringList{} << "   " << false << QStringList{} << 0 << true;
}

void TestMainSearch::adding()
{
    QFETCH(QStringList, listedBefore);
    QFETCH(QString, typed);
    QFETCH(bool, byButton);
    QFETCH(QStringList, listed);
    QFETCH(int, newTags);
    QFETCH(bool, message);
    const TagId invoices = addTag(QStringLiteral("Invoices"));
    addTag(QStringLiteral("Bank"));
    // Filed under Invoices alone and dated today, inside the default range, so the result holds
    // this document exactly when Invoices is listed.
    const DocumentId filed = fileDocument(today, QStringLiteral("Phone bill"), {invoices});
    MainWindow &w = open();
    QVERIFY(showActive(w));
    for (const QString &tag : listedBefore)
        addToFilter(w, tag);
    // Counted after the starting tags were added, so that only the typed text can account for a
    // difference.
    const qsizetype tagsBefore = archive().tags().size();
    // The keys below go to the focus widget, so the picker must have the focus without a click,
    // also after earlier tags were added.
    QCOMPARE(QApplication::focusWidget(), picker());

    QTest::keyClicks(QApplication::focusWidget(), typed);
    if (byButton)
        QTest::mouseClick(control<QWidget>(w, "addTagButton"), Qt::LeftButton);
    else
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    QCOMPARE(listedTags(w), listed);
    QCOMPARE(archive().tags().size(), tagsBefore + newTags);
    QCOMPARE(picker()->count(), tagsBefore + newTags);
    QCOMPARE(resultIds(w), listed.contains(QStringLiteral("Invoices")) ? QList<DocumentId>{filed} : QList<DocumentId>{});
    if (message) {
        QCOMPARE(m_fixture->messages.shown.size(), 1);
        QCOMPARE(m_fixture->messages.shown.first().icon, Messages::Icon::Information);
        QCOMPARE(m_fixture->messages.shown.first().title, QStringLiteral("Error"));
        QCOMPARE(m_fixture->messages.shown.first().text,
                 QStringLiteral("Please enter or select a valid tag in the drop down list."));
    } else {
        QVERIFY(m_fixture->messages.shown.isEmpty());
        // An accepted entry leaves the picker empty, ready for the next tag.
        QVERIFY(picker()->currentText().isEmpty());
    }
}

// Texts that would end or change an SQL statement if they were pasted into it, that hold the
// wildcards of LIKE, or that leave ASCII; the emoji also takes two UTF-16 units in a QString. Each
// has to come back unchanged as tag name and as description.
void TestMainSearch::adding_storesAndFindsAwkwardTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("apostrophe") << "O'Brien";
    QTest::newRow("quotes") << "say \"hi\"";
    QTest::newRow("percent and underscore") << "100% _sure";
    QTest::newRow("statement") << "x'); DROP TABLE scans; --";
    QTest::newRow("always true") << "' OR '1'='1";
    QTest::newRow("letters") << "Müller Straße Åland";
    QTest::newRow("emoji") << "🧾 Quittung";
}

void TestMainSearch::adding_storesAndFindsAwkwardTexts()
{
    QFETCH(QString, text);
    // A second tag shows whether the text reached more than its own: the count of 2 below is this
    // one and the new one.
    addTag(QStringLiteral("Other"));
    MainWindow &w = open();
    addToFilter(w, text);

    const QList<Tag> tags = archive().tags();
    QCOMPARE(tags.size(), 2);
    // Compared character by character, so a name stored in altered form is not found and the next
    // check fails.
    const auto stored = std::find_if(tags.begin(), tags.end(), [&](const Tag &tag) { return tag.name == text; });
    QVERIFY(stored != tags.end());
    QCOMPARE(listedTags(w), QStringList{text});

    const DocumentId filed = fileDocument(today, text, {stored->id});
    // The document was filed behind the window's back, after the search that adding the tag had
    // started. Ticking the box makes the window search again; the date itself is inside the range
    // anyway.
    control<QCheckBox>(w, "allDates")->setChecked(true);
    QCOMPARE(resultIds(w), QList<DocumentId>{filed});
    QCOMPARE(resultTexts(w, 1), QStringList{text});
    QCOMPARE(archive().tags().size(), 2);
}

void TestMainSearch::removing_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<QStringList>("listed");
    // Column 0 holds the icon and column 1 the name. The list is Bank, Invoices, Tax, so row 1 is
    // Invoices: a click on its icon removes it, a click on its name leaves it.
    QTest::newRow("icon clicked") << 1 << 0 << false << QStringList{"Bank", "Tax"};
    QTest::newRow("name clicked") << 1 << 1 << false << QStringList{"Bank", "Invoices", "Tax"};
    // The key removes the current row even when the current cell is the name, here row 2, Tax.
    QTest::newRow("Delete key") << 2 << 1 << true << QStringList{"Bank", "Invoices"};
}

void TestMainSearch::removing()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(bool, byKey);
    QFETCH(QStringList, listed);
    const TagId invoices = addTag(QStringLiteral("Invoices"));
    const TagId bank = addTag(QStringLiteral("Bank"));
    const TagId tax = addTag(QStringLiteral("Tax"));
    const DocumentId phone = fileDocument(today, QStringLiteral("Phone bill"), {invoices});
    const DocumentId statement = fileDocument(today, QStringLiteral("Statement"), {bank});
    const DocumentId taxReturn = fileDocument(today, QStringLiteral("Return"), {tax});
    MainWindow &w = open();
    QVERIFY(showActive(w));
    for (const char *tag : {"Bank", "Invoices", "Tax"})
        addToFilter(w, tag);
    auto *list = control<QTableWidget>(w, "tagList");

    if (byKey) {
        list->setFocus();
        list->setCurrentCell(row, column);
        QCOMPARE(QApplication::focusWidget(), list);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    } else {
        // visualItemRect() gives viewport coordinates, so the click goes to the viewport and not
        // to the table widget around it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row, column)).center());
    }

    QCOMPARE(listedTags(w), listed);
    QList<DocumentId> found;
    for (const auto &[tag, document] : {QPair<QString, DocumentId>{"Invoices", phone}, {"Bank", statement}, {"Tax", taxReturn}})
        if (listed.contains(tag))
            found << document;
    // All three documents bear the same date, and within one day the results come in order of id.
    std::sort(found.begin(), found.end());
    QCOMPARE(resultIds(w), found);
}

void TestMainSearch::addAll_data()
{
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<QStringList>("listedBefore");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("empty picker") << QStringList{} << QStringList{} << QStringList{};
    // Invoices, listed before, keeps its place, and the missing tags follow in the picker's order:
    // Bank, then Tax.
    QTest::newRow("full picker") << QStringList{"Tax", "Bank", "Invoices"} << QStringList{"Invoices"}
                                 << QStringList{"Invoices", "Bank", "Tax"};
}

void TestMainSearch::addAll()
{
    QFETCH(QStringList, tags);
    QFETCH(QStringList, listedBefore);
    QFETCH(QStringList, listed);
    QList<DocumentId> filed;
    for (const QString &tag : tags)
        filed << fileDocument(today, tag + QStringLiteral(" papers"), {addTag(tag)});
    MainWindow &w = open();
    for (const QString &tag : listedBefore)
        addToFilter(w, tag);
    auto *label = control<QLabel>(w, "addAllLink");
    QCOMPARE(label->text(), QStringLiteral("Add All"));

    QTest::mouseClick(label, Qt::LeftButton);

    // The link changes to its other meaning even when the picker is empty and nothing was added.
    QCOMPARE(label->text(), QStringLiteral("Delete All"));
    QCOMPARE(listedTags(w), listed);
    QList<DocumentId> expected;
    for (int i = 0; i < tags.size(); ++i)
        if (listed.contains(tags.at(i)))
            expected << filed.at(i);
    QCOMPARE(resultIds(w), expected);
    // Reads the stored filter tag by tag: the element is "Tag" followed by the id, and holds 1 for
    // a listed tag and 0 for another one of the picker.
    for (int i = 0; i < picker()->count(); ++i) {
        const QString id = picker()->itemData(i, Qt::UserRole).toString();
        QCOMPARE(filterElement(m_fixture->settings, QStringLiteral("Tag") + id),
                 listed.contains(picker()->itemText(i)) ? "1" : "0");
    }
    QVERIFY(m_fixture->messages.shown.isEmpty());
}

void TestMainSearch::deleteAll_keepsTheStoredFilter()
{
    const TagId bank = addTag(QStringLiteral("Bank"));
    fileDocument(today, QStringLiteral("Statement"), {bank});
    MainWindow &w = open();
    auto *label = control<QLabel>(w, "addAllLink");
    QTest::mouseClick(label, Qt::LeftButton);
    QCOMPARE(resultIds(w).size(), 1);

    // The same label, now reading Delete All, empties the list.
    QTest::mouseClick(label, Qt::LeftButton);

    QCOMPARE(label->text(), QStringLiteral("Add All"));
    QVERIFY(listedTags(w).isEmpty());
    QVERIFY(resultIds(w).isEmpty());
    // Emptying the list stores nothing, so the element keeps the 1 written when the tag was added.
    QCOMPARE(filterElement(m_fixture->settings, QStringLiteral("Tag%1").arg(bank)), QStringLiteral("1"));
}

void TestMainSearch::dates_data()
{
    QTest::addColumn<bool>("allDates");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("found");
    const QDate from(2009, 3, 23);
    QTest::newRow("both ends included") << false << from << today << QStringList{"on from", "inside", "on to"};
    QTest::newRow("one day") << false << today << today << QStringList{"on to"};
    // A reversed range is an ordinary search that finds nothing; dates() also checks that no
    // message appears.
    QTest::newRow("from after to") << false << today << from << QStringList{};
    // The range given here is reversed as well, which shows that All Dates sets both ends aside.
    QTest::newRow("All Dates") << true << today << from
                               << QStringList{"day before", "on from", "inside", "on to", "day after"};
}

void TestMainSearch::dates()
{
    QFETCH(bool, allDates);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, found);
    const TagId bank = addTag(QStringLiteral("Bank"));
    const QDate start(2009, 3, 23);
    // One document on each end of the range and one a day outside each, 22 March and 24 September,
    // so an end wrongly left out or a day too many shows in the result.
    fileDocument(start.addDays(-1), QStringLiteral("day before"), {bank});
    fileDocument(start, QStringLiteral("on from"), {bank});
    fileDocument(QDate(2009, 6, 1), QStringLiteral("inside"), {bank});
    fileDocument(today, QStringLiteral("on to"), {bank});
    fileDocument(today.addDays(1), QStringLiteral("day after"), {bank});
    MainWindow &w = open();
    addToFilter(w, QStringLiteral("Bank"));

    // Changing these one after the other may pass through ranges the row does not mean; only the
    // result after the last change is compared.
    control<QDateEdit>(w, "fromDate")->setDate(from);
    control<QDateEdit>(w, "toDate")->setDate(to);
    control<QCheckBox>(w, "allDates")->setChecked(allDates);

    QCOMPARE(resultTexts(w, 1), found);
    QVERIFY(m_fixture->messages.shown.isEmpty());
}

void TestMainSearch::results_datesShowWhole_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("en_US") << "en_US";
    QTest::newRow("de_DE") << "de_DE";
    QTest::newRow("en_GB") << "en_GB";
}

// Each row's date in the locale's short format, in a column as wide as the widest of them needs.
void TestMainSearch::results_datesShowWhole()
{
    QFETCH(QString, locale);
    // Set before the window is opened, so that the dates are formatted and the column is measured
    // in this locale.
    QLocale::setDefault(QLocale(locale));
    const TagId bank = addTag(QStringLiteral("Bank"));
    // One document a month gives dates with one and two digits in the month, whose texts differ in
    // width. As the results are sorted by date, row 0 is January and row 11 December.
    for (int month = 1; month <= 12; ++month)
        fileDocument(QDate(2026, month, 18), QStringLiteral("statement"), {bank});
    MainWindow &w = open();
    addToFilter(w, QStringLiteral("Bank"));
    control<QCheckBox>(w, "allDates")->setChecked(true);

    const auto *view = control<QTableView>(w, "resultsView");
    QCOMPARE(view->model()->rowCount(), 12);
    for (int row = 0; row < 12; ++row) {
        const QModelIndex date = view->model()->index(row, ResultsModel::DateColumn);
        QCOMPARE(date.data().toString(), QLocale().toString(QDate(2026, row + 1, 18), QLocale::ShortFormat));
        QStyleOptionViewItem option;
        option.initFrom(view);
        // Asks the delegate for the width it wants, as the view would. A visible grid takes one
        // more pixel of the column, so it is added.
        const int needed =
            view->itemDelegateForIndex(date)->sizeHint(option, date).width() + (view->showGrid() ? 1 : 0);
        QVERIFY2(needed <= view->columnWidth(ResultsModel::DateColumn),
                 qPrintable(QStringLiteral("%1 needs %2 pixels").arg(date.data().toString()).arg(needed)));
    }
}

void TestMainSearch::results_eachDocumentOnceInOrder()
{
    const TagId bank = addTag(QStringLiteral("Bank"));
    const TagId tax = addTag(QStringLiteral("Tax"));
    const TagId other = addTag(QStringLiteral("Other"));
    // Matches through both listed tags and must still appear once.
    const DocumentId later = fileDocument(QDate(2009, 9, 1), QStringLiteral("both tags"), {bank, tax});
    const DocumentId earlier = fileDocument(QDate(2009, 5, 4), QStringLiteral("bank only"), {bank});
    const DocumentId sameDay = fileDocument(QDate(2009, 9, 1), QStringLiteral("tax only"), {tax});
    fileDocument(QDate(2009, 6, 1), QStringLiteral("not listed"), {other});
    MainWindow &w = open();
    addToFilter(w, QStringLiteral("Bank"));
    addToFilter(w, QStringLiteral("Tax"));
    control<QCheckBox>(w, "allDates")->setChecked(true);

    // 4 May comes first; the two documents of 1 September follow in the order they were filed,
    // which is the order of their ids.
    QCOMPARE(resultIds(w), QList<DocumentId>({earlier, later, sameDay}));
    const QLocale locale;
    QCOMPARE(resultTexts(w, 0), QStringList({locale.toString(QDate(2009, 5, 4), QLocale::ShortFormat),
                                             locale.toString(QDate(2009, 9, 1), QLocale::ShortFormat),
                                             locale.toString(QDate(2009, 9, 1), QLocale::ShortFormat)}));
    QCOMPARE(resultTexts(w, 2).first(), archive().document(earlier)->fileName);
    QVERIFY(resultTexts(w, 2).first().endsWith(QStringLiteral("_%1.pdf").arg(earlier)));
    // Month and two-digit year of the document's date, 4 May 2009, not of the day it was filed.
    QCOMPARE(resultTexts(w, 3).first(), QStringLiteral("0509"));
    const auto *results = control<QTableView>(w, "resultsView");
    QStringList headings;
    for (int column = 0; column < 5; ++column)
        headings << results->model()->headerData(column, Qt::Horizontal).toString();
    QCOMPARE(headings, QStringList({"Date", "Description", "File Name", "Location", "ID"}));
    QVERIFY(!results->isColumnHidden(2));
    QVERIFY(results->isColumnHidden(3));
    // Hidden from the user, but the id stays in the model, where longList_lastRowAfterTheEndKey()
    // reads it from column 4.
    QVERIFY(results->isColumnHidden(4));
}

void TestMainSearch::shading_data()
{
    // The row to select in the results, which are sorted by date: 0 is the document of 1
    // September, 1 that of 2 September.
    QTest::addColumn<int>("selected"); // -1: none
    QTest::addColumn<QStringList>("shadedTags");
    QTest::addColumn<QPalette>("palette");
    const std::pair<const char *, QPalette> themes[] = {{"light", lightPalette()}, {"dark", darkPalette()}};
    for (const auto &[theme, palette] : themes) {
        QTest::addRow("%s: document with two listed tags", theme) << 0 << QStringList{"Bank", "Tax"} << palette;
        QTest::addRow("%s: document with one", theme) << 1 << QStringList{"Invoices"} << palette;
        QTest::addRow("%s: nothing selected", theme) << -1 << QStringList{} << palette;
    }
}

void TestMainSearch::shading()
{
    QFETCH(int, selected);
    QFETCH(QStringList, shadedTags);
    QFETCH(QPalette, palette);
    // Put in place before the window is opened, so that the shading is chosen under the palette of
    // this row.
    const ApplicationPalette theme(palette);
    const TagId bank = addTag(QStringLiteral("Bank"));
    const TagId tax = addTag(QStringLiteral("Tax"));
    const TagId invoices = addTag(QStringLiteral("Invoices"));
    // Carries a tag that is not in the filter, and names its tags in another order than the list,
    // so shading has to go by tag and not by position.
    fileDocument(QDate(2009, 9, 1), QStringLiteral("return"), {tax, addTag(QStringLiteral("Unlisted")), bank});
    fileDocument(QDate(2009, 9, 2), QStringLiteral("bill"), {invoices});
    MainWindow &w = open();
    for (const char *tag : {"Invoices", "Bank", "Tax"})
        addToFilter(w, tag);
    selectResult(w, 1); // shade something first, to see it go again

    if (selected >= 0)
        selectResult(w, selected);
    else
        control<QTableView>(w, "resultsView")->clearSelection();

    const auto *list = control<QTableWidget>(w, "tagList");
    for (int row = 0; row < list->rowCount(); ++row) {
        const QString tag = list->item(row, 1)->text();
        const QBrush background = list->item(row, 0)->background();
        if (shadedTags.contains(tag)) {
            QVERIFY2(plainlyDifferent(background.color(), list->palette().color(QPalette::Base)), qPrintable(tag));
        } else {
            // An unshaded row must have no brush at all, not one painted in the base colour, which
            // would look alike.
            QCOMPARE(background.style(), Qt::NoBrush);
        }
    }
}

void TestMainSearch::longList_lastRowAfterTheEndKey()
{
    const TagId many = addTag(QStringLiteral("Many"));
    const TagId last = addTag(QStringLiteral("Last"));
    addTag(QStringLiteral("Other"));
    // The index has caught up with the tags before another tool writes, so that it knows that write
    // for one it cannot follow.
    QVERIFY(archive().waitForSearchIndex());
    QVERIFY(archive().search({many}, std::nullopt).empty());
    // Rows enough for many pages of the result, dated out of link order, written as another tool
    // writes them, each with its PDF (the check at start lists missing ones); the index that
    // answers the window's search is read after.
    const int count = SearchResult::pageSize * (int(SearchResult::keptPages) + 4) + 5;
    const ArchiveFolder folder(archive().dataFolder());
    QList<DocumentId> expected;
    {
        Database tool;
        tool.open(archive().database().path());
        Database::Transaction transaction(tool);
        for (int i = 0; i < count; ++i) {
            const qint32 link = 5000 + i;
            // 37 and 200 share no factor, so 200 rows in turn fall on 200 different days, out of
            // order: row 1 is 7 February, row 5 is 5 July, row 6 is back at 23 January. The order
            // by date therefore differs from the order by link.
            const QDate date = QDate(2009, 1, 1).addDays((i * 37) % 200);
            tool.execute(sql::insertScan, {link, QStringLiteral("Paper %1").arg(i), dateNumber(date),
                                           QStringLiteral("p%1.pdf").arg(link), QStringLiteral("0109")});
            tool.execute(sql::insertTagged, {link, many});
            const Outcome<QString> pdf = folder.storedFile(QStringLiteral("0109"), QStringLiteral("p%1.pdf").arg(link), true);
            QVERIFY(pdf && writeFile(*pdf, QByteArrayLiteral("%PDF-1.4\n")));
        }
        // Takes the expected order from the search statement itself, run on the writing
        // connection, which sees its own rows before the commit. Column 4 of its result is the
        // link.
        QSqlQuery reference = tool.prepare(sql::searchText(2, false), {many, last});
        while (reference.next())
            expected << reference.value(4).toInt();
        // Ends the reading before the same connection writes the next row.
        reference.finish();
        // Only the document that comes last gets this tag. The tag list can shade it only if the
        // window has truly read the tags of the final row.
        tool.execute(sql::insertTagged, {expected.last(), last});
        // Until here the archive's own connection sees none of the new rows; the searches below
        // need the commit.
        transaction.commit();
    }
    QCOMPARE(expected.size(), count);
    QCOMPARE(archive().search({many}, std::nullopt).size(), std::size_t(count));
    QVERIFY(archive().waitForSearchIndex());
    MainWindow &w = open();
    // Dates begin in January, before the default range, so All Dates is needed for the full count.
    control<QCheckBox>(w, "allDates")->setChecked(true);
    for (const char *tag : {"Many", "Last", "Other"})
        addToFilter(w, tag);
    QVERIFY(showActive(w));
    auto *results = control<QTableView>(w, "resultsView");
    results->setFocus();
    QCOMPARE(QApplication::focusWidget(), results);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);

    // Returns the selected row's index in column 4, the id, although that column is hidden.
    const QModelIndexList selected = results->selectionModel()->selectedRows(4);
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().row(), count - 1);
    QCOMPARE(selected.first().data().toInt(), expected.last());
    // A hidden column has an empty rectangle, so the description in column 1 is used to show that
    // the row was scrolled into view.
    QVERIFY(results->viewport()->rect().contains(results->visualRect(selected.first().siblingAtColumn(1))));
    const auto *list = control<QTableWidget>(w, "tagList");
    for (int row = 0; row < list->rowCount(); ++row) {
        const QString tag = list->item(row, 1)->text();
        if (tag == QLatin1String("Other"))
            QCOMPARE(list->item(row, 0)->background().style(), Qt::NoBrush);
        else
            QVERIFY2(plainlyDifferent(list->item(row, 0)->background().color(), list->palette().color(QPalette::Base)),
                     qPrintable(tag));
    }
    QList<std::optional<DocumentId>> edited;
    // Records which document the window asks to edit and returns an empty list, as when nothing
    // was filed.
    m_fixture->windows.onDocument = [&](QWidget *, const DocumentRequest &request) {
        edited << request.edit;
        return QList<FiledDocument>();
    };
    control<QAction>(w, "editAction")->trigger();
    // One request, for the last document, so the selection made by the End key is what the action
    // works on.
    QCOMPARE(edited, QList<std::optional<DocumentId>>{expected.last()});
    // Reads the whole result from the first row again after the jump to the end, so rows that are
    // not on the kept pages have to come back in the same order.
    QCOMPARE(resultIds(w), expected);
    QCOMPARE(resultTexts(w, 1).first(), archive().document(expected.first())->description);
    QVERIFY2(m_fixture->messages.shown.isEmpty(), qPrintable(m_fixture->messages.texts().join(u'\n')));
}

void TestMainSearch::savedFilter_firstRunDefaults_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QDate>("from");
    QTest::newRow("same day six months back") << QDate(2009, 9, 23) << QDate(2009, 3, 23);
    // Six months before 31 August would be 31 February; the date falls back to the last day of
    // that month, the 28th, or the 29th in 2008.
    QTest::newRow("31 August") << QDate(2009, 8, 31) << QDate(2009, 2, 28);
    QTest::newRow("31 August, leap year") << QDate(2008, 8, 31) << QDate(2008, 2, 29);
    QTest::newRow("year change") << QDate(2010, 1, 15) << QDate(2009, 7, 15);
}

void TestMainSearch::savedFilter_firstRunDefaults()
{
    QFETCH(QDate, day);
    QFETCH(QDate, from);
    // Replaces the day set in init(), before the window works out its defaults.
    clock::setFixed(QDateTime(day, QTime(8, 0)));
    // Dated inside the range, so the empty result further down comes from the empty tag list and
    // not from the dates.
    fileDocument(day, QStringLiteral("Statement"), {addTag(QStringLiteral("Bank"))});
    const MainWindow &w = open();

    QVERIFY(!control<QCheckBox>(w, "allDates")->isChecked());
    QCOMPARE(control<QDateEdit>(w, "fromDate")->date(), from);
    QCOMPARE(control<QDateEdit>(w, "toDate")->date(), day);
    QCOMPARE(control<QDateEdit>(w, "fromDate")->displayFormat(), QStringLiteral("MM/dd/yyyy"));
    QVERIFY(listedTags(w).isEmpty());
    QVERIFY(resultIds(w).isEmpty());
    // Nothing is stored before the first search of the user's own filter.
    for (const char *element : {"chkDates", "dtFrom", "dtTo"})
        QVERIFY2(!m_fixture->settings.document().existingRoot().hasChild(QLatin1String(element)), element);
}

void TestMainSearch::savedFilter_storedDates_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QDate>("date"); // invalid: the default applies
    // Days are counted from 30 December 1899 as day 0: 39895 is 23 March 2009, and 10 is 9 January
    // 1900.
    QTest::newRow("date number") << "39895" << QDate(2009, 3, 23);
    // The fraction is cut off, not rounded up to 39896.
    QTest::newRow("with a time of day") << "39895.75" << QDate(2009, 3, 23);
    // The leading number counts and what follows it is passed over.
    QTest::newRow("number, then text") << "40000abc" << QDate(2009, 7, 6);
    QTest::newRow("ten") << "10" << QDate(1900, 1, 9);
    // Would be 4 January 1900 by the count, but numbers below 10 are not taken as a date.
    QTest::newRow("below ten") << "5" << QDate();
    QTest::newRow("empty") << "" << QDate();
    QTest::newRow("not a number") << "yesterday" << QDate();
    QTest::newRow("beyond the calendar") << "99999999" << QDate();
}

void TestMainSearch::savedFilter_storedDates()
{
    QFETCH(QString, stored);
    QFETCH(QDate, date);
    m_fixture->settings.setValue(Settings::Key::FilterFrom, stored);
    m_fixture->settings.setValue(Settings::Key::FilterTo, stored);
    const MainWindow &w = open();

    QCOMPARE(control<QDateEdit>(w, "fromDate")->date(), date.isValid() ? date : QDate(2009, 3, 23));
    // This end tells a date that was read from a default: 23 March 2009 is the default of the
    // other end as well, while here the default is today.
    QCOMPARE(control<QDateEdit>(w, "toDate")->date(), date.isValid() ? date : today);
}

void TestMainSearch::savedFilter_acrossARestart()
{
    const TagId bank = addTag(QStringLiteral("Bank"));
    const TagId archived = addTag(QStringLiteral("Archive"));
    addTag(QStringLiteral("Tax"));
    // Far outside the range stored below, so finding it after the restart proves that All Dates
    // was kept and applied.
    fileDocument(QDate(2001, 1, 2), QStringLiteral("old"), {bank});
    fileDocument(today, QStringLiteral("new"), {archived, bank});
    {
        MainWindow &w = open();
        addToFilter(w, QStringLiteral("Bank"));
        addToFilter(w, QStringLiteral("Archive"));
        // Neither date is a default, and both must survive although All Dates, ticked after them,
        // makes the search ignore them.
        control<QDateEdit>(w, "fromDate")->setDate(QDate(2009, 1, 1));
        control<QDateEdit>(w, "toDate")->setDate(QDate(2009, 12, 31));
        control<QCheckBox>(w, "allDates")->setChecked(true);
        QCOMPARE(resultTexts(w, 1), QStringList({"old", "new"}));
        w.close();
    }
    Settings reread(m_fixture->ownFolder());
    QCOMPARE(reread.load(), Settings::LoadResult::Read);

    // Made without open(), because it has to work from the settings read back from disk and not
    // from those still in the fixture's memory.
    m_window = std::make_unique<MainWindow>(archive(), reread, m_fixture->seams());
    m_window->show();
    const MainWindow &w = *m_window;

    QVERIFY(control<QCheckBox>(w, "allDates")->isChecked());
    QCOMPARE(control<QDateEdit>(w, "fromDate")->date(), QDate(2009, 1, 1));
    QCOMPARE(control<QDateEdit>(w, "toDate")->date(), QDate(2009, 12, 31));
    QCOMPARE(listedTags(w), QStringList({"Archive", "Bank"})); // the picker's order
    QCOMPARE(resultTexts(w, 1), QStringList({"old", "new"}));
    QCOMPARE(control<QLabel>(w, "addAllLink")->text(), QStringLiteral("Add All"));
    // reread ends with this test, so the window that was given it must go first.
    m_window.reset();
}

void TestMainSearch::savedFilter_onlyTheTagsOfThePicker()
{
    const TagId bank = addTag(QStringLiteral("Bank"));
    const TagId deleted = 999; // a tag deleted since
    SavedFilter stored;
    stored.tags = {bank, deleted};
    m_fixture->settings.setFilter(stored, {bank, deleted});
    // Made after the filter was stored, so the settings hold no element for it until the window
    // searches.
    const TagId created = addTag(QStringLiteral("Created")); // a tag made since

    MainWindow &w = open();

    QCOMPARE(listedTags(w), QStringList{"Bank"});
    // The search at start stores the filter again and writes an element for every tag of the
    // picker, with 0 for one that is not listed. The tag missing from the picker is not touched
    // and keeps its 1.
    QCOMPARE(filterElement(m_fixture->settings, QStringLiteral("Tag%1").arg(created)), QStringLiteral("0"));
    QCOMPARE(filterElement(m_fixture->settings, QStringLiteral("Tag%1").arg(deleted)), QStringLiteral("1"));
    addToFilter(w, QStringLiteral("Created"));
    QCOMPARE(filterElement(m_fixture->settings, QStringLiteral("Tag%1").arg(created)), QStringLiteral("1"));
}

void TestMainSearch::savedFilter_emptyTagListStoresNothing()
{
    const TagId bank = addTag(QStringLiteral("Bank"));
    MainWindow &w = open();
    addToFilter(w, QStringLiteral("Bank"));
    control<QCheckBox>(w, "allDates")->setChecked(true);
    removeListedTag(w, 0);
    QVERIFY(listedTags(w).isEmpty());
    // Taken after the list became empty. The last filter stored is therefore Bank with All Dates
    // ticked.
    const QString stored = m_fixture->settings.document().toString();

    control<QCheckBox>(w, "allDates")->setChecked(false);
    control<QDateEdit>(w, "fromDate")->setDate(QDate(2000, 1, 1));

    // The whole text is compared, so no other element may change either while the list is empty.
    QCOMPARE(m_fixture->settings.document().toString(), stored);
    QVERIFY(m_fixture->settings.filter().allDates);
    QCOMPARE(m_fixture->settings.filter().tags, QSet<TagId>{bank});
}

void TestMainSearch::failingSearch_atStartKeepsTheWindow_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("a table gone") << "DROP TABLE tagged";
    // The table stays and only the name the search asks for is missing, so the statement fails in
    // another way than with a table gone.
    QTest::newRow("a column gone") << "ALTER TABLE scans RENAME COLUMN date TO gone";
}

void TestMainSearch::failingSearch_atStartKeepsTheWindow()
{
    QFETCH(QString, damage);
    const TagId bank = addTag(QStringLiteral("Bank"));
    fileDocument(today, QStringLiteral("Statement"), {bank});
    SavedFilter saved;
    saved.tags = {bank};
    // With a tag stored, the window searches while it starts, and so meets the damage without any
    // action by the user.
    m_fixture->settings.setFilter(saved, {bank});
    // Comes after the document was filed, which needs the tables whole, and before the window is
    // opened.
    archive().database().execute(damage, {});

    MainWindow &w = open();
    QSignalSpy checked(&w, &MainWindow::archiveCheckFinished);
    QVERIFY(showActive(w));
    // Runs the event loop until the check at start has ended, so that whatever it reports or shows
    // is there for the checks below.
    QVERIFY(checked.wait());

    // At least one report, with no exact number; the one looked at is the first.
    QVERIFY(!m_fixture->sink.reports.isEmpty());
    QVERIFY(m_fixture->sink.reports.first().contains(QStringLiteral("Module: frmMain\r\nProcedure: fill_me\r\n")));
    QVERIFY(m_fixture->sink.lastMessages.isEmpty());
    QVERIFY(w.isVisible());
    QCOMPARE(listedTags(w), QStringList{"Bank"});
    QVERIFY(resultIds(w).isEmpty());
    // The way out is open.
    control<QAction>(w, "maintenanceAction")->trigger();
    control<QAction>(w, "dataLocationAction")->trigger();
    // The one window opened is that of the second action; the first one opens none that the
    // fixture records.
    QCOMPARE(m_fixture->windows.calls, QStringList{"DataLocationDialog"});
    QVERIFY(m_fixture->sink.lastMessages.isEmpty());
}

void TestMainSearch::failingSearch_laterKeepsTheWindow()
{
    const TagId bank = addTag(QStringLiteral("Bank"));
    addTag(QStringLiteral("Tax"));
    fileDocument(today, QStringLiteral("Statement"), {bank});
    MainWindow &w = open();
    addToFilter(w, QStringLiteral("Bank"));
    QCOMPARE(resultIds(w).size(), 1);
    // Shows that the search worked before the damage, so the report counted below belongs to the
    // next one.
    QVERIFY(m_fixture->sink.reports.isEmpty());
    archive().database().execute(QStringLiteral("DROP TABLE tagged"), {});

    addToFilter(w, QStringLiteral("Tax"));

    QCOMPARE(m_fixture->sink.reports.size(), 1);
    QVERIFY(m_fixture->sink.reports.first().contains(QStringLiteral("Module: frmMain\r\nProcedure: fill_me\r\n")));
    QVERIFY(m_fixture->sink.lastMessages.isEmpty());
    QCOMPARE(listedTags(w), QStringList({"Bank", "Tax"}));
    // The document found before is no longer shown, although Bank is still listed: a failed search
    // leaves an empty result, not the old one.
    QVERIFY(resultIds(w).isEmpty());
    control<QCheckBox>(w, "allDates")->setChecked(true); // the window still takes the user's changes
    // Ticking the box starts another search, which fails too and adds one report of its own.
    QCOMPARE(m_fixture->sink.reports.size(), 2);
    QVERIFY(m_fixture->sink.lastMessages.isEmpty());
}

// The class with Q_OBJECT stands in this source file, so its moc output is included after it.
QTEST_MAIN(TestMainSearch)
#include "tst_mainsearch.moc"
