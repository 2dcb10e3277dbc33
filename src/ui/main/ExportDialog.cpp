/*
 * Builds a modal question from two independent radio pairs and reports the answers through two
 * getters. The constructor preselects one button in each pair, so the getters have a meaningful
 * answer even when the user changes nothing. Which documents to take is shown as a question only
 * when the answer could matter; otherwise the preselected button decides it unseen. The caller
 * should read the getters after the dialog was accepted, since they tell the state of the buttons
 * and not whether Ok was pressed.
 */
#include "ui/main/ExportDialog.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace filora {

ExportDialog::ExportDialog(int selected, int found, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("exportDialog"));
    setWindowTitle(tr("Export"));
    auto *layout = new QVBoxLayout(this);

    // Radio buttons exclude one another within their parent, so each pair needs a group box of its
    // own: with one parent, choosing a form would clear the choice of documents.
    auto *which = new QGroupBox(tr("Documents"), this);
    which->setObjectName(QStringLiteral("exportWhich"));
    m_selected = new QRadioButton(tr("The %n &selected document(s)", nullptr, selected), which);
    m_selected->setObjectName(QStringLiteral("exportSelected"));
    auto *all = new QRadioButton(tr("&All %n document(s) found", nullptr, found), which);
    all->setObjectName(QStringLiteral("exportAll"));
    auto *whichLayout = new QVBoxLayout(which);
    whichLayout->addWidget(m_selected);
    whichLayout->addWidget(all);
    (selected > 0 ? m_selected : all)->setChecked(true);
    // With 3 of 10 selected the choice is shown; with 0 of 10 it is hidden and "all" is checked;
    // with 10 of 10 it is hidden and "selected" is checked, which names the same documents.
    which->setVisible(selected > 0 && selected < found);
    layout->addWidget(which);

    auto *form = new QGroupBox(tr("Form"), this);
    form->setObjectName(QStringLiteral("exportForm"));
    auto *copies = new QRadioButton(tr("&Each PDF, named after its date and description, with index.csv"), form);
    copies->setObjectName(QStringLiteral("exportCopies"));
    copies->setChecked(true);
    m_merged = new QRadioButton(tr("&One PDF with a bookmark per document"), form);
    m_merged->setObjectName(QStringLiteral("exportMerged"));
    auto *formLayout = new QVBoxLayout(form);
    formLayout->addWidget(copies);
    formLayout->addWidget(m_merged);
    layout->addWidget(form);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("exportButtons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    (which->isVisibleTo(this) ? static_cast<QWidget *>(m_selected) : copies)->setFocus();
}

bool ExportDialog::selectedOnly() const
{
    return m_selected->isChecked();
}

bool ExportDialog::merged() const
{
    return m_merged->isChecked();
}

} // namespace filora
