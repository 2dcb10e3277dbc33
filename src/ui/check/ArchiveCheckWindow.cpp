/*
 * Runs the archive check on a worker thread, lists its findings and acts on the selected ones.
 * startCheck() hands runCheck() to a pool of one thread; progress comes back as queued calls to
 * showProgress(), and the watcher's finished signal leads to onCheckEnded(), listFindings() and
 * summaryOf(). Each action on findings ends in showResults(), which starts the next check, so the
 * list is rebuilt from a new run and not patched. Table rows and m_findings share one order,
 * m_checking keeps the actions disabled during a run, and m_stopped is the flag through which the
 * window ends the worker's run.
 */
#include "ui/check/ArchiveCheckWindow.h"

#include "archive/Restore.h"
#include "core/Guard.h"
#include "core/Product.h"
#include "settings/Settings.h"
#include "ui/common/DialogLook.h"
#include "ui/common/FolderPicker.h"
#include "ui/common/Messages.h"
#include "ui/common/WindowPlacement.h"
#include "ui/common/Windows.h"

#include <QCheckBox>
#include <QDir>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>
#include <utility>

namespace filora {

namespace {

// Labels of the error report.
constexpr auto module = "frmCheck";

// The order is that of the header labels in buildControls() and of the cells in listFindings();
// ColumnCount has to stay last, as it sizes both the table and each row of cells.
enum Column { LinkColumn, DateColumn, DescriptionColumn, FindingColumn, PathColumn, ColumnCount };

// The bar counts in thousandths of the work, not in bytes, since QProgressBar holds int values and
// an archive's byte count may exceed them.
constexpr int progressSteps = 1000;

// What an action on each of the findings did: how many it did, and the reasons of those refused.
struct ActionResults
{
    int done = 0;
    QStringList refused;
};

// A refusal does not end the loop: with three findings of which the second is refused, done is 2
// and refused holds one message. The value of a successful outcome is not used.
ActionResults actOn(const QList<CheckFinding> &findings,
                    const std::function<Outcome<QString>(const CheckFinding &)> &action)
{
    ActionResults results;
    for (const CheckFinding &finding : findings) {
        const Outcome<QString> outcome = action(finding);
        if (outcome)
            ++results.done;
        else
            results.refused << outcome.problem().message;
    }
    return results;
}

} // namespace

// The backup folder starts as the one in the settings and may be replaced for this window by
// onChooseBackupClicked(). The controls, the pool and the watcher have to exist before
// startCheck(), and the finished signal is connected before the first run so that its end is not
// missed.
ArchiveCheckWindow::ArchiveCheckWindow(Archive &archive, Settings &settings, const Seams &seams, QWidget *parent)
    : QDialog(parent)
    , m_archive(archive)
    , m_settings(settings)
    , m_seams(seams)
    , m_stopped(std::make_shared<std::atomic<bool>>(false))
    , m_backupFolder(settings.backupTarget())
{
    buildControls();
    // A thread of its own: reading a large archive takes none of those the painting shares.
    m_pool = new QThreadPool(this);
    m_pool->setObjectName(QStringLiteral("checkThreads"));
    m_pool->setMaxThreadCount(1);
    m_run = new QFutureWatcher<CheckRun>(this);
    connect(m_run, &QFutureWatcherBase::finished, this, &ArchiveCheckWindow::onCheckEnded);
    handler(module, "Form_Load", [&] {
        // Needs the object name set in buildControls(), the key of the stored place.
        restorePosition(this, m_settings);
        showBackupFolder();
        startCheck();
    });
}

// The window may be destroyed without passing through done(). The wait has to come here, while the
// members still exist, because the worker's progress callback holds a pointer to this window.
ArchiveCheckWindow::~ArchiveCheckWindow()
{
    stopCheck();
}

void ArchiveCheckWindow::buildControls()
{
    // The object name is the key the window's place is stored under.
    fixDialog(this, QStringLiteral("frmCheck"), tr("Check Archive"), 9000, 5400);
    // A list of any length: the window may be made larger.
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, false);
    // Gives the user a corner to drag, now that the size is no longer fixed.
    setSizeGripEnabled(true);

