// What every window shares: popup menus, window positions, twips, the dialogs' look and the answers of message boxes.
#include "core/DateNumber.h"
#include "support/Contrast.h"
#include "support/Fixture.h"
#include "ui/common/DateField.h"
#include "ui/common/DialogLook.h"
#include "ui/common/LocaleDate.h"
#include "ui/common/Messages.h"
#include "ui/common/PopupMenu.h"
#include "ui/common/TagPicker.h"
#include "ui/common/Twips.h"
#include "ui/common/WindowPlacement.h"

#include <QApplication>
#include <QCompleter>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <optional>

using namespace filora;

namespace {

// The maintenance menu as the main window builds it.
struct MaintenanceMenu
{
    // Fills the given menu, which keeps the items. The pointers here are for looking them up and
    // must not be used once the menu has been reset.
    explicit MaintenanceMenu(PopupMenu &menu)
    {
        // A title brings two entries, the disabled caption and a separator. With two choices,
        // another separator and two more items the menu comes to seven.
        menu.reset(QStringLiteral("When double clicking on a file..."));
        edit = menu.addChoice(QStringLiteral(" -> Edit Scan"), true);
        open = menu.addChoice(QStringLiteral(" -> Open PDF"), false);
        menu.addSeparator();
        tags = menu.addItem(QStringLiteral("Tag Maintenance"));
        plain = menu.addAction(QStringLiteral("Plain Item"));
    }
    QAction *edit;
    QAction *open;
    QAction *tags;
    QAction *plain;
};

// Compares channel by channel and leaves alpha out. With the default tolerance of 3, a red of 252
// passes for 255 and 251 does not.
bool near(const QColor &actual, const QColor &expected, int tolerance = 3)
{
    return qAbs(actual.red() - expected.red()) <= tolerance && qAbs(actual.green() - expected.green()) <= tolerance
        && qAbs(actual.blue() - expected.blue()) <= tolerance;
}

// The darkest channel value among the pixels of one item's row.
int darkest(const QImage &image, const QRect &rect)
{
    // Starts at the lightest value, so an empty rectangle gives 255. The lowest of the three
    // channels counts, so pure red is 0, as dark as black. The loops include right() and bottom(),
    // which in a QRect are the last column and row inside it.
    int lowest = 255;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            lowest = qMin(lowest, qMin(c.red(), qMin(c.green(), c.blue())));
        }
    return lowest;
}

// Returns the setting as the text that is stored, so tests can tell a kept "2370abc" from a
// rewritten number.
QString storedSetting(test::Fixture &fixture, const QString &window, const QString &setting)
{
    return fixture.settings.windowSetting(window, setting);
}

} // namespace

// Each private slot is a test, and one ending in _data supplies the rows for the slot of the same
// name. The fixture is built before each row and destroyed after it; tests that need no settings
// leave it alone.
class tst_Common : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_fixture.emplace(); }
    void cleanup() { m_fixture.reset(); }

    void menuTitleItemsAndChoices();
    void resetEmptiesMenu();
    void keyboardChoosesItem();
    void accessKeys_data();
    void accessKeys();
    void accessKeyChoosesItem_data();
    void accessKeyChoosesItem();
    void menuLook();

    void firstOpeningCentred();
    void storedPosition_data();
    void storedPosition();
    void positionRoundTrip();

    void twipsConversion_data();
    void twipsConversion();

    void dateField_tabLeavesTheField_data();
    void dateField_tabLeavesTheField();
    void dateField_followsTheLocale_data();
    void dateField_followsTheLocale();
    void fixedDialog_data();
    void fixedDialog();
    void gradientPanelShadesDown_data();
    void gradientPanelShadesDown();
    void removeCrossIsRed();

    void pickerListsTags();
    void pickerAsksToAdd_data();
    void pickerAsksToAdd();

    void questionWithCancel_keysAnswer_data();
    void questionWithCancel_keysAnswer();
    void passwordQuestion_hidesWhatIsTyped_data();
    void passwordQuestion_hidesWhatIsTyped();

private:
    std::optional<test::Fixture> m_fixture;
};

