// The strip of page thumbnails over real PDFs made by the writer: every page drawn, the requests
// its keys and its context menu make for the selected page, a refresh after the file changed,
// and a damaged file.

#include "pdf/PageRenderer.h"
#include "support/SamplePdf.h"
#include "ui/document/PageStrip.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace filora;
using filora::test::darkShare;
using filora::test::writeSamplePdf;

// Qt Test runs all these functions on one object, so init() gives each run its own window and
// strip, and each test then calls showStrip() with the number of pages it wants. The strip's four
// request signals end up as text in m_requests, so that comparing the whole list catches a request
// too many as well as a missing one.
class TestPageStrip : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void everyPage_drawnInOrder();
    void keys_askForTheSelectedPage_data();
    void keys_askForTheSelectedPage();
    void contextMenu_asksForTheClickedPage_data();
    void contextMenu_asksForTheClickedPage();
    void refresh_drawsTheChangedFile();
    void damagedFile_showsNoPages();

private:
    // The strip in a window of its own, active, over a PDF of `pages` pages, every page drawn.
    void showStrip(int pages);
    // Pages count from 0 here and in the requests, while the captions under the thumbnails count
    // from 1.
    void selectWithKeys(int page);

    QTemporaryDir m_dir;
    // Owns the strip through Qt's parent and child tree; m_strip only points into it.
    std::unique_ptr<QWidget> m_window;
    PageStrip *m_strip = nullptr;
    // What the strip asked for, one line a request: "rotate left 1", "move 1 to 0", "delete 2".
    QStringList m_requests;
};

void TestPageStrip::init()
{
    QVERIFY(m_dir.isValid());
    // Set before the strip is made, so that a cache placed by this variable falls into the
    // temporary folder and not into the user's own.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("cache"))));
    m_window = std::make_unique<QWidget>();
    m_window->resize(700, 260);
    auto *layout = new QVBoxLayout(m_window.get());
    m_strip = new PageStrip(m_window.get());
    m_strip->setObjectName(QStringLiteral("pageStrip"));
    layout->addWidget(m_strip);
    m_requests.clear();
    // These connections need no undoing: they go with the strip, which is made anew for each run,
    // so no request is noted twice.
    connect(m_strip, &PageStrip::rotateLeftRequested, this,
            [this](int page) { m_requests << QStringLiteral("rotate left %1").arg(page); });
    connect(m_strip, &PageStrip::rotateRightRequested, this,
            [this](int page) { m_requests << QStringLiteral("rotate right %1").arg(page); });
    connect(m_strip, &PageStrip::moveRequested, this,
            [this](int page, int to) { m_requests << QStringLiteral("move %1 to %2").arg(page).arg(to); });
    connect(m_strip, &PageStrip::deleteRequested, this,
            [this](int page) { m_requests << QStringLiteral("delete %1").arg(page); });
}

void TestPageStrip::cleanup()
{
    // Deleting the window deletes the strip with it, so the pointer is cleared to keep it from
    // dangling until the next init().
    m_window.reset();
    m_strip = nullptr;
}

void TestPageStrip::showStrip(int pages)
{
    const QString pdf = m_dir.filePath(QStringLiteral("pages.pdf"));
    writeSamplePdf(pdf, pages);
    // The spy exists before setPdf(), but wait() only counts a signal that arrives while it waits:
    // the strip has to report its pages from the event loop, not within the call.
    QSignalSpy ready(m_strip, &PageStrip::pagesReady);
    m_strip->setPdf(pdf);
    QVERIFY(ready.wait(20000));
    m_window->show();
    m_window->activateWindow();
    // The focus widget of the application is null while no window is active, so the window must be
    // active before setFocus() can make the strip the target of the key clicks.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_strip->setFocus();
    QCOMPARE(QApplication::focusWidget(), m_strip);
}

void TestPageStrip::selectWithKeys(int page)
{
    // Home gives a known start whatever was selected before, then each Right moves one page on:
    // page 2 takes Home, Right, Right. The comparison at the end keeps a test from acting on
    // another page than it names.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    for (int i = 0; i < page; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(m_strip->currentPage(), page);
}

void TestPageStrip::everyPage_drawnInOrder()
{
    showStrip(4);

    QCOMPARE(m_strip->pageCount(), 4);
    for (int page = 0; page < 4; ++page) {
        QCOMPARE(m_strip->item(page)->text(), QString::number(page + 1));
        const QImage thumbnail = m_strip->item(page)->icon().pixmap(PageStrip::thumbnailSize).toImage();
        // Passes for a dark share between 0.20 and 0.30, both ends excluded, so a page left blank
        // fails. On failure the page is printed counting from 0.
        QVERIFY2(qAbs(darkShare(thumbnail) - 0.25) < 0.05, qPrintable(QString::number(page)));
    }
    QCOMPARE(m_strip->currentPage(), 0);
    QCOMPARE(m_strip->problem(), RenderedPage::Problem::None);
}

void TestPageStrip::keys_askForTheSelectedPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<int>("selectedAfter");
    // Flags made without a value are empty, which stands for a key pressed alone.
    const Qt::KeyboardModifiers none;
    QTest::newRow("R") << 1 << int(Qt::Key_R) << none << QStringList{"rotate right 1"} << 1;
    QTest::newRow("Shift+R") << 2 << int(Qt::Key_R) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                             << QStringList{"rotate left 2"} << 2;
    // The selection follows the page to its new place, from 1 to 0, although the file is not
    // changed here; turning and deleting leave it where it was.
    QTest::newRow("Ctrl+Left") << 1 << int(Qt::Key_Left) << Qt::KeyboardModifiers(Qt::ControlModifier)
                               << QStringList{"move 1 to 0"} << 0;
    QTest::newRow("Ctrl+Right") << 1 << int(Qt::Key_Right) << Qt::KeyboardModifiers(Qt::ControlModifier)
                                << QStringList{"move 1 to 2"} << 2;
    QTest::newRow("Delete") << 2 << int(Qt::Key_Delete) << none << QStringList{"delete 2"} << 2;
    // At either end there is no place to move to: no request is made and the selection stays.
    QTest::newRow("Ctrl+Left on the first page") << 0 << int(Qt::Key_Left)
                                                 << Qt::KeyboardModifiers(Qt::ControlModifier) << QStringList{} << 0;
    QTest::newRow("Ctrl+Right on the last page") << 2 << int(Qt::Key_Right)
                                                 << Qt::KeyboardModifiers(Qt::ControlModifier) << QStringList{} << 2;
}