    m_verifyBox = new QCheckBox(tr("&Verify contents (read every stored PDF and compare its SHA-256)"), this);
    m_verifyBox->setObjectName(QStringLiteral("verifyBox"));
    m_checkButton = new QPushButton(tr("&Check"), this);
    m_checkButton->setObjectName(QStringLiteral("checkButton"));
    m_checkButton->setDefault(true);
    m_stopButton = new QPushButton(tr("C&ancel"), this);
    m_stopButton->setObjectName(QStringLiteral("stopButton"));
    // Enabled by startCheck() and disabled again as soon as a stop is asked for or the run ends.
    m_stopButton->setEnabled(false);
    connect(m_checkButton, &QPushButton::clicked, this, &ArchiveCheckWindow::onCheckClicked);
    connect(m_stopButton, &QPushButton::clicked, this, &ArchiveCheckWindow::onStopClicked);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->setRange(0, progressSteps);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("summary"));
    m_summary->setWordWrap(true);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *listLabel = new QLabel(tr("F&indings:"), this);
    m_list = new QTableWidget(0, ColumnCount, this);
    m_list->setObjectName(QStringLiteral("findingList"));
    m_list->setAccessibleName(tr("Findings"));
    listLabel->setBuddy(m_list);
    m_list->setHorizontalHeaderLabels({tr("Link"), tr("Date"), tr("Description"), tr("Finding"), tr("Path")});
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the next control and does not walk through its cells.
    m_list->setTabKeyNavigation(false);
    m_list->setWordWrap(false);
    connect(m_list, &QTableWidget::itemSelectionChanged, this, &ArchiveCheckWindow::onSelectionChanged);

    m_fileButton = new QPushButton(tr("&File..."), this);
    m_fileButton->setObjectName(QStringLiteral("fileButton"));
    m_fileButton->setToolTip(tr("File the selected PDFs that no document names, where they lie"));
    m_trashButton = new QPushButton(tr("Move to &Trash"), this);
    m_trashButton->setObjectName(QStringLiteral("trashButton"));
    m_trashButton->setToolTip(tr("Move the selected PDFs that no document names to the trash"));
    m_restoreButton = new QPushButton(tr("&Restore from Backup"), this);
    m_restoreButton->setObjectName(QStringLiteral("restoreButton"));
    m_restoreButton->setToolTip(tr("Put the backup's copy of the selected documents' PDFs in their place"));
    connect(m_fileButton, &QPushButton::clicked, this, &ArchiveCheckWindow::onFileClicked);
    connect(m_trashButton, &QPushButton::clicked, this, &ArchiveCheckWindow::onTrashClicked);
    connect(m_restoreButton, &QPushButton::clicked, this, &ArchiveCheckWindow::onRestoreClicked);

    m_backupLabel = new QLabel(this);
    m_backupLabel->setObjectName(QStringLiteral("backupLabel"));
    m_backupLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_chooseBackupButton = new QPushButton(tr("Choose &Backup..."), this);
    m_chooseBackupButton->setObjectName(QStringLiteral("chooseBackupButton"));
    connect(m_chooseBackupButton, &QPushButton::clicked, this, &ArchiveCheckWindow::onChooseBackupClicked);
    m_closeButton = new QPushButton(tr("Cl&ose"), this);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    // reject() calls the virtual done(), so this button stops a check and stores the window's
    // place like the other ways of closing.
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *top = new QHBoxLayout;
    top->addWidget(m_verifyBox, 1);
    top->addWidget(m_checkButton);
    top->addWidget(m_stopButton);
    auto *actions = new QHBoxLayout;
    actions->addWidget(m_fileButton);
    actions->addWidget(m_trashButton);
    actions->addWidget(m_restoreButton);
    actions->addStretch();
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_backupLabel, 1);
    bottom->addWidget(m_chooseBackupButton);
    bottom->addWidget(m_closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_progress);
    layout->addWidget(m_summary);
    layout->addWidget(listLabel);
    layout->addWidget(m_list, 1);
    layout->addLayout(actions);
    layout->addLayout(bottom);

    // Each call starts at the control where the one before it ended. A control put into this chain
    // needs both its neighbours' calls changed.
    setTabOrder(m_verifyBox, m_checkButton);
    setTabOrder(m_checkButton, m_stopButton);
    setTabOrder(m_stopButton, m_list);
    setTabOrder(m_list, m_fileButton);
    setTabOrder(m_fileButton, m_trashButton);
    setTabOrder(m_trashButton, m_restoreButton);
    setTabOrder(m_restoreButton, m_chooseBackupButton);
    setTabOrder(m_chooseBackupButton, m_closeButton);
    // Grows the window where the layout needs more, and never shrinks it: a size of 600 x 360 with
    // a hint of 640 x 300 becomes 640 x 360.
    resize(size().expandedTo(minimumSizeHint()));
    // With no rows yet nothing is selected, so this disables the three action buttons from the
    // start.
    onSelectionChanged();
}

