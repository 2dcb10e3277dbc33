#include "core/DateNumber.h"
#include "core/Failure.h"
#include "store/Database.h"
#include "store/Recordset.h"
#include "store/Utilities.h"
#include "support/Fixture.h"
#include "ui/common/DialogLook.h"
#include "ui/common/PopupMenu.h"
#include "ui/common/Program.h"
#include "ui/common/Shell.h"
#include "ui/common/StoredFiles.h"
#include "ui/common/Twips.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <optional>

using namespace filora;

namespace {

struct Item
{
    int kind;
    QString caption;
    QString key;
    bool enabled;
};

void build(PopupMenu &menu, int capacity, const QList<Item> &items, const QString &colour = QStringLiteral("Grey"))
{
    program().menu_capacity = capacity;
    p_popMenu(menu);
    for (const Item &item : items)
        add_pop_menu(menu, item.kind, 1, item.caption, item.key, item.enabled, colour);
}

const QList<Item> maintenanceMenu{
    {0, QStringLiteral("When double clicking on a file..."), QStringLiteral("mnuAddFile"), false},
    {0, QStringLiteral(" -> Edit Scan"), QStringLiteral("mnuDoubleClickEdit"), true},
    {0, QStringLiteral(" -> Open PDF"), QStringLiteral("mnuDoubleClickOpen"), true},
    {0, QStringLiteral(" -> Locate PDF"), QStringLiteral("mnuDoubleClickLocate"), true},
    {1, {}, {}, true},
    {0, QStringLiteral("Tag Maintenance"), QStringLiteral("mnuTags"), true},
    {1, {}, {}, true},
    {0, QStringLiteral("Data Location"), QStringLiteral("mnuData"), true},
};

const QList<Item> helpMenu{
    {0, QStringLiteral("Online Help"), QStringLiteral("mnuHelp"), true},
    {0, QStringLiteral("Get Support"), QStringLiteral("mnuSupport"), true},
    {1, {}, {}, true},
    {0, QStringLiteral("About Filora"), QStringLiteral("mnuAbout"), true},
};

bool near(const QColor &actual, const QColor &expected, int tolerance = 3)
{
    return qAbs(actual.red() - expected.red()) <= tolerance && qAbs(actual.green() - expected.green()) <= tolerance
        && qAbs(actual.blue() - expected.blue()) <= tolerance;
}

// The darkest channel value among the pixels of one item's row.
int darkest(const QImage &image, const QRect &rect)
{
    int lowest = 255;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            lowest = qMin(lowest, qMin(c.red(), qMin(c.green(), c.blue())));
        }
    return lowest;
}

QString storedSetting(const QString &name)
{
    return program().prefs.root().childText(name);
}

} // namespace

class tst_Common : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_fixture.emplace(); }
    void cleanup() { m_fixture.reset(); }

    void menuNumbering_data();
    void menuNumbering();
    void secondMenuReplacesKeys();
    void capacityLimitsItems();
    void disabledGreyAndCheckedItems();
    void keyboardChoosesItem();
    void menuLook();

    void specialFolder();
    void unknownSpecialFolderFails();

    void firstOpeningCentred();
    void storedPosition_data();
    void storedPosition();
    void positionRoundTrip();

    void twipsConversion_data();
    void twipsConversion();

    void storedPdfPath_data();
    void storedPdfPath();
    void ensureFolder_data();
    void ensureFolder();

    void fixedDialog();
    void gradientPanelShadesDown();
    void removeCrossIsRed();

    void addTagStoresUnderNewLinks();
    void addTagFailureIsReported();

private:
    std::optional<test::Fixture> m_fixture;
};

void tst_Common::menuNumbering_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("kind");
    QTest::newRow("heading") << 1 << "mnuAddFile" << "disabled";
    QTest::newRow("first item") << 2 << "mnuDoubleClickEdit" << "item";
    QTest::newRow("last of three") << 4 << "mnuDoubleClickLocate" << "item";
    QTest::newRow("separator counted") << 5 << "" << "separator";
    QTest::newRow("after first separator") << 6 << "mnuTags" << "item";
    QTest::newRow("second separator") << 7 << "" << "separator";
    QTest::newRow("last item") << 8 << "mnuData" << "item";
    QTest::newRow("element 0") << 0 << "" << "none";
    QTest::newRow("beyond the items") << 9 << "" << "none";
}

