#pragma once

#include <QByteArray>

namespace filora::bench {

// A valid one-page A4 PDF. With a payload size, the page shows an uncompressed grey image of
// about that many bytes of noise, so that the file has the size of a real scan.
QByteArray makePdf(qsizetype payloadBytes = 0);

// About a compressed A4 page scanned at 300 dpi.
inline constexpr qsizetype scannedPageBytes = 100 * 1024;

} // namespace filora::bench
