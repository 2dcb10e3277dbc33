/*
 * Drives scanners through the SANE C API and turns the frames they send into PDF pages. Helper
 * functions look up a device's options by name, reduce them to a DeviceOffer and write the chosen
 * settings back. SaneScanner::acquire applies those settings, then runs an Acquisition on a worker
 * thread while the progress dialog's event loop runs on the caller's. An atomic flag and an
 * eventfd carry a cancel to the worker, queued calls carry progress to the dialog, and the results
 * are read only after the thread has ended. sourceCount must fill the list before selectSource,
 * and selectSource must succeed before acquire.
 */
#include "ui/scan/SaneScanner.h"

#include "ui/scan/SaneStatus.h"
#include "ui/scan/ScanProgressDialog.h"
#include "ui/scan/ScanSettingsDialog.h"

#include <QRegularExpression>
#include <QThread>

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <memory>
#include <optional>

namespace filora {

namespace {

// sane_init once per process; sane_exit when the process ends.
class SaneSession
{
public:
    SaneSession()
    {
        // Backends feed their data through pipes; a cancel closes the reading end while their
        // reader may still write, and the default SIGPIPE would end the program.
        struct sigaction ignore{};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        // This holds for the whole process, not just for scanning: a write to a pipe nobody reads
        // now fails with EPIPE instead of raising a fatal signal.
        sigaction(SIGPIPE, &ignore, nullptr);
        SANE_Int version = 0;
        m_status = sane_init(&version, nullptr);
    }
    ~SaneSession()
    {
        // sane_exit is paired only with a sane_init that succeeded.
        if (m_status == SANE_STATUS_GOOD)
            sane_exit();
    }
    SaneSession(const SaneSession &) = delete;
    SaneSession &operator=(const SaneSession &) = delete;
    bool ready() const { return m_status == SANE_STATUS_GOOD; }

private:
    SANE_Status m_status;
};

bool saneReady()
{
    // The first call initialises SANE, and the language makes that safe from several threads. A
    // failed start is remembered too: later calls return false without trying again.
    static SaneSession session;
    return session.ready();
}

QString unavailableMessage()
{
    return QStringLiteral("The scanner is not available.");
}

// SANE_Fixed keeps 16 fraction bits, so the word 9830400 is 150.0.
double unfix(SANE_Word value)
{
    return value / 65536.0;
}

// Rounds to the nearest step instead of cutting off: 0.1 * 65536 is 6553.6 and becomes 6554, not
// 6553.
SANE_Word fix(double value)
{
    return static_cast<SANE_Word>(std::lround(value * 65536.0));
}

QString text(SANE_String_Const s)
{
    return s ? QString::fromUtf8(s).trimmed() : QString();
}

// A device option found by its SANE name.
struct Option
{
    // Option 0 holds the option count and is never a search result; whether an option was found is
    // told by the descriptor, not by this number.
    SANE_Int number = 0;
    const SANE_Option_Descriptor *descriptor = nullptr;