void tst_Common::menuNumbering()
{
    QFETCH(int, number);
    QFETCH(QString, key);
    QFETCH(QString, kind);
    PopupMenu menu(nullptr);
    build(menu, 20, maintenanceMenu);
    QCOMPARE(program().menu_keys.size(), 21);
    QCOMPARE(menuKey(number), key);

    QAction *action = menu.item(number);
    QCOMPARE(action == nullptr, kind == QLatin1String("none"));
    if (!action)
        return;
    QCOMPARE(action->isSeparator(), kind == QLatin1String("separator"));
    if (action->isSeparator())
        return;
    QSignalSpy clicked(&menu, &PopupMenu::itemClicked);
    action->trigger();
    if (kind == QLatin1String("disabled")) {
        QCOMPARE(clicked.size(), 0);
    } else {
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(clicked.at(0).at(0).toInt(), number);
    }
}

void tst_Common::secondMenuReplacesKeys()
{
    PopupMenu first(nullptr);
    build(first, 20, maintenanceMenu);
    PopupMenu second(nullptr);
    build(second, 10, helpMenu);
    QCOMPARE(program().menu_keys.size(), 11);
    QCOMPARE(menuKey(6), QString());
    QCOMPARE(menuKey(4), QStringLiteral("mnuAbout"));

    // Rebuilding the same menu starts it empty.
    build(second, 10, helpMenu);
    QCOMPARE(second.itemCount(), 4);
}

void tst_Common::capacityLimitsItems()
{
    PopupMenu menu(nullptr);
    program().menu_capacity = 20;
    p_popMenu(menu);
    for (int n = 1; n <= 20; ++n)
        add_pop_menu(menu, 0, 1, QStringLiteral("Item %1").arg(n), QStringLiteral("mnu%1").arg(n), true, {});
    QCOMPARE(menuKey(20), QStringLiteral("mnu20"));
    QVERIFY(m_fixture->sink.reports.isEmpty());

    try {
        add_pop_menu(menu, 0, 1, QStringLiteral("Item 21"), QStringLiteral("mnu21"), true, {});
        QFAIL("the 21st item was taken");
    } catch (const Failure &f) {
        QCOMPARE(f.number(), Failure::passedOnNumber);
    }
    QCOMPARE(m_fixture->sink.reports.size(), 1);
    const QString report = m_fixture->sink.reports.first();
    QVERIFY2(report.contains(QStringLiteral("Module: Utilities\r\nProcedure: add_pop_menu\r\n")), qPrintable(report));
    QVERIFY2(report.endsWith(QStringLiteral(" (9)")), qPrintable(report));
    QCOMPARE(menu.itemCount(), 20);
}

void tst_Common::disabledGreyAndCheckedItems()
{
    PopupMenu menu(nullptr);
    build(menu, 20, maintenanceMenu);
    add_pop_menu(menu, 0, 1, QStringLiteral("Plain"), QStringLiteral("mnuPlain"), true, {});

    QVERIFY(!menu.item(1)->isEnabled());
    QVERIFY(menu.item(2)->isEnabled());
    QCOMPARE(menu.itemColour(2), QColor(128, 128, 128));
    QVERIFY(!menu.itemColour(9).isValid());

    menu.setItemChecked(3, true);
    menu.setItemChecked(4, false);
    QVERIFY(menu.item(3)->isCheckable() && menu.item(3)->isChecked());
    QVERIFY(!menu.item(4)->isChecked());
    QVERIFY(!menu.item(2)->isCheckable());
}

void tst_Common::keyboardChoosesItem()
{
    PopupMenu menu(nullptr);
    build(menu, 10, helpMenu);
    QSignalSpy clicked(&menu, &PopupMenu::itemClicked);
    menu.popup(QPoint(10, 10));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    // Down three times passes over the separator to "About Filora".
    QTest::keyClick(&menu, Qt::Key_Down);
    QTest::keyClick(&menu, Qt::Key_Down);
    QTest::keyClick(&menu, Qt::Key_Down);
    QTest::keyClick(&menu, Qt::Key_Return);
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(menuKey(clicked.at(0).at(0).toInt()), QStringLiteral("mnuAbout"));
}

