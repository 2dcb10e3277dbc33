#pragma once

#include <QTableView>

#include <optional>

namespace filora {

// The results list: a table of whole rows where Home and End go to the first and the last row
// (with Shift they extend the selection there, as in every list), and the menu key asks for the
// context menu at the current row.
class ResultsView : public QTableView
{
    Q_OBJECT

public:
    explicit ResultsView(QWidget *parent = nullptr);

    // Keeps `column` `width` wide while the view has room for it, and narrower when it has not,
    // so that every column the header stretches is at least as wide as it. Until another width
    // is given to a column that is not stretched (a drag of the user's).
    void fitColumn(int column, int width);
    // Whether the view is setting that column's width itself: no choice of the user's.
    bool isFittingColumn() const { return m_fitting; }

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct FittedColumn
    {
        int column;
        int width;
    };
    void onSectionResized(int column);
    void shareWidth();

    std::optional<FittedColumn> m_fitted;
    bool m_fitting = false;
    bool m_sharePending = false;
};

} // namespace filora