    explicit operator bool() const { return descriptor != nullptr; }
    // An option can exist and still be inactive under the current settings, or be readable only;
    // neither can be set.
    bool usable() const
    {
        return descriptor && SANE_OPTION_IS_ACTIVE(descriptor->cap) && SANE_OPTION_IS_SETTABLE(descriptor->cap);
    }
    // The size is in bytes. A larger option is an array, and reading it into one SANE_Word would
    // write past that variable, so the numeric code checks this first.
    bool single() const { return descriptor->size <= static_cast<SANE_Int>(sizeof(SANE_Word)); }
};

// Searches the device anew on each call and keeps nothing, because setting one option can change
// the descriptors and the active state of others. An option that is missing, or a count that
// cannot be read, gives an empty Option.
Option findOption(SANE_Handle handle, const char *name)
{
    SANE_Int count = 0;
    if (sane_control_option(handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return {};
    // The count includes option 0 itself, so the last valid number is count - 1.
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor *d = sane_get_option_descriptor(handle, i);
        if (d && d->name && std::strcmp(d->name, name) == 0)
            return {i, d};
    }
    return {};
}

// Empty when the option is missing, cannot be set or has no list of strings; callers take that as
// no choice. The list itself ends with a null pointer.
QStringList stringChoices(const Option &option)
{
    QStringList choices;
    if (!option.usable() || option.descriptor->constraint_type != SANE_CONSTRAINT_STRING_LIST)
        return choices;
    for (const SANE_String_Const *s = option.descriptor->constraint.string_list; *s; ++s)
        choices << text(*s);
    return choices;
}

double numberOf(const Option &option, SANE_Word word)
{
    return option.descriptor->type == SANE_TYPE_FIXED ? unfix(word) : word;
}

// The whole numbers an option accepts; for a range, the usual ones within it.
QList<int> numberChoices(const Option &option)
{
    QList<int> choices;
    if (!option.usable() || !option.single())
        return choices;
    const SANE_Option_Descriptor *d = option.descriptor;
    if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
        const SANE_Word *list = d->constraint.word_list;
        // The first word of the list is its length, so the values run from index 1 up to and
        // including list[0].
        for (SANE_Word i = 1; i <= list[0]; ++i) {
            const int value = static_cast<int>(std::lround(numberOf(option, list[i])));
            // Rounding fixed-point values can make two entries equal; only the first is kept.
            if (value > 0 && !choices.contains(value))
                choices << value;
        }
        std::sort(choices.begin(), choices.end());
    } else if (d->constraint_type == SANE_CONSTRAINT_RANGE) {
        const double low = numberOf(option, d->constraint.range->min);
        const double high = numberOf(option, d->constraint.range->max);
        // A range of 100 to 600 gives 100, 150, 200, 300, 400 and 600. A range of 1 to 50 holds
        // none of these, so its upper end, 50, becomes the single choice.
        for (const int usual : {75, 100, 150, 200, 300, 400, 600, 1200})
            if (usual >= low && usual <= high)
                choices << usual;
        if (choices.isEmpty() && high >= 1)
            choices << static_cast<int>(std::lround(high));
    }
    return choices;
}

// Asks only that the option is active, not that it can be set, so a value the device fixes itself
// can still be read.
std::optional<double> readNumber(SANE_Handle handle, const char *name)
{
    const Option option = findOption(handle, name);
    if (!option || !SANE_OPTION_IS_ACTIVE(option.descriptor->cap) || !option.single() ||
        (option.descriptor->type != SANE_TYPE_INT && option.descriptor->type != SANE_TYPE_FIXED))
        return std::nullopt;
    SANE_Word word = 0;
    if (sane_control_option(handle, option.number, SANE_ACTION_GET_VALUE, &word, nullptr) != SANE_STATUS_GOOD)
        return std::nullopt;
    return numberOf(option, word);
}

// Turns text into the type the option's descriptor asks for and sends it. A missing option gives
// UNSUPPORTED; one that cannot be set, or text that does not fit the type, gives INVAL without the
// device being asked to set anything. The device may settle on a nearby value and still report
// success, which is why acquire reads the resolution back.
SANE_Status writeOption(SANE_Handle handle, const char *name, const QString &value)
{
    const Option option = findOption(handle, name);
    if (!option)
        return SANE_STATUS_UNSUPPORTED;
    if (!option.usable())
        return SANE_STATUS_INVAL;
    const SANE_Option_Descriptor *d = option.descriptor;
    SANE_Int info = 0;
    switch (d->type) {
    case SANE_TYPE_BOOL: {
        static const QStringList yes{QStringLiteral("yes"), QStringLiteral("true"), QStringLiteral("1")};
        static const QStringList no{QStringLiteral("no"), QStringLiteral("false"), QStringLiteral("0")};
        const QString word = value.trimmed().toLower();
        if (!yes.contains(word) && !no.contains(word))
            return SANE_STATUS_INVAL;
        SANE_Bool flag = yes.contains(word) ? SANE_TRUE : SANE_FALSE;
        return sane_control_option(handle, option.number, SANE_ACTION_SET_VALUE, &flag, &info);
    }
    case SANE_TYPE_INT:
    case SANE_TYPE_FIXED: {
        bool ok = false;
        const double number = value.trimmed().toDouble(&ok);
        if (!ok || !option.single())
            return SANE_STATUS_INVAL;
        SANE_Word word = d->type == SANE_TYPE_FIXED ? fix(number) : static_cast<SANE_Word>(std::lround(number));
        return sane_control_option(handle, option.number, SANE_ACTION_SET_VALUE, &word, &info);
    }
    case SANE_TYPE_STRING: {
        const QByteArray bytes = value.toUtf8();
        // The terminating zero needs a byte as well: an option of size 8 takes at most 7 bytes of
        // UTF-8, not 7 characters.
        if (bytes.size() >= d->size)
            return SANE_STATUS_INVAL;
        // The buffer has the option's full size and is writable, since a backend may put the
        // string it really chose in place of the one sent. The zero fill supplies the terminator.
        QByteArray buffer(d->size, '\0');
        std::memcpy(buffer.data(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
        return sane_control_option(handle, option.number, SANE_ACTION_SET_VALUE, buffer.data(), &info);
    }
    // A button has no value; setting it is what triggers it.
    case SANE_TYPE_BUTTON:
        return sane_control_option(handle, option.number, SANE_ACTION_SET_VALUE, nullptr, &info);
    case SANE_TYPE_GROUP:
        break;
    }
    return SANE_STATUS_INVAL;
}

void check(SANE_Status status)
{
    if (status != SANE_STATUS_GOOD)
        throw ScanError(saneStatusMessage(status));
}

// How one of our modes is set on a device: its mode value, and a depth where that matters.
struct ModeSetting
{
    ScanMode mode;
    QString deviceMode;
    int depth; // 0: as the mode gives it
};

// The order of the tests matters. Halftone goes first, or "Color Halftone" would pass as colour;
// line art goes before plain colour, so "Color Lineart" is refused rather than taken for either.
// "Black & White" gives LineArt and "True Gray" gives Grey; a name with none of these words gives
// nothing.
std::optional<ScanMode> classify(const QString &deviceMode)
{
    const QString m = deviceMode.toLower();
    // Dithered and colour line-art modes are none of ours.
    if (m.contains(QLatin1String("halftone")) || m.contains(QLatin1String("dither")))
        return std::nullopt;
    const bool colour = m.contains(QLatin1String("color")) || m.contains(QLatin1String("colour"));
    if (m.contains(QLatin1String("lineart")) || m.contains(QLatin1String("line art")) ||
        m.contains(QLatin1String("binary")) || m.contains(QLatin1String("black")))
        return colour ? std::nullopt : std::optional(ScanMode::LineArt);
    if (colour)
        return ScanMode::Colour;
    if (m.contains(QLatin1String("gray")) || m.contains(QLatin1String("grey")))
        return ScanMode::Grey;
    return std::nullopt;
}

// The offer is what the dialog shows; the modes beside it map each offered ScanMode back to the
// device's own mode name and depth, for apply.
struct DeviceOffer
{
    ScanOffer offer;
    QList<ModeSetting> modes;
};

DeviceOffer offerOf(SANE_Handle handle)
{
    DeviceOffer result;
    result.offer.sources = stringChoices(findOption(handle, SANE_NAME_SCAN_SOURCE));
    const QList<int> depths = numberChoices(findOption(handle, SANE_NAME_BIT_DEPTH));
    // Multi-bit modes ask for 8 bits when the device lists that depth; otherwise 0 leaves the
    // depth untouched.
    const int multiBit = depths.contains(8) ? 8 : 0;
    for (const QString &deviceMode : stringChoices(findOption(handle, SANE_NAME_SCAN_MODE))) {
        const std::optional<ScanMode> mode = classify(deviceMode);
        // Several device modes can fall under one ScanMode; the first one listed wins, so each
        // ScanMode has a single ModeSetting.
        if (!mode || result.offer.modes.contains(*mode))
            continue;
        result.offer.modes << *mode;
        result.modes << ModeSetting{*mode, deviceMode, *mode == ScanMode::LineArt ? 0 : multiBit};
    }
    // Devices without a line-art mode (SANE's test device among them) give it as 1-bit grey.
    if (!result.offer.modes.contains(ScanMode::LineArt) && depths.contains(1)) {
        const auto grey = std::find_if(result.modes.cbegin(), result.modes.cend(),
                                       [](const ModeSetting &s) { return s.mode == ScanMode::Grey; });
        if (grey != result.modes.cend()) {
            // Built as a separate value before the append below, which may move the list's storage
            // and leave the iterator dangling.
            const ModeSetting lineArt{ScanMode::LineArt, grey->deviceMode, 1};
            result.offer.modes << lineArt.mode;
            result.modes << lineArt;
        }
    }
    result.offer.resolutions = numberChoices(findOption(handle, SANE_NAME_SCAN_RESOLUTION));
    return result;
}

// Writes only what the offer lists as a choice, so a device without sources or resolutions is not
// asked for them. The mode goes before its depth, since the depths allowed can depend on the mode.
// The first refusal throws, leaving the options written before it in place.
void apply(SANE_Handle handle, const DeviceOffer &offer, const ScanSettings &settings)
{
    // The source first: it can change what the other options allow.
    if (!offer.offer.sources.isEmpty())
        check(writeOption(handle, SANE_NAME_SCAN_SOURCE, settings.source));
    for (const ModeSetting &m : offer.modes) {
        if (m.mode != settings.mode)
            continue;
        check(writeOption(handle, SANE_NAME_SCAN_MODE, m.deviceMode));
        if (m.depth > 0)
            check(writeOption(handle, SANE_NAME_BIT_DEPTH, QString::number(m.depth)));
    }
    if (!offer.offer.resolutions.isEmpty())
        check(writeOption(handle, SANE_NAME_SCAN_RESOLUTION, QString::number(settings.resolution)));
}

// Decides whether acquire reads a batch or one page. "ADF Duplex" and "Automatic Document Feeder"
// match; "Flatbed" and an empty source do not.
bool isFeeder(const QString &source)
{
    static const QRegularExpression feeder(QStringLiteral("feeder|adf|duplex"),
                                           QRegularExpression::CaseInsensitiveOption);
    return source.contains(feeder);
}

// The person cancelled, or the device did.
struct Cancelled
{
};

// Keeps a cancel apart from a fault: check alone would turn it into a ScanError and show it as a
// failure. End of frame is not accepted here, so readFrame handles it before calling this.
void checkRead(SANE_Status status)
{
    if (status == SANE_STATUS_CANCELLED)
        throw Cancelled{};
    check(status);
}

struct Frame
{
    SANE_Parameters parameters{};
    QByteArray data;
    // Counts only rows that arrived whole. With 100 bytes per line and 2550 bytes received, an
    // announced 30 lines gives 25 and an announced 20 gives 20. A count of zero or less means the
    // device did not know the length, so the data decides.
    int lines() const
    {
        const qsizetype complete = parameters.bytes_per_line > 0 ? data.size() / parameters.bytes_per_line : 0;
        return static_cast<int>(parameters.lines > 0 ? qMin<qsizetype>(parameters.lines, complete) : complete);
    }
};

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
                // The leftmost sample is the highest bit: x = 10 is in byte 1, shifted right by 5.
                to[x] = (row[x / 8] >> (7 - x % 8)) & 1 ? char(0xFF) : char(0);
            } else if (depth == 16) {
                quint16 sample = 0;
                // Samples arrive in the machine's own byte order. Copying them out avoids any
                // demand on alignment, and the shift then keeps the high byte: 0xABCD becomes
                // 0xAB.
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
        throw ScanError(QStringLiteral("The scanner sent an empty page."));
    if (!supportedDepth(p.depth))
        throw ScanError(QStringLiteral("The scanner sent the page in a form that cannot be stored."));
    const bool colour = p.format == SANE_FRAME_RGB;
    page.format = colour ? PageImage::Format::Rgb8 : PageImage::Format::Grey8;
    if (!colour && p.depth == 1) {
        // One-bit grey and all 8-bit data keep the device's rows as they came, padding included,
        // so bytesPerLine must be the device's value and not one worked out from the width.
        page.format = PageImage::Format::Mono1;
        page.bytesPerLine = p.bytes_per_line;
        page.pixels = frame.data;
    } else if (p.depth == 8) {
        page.bytesPerLine = p.bytes_per_line;
        page.pixels = frame.data;
    } else {
        // The remaining depths are unpacked into tight rows: 1000 colour pixels make 3000 bytes
        // per line.
        const int samples = page.width * (colour ? 3 : 1);
        page.bytesPerLine = samples;
        page.pixels = eightBit(frame, samples, page.height);
    }
    return page;
}

// Three frames of one colour each, as three-pass scanners send them.
PageImage pageOf(const std::array<std::optional<Frame>, 3> &planes, double dpi)
{
    // Must come first, because everything below dereferences all three planes.
    if (!planes[0] || !planes[1] || !planes[2])
        throw ScanError(QStringLiteral("The scanner sent an incomplete page."));
    const int width = planes[0]->parameters.pixels_per_line;
    int height = planes[0]->lines();
    for (const auto &plane : planes) {
        if (plane->parameters.pixels_per_line != width || !supportedDepth(plane->parameters.depth))
            throw ScanError(QStringLiteral("The scanner sent the page in a form that cannot be stored."));
        // The shortest plane sets the height: planes of 100, 98 and 100 lines make a page of 98.
        height = qMin(height, plane->lines());
    }
    if (width <= 0 || height <= 0)
        throw ScanError(QStringLiteral("The scanner sent an empty page."));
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
    // The planes are tight and equally wide, so index i is the same pixel in each; taking red,
    // green and blue in turn gives interleaved RGB.
    for (qsizetype i = 0; i < count; ++i)
        for (std::size_t c = 0; c < 3; ++c)
            *to++ = bytes[c].at(i);
    return page;
}

// Wakes a worker that waits in poll(): it stays readable once signalled, so every later wait
// returns at once.
class WakeUp
{
public:
    WakeUp()
        : m_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
    }
    ~WakeUp()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    WakeUp(const WakeUp &) = delete;
    WakeUp &operator=(const WakeUp &) = delete;

    int fd() const { return m_fd; }
    // Only a counter overflow can fail, and then the worker is awake already.
    void signal() const
    {
        if (m_fd >= 0)
            eventfd_write(m_fd, 1);
    }

private:
    int m_fd;
};

// Reads the pages on a worker thread; the progress dialog hears of them through its queue.
// While it runs, every SANE call on the handle is made here, a cancel's sane_cancel included:
// backends are not thread-safe, and SANE lets a blocked read be interrupted only from a signal
// handler.
class Acquisition
{
public:
    Acquisition(SANE_Handle handle, bool feeder, double dpi, ScanProgressDialog &progress)
        : m_handle(handle)
        , m_feeder(feeder)
        , m_dpi(dpi)
        , m_progress(progress)
    {
    }

