#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace filora {

// Shows which page is coming in while the scanner works, and lets the person cancel. It closes
// itself through finish(); Cancel and Escape only ask the scan to stop.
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
    QLabel *m_page;
    QProgressBar *m_bar;
    QPushButton *m_cancel;
    bool m_finished = false;
};

} // namespace filora
