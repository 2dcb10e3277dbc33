/*
 * Compresses one page in memory with libjpeg, row by row, and returns the finished file as bytes.
 * The library's calls must keep their order: error handler, creation, destination, image
 * description, defaults, own settings, then the rows.
 */
#include "PageReference.h"

#include <cstdlib>

#include <jpeglib.h>

namespace filora::bench {

// The benchmark's pages are valid, so libjpeg's default error handler (which ends the
// program) is enough.
QByteArray jpegStandardTables(const PageImage &page, int quality)
{
    // Any format but Rgb8 is read as one grey byte per pixel, so a page packed at one bit per
    // pixel does not fit here. Huffman optimisation stays off, as the defaults leave it, which is
    // what yields the standard tables.
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    // The library allocates the buffer and may replace it as it grows, so `buffer` and `size` hold
    // the final result only after jpeg_finish_compress.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(page.width);
    info.image_height = static_cast<JDIMENSION>(page.height);
    const bool colour = page.format == PageImage::Format::Rgb8;
    info.input_components = colour ? 3 : 1;
    info.in_color_space = colour ? JCS_RGB : JCS_GRAYSCALE;
    // The defaults depend on the input colour space, so that is set before; they also overwrite
    // quality and density, so those are set after.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    // Unit 1 means dots per inch.
    info.density_unit = 1;
    info.X_density = static_cast<UINT16>(page.dpi);
    info.Y_density = static_cast<UINT16>(page.dpi);
    jpeg_start_compress(&info, TRUE);
    // The library only reads the rows it is given.
    auto *pixels = reinterpret_cast<JSAMPLE *>(const_cast<char *>(page.pixels.constData()));
    while (info.next_scanline < info.image_height) {
        // Rows are found by bytesPerLine, not by width, so padding at the end of a row is skipped.
        // The offset is computed in qsizetype to keep large pages from overflowing an int.
        JSAMPROW row = pixels + static_cast<qsizetype>(info.next_scanline) * page.bytesPerLine;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray data(reinterpret_cast<const char *>(buffer), static_cast<qsizetype>(size));
    // Destroying the compressor does not release the memory destination's buffer; it belongs to
    // the caller and is freed once its bytes are copied.
    std::free(buffer);
    return data;
}

} // namespace filora::bench
