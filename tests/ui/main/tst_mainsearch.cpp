// The main window's search: the tag picker, the tag list, the date range, the results, the
// shading of a result's tags and the filter kept from one run to the next.

#include "MainWindowTest.h"

#include "core/Clock.h"
#include "support/Fixture.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTest>

#include <memory>

using namespace filora;
using namespace filora::test;

namespace {

const QDate today(2009, 9, 23);
const QColor shaded(240, 240, 250);

QString filterElement(const QString &name)
{
    return program()
        .prefs.root()
        .findOrAddChild(QStringLiteral("tagprofiles"))
        .findOrAddChild(QStringLiteral("filoraloadfilter"))
        .childText(name);
}

} // namespace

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
    void shading_data();
    void shading();

    void savedFilter_firstRunDefaults_data();
    void savedFilter_firstRunDefaults();
    void savedFilter_storedDates_data();
    void savedFilter_storedDates();
    void savedFilter_acrossARestart();
    void savedFilter_onlyTheTagsOfThePicker();
    void savedFilter_emptyTagListStoresNothing();

private:
    frmMain &open();
    QComboBox *picker() const { return control<QComboBox>(*m_window, "cmbTags"); }

    std::unique_ptr<Fixture> m_fixture;
    std::unique_ptr<frmMain> m_window;
};

void TestMainSearch::init()
{
    m_fixture = std::make_unique<Fixture>();
    m_fixture->makeDataFolder();
    clock::setFixed(QDateTime(today, QTime(14, 30, 5)));
}

void TestMainSearch::cleanup()
{
    m_window.reset();
    clock::setFixed(QDateTime());
    m_fixture.reset();
}

frmMain &TestMainSearch::open()
{
    m_window = std::make_unique<frmMain>();
    return *m_window;
}

void TestMainSearch::picker_holdsEveryTagInOrder()
{
    const qint32 bank = addTag(QStringLiteral("bank"));
    const qint32 archive = addTag(QStringLiteral("Archive"));
    const qint32 tax = addTag(QStringLiteral("Tax"));
    open();

    QCOMPARE(picker()->count(), 3);
    const QList<QPair<QString, qint32>> expected{{"Archive", archive}, {"bank", bank}, {"Tax", tax}};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(picker()->itemText(i), expected.at(i).first);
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
    QTest::addColumn<int>("newTags");
    QTest::addColumn<bool>("message");
    QTest::newRow("picked") << QStringList{} << "Invoices" << true << QStringList{"Invoices"} << 0 << false;
    QTest::newRow("typed, Enter") << QStringList{} << "Invoices" << false << QStringList{"Invoices"} << 0 << false;
    QTest::newRow("other letter case") << QStringList{} << "iNVOICES" << false << QStringList{"Invoices"} << 0 << false;
    QTest::newRow("appended") << QStringList{"Bank"} << "Invoices" << false << QStringList{"Bank", "Invoices"} << 0
                              << false;
    QTest::newRow("new tag") << QStringList{"Bank"} << "Receipts" << false << QStringList{"Bank", "Receipts"} << 1
                             << false;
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
    const qint32 invoices = addTag(QStringLiteral("Invoices"));
    addTag(QStringLiteral("Bank"));
    const qint32 filed = addScan(today, QStringLiteral("Phone bill"), {invoices});
    frmMain &w = open();
    for (const QString &tag : listedBefore)
        addToFilter(w, tag);
    const int tagsBefore = program().database().openRecordset(sql::allTags).recordCount();

    QTest::keyClicks(picker()->lineEdit(), typed);
    if (byButton)
        QTest::mouseClick(control<QWidget>(w, "cmdAdd"), Qt::LeftButton);
    else
        QTest::keyClick(picker()->lineEdit(), Qt::Key_Return);

    QCOMPARE(listedTags(w), listed);
    QCOMPARE(program().database().openRecordset(sql::allTags).recordCount(), tagsBefore + newTags);
    QCOMPARE(picker()->count(), tagsBefore + newTags);
    QCOMPARE(resultLinks(w), listed.contains(QStringLiteral("Invoices")) ? QList<qint32>{filed} : QList<qint32>{});
    if (message) {
        QCOMPARE(m_fixture->messages.shown.size(), 1);
        QCOMPARE(m_fixture->messages.shown.first().icon, Messages::Icon::Information);
        QCOMPARE(m_fixture->messages.shown.first().title, QStringLiteral("Error"));
        QCOMPARE(m_fixture->messages.shown.first().text,
                 QStringLiteral("Please or select a valid tag in the drop down list."));
    } else {
        QVERIFY(m_fixture->messages.shown.isEmpty());
        QVERIFY(picker()->currentText().isEmpty());
    }
}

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
    addTag(QStringLiteral("Other"));
    frmMain &w = open();
    addToFilter(w, text);

    Recordset stored = program().database().openRecordset(sql::tagByDescription, {text});
    QCOMPARE(stored.recordCount(), 1);
    QCOMPARE(stored.text(QStringLiteral("Description")), text);
    const qint32 tag = stored.field(QStringLiteral("link")).toInt();
    QCOMPARE(listedTags(w), QStringList{text});

    const qint32 filed = addScan(today, text, {tag});
    control<QCheckBox>(w, "chkDates")->setChecked(true);
    QCOMPARE(resultLinks(w), QList<qint32>{filed});
    QCOMPARE(resultTexts(w, 1), QStringList{text});
    QCOMPARE(program().database().openRecordset(sql::allTags).recordCount(), 2);
}

