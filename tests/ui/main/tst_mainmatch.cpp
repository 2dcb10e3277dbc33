// The main window's choice of how the filter's tags find documents: reached and changed with the
// keyboard, searched at once, kept with the filter from one run to the next, and set back to any
// of the tags when the filter is widened to show a filed document.

#include "MainWindowTest.h"

#include "core/Clock.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

using namespace filora;
using namespace filora::test;

namespace {

// init() fixes the clock to this day and file() counts months back from it: 5 gives 23 April 2026,
// inside the six months the filter starts with, and 12 gives 23 September 2025, outside them.
const QDate today(2026, 9, 23);

} // namespace

// Qt Test runs the slots on one object, with init() and cleanup() around every test and data row,
// so each starts from a new archive. A test files its documents, opens the window, brings it to
// the front and then adds tags, because the choice is made with keys that go to the widget in
// focus.
class TestMainMatch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void choice_searchesAtOnce_data();
    void choice_searchesAtOnce();
    void choice_keptAcrossARestart();
    void choice_neverChangedLeavesThePreferencesAsBefore();
    void showFiled_setsItBackToAny();

private:
    MainWindow &open();
    Archive &archive() { return m_fixture->archive(); }
    // Usable only between open() and cleanup(), since m_window is null outside that span.
    QComboBox *choice() const { return control<QComboBox>(*m_window, "tagMatch"); }
    // Alt+H, then the arrow keys to the item.
    void chooseByKeys(int item);
    // Bills, Car and Tax; documents carrying Bills, both Bills and Car, Car, Tax, and nothing of
    // these within the six months before today, and one carrying Tax a year earlier.
    void fileDocuments();
    DocumentId file(int monthsBack, const QString &description, const QList<TagId> &tags)
    {
        return test::fileDocument(*m_fixture, today.addMonths(-monthsBack), description, tags);
    }

    std::unique_ptr<Fixture> m_fixture;
    std::unique_ptr<MainWindow> m_window;
    TagId m_bills = 0;
    TagId m_car = 0;
    TagId m_tax = 0;
};

void TestMainMatch::init()
{
    m_fixture = std::make_unique<Fixture>();
    m_fixture->makeDataFolder();
    clock::setFixed(QDateTime(today, QTime(9, 0)));
}

void TestMainMatch::cleanup()
{
    // The window goes before the fixture whose archive it was opened on.
    m_window.reset();
    clock::setFixed(QDateTime());
    m_fixture.reset();
}

MainWindow &TestMainMatch::open()
{
    m_window = openMainWindow(*m_fixture);
    return *m_window;
}

void TestMainMatch::chooseByKeys(int item)
{
    // The focus widget is asked for again at each key, because Alt+H moves the focus to the
    // choice. The window must be active, or there is no widget to send the key to.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_H, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), choice());
    // Home makes the number of Down presses equal the index whatever was chosen before, so
    // chooseByKeys(0) after chooseByKeys(2) comes back to the first item.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    for (int i = 0; i < item; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(choice()->currentIndex(), item);
}

void TestMainMatch::fileDocuments()
{
    m_bills = addTag(archive(), QStringLiteral("Bills"));
    m_car = addTag(archive(), QStringLiteral("Car"));
    m_tax = addTag(archive(), QStringLiteral("Tax"));
    const TagId other = addTag(archive(), QStringLiteral("Other"));
    file(5, QStringLiteral("Phone bill"), {m_bills});
    file(4, QStringLiteral("Car repair bill"), {m_car, m_bills});
    file(3, QStringLiteral("Car insurance"), {m_car});
    file(2, QStringLiteral("Tax return"), {m_tax});
    file(1, QStringLiteral("Letter"), {other});
    file(12, QStringLiteral("Old tax return"), {m_tax});
}

void TestMainMatch::choice_searchesAtOnce_data()
{
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<int>("item");
    QTest::addColumn<bool>("allDates");
    QTest::addColumn<QStringList>("found");
    const QStringList billsAndCar{"Bills", "Car"};
    QTest::newRow("any") << billsAndCar << 0 << false
                         << QStringList{"Phone bill", "Car repair bill", "Car insurance"};
    QTest::newRow("all") << billsAndCar << 1 << false << QStringList{"Car repair bill"};
    QTest::newRow("all, a tag on no document")
        << QStringList{"Bills", "Unused"} << 1 << false << QStringList{};
    // Old tax return carries neither Bills nor Car either, but its date a year back lies before
    // the range; the next row brings it in.
    QTest::newRow("none, within the dates") << billsAndCar << 2 << false << QStringList{"Tax return", "Letter"};
    QTest::newRow("none, All Dates") << billsAndCar << 2 << true
                                     << QStringList{"Old tax return", "Tax return", "Letter"};
    // To carry all, or none, of no tags is true of every document, so this row and the next hold
    // the window to an empty result even with all dates allowed.
    QTest::newRow("none, no tag listed: nothing") << QStringList{} << 2 << true << QStringList{};
    QTest::newRow("all, no tag listed: nothing") << QStringList{} << 1 << true << QStringList{};
}