void tst_Common::menuTitleItemsAndChoices()
{
    PopupMenu menu(nullptr);
    const MaintenanceMenu items(menu);
    const QList<QAction *> all = menu.actions();
    // Caption, separator, two choices, separator and two items.
    QCOMPARE(all.size(), 7);
    QCOMPARE(all.at(0)->text(), QStringLiteral("When double clicking on a file..."));
    // Disabled, so that the caption can be read but not chosen.
    QVERIFY(!all.at(0)->isEnabled());
    QVERIFY(all.at(1)->isSeparator());
    QVERIFY(items.edit->isCheckable() && items.edit->isChecked());
    QVERIFY(items.open->isCheckable() && !items.open->isChecked());
    QVERIFY(!items.tags->isCheckable());
    // addItem gives its entries a grey of their own, while a plain addAction leaves the colour
    // invalid, which stands for no colour set. menuLook checks how the two are drawn.
    QCOMPARE(PopupMenu::itemColour(items.tags), QColor(128, 128, 128));
    QVERIFY(!PopupMenu::itemColour(items.plain).isValid());

    // A scanner's or a tag's name is shown as it is: its ampersand is no access key.
    QAction *named = menu.addItem(QStringLiteral("Smith & Sons Scanner"));
    QCOMPARE(named->text(), QStringLiteral("Smith && Sons Scanner"));
    // QAction derives this from its text by taking out the access key marks, which turns "&&" back
    // into "&". It therefore gives the name as a reader sees it.
    QCOMPARE(named->iconText(), QStringLiteral("Smith & Sons Scanner"));
}

void tst_Common::resetEmptiesMenu()
{
    PopupMenu menu(nullptr);
    const MaintenanceMenu items(menu);
    // Without a title nothing at all is left; with one, the caption and its separator make two
    // entries.
    menu.reset();
    QVERIFY(menu.actions().isEmpty());
    menu.reset(QStringLiteral("Select which scanner"));
    QCOMPARE(menu.actions().size(), 2);
}

void tst_Common::keyboardChoosesItem()
{
    PopupMenu menu(nullptr);
    menu.reset();
    QAction *help = menu.addItem(QStringLiteral("Online Help"));
    menu.addItem(QStringLiteral("Get Support"));
    menu.addSeparator();
    QAction *about = menu.addItem(QStringLiteral("About Filora"));
    QSignalSpy helpChosen(help, &QAction::triggered);
    QSignalSpy aboutChosen(about, &QAction::triggered);
    // popup() returns at once, unlike exec(), so the test can go on to send keys to the open menu.
    menu.popup(QPoint(10, 10));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    // Down three times passes over the separator to "About Filora".
    QTest::keyClick(&menu, Qt::Key_Down);
    QTest::keyClick(&menu, Qt::Key_Down);
    QTest::keyClick(&menu, Qt::Key_Down);
    QTest::keyClick(&menu, Qt::Key_Return);
    QCOMPARE(aboutChosen.size(), 1);
    QCOMPARE(helpChosen.size(), 0);
}

// The rows show how a key is placed. A letter in the same case is preferred, then one in the other
// case; an ampersand in the text is doubled; and a key that is not in the text, is itself an
// ampersand or is null marks nothing.
void tst_Common::accessKeys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("key");
    QTest::addColumn<QString>("caption");
    QTest::newRow("first letter") << "Tag Maintenance" << QChar(u'T') << "&Tag Maintenance";
    QTest::newRow("inside a word") << "Get Support" << QChar(u'S') << "Get &Support";
    // The small "p" in "Open" comes first but is passed over, because a capital "P" follows in
    // "Pdf".
    QTest::newRow("same case first") << "Open Pdf" << QChar(u'P') << "Open &Pdf";
    // Without a capital "P" in the text, the first small one is taken, which is the second letter
    // of "Open".
    QTest::newRow("other case") << "Open pdf" << QChar(u'P') << "O&pen pdf";
    QTest::newRow("ampersand kept") << "Smith & Sons" << QChar(u'S') << "&Smith && Sons";
    // The mark must go before the "B" itself and not be mixed up with the doubled ampersand in
    // front of it.
    QTest::newRow("after an ampersand") << "A & B" << QChar(u'B') << "A && &B";
    QTest::newRow("letter not in the text") << "Online Help" << QChar(u'Z') << "Online Help";
    QTest::newRow("ampersand as key") << "A & B" << QChar(u'&') << "A && B";
    QTest::newRow("no key") << "Online Help" << QChar() << "Online Help";
}

void tst_Common::accessKeys()
{
    QFETCH(QString, text);
    QFETCH(QChar, key);
    QFETCH(QString, caption);
    PopupMenu menu(nullptr);
    // Items and choices must place the mark by the same rules, so both are made from the same text
    // and key.
    const QAction *item = menu.addItem(text, key);
    const QAction *choice = menu.addChoice(text, true, key);

    QCOMPARE(item->text(), caption);
    QCOMPARE(choice->text(), caption);
    QVERIFY(choice->isChecked());
    // The text shown is the one given; the key is only underlined.
    QCOMPARE(item->iconText(), text);
}

