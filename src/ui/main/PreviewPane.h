#pragma once

#include "pdf/RenderedPage.h"
#include "ui/main/TitledFrame.h"

#include <QString>
#include <QTimer>

class QLabel;

namespace filora {

class PageRenderer;

// The first page of the selected document beside the results, with its page count. The page is
// drawn on the renderer's worker at the pane's size; a document chosen while another is drawn
// replaces it, so moving through the results never waits. A missing or damaged file is said in
// the pane, in place of the page.
class PreviewPane : public TitledFrame
{
    Q_OBJECT

public:
    explicit PreviewPane(QWidget *parent = nullptr);

    // Shows the first page of the PDF at `path` once it is drawn.
    void showPdf(const QString &path);
    // Shows why there is no page to show.
    void showProblem(const QString &text);
    // Shows the quiet hint of an empty selection.
    void showNothing();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void onPageReady(const RenderedPage &page);
    // Asks for the page at the size the pane has now, when it is seen and not drawn at that size.
    void requestPage();
    QSize pageSize() const;
    void showText(const QString &text);

    PageRenderer *m_renderer = nullptr;
    QLabel *m_page = nullptr;
    QLabel *m_pageCount = nullptr;
    QString m_path;
    // The size of the page shown or asked for; empty when none is.
    QSize m_requestedSize;
    QTimer m_resized;
};

} // namespace filora
