/*
 * Shows one PDF page, or a text in its place, in a pane that redraws as it changes size. The path
 * and the size last asked for are the shared state: the show methods reset both, requestPage
 * compares against them, and onPageReady drops answers for another path. Requests come from a new
 * path, from the pane becoming visible and from resizing, and all go through requestPage, which
 * decides whether one is due.
 */
#include "ui/main/PreviewPane.h"

#include "pdf/PageRenderer.h"

#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace filora {

namespace {

// Redrawing waits until a drag of the splitter or the window's edge has come to rest.
constexpr int resizeSettleMs = 150;

QString pageCountText(int pages)
{
    return PreviewPane::tr("%n page(s)", nullptr, pages);
}

// None gives an empty string; each other problem names the file with the platform's own
// separators.
QString problemText(RenderedPage::Problem problem, const QString &path)
{
    const QString name = QDir::toNativeSeparators(path);
    switch (problem) {
    case RenderedPage::Problem::Missing:
        return PreviewPane::tr("The PDF file of this document is missing:\n%1").arg(name);
    case RenderedPage::Problem::Damaged:
        return PreviewPane::tr("The PDF file of this document is damaged and cannot be shown:\n%1").arg(name);
    case RenderedPage::Problem::Locked:
        return PreviewPane::tr("The PDF file of this document needs a password:\n%1").arg(name);
    case RenderedPage::Problem::NoSuchPage:
        return PreviewPane::tr("The PDF file of this document has no pages:\n%1").arg(name);
    case RenderedPage::Problem::None:
        break;
    }
    return {};
}

} // namespace

PreviewPane::PreviewPane(QWidget *parent)
    : TitledFrame(tr("Preview"), parent)
    , m_renderer(new PageRenderer(this))
{
    // The page count on top, the page below it from its top edge down.
    auto *layout = new QVBoxLayout(this);
    m_pageCount = new QLabel(this);
    m_pageCount->setObjectName(QStringLiteral("previewPageCount"));
    m_pageCount->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_pageCount);
    m_page = new QLabel(this);
    m_page->setObjectName(QStringLiteral("previewPage"));
    m_page->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_page->setWordWrap(true);
    m_page->setTextInteractionFlags(Qt::NoTextInteraction);
    // The page follows the pane's size; it never asks the window for room of its own.
    m_page->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    layout->addWidget(m_page, 1);

    // Each start() during a drag restarts the single shot, so requestPage runs once, 150 ms after
    // the last resize.
    m_resized.setSingleShot(true);
    m_resized.setInterval(resizeSettleMs);
    connect(&m_resized, &QTimer::timeout, this, &PreviewPane::requestPage);
    connect(m_renderer, &PageRenderer::pageReady, this, &PreviewPane::onPageReady);
    showNothing();
}

void PreviewPane::showPdf(const QString &path)
{
    m_renderer->cancelPending();
    m_path = path;
    // Must be emptied before requestPage: in a pane of unchanged size the new document would
    // otherwise count as already asked for.
    m_requestedSize = {};
    m_page->clear();
    m_pageCount->clear();
    requestPage();
}

void PreviewPane::showProblem(const QString &text)
{
    m_renderer->cancelPending();
    m_path.clear();
    m_requestedSize = {};
    showText(text);
}

void PreviewPane::showNothing()
{
    m_renderer->cancelPending();
    m_path.clear();
    m_requestedSize = {};
    showText(tr("Select a document to see its first page."));
}

void PreviewPane::showText(const QString &text)
{
    m_pageCount->clear();
    m_page->setText(text);
}

// An empty label means a page is still awaited, since showPdf clears it and both a page and a
// problem text fill it.
void PreviewPane::resizeEvent(QResizeEvent *event)
{
    TitledFrame::resizeEvent(event);
    if (m_path.isEmpty())
        return;
    // What is shown is drawn again once the drag rests; a page still to come is asked for at once.
    if (m_page->pixmap().isNull() && m_page->text().isEmpty())
        requestPage();
    else
        m_resized.start();
}

void PreviewPane::showEvent(QShowEvent *event)
{
    TitledFrame::showEvent(event);
    requestPage();
}

// In device pixels, so the page is sharp on scaled screens: a label of 400 x 600 at a ratio of 2
// asks for 800 x 1200.
QSize PreviewPane::pageSize() const
{
    return m_page->contentsRect().size() * m_page->devicePixelRatioF();
}

void PreviewPane::requestPage()
{
    const QSize size = pageSize();
    // A hidden pane asks for nothing and leaves m_requestedSize as it is, so showEvent can still
    // make the request later.
    if (m_path.isEmpty() || !isVisible() || size.isEmpty() || size == m_requestedSize)
        return;
    m_renderer->cancelPending();
    m_requestedSize = size;
    m_renderer->request(m_path, 0, size);
}

void PreviewPane::onPageReady(const RenderedPage &page)
{
    // A page of an earlier document may still arrive after the selection moved on; it must not
    // replace what is shown now.
    if (page.path != m_path)
        return;
    if (!page.isValid()) {
        showText(problemText(page.problem, page.path));
        return;
    }
    QPixmap pixmap = QPixmap::fromImage(page.image);
    // Undoes the scaling of pageSize: 800 pixels at a ratio of 2 take up 400 on the label again.
    pixmap.setDevicePixelRatio(m_page->devicePixelRatioF());
    m_page->setPixmap(pixmap);
    m_pageCount->setText(pageCountText(page.pageCount));
}

} // namespace filora
