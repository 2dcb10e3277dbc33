#pragma once

#include "pdf/PageImage.h"

#include <QByteArray>

namespace filora::bench {

// The encodings the PDF writer used before Group 4 and optimised Huffman coding, as the
// references its pages are judged against.

// Line art as 1-bit rows for PDF's grey (0 black), compressed by zlib at level 9.
QByteArray flate9(const PageImage &page);
// Grey or colour pages as JPEG at `quality` with the standard Huffman tables.
QByteArray jpegStandardTables(const PageImage &page, int quality);

} // namespace filora::bench
