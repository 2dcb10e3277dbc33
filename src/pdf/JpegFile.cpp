#include "pdf/JpegFile.h"

#include <QCoreApplication>

#include "pdf/JpegErrors.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace filora {

namespace {

// A corrupt or cut-short file is only a warning to libjpeg, which then makes up the rest.
void keepFirstWarning(j_common_ptr info, int level)
{
    auto *manager = reinterpret_cast<JpegErrors *>(info->err);
    if (level < 0 && manager->base.num_warnings++ == 0)
        (*info->err->format_message)(info, manager->message);
}

struct Header
{
    int width;
    int height;
    int components;
    int precision;
    int densityUnit;
    int xDensity;
    int yDensity;
    bool adobe;
    // The EXIF block copied into the caller's buffer of 65536 bytes; 0 when there is none.
    unsigned exifLength;
};

// Plain C state only between setjmp and the library calls, so the jump back skips no destructor.
// `row` holds one row of the image decoded at an eighth: JPEG's sides end at 65500, so 8188 pixels of 4 samples.
bool decodeWhole(const unsigned char *data, unsigned long size, Header *header, unsigned char *exif, unsigned char *row,
                 char *message)
{
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = JpegErrors::exit;
    errors.base.emit_message = keepFirstWarning;
    if (setjmp(errors.escape) != 0) {
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", errors.message);
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    // A few bytes can claim any size; the decoder's buffers (a whole image of coefficients for a
    // progressive file) stay within what pictures may take, or the file is refused.
    info.mem->max_memory_to_use = 1024L * 1024 * 1024;
    jpeg_mem_src(&info, data, size);
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xffff);
    jpeg_read_header(&info, TRUE);
    header->width = int(info.image_width);
    header->height = int(info.image_height);
    header->components = info.num_components;
    header->precision = info.data_precision;
    header->densityUnit = info.saw_JFIF_marker ? info.density_unit : 0;
    header->xDensity = info.X_density;
    header->yDensity = info.Y_density;
    header->adobe = info.saw_Adobe_marker;
    header->exifLength = 0;
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
        if (marker->marker == JPEG_APP0 + 1 && marker->data_length > 6 && std::memcmp(marker->data, "Exif\0\0", 6) == 0) {
            // The saved markers go with the decompressor.
            std::memcpy(exif, marker->data, marker->data_length);
            header->exifLength = marker->data_length;
            break;
        }
    }
    info.scale_num = 1;
    info.scale_denom = 8;
    info.out_color_space = info.num_components == 4 ? JCS_CMYK : (info.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB);
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = {row};
        jpeg_read_scanlines(&info, rows, 1);
    }
    jpeg_finish_decompress(&info);
    const bool whole = errors.base.num_warnings == 0;
    if (!whole)
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", errors.message);
    jpeg_destroy_decompress(&info);
    return whole;
}

quint32 readNumber(const QByteArray &bytes, qsizetype at, int size, bool bigEndian)
{
    quint32 value = 0;
    for (int i = 0; i < size; ++i) {
        const auto byte = quint32(quint8(bytes.at(at + (bigEndian ? i : size - 1 - i))));
        value = value << 8 | byte;
    }
    return value;
}

} // namespace

int JpegFile::exifOrientation(const QByteArray &app1)
{
    // "Exif\0\0", then a TIFF header: byte order, 42, the offset of the first directory.
    constexpr qsizetype tiff = 6;
    if (app1.size() < tiff + 8 || !app1.startsWith(QByteArrayLiteral("Exif\0\0")))
        return 1;
    const QByteArray order = app1.mid(tiff, 2);
    if (order != "II" && order != "MM")
        return 1;
    const bool big = order == "MM";
    if (readNumber(app1, tiff + 2, 2, big) != 42)
        return 1;
    const qsizetype directory = tiff + qsizetype(readNumber(app1, tiff + 4, 4, big));
    if (directory < tiff + 8 || directory + 2 > app1.size())
        return 1;
    const quint32 entries = readNumber(app1, directory, 2, big);
    for (quint32 i = 0; i < entries; ++i) {
        const qsizetype entry = directory + 2 + qsizetype(i) * 12;
        if (entry + 12 > app1.size())
            return 1;
        // Tag 0x0112, of type SHORT, one value, held in the entry itself.
        if (readNumber(app1, entry, 2, big) == 0x0112 && readNumber(app1, entry + 2, 2, big) == 3) {
            const quint32 value = readNumber(app1, entry + 8, 2, big);
            return value >= 1 && value <= 8 ? int(value) : 1;
        }
    }
    return 1;
}

std::optional<JpegFile> JpegFile::read(const QByteArray &bytes, QString *problem)
{
    Header header{};
    std::vector<unsigned char> exif(65536);
    std::vector<unsigned char> row(size_t(65500 / 8 + 8) * 4);
    char message[JMSG_LENGTH_MAX] = {};
    if (!decodeWhole(reinterpret_cast<const unsigned char *>(bytes.constData()), static_cast<unsigned long>(bytes.size()),
                     &header, exif.data(), row.data(), message)) {
        *problem = QString::fromLocal8Bit(message);
        return std::nullopt;
    }
    if (header.precision != 8 || (header.components != 1 && header.components != 3 && header.components != 4)) {
        *problem = QCoreApplication::translate(
                       "filora::JpegFile",
                       "its kind of JPEG (%1 colour components of %2 bits) cannot be stored in a PDF as it is")
                       .arg(header.components)
                       .arg(header.precision);
        return std::nullopt;
    }
    JpegFile file;
    file.width = header.width;
    file.height = header.height;
    file.components = header.components;
    file.adobe = header.adobe;
    // JFIF density: unit 1 is dots per inch, 2 dots per centimetre, 0 only an aspect ratio.
    const double perInch = header.densityUnit == 1 ? 1 : (header.densityUnit == 2 ? 2.54 : 0);
    if (perInch > 0 && header.xDensity > 0 && header.yDensity > 0) {
        file.xDpi = header.xDensity * perInch;
        file.yDpi = header.yDensity * perInch;
    }
    if (header.exifLength > 0)
        file.orientation = exifOrientation(QByteArray(reinterpret_cast<const char *>(exif.data()), qsizetype(header.exifLength)));
    return file;
}

} // namespace filora
