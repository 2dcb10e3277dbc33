// The windows under the desktop's own theme, on a real X server with Qt's GTK platform theme:
// the palette follows the desktop (GTK_THEME, light or dark), and the main texts of the main
// window, the document dialog and the tag window, grabbed from the screen, stay readable.
// Run by onXvfb.sh with QT_QPA_PLATFORM=xcb, QT_QPA_PLATFORMTHEME=gtk3 and GTK_THEME set.
#include "app/ReadableLinks.h"
#include "archive/Archive.h"
#include "scanner/SaneScanner.h"
#include "support/Contrast.h"
#include "support/Fixture.h"
#include "support/SamplePdf.h"
#include "ui/document/DocumentDialog.h"
#include "ui/main/MainWindow.h"
#include "ui/main/TitledFrame.h"
#include "ui/tags/TagsDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QRadioButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <cstdio>
#include <memory>

using namespace filora;
using test::Fixture;

namespace {

bool desktopIsDark()
{
    return qEnvironmentVariable("GTK_THEME").endsWith(QLatin1String(":dark"));
}

// Where a control shows its main text, in its own coordinates; empty for a control without one.
QRect textArea(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text().isEmpty() ? QRect() : label->contentsRect();
    if (const auto *box = qobject_cast<const QCheckBox *>(widget)) {
        QStyleOptionButton option;
        option.initFrom(box);
        return box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
    }
    if (const auto *radio = qobject_cast<const QRadioButton *>(widget)) {
        QStyleOptionButton option;
        option.initFrom(radio);
        return radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
    }
    if (const auto *frame = qobject_cast<const TitledFrame *>(widget)) {
        // The frame paints its bold title itself, on its shaded title bar.
        QFont bold = frame->font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        return QRect(4, 2, metrics.horizontalAdvance(frame->title()) + 4, metrics.height() - 2);
    }
    if (const auto *group = qobject_cast<const QGroupBox *>(widget)) {
        if (group->title().isEmpty())
            return {};
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.subControls = QStyle::SC_GroupBoxLabel;
        return group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
    }
    if (const auto *tool = qobject_cast<const QToolButton *>(widget)) {
        if (tool->toolButtonStyle() != Qt::ToolButtonTextBesideIcon || !qobject_cast<QToolBar *>(tool->parent()))
            return {};
        return tool->rect().adjusted(tool->iconSize().width() + 6, 3, -3, -3);
    }
    return {};
}

} // namespace

class TestDesktopTheme : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void palette_followsTheDesktop();
    void windows_textsReadable_data();
    void windows_textsReadable();

private:
    QTemporaryDir m_saneConfig;
    std::unique_ptr<ReadableLinks> m_readableLinks;
    std::unique_ptr<Fixture> m_fixture;
};

void TestDesktopTheme::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // A desktop without scanners: the document dialog's discovery finds no backend to ask.
    QVERIFY(m_saneConfig.isValid());
    qputenv("SANE_CONFIG_DIR", QFile::encodeName(m_saneConfig.path()));
    // What the program's start-up makes of the desktop's palette.
    m_readableLinks = std::make_unique<ReadableLinks>();
}

void TestDesktopTheme::init()
{
    m_fixture = std::make_unique<Fixture>();
    Archive &archive = m_fixture->makeDataFolder();
    for (const char *name : {"Bills", "House"}) {
        if (!archive.addTag(QString::fromLatin1(name)))
            qFatal("cannot add the tag %s", name);
    }
}

void TestDesktopTheme::cleanup()
{
    m_fixture.reset();
}

void TestDesktopTheme::palette_followsTheDesktop()
{
    const QPalette palette = QApplication::palette();
    const QColor window = palette.color(QPalette::Window);
    const QColor text = palette.color(QPalette::WindowText);
    QCOMPARE(window.lightness() < 128, desktopIsDark());
    QCOMPARE(text.lightness() > window.lightness(), desktopIsDark());
    QCOMPARE(palette.color(QPalette::Base).lightness() < 128, desktopIsDark());
}