void TestPageStrip::keys_askForTheSelectedPage()
{
    QFETCH(int, page);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QStringList, requests);
    QFETCH(int, selectedAfter);
    // With three pages, page 1 has a neighbour on both sides, while pages 0 and 2 are the two ends
    // that the last rows need.
    showStrip(3);
    selectWithKeys(page);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);

    QCOMPARE(m_requests, requests);
    QCOMPARE(m_strip->currentPage(), selectedAfter);
    // The strip only asks: its pages stay as they were.
    QCOMPARE(m_strip->pageCount(), 3);
}

void TestPageStrip::contextMenu_asksForTheClickedPage_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("request");
    // The texts are compared with their ampersands, so a changed shortcut letter fails the row
    // too.
    QTest::newRow("rotate left") << "rotateLeftAction" << "Rotate &Left" << "rotate left 1";
    QTest::newRow("rotate right") << "rotateRightAction" << "&Rotate Right" << "rotate right 1";
    QTest::newRow("move earlier") << "moveEarlierAction" << "Move &Earlier" << "move 1 to 0";
    QTest::newRow("move later") << "moveLaterAction" << "Move La&ter" << "move 1 to 2";
    QTest::newRow("delete") << "deletePageAction" << "&Delete Page" << "delete 1";
}

void TestPageStrip::contextMenu_asksForTheClickedPage()
{
    QFETCH(QString, action);
    QFETCH(QString, text);
    QFETCH(QString, request);
    // The menu itself is not opened: the test checks that the strip shows its actions as its
    // context menu, then triggers the action directly. The click goes to the viewport because
    // visualItemRect() is in the viewport's coordinates.
    showStrip(3);
    // The right button picks the page under the pointer, as it opens the menu of the strip's actions.
    QTest::mouseClick(m_strip->viewport(), Qt::RightButton, {}, m_strip->visualItemRect(m_strip->item(1)).center());
    QCOMPARE(m_strip->currentPage(), 1);
    QCOMPARE(m_strip->contextMenuPolicy(), Qt::ActionsContextMenu);
    // Stays null when no action has the name, which the check after the loop turns into a failure
    // before the pointer is used.
    QAction *chosen = nullptr;
    for (QAction *offered : m_strip->actions()) {
        if (offered->objectName() == action)
            chosen = offered;
    }
    QVERIFY(chosen);
    QCOMPARE(chosen->text(), text);
    QVERIFY(chosen->isEnabled());

    chosen->trigger();

    QCOMPARE(m_requests, QStringList{request});
}

void TestPageStrip::refresh_drawsTheChangedFile()
{
    showStrip(3);
    selectWithKeys(1);
    const QString pdf = m_strip->pdf();
    // Written over the file the strip already shows, so that only its content and time change, not
    // its path.
    writeSamplePdf(pdf, 5);
    QFile file(pdf);
    // setFileTime() needs an open file, and opening it with WriteOnly alone would empty it.
    QVERIFY(file.open(QIODevice::ReadWrite));
    // A minute ahead, so that the time differs from that of the first version even when both were
    // written within one step of the file system's clock.
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    file.close();
    // Read before the refresh, to count only what the refresh draws: all five pages are drawn
    // again, the three that were there before included.
    const int drawn = m_strip->findChild<PageRenderer *>()->renderedCount();
    QSignalSpy ready(m_strip, &PageStrip::pagesReady);

    m_strip->refresh();

    QVERIFY(ready.wait(20000));
    QCOMPARE(m_strip->pageCount(), 5);
    QCOMPARE(m_strip->findChild<PageRenderer *>()->renderedCount(), drawn + 5);
    // The selection made before the refresh survives it.
    QCOMPARE(m_strip->currentPage(), 1);
    QCOMPARE(m_strip->item(4)->text(), QStringLiteral("5"));
}

void TestPageStrip::damagedFile_showsNoPages()
{
    // Starting from two good pages shows that the damaged file takes the old ones away, rather
    // than leaving an empty strip empty.
    showStrip(2);
    const QString damaged = m_dir.filePath(QStringLiteral("damaged.pdf"));
    QFile file(damaged);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The header is that of a PDF, but the text ends within the first object. The file is closed
    // before the strip gets it, so that these bytes are on disk.
    file.write("%PDF-1.4\n1 0 obj\n<<");
    file.close();
    // Waits on the renderer's own signal instead of pagesReady, as this file has no pages to get
    // ready.
    QSignalSpy problem(m_strip->findChild<PageRenderer *>(), &PageRenderer::pageReady);

    m_strip->setPdf(damaged);

    QVERIFY(problem.wait(20000));
    QCOMPARE(m_strip->problem(), RenderedPage::Problem::Damaged);
    QCOMPARE(m_strip->pageCount(), 0);
    // With no page selected, Delete must not ask for anything.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    QCOMPARE(m_requests, QStringList());
}

QTEST_MAIN(TestPageStrip)
#include "tst_pagestrip.moc"
