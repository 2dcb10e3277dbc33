#pragma once

#include "pdf/PdfWriter.h"

#include <QtGlobal>

#include <sane/sane.h>

#include <functional>

namespace filora {

class CancelToken;

// Reads the pages of one scan from a started device into a PdfWriter, on the thread of the
// device's session: every SANE call on the handle is made there, a cancel's included, since
// backends are not thread-safe and SANE lets a blocked read be interrupted only from a signal
// handler. A cancel wakes the wait on the device's select descriptor.
class SaneAcquisition
{
public:
    // What the worker reports while the pages come in; called on its thread.
    struct Progress
    {
        std::function<void(int number)> pageStarted;
        std::function<void(qint64 received, qint64 expected)> pageProgress;
    };
    // The person cancelled, or the device did.
    struct Cancelled
    {
    };
    // One frame as the device sends it: a whole page, or one colour of it.
    struct Frame;

    // A feeder gives pages until it is empty, a flatbed one; pages are sized at `dpi`.
    SaneAcquisition(SANE_Handle handle, bool feeder, double dpi, const CancelToken &cancel, Progress progress);

    // The pages. Throws Cancelled, ScanError or PdfError; leaves the device to the caller's sane_cancel.
    PdfWriter run();

private:
    void throwIfCancelled() const;
    PageImage readPage();
    int selectFd();
    bool waitForData(int fd) const;
    void readFrame(Frame &frame);

    SANE_Handle m_handle;
    bool m_feeder;
    double m_dpi;
    const CancelToken &m_cancel;
    Progress m_progress;
};

} // namespace filora