void tst_Common::menuLook()
{
    PopupMenu menu(nullptr);
    build(menu, 20, maintenanceMenu);
    add_pop_menu(menu, 0, 1, QStringLiteral("Plain Item"), QStringLiteral("mnuPlain"), true, {});
    menu.popup(QPoint(10, 10));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    menu.setItemChecked(3, true);
    menu.setActiveAction(menu.item(2));
    const QImage image = menu.grab().toImage();

    const QRect selected = menu.actionGeometry(menu.item(2));
    const int middle = selected.center().y();
    QVERIFY(near(image.pixelColor(selected.right() - 4, middle), QColor(255, 238, 194)));
    QVERIFY(near(image.pixelColor(selected.left() + 1, middle), QColor(0, 0, 128)));

    const QRect plain = menu.actionGeometry(menu.item(6));
    QVERIFY(near(image.pixelColor(plain.right() - 4, plain.center().y()), Qt::white));
    const QColor margin = image.pixelColor(plain.left() + 2, plain.center().y());
    QVERIFY2(margin.red() >= 238 && margin.red() <= 251 && margin.red() == margin.blue(),
             qPrintable(margin.name()));

    // Grey text has no pixel darker than its grey; an item without a colour is drawn darker.
    QVERIFY(darkest(image, plain) >= 120);
    QVERIFY(darkest(image, menu.actionGeometry(menu.item(9))) < 100);

    // The check mark stands in the margin of its item only.
    const auto checkColumn = [&](int n) {
        const QRect item = menu.actionGeometry(menu.item(n));
        return QRect(item.left(), item.top(), item.height(), item.height());
    };
    QVERIFY(darkest(image, checkColumn(3)) < 200);
    QVERIFY(darkest(image, checkColumn(6)) >= 235);
}

void tst_Common::specialFolder()
{
    const QString home = QDir(m_fixture->root()).filePath(QStringLiteral("system data"));
    qputenv("XDG_DATA_HOME", (home + QLatin1Char('/')).toLocal8Bit());
    QCOMPARE(SpecialFolder(commonAppData), home);
    QVERIFY(m_fixture->sink.reports.isEmpty());
}

void tst_Common::unknownSpecialFolderFails()
{
    QVERIFY_THROWS_EXCEPTION(Failure, SpecialFolder(5));
    QCOMPARE(m_fixture->sink.reports.size(), 1);
    const QString report = m_fixture->sink.reports.first();
    QVERIFY2(report.contains(QStringLiteral("Module: Utilities\r\nProcedure: SpecialFolder\r\n")), qPrintable(report));
    QVERIFY2(report.endsWith(QStringLiteral("\r\n\r\nThe folder path could not be detected (513)")),
             qPrintable(report));
}

void tst_Common::firstOpeningCentred()
{
    QWidget window;
    window.setObjectName(QStringLiteral("frmTags"));
    window.setFixedSize(twips::toPixels(6000), twips::toPixels(4000));
    GetScreenPosition(&window, false);

    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    QVERIFY(qAbs(window.y() - (screen.height() - window.height()) / 2.0) <= 1);
    QVERIFY(qAbs(window.x() - (screen.width() - window.width()) / 2.0) <= 1);

    static const QRegularExpression decimal(QStringLiteral(R"(^\d+(\.\d+)?$)"));
    const QString top = storedSetting(QStringLiteral("frmTagsTop"));
    const QString left = storedSetting(QStringLiteral("frmTagsLeft"));
    QVERIFY2(decimal.match(top).hasMatch(), qPrintable(top));
    QVERIFY2(decimal.match(left).hasMatch(), qPrintable(left));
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
    QTest::newRow("number then text") << "2370abc" << "4680 twips" << 2370.0 << 4680.0;
    QTest::newRow("no number") << "abc" << "x1" << 0.0 << 0.0;
    QTest::newRow("off the screen") << "99999" << "-3000" << 99999.0 << -3000.0;
}

