#pragma once

#include <QTableView>

namespace filora {

// The results list: a table of whole rows where Home and End go to the first and the last row
// (with Shift they extend the selection there, as in every list), and the menu key asks for the
// context menu at the current row.
class ResultsView : public QTableView
{
    Q_OBJECT

public:
    explicit ResultsView(QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
};

} // namespace filora