void TestMainMatch::choice_searchesAtOnce()
{
    QFETCH(QStringList, listed);
    QFETCH(int, item);
    QFETCH(bool, allDates);
    QFETCH(QStringList, found);
    fileDocuments();
    addTag(archive(), QStringLiteral("Unused"));
    MainWindow &w = open();
    QVERIFY(showActive(w));
    // The dates and tags are set first, so that with items 1 and 2 it is the choice, made last,
    // that changes the result.
    control<QCheckBox>(w, "allDates")->setChecked(allDates);
    for (const QString &name : listed)
        addToFilter(w, name);
    chooseByKeys(item);
    QCOMPARE(resultTexts(w, 1), found);
}

void TestMainMatch::choice_keptAcrossARestart()
{
    fileDocuments();
    {
        MainWindow &w = open();
        QVERIFY(showActive(w));
        addToFilter(w, QStringLiteral("Bills"));
        addToFilter(w, QStringLiteral("Car"));
        chooseByKeys(1);
        QCOMPARE(resultTexts(w, 1), QStringList{"Car repair bill"});
        w.close();
    }
    QVERIFY(m_fixture->preferencesFileText().contains(QStringLiteral("<filterMatch>all</filterMatch>")));
    Settings reread(m_fixture->ownFolder());
    QCOMPARE(reread.load(), Settings::LoadResult::Read);

    // Built directly and not by open(), to hand it the settings read back from the file. The
    // closed window is destroyed only once this one has been made.
    m_window = std::make_unique<MainWindow>(archive(), reread, m_fixture->seams());
    m_window->show();
    QCOMPARE(choice()->currentText(), QStringLiteral("all of these tags"));
    QCOMPARE(resultTexts(*m_window, 1), QStringList{"Car repair bill"});
    // The window was given reread, a local of this test, so it goes here and does not wait for
    // cleanup().
    m_window.reset();
}

void TestMainMatch::choice_neverChangedLeavesThePreferencesAsBefore()
{
    fileDocuments();
    MainWindow &w = open();
    QVERIFY(showActive(w));
    addToFilter(w, QStringLiteral("Bills"));
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(resultTexts(w, 1), (QStringList{"Phone bill", "Car repair bill"}));
    QVERIFY(!m_fixture->settings.document().toString().contains(QStringLiteral("filterMatch")));
    // Chosen and chosen back: the element stays, holding the default.
    chooseByKeys(2);
    chooseByKeys(0);
    QCOMPARE(m_fixture->settings.value(Settings::Key::FilterMatch), QStringLiteral("any"));
    QVERIFY(m_fixture->settings.document().toString().contains(QStringLiteral("<filterMatch>any</filterMatch>")));
}

void TestMainMatch::showFiled_setsItBackToAny()
{
    fileDocuments();
    MainWindow &w = open();
    QVERIFY(showActive(w));
    addToFilter(w, QStringLiteral("Bills"));
    chooseByKeys(2);
    DocumentId filed = 0;
    // Takes the place of the document window: it files the bill during the call and returns it as
    // filed. The bill carries Bills, so the choice of none of the tags hides it and the button
    // appears.
    m_fixture->windows.onDocument = [&](QWidget *, const DocumentRequest &) {
        filed = file(0, QStringLiteral("Garage bill"), {m_bills});
        return QList<FiledDocument>{{filed, today, QStringLiteral("Garage bill"), 1, {QStringLiteral("Bills")}}};
    };
    control<QAction>(w, "newAction")->trigger();
    auto *button = control<QPushButton>(w, "showFiledButton");
    QVERIFY(button->isVisible());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::AltModifier);
    QTRY_VERIFY(!button->isVisible());
    QCOMPARE(choice()->currentIndex(), 0);
    // Bills was listed already and the new bill is dated today, so only the choice had to change
    // for it to show.
    QCOMPARE(resultTexts(w, 1), (QStringList{"Phone bill", "Car repair bill", "Garage bill"}));
    QCOMPARE(m_fixture->settings.filter().match, TagMatch::Any);
}

QTEST_MAIN(TestMainMatch)
#include "tst_mainmatch.moc"