    // No expected failure may leave this function, since an exception escaping the thread would
    // end the program; each is turned into a field for acquire to read. Pages read before a
    // failure stay in the writer, but acquire does not take them over.
    void run()
    {
        try {
            for (int number = 1;; ++number) {
                // A cancel between two pages finds no scan to stop, so it is checked here too.
                throwIfCancelled();
                const SANE_Status started = sane_start(m_handle);
                // The feeder running empty ends the batch; empty from the start, it is a fault.
                if (started == SANE_STATUS_NO_DOCS && m_feeder && number > 1)
                    break;
                checkRead(started);
                tell([number](ScanProgressDialog &d) { d.setPage(number); });
                pages.addPage(readPage());
                if (!m_feeder)
                    break;
            }
        } catch (const Cancelled &) {
            cancelled = true;
            // Stops the page coming in; only the thread inside the backend may do that.
            sane_cancel(m_handle);
        } catch (const ScanError &e) {
            failure = e.description();
        } catch (const PdfError &e) {
            failure = e.description();
        } catch (const std::bad_alloc &) {
            failure = saneStatusMessage(SANE_STATUS_NO_MEM);
        }
        // Set after the last SANE call made here, so a true value means the device is no longer in
        // use by the worker.
        m_over = true;
    }

    // Called on the window's thread: it only asks, the worker stops the device.
    void cancel()
    {
        // The flag must be set before the signal: waitForData checks it on waking, and would
        // otherwise find nothing to do.
        m_cancelRequested = true;
        m_wakeUp.signal();
    }
    bool cancelRequested() const { return m_cancelRequested; }
    // True once run() is done with the device, a little before its thread ends.
    bool over() const { return m_over; }

