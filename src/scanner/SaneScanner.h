#pragma once

#include "pdf/PdfWriter.h"
#include "scanner/Scanner.h"

#include <QObject>
#include <QThread>

#include <memory>

namespace filora {

class CancelToken;
class SaneSession;

// The scanner over SANE. Every SANE call, sane_init and the discovery included, runs on this
// object's worker thread, one request after the other; the answers come back to the thread
// that owns the object. A scan reads the pages there, waiting on the device's select
// descriptor and a wake-up for the cancel. One per process: SANE is started with it and ended
// with it, after the requests under way are done (a scan under way is cancelled first).
class SaneScanner : public Scanner
{
    Q_OBJECT

public:
    explicit SaneScanner(QObject *parent = nullptr);
    ~SaneScanner() override;
    SaneScanner(const SaneScanner &) = delete;
    SaneScanner &operator=(const SaneScanner &) = delete;

    void discover() override;
    bool hasDiscovered() const override { return m_discovered; }
    bool isDiscovering() const override { return m_discovering; }
    QList<ScannerDevice> devices() const override { return m_devices; }
    void openDevice(const QString &name) override;
    // One scan at a time: a request while one is under way is ignored.
    void startScan(const ScanSettings &settings) override;
    void cancelScan() override;
    int pageCount() const override { return m_pages.pageCount(); }
    bool writePdf(const QString &path, QString *error) override;

    // Sets an option of the open device by its SANE name to a value written as text ("yes",
    // "150", "Flatbed"), after the requests before it; optionSet follows. For the tests and
    // benchmarks, which set the test device's own options.
    void setOption(const QString &name, const QString &value);

signals:
    // `accepted` is false when the device has no such option or refuses the value.
    void optionSet(const QString &name, bool accepted);

private:
    // Runs `work` on the worker thread after the requests before it.
    template <class Work>
    void onWorker(Work work);
    // Runs `work` on this object's thread; called on the worker.
    template <class Work>
    void answer(Work work);
    // The SANE session, made on the worker at its first request; used there only.
    SaneSession &session();

    QThread m_thread;
    QObject m_worker; // the worker thread's receiver of requests
    std::unique_ptr<SaneSession> m_session;

    bool m_discovering = false;
    bool m_discovered = false;
    QList<ScannerDevice> m_devices;
    std::shared_ptr<CancelToken> m_scan; // the scan under way
    PdfWriter m_pages;
};

} // namespace filora