void tst_Common::accessKeyChoosesItem_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("S") << int(Qt::Key_S) << int(Qt::NoModifier) << "support";
    QTest::newRow("Alt+S") << int(Qt::Key_S) << int(Qt::AltModifier) << "support";
    QTest::newRow("A, a checkable item") << int(Qt::Key_A) << int(Qt::NoModifier) << "about";
    // "Online Help" was added without a key. Its first letter must not act as one: nothing is
    // triggered and the menu stays open.
    QTest::newRow("O, the plain text's letter") << int(Qt::Key_O) << int(Qt::NoModifier) << "";
}

void tst_Common::accessKeyChoosesItem()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, chosen);
    PopupMenu menu(nullptr);
    menu.reset(QStringLiteral("Options"));
    QAction *help = menu.addItem(QStringLiteral("Online Help"));
    help->setObjectName(QStringLiteral("help"));
    QAction *support = menu.addItem(QStringLiteral("Get Support"), u'S');
    support->setObjectName(QStringLiteral("support"));
    QAction *about = menu.addChoice(QStringLiteral("About Filora"), false, u'A');
    about->setObjectName(QStringLiteral("about"));
    // Collects the names of the items in the order they fire, so a second item or a double trigger
    // would show in the comparison.
    QStringList triggered;
    for (QAction *item : {help, support, about})
        connect(item, &QAction::triggered, &menu, [&triggered, item] { triggered << item->objectName(); });
    menu.popup(QPoint(10, 10));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    // An open popup holds the keyboard: the keys go to it.
    QCOMPARE(QApplication::activePopupWidget(), &menu);

    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QCOMPARE(triggered, chosen.isEmpty() ? QStringList() : QStringList{chosen});
    // Choosing an item closes the menu; a key that belongs to no item leaves it open.
    QCOMPARE(menu.isVisible(), chosen.isEmpty());
}

void tst_Common::menuLook()
{
    PopupMenu menu(nullptr);
    const MaintenanceMenu items(menu);
    menu.popup(QPoint(10, 10));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    // Highlights the item without the mouse, and before the picture is taken, so that the picture
    // shows it selected.
    menu.setActiveAction(items.open);
    const QImage image = menu.grab().toImage();

    const QRect selected = menu.actionGeometry(items.open);
    const int middle = selected.center().y();
    // Four pixels from the right edge the sample falls behind the caption and meets the plain
    // fill. The next sample, one pixel in from the left, meets the frame line.
    QVERIFY(near(image.pixelColor(selected.right() - 4, middle), QColor(255, 238, 194)));
    QVERIFY(near(image.pixelColor(selected.left() + 1, middle), QColor(0, 0, 128)));

    const QRect grey = menu.actionGeometry(items.tags);
    QVERIFY(near(image.pixelColor(grey.right() - 4, grey.center().y()), Qt::white));
    // The margin is a shade, so a range is allowed, but equal red and blue keep it from leaning to
    // either colour.
    const QColor margin = image.pixelColor(grey.left() + 2, grey.center().y());
    QVERIFY2(margin.red() >= 238 && margin.red() <= 251 && margin.red() == margin.blue(),
             qPrintable(margin.name()));

    // Grey text has no pixel darker than its grey; an item without a colour is drawn darker.
    QVERIFY(darkest(image, grey) >= 120);
    // Smoothed edges mix the text's grey of 128 with a lighter ground, so they do not get darker
    // than it; 120 leaves a little slack. Black text falls well below 100.
    QVERIFY(darkest(image, menu.actionGeometry(items.plain)) < 100);

    // The check mark stands in the margin of its item only.
    const auto checkColumn = [&](QAction *action) {
        // A square as wide as the item is high, at its left end: the part where the mark is drawn,
        // without the caption.
        const QRect item = menu.actionGeometry(action);
        return QRect(item.left(), item.top(), item.height(), item.height());
    };
    QVERIFY(darkest(image, checkColumn(items.edit)) < 200);
    // The margin itself may be as dark as 238, so 235 means that nothing is drawn on it.
    QVERIFY(darkest(image, checkColumn(items.tags)) >= 235);
}