// The check is stopped first, so the worker has finished before the dialog closes. The place is
// stored while the window still has its final geometry.
void ArchiveCheckWindow::done(int result)
{
    stopCheck();
    handler(module, "Form_Unload", [&] { storePosition(this, m_settings); });
    QDialog::done(result);
}

void ArchiveCheckWindow::onCheckClicked()
{
    handler(module, "cmdCheck_Click", [&] { startCheck(); });
}

// Only raises the flag and returns at once, so the window stays responsive; the rest of the
// tidying up happens in onCheckEnded() when the worker has noticed it.
void ArchiveCheckWindow::onStopClicked()
{
    *m_stopped = true;
    m_stopButton->setEnabled(false);
}

void ArchiveCheckWindow::startCheck()
{
    // One run at a time: a second call while the worker is busy changes nothing.
    if (m_run->isRunning())
        return;
    // Remembered apart from the box, which the user may tick or clear during the run;
    // showResults() repeats the check with this value.
    m_verifiedRun = m_verifyBox->isChecked();
    // Each run gets a flag of its own. The worker's lambdas hold copies of the pointer, so a stop
    // asked of an earlier run cannot end this one.
    m_stopped = std::make_shared<std::atomic<bool>>(false);
    // Set before onSelectionChanged(), which reads it to disable the actions on findings.
    m_checking = true;
    onSelectionChanged();
    m_checkButton->setEnabled(false);
    m_stopButton->setEnabled(true);
    // An empty range makes the bar show activity without a percentage, until showProgress() learns
    // the totals.
    m_progress->setRange(0, 0);
    m_progress->show();
    m_summary->setText(tr("Checking the archive..."));
    // Copied here so that the worker gets plain values and does not touch m_archive, which belongs
    // to the window's thread.
    const QString dataFolder = m_archive.dataFolder();
    const bool verify = m_verifiedRun;
    // Called on the worker: the window is updated on its own thread, and not at all once it is gone.
    const ProgressReport report = [this, stopped = m_stopped](const CopyProgress &done) {
        QMetaObject::invokeMethod(this, [this, done] { showProgress(done); }, Qt::QueuedConnection);
        return !stopped->load();
    };
    m_run->setFuture(QtConcurrent::run(m_pool, [dataFolder, verify, report, stopped = m_stopped] {
        return runCheck(dataFolder, verify, report, *stopped);
    }));
}

// The stop reaches every stage of the run, which then ends within the read of one chunk.
void ArchiveCheckWindow::stopCheck()
{
    *m_stopped = true;
    // Blocks until the worker has returned. The flag has to be raised before this, or the window
    // would hang for the whole length of the check.
    m_run->waitForFinished();
}

void ArchiveCheckWindow::showProgress(const CopyProgress &done)
{
    // Progress calls are queued, so some may arrive after the run has ended; they must not
    // overwrite the final summary.
    if (!m_run->isRunning())
        return;
    // No total means that the worker is still recording hashes. The bar keeps its busy look and
    // only the count is shown.
    if (done.totalFiles == 0) {
        m_summary->setText(tr("Recording the SHA-256 of the PDFs filed without one: %n read...", nullptr,
                              done.doneFiles));
        return;
    }
    m_progress->setRange(0, progressSteps);
    // Bytes give the steadier measure: 1.5 GB of 6 GB makes 250 of 1000. If the files hold no
    // bytes in total, their number is used: 3 of 4 makes 750.
    m_progress->setValue(done.totalBytes > 0
                             ? static_cast<int>(done.doneBytes * progressSteps / done.totalBytes)
                             : (done.totalFiles > 0 ? done.doneFiles * progressSteps / done.totalFiles : 0));
    m_summary->setText(tr("Reading the stored PDFs: %1 of %2...")
                           .arg(QLocale().toString(done.doneFiles), QLocale().toString(done.totalFiles)));
}