void TestMainSearch::removing_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("icon clicked") << 1 << 0 << false << QStringList{"Bank", "Tax"};
    QTest::newRow("name clicked") << 1 << 1 << false << QStringList{"Bank", "Invoices", "Tax"};
    QTest::newRow("Delete key") << 2 << 1 << true << QStringList{"Bank", "Invoices"};
}

void TestMainSearch::removing()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(bool, byKey);
    QFETCH(QStringList, listed);
    const qint32 invoices = addTag(QStringLiteral("Invoices"));
    const qint32 bank = addTag(QStringLiteral("Bank"));
    const qint32 tax = addTag(QStringLiteral("Tax"));
    const qint32 phone = addScan(today, QStringLiteral("Phone bill"), {invoices});
    const qint32 statement = addScan(today, QStringLiteral("Statement"), {bank});
    const qint32 return2009 = addScan(today, QStringLiteral("Return"), {tax});
    frmMain &w = open();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    for (const char *tag : {"Bank", "Invoices", "Tax"})
        addToFilter(w, tag);
    auto *list = control<QTableWidget>(w, "fgL");

    if (byKey) {
        list->setCurrentCell(row, column);
        QTest::keyClick(list, Qt::Key_Delete);
    } else {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row, column)).center());
    }

    QCOMPARE(listedTags(w), listed);
    QList<qint32> found;
    for (const auto &[tag, scan] : {QPair<QString, qint32>{"Invoices", phone}, {"Bank", statement}, {"Tax", return2009}})
        if (listed.contains(tag))
            found << scan;
    std::sort(found.begin(), found.end());
    QCOMPARE(resultLinks(w), found);
}

void TestMainSearch::addAll_data()
{
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<QStringList>("listedBefore");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("empty picker") << QStringList{} << QStringList{} << QStringList{};
    QTest::newRow("full picker") << QStringList{"Tax", "Bank", "Invoices"} << QStringList{"Invoices"}
                                 << QStringList{"Invoices", "Bank", "Tax"};
    QTest::newRow("names differing in case") << QStringList{"bank", "Bank", "Tax"} << QStringList{}
                                             << QStringList{"bank", "Tax"};
}

void TestMainSearch::addAll()
{
    QFETCH(QStringList, tags);
    QFETCH(QStringList, listedBefore);
    QFETCH(QStringList, listed);
    QList<qint32> filed;
    for (const QString &tag : tags)
        filed << addScan(today, tag + QStringLiteral(" papers"), {addTag(tag)});
    frmMain &w = open();
    for (const QString &tag : listedBefore)
        addToFilter(w, tag);
    auto *label = control<QLabel>(w, "Label1");
    QCOMPARE(label->text(), QStringLiteral("Add All"));

    QTest::mouseClick(label, Qt::LeftButton);

    QCOMPARE(label->text(), QStringLiteral("Delete All"));
    QCOMPARE(listedTags(w), listed);
    QList<qint32> expected;
    for (int i = 0; i < tags.size(); ++i)
        if (listed.contains(tags.at(i)))
            expected << filed.at(i);
    QCOMPARE(resultLinks(w), expected);
    for (int i = 0; i < picker()->count(); ++i) {
        const QString link = picker()->itemData(i, Qt::UserRole).toString();
        QCOMPARE(filterElement(QStringLiteral("Tag") + link), listed.contains(picker()->itemText(i)) ? "1" : "0");
    }
    QVERIFY(m_fixture->messages.shown.isEmpty());
}