void tst_Common::firstOpeningCentred()
{
    QWidget window;
    window.setObjectName(QStringLiteral("frmTags"));
    // Sizes are given in twips, 1440 to the inch. At 96 dots per inch, 6000 by 4000 twips are 400
    // by 267 pixels.
    window.setFixedSize(twips::toPixels(6000), twips::toPixels(4000));
    // Nothing is stored for this window yet, so it must be centred and its position written to the
    // settings at once.
    restorePosition(&window, m_fixture->settings);

    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // Measured against the whole screen, including the room that panels take. One pixel of
    // difference is allowed, as half of an odd remainder has to be rounded.
    QVERIFY(qAbs(window.y() - (screen.height() - window.height()) / 2.0) <= 1);
    QVERIFY(qAbs(window.x() - (screen.width() - window.width()) / 2.0) <= 1);

    // The stored text must be a plain decimal with a point, without a sign, an exponent or a comma
    // from the user's locale.
    static const QRegularExpression decimal(QStringLiteral(R"(^\d+(\.\d+)?$)"));
    const QString top = storedSetting(*m_fixture, QStringLiteral("frmTags"), QStringLiteral("Top"));
    const QString left = storedSetting(*m_fixture, QStringLiteral("frmTags"), QStringLiteral("Left"));
    QVERIFY2(decimal.match(top).hasMatch(), qPrintable(top));
    QVERIFY2(decimal.match(left).hasMatch(), qPrintable(left));
    // Converted back, the stored twips must give the very pixel where the window stands, or it
    // would drift from one opening to the next.
    QCOMPARE(twips::toPixels(leadingNumber(top)), window.y());
    QCOMPARE(twips::toPixels(leadingNumber(left)), window.x());
}

void tst_Common::storedPosition_data()
{
    QTest::addColumn<QString>("top");
    QTest::addColumn<QString>("left");
    QTest::addColumn<double>("expectedTop");
    QTest::addColumn<double>("expectedLeft");
    QTest::newRow("numbers") << "2370" << "4680" << 2370.0 << 4680.0;
    QTest::newRow("fraction") << "1234.5" << "15" << 1234.5 << 15.0;
    // The number at the start counts and the text after it is ignored, so "4680 twips" is read as
    // 4680.
    QTest::newRow("number then text") << "2370abc" << "4680 twips" << 2370.0 << 4680.0;
    // Text that does not begin with a number counts as 0, which puts the window in the top left
    // corner.
    QTest::newRow("no number") << "abc" << "x1" << 0.0 << 0.0;
    // A position outside the screen is taken as it is and not pulled back.
    QTest::newRow("off the screen") << "99999" << "-3000" << 99999.0 << -3000.0;
}

void tst_Common::storedPosition()
{
    QFETCH(QString, top);
    QFETCH(QString, left);
    QFETCH(double, expectedTop);
    QFETCH(double, expectedLeft);
    // Stored before the restore and under the name that the window gets below, since the object
    // name is the key to its settings.
    m_fixture->settings.setWindowSetting(QStringLiteral("frmScanNew"), QStringLiteral("Top"), top);
    m_fixture->settings.setWindowSetting(QStringLiteral("frmScanNew"), QStringLiteral("Left"), left);
    QWidget window;
    window.setObjectName(QStringLiteral("frmScanNew"));
    window.resize(300, 200);
    restorePosition(&window, m_fixture->settings);
    // QPoint takes the horizontal value first, so Left comes before Top here.
    QCOMPARE(window.pos(), QPoint(twips::toPixels(expectedLeft), twips::toPixels(expectedTop)));
    // Restoring only reads: even a text such as "abc" stays in the settings as it was.
    QCOMPARE(storedSetting(*m_fixture, QStringLiteral("frmScanNew"), QStringLiteral("Top")), top);
    QCOMPARE(storedSetting(*m_fixture, QStringLiteral("frmScanNew"), QStringLiteral("Left")), left);
}

void tst_Common::positionRoundTrip()
{
    QWidget moved;
    moved.setObjectName(QStringLiteral("frmTags"));
    moved.resize(300, 200);
    moved.move(123, 45);
    storePosition(&moved, m_fixture->settings);
    // At 96 dots per inch a pixel is 15 twips, so the top of 45 is stored as 675 and the left of
    // 123 as 1845.
    QCOMPARE(leadingNumber(storedSetting(*m_fixture, QStringLiteral("frmTags"), QStringLiteral("Top"))),
             twips::fromPixels(45));
    QCOMPARE(leadingNumber(storedSetting(*m_fixture, QStringLiteral("frmTags"), QStringLiteral("Left"))),
             twips::fromPixels(123));

    // A second widget with the same object name stands for the window's next opening.
    QWidget reopened;
    reopened.setObjectName(QStringLiteral("frmTags"));
    reopened.resize(300, 200);
    restorePosition(&reopened, m_fixture->settings);
    QCOMPARE(reopened.pos(), QPoint(123, 45));
}