void TestDesktopTheme::windows_textsReadable_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("main window") << QStringLiteral("main");
    QTest::newRow("main window, a page in the preview") << QStringLiteral("preview");
    QTest::newRow("document dialog") << QStringLiteral("document");
    QTest::newRow("tag window") << QStringLiteral("tags");
}

void TestDesktopTheme::windows_textsReadable()
{
    QFETCH(QString, window);
    Fixture &f = *m_fixture;
    SaneScanner scanner;
    std::unique_ptr<QWidget> shown;
    if (window == QLatin1String("main") || window == QLatin1String("preview")) {
        shown = std::make_unique<MainWindow>(f.archive(), f.settings, f.seams());
        shown->resize(1024, 768);
    } else if (window == QLatin1String("document")) {
        shown = std::make_unique<DocumentDialog>(f.archive(), f.settings, f.seams(), scanner, f.ownFolder(),
                                                 DocumentRequest{}, nullptr);
    } else {
        shown = std::make_unique<TagsDialog>(f.archive(), f.settings, f.seams());
    }
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
    if (window == QLatin1String("preview")) {
        // A document clicked in the results: its page and page count in the preview pane.
        const QString pdf = f.root() + QStringLiteral("/scan.pdf");
        test::writeSamplePdf(pdf, 2);
        const Tag bills = *f.archive().findOrAddTag(QStringLiteral("Bills"));
        QVERIFY(f.archive().fileDocument(DocumentDraft{QDate::currentDate(), QStringLiteral("Gas"), {bills.id}, pdf}));
        auto *all = shown->findChild<QCheckBox *>(QStringLiteral("allDates"));
        QTest::mouseClick(all, Qt::LeftButton, {}, QPoint(4, all->height() / 2));
        auto *picker = shown->findChild<QComboBox *>(QStringLiteral("tagPicker"));
        picker->setEditText(QStringLiteral("Bills"));
        QTest::mouseClick(shown->findChild<QToolButton *>(QStringLiteral("addTagButton")), Qt::LeftButton);
        auto *results = shown->findChild<QTableView *>(QStringLiteral("resultsView"));
        QTRY_COMPARE(results->model()->rowCount(), 1);
        QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, results->visualRect(results->model()->index(0, 1)).center());
        auto *pageCount = shown->findChild<QLabel *>(QStringLiteral("previewPageCount"));
        QTRY_COMPARE_WITH_TIMEOUT(pageCount->text(), QStringLiteral("2 pages"), 20000);
    }
    // Painted and sent to the server now, so that the screen shows it when grabbed.
    shown->repaint();
    const QImage screen = shown->screen()->grabWindow(shown->winId()).toImage();
    QCOMPARE(screen.size(), shown->size());

    int checked = 0;
    QStringList unreadable;
    const QList<QWidget *> controls = shown->findChildren<QWidget *>();
    for (const QWidget *control : controls) {
        const QRect area = textArea(control);
        if (area.isEmpty() || !control->isVisible() || !control->isEnabled())
            continue;
        ++checked;
        const double contrast = test::textContrast(screen, shown.get(), control, area);
        if (contrast < 4.5)
            unreadable << QStringLiteral("%1 (%2): contrast %3")
                              .arg(control->objectName(), QLatin1String(control->metaObject()->className()))
                              .arg(contrast, 0, 'f', 2);
    }
    QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(QLatin1Char('\n'))));
    QVERIFY(checked >= 3);
}

// The GTK platform theme must be there: without it the test would only see Qt's own palette.
int main(int argc, char **argv)
{
    const QString plugin =
        QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platformthemes/libqgtk3.so");
    if (!QFileInfo::exists(plugin)) {
        std::printf("skipped: Qt's GTK platform theme (%s) is not installed\n", qPrintable(plugin));
        return 77;
    }
    QApplication app(argc, argv);
    TestDesktopTheme test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktoptheme.moc"