void tst_Common::storedPosition()
{
    QFETCH(QString, top);
    QFETCH(QString, left);
    QFETCH(double, expectedTop);
    QFETCH(double, expectedLeft);
    set_FormSettings(program().prefs, QStringLiteral("frmScanNew"), QStringLiteral("Top"), top);
    set_FormSettings(program().prefs, QStringLiteral("frmScanNew"), QStringLiteral("Left"), left);
    QWidget window;
    window.setObjectName(QStringLiteral("frmScanNew"));
    window.resize(300, 200);
    GetScreenPosition(&window, false);
    QCOMPARE(window.pos(), QPoint(twips::toPixels(expectedLeft), twips::toPixels(expectedTop)));
    QCOMPARE(storedSetting(QStringLiteral("frmScanNewTop")), top);
    QCOMPARE(storedSetting(QStringLiteral("frmScanNewLeft")), left);
}

void tst_Common::positionRoundTrip()
{
    QWidget moved;
    moved.setObjectName(QStringLiteral("frmTags"));
    moved.resize(300, 200);
    moved.move(123, 45);
    SetScreenPosition(&moved);
    QCOMPARE(leadingNumber(storedSetting(QStringLiteral("frmTagsTop"))), twips::fromPixels(45));
    QCOMPARE(leadingNumber(storedSetting(QStringLiteral("frmTagsLeft"))), twips::fromPixels(123));

    QWidget reopened;
    reopened.setObjectName(QStringLiteral("frmTags"));
    reopened.resize(300, 200);
    GetScreenPosition(&reopened, false);
    QCOMPARE(reopened.pos(), QPoint(123, 45));
}

void tst_Common::twipsConversion_data()
{
    QTest::addColumn<double>("inches");
    QTest::newRow("none") << 0.0;
    QTest::newRow("one inch") << 1.0;
    QTest::newRow("half an inch") << 0.5;
    QTest::newRow("a window's width") << 9585.0 / 1440;
}

void tst_Common::twipsConversion()
{
    QFETCH(double, inches);
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInch();
    const int pixels = qRound(inches * dpi);
    QCOMPARE(twips::toPixels(inches * 1440), pixels);
    QCOMPARE(twips::fromPixels(pixels), pixels * 1440 / dpi);

    QWidget widget;
    twips::place(&widget, inches * 1440, 1440, inches * 1440, 720);
    QCOMPARE(widget.geometry(), QRect(pixels, qRound(dpi), pixels, qRound(dpi / 2)));
}

void tst_Common::storedPdfPath_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("fname");
    QTest::addColumn<bool>("usable");
    QTest::newRow("plain names") << "0909" << "092309143005_7.pdf" << true;
    QTest::newRow("names with blanks and dots") << "09 09" << "a..b.pdf" << true;
    QTest::newRow("empty location") << "" << "a.pdf" << false;
    QTest::newRow("empty file name") << "0909" << "" << false;
    QTest::newRow("location .") << "." << "a.pdf" << false;
    QTest::newRow("location ..") << ".." << "db.mdb" << false;
    QTest::newRow("file name ..") << "0909" << ".." << false;
    QTest::newRow("slash") << "0909" << "../../db.mdb" << false;
    QTest::newRow("backslash") << "0909\\.." << "a.pdf" << false;
    QTest::newRow("NUL") << "0909" << QStringLiteral("a.pdf") + QChar(0) + QStringLiteral(".txt") << false;
}

void tst_Common::storedPdfPath()
{
    QFETCH(QString, location);
    QFETCH(QString, fname);
    QFETCH(bool, usable);
    const QString data = QDir(m_fixture->root()).filePath(QStringLiteral("data"));

    const std::optional<QString> path = filora::storedPdfPath(data, location, fname);

    QCOMPARE(path.has_value(), usable);
    if (usable)
        QCOMPARE(*path, data + QStringLiteral("/scanned_files/") + location + QLatin1Char('/') + fname);
}

void tst_Common::ensureFolder_data()
{
    QTest::addColumn<QString>("folder"); // below the test's root
    QTest::addColumn<QString>("fileInTheWay"); // a file made first, "" for none
    QTest::addColumn<int>("failure"); // 0 for none
    QTest::newRow("missing: made") << "scanned_files" << "" << 0;
    QTest::newRow("there: kept") << "." << "" << 0;
    QTest::newRow("parent missing") << "gone/0909" << "" << 76;
    QTest::newRow("parent is a file") << "scanned_files/0909" << "scanned_files" << 76;
    QTest::newRow("a file in its place") << "0909" << "0909" << 75;
}

