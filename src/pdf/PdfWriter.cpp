#include "pdf/PdfWriter.h"

#include "core/StagedFile.h"
#include "pdf/JpegErrors.h"
#include "pdf/PdfNumber.h"

#include <QCoreApplication>
#include <QIODevice>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <jpeglib.h>
#include <tiffio.h>

namespace filora {

namespace {

// JPEG cannot describe larger images.
constexpr int maxJpegSide = 65500;
// The page sides, in units, that viewers accept (PDF's implementation limits).
constexpr double minPageSide = 3;
constexpr double maxPageSide = 14400;

// Plain C state only between setjmp and the library calls, so the jump back skips no destructor.
bool compressJpeg(const PageImage &page, int quality, unsigned char **output, unsigned long *outputSize,
                  char *message)
{
    jpeg_compress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = JpegErrors::exit;
    if (setjmp(errors.escape) != 0) {
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", errors.message);
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_CreateCompress(&info, JPEG_LIB_VERSION, sizeof(jpeg_compress_struct));
    jpeg_mem_dest(&info, output, outputSize);
    info.image_width = static_cast<JDIMENSION>(page.width);
    info.image_height = static_cast<JDIMENSION>(page.height);
    const bool colour = page.format == PageImage::Format::Rgb8;
    info.input_components = colour ? 3 : 1;
    info.in_color_space = colour ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    // Tables made for this page instead of the standard ones: a smaller page, the same pixels.
    info.optimize_coding = TRUE;
    info.density_unit = 1;
    info.X_density = static_cast<UINT16>(page.dpi);
    info.Y_density = static_cast<UINT16>(page.yDpi > 0 ? page.yDpi : page.dpi);
    jpeg_start_compress(&info, TRUE);
    // The library only reads the rows it is given.
    auto *pixels = reinterpret_cast<JSAMPLE *>(const_cast<char *>(page.pixels.constData()));
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = pixels + static_cast<qsizetype>(info.next_scanline) * page.bytesPerLine;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

QByteArray jpegData(const PageImage &page, int quality)
{
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    char message[JMSG_LENGTH_MAX] = {};
    const bool done = compressJpeg(page, quality, &buffer, &size, message);
    QByteArray data;
    if (done)
        data = QByteArray(reinterpret_cast<const char *>(buffer), static_cast<qsizetype>(size));
    std::free(buffer);
    if (!done)
        throw PdfError(QCoreApplication::translate("filora::PdfWriter", "The scanned page could not be compressed: %1.")
                           .arg(QString::fromLocal8Bit(message)));
    return data;
}

// A TIFF file in memory, only as a container for libtiff's Group 4 encoder.
struct TiffMemory
{
    QByteArray bytes;
    qint64 position = 0;
    QString error;
};

tmsize_t tiffRead(thandle_t handle, void *buffer, tmsize_t size)
{
    auto *memory = static_cast<TiffMemory *>(handle);
    const qint64 count = qBound(qint64(0), memory->bytes.size() - memory->position, qint64(size));
    std::memcpy(buffer, memory->bytes.constData() + memory->position, static_cast<std::size_t>(count));
    memory->position += count;
    return static_cast<tmsize_t>(count);
}

tmsize_t tiffWrite(thandle_t handle, void *buffer, tmsize_t size)
{
    auto *memory = static_cast<TiffMemory *>(handle);
    const qint64 end = memory->position + size;
    if (end > memory->bytes.size())
        memory->bytes.resize(static_cast<qsizetype>(end));
    std::memcpy(memory->bytes.data() + memory->position, buffer, static_cast<std::size_t>(size));
    memory->position = end;
    return size;
}

toff_t tiffSeek(thandle_t handle, toff_t offset, int whence)
{
    auto *memory = static_cast<TiffMemory *>(handle);
    const auto delta = static_cast<qint64>(offset);
    memory->position = whence == SEEK_SET ? delta : (whence == SEEK_CUR ? memory->position : memory->bytes.size()) + delta;
    return static_cast<toff_t>(memory->position);
}

int tiffClose(thandle_t)
{
    return 0;
}

toff_t tiffSize(thandle_t handle)
{
    return static_cast<toff_t>(static_cast<TiffMemory *>(handle)->bytes.size());
}

// Keeps libtiff's complaints with the page instead of on standard error.
int tiffError(TIFF *, void *userData, const char *, const char *format, va_list arguments)
{
    char message[512];
    std::vsnprintf(message, sizeof message, format, arguments);
    auto *memory = static_cast<TiffMemory *>(userData);
    if (memory->error.isEmpty())
        memory->error = QString::fromLocal8Bit(message);
    return 1;
}

int tiffWarning(TIFF *, void *, const char *, const char *, va_list)
{
    return 1;
}

// Line art as one CCITT Group 4 strip: libtiff encodes the page into a TIFF in memory, and the
// strip's bytes are the image data PDF's CCITTFaxDecode reads. The coded runs are black where the
// scanner's bits are 1, and the rows are not byte-aligned, as PDF expects by default.
QByteArray group4(const PageImage &page)
{
    const qsizetype rowBytes = (page.width + 7) / 8;
    QByteArray rows(rowBytes * page.height, Qt::Uninitialized);
    for (int y = 0; y < page.height; ++y)
        std::memcpy(rows.data() + y * rowBytes, page.pixels.constData() + y * page.bytesPerLine,
                    static_cast<std::size_t>(rowBytes));

    TiffMemory memory;
    // Text pages code to a tenth of their bits or less; the file grows beyond when needed.
    memory.bytes.reserve(rows.size() / 8 + 4096);
    const std::unique_ptr<TIFFOpenOptions, decltype(&TIFFOpenOptionsFree)> options(TIFFOpenOptionsAlloc(),
                                                                                   &TIFFOpenOptionsFree);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), tiffError, &memory);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), tiffWarning, nullptr);
    const std::unique_ptr<TIFF, decltype(&TIFFClose)> tiff(
        TIFFClientOpenExt("page", "w", &memory, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize, nullptr,
                          nullptr, options.get()),
        &TIFFClose);
    const auto failed = [&memory] {
        return PdfError(
            QCoreApplication::translate("filora::PdfWriter", "The scanned page could not be compressed: %1.")
                .arg(memory.error.isEmpty() ? QCoreApplication::translate("filora::PdfWriter", "unknown error")
                                            : memory.error));
    };
    if (!tiff)
        throw failed();
    const auto width = static_cast<uint32_t>(page.width);
    const auto height = static_cast<uint32_t>(page.height);
    if (!TIFFSetField(tiff.get(), TIFFTAG_IMAGEWIDTH, width) || !TIFFSetField(tiff.get(), TIFFTAG_IMAGELENGTH, height) ||
        !TIFFSetField(tiff.get(), TIFFTAG_BITSPERSAMPLE, 1) || !TIFFSetField(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, 1) ||
        !TIFFSetField(tiff.get(), TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4) ||
        !TIFFSetField(tiff.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE) ||
        !TIFFSetField(tiff.get(), TIFFTAG_FILLORDER, FILLORDER_MSB2LSB) ||
        !TIFFSetField(tiff.get(), TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) ||
        !TIFFSetField(tiff.get(), TIFFTAG_ROWSPERSTRIP, height))
        throw failed();
    // libtiff takes the rows as writable, but the Group 4 coder of 1-bit rows only reads them.
    if (TIFFWriteEncodedStrip(tiff.get(), 0, rows.data(), static_cast<tmsize_t>(rows.size())) < 0)
        throw failed();
    uint64_t *offsets = nullptr;
    uint64_t *counts = nullptr;
    if (!TIFFGetField(tiff.get(), TIFFTAG_STRIPOFFSETS, &offsets) ||
        !TIFFGetField(tiff.get(), TIFFTAG_STRIPBYTECOUNTS, &counts) || !offsets || !counts ||
        offsets[0] + counts[0] > static_cast<uint64_t>(memory.bytes.size()))
        throw failed();
    return memory.bytes.mid(static_cast<qsizetype>(offsets[0]), static_cast<qsizetype>(counts[0]));
}

