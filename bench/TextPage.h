#pragma once

#include "pdf/PageImage.h"

#include <QImage>

namespace filora::bench {

// A typed A4 letter at 300 dpi (2480 x 3508): a letterhead, an address, paragraphs and a
// ruled table, drawn with QPainter in black on white. Needs a QGuiApplication and a font.
QImage textPage();

// The page as a scanner sends it: grey or colour as drawn, or line art thresholded at half
// brightness (1 black).
PageImage scannedTextPage(const QImage &drawn, PageImage::Format format);

} // namespace filora::bench
