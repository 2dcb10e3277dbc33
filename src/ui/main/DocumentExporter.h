#pragma once

#include "archive/Archive.h"
#include "ui/common/Seams.h"

#include <QObject>

class QAction;
class QTableView;
class QWidget;

namespace filora {

class ResultsModel;

// The main window's "Export..." command: the selected documents or all found, as the user
// chooses, copied to a folder the user picks (each PDF with index.csv) or merged into one PDF
// there, on a worker thread behind a progress dialog with Cancel, then a summary. A folder that
// holds files is used only once the user agrees. The archive is only read.
class DocumentExporter : public QObject
{
    Q_OBJECT

public:
    // `window` shows the dialogs; `results` lists the documents of `model`.
    DocumentExporter(QWidget *window, Archive &archive, const Seams &seams, QTableView *results, ResultsModel *model);

    // The command, with its shortcut, for the window's menu.
    QAction *action() const { return m_action; }

    void start();

private:
    void exportDocuments(const QList<DocumentId> &links, bool merged);

    QWidget *m_window;
    Archive &m_archive;
    const Seams m_seams;
    QTableView *m_results;
    ResultsModel *m_model;
    QAction *m_action;
};

} // namespace filora