void tst_Common::twipsConversion_data()
{
    QTest::addColumn<double>("inches");
    QTest::newRow("none") << 0.0;
    QTest::newRow("one inch") << 1.0;
    QTest::newRow("half an inch") << 0.5;
    // 9585 twips are 6.65625 inches, which makes 639 pixels at 96 dots per inch.
    QTest::newRow("a window's width") << 9585.0 / 1440;
}

void tst_Common::twipsConversion()
{
    QFETCH(double, inches);
    // Taken from the screen in use, so the expected values hold at other resolutions than 96 too.
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInch();
    const int pixels = qRound(inches * dpi);
    QCOMPARE(twips::toPixels(inches * 1440), pixels);
    // Whole pixels are rounded on the way in, but twips are not on the way back, so they may have
    // a fraction.
    QCOMPARE(twips::fromPixels(pixels), pixels * 1440 / dpi);

    QWidget widget;
    // The arguments are left, top, width and height. Top and height are given different values,
    // one inch and half an inch, so that swapping the two would show.
    twips::place(&widget, inches * 1440, 1440, inches * 1440, 720);
    QCOMPARE(widget.geometry(), QRect(pixels, qRound(dpi), pixels, qRound(dpi / 2)));
}

// A plain QDateTimeEdit can use Tab to step from one part of the date to the next. The rows start
// at a part from which there may be others to step to, and the focus must leave the field all the
// same.
void tst_Common::dateField_tabLeavesTheField_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QDateTimeEdit::Section>("section");
    QTest::addColumn<QString>("reached");
    QTest::newRow("Tab from the month") << Qt::KeyboardModifiers(Qt::NoModifier) << QDateTimeEdit::MonthSection
                                        << QStringLiteral("after");
    QTest::newRow("Shift+Tab from the year") << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                             << QDateTimeEdit::YearSection << QStringLiteral("before");
}

void tst_Common::dateField_tabLeavesTheField()
{
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QDateTimeEdit::Section, section);
    QFETCH(QString, reached);
    QDialog dialog;
    auto *layout = new QHBoxLayout(&dialog);
    // Tab order follows the order in which the widgets are made, so the date field is created
    // between the two line edits.
    auto *before = new QLineEdit(&dialog);
    before->setObjectName(QStringLiteral("before"));
    auto *date = new DateField(&dialog);
    date->setDate(QDate(2026, 6, 18));
    auto *after = new QLineEdit(&dialog);
    after->setObjectName(QStringLiteral("after"));
    layout->addWidget(before);
    layout->addWidget(date);
    layout->addWidget(after);
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    date->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), date);
    // Set once the field has the focus, because gaining the focus may choose a section by itself.
    date->setCurrentSection(section);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
    QCOMPARE(QApplication::focusWidget()->objectName(), reached);
    // Passing through the field must not alter the date.
    QCOMPARE(date->date(), QDate(2026, 6, 18));
}

void tst_Common::dateField_followsTheLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("shown");
    // The same eight digits give different dates: with the month first they mean 2 January 2027,
    // with the day first 1 February 2027.
    QTest::addColumn<QDate>("typed"); // "01022027" typed from the first part on
    QTest::newRow("en_US") << "en_US" << "06/18/2026" << QDate(2027, 1, 2);
    QTest::newRow("de_DE") << "de_DE" << "18.06.2026" << QDate(2027, 2, 1);
    QTest::newRow("en_GB") << "en_GB" << "18/06/2026" << QDate(2027, 2, 1);
}

void tst_Common::dateField_followsTheLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, shown);
    QFETCH(QDate, typed);
    // Set before the field is created, so the field is built under the row's locale. The default
    // holds for the whole process.
    QLocale::setDefault(QLocale(locale));
    QDialog dialog;
    auto *layout = new QHBoxLayout(&dialog);
    auto *date = new DateField(&dialog);
    date->setDate(QDate(2026, 6, 18));
    layout->addWidget(date);
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    date->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), date);
    QCOMPARE(date->text(), shown);
    // Dates shown as text elsewhere must have the same form as in the field.
    QCOMPARE(shownDate(QDate(2026, 6, 18)), shown);

    // Section 0 is the first in the order displayed, be it day or month. With it selected, the
    // digits replace what is there and run on into the next parts without separators.
    date->setSelectedSection(date->sectionAt(0));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("01022027"));
    QCOMPARE(date->date(), typed);
}