void TestMainSearch::deleteAll_keepsTheStoredFilter()
{
    const qint32 bank = addTag(QStringLiteral("Bank"));
    addScan(today, QStringLiteral("Statement"), {bank});
    frmMain &w = open();
    w.Label1_Click();
    QCOMPARE(resultLinks(w).size(), 1);

    w.Label1_Click();

    QCOMPARE(control<QLabel>(w, "Label1")->text(), QStringLiteral("Add All"));
    QVERIFY(listedTags(w).isEmpty());
    QVERIFY(resultLinks(w).isEmpty());
    QCOMPARE(filterElement(QStringLiteral("Tag%1").arg(bank)), QStringLiteral("1"));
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
    QTest::newRow("from after to") << false << today << from << QStringList{};
    QTest::newRow("All Dates") << true << today << from
                               << QStringList{"day before", "on from", "inside", "on to", "day after"};
}

void TestMainSearch::dates()
{
    QFETCH(bool, allDates);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, found);
    const qint32 bank = addTag(QStringLiteral("Bank"));
    const QDate start(2009, 3, 23);
    addScan(start.addDays(-1), QStringLiteral("day before"), {bank});
    addScan(start, QStringLiteral("on from"), {bank});
    addScan(QDate(2009, 6, 1), QStringLiteral("inside"), {bank});
    addScan(today, QStringLiteral("on to"), {bank});
    addScan(today.addDays(1), QStringLiteral("day after"), {bank});
    frmMain &w = open();
    addToFilter(w, QStringLiteral("Bank"));

    control<QDateEdit>(w, "dtFrom")->setDate(from);
    control<QDateEdit>(w, "dtTo")->setDate(to);
    control<QCheckBox>(w, "chkDates")->setChecked(allDates);

    QCOMPARE(resultTexts(w, 1), found);
    QVERIFY(m_fixture->messages.shown.isEmpty());
}

void TestMainSearch::results_eachDocumentOnceInOrder()
{
    const qint32 bank = addTag(QStringLiteral("Bank"));
    const qint32 tax = addTag(QStringLiteral("Tax"));
    const qint32 other = addTag(QStringLiteral("Other"));
    const qint32 later = addScan(QDate(2009, 9, 1), QStringLiteral("both tags"), {bank, tax});
    const qint32 earlier = addScan(QDate(2009, 5, 4), QStringLiteral("bank only"), {bank});
    const qint32 sameDay = addScan(QDate(2009, 9, 1), QStringLiteral("tax only"), {tax});
    addScan(QDate(2009, 6, 1), QStringLiteral("not listed"), {other});
    frmMain &w = open();
    addToFilter(w, QStringLiteral("Bank"));
    addToFilter(w, QStringLiteral("Tax"));
    control<QCheckBox>(w, "chkDates")->setChecked(true);

    QCOMPARE(resultLinks(w), QList<qint32>({earlier, later, sameDay}));
    const QLocale locale;
    QCOMPARE(resultTexts(w, 0), QStringList({locale.toString(QDate(2009, 5, 4), QLocale::ShortFormat),
                                             locale.toString(QDate(2009, 9, 1), QLocale::ShortFormat),
                                             locale.toString(QDate(2009, 9, 1), QLocale::ShortFormat)}));
    QCOMPARE(resultTexts(w, 2).first(), QStringLiteral("050409143005_%1.pdf").arg(earlier));
    QCOMPARE(resultTexts(w, 3).first(), QStringLiteral("0509"));
    const auto *results = control<QTableView>(w, "fgR");
    QStringList headings;
    for (int column = 0; column < 5; ++column)
        headings << results->model()->headerData(column, Qt::Horizontal).toString();
    QCOMPARE(headings, QStringList({"Date", "Description", "File Name", "Location", "ID"}));
    QVERIFY(!results->isColumnHidden(2));
    QVERIFY(results->isColumnHidden(3));
    QVERIFY(results->isColumnHidden(4));
}