// Runs on the window's thread for a run that completed, was stopped or failed. The controls are
// reset before the result is looked at, so that a failure leaves them usable as well.
void ArchiveCheckWindow::onCheckEnded()
{
    m_checking = false;
    m_checkButton->setEnabled(true);
    m_stopButton->setEnabled(false);
    m_progress->hide();
    const CheckRun run = m_run->result();
    // A check that fails is reported and ends nothing: the window stays, and it may be run again.
    try {
        guarded(module, "CheckArchive", [&] {
            // The exception caught on the worker is raised again inside guarded(), so it is
            // reported in the same way as one from listFindings().
            if (run.failure)
                std::rethrow_exception(run.failure);
            listFindings(run);
        });
    } catch (const Failure &) {
        m_summary->setText(tr("The check failed."));
    }
    // Repeated here for the failed run, in which listFindings() did not get as far as its own
    // call.
    onSelectionChanged();
    // Comes last and after a failed run too, so whoever waits for it finds the buttons already in
    // their new state.
    emit checkFinished();
}

void ArchiveCheckWindow::listFindings(const CheckRun &run)
{
    // Has to be set first: summaryOf() counts m_findings, and selectedFindings() uses a row's
    // number as the index into it.
    m_findings = findingsOf(run);
    // Going through zero rows drops the old items together with their selection.
    m_list->setRowCount(0);
    m_list->setRowCount(static_cast<int>(m_findings.size()));
    for (int row = 0; row < m_findings.size(); ++row) {
        const CheckFinding &finding = m_findings.at(row);
        QStringList cells(ColumnCount);
        // A PDF that no document names has the number 0 and leaves link, date and description
        // empty. If the archive no longer knows a document, its number alone is shown.
        if (finding.document != 0) {
            cells[LinkColumn] = QString::number(finding.document);
            if (const std::optional<Document> document = m_archive.document(finding.document)) {
                if (document->date.isValid())
                    cells[DateColumn] = QLocale().toString(document->date, QLocale::ShortFormat);
                cells[DescriptionColumn] = document->description;
            }
        }
        cells[FindingColumn] = finding.message;
        cells[PathColumn] = QDir::toNativeSeparators(finding.path);
        for (int column = 0; column < ColumnCount; ++column) {
            auto *item = new QTableWidgetItem(cells.at(column));
            // Cells do not wrap, so the tooltip gives the whole text where the column cuts it off.
            item->setToolTip(cells.at(column));
            m_list->setItem(row, column, item);
        }
    }
    m_list->resizeColumnsToContents();
    const QString summary = summaryOf(run);
    // Takes the note and empties it in one step, so what an action did is said once and not again
    // after a later check.
    const QString note = std::exchange(m_actionNote, QString());
    m_summary->setText(note.isEmpty() ? summary : note + QLatin1Char(' ') + summary);
    if (!m_findings.isEmpty())
        m_list->selectRow(0);
    onSelectionChanged();
}

// The cases go from least to most complete: a stopped check, then contents that could not be read
// through, then the full count. So "in order" is said only if neither of the first two applies and
// there are no findings. Call it after m_findings is set.
QString ArchiveCheckWindow::summaryOf(const CheckRun &run) const
{
    switch (run.found.stopped) {
    case ArchiveCheck::Stop::WaitingForWrite:
        return tr("The check was stopped while it waited for another program to finish writing.");
    case ArchiveCheck::Stop::ReadingRows:
        return tr("The check was stopped before it read every document.");
    case ArchiveCheck::Stop::None:
        break;
    }
    if (run.verified && !run.verified->ok())
        return run.verified->problem().message;
    QStringList sentences;
    const int count = static_cast<int>(m_findings.size());
    sentences << (count == 0 ? tr("The archive is in order.") : tr("The check found %n thing(s) to look at.", nullptr, count));
    if (run.verified) {
        const VerifyReport &report = run.verified->value();
        sentences << tr("%n stored PDF(s) read and found whole.", nullptr, report.verified)
                  << tr("%n PDF hash(es) recorded.", nullptr, report.hashesRecorded);
        if (report.unrecorded > 0)
            sentences << tr("%n PDF(s) without a recorded hash: the database cannot be written.", nullptr,
                            report.unrecorded);
    }
    return sentences.join(QLatin1Char(' '));
}

