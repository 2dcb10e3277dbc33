#pragma once

#include "ui/check/CheckFindings.h"
#include "ui/common/Seams.h"

#include <QDialog>
#include <QFutureWatcher>
#include <QList>
#include <QString>

#include <atomic>
#include <memory>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QThreadPool;

namespace filora {

class Archive;
class Settings;

// The window that checks the archive on a worker: documents whose PDF is missing, changed or cut
// short (with "Verify contents", every stored PDF read against its SHA-256) and PDFs that no
// document names. A PDF no document names can be filed or moved to the trash; a damaged or
// missing one put back from a backup. The findings are looked for again after each of these.
class ArchiveCheckWindow : public QDialog
{
    Q_OBJECT

public:
    ArchiveCheckWindow(Archive &archive, Settings &settings, const Seams &seams, QWidget *parent = nullptr);
    ~ArchiveCheckWindow() override;

    // The findings as listed, in their order.
    const QList<CheckFinding> &findings() const { return m_findings; }

    // Every way of closing the window ends here: a running check is stopped and its place stored.
    void done(int result) override;

signals:
    // A run of the check has ended and its findings are listed.
    void checkFinished();

private slots:
    void onCheckClicked();
    void onStopClicked();
    void onFileClicked();
    void onTrashClicked();
    void onRestoreClicked();
    void onChooseBackupClicked();
    void onCheckEnded();
    void onSelectionChanged();

private:
    void buildControls();
    void startCheck();
    void stopCheck();
    void showProgress(const CopyProgress &done);
    void listFindings(const CheckRun &run);
    QString summaryOf(const CheckRun &run) const;
    // The selected findings of one sort: PDFs no document names, or damaged documents.
    QList<CheckFinding> selectedFindings(bool damaged) const;
    void showBackupFolder();
    void showResults(const QString &done, const QStringList &refused);

    Archive &m_archive;
    Settings &m_settings;
    const Seams m_seams;

    QCheckBox *m_verifyBox = nullptr;
    QPushButton *m_checkButton = nullptr;
    QPushButton *m_stopButton = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_summary = nullptr;
    QTableWidget *m_list = nullptr;
    QPushButton *m_fileButton = nullptr;
    QPushButton *m_trashButton = nullptr;
    QPushButton *m_restoreButton = nullptr;
    QLabel *m_backupLabel = nullptr;
    QPushButton *m_chooseBackupButton = nullptr;
    QPushButton *m_closeButton = nullptr;

    QThreadPool *m_pool = nullptr;
    QFutureWatcher<CheckRun> *m_run = nullptr;
    // Shared with the worker, which may still read it while the window goes.
    std::shared_ptr<std::atomic<bool>> m_stopped;
    bool m_verifiedRun = false;
    bool m_checking = false; // a run is under way
    QList<CheckFinding> m_findings;
    QString m_backupFolder;
    // What the last action did, said with the findings of the check that follows it.
    QString m_actionNote;
};

} // namespace filora
