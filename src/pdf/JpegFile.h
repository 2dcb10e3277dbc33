#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace filora {

// What a JPEG file's headers say, once the whole file has been decoded (at an eighth of its size,
// which reads every byte of it) to prove it complete. Within src/pdf only.
struct JpegFile
{
    int width = 0;
    int height = 0;
    int components = 0; // 1 grey, 3 colour, 4 CMYK
    // Dots per inch from the JFIF header; 0 when it gives none.
    double xDpi = 0;
    double yDpi = 0;
    // EXIF orientation, 1 to 8; 1 when the file has none.
    int orientation = 1;
    // An Adobe file stores CMYK inverted, which the PDF's /Decode must undo.
    bool adobe = false;

    // The facts, or none with the reason in *problem (for "<file> is damaged: <reason>").
    static std::optional<JpegFile> read(const QByteArray &bytes, QString *problem);
    // The orientation tag of an EXIF block ("Exif\0\0" and a TIFF structure); 1 when absent.
    static int exifOrientation(const QByteArray &app1);
};

} // namespace filora