QByteArray group4Parameters(const PageImage &page)
{
    return "<< /K -1 /Columns " + QByteArray::number(page.width) + " /Rows " + QByteArray::number(page.height) +
           " /BlackIs1 false >>";
}

QString noPageMessage()
{
    return QCoreApplication::translate("filora::PdfWriter", "There is no scanned page to write.");
}

// Writes to the device and counts the offset that the cross-reference table needs.
class PdfOutput
{
public:
    explicit PdfOutput(QIODevice &device)
        : m_device(device)
    {
    }

    // A device may take part of the bytes; only a write that takes none is a failure.
    void put(const QByteArray &bytes)
    {
        for (qsizetype done = 0; done < bytes.size();) {
            const qint64 wrote = m_device.write(bytes.constData() + done, bytes.size() - done);
            if (wrote <= 0)
                throw PdfError(
                    QCoreApplication::translate("filora::PdfWriter", "The scanned document could not be written: %1.")
                        .arg(m_device.errorString()));
            done += static_cast<qsizetype>(wrote);
        }
        m_offset += bytes.size();
    }
    // Starts object `number` and remembers where it begins.
    void beginObject(int number)
    {
        m_offsets.resize(static_cast<std::size_t>(number) + 1, 0);
        m_offsets[static_cast<std::size_t>(number)] = m_offset;
        put(QByteArray::number(number) + " 0 obj\n");
    }
    void stream(const QByteArray &dictionary, const QByteArray &data)
    {
        put("<< " + dictionary + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n");
        put(data);
        put("\nendstream\nendobj\n");
    }
    void finish(int rootObject, int infoObject)
    {
        const qint64 xref = m_offset;
        const auto count = static_cast<int>(m_offsets.size());
        QByteArray table = "xref\n0 " + QByteArray::number(count) + "\n0000000000 65535 f \n";
        for (std::size_t i = 1; i < m_offsets.size(); ++i)
            table += QByteArray::number(m_offsets[i]).rightJustified(10, '0') + " 00000 n \n";
        put(table);
        put("trailer\n<< /Size " + QByteArray::number(count) + " /Root " + QByteArray::number(rootObject) +
            " 0 R /Info " + QByteArray::number(infoObject) + " 0 R >>\nstartxref\n" + QByteArray::number(xref) +
            "\n%%EOF\n");
    }

private:
    QIODevice &m_device;
    qint64 m_offset = 0;
    std::vector<qint64> m_offsets;
};

} // namespace

