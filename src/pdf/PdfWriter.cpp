#include "pdf/PdfWriter.h"

#include "core/StagedFile.h"

#include <QIODevice>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>
#include <zlib.h>

namespace filora {

namespace {

// JPEG cannot describe larger images.
constexpr int maxJpegSide = 65500;
// The page sides, in units, that viewers accept (PDF's implementation limits).
constexpr double minPageSide = 3;
constexpr double maxPageSide = 14400;

struct JpegErrorManager
{
    jpeg_error_mgr base;
    jmp_buf escape;
    char message[JMSG_LENGTH_MAX];
};

void jpegErrorExit(j_common_ptr info)
{
    auto *manager = reinterpret_cast<JpegErrorManager *>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->escape, 1);
}

// Plain C state only between setjmp and the library calls, so the jump back skips no destructor.
bool compressJpeg(const PageImage &page, int quality, unsigned char **output, unsigned long *outputSize,
                  char *message)
{
    jpeg_compress_struct info{};
    JpegErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = jpegErrorExit;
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
    info.density_unit = 1;
    info.X_density = static_cast<UINT16>(page.dpi);
    info.Y_density = static_cast<UINT16>(page.dpi);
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
        throw PdfError(QStringLiteral("The scanned page could not be compressed: %1.").arg(QString::fromLocal8Bit(message)));
    return data;
}

// PDF's 1-bit grey is 0 for black, the scanner's 1; rows are packed without padding.
QByteArray flateMono(const PageImage &page)
{
    const qsizetype rowBytes = (page.width + 7) / 8;
    QByteArray raw(rowBytes * page.height, Qt::Uninitialized);
    for (int y = 0; y < page.height; ++y) {
        const char *from = page.pixels.constData() + y * page.bytesPerLine;
        char *to = raw.data() + y * rowBytes;
        for (qsizetype x = 0; x < rowBytes; ++x)
            to[x] = static_cast<char>(~from[x]);
    }
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    QByteArray data(static_cast<qsizetype>(size), Qt::Uninitialized);
    const int result = compress2(reinterpret_cast<Bytef *>(data.data()), &size,
                                 reinterpret_cast<const Bytef *>(raw.constData()), static_cast<uLong>(raw.size()),
                                 Z_BEST_COMPRESSION);
    if (result != Z_OK)
        throw PdfError(QStringLiteral("The scanned page could not be compressed: %1.").arg(QString::fromLatin1(zError(result))));
    data.truncate(static_cast<qsizetype>(size));
    return data;
}

QString noPageMessage()
{
    return QStringLiteral("There is no scanned page to write.");
}

QByteArray number(double value)
{
    QByteArray text = QByteArray::number(value, 'f', 3);
    while (text.endsWith('0'))
        text.chop(1);
    if (text.endsWith('.'))
        text.chop(1);
    return text;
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
                throw PdfError(QStringLiteral("The scanned document could not be written: %1.").arg(m_device.errorString()));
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
        throw PdfError(QStringLiteral("The scanner sent an incomplete page."));
    if (!mono && (page.width > maxJpegSide || page.height > maxJpegSide))
        throw PdfError(QStringLiteral("The scanned page is too large to be stored; choose a lower resolution."));

    EncodedPage encoded;
    encoded.width = page.width;
    encoded.height = page.height;
    // A longer page keeps its true size in larger units (PDF 1.6), so no viewer refuses it.
    const double widthPoints = page.width * 72.0 / page.dpi;
    const double heightPoints = page.height * 72.0 / page.dpi;
    encoded.userUnit = std::ceil(qMax(widthPoints, heightPoints) / maxPageSide);
    encoded.widthUnits = widthPoints / encoded.userUnit;
    encoded.heightUnits = heightPoints / encoded.userUnit;
    if (qMin(encoded.widthUnits, encoded.heightUnits) < minPageSide)
        throw PdfError(QStringLiteral("The scanned page is too small to be stored; check the scan area and resolution."));
    encoded.colourSpace = channels == 3 ? "/DeviceRGB" : "/DeviceGray";
    encoded.bitsPerComponent = mono ? 1 : 8;
    encoded.filter = mono ? "/FlateDecode" : "/DCTDecode";
    encoded.data = mono ? flateMono(page) : jpegData(page, m_jpegQuality);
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
        const QByteArray width = number(page.widthUnits);
        const QByteArray height = number(page.heightUnits);
        const QByteArray userUnit = page.userUnit > 1 ? " /UserUnit " + number(page.userUnit) : QByteArray();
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
                       QByteArray::number(page.bitsPerComponent) + " /Filter " + page.filter,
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
