#include "ui/document/ScanProgressDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace filora {

ScanProgressDialog::ScanProgressDialog(const QString &scannerName, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ScanProgressDialog"));
    setWindowTitle(QStringLiteral("Scanning"));
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    auto *device = new QLabel(scannerName, this);
    device->setObjectName(QStringLiteral("scannerLabel"));
    layout->addWidget(device);
    m_page = new QLabel(QStringLiteral("Page 1"), this);
    m_page->setObjectName(QStringLiteral("pageLabel"));
    layout->addWidget(m_page);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("pageBar"));
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    layout->addWidget(m_bar);

    auto *buttons = new QDialogButtonBox(this);
    m_cancel = buttons->addButton(QDialogButtonBox::Cancel);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(m_cancel, &QPushButton::clicked, this, &ScanProgressDialog::reject);
    layout->addWidget(buttons);
    setMinimumWidth(320);
}

void ScanProgressDialog::setPage(int number)
{
    if (!m_cancel->isEnabled())
        return;
    m_page->setText(QStringLiteral("Page %1").arg(number));
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    emit pageStarted(number);
}

void ScanProgressDialog::setPageProgress(qint64 received, qint64 expected)
{
    if (!m_cancel->isEnabled())
        return;
    if (expected <= 0) {
        m_bar->setRange(0, 0);
        return;
    }
    m_bar->setRange(0, 100);
    m_bar->setValue(static_cast<int>(qBound(qint64(0), received * 100 / expected, qint64(100))));
}

void ScanProgressDialog::finish()
{
    m_finished = true;
    accept();
}

void ScanProgressDialog::reject()
{
    // The dialog stays until the scanner has stopped, so the scan never outlives it.
    if (m_finished)
        return;
    if (m_cancel->isEnabled()) {
        m_cancel->setEnabled(false);
        m_page->setText(QStringLiteral("Cancelling…"));
        emit cancelRequested();
    }
}

} // namespace filora