QByteArray PdfWriter::lineArtFlate(const PageImage &page, int level)
{
    const qsizetype rowBytes = (page.width + 7) / 8;
    QByteArray rows(rowBytes * page.height, Qt::Uninitialized);
    for (int y = 0; y < page.height; ++y) {
        const char *from = page.pixels.constData() + y * page.bytesPerLine;
        char *to = rows.data() + y * rowBytes;
        for (qsizetype x = 0; x < rowBytes; ++x)
            to[x] = static_cast<char>(~from[x]);
    }
    // qCompress puts the length before zlib's stream, which is what FlateDecode reads.
    return qCompress(rows, level).mid(4);
}

PdfWriter::PdfWriter(int jpegQuality)
    : m_jpegQuality(qBound(1, jpegQuality, 100))
{
}

void PdfWriter::addPage(const PageImage &page)
{
    const bool mono = page.format == PageImage::Format::Mono1;
    const int channels = page.format == PageImage::Format::Rgb8 ? 3 : 1;
    const qsizetype rowBytes = mono ? (page.width + 7) / 8 : qsizetype(page.width) * channels;
    if (page.width <= 0 || page.height <= 0 || page.dpi <= 0 || page.bytesPerLine < rowBytes ||
        page.pixels.size() < page.bytesPerLine * page.height)
        throw PdfError(QCoreApplication::translate("filora::PdfWriter", "The scanner sent an incomplete page."));
    if (!mono && (page.width > maxJpegSide || page.height > maxJpegSide))
        throw PdfError(QCoreApplication::translate(
            "filora::PdfWriter", "The scanned page is too large to be stored; choose a lower resolution."));

    EncodedPage encoded;
    encoded.width = page.width;
    encoded.height = page.height;
    // A longer page keeps its true size in larger units (PDF 1.6), so no viewer refuses it.
    const double widthPoints = page.width * 72.0 / page.dpi;
    const double heightPoints = page.height * 72.0 / (page.yDpi > 0 ? page.yDpi : page.dpi);
    encoded.userUnit = std::ceil(qMax(widthPoints, heightPoints) / maxPageSide);
    encoded.widthUnits = widthPoints / encoded.userUnit;
    encoded.heightUnits = heightPoints / encoded.userUnit;
    if (qMin(encoded.widthUnits, encoded.heightUnits) < minPageSide)
        throw PdfError(QCoreApplication::translate(
            "filora::PdfWriter", "The scanned page is too small to be stored; check the scan area and resolution."));
    encoded.colourSpace = channels == 3 ? "/DeviceRGB" : "/DeviceGray";
    encoded.bitsPerComponent = mono ? 1 : 8;
    if (!mono) {
        encoded.filter = "/DCTDecode";
        encoded.data = jpegData(page, m_jpegQuality);
        m_pages.push_back(std::move(encoded));
        return;
    }
    encoded.filter = "/CCITTFaxDecode";
    encoded.decodeParameters = group4Parameters(page);
    encoded.data = group4(page);
    // Group 4 codes every change of colour along a row, where Flate finds a row repeated from
    // the one above: a pattern or a ruled form of repeated rows may code far smaller as Flate.
    // Scanned paper repeats no row exactly and stays Group 4; Flate only when clearly smaller.
    // Tried on every page, so at zlib's fastest level.
    QByteArray flate = lineArtFlate(page, 1);
    if (flate.size() * 4 < encoded.data.size() * 3) {
        encoded.filter = "/FlateDecode";
        encoded.decodeParameters.clear();
        encoded.data = std::move(flate);
    }
    m_pages.push_back(std::move(encoded));
}