    // The three results are plain members without a lock, so the window's thread may read them
    // only after waiting for the worker to end.
    PdfWriter pages;
    bool cancelled = false;
    QString failure;

private:
    template <class Update>
    void tell(Update update)
    {
        ScanProgressDialog *dialog = &m_progress;
        // The update is copied into the event and runs later on the dialog's thread, so it must
        // capture by value. With the dialog as context, Qt drops calls still pending when the
        // dialog is destroyed.
        QMetaObject::invokeMethod(dialog, [dialog, update] { update(*dialog); }, Qt::QueuedConnection);
    }

    void throwIfCancelled() const
    {
        if (m_cancelRequested)
            throw Cancelled{};
    }

    // Expects run to have started the first frame already, and starts any further ones itself
    // until the device marks one as the last. Colour planes may come in any order, as each is
    // stored by its format.
    PageImage readPage()
    {
        std::optional<Frame> single;
        std::array<std::optional<Frame>, 3> planes;
        for (;;) {
            throwIfCancelled();
            Frame frame;
            // The parameters are only certain once sane_start has succeeded; before that they are
            // an estimate.
            checkRead(sane_get_parameters(m_handle, &frame.parameters));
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
                // SANE numbers red, green and blue in sequence, so this gives index 0, 1 or 2, the
                // order pageOf expects.
                planes[static_cast<std::size_t>(frame.parameters.format - SANE_FRAME_RED)] = std::move(frame);
                break;
            default:
                throw ScanError(QStringLiteral("The scanner sent the page in a form that cannot be stored."));
            }
            if (last)
                break;
            throwIfCancelled();
            checkRead(sane_start(m_handle));
        }
        return single ? pageOf(*single, m_dpi) : pageOf(planes, m_dpi);
    }