void tst_Common::fixedDialog_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("wordWrap");
    QTest::addColumn<bool>("wider");
    QTest::addColumn<bool>("taller");
    QTest::newRow("content fits the design") << QStringLiteral("OK") << false << false << false;
    // A single word of 400 letters has no place to break, so the dialog can only grow in width.
    QTest::newRow("content wider than the design") << QString(400, QLatin1Char('W')) << false << true << false;
    // Wrapped text takes the designed width and needs more lines than the designed height can
    // hold.
    QTest::newRow("wrapped text taller than the design")
        << QStringList(300, QStringLiteral("word")).join(QLatin1Char(' ')) << true << false << true;
}

void tst_Common::fixedDialog()
{
    QFETCH(QString, caption);
    QFETCH(bool, wordWrap);
    QFETCH(bool, wider);
    QFETCH(bool, taller);
    QDialog dialog;
    // Sets the name, title and design size before there is any content. fitDialog must come after
    // the layout is filled, as it has to allow for what the content needs.
    fixDialog(&dialog, QStringLiteral("frmTags"), QStringLiteral("Tag Maintenance"), 5370, 3495);
    auto *layout = new QVBoxLayout(&dialog);
    auto *label = new QLabel(caption, &dialog);
    label->setWordWrap(wordWrap);
    layout->addWidget(label);
    fitDialog(&dialog);
    dialog.show();

    QCOMPARE(dialog.objectName(), QStringLiteral("frmTags"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Tag Maintenance"));
    // At 96 dots per inch the design of 5370 by 3495 twips is 358 by 233 pixels. It is the least
    // size: content may enlarge the dialog, but less content does not shrink it.
    const QSize designed(twips::toPixels(5370), twips::toPixels(3495));
    QCOMPARE(dialog.width() > designed.width(), wider);
    QCOMPARE(dialog.height() > designed.height(), taller);
    QVERIFY(dialog.width() >= designed.width());
    QVERIFY(dialog.height() >= designed.height());
    // The text must not be cut off at the side nor, when it wraps, at the bottom.
    QVERIFY(label->width() >= label->minimumSizeHint().width());
    if (wordWrap)
        QVERIFY(label->height() >= label->heightForWidth(label->width()));
    // Equal limits mean that the user cannot resize the dialog.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    const Qt::WindowFlags flags = dialog.windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint)));
}

void tst_Common::gradientPanelShadesDown_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::newRow("light") << test::lightPalette();
    QTest::newRow("dark") << test::darkPalette();
}

void tst_Common::gradientPanelShadesDown()
{
    QFETCH(QPalette, palette);
    // Put in place before the panel is made, so that the panel takes its colours from the row's
    // palette; it has to stay in scope for the whole test.
    const test::ApplicationPalette theme(palette);
    QWidget parent;
    QFrame *panel = gradientPanel(&parent);
    QCOMPARE(panel->parent(), &parent);
    panel->resize(40, 100);

    const QImage image = panel->grab().toImage();

    const QColor window = palette.color(QPalette::Window);
    const QColor top = image.pixelColor(20, 0);
    const QColor bottom = image.pixelColor(20, image.height() - 1);
    // The shades come from the palette's window colour, a little lighter at the top and a little
    // darker at the bottom. The wider tolerance of 6 leaves room for rounding, as the outermost
    // pixels lie slightly inside the gradient.
    QVERIFY(near(top, mixColours(window, Qt::white, 0.1), 6));
    QVERIFY(near(bottom, mixColours(window, Qt::black, 0.08), 6));
    QVERIFY(top.lightnessF() > bottom.lightnessF());
    const QColor text = panel->palette().color(QPalette::WindowText);
    QCOMPARE(text, palette.color(QPalette::WindowText));
    // Checked at both ends, because text may stand anywhere on the panel. Light text has its
    // weakest contrast at the top, dark text at the bottom.
    QVERIFY(test::contrastRatio(text, top) >= 4.5);
    QVERIFY(test::contrastRatio(text, bottom) >= 4.5);
}

void tst_Common::removeCrossIsRed()
{
    const QImage cross = removePixmap().toImage();
    QCOMPARE(cross.size(), QSize(16, 16));
    // The two strokes meet in the middle, so this pixel must be clearly red. The one halfway down
    // the left edge lies between the arms and must be fully transparent.
    const QColor centre = cross.pixelColor(8, 8);
    QVERIFY(centre.red() > 150 && centre.green() < 60 && centre.blue() < 60);
    QCOMPARE(cross.pixelColor(0, 8).alpha(), 0);
    QVERIFY(!addIcon().isNull());
}

void tst_Common::pickerListsTags()
{
    TagPicker picker;
    QVERIFY(picker.isEditable());
    QCOMPARE(picker.insertPolicy(), QComboBox::NoInsert);
    QCOMPARE(picker.lineEdit()->placeholderText(), QStringLiteral("Enter or Select"));
    QCOMPARE(picker.completer()->caseSensitivity(), Qt::CaseInsensitive);
    // A first list and a half-typed text are set so that the second setTags has something to clear
    // away.
    picker.setTags({Tag{1, QStringLiteral("Old")}});
    picker.setEditText(QStringLiteral("half typed"));

    picker.setTags({Tag{7, QStringLiteral("Bills")}, Tag{9, QStringLiteral("Taxes")}});

    QCOMPARE(picker.count(), 2);
    QCOMPARE(picker.itemText(1), QStringLiteral("Taxes"));
    // Each entry carries the id of its tag, so a tag can be found by id and not just by its place
    // in the list.
    QCOMPARE(picker.itemData(1).toInt(), 9);
    QCOMPARE(picker.findData(7), 0);
    // No tag is selected by itself after filling. A combo box left to its own ways would show the
    // first entry.
    QCOMPARE(picker.currentIndex(), -1);
    QCOMPARE(picker.currentText(), QString());
}

// Return and the keypad's Enter are different keys in Qt and are therefore tried separately.
enum class AddWay { Return, KeypadEnter, Button };

void tst_Common::pickerAsksToAdd_data()
{
    QTest::addColumn<AddWay>("way");
    QTest::addColumn<QString>("typed");
    // The index of an entry picked from the list, or -1 for none. Rows with an index type nothing;
    // index 1 is "Taxes".
    QTest::addColumn<int>("picked");
    QTest::addColumn<QString>("text");

    const QString medical = QStringLiteral("Medical");
    const QString taxes = QStringLiteral("Taxes");
    QTest::newRow("Return, typed") << AddWay::Return << medical << -1 << medical;
    QTest::newRow("keypad Enter, typed") << AddWay::KeypadEnter << medical << -1 << medical;
    // The case-blind type-ahead completes "ta" to the listed tag's name in the letters typed (the
    // archive finds tags case-blind); the completer hands that Enter to the line edit past the
    // combo box.
    const QString completed = QStringLiteral("taxes");
    QTest::newRow("Return, completed") << AddWay::Return << QStringLiteral("ta") << -1 << completed;
    QTest::newRow("keypad Enter, completed") << AddWay::KeypadEnter << QStringLiteral("ta") << -1 << completed;
    QTest::newRow("+ click, typed") << AddWay::Button << medical << -1 << medical;
    QTest::newRow("Return, picked") << AddWay::Return << QString() << 1 << taxes;
    QTest::newRow("keypad Enter, picked") << AddWay::KeypadEnter << QString() << 1 << taxes;
    QTest::newRow("+ click, picked") << AddWay::Button << QString() << 1 << taxes;
    // An empty field asks as well and hands over no text. Dealing with that is left to whoever
    // receives the signal.
    QTest::newRow("Return, empty") << AddWay::Return << QString() << -1 << QString();
    QTest::newRow("keypad Enter, empty") << AddWay::KeypadEnter << QString() << -1 << QString();
    QTest::newRow("+ click, empty") << AddWay::Button << QString() << -1 << QString();
}

// Inside a dialog with a default button, as the document dialog has: Enter asks for the tag and
// never presses that button.
void tst_Common::pickerAsksToAdd()
{
    QFETCH(AddWay, way);
    QFETCH(QString, typed);
    QFETCH(int, picked);
    QFETCH(QString, text);
    QDialog dialog;
    auto *picker = new TagPicker(&dialog);
    auto *add = new QToolButton(&dialog);
    auto *save = new QPushButton(QStringLiteral("Save"), &dialog);
    // A dialog presses its default button on an Enter that no widget has taken, so the picker has
    // to use the key up.
    save->setDefault(true);
    auto *row = new QHBoxLayout(&dialog);
    row->addWidget(picker);
    row->addWidget(add);
    row->addWidget(save);
    picker->setTags({Tag{7, QStringLiteral("Bills")}, Tag{9, QStringLiteral("Taxes")}});
    picker->setAddButton(add);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    picker->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), picker);
    if (picked >= 0)
        picker->setCurrentIndex(picked);
    QTest::keyClicks(QApplication::focusWidget(), typed);
    // Both spies start after the typing, so they count only what the deciding key or click sets
    // off.
    QSignalSpy asked(picker, &TagPicker::addRequested);
    QSignalSpy saved(save, &QPushButton::clicked);

    switch (way) {
    case AddWay::Return:
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        break;
    case AddWay::KeypadEnter:
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
        break;
    case AddWay::Button:
        QTest::mouseClick(add, Qt::LeftButton);
        break;
    }

    // Exactly once: the line edit and the combo box around it both have to do with Enter, and the
    // request must not go out twice.
    QCOMPARE(asked.size(), 1);
    const auto trigger = asked.first().first().value<TagPicker::Trigger>();
    QCOMPARE(trigger, way == AddWay::Button ? TagPicker::Trigger::Button : TagPicker::Trigger::Key);
    QCOMPARE(picker->currentText(), text);
    QCOMPARE(saved.size(), 0);
    QVERIFY(dialog.isVisible());
    // Rejected is also the value a dialog has before it ends. Together with the visible dialog it
    // shows that Enter did not accept it.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void tst_Common::questionWithCancel_keysAnswer_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Messages::Answer>("answer");
    // Enter gives "Yes" without any move of the focus, so that button must be the default one.
    QTest::newRow("Enter: Yes") << int(Qt::Key_Return) << Messages::Answer::Yes;
    QTest::newRow("N: No") << int(Qt::Key_N) << Messages::Answer::No;
    QTest::newRow("Escape: Cancel") << int(Qt::Key_Escape) << Messages::Answer::Cancel;
}