void TestMainSearch::shading_data()
{
    QTest::addColumn<int>("selected"); // -1: none
    QTest::addColumn<QStringList>("shadedTags");
    QTest::newRow("document with two listed tags") << 0 << QStringList{"Bank", "Tax"};
    QTest::newRow("document with one") << 1 << QStringList{"Invoices"};
    QTest::newRow("nothing selected") << -1 << QStringList{};
}

void TestMainSearch::shading()
{
    QFETCH(int, selected);
    QFETCH(QStringList, shadedTags);
    const qint32 bank = addTag(QStringLiteral("Bank"));
    const qint32 tax = addTag(QStringLiteral("Tax"));
    const qint32 invoices = addTag(QStringLiteral("Invoices"));
    addScan(QDate(2009, 9, 1), QStringLiteral("return"), {tax, addTag(QStringLiteral("Unlisted")), bank});
    addScan(QDate(2009, 9, 2), QStringLiteral("bill"), {invoices});
    frmMain &w = open();
    for (const char *tag : {"Invoices", "Bank", "Tax"})
        addToFilter(w, tag);
    selectResult(w, 1); // shade something first, to see it go again

    if (selected >= 0)
        selectResult(w, selected);
    else
        control<QTableView>(w, "fgR")->clearSelection();

    const auto *list = control<QTableWidget>(w, "fgL");
    for (int row = 0; row < list->rowCount(); ++row) {
        const QString tag = list->item(row, 1)->text();
        QCOMPARE(list->item(row, 0)->background().color(), shadedTags.contains(tag) ? shaded : QColor(Qt::white));
    }
}

void TestMainSearch::savedFilter_firstRunDefaults_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QDate>("from");
    QTest::newRow("same day six months back") << QDate(2009, 9, 23) << QDate(2009, 3, 23);
    QTest::newRow("31 August") << QDate(2009, 8, 31) << QDate(2009, 2, 28);
    QTest::newRow("31 August, leap year") << QDate(2008, 8, 31) << QDate(2008, 2, 29);
    QTest::newRow("year change") << QDate(2010, 1, 15) << QDate(2009, 7, 15);
}

void TestMainSearch::savedFilter_firstRunDefaults()
{
    QFETCH(QDate, day);
    QFETCH(QDate, from);
    clock::setFixed(QDateTime(day, QTime(8, 0)));
    addScan(day, QStringLiteral("Statement"), {addTag(QStringLiteral("Bank"))});
    const frmMain &w = open();

    QVERIFY(!control<QCheckBox>(w, "chkDates")->isChecked());
    QCOMPARE(control<QDateEdit>(w, "dtFrom")->date(), from);
    QCOMPARE(control<QDateEdit>(w, "dtTo")->date(), day);
    QCOMPARE(control<QDateEdit>(w, "dtFrom")->displayFormat(), QStringLiteral("MM/dd/yyyy"));
    QVERIFY(listedTags(w).isEmpty());
    QVERIFY(resultLinks(w).isEmpty());
    for (const char *element : {"chkDates", "dtFrom", "dtTo"})
        QVERIFY2(!program().prefs.root().hasChild(QLatin1String(element)), element);
}

void TestMainSearch::savedFilter_storedDates_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QDate>("date"); // invalid: the default applies
    QTest::newRow("date number") << "39895" << QDate(2009, 3, 23);
    QTest::newRow("with a time of day") << "39895.75" << QDate(2009, 3, 23);
    QTest::newRow("number, then text") << "40000abc" << QDate(2009, 7, 6);
    QTest::newRow("ten") << "10" << QDate(1900, 1, 9);
    QTest::newRow("below ten") << "5" << QDate();
    QTest::newRow("empty") << "" << QDate();
    QTest::newRow("not a number") << "yesterday" << QDate();
    QTest::newRow("beyond the calendar") << "99999999" << QDate();
}