    // The device's descriptor to wait on for this frame, or -1 when it has none. Reads are made
    // non-blocking where the device allows it; a read with nothing yet simply returns no bytes.
    int selectFd()
    {
        SANE_Int fd = -1;
        // Without a wake-up there would be nothing to wait on besides the device.
        if (m_wakeUp.fd() < 0 || sane_get_select_fd(m_handle, &fd) != SANE_STATUS_GOOD || fd < 0)
            return -1;
        sane_set_io_mode(m_handle, SANE_TRUE);
        return fd;
    }

    // Returns when the device has data, or false when its descriptor is closed (devices close it
    // after the last data of a frame); throws Cancelled when woken instead.
    bool waitForData(int fd) const
    {
        std::array<pollfd, 2> fds{pollfd{fd, POLLIN, 0}, pollfd{m_wakeUp.fd(), POLLIN, 0}};
        for (;;) {
            const int ready = poll(fds.data(), fds.size(), -1);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready < 0)
                throw ScanError(saneStatusMessage(SANE_STATUS_IO_ERROR));
            // Checked before the device's descriptor, so a cancel wins even when data is ready
            // too.
            throwIfCancelled();
            // A hang-up or error counts as ready as well: the next sane_read then reports what
            // happened.
            if (fds[0].revents != 0)
                return (fds[0].revents & POLLNVAL) == 0;
        }
    }

