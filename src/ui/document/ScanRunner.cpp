/*
 * Turns the scanner's signals into one blocking call. run() opens the device, asks for the
 * settings, scans and writes the PDF, and returns at the first step that does not succeed. open()
 * and scan() each connect handlers that fill in local variables, start the work and run an event
 * loop until an answer is in. The connections hang on a local object, so no handler runs after
 * those variables are gone.
 */
#include "ui/document/ScanRunner.h"

#include "scanner/Scanner.h"
#include "ui/document/ScanProgressDialog.h"
#include "ui/document/ScanSettingsDialog.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QScopeGuard>

#include <functional>

namespace filora {

namespace {

// Waits for `done` with the window painting but taking no input, as while a dialog is busy.
void waitFor(const std::function<bool()> &done, QEventLoop &loop)
{
    // The answer may have come during the call that started the work. The quit() was then lost on
    // a loop not yet running, and exec() would wait without end.
    if (done())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

ScanRunner::ScanRunner(Scanner &scanner, PrefsElement preferences, QWidget *parent)
    : m_scanner(scanner)
    , m_preferences(std::move(preferences))
    , m_parent(parent)
{
}

ScanRunner::Result ScanRunner::run(const ScannerDevice &device, const QString &pdfPath)
{
    QString reason;
    const std::optional<ScanOffer> offer = open(device.name, &reason);
    if (!offer)
        return {Outcome::Unavailable, 0, reason};
    const std::optional<ScanSettings> answer = ScanSettingsDialog::ask(
        m_parent, device.label, *offer, rememberedScanSettings(m_preferences, device.name));
    // A default Result means Cancelled with no pages.
    if (!answer)
        return {};
    const ScanSettings settings = fitted(*answer, *offer);
    // Remembered before the scan, so that the choice is kept even when the scan fails or is
    // cancelled.
    rememberScanSettings(m_preferences, device.name, settings);

    const Result scanned = scan(device.label, settings);
    if (scanned.outcome != Outcome::Written)
        return scanned;
    QString error;
    // The path is first used here, after a complete scan; a cancelled or failed one leaves a PDF
    // already there as it was.
    if (!m_scanner.writePdf(pdfPath, &error))
        return {Outcome::Failed, 0, error};
    return scanned;
}

std::optional<ScanOffer> ScanRunner::open(const QString &device, QString *reason)
{
    std::optional<ScanOffer> offer;
    bool answered = false;
    QEventLoop loop;
    // Declared after the variables the handlers use, so it is destroyed, and the handlers
    // disconnected, before them.
    QObject connections;
    QObject::connect(&m_scanner, &Scanner::deviceOpened, &connections,
                     [&](const QString &name, const ScanOffer &opened) {
                         // An answer about another device must not end this wait.
                         if (name != device)
                             return;
                         offer = opened;
                         answered = true;
                         loop.quit();
                     });
    QObject::connect(&m_scanner, &Scanner::deviceUnavailable, &connections,
                     [&](const QString &name, const QString &why) {
                         if (name != device)
                             return;
                         *reason = why;
                         answered = true;
                         loop.quit();
                     });
    // Called once both handlers are connected, as the answer may come before the call returns.
    // `offer` stays empty when the device is unavailable.
    m_scanner.openDevice(device);
    waitFor([&answered] { return answered; }, loop);
    return offer;
}

ScanRunner::Result ScanRunner::scan(const QString &label, const ScanSettings &settings)
{
    ScanProgressDialog progress(label, m_parent);
    std::optional<Result> end;
    bool cancelled = false;
    QEventLoop loop;
    // Every ending passes through here. The result is stored first, then both possible waits are
    // ended: the dialog's exec() and the loop used after the dialog closed early.
    const auto over = [&](Result result) {
        end = std::move(result);
        progress.finish();
        loop.quit();
    };
    QObject::connect(&m_scanner, &Scanner::pageStarted, &progress, &ScanProgressDialog::setPage);
    QObject::connect(&m_scanner, &Scanner::pageProgress, &progress, &ScanProgressDialog::setPageProgress);
    QObject::connect(&m_scanner, &Scanner::scanFinished, &progress, [&](int pages) {
        // A scan without pages is nothing to keep, like a cancelled one.
        over({pages > 0 ? Outcome::Written : Outcome::Cancelled, pages, QString()});
    });
    QObject::connect(&m_scanner, &Scanner::scanCancelled, &progress, [&] { over({}); });
    QObject::connect(&m_scanner, &Scanner::scanFailed, &progress,
                     [&](const QString &message) { over({Outcome::Failed, 0, message}); });
    QObject::connect(&progress, &ScanProgressDialog::cancelRequested, &progress, [&] {
        // The dialog stays open after this; the scanner's report of the end closes it through
        // `over`.
        cancelled = true;
        m_scanner.cancelScan();
    });

    m_scanner.startScan(settings);
    // A scan that ended within startScan() has already called finish(), and a dialog opened now
    // would have nothing left to close it.
    if (!end)
        progress.exec();
    // The dialog can close before the scan is over (hidden, or its parent gone): the scan is
    // stopped then, never waited for with nothing cancelled.
    if (!end) {
        cancelled = true;
        m_scanner.cancelScan();
        // The handlers write to variables of this call, so it must not return before the scanner
        // has reported the end.
        waitFor([&end] { return end.has_value(); }, loop);
    }
    // The person's cancel outweighs the scanner's report: if the last page came in just as Cancel
    // was pressed, `end` may say Written, yet the result is Cancelled and run() writes no PDF.
    if (cancelled)
        return {};
    return *end;
}

} // namespace filora