void TestMainSearch::savedFilter_storedDates()
{
    QFETCH(QString, stored);
    QFETCH(QDate, date);
    program().prefs.root().setChildText(QStringLiteral("dtFrom"), stored);
    program().prefs.root().setChildText(QStringLiteral("dtTo"), stored);
    const frmMain &w = open();

    QCOMPARE(control<QDateEdit>(w, "dtFrom")->date(), date.isValid() ? date : QDate(2009, 3, 23));
    QCOMPARE(control<QDateEdit>(w, "dtTo")->date(), date.isValid() ? date : today);
}

void TestMainSearch::savedFilter_acrossARestart()
{
    const qint32 bank = addTag(QStringLiteral("Bank"));
    const qint32 archive = addTag(QStringLiteral("Archive"));
    addTag(QStringLiteral("Tax"));
    addScan(QDate(2001, 1, 2), QStringLiteral("old"), {bank});
    addScan(today, QStringLiteral("new"), {archive, bank});
    {
        frmMain &w = open();
        addToFilter(w, QStringLiteral("Bank"));
        addToFilter(w, QStringLiteral("Archive"));
        control<QDateEdit>(w, "dtFrom")->setDate(QDate(2009, 1, 1));
        control<QDateEdit>(w, "dtTo")->setDate(QDate(2009, 12, 31));
        control<QCheckBox>(w, "chkDates")->setChecked(true);
        QCOMPARE(resultTexts(w, 1), QStringList({"old", "new"}));
        w.close();
    }
    program().prefs.reset();
    QVERIFY(program().prefs.load(program().preferencesPath()));

    const frmMain &w = open();

    QVERIFY(control<QCheckBox>(w, "chkDates")->isChecked());
    QCOMPARE(control<QDateEdit>(w, "dtFrom")->date(), QDate(2009, 1, 1));
    QCOMPARE(control<QDateEdit>(w, "dtTo")->date(), QDate(2009, 12, 31));
    QCOMPARE(listedTags(w), QStringList({"Archive", "Bank"})); // the picker's order
    QCOMPARE(resultTexts(w, 1), QStringList({"old", "new"}));
    QCOMPARE(control<QLabel>(w, "Label1")->text(), QStringLiteral("Add All"));
}

void TestMainSearch::savedFilter_onlyTheTagsOfThePicker()
{
    const qint32 bank = addTag(QStringLiteral("Bank"));
    PrefsElement filter =
        program().prefs.root().findOrAddChild(QStringLiteral("tagprofiles")).findOrAddChild(QStringLiteral("filoraloadfilter"));
    filter.setChildText(QStringLiteral("Tag%1").arg(bank), QStringLiteral("1"));
    filter.setChildText(QStringLiteral("Tag999"), QStringLiteral("1")); // a tag deleted since
    const qint32 created = addTag(QStringLiteral("Created")); // a tag made since

    frmMain &w = open();

    QCOMPARE(listedTags(w), QStringList{"Bank"});
    QCOMPARE(filterElement(QStringLiteral("Tag%1").arg(created)), QStringLiteral("0"));
    QCOMPARE(filterElement(QStringLiteral("Tag999")), QStringLiteral("1"));
    addToFilter(w, QStringLiteral("Created"));
    QCOMPARE(filterElement(QStringLiteral("Tag%1").arg(created)), QStringLiteral("1"));
}

void TestMainSearch::savedFilter_emptyTagListStoresNothing()
{
    const qint32 bank = addTag(QStringLiteral("Bank"));
    frmMain &w = open();
    addToFilter(w, QStringLiteral("Bank"));
    control<QCheckBox>(w, "chkDates")->setChecked(true);
    w.fgL_Click(0, 0);
    const QString stored = program().prefs.toString();

    control<QCheckBox>(w, "chkDates")->setChecked(false);
    control<QDateEdit>(w, "dtFrom")->setDate(QDate(2000, 1, 1));

    QCOMPARE(program().prefs.toString(), stored);
    QCOMPARE(program().prefs.root().childText(QStringLiteral("chkDates")), QStringLiteral("1"));
    QCOMPARE(filterElement(QStringLiteral("Tag%1").arg(bank)), QStringLiteral("1"));
}

QTEST_MAIN(TestMainSearch)
#include "tst_mainsearch.moc"
