/*
 * Keeps slow SANE calls off the owner's thread by passing closures between two event loops. A
 * public request is queued to the worker with onWorker(), uses the session there, and queues its
 * outcome back with answer(), which updates the members and emits the signals. The session is thus
 * touched on the worker alone and the flags, device list and pages on the owner's thread alone,
 * without locks. The cancel token is shared by both, so a cancel need not wait in the queue.
 */
#include "scanner/SaneScanner.h"

#include "scanner/CancelToken.h"
#include "scanner/SaneSession.h"

namespace filora {

SaneScanner::SaneScanner(QObject *parent)
    : Scanner(parent)
{
    m_thread.setObjectName(QStringLiteral("SANE"));
    // Calls queued to m_worker now run in the event loop of m_thread.
    m_worker.moveToThread(&m_thread);
    m_thread.start();
}

SaneScanner::~SaneScanner()
{
    // Otherwise the wait below would last until the whole scan is over.
    if (m_scan)
        m_scan->cancel();
    // After every request before it: SANE ends on its own thread, which then stops.
    onWorker([this] {
        m_session.reset();
        m_thread.quit();
    });
    // The queued closures use this object's members, so the thread must have ended before they are
    // destroyed.
    m_thread.wait();
}

template <class Work>
void SaneScanner::onWorker(Work work)
{
    QMetaObject::invokeMethod(&m_worker, std::move(work), Qt::QueuedConnection);
}

template <class Work>
void SaneScanner::answer(Work work)
{
    // Answers still queued when this object is destroyed are dropped by Qt.
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

SaneSession &SaneScanner::session()
{
    if (!m_session)
        m_session = std::make_unique<SaneSession>();
    return *m_session;
}

void SaneScanner::discover()
{
    if (m_discovering)
        return;
    m_discovering = true;
    onWorker([this] {
        const QList<ScannerDevice> found = session().findDevices();
        answer([this, found] {
            // Cleared before the signal, so that a slot can start another discovery.
            m_discovering = false;
            m_discovered = true;
            m_devices = found;
            emit devicesFound(found);
        });
    });
}

void SaneScanner::openDevice(const QString &name)
{
    onWorker([this, name] {
        QString reason;
        const std::optional<ScanOffer> offer = session().open(name, &reason);
        answer([this, name, offer, reason] {
            if (offer)
                emit deviceOpened(name, *offer);
            else
                emit deviceUnavailable(name, reason);
        });
    });
}

void SaneScanner::setOption(const QString &name, const QString &value)
{
    onWorker([this, name, value] {
        const bool accepted = session().setOption(name, value);
        answer([this, name, accepted] { emit optionSet(name, accepted); });
    });
}

void SaneScanner::startScan(const ScanSettings &settings)
{
    if (m_scan)
        return;
    // Pages of the previous scan are gone from here on, even if the new one fails.
    m_pages = PdfWriter();
    // The worker's closure holds its own reference, so the token outlives the reset of m_scan.
    const auto cancel = std::make_shared<CancelToken>();
    m_scan = cancel;
    onWorker([this, settings, cancel] {
        const SaneAcquisition::Progress progress{
            [this](int number) { answer([this, number] { emit pageStarted(number); }); },
            [this](qint64 received, qint64 expected) {
                answer([this, received, expected] { emit pageProgress(received, expected); });
            }};
        const auto result = std::make_shared<SaneSession::Result>(session().scan(settings, *cancel, progress));
        answer([this, cancel, result] {
            // Reset before the signals, so that a slot can start the next scan at once.
            m_scan.reset();
            // A cancel asked for before the pages arrived here keeps none, even of a scan
            // that was over by then.
            if (cancel->isCancelled() || result->end == SaneSession::Result::End::Cancelled) {
                emit scanCancelled();
            } else if (result->end == SaneSession::Result::End::Failed) {
                emit scanFailed(result->message);
            } else {
                m_pages = std::move(result->pages);
                emit scanFinished(m_pages.pageCount());
            }
        });
    });
}

void SaneScanner::cancelScan()
{
    // Only raises the flag and wakes the worker; scanCancelled follows once the scan has ended
    // there.
    if (m_scan)
        m_scan->cancel();
}

bool SaneScanner::writePdf(const QString &path, QString *error)
{
    try {
        m_pages.save(path);
        return true;
    } catch (const PdfError &e) {
        *error = e.description();
        return false;
    }
}

} // namespace filora
