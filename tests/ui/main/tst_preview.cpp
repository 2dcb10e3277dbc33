// The preview pane of the main window over a real archive: the selected document's first page and
// its page count, missing and damaged files, hiding and showing it, its width, and a quick walk
// through a long list of results.

#include "MainWindowTest.h"

#include "core/Clock.h"
#include "core/DateNumber.h"
#include "pdf/PageRenderer.h"
#include "store/Catalogue.h"
#include "support/SamplePdf.h"
#include "ui/common/Twips.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QSplitter>
#include <QSplitterHandle>

using namespace filora;
using namespace filora::test;

namespace {

const QDate today(2009, 9, 23);

QLabel *pageOf(const QWidget &window)
{
    return control<QLabel>(window, "previewPage");
}

QString pageCountOf(const QWidget &window)
{
    return control<QLabel>(window, "previewPageCount")->text();
}

bool showsPage(const QWidget &window)
{
    return !pageOf(window)->pixmap().isNull();
}

QWidget *previewPane(const QWidget &window)
{
    return control<QWidget>(window, "previewPane");
}

// Drags the handle between the results and the preview pane by `distance` pixels, as the mouse does.
void dragSplitter(QSplitter &splitter, int distance)
{
    QSplitterHandle *handle = splitter.handle(1);
    const QPoint start = handle->rect().center();
    const QPoint end = start + QPoint(distance, 0);
    const auto send = [handle](QEvent::Type type, const QPoint &at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, handle->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(handle, &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    send(QEvent::MouseMove, end, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, end, Qt::NoButton);
}

} // namespace

class TestPreview : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void selected_showsItsFirstPageAndCount_data();
    void selected_showsItsFirstPageAndCount();
    void unreadablePdf_isSaidInThePane_data();
    void unreadablePdf_isSaidInThePane();
    void nothingSelected_showsOnlyAHint();
    void key_hidesAndShowsAndIsRemembered();
    void width_draggedIsRemembered();
    void walkingThroughALongList_endsOnTheLastSelection();

private:
    MainWindow &open();
    // Files a document with a sample PDF of `pages` pages and lists its tag in a new window.
    DocumentId fileWithPages(int pages);
    // Keys from the picker, where the window opens, to the results; then Home selects the first row.
    void selectFirstResult();
    void restartWindow();

    std::unique_ptr<Fixture> m_fixture;
    std::unique_ptr<MainWindow> m_window;
};

void TestPreview::init()
{
    m_fixture = std::make_unique<Fixture>();
    m_fixture->makeDataFolder();
    clock::setFixed(QDateTime(today, QTime(14, 30, 5)));
}

void TestPreview::cleanup()
{
    m_window.reset();
    clock::setFixed(QDateTime());
    m_fixture.reset();
}

MainWindow &TestPreview::open()
{
    m_window = openMainWindow(*m_fixture);
    return *m_window;
}

DocumentId TestPreview::fileWithPages(int pages)
{
    const TagId tag = addTag(m_fixture->archive(), QStringLiteral("Invoices"));
    const QString pdf = QDir(m_fixture->root()).filePath(QStringLiteral("scan.pdf"));
    writeSamplePdf(pdf, pages);
    const Outcome<DocumentId> filed =
        m_fixture->archive().fileDocument(DocumentDraft{today, QStringLiteral("Phone bill"), {tag}, pdf});
    if (!filed)
        qFatal("cannot file: %s", qPrintable(filed.problem().message));
    addToFilter(open(), QStringLiteral("Invoices"));
    return *filed;
}

void TestPreview::selectFirstResult()
{
    for (int i = 0; i < 10 && QApplication::focusWidget()->objectName() != QLatin1String("resultsView"); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("resultsView"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
}

void TestPreview::restartWindow()
{
    m_window->close();
    m_window.reset();
    QCOMPARE(m_fixture->settings.load(), Settings::LoadResult::Read);
    open();
}

void TestPreview::selected_showsItsFirstPageAndCount_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("count");
    QTest::newRow("one page") << 1 << "1 page";
    QTest::newRow("three pages") << 3 << "3 pages";
}

void TestPreview::selected_showsItsFirstPageAndCount()
{
    QFETCH(int, pages);
    QFETCH(QString, count);
    fileWithPages(pages);
    MainWindow &w = *m_window;
    QVERIFY(showActive(w));
    const QSize empty = pageOf(w)->size();

    selectFirstResult();

    QTRY_COMPARE_WITH_TIMEOUT(pageCountOf(w), count, 20000);
    QVERIFY(showsPage(w));
    // The count coming in does not move the page, which would draw it again at another size.
    QCOMPARE(pageOf(w)->size(), empty);
    QCOMPARE(previewPane(w)->findChild<PageRenderer *>()->renderedCount(), 1);
    const QPixmap page = pageOf(w)->pixmap();
    // Fitted into the pane: as wide or as tall as the room for it, and the scan drawn on it.
    const QSize room = pageOf(w)->contentsRect().size();
    const QSize shown = page.deviceIndependentSize().toSize();
    QVERIFY(shown.width() <= room.width() && shown.height() <= room.height());
    QVERIFY(qAbs(shown.width() - room.width()) <= 1 || qAbs(shown.height() - room.height()) <= 1);
    QVERIFY(qAbs(darkShare(page.toImage()) - 0.25) < 0.05);
    QVERIFY(m_fixture->messages.shown.isEmpty());
}

void TestPreview::unreadablePdf_isSaidInThePane_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("said");
    QTest::newRow("missing") << "missing" << "The PDF file of this document is missing";
    QTest::newRow("zero bytes") << "zero" << "The PDF file of this document is damaged";
    QTest::newRow("truncated") << "truncated" << "The PDF file of this document is damaged";
}

void TestPreview::unreadablePdf_isSaidInThePane()
{
    QFETCH(QString, damage);
    QFETCH(QString, said);
    const DocumentId id = fileWithPages(2);
    const QString pdf = storedPdf(m_fixture->archive(), id);
    if (damage == QLatin1String("missing")) {
        QVERIFY(QFile::remove(pdf));
    } else {
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.resize(damage == QLatin1String("zero") ? 0 : file.size() / 3));
    }
    MainWindow &w = *m_window;
    QVERIFY(showActive(w));

