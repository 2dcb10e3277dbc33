// The first page of a 300 dpi scan in the main window's preview pane: from the change of the
// selected result, made with the Down key, to the pane's paint of the page. Each document is
// shown for the first time (nothing in the cache), then once more from the cache. Beside it,
// Poppler alone loading the same file and drawing its page at the same size, without a window.
// filora-bench-preview
#include "Control.h"
#include "Measure.h"

#include "archive/Archive.h"
#include "core/Clock.h"
#include "pdf/PdfWriter.h"
#include "support/Fixture.h"
#include "support/SamplePdf.h"
#include "ui/main/MainWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QRandomGenerator>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <poppler-qt6.h>

#include <algorithm>

using namespace filora;
using namespace filora::bench;

namespace {

constexpr int runs = 9;
constexpr double dpi = 300;
constexpr double targetMs = 200;

// A grey A4 page at 300 dpi as a scanner gives a typed letter: paper with a little noise and
// lines of dark word-sized strokes.
PageImage typedPage()
{
    PageImage page = test::whiteA4Page(dpi);
    QRandomGenerator random(300);
    const int margin = page.width / 8;
    for (int y = 0; y < page.height; ++y) {
        char *row = page.pixels.data() + qsizetype(y) * page.width;
        const bool inLine = y > margin && y < page.height - margin && (y / 25) % 2 == 0;
        for (int x = 0; x < page.width; ++x) {
            const bool inWord = inLine && x > margin && x < page.width - margin && (x / 90 + y / 50) % 5 != 0;
            const int ink = inWord && (x / 9) % 3 != 0 ? 40 : 240;
            row[x] = static_cast<char>(std::clamp(ink + static_cast<int>(random.bounded(21)) - 10, 0, 255));
        }
    }
    return page;
}

// Waits for the first paint of the preview's page label that shows a page.
class PagePaint : public QObject
{
public:
    explicit PagePaint(QLabel *page)
        : m_page(page)
    {
        page->installEventFilter(this);
    }

    void wait()
    {
        m_waiting = true;
        QTimer giveUp;
        giveUp.setSingleShot(true);
        connect(&giveUp, &QTimer::timeout, &m_loop, [] { qFatal("the preview never showed the page"); });
        giveUp.start(60000);
        m_loop.exec();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_waiting && event->type() == QEvent::Paint && !m_page->pixmap().isNull()) {
            m_waiting = false;
            // After the paint has finished.
            QTimer::singleShot(0, &m_loop, &QEventLoop::quit);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QLabel *m_page;
    QEventLoop m_loop;
    bool m_waiting = false;
};

// What any preview with Poppler does at the least: open the file and draw its first page to fit.
void popplerAlone(const QString &path, const QSize &size)
{
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    if (!document)
        qFatal("Poppler cannot open %s", qPrintable(path));
    document->setRenderHint(Poppler::Document::Antialiasing, true);
    document->setRenderHint(Poppler::Document::TextAntialiasing, true);
    const std::unique_ptr<Poppler::Page> page = document->page(0);
    const QSizeF points = page->pageSizeF();
    const double scale = std::min(size.width() / points.width(), size.height() / points.height());
    if (page->renderToImage(72 * scale, 72 * scale).isNull())
        qFatal("Poppler cannot draw %s", qPrintable(path));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    test::Fixture fixture;
    Archive &archive = fixture.makeDataFolder();
    const Outcome<Tag> tag = archive.addTag(QStringLiteral("Scans"));
    if (!tag)
        qFatal("cannot add a tag");

    // One document for each selection: every first showing draws a file not seen before.
    const int documents = 2 * (runs + 1);
    const QString scan = QDir(fixture.root()).filePath(QStringLiteral("scan.pdf"));
    PdfWriter writer;
    writer.addPage(typedPage());
    writer.save(scan);
    QStringList stored;
    for (int i = 0; i < documents; ++i) {
        const Outcome<DocumentId> filed = archive.fileDocument(
            DocumentDraft{clock::today(), QStringLiteral("Letter %1").arg(i), {tag->id}, scan});
        if (!filed)
            qFatal("cannot file: %s", qPrintable(filed.problem().message));
        stored << *archive.pdfPath(*archive.document(*filed));
    }

    MainWindow window(archive, fixture.settings, fixture.seams());
    QEventLoop checked;
    QObject::connect(&window, &MainWindow::archiveCheckFinished, &checked, &QEventLoop::quit);
    window.show();
    checked.exec();
    window.setWindowState(Qt::WindowNoState);
    window.resize(1280, 1024);
    control<QCheckBox>(window, "allDates")->setChecked(true);
    control<QComboBox>(window, "tagPicker")->setEditText(QStringLiteral("Scans"));
    control<QToolButton>(window, "addTagButton")->click();
    auto *results = control<QTableView>(window, "resultsView");
    if (results->model()->rowCount() != documents)
        qFatal("the window lists %d documents, not %d", results->model()->rowCount(), documents);
    results->setFocus();
    QCoreApplication::processEvents();

    auto *page = control<QLabel>(window, "previewPage");
    PagePaint painted(page);
    const QSize size = page->contentsRect().size() * page->devicePixelRatioF();
    int row = -1;
    int referenced = 0;
    const auto select = [&](Qt::Key key) {
        QTest::keyClick(results, key);
        painted.wait();
    };
    const auto firstShowing = [&] {
        ++row;
        select(row == 0 ? Qt::Key_Home : Qt::Key_Down);
    };
    const auto fromCache = [&] {
        --row;
        select(Qt::Key_Up);
    };
    const auto reference = [&] { popplerAlone(stored.at(referenced++ % documents), size); };

    const SideBySide first = sideBySide(runs, firstShowing, reference);
    // One row further, so that every step back up comes to a page shown before.
    firstShowing();
    const SideBySide cached = sideBySide(runs, fromCache, reference);
    const QString figure = QStringLiteral("preview: first page of a 300 dpi scan after selecting a result (pane %1x%2 px)")
                               .arg(size.width())
                               .arg(size.height());
    emitRow(figure + QStringLiteral(", not cached, vs Poppler alone"), ms(first.ours), ms(first.reference),
            ratioText(first.ratio()), QStringLiteral("< %1 ms").arg(targetMs), first.ours < targetMs,
            QStringLiteral("decoding the whole 300 dpi JPEG is most of it"));
    emitRow(figure + QStringLiteral(", from the cache, vs Poppler alone"), ms(cached.ours), ms(cached.reference),
            ratioText(cached.ratio()), QStringLiteral("< %1 ms").arg(targetMs / 4), cached.ours < targetMs / 4);
    return 0;
}
