/*
 * Exports the listed or the selected documents, as separate files or as one merged PDF. start()
 * records the document ids and opens the question without blocking; its acceptance leads to
 * exportDocuments(), which picks and checks the folder, gathers the items, runs the export behind
 * a progress dialog and reports the result. Each check that fails ends the export before anything
 * is written.
 */
#include "ui/main/DocumentExporter.h"

#include "archive/Export.h"
#include "archive/ExportNames.h"
#include "core/Clock.h"
#include "core/Guard.h"
#include "ui/common/FolderPicker.h"
#include "ui/common/Messages.h"
#include "ui/main/ExportDialog.h"
#include "ui/main/ResultSelection.h"
#include "ui/main/ResultsModel.h"
#include "ui/main/WorkProgress.h"

#include <QAction>
#include <QDir>
#include <QItemSelectionModel>
#include <QTableView>

#include <optional>

namespace filora {

namespace {

constexpr auto module = "frmMain";
// Shared by both halves of the export. The second runs later, from the dialog's signal and outside
// the first one's handler() call, so it needs a guard of its own under the same label.
constexpr auto exportProcedure = "mnu_export";

} // namespace

DocumentExporter::DocumentExporter(QWidget *window, Archive &archive, const Seams &seams, QTableView *results,
                                   ResultsModel *model)
    : QObject(window)
    , m_window(window)
    , m_archive(archive)
    , m_seams(seams)
    , m_results(results)
    , m_model(model)
    , m_action(new QAction(tr("Export..."), window))
{
    m_action->setObjectName(QStringLiteral("exportAction"));
    m_action->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    m_action->setShortcutContext(Qt::WindowShortcut);
    window->addAction(m_action);
    connect(m_action, &QAction::triggered, this, &DocumentExporter::start);
}

void DocumentExporter::start()
{
    handler(module, exportProcedure, [&] {
        const int found = m_model->rowCount();
        if (found == 0) {
            m_seams.messages.error(m_window, tr("There is no document to export: find the documents first."));
            return;
        }
        // The documents as listed now: a search may run again while the question is open. The
        // selection is read from its ranges, a million rows selected being one range.
        const QList<DocumentId> selected = ResultSelection(m_results->selectionModel()->selection()).ids(*m_model);
        // Both lists are made now, as the choice between them is known only when the dialog is
        // accepted.
        QList<DocumentId> all;
        all.reserve(found);
        for (int row = 0; row < found; ++row)
            all << m_model->idAt(row);
        auto *question = new ExportDialog(static_cast<int>(selected.size()), found, m_window);
        question->setAttribute(Qt::WA_DeleteOnClose);
        // The lambda holds copies of the two lists, since start() has returned by the time it
        // runs. Both answers are read from the dialog before exportDocuments() begins, so the
        // export does not depend on the dialog, which deletes itself on closing.
        connect(question, &QDialog::accepted, this, [this, question, selected, all] {
            exportDocuments(question->selectedOnly() ? selected : all, question->merged());
        });
        question->open();
    });
}

void DocumentExporter::exportDocuments(const QList<DocumentId> &links, bool merged)
{
    handler(module, exportProcedure, [&] {
        const QString folder = m_seams.folderPicker.pickFolder(m_window, tr("Export the documents into"));
        if (folder.isEmpty())
            return;
        const QString shown = QDir::toNativeSeparators(folder);
        // Asked before the folder's state is looked at, so that a refused folder is not created
        // first.
        if (const std::optional<Problem> refused = exportFolderRefused(m_archive.dataFolder(), folder)) {
            m_seams.messages.error(m_window, refused->message);
            return;
        }
        // Two states lead on at once or after a step: an empty folder needs nothing, a missing one
        // is made together with its missing parents. A folder with files needs the user's consent,
        // and a path that is not a folder ends the export.
        switch (exportFolderState(folder)) {
        case ExportFolder::HoldsFiles:
            if (!m_seams.messages.ask(m_window, tr("Confirm"),
                                      (merged ? tr("The folder \"%1\" already holds files. Export into it? No file "
                                                   "there is replaced.")
                                              : tr("The folder \"%1\" already holds files. Export into it? No file "
                                                   "there is replaced but an index.csv."))
                                          .arg(shown)))
                return;
            break;
        case ExportFolder::Missing:
            if (!QDir().mkpath(folder)) {
                m_seams.messages.error(m_window, tr("The folder \"%1\" cannot be made.").arg(shown));
                return;
            }
            break;
        case ExportFolder::NotAFolder:
            m_seams.messages.error(m_window, tr("\"%1\" is not a folder.").arg(shown));
            return;
        case ExportFolder::Empty:
            break;
        }
        // The archive is read here, before the progress run; the work below gets only the finished
        // items and a path.
        const std::vector<ExportItem> items = exportItems(m_archive, links);
        // A merged export needs one file name, built from today's date as year-month-day and
        // passed through claim() for this folder. The other kind leaves the target empty and does
        // not use it.
        const QString target = merged ? QDir(folder).filePath(ExportNames(folder).claim(
                                            tr("Documents %1.pdf").arg(clock::today().toString(Qt::ISODate))))
                                      : QString();
        std::optional<Outcome<ExportReport>> outcome;
        const ProgressTexts texts{QStringLiteral("exportProgress"), tr("Export"), tr("Exporting the documents..."),
                                  [](const CopyProgress &done) {
                                      return tr("Exporting the documents: %1 of %2...").arg(done.doneFiles).arg(done.totalFiles);
                                  }};
        runWithProgress(m_window, texts, [&](const ProgressReport &report) {
            outcome = merged ? exportMerged(items, target, report) : exportToFolder(items, folder, report);
        });
        // The first star opens the optional, which the finished run has filled; what is tested is
        // the outcome inside it. The second star, below, reaches the report.
        if (!*outcome) {
            const Problem &problem = outcome->problem();
            // A stop is the user's own wish and is shown as information; other problems get the
            // critical icon.
            m_seams.messages.show(m_window,
                                  problem.kind == Problem::Kind::Stopped ? Messages::Icon::Information
                                                                         : Messages::Icon::Critical,
                                  tr("Export"), problem.message, Messages::Buttons::Ok);
            return;
        }
        const ExportReport &report = **outcome;
        // With no document merged there is no file to name, so the text must not mention the
        // target. A folder export of 0 documents keeps its usual sentence.
        const bool nothingMerged = merged && report.exported == 0;
        QString text = nothingMerged ? tr("No PDF could be read; no merged PDF was written.")
                       : merged      ? tr("%n document(s) merged into \"%1\".", nullptr, report.exported)
                                      .arg(QDir::toNativeSeparators(target))
                                     : tr("%n document(s) exported to \"%1\".", nullptr, report.exported).arg(shown);
        for (const QString &skipped : report.skipped)
            text += QStringLiteral("\r\n") + skipped;
        // One skipped document is enough for the critical icon: 9 exported and 1 skipped is shown
        // as critical, with the skipped one on a line of its own.
        m_seams.messages.show(m_window,
                              report.skipped.isEmpty() && !nothingMerged ? Messages::Icon::Information
                                                                         : Messages::Icon::Critical,
                              tr("Export"), text, Messages::Buttons::Ok);
    });
}

} // namespace filora
