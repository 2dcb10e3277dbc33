/*
 * Keeps SANE started and at most one device open for a series of requests. findDevices and open
 * start the library on first need; open stores the handle that setOption and scan then use, and
 * both give up when there is none. scan fits the settings, lets a SaneAcquisition read the pages,
 * and turns its exceptions into a Result.
 */
#include "scanner/SaneSession.h"

#include "core/Logging.h"
#include "scanner/SaneOptions.h"
#include "scanner/SaneStatus.h"
#include "scanner/ScanError.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

#include <sane/saneopts.h>

#include <csignal>
#include <new>

namespace filora {

namespace {

QString unavailableMessage()
{
    return QCoreApplication::translate("filora::SaneSession", "The scanner is not available.");
}

QString text(SANE_String_Const s)
{
    return s ? QString::fromUtf8(s).trimmed() : QString();
}

// Searches the whole name, so "ADF Duplex" and "Automatic Document Feeder" match and "Flatbed"
// does not. A match makes the acquisition go on until the feeder is empty.
bool isFeeder(const QString &source)
{
    static const QRegularExpression feeder(QStringLiteral("feeder|adf|duplex"),
                                           QRegularExpression::CaseInsensitiveOption);
    return source.contains(feeder);
}

SaneSession::Result failed(const QString &message)
{
    SaneSession::Result result;
    result.end = SaneSession::Result::End::Failed;
    result.message = message;
    return result;
}

} // namespace

SaneSession::~SaneSession()
{
    // The handle must be closed while SANE is still running; sane_exit follows only a sane_init
    // that succeeded.
    closeDevice();
    if (m_started && m_status == SANE_STATUS_GOOD)
        sane_exit();
}

bool SaneSession::start()
{
    if (!m_started) {
        // Set before the outcome is known, so a failed sane_init is not tried again and later
        // calls return false at once.
        m_started = true;
        // Backends feed their data through pipes; a cancel closes the reading end while their
        // reader may still write, and the default SIGPIPE would end the program.
        struct sigaction ignore{};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, nullptr);
        SANE_Int version = 0;
        m_status = sane_init(&version, nullptr);
    }
    return m_status == SANE_STATUS_GOOD;
}

void SaneSession::closeDevice()
{
    if (m_handle)
        sane_close(m_handle);
    m_handle = nullptr;
}

QList<ScannerDevice> SaneSession::findDevices()
{
    QList<ScannerDevice> found;
    const SANE_Device **devices = nullptr;
    if (!start() || sane_get_devices(&devices, SANE_FALSE) != SANE_STATUS_GOOD || !devices)
        return found;
    // A null pointer ends SANE's array.
    for (const SANE_Device **d = devices; *d; ++d) {
        const QString label = QStringList{text((*d)->vendor), text((*d)->model)}.join(QLatin1Char(' ')).trimmed();
        found << ScannerDevice{text((*d)->name), label.isEmpty() ? text((*d)->name) : label};
    }
    // Labels are copied before any is changed, or the second of two equal ones would no longer
    // find its twin. Two devices labelled "Flat 1" and named test:0 and test:1 become "Flat 1
    // (test:0)" and "Flat 1 (test:1)".
    QStringList labels;
    for (const ScannerDevice &device : std::as_const(found))
        labels << device.label;
    for (ScannerDevice &device : found)
        if (labels.count(device.label) > 1 && device.label != device.name)
            device.label += QStringLiteral(" (") + device.name + QLatin1Char(')');
    return found;
}

std::optional<ScanOffer> SaneSession::open(const QString &name, QString *reason)
{
    closeDevice();
    if (!start()) {
        *reason = unavailableMessage();
        return std::nullopt;
    }
    SANE_Handle handle = nullptr;
    const SANE_Status status = sane_open(name.toUtf8().constData(), &handle);
    qCInfo(scannerLog) << "opening" << name << "SANE status" << sane_strstatus(status);
    // SANE_STATUS_GOOD has an empty message, so a good status without a handle needs a text of its
    // own.
    if (status != SANE_STATUS_GOOD || !handle) {
        *reason = status == SANE_STATUS_GOOD ? unavailableMessage() : saneStatusMessage(status);
        return std::nullopt;
    }
    m_handle = handle;
    return SaneOptions(m_handle).offer();
}

bool SaneSession::setOption(const QString &name, const QString &value)
{
    return m_handle && SaneOptions(m_handle).set(name.toUtf8().constData(), value) == SANE_STATUS_GOOD;
}

SaneSession::Result SaneSession::scan(const ScanSettings &wanted, const CancelToken &cancel,
                                      const SaneAcquisition::Progress &progress)
{
    if (!m_handle)
        return failed(unavailableMessage());
    Result result;
    try {
        const SaneOptions options(m_handle);
        const ScanSettings settings = options.apply(wanted);
        // The device may have rounded the resolution; pages are sized by what it uses.
        const double dpi = options.number(SANE_NAME_SCAN_RESOLUTION).value_or(settings.resolution);
        // The fitted value is used when the device reports no resolution above 0.
        SaneAcquisition acquisition(m_handle, isFeeder(settings.source), dpi > 0 ? dpi : settings.resolution,
                                    cancel, progress);
        result.pages = acquisition.run();
        // Reached only when run returned. After an exception the pages stay empty, as `failed`
        // makes a new Result and a cancel sets only the end.
        result.end = Result::End::Finished;
    } catch (const SaneAcquisition::Cancelled &) {
        result.end = Result::End::Cancelled;
    } catch (const ScanError &e) {
        result = failed(e.description());
    } catch (const PdfError &e) {
        result = failed(e.description());
    } catch (const std::bad_alloc &) {
        result = failed(saneStatusMessage(SANE_STATUS_NO_MEM));
    }
    // Stops a page still coming in and ends the batch; only this thread may call into the backend.
    sane_cancel(m_handle);
    return result;
}

} // namespace filora
