#pragma once

#include <QDateTime>
#include <QDialog>
#include <QTimer>

class QLabel;
class QProgressBar;
class QPushButton;

namespace filora {

// Shows which page is coming in while the scanner works, how many pages came in before it and
// for how long the scan has run, and lets the person cancel. It closes itself through finish();
// Cancel and Escape only ask the scan to stop.
class ScanProgressDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ScanProgressDialog(const QString &scannerName, QWidget *parent = nullptr);

    // Page `number` (from 1) has started.
    void setPage(int number);
    // How much of the current page has come in; `expected` is -1 when the scanner cannot tell.
    void setPageProgress(qint64 received, qint64 expected);
    // The scan is over.
    void finish();

    void reject() override;

signals:
    void pageStarted(int number);
    void cancelRequested();

private:
    void showTotal();

    QLabel *m_page;
    QLabel *m_total;
    QProgressBar *m_bar;
    QPushButton *m_cancel;
    bool m_finished = false;
    int m_pagesDone = 0;
    // The time runs from the dialog's making, which is the scan's start.
    QDateTime m_started;
    QTimer m_clockTick;
};

} // namespace filora
