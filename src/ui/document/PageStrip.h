#pragma once

#include "pdf/RenderedPage.h"

#include <QListWidget>
#include <QPixmap>
#include <QString>

class QAction;

namespace filora {

class PageRenderer;

// The pages of a PDF as a strip of thumbnails, drawn on the renderer's worker (a blank page
// stands in until each is ready). The user picks a page with the keyboard or the mouse and asks
// for a change of it through the context menu, its keys or a drag within the strip; the strip
// only says what was asked. Whoever changes the file calls refresh().
class PageStrip : public QListWidget
{
    Q_OBJECT

public:
    // The largest thumbnail, in pixels at scale 1; each page is fitted into it.
    static constexpr QSize thumbnailSize{96, 136};

    explicit PageStrip(QWidget *parent = nullptr);

    // Shows every page of the PDF at `path`; an empty path shows none.
    void setPdf(const QString &path);
    const QString &pdf() const { return m_path; }
    // Draws the pages again after the file changed; the current page stays where it was.
    void refresh();

    // The selected page, 0 the first; -1 when none is.
    int currentPage() const { return currentRow(); }
    void setCurrentPage(int page) { setCurrentRow(page); }
    // The pages shown; 0 until the document's first page is drawn, or when it cannot be read.
    int pageCount() const { return count(); }
    // Why the PDF cannot be shown; None when it can.
    RenderedPage::Problem problem() const { return m_problem; }

signals:
    // The page should be turned a quarter to the left (counter-clockwise) or to the right.
    void rotateLeftRequested(int page);
    void rotateRightRequested(int page);
    // The page should move to the place `to`, in the order of the pages before the move.
    void moveRequested(int page, int to);
    void deleteRequested(int page);
    // Every page of the document has been drawn.
    void pagesReady();

protected:
    void dropEvent(QDropEvent *event) override;

private:
    QAction *addCommand(const QString &text, const char *objectName, const QKeySequence &key,
                        void (PageStrip::*slot)());
    void onRotateLeft();
    void onRotateRight();
    void onMoveEarlier();
    void onMoveLater();
    void onDelete();
    void requestMove(int to);
    void updateCommands();

    void requestPages();
    void onPageReady(const RenderedPage &page);
    // Makes the strip hold `pages` items, the new ones blank.
    void resizeTo(int pages);
    QPixmap blankPage() const;

    PageRenderer *m_renderer = nullptr;
    QString m_path;
    RenderedPage::Problem m_problem = RenderedPage::Problem::None;
    // Pages asked for and not drawn yet.
    int m_waiting = 0;

    QAction *m_rotateLeft = nullptr;
    QAction *m_rotateRight = nullptr;
    QAction *m_moveEarlier = nullptr;
    QAction *m_moveLater = nullptr;
    QAction *m_delete = nullptr;
};

} // namespace filora