    selectFirstResult();

    QTRY_VERIFY_WITH_TIMEOUT(pageOf(w)->text().startsWith(said), 20000);
    // The problem names the file.
    QVERIFY(pageOf(w)->text().contains(QFileInfo(pdf).fileName()));
    QVERIFY(!showsPage(w));
    QCOMPARE(pageCountOf(w), QString());
}

void TestPreview::nothingSelected_showsOnlyAHint()
{
    fileWithPages(1);
    MainWindow &w = *m_window;
    QVERIFY(showActive(w));
    selectFirstResult();
    QTRY_VERIFY_WITH_TIMEOUT(showsPage(w), 20000);

    // Removing the filter's tag leaves no result and nothing selected.
    removeListedTag(w, 0);

    QCOMPARE(resultIds(w), QList<DocumentId>());
    QVERIFY(!showsPage(w));
    QCOMPARE(pageCountOf(w), QString());
    QCOMPARE(pageOf(w)->text(), QStringLiteral("Select a document to see its first page."));
}

void TestPreview::key_hidesAndShowsAndIsRemembered()
{
    fileWithPages(3);
    QVERIFY(showActive(*m_window));
    QVERIFY(previewPane(*m_window)->isVisible());
    selectFirstResult();
    QTRY_COMPARE_WITH_TIMEOUT(pageCountOf(*m_window), QStringLiteral("3 pages"), 20000);
    const int resultsWidth = control<QWidget>(*m_window, "resultsFrame")->width();

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::AltModifier);

    QVERIFY(!previewPane(*m_window)->isVisible());
    QVERIFY(!control<QAction>(*m_window, "previewAction")->isChecked());
    // The results take the pane's room.
    QTRY_VERIFY(control<QWidget>(*m_window, "resultsFrame")->width() > resultsWidth);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("resultsView"));

    restartWindow();
    addToFilter(*m_window, QStringLiteral("Invoices"));
    QVERIFY(showActive(*m_window));
    QVERIFY(!previewPane(*m_window)->isVisible());
    selectFirstResult();

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::AltModifier);

    QVERIFY(previewPane(*m_window)->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(pageCountOf(*m_window), QStringLiteral("3 pages"), 20000);
    QVERIFY(showsPage(*m_window));
    restartWindow();
    QVERIFY(showActive(*m_window));
    QVERIFY(previewPane(*m_window)->isVisible());
}

