#pragma once

#include <QTableView>

namespace filora {

// The results list: a table where the menu key asks for the context menu at the current row.
class ResultsView : public QTableView
{
    Q_OBJECT

public:
    explicit ResultsView(QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;
};

} // namespace filora
