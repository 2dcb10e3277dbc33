// The main window's first frame: the filter kept from the last run is searched while the window
// goes onto the screen, so the results list's first paint already shows what was found, never an
// empty list before the rows. Runs offscreen and, through onXvfb.sh, on an X server of its own,
// where the first frame is grabbed from the screen.
#include "MainWindowTest.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <atomic>

using namespace filora;
using namespace filora::test;

namespace {

// Watches the results list from before the window shows: whether the window was on its way to
// the screen when the search's rows arrived, the rows at the list's first paint, and the screen
// right after it.
class FirstFrame : public QObject
{
public:
    FirstFrame(QWidget &window, QTableView &results)
        : m_window(window)
        , m_results(results)
    {
        results.viewport()->installEventFilter(this);
        connect(results.model(), &QAbstractItemModel::modelReset, this, [this] {
            m_shownAtSearch = m_window.isVisible() && m_window.windowHandle() && m_window.windowHandle()->isVisible();
        });
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && ++m_paints == 1) {
            m_rowsAtFirstPaint = m_results.model()->rowCount();
            // Once the paint is done and flushed to the screen.
            QTimer::singleShot(0, this,
                               [this] { m_frame = m_window.screen()->grabWindow(m_window.winId()).toImage(); });
        }
        return QObject::eventFilter(watched, event);
    }

    bool shownAtSearch() const { return m_shownAtSearch; }
    int rowsAtFirstPaint() const { return m_rowsAtFirstPaint; }
    const QImage &frame() const { return m_frame; }

private:
    QWidget &m_window;
    QTableView &m_results;
    bool m_shownAtSearch = false;
    int m_rowsAtFirstPaint = -1;
    int m_paints = 0;
    QImage m_frame;
};

// Whether a band of the list, in the grabbed window's pixels, holds anything but the list's base colour.
bool inked(const QImage &frame, const QRect &band, const QColor &base)
{
    for (int y = band.top(); y <= band.bottom(); ++y) {
        for (int x = band.left(); x <= band.right(); ++x) {
            const QColor pixel = frame.pixelColor(x, y);
            const int difference = std::abs(pixel.red() - base.red()) + std::abs(pixel.green() - base.green())
                + std::abs(pixel.blue() - base.blue());
            if (difference > 96)
                return true;
        }
    }
    return false;
}

std::atomic<bool> g_hashingStarted{false};

void noteHashing()
{
    g_hashingStarted = true;
}

std::atomic<bool> g_textReadingBegun{false};

void noteTextReading(qint32)
{
    g_textReadingBegun = true;
}

} // namespace

class TestFirstFrame : public QObject
{
    Q_OBJECT

private slots:
    void firstPaint_showsTheRestoredSearch_data();
    void firstPaint_showsTheRestoredSearch();
    void hashingWaitsForTheFirstFrame();
    void textIsReadOnceTheFirstFrameIsShown_data();
    void textIsReadOnceTheFirstFrameIsShown();
};

void TestFirstFrame::firstPaint_showsTheRestoredSearch_data()
{
    QTest::addColumn<bool>("allDates");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("rows found") << true << QStringList{QStringLiteral("Water bill"), QStringLiteral("Gas bill")};
    QTest::newRow("none found") << false << QStringList{};
}

void TestFirstFrame::firstPaint_showsTheRestoredSearch()
{
    QFETCH(bool, allDates);
    QFETCH(QStringList, found);
    Fixture fixture;
    fixture.makeDataFolder();
    const TagId bills = addTag(fixture.archive(), QStringLiteral("Bills"));
    fileDocument(fixture, QDate(2003, 5, 2), QStringLiteral("Water bill"), {bills});
    fileDocument(fixture, QDate(2004, 7, 9), QStringLiteral("Gas bill"), {bills});
    // Stored by a last run: the tag, over all dates or over a month without documents.
    SavedFilter filter;
    filter.allDates = allDates;
    filter.from = QDate(2010, 1, 1);
    filter.to = QDate(2010, 1, 31);
    filter.tags = {bills};
    fixture.settings.setFilter(filter, {bills});

    MainWindow window(fixture.archive(), fixture.settings, fixture.seams());
    auto *results = control<QTableView>(window, "resultsView");
    FirstFrame watch(window, *results);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(!watch.frame().isNull());

    QVERIFY(watch.shownAtSearch());
    QCOMPARE(watch.rowsAtFirstPaint(), found.size());
    QCOMPARE(resultTexts(window, 1), found);
    // The grabbed frame: a painted row for each document found, and nothing below them.
    const QImage frame = watch.frame();
    const qreal scale = frame.devicePixelRatio();
    const QColor base = results->palette().color(QPalette::Base);
    const int rowHeight = results->verticalHeader()->defaultSectionSize();
    const QPoint origin = results->viewport()->mapTo(&window, QPoint(0, 0));
    const int width = results->viewport()->width();
    for (int row = 0; row <= found.size(); ++row) {
        const QRect band(origin + QPoint(4, row * rowHeight + 2), QSize(width - 8, rowHeight - 4));
        const QRect pixels(band.topLeft() * scale, band.size() * scale);
        QCOMPARE(inked(frame, pixels, base), row < found.size());
    }
}

void TestFirstFrame::hashingWaitsForTheFirstFrame()
{
    Fixture fixture;
    fixture.makeDataFolder();
    g_hashingStarted = false;
    Archive::setHashingHook(noteHashing);
    const auto unhook = qScopeGuard([] { Archive::setHashingHook(nullptr); });
    MainWindow window(fixture.archive(), fixture.settings, fixture.seams());
    auto *results = control<QTableView>(window, "resultsView");
    FirstFrame watch(window, *results);
    window.show();
    // Reading every stored PDF beside the first paint would delay it.
    QVERIFY(!g_hashingStarted);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(!watch.frame().isNull());
    QTRY_VERIFY(g_hashingStarted);
}

void TestFirstFrame::textIsReadOnceTheFirstFrameIsShown_data()
{
    QTest::addColumn<QString>("languages");
    QTest::addColumn<bool>("read");
    QTest::newRow("English") << "eng" << true;
    QTest::newRow("a language not installed") << "xqz" << false;
}

void TestFirstFrame::textIsReadOnceTheFirstFrameIsShown()
{
    QFETCH(QString, languages);
    QFETCH(bool, read);
    Fixture fixture;
    fixture.makeDataFolder();
    const DocumentId id = fileDocument(fixture, QDate(2003, 5, 2), QStringLiteral("Water bill"),
                                       {addTag(fixture.archive(), QStringLiteral("Bills"))});
    fixture.settings.setValue(Settings::Key::OcrLanguages, languages);
    g_textReadingBegun = false;
    TextReading::setHook(noteTextReading);
    const auto unhook = qScopeGuard([] { TextReading::setHook(nullptr); });
    MainWindow window(fixture.archive(), fixture.settings, fixture.seams());
    auto *results = control<QTableView>(window, "resultsView");
    FirstFrame watch(window, *results);
    window.show();
    QVERIFY(!g_textReadingBegun);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(!watch.frame().isNull());
    // Its page has no text layer: read by OCR, in the preferences' languages.
    QTRY_VERIFY(fixture.archive().textOf(id).state != DocumentText::State::Waiting);
    const DocumentText text = fixture.archive().textOf(id);
    QCOMPARE(text.state, read ? DocumentText::State::Read : DocumentText::State::NotRead);
    if (!read)
        QVERIFY2(text.reason.contains(QLatin1String("tesseract-ocr-xqz")), qPrintable(text.reason));
}

QTEST_MAIN(TestFirstFrame)
#include "tst_firstframe.moc"