    void readFrame(Frame &frame)
    {
        constexpr qsizetype chunk = 256 * 1024;
        const qint64 expected = frame.parameters.lines > 0
                                    ? qint64(frame.parameters.lines) * frame.parameters.bytes_per_line
                                    : -1;
        // Room for one chunk beyond the expected size, because the buffer grows by a full chunk
        // before every read, including the last one that only reports the end. This spares large
        // pages repeated copying.
        if (expected > 0)
            frame.data.reserve(static_cast<qsizetype>(expected) + chunk);
        int fd = selectFd();
        // Differs from every real value, even the -1 that stands for an unknown length, so the
        // first read always reports.
        int shownPercent = -2;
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
            // Cuts the chunk back to what arrived. A read that brought nothing, ended the frame or
            // failed leaves the data as it was before.
            frame.data.resize(at + (status == SANE_STATUS_GOOD ? length : 0));
            if (status == SANE_STATUS_EOF)
                return;
            checkRead(status);
            // With 8,000,000 bytes expected and 2,000,000 received this is 25. The cap covers a
            // device that sends more than it announced.
            const int percent = expected > 0 ? static_cast<int>(qMin<qint64>(100, frame.data.size() * 100 / expected)) : -1;
            // Posting only changes keeps the dialog's queue short, however many small reads a page
            // takes.
            if (percent != shownPercent) {
                shownPercent = percent;
                tell([percent](ScanProgressDialog &d) { d.setPagePercent(percent); });
            }
        }
    }

    SANE_Handle m_handle;
    bool m_feeder;
    double m_dpi;
    ScanProgressDialog &m_progress;
    std::atomic<bool> m_cancelRequested = false;
    std::atomic<bool> m_over = false;
    WakeUp m_wakeUp;
};

} // namespace

