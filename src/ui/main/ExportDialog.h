#pragma once

#include <QDialog>

class QRadioButton;

namespace filora {

// Asks what an export takes (the selected documents or all found, when both make sense) and in
// which form (each PDF with index.csv, or one merged PDF).
class ExportDialog : public QDialog
{
    Q_OBJECT

public:
    // `selected` of the `found` documents are selected; the choice of which is offered only when
    // some but not all are.
    ExportDialog(int selected, int found, QWidget *parent = nullptr);

    bool selectedOnly() const;
    bool merged() const;

private:
    QRadioButton *m_selected = nullptr;
    QRadioButton *m_merged = nullptr;
};

} // namespace filora
