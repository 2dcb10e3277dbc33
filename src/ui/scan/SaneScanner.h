#pragma once

#include "ui/scan/PdfWriter.h"
#include "ui/scan/ScanSettings.h"
#include "ui/scan/Scanner.h"

#include <QList>
#include <QString>

namespace filora {

// The scanner over SANE: the sources are SANE's devices in the order SANE lists them. A scan
// asks for the settings (remembered per device), then reads the pages on a worker thread while
// a progress dialog shows them coming in: every page from a document feeder until it is
// empty, one page from a flatbed. Any failure or a cancel leaves no page, so a document is
// never written with pages missing.
class SaneScanner : public Scanner
{
public:
    SaneScanner();
    ~SaneScanner() override;
    SaneScanner(const SaneScanner &) = delete;
    SaneScanner &operator=(const SaneScanner &) = delete;

    // Lists the devices afresh.
    int sourceCount() override;
    // Vendor and model; the device name is added when two sources would read alike.
    QString sourceName(int index) override;
    bool selectSource(int index) override;
    void acquire(QWidget *parent) override;
    int pageCount() const override;
    void writePdf(const QString &path) override;

    // SANE's name of a source, e.g. "test:0".
    QString deviceName(int index) const;
    // What the selected device offers in the settings dialog; empty when none is selected.
    ScanOffer offer() const;
    // Sets an option of the selected device by its SANE name to a value written as text
    // ("yes", "150", "Flatbed"); false when there is no such option or the device refuses it.
    bool setOption(const QString &name, const QString &value);

private:
    struct Source
    {
        QString device;
        QString label;
    };
    void closeDevice();

    QList<Source> m_sources;
    void *m_handle = nullptr;
    Source m_selected;
    PdfWriter m_pages;
};

} // namespace filora