SaneScanner::SaneScanner()
{
    // Starting SANE here also fixes the order at exit: the session is complete before this
    // constructor ends, so even a scanner with static lifetime is destroyed, and its device
    // closed, before sane_exit.
    saneReady();
}

SaneScanner::~SaneScanner()
{
    closeDevice();
}

void SaneScanner::closeDevice()
{
    if (m_handle)
        sane_close(m_handle);
    m_handle = nullptr;
    m_selected = Source();
}

// Indexes given out earlier refer to the old list and are void after this call. An open device
// stays selected, because m_selected is a copy and not an index.
int SaneScanner::sourceCount()
{
    m_sources.clear();
    const SANE_Device **devices = nullptr;
    if (!saneReady() || sane_get_devices(&devices, SANE_FALSE) != SANE_STATUS_GOOD || !devices)
        return 0;
    for (const SANE_Device **d = devices; *d; ++d) {
        const QString label = QStringList{text((*d)->vendor), text((*d)->model)}.join(QLatin1Char(' ')).trimmed();
        m_sources << Source{text((*d)->name), label.isEmpty() ? text((*d)->name) : label};
    }
    // The labels are collected before any is changed, so every one of the twins gets its device
    // name, not just the first. A label that already is the device name is left alone.
    QStringList labels;
    for (const Source &source : std::as_const(m_sources))
        labels << source.label;
    for (Source &source : m_sources)
        if (labels.count(source.label) > 1 && source.label != source.device)
            source.label += QStringLiteral(" (") + source.device + QLatin1Char(')');
    return static_cast<int>(m_sources.size());
}