void tst_Common::ensureFolder()
{
    QFETCH(QString, folder);
    QFETCH(QString, fileInTheWay);
    QFETCH(int, failure);
    const QDir root(m_fixture->root());
    const QString kept = root.filePath(QStringLiteral("kept.pdf"));
    QFile keptFile(kept);
    QVERIFY(keptFile.open(QIODevice::WriteOnly));
    keptFile.close();
    if (!fileInTheWay.isEmpty()) {
        QFile file(root.filePath(fileInTheWay));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QString path = root.filePath(folder);

    int raised = 0;
    try {
        filora::ensureFolder(path);
    } catch (const Failure &f) {
        raised = f.number();
    }

    QCOMPARE(raised, failure);
    QCOMPARE(QFileInfo(path).isDir(), failure == 0);
    QVERIFY(QFileInfo::exists(kept));
    QVERIFY(!QFileInfo::exists(root.filePath(QStringLiteral("gone"))));
}

void tst_Common::fixedDialog()
{
    QDialog dialog;
    fixDialog(&dialog, QStringLiteral("frmTags"), QStringLiteral("Tag Maintenance"), 5370, 3495);
    dialog.show();

    QCOMPARE(dialog.objectName(), QStringLiteral("frmTags"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Tag Maintenance"));
    QCOMPARE(dialog.size(), QSize(twips::toPixels(5370), twips::toPixels(3495)));
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    const Qt::WindowFlags flags = dialog.windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint)));
}

void tst_Common::gradientPanelShadesDown()
{
    QWidget parent;
    QFrame *panel = gradientPanel(&parent);
    QCOMPARE(panel->parent(), &parent);
    panel->resize(40, 100);

    const QImage image = panel->grab().toImage();

    QVERIFY(near(image.pixelColor(20, 0), Qt::white, 6));
    QVERIFY(near(image.pixelColor(20, image.height() - 1), QColor(0xe4, 0xe4, 0xe4), 6));
    QCOMPARE(panel->palette().color(QPalette::WindowText), QColor(Qt::black));
}

void tst_Common::removeCrossIsRed()
{
    const QImage cross = removePixmap().toImage();
    QCOMPARE(cross.size(), QSize(16, 16));
    const QColor centre = cross.pixelColor(8, 8);
    QVERIFY(centre.red() > 150 && centre.green() < 60 && centre.blue() < 60);
    QCOMPARE(cross.pixelColor(0, 8).alpha(), 0);
    QVERIFY(!addIcon().isNull());
}

void tst_Common::addTagStoresUnderNewLinks()
{
    m_fixture->makeDataFolder();
    Database &db = program().database();

    const qint32 bills = addTag(db, QStringLiteral("Bills"));
    const qint32 taxes = addTag(db, QStringLiteral("O'Brien & Taxes"));

    QVERIFY(bills > 0);
    QCOMPARE(taxes, bills + 1);
    QCOMPARE(getNewLink(db), taxes + 1); // the counter moved past both
    Recordset stored = db.openRecordset(sql::tagByLink, {taxes});
    QVERIFY(!stored.eof());
    QCOMPARE(stored.text(QStringLiteral("Description")), QStringLiteral("O'Brien & Taxes"));
    QVERIFY(m_fixture->sink.reports.isEmpty());
}

void tst_Common::addTagFailureIsReported()
{
    m_fixture->makeDataFolder();
    Database &db = program().database();
    db.execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON tags BEGIN SELECT RAISE(ABORT, 'refused'); END"),
               {});

    QVERIFY_THROWS_EXCEPTION(Failure, addTag(db, QStringLiteral("Bills")));

    QCOMPARE(m_fixture->sink.reports.size(), 1);
    QVERIFY2(m_fixture->sink.reports.first().contains(QStringLiteral("Module: Utilities\r\nProcedure: addTag\r\n")),
             qPrintable(m_fixture->sink.reports.first()));
    QVERIFY(db.openRecordset(sql::allTags).eof());
}

QTEST_MAIN(tst_Common)
#include "tst_common.moc"