// Returns copies, so the caller's list stays as it was when the findings are replaced. Rows of the
// other sort are passed over, so a mixed selection may be used with either kind of action. The
// table must not be sorted on its own, as a row's number is the index into m_findings.
QList<CheckFinding> ArchiveCheckWindow::selectedFindings(bool damaged) const
{
    QList<CheckFinding> selected;
    for (const QModelIndex &row : m_list->selectionModel()->selectedRows()) {
        const CheckFinding &finding = m_findings.at(row.row());
        if (finding.isDamaged() == damaged)
            selected << finding;
    }
    return selected;
}

// While a check runs the findings may be about to change: nothing is done on them.
void ArchiveCheckWindow::onSelectionChanged()
{
    const bool unfiled = !m_checking && !selectedFindings(false).isEmpty();
    m_fileButton->setEnabled(unfiled);
    m_trashButton->setEnabled(unfiled);
    m_restoreButton->setEnabled(!m_checking && !selectedFindings(true).isEmpty());
}

void ArchiveCheckWindow::onFileClicked()
{
    handler(module, "cmdFile_Click", [&] {
        QList<FiledDocument> filed;
        // The PDFs are handed to the document window one after another, and what it returns is
        // collected; the count in the message comes from that list, not from the selection.
        for (const CheckFinding &finding : selectedFindings(false))
            filed << m_seams.windows.showDocument(this, DocumentRequest{.edit = std::nullopt, .unfiledPdf = finding.path});
        showResults(tr("%n document(s) filed.", nullptr, static_cast<int>(filed.size())), {});
    });
}

void ArchiveCheckWindow::onTrashClicked()
{
    handler(module, "cmdTrash_Click", [&] {
        const QList<CheckFinding> pdfs = selectedFindings(false);
        const int count = static_cast<int>(pdfs.size());
        // No, the default, keeps them where they are.
        const QString question =
            count == 1 ? tr("Move \"%1\", which no document names, to the trash? No keeps it.")
                             .arg(QDir::toNativeSeparators(pdfs.first().path))
                       : tr("Move %n PDF file(s) that no document names to the trash? No keeps them.", nullptr, count);
        if (!m_seams.messages.ask(this, QLatin1String(productName), question))
            return;
        // The outcome of each move is gathered, so one PDF that cannot be moved does not keep the
        // others from the trash.
        const ActionResults moved =
            actOn(pdfs, [this](const CheckFinding &finding) { return m_archive.moveUnfiledPdfToTrash(finding.path); });
        showResults(tr("%n PDF file(s) moved to the trash.", nullptr, moved.done), moved.refused);
    });
}

void ArchiveCheckWindow::onRestoreClicked()
{
    handler(module, "cmdRestore_Click", [&] {
        // Without a backup folder the user is asked for one now; if the picker is cancelled the
        // folder is still empty and nothing is restored.
        if (m_backupFolder.isEmpty())
            onChooseBackupClicked();
        if (m_backupFolder.isEmpty())
            return;
        const ActionResults restored = actOn(selectedFindings(true), [this](const CheckFinding &finding) {
            return restoreDocument(m_archive, m_backupFolder, finding.document);
        });
        showResults(tr("The PDFs of %n document(s) restored from the backup.", nullptr, restored.done),
                    restored.refused);
    });
}

void ArchiveCheckWindow::onChooseBackupClicked()
{
    const QString picked = m_seams.folderPicker.pickFolder(this, tr("Restore from the backup in"));
    // An empty answer keeps the folder chosen before.
    if (picked.isEmpty())
        return;
    m_backupFolder = picked;
    showBackupFolder();
}

void ArchiveCheckWindow::showBackupFolder()
{
    m_backupLabel->setText(m_backupFolder.isEmpty()
                               ? tr("No backup chosen yet.")
                               : tr("Backup: %1").arg(QDir::toNativeSeparators(m_backupFolder)));
}

// What an action did, and what was refused with its reasons; then the archive is checked again.
void ArchiveCheckWindow::showResults(const QString &done, const QStringList &refused)
{
    // The message box appears only if something was refused. Otherwise the note is shown with the
    // next summary, without a click to dismiss it.
    if (!refused.isEmpty())
        m_seams.messages.show(this, Messages::Icon::Information, QLatin1String(productName),
                              done + QStringLiteral("\r\n") + refused.join(QStringLiteral("\r\n")),
                              Messages::Buttons::Ok);
    // startCheck() reads the box, so this repeats the kind of check that gave the findings: after
    // a run that verified contents, the next one verifies them too.
    m_verifyBox->setChecked(m_verifiedRun);
    m_actionNote = done;
    startCheck();
}

} // namespace filora