void TestPreview::width_draggedIsRemembered()
{
    const auto paneWidth = [this] { return previewPane(*m_window)->width(); };
    QVERIFY(showActive(open()));
    m_window->setWindowState(Qt::WindowNoState);
    m_window->resize(1280, 900);
    sendResize(*m_window);
    const int opening = paneWidth();
    // The window's own width is no choice of the user's: nothing is stored for it.
    restartWindow();
    QVERIFY(!m_fixture->preferencesFileText().contains(QStringLiteral("previewWidth")));

    QVERIFY(showActive(*m_window));
    m_window->setWindowState(Qt::WindowNoState);
    m_window->resize(1280, 900);
    sendResize(*m_window);
    QCOMPARE(paneWidth(), opening);
    dragSplitter(*control<QSplitter>(*m_window, "resultsSplitter"), -100);
    QCOMPARE(paneWidth(), opening + 100);

    restartWindow();
    QVERIFY(m_fixture->preferencesFileText().contains(QStringLiteral("<previewWidth>")));
    QVERIFY(showActive(*m_window));
    m_window->setWindowState(Qt::WindowNoState);
    m_window->resize(1280, 900);
    sendResize(*m_window);
    QVERIFY(qAbs(paneWidth() - (opening + 100)) <= 1);
    // A wider window gives its room to the results; the pane keeps the user's width.
    m_window->resize(1600, 900);
    sendResize(*m_window);
    QVERIFY(qAbs(paneWidth() - (opening + 100)) <= 1);
}

void TestPreview::walkingThroughALongList_endsOnTheLastSelection()
{
    // A thousand documents written as another tool writes them, each with a one-page PDF; the
    // last row's has three pages.
    Archive &archive = m_fixture->archive();
    const TagId tag = addTag(archive, QStringLiteral("Many"));
    // The index has caught up with the tag before another tool writes, so that it notices that write.
    QVERIFY(archive.waitForSearchIndex());
    QVERIFY(archive.search({tag}, std::nullopt).empty());
    constexpr int count = 1000;
    {
        Database tool;
        tool.open(archive.database().path());
        Database::Transaction transaction(tool);
        for (int i = 0; i < count; ++i) {
            const qint32 link = 5000 + i;
            tool.execute(sql::insertScan, {link, QStringLiteral("Paper %1").arg(i), dateNumber(today.addDays(-i)),
                                           QStringLiteral("p%1.pdf").arg(link), QStringLiteral("0909")});
            tool.execute(sql::insertTagged, {link, tag});
        }
        transaction.commit();
    }
    // The search notices the other tool's write; the index is read anew before the window searches.
    QCOMPARE(archive.search({tag}, std::nullopt).size(), std::size_t(count));
    QVERIFY(archive.waitForSearchIndex());
    const QString onePage = QDir(m_fixture->root()).filePath(QStringLiteral("one.pdf"));
    writeSamplePdf(onePage, 1);
    MainWindow &w = open();
    control<QCheckBox>(w, "allDates")->setChecked(true);
    addToFilter(w, QStringLiteral("Many"));
    const QList<DocumentId> ids = resultIds(w);
    QCOMPARE(ids.size(), count);
    for (const DocumentId id : ids) {
        const QString pdf = storedPdf(archive, id);
        QDir().mkpath(QFileInfo(pdf).path());
        QVERIFY(QFile::copy(onePage, pdf));
    }
    const QString last = storedPdf(archive, ids.last());
    QVERIFY(QFile::remove(last));
    writeSamplePdf(last, 3);
    QVERIFY(showActive(w));
    selectFirstResult();

    // Down through every row as fast as the keyboard repeats, never waiting for a page.
    for (int row = 1; row < count; ++row)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);

    const QModelIndexList selected = control<QTableView>(w, "resultsView")->selectionModel()->selectedRows();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().row(), count - 1);
    QTRY_COMPARE_WITH_TIMEOUT(pageCountOf(w), QStringLiteral("3 pages"), 20000);
    QVERIFY(showsPage(w));
    // Pages superseded while the keys came were dropped, not drawn one after the other.
    const auto *renderer = previewPane(w)->findChild<PageRenderer *>();
    QVERIFY(renderer->renderedCount() < count);
}

QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