qint64 PdfWriter::imageBytes() const
{
    qint64 total = 0;
    for (const EncodedPage &page : m_pages)
        total += page.data.size();
    return total;
}

void PdfWriter::write(QIODevice &device) const
{
    // Objects: 1 catalogue, 2 page tree, 3 information, then page, contents and image per page.
    constexpr int firstPageObject = 4;
    if (m_pages.empty())
        throw PdfError(noPageMessage());
    const bool userUnits = std::any_of(m_pages.cbegin(), m_pages.cend(),
                                       [](const EncodedPage &page) { return page.userUnit > 1; });
    PdfOutput out(device);
    out.put(userUnits ? "%PDF-1.6\n%\xE2\xE3\xCF\xD3\n" : "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");

    out.beginObject(1);
    out.put("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");

    QByteArray kids;
    for (int i = 0; i < pageCount(); ++i)
        kids += QByteArray::number(firstPageObject + 3 * i) + " 0 R ";
    out.beginObject(2);
    out.put("<< /Type /Pages /Kids [ " + kids + "] /Count " + QByteArray::number(pageCount()) + " >>\nendobj\n");

    out.beginObject(3);
    out.put("<< /Producer (Filora) >>\nendobj\n");

    int object = firstPageObject;
    for (const EncodedPage &page : m_pages) {
        const QByteArray width = pdfNumber(page.widthUnits);
        const QByteArray height = pdfNumber(page.heightUnits);
        const QByteArray userUnit = page.userUnit > 1 ? " /UserUnit " + pdfNumber(page.userUnit) : QByteArray();
        out.beginObject(object);
        out.put("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + width + ' ' + height + ']' + userUnit +
                " /Resources << /XObject << /Im0 " + QByteArray::number(object + 2) +
                " 0 R >> /ProcSet [/PDF /ImageB /ImageC] >> /Contents " + QByteArray::number(object + 1) +
                " 0 R >>\nendobj\n");
        out.beginObject(object + 1);
        out.stream(QByteArray(), "q " + width + " 0 0 " + height + " 0 0 cm /Im0 Do Q");
        out.beginObject(object + 2);
        out.stream("/Type /XObject /Subtype /Image /Width " + QByteArray::number(page.width) + " /Height " +
                       QByteArray::number(page.height) + " /ColorSpace " + page.colourSpace + " /BitsPerComponent " +
                       QByteArray::number(page.bitsPerComponent) + " /Filter " + page.filter +
                       (page.decodeParameters.isEmpty() ? QByteArray() : " /DecodeParms " + page.decodeParameters),
                   page.data);
        object += 3;
    }
    out.finish(1, 3);
}

void PdfWriter::save(const QString &path) const
{
    if (m_pages.empty())
        throw PdfError(noPageMessage());
    QString error;
    const bool saved = writeFileSafely(
        path,
        [this](QIODevice &device, QString *writeError) {
            try {
                write(device);
                return true;
            } catch (const PdfError &e) {
                *writeError = e.description();
                return false;
            }
        },
        &error);
    if (!saved)
        throw PdfError(error);
}

} // namespace filora
