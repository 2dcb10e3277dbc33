#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace filora {

// One scanned page as it came from the scanner: rows of `bytesPerLine` bytes, top row first.
struct PageImage
{
    enum class Format {
        Grey8, // one byte per pixel, 0 black
        Rgb8, // three bytes per pixel
        Mono1, // one bit per pixel, most significant bit first, 1 black (as scanners send it)
    };
    Format format = Format::Grey8;
    int width = 0;
    int height = 0;
    qsizetype bytesPerLine = 0;
    double dpi = 0;
    // Rows per inch where they differ from `dpi` (fax pages); 0 when the pixels are square.
    double yDpi = 0;
    QByteArray pixels;
};

} // namespace filora