QString SaneScanner::sourceName(int index)
{
    return m_sources.value(index).label;
}

QString SaneScanner::deviceName(int index) const
{
    return m_sources.value(index).device;
}

bool SaneScanner::selectSource(int index)
{
    // The previous device is closed whatever follows, so a bad index or a failed open leaves
    // nothing selected.
    closeDevice();
    if (index < 0 || index >= m_sources.size())
        return false;
    SANE_Handle handle = nullptr;
    if (sane_open(m_sources.at(index).device.toUtf8().constData(), &handle) != SANE_STATUS_GOOD || !handle)
        return false;
    m_handle = handle;
    m_selected = m_sources.at(index);
    return true;
}

// Asks the device each time, so the answer reflects options set since the last call.
ScanOffer SaneScanner::offer() const
{
    return m_handle ? offerOf(m_handle).offer : ScanOffer();
}

bool SaneScanner::setOption(const QString &name, const QString &value)
{
    return m_handle && writeOption(m_handle, name.toUtf8().constData(), value) == SANE_STATUS_GOOD;
}

void SaneScanner::acquire(QWidget *parent)
{
    // Cleared first, so every early return or exception below leaves no pages from an earlier
    // scan.
    m_pages = PdfWriter();
    if (!m_handle)
        throw ScanError(unavailableMessage());

    const DeviceOffer offer = offerOf(m_handle);
    const std::optional<ScanSettings> answer =
        ScanSettingsDialog::ask(parent, m_selected.label, offer.offer, rememberedScanSettings(m_selected.device));
    if (!answer)
        return;
    const ScanSettings settings = fitted(*answer, offer.offer);
    // Remembered before they are applied, so the choice is kept even if the device then refuses it
    // or the scan fails.
    rememberScanSettings(m_selected.device, settings);
    apply(m_handle, offer, settings);
    // The device may have rounded the resolution; pages are sized by what it uses.
    const double dpi = readNumber(m_handle, SANE_NAME_SCAN_RESOLUTION).value_or(settings.resolution);

    ScanProgressDialog progress(m_selected.label, parent);
    // The job refers to the dialog and the thread refers to the job; declared in this order, they
    // are destroyed in reverse. A reported resolution of zero or less falls back to the chosen
    // one.
    Acquisition job(m_handle, isFeeder(settings.source), dpi > 0 ? dpi : settings.resolution, progress);
    QObject::connect(&progress, &ScanProgressDialog::cancelRequested, &progress, [&job] { job.cancel(); });
    const std::unique_ptr<QThread> worker(QThread::create([&job] { job.run(); }));
    // The dialog lives on this thread, so finish arrives through its event loop and ends exec once
    // the worker is done.
    QObject::connect(worker.get(), &QThread::finished, &progress, &ScanProgressDialog::finish);
    worker->start();
    progress.exec();
    // The dialog can close before the scan is over (hidden, or its parent gone): the scan is
    // stopped then, never waited for with nothing cancelled.
    if (!job.over())
        job.cancel();
    worker->wait();
    // Ends the batch, so the next scan starts afresh; the worker is gone, so nothing reads now.
    sane_cancel(m_handle);

    // The second test covers a cancel that came too late for the worker to notice: the pages are
    // dropped even though all were read.
    if (job.cancelled || job.cancelRequested())
        return;
    if (!job.failure.isEmpty())
        throw ScanError(job.failure);
    m_pages = std::move(job.pages);
}

int SaneScanner::pageCount() const
{
    return m_pages.pageCount();
}

void SaneScanner::writePdf(const QString &path)
{
    // Scanner promises callers only ScanError, so the writer's own exception is translated here.
    try {
        m_pages.save(path);
    } catch (const PdfError &e) {
        throw ScanError(e.description());
    }
}

} // namespace filora
