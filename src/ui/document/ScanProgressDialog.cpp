/*
 * Shows a running scan and turns what the scanning side reports into text and a bar: setPage()
 * opens a page, setPageProgress() moves the bar, and a one-second timer refreshes the elapsed time
 * between them. Cancelling is a request, so the dialog stays up until finish() is called. The
 * disabled Cancel button doubles as the "cancelling" state, which the progress methods check
 * before they touch the display.
 */
#include "ui/document/ScanProgressDialog.h"

#include "core/Clock.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace filora {

namespace {

// "0:12", "12:05", "1:02:03".
QString elapsedText(qint64 seconds)
{
    const auto twoDigits = [](qint64 value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    const QString minutesAndSeconds = twoDigits(seconds % 60);
    // Minutes stay unpadded below an hour, so 725 seconds give 725 / 60 = 12 and 725 % 60 = 5,
    // "12:05". From 3600 on the hours lead and the minutes are padded too: 3723 gives 1, 62 % 60 =
    // 2 and 3, "1:02:03".
    if (seconds < 3600)
        return QStringLiteral("%1:%2").arg(seconds / 60).arg(minutesAndSeconds);
    return QStringLiteral("%1:%2:%3").arg(seconds / 3600).arg(twoDigits(seconds / 60 % 60), minutesAndSeconds);
}

} // namespace

ScanProgressDialog::ScanProgressDialog(const QString &scannerName, QWidget *parent)
    : QDialog(parent)
    , m_started(clock::now())
{
    setObjectName(QStringLiteral("ScanProgressDialog"));
    setWindowTitle(tr("Scanning"));
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    auto *device = new QLabel(scannerName, this);
    device->setObjectName(QStringLiteral("scannerLabel"));
    layout->addWidget(device);
    auto *counts = new QHBoxLayout;
    m_page = new QLabel(tr("Page %1").arg(1), this);
    m_page->setObjectName(QStringLiteral("pageLabel"));
    counts->addWidget(m_page);
    counts->addStretch();
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("totalLabel"));
    counts->addWidget(m_total);
    layout->addLayout(counts);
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

    showTotal();
    m_clockTick.setInterval(1000);
    connect(&m_clockTick, &QTimer::timeout, this, &ScanProgressDialog::showTotal);
    m_clockTick.start();
}

void ScanProgressDialog::setPage(int number)
{
    // A page reported after Cancel would overwrite "Cancelling…", so it is ignored and
    // pageStarted() is not emitted for it.
    if (!m_cancel->isEnabled())
        return;
    m_page->setText(tr("Page %1").arg(number));
    // Page 3 starting means two pages are complete.
    m_pagesDone = number - 1;
    showTotal();
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    emit pageStarted(number);
}

void ScanProgressDialog::setPageProgress(qint64 received, qint64 expected)
{
    if (!m_cancel->isEnabled())
        return;
    if (expected <= 0) {
        // A range of 0 to 0 turns the bar into a busy indicator; the next known size or page sets
        // 0 to 100 again.
        m_bar->setRange(0, 0);
        return;
    }
    m_bar->setRange(0, 100);
    // Multiplied before dividing, since 1 / 3 would be 0 in whole numbers while 100 / 3 gives 33.
    // The bound keeps the bar at 100 when more arrives than was expected.
    m_bar->setValue(static_cast<int>(qBound(qint64(0), received * 100 / expected, qint64(100))));
}

void ScanProgressDialog::showTotal()
{
    // The wall clock can be set back during a scan; the time then shows as 0:00 instead of a
    // negative value.
    m_total->setText(tr("%n page(s) scanned, %1", nullptr, m_pagesDone)
                         .arg(elapsedText(std::max(qint64(0), m_started.secsTo(clock::now())))));
}

void ScanProgressDialog::finish()
{
    m_finished = true;
    accept();
}

// Escape and the window's close button arrive here as well as Cancel. The base class is not
// called, so the dialog stays open, and a second request finds the button disabled and emits
// nothing.
void ScanProgressDialog::reject()
{
    // The dialog stays until the scanner has stopped, so the scan never outlives it.
    if (m_finished)
        return;
    if (m_cancel->isEnabled()) {
        m_cancel->setEnabled(false);
        m_page->setText(tr("Cancelling…"));
        emit cancelRequested();
    }
}

} // namespace filora