void tst_Common::questionWithCancel_keysAnswer()
{
    QFETCH(int, key);
    QFETCH(Messages::Answer, answer);
    BoxMessages messages;
    // show() blocks in an event loop of its own until the box is answered. The key must therefore
    // come from a timer that is set beforehand and fires inside that loop.
    bool pressed = false;
    // Pressed once the box is open and active, as a person would.
    QTimer::singleShot(0, this, [&] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box)
            return;
        if (QTest::qWaitForWindowActive(box)) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
            pressed = true;
        } else {
            // Closing the box lets show() return, so the test fails at the check of `pressed`
            // instead of hanging.
            box->close();
        }
    });
    const Messages::Answer given = messages.show(nullptr, Messages::Icon::Question, QStringLiteral("Filora"),
                                                 QStringLiteral("Make a document of each?"),
                                                 Messages::Buttons::YesNoCancel);
    QVERIFY(pressed);
    QCOMPARE(given, answer);
}

void tst_Common::passwordQuestion_hidesWhatIsTyped_data()
{
    QTest::addColumn<int>("key");
    // An empty optional means that the question was skipped, which is not the same as an empty
    // password.
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::newRow("Enter: the password") << int(Qt::Key_Return) << std::optional<QString>(QStringLiteral("Geheim 1"));
    QTest::newRow("Escape: skipped") << int(Qt::Key_Escape) << std::optional<QString>();
}

