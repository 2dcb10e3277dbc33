#pragma once

#include "settings/PrefsElement.h"
#include "scanner/ScanOffer.h"
#include "scanner/ScanSettings.h"
#include "scanner/ScannerDevice.h"

#include <QString>

#include <optional>

class QWidget;

namespace filora {

class Scanner;

// A scan as the person makes it from a document dialog, over the scanner's signals: the device
// opened, the settings asked for (the remembered ones first), the progress shown while the
// pages come in, the pages written as one PDF. run() returns when all is over; meanwhile the
// window keeps painting, and only the dialogs of the scan take input.
class ScanRunner
{
public:
    enum class Outcome {
        Written, // the pages are in the PDF
        Cancelled, // at the settings or while scanning, or no page came: nothing written
        Unavailable, // the device could not be opened
        Failed, // the scan or the writing failed
    };
    struct Result
    {
        Outcome outcome = Outcome::Cancelled;
        int pages = 0;
        // Failed: why, for the user; Unavailable: the device's answer.
        QString message;
    };

    // The settings are remembered below `preferences`, the preferences root; the dialogs
    // belong to `parent`.
    ScanRunner(Scanner &scanner, PrefsElement preferences, QWidget *parent);

    // Scans from `device` into the PDF at `pdfPath`, which is replaced only by a complete one.
    Result run(const ScannerDevice &device, const QString &pdfPath);

private:
    std::optional<ScanOffer> open(const QString &device, QString *reason);
    Result scan(const QString &label, const ScanSettings &settings);

    Scanner &m_scanner;
    PrefsElement m_preferences;
    QWidget *m_parent;
};

} // namespace filora
