#pragma once

#include "scanner/ScanOffer.h"
#include "scanner/ScanSettings.h"
#include "scanner/ScannerDevice.h"

#include <QList>
#include <QObject>
#include <QString>

namespace filora {

// Pages from scanners, as the windows ask for them: find the devices, open one and read what it
// offers, scan from it with chosen settings, write the pages as one PDF. Used from the window's
// thread: every request returns at once and its answer comes as a signal on that thread. A
// failed or cancelled scan keeps no page, so a document is never written with pages missing.
class Scanner : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Looks for devices; devicesFound follows. A discovery under way is not started twice.
    virtual void discover() = 0;
    // True once a discovery has delivered its list.
    virtual bool hasDiscovered() const = 0;
    // True while a discovery is under way (SANE may be waiting for a network backend's timeout).
    virtual bool isDiscovering() const { return false; }
    // What the last discovery found, in the order the system lists the devices.
    virtual QList<ScannerDevice> devices() const = 0;

    // Opens a device by its name, closing any other; deviceOpened or deviceUnavailable follows.
    virtual void openDevice(const QString &name) = 0;
    // Scans from the open device: every page from a document feeder until it is empty, one page
    // from a flatbed. pageStarted and pageProgress while the pages come in, then one of
    // scanFinished, scanCancelled and scanFailed. Settings the device lacks are fitted to its offer.
    virtual void startScan(const ScanSettings &settings) = 0;
    // Asks the scan under way to stop. Unless scanFinished was already emitted, scanCancelled
    // follows and no page is kept.
    virtual void cancelScan() = 0;

    // The pages of the last scan that finished.
    virtual int pageCount() const = 0;
    // Writes those pages in order as one PDF; the file at `path` is replaced only by a complete
    // one. False, with the reason for the user in *error, when there is nothing to write or the
    // writing fails.
    virtual bool writePdf(const QString &path, QString *error) = 0;

signals:
    void devicesFound(const QList<filora::ScannerDevice> &devices);
    void deviceOpened(const QString &name, const filora::ScanOffer &offer);
    // `reason` is the device's own answer in words.
    void deviceUnavailable(const QString &name, const QString &reason);
    // Page `number` (from 1) has started.
    void pageStarted(int number);
    // The bytes of the current page so far; `expected` is -1 when the device cannot tell.
    void pageProgress(qint64 received, qint64 expected);
    void scanFinished(int pages);
    void scanCancelled();
    void scanFailed(const QString &message);
};

} // namespace filora
