#pragma once

#include "pdf/PageImage.h"

#include <QString>

class QImage;

namespace filora::test {

// A white grey A4 page as a scanner gives it at `dpi`.
PageImage whiteA4Page(double dpi);

// Writes a real PDF of `pages` grey A4 pages scanned at `dpi` through the program's PDF writer:
// white, with the top-left quarter black, so that a drawn page is plainly not blank.
void writeSamplePdf(const QString &path, int pages, double dpi = 50);

// The share of the image's pixels darker than mid-grey: about a quarter on a sample page drawn
// whole, none on a blank one.
double darkShare(const QImage &image);

} // namespace filora::test
