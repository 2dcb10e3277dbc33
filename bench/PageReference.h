#pragma once

#include "pdf/PageImage.h"

#include <QByteArray>

namespace filora::bench {

// The encodings the PDF writer used before Group 4 and optimised Huffman coding, as the
// references its pages are judged against. Its former line art, Flate at level 9, is
// PdfWriter::lineArtFlate(page, 9).

// Grey or colour pages as JPEG at `quality` with the standard Huffman tables.
QByteArray jpegStandardTables(const PageImage &page, int quality);

} // namespace filora::bench
