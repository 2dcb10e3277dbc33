/*
 * Runs a SANE scan from the first sane_start to finished pages. run asks for one page after
 * another, readPage gathers the frames of a page, readFrame collects the bytes of one frame, and a
 * pageOf overload turns them into an image for the PdfWriter. The device sees a fixed order:
 * sane_start, sane_get_parameters, then sane_read until end of file, and sane_start again for the
 * next frame or page. Failures and cancels leave as exceptions, which drop the pages gathered so
 * far.
 */
#include "scanner/SaneAcquisition.h"

#include <QCoreApplication>

#include "core/Logging.h"
#include "scanner/CancelToken.h"
#include "scanner/SaneStatus.h"
#include "scanner/ScanError.h"

#include <poll.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

namespace filora {

namespace {

// A cancel made by the device ends the scan as Cancelled and not as an error. Statuses that are a
// normal end, such as SANE_STATUS_EOF in readFrame, must be handled before this call, which would
// throw for them.
void check(SANE_Status status)
{
    if (status == SANE_STATUS_CANCELLED)
        throw SaneAcquisition::Cancelled{};
    if (status != SANE_STATUS_GOOD) {
        qCInfo(scannerLog) << "SANE status" << sane_strstatus(status);
        throw ScanError(saneStatusMessage(status));
    }
}

} // namespace

struct SaneAcquisition::Frame
{
    SANE_Parameters parameters{};
    QByteArray data;
    int lines() const
    {
        // Counts whole rows only: with 100 bytes per line, 1050 bytes are 10 lines, or 8 when the
        // device announced 8. A device that announces none gets the rows that arrived.
        const qsizetype complete = parameters.bytes_per_line > 0 ? data.size() / parameters.bytes_per_line : 0;
        return static_cast<int>(parameters.lines > 0 ? qMin<qsizetype>(parameters.lines, complete) : complete);
    }
};

namespace {

using Frame = SaneAcquisition::Frame;

// Samples of 1, 8 or 16 bits as tight rows of bytes; a set bit is full intensity.
QByteArray eightBit(const Frame &frame, int samplesPerLine, int lines)
{
    const int depth = frame.parameters.depth;
    const auto stride = static_cast<qsizetype>(frame.parameters.bytes_per_line);
    QByteArray out(qsizetype(samplesPerLine) * lines, Qt::Uninitialized);
    for (int y = 0; y < lines; ++y) {
        const auto *row = reinterpret_cast<const unsigned char *>(frame.data.constData() + y * stride);
        char *to = out.data() + qsizetype(y) * samplesPerLine;
        for (int x = 0; x < samplesPerLine; ++x) {
            if (depth == 1) {
                // The leftmost pixel is the highest bit: x = 10 takes row[1] shifted right by 5.
                to[x] = (row[x / 8] >> (7 - x % 8)) & 1 ? char(0xFF) : char(0);
            } else if (depth == 16) {
                quint16 sample = 0;
                // SANE sends 16-bit samples in the machine's own byte order, so a plain copy gives
                // the value; the shift keeps its high byte, 0xABCD becoming 0xAB.
                std::memcpy(&sample, row + 2 * x, sizeof sample);
                to[x] = static_cast<char>(sample >> 8);
            } else {
                to[x] = static_cast<char>(row[x]);
            }
        }
    }
    return out;
}

bool supportedDepth(int depth)
{
    return depth == 1 || depth == 8 || depth == 16;
}

PageImage pageOf(const Frame &frame, double dpi)
{
    const SANE_Parameters &p = frame.parameters;
    PageImage page;
    page.width = p.pixels_per_line;
    page.height = frame.lines();
    page.dpi = dpi;
    if (page.width <= 0 || page.height <= 0)
        throw ScanError(QCoreApplication::translate("filora::SaneAcquisition", "The scanner sent an empty page."));
    if (!supportedDepth(p.depth))
        throw ScanError(QCoreApplication::translate("filora::SaneAcquisition",
                                                    "The scanner sent the page in a form that cannot be stored."));
    const bool colour = p.format == SANE_FRAME_RGB;
    page.format = colour ? PageImage::Format::Rgb8 : PageImage::Format::Grey8;
    // Grey bits stay packed and 8-bit samples keep the device's row length, padding included;
    // 16-bit samples and 1-bit colour are converted to tight 8-bit rows.
    if (!colour && p.depth == 1) {
        page.format = PageImage::Format::Mono1;
        page.bytesPerLine = p.bytes_per_line;
        page.pixels = frame.data;
    } else if (p.depth == 8) {
        page.bytesPerLine = p.bytes_per_line;
        page.pixels = frame.data;
    } else {
        const int samples = page.width * (colour ? 3 : 1);
        page.bytesPerLine = samples;
        page.pixels = eightBit(frame, samples, page.height);
    }
    return page;
}

// Three frames of one colour each, as three-pass scanners send them.
PageImage pageOf(const std::array<std::optional<Frame>, 3> &planes, double dpi)
{
    if (!planes[0] || !planes[1] || !planes[2])
        throw ScanError(QCoreApplication::translate("filora::SaneAcquisition", "The scanner sent an incomplete page."));
    const int width = planes[0]->parameters.pixels_per_line;
    int height = planes[0]->lines();
    for (const auto &plane : planes) {
        // Depths may differ between the planes, since each is converted on its own; widths may
        // not, as the merge below uses one index for all three.
        if (plane->parameters.pixels_per_line != width || !supportedDepth(plane->parameters.depth))
            throw ScanError(QCoreApplication::translate("filora::SaneAcquisition",
                                                        "The scanner sent the page in a form that cannot be stored."));
        // The shortest plane sets the height, so 3508, 3508 and 3500 lines give a page of 3500.
        height = qMin(height, plane->lines());
    }
    if (width <= 0 || height <= 0)
        throw ScanError(QCoreApplication::translate("filora::SaneAcquisition", "The scanner sent an empty page."));
    std::array<QByteArray, 3> bytes;
    for (std::size_t c = 0; c < 3; ++c)
        bytes[c] = eightBit(*planes[c], width, height);
    PageImage page;
    page.format = PageImage::Format::Rgb8;
    page.width = width;
    page.height = height;
    page.dpi = dpi;
    page.bytesPerLine = qsizetype(width) * 3;
    page.pixels = QByteArray(page.bytesPerLine * height, Qt::Uninitialized);
    char *to = page.pixels.data();
    const qsizetype count = qsizetype(width) * height;
    // The planes are now tight and equally long, so byte i of each belongs to pixel i; pixel 1
    // fills bytes 3, 4 and 5 with red, green and blue.
    for (qsizetype i = 0; i < count; ++i)
        for (std::size_t c = 0; c < 3; ++c)
            *to++ = bytes[c].at(i);
    return page;
}

} // namespace

// The token is held by reference and must outlive this object.
SaneAcquisition::SaneAcquisition(SANE_Handle handle, bool feeder, double dpi, const CancelToken &cancel,
                                 Progress progress)
    : m_handle(handle)
    , m_feeder(feeder)
    , m_dpi(dpi)
    , m_cancel(cancel)
    , m_progress(std::move(progress))
{
}

PdfWriter SaneAcquisition::run()
{
    PdfWriter pages;
    for (int number = 1;; ++number) {
        // A cancel between two pages finds no read to stop, so it is checked here too.
        throwIfCancelled();
        const SANE_Status started = sane_start(m_handle);
        qCInfo(scannerLog) << "page" << number << "started, SANE status" << sane_strstatus(started);
        // The feeder running empty ends the batch; empty from the start, it is a fault.
        if (started == SANE_STATUS_NO_DOCS && m_feeder && number > 1)
            break;
        // Comes after the test for an empty feeder, because check would throw for that status and
        // lose a complete batch.
        check(started);
        m_progress.pageStarted(number);
        pages.addPage(readPage());
        if (!m_feeder)
            break;
    }
    return pages;
}

void SaneAcquisition::throwIfCancelled() const
{
    if (m_cancel.isCancelled())
        throw Cancelled{};
}

PageImage SaneAcquisition::readPage()
{
    std::optional<Frame> single;
    std::array<std::optional<Frame>, 3> planes;
    for (;;) {
        throwIfCancelled();
        Frame frame;
        check(sane_get_parameters(m_handle, &frame.parameters));
        readFrame(frame);
        const bool last = frame.parameters.last_frame == SANE_TRUE;
        switch (frame.parameters.format) {
        case SANE_FRAME_GRAY:
        case SANE_FRAME_RGB:
            single = std::move(frame);
            break;
        case SANE_FRAME_RED:
        case SANE_FRAME_GREEN:
        case SANE_FRAME_BLUE:
            // The three colours are consecutive in SANE's enumeration, so red, green and blue land
            // at 0, 1 and 2 whatever order they come in.
            planes[static_cast<std::size_t>(frame.parameters.format - SANE_FRAME_RED)] = std::move(frame);
            break;
        default:
            throw ScanError(QCoreApplication::translate("filora::SaneAcquisition",
                                                        "The scanner sent the page in a form that cannot be stored."));
        }
        if (last)
            break;
        throwIfCancelled();
        // Each further frame needs its own sane_start. An empty feeder is an error here, as the
        // page is still incomplete.
        check(sane_start(m_handle));
    }
    return single ? pageOf(*single, m_dpi) : pageOf(planes, m_dpi);
}

// The device's descriptor to wait on for this frame, or -1 when it has none. Reads are made
// non-blocking where the device allows it; a read with nothing yet simply returns no bytes.
int SaneAcquisition::selectFd()
{
    // Asked anew for each frame, because SANE allows both calls only after sane_start and keeps
    // the descriptor valid only until the next one.
    SANE_Int fd = -1;
    // Without the cancel's descriptor there would be nothing to wait on besides the device.
    if (m_cancel.fd() < 0 || sane_get_select_fd(m_handle, &fd) != SANE_STATUS_GOOD || fd < 0)
        return -1;
    sane_set_io_mode(m_handle, SANE_TRUE);
    return fd;
}

// Returns when the device has data, or false when its descriptor is closed (devices close it
// after the last data of a frame); throws Cancelled when woken instead.
bool SaneAcquisition::waitForData(int fd) const
{
    std::array<pollfd, 2> fds{pollfd{fd, POLLIN, 0}, pollfd{m_cancel.fd(), POLLIN, 0}};
    for (;;) {
        const int ready = poll(fds.data(), fds.size(), -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            throw ScanError(saneStatusMessage(SANE_STATUS_IO_ERROR));
        // Tested before the device's descriptor, so a cancel wins when both are ready.
        throwIfCancelled();
        if (fds[0].revents != 0)
            return (fds[0].revents & POLLNVAL) == 0;
    }
}

void SaneAcquisition::readFrame(Frame &frame)
{
    constexpr qsizetype chunk = 256 * 1024;
    const qint64 expected =
        frame.parameters.lines > 0 ? qint64(frame.parameters.lines) * frame.parameters.bytes_per_line : -1;
    // The buffer grows by a full chunk before each read, the one that meets end of file included,
    // so the extra chunk avoids a late reallocation.
    if (expected > 0)
        frame.data.reserve(static_cast<qsizetype>(expected) + chunk);
    // A report per hundredth of the frame, or per chunk when its size is unknown, whatever the
    // device's reads are.
    const qint64 step = expected > 0 ? qMax<qint64>(1, expected / 100) : chunk;
    qint64 reported = 0;
    m_progress.pageProgress(0, expected);
    // Once waitForData finds it closed, fd becomes -1 and the remaining reads go ahead without
    // waiting until the device reports end of file.
    int fd = selectFd();
    for (;;) {
        // Without a descriptor a cancel takes effect when the blocking read returns.
        if (fd >= 0 && !waitForData(fd))
            fd = -1;
        throwIfCancelled();
        const qsizetype at = frame.data.size();
        frame.data.resize(at + chunk);
        SANE_Int length = 0;
        const SANE_Status status = sane_read(m_handle, reinterpret_cast<SANE_Byte *>(frame.data.data() + at),
                                             static_cast<SANE_Int>(chunk), &length);
        // Cut back to the bytes received, so data.size() is the count of the frame so far and the
        // next read appends right after it.
        frame.data.resize(at + (status == SANE_STATUS_GOOD ? length : 0));
        if (status == SANE_STATUS_EOF) {
            if (frame.data.size() != reported)
                m_progress.pageProgress(frame.data.size(), expected);
            return;
        }
        check(status);
        if (frame.data.size() - reported >= step) {
            reported = frame.data.size();
            m_progress.pageProgress(reported, expected);
        }
    }
}

} // namespace filora
