#pragma once

#include <QString>

namespace filora::test {

// Writes a real PDF of `pages` grey A4 pages scanned at `dpi` through the program's PDF writer:
// white, with the top-left quarter black, so that a drawn page is plainly not blank.
void writeSamplePdf(const QString &path, int pages, double dpi = 50);

} // namespace filora::test