void tst_Common::passwordQuestion_hidesWhatIsTyped()
{
    QFETCH(int, key);
    QFETCH(std::optional<QString>, answer);
    BoxMessages messages;
    QString shownText;
    // This and the echo mode start with values that the test does not accept, so it cannot pass
    // unless the box was really looked at.
    Qt::TextFormat format = Qt::RichText;
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    bool typed = false;
    // Typed once the box is open and active, as a person would.
    QTimer::singleShot(0, this, [&] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box)
            return;
        if (!QTest::qWaitForWindowActive(box)) {
            box->close();
            return;
        }
        // The box must open with the cursor in the password field, so that typing can begin at
        // once. If anything else has the focus, the box is closed and `typed` stays false.
        auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        if (!line) {
            box->close();
            return;
        }
        echo = line->echoMode();
        // The label is found by a word of the message, since the box may hold other labels too.
        for (const QLabel *label : box->findChildren<QLabel *>()) {
            if (label->text().contains(QLatin1String("locked"))) {
                shownText = label->text();
                format = label->textFormat();
            }
        }
        QTest::keyClicks(line, QStringLiteral("Geheim 1"));
        // The text is typed in both rows, so Escape must discard it and not hand it over.
        QTest::keyClick(line, Qt::Key(key));
        typed = true;
    });
    const std::optional<QString> given = messages.askPassword(
        nullptr, QStringLiteral("Filora"), QStringLiteral("\"<b>locked</b>.pdf\" is protected by a password."));
    QVERIFY(typed);
    QCOMPARE(echo, QLineEdit::Password);
    // A file's name is shown as it is, never read as markup.
    QCOMPARE(shownText, QStringLiteral("\"<b>locked</b>.pdf\" is protected by a password."));
    // Comparing the text alone would not be enough: a label returns its markup unchanged even when
    // it draws it in bold.
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(given, answer);
}

QTEST_MAIN(tst_Common)
#include "tst_common.moc"
