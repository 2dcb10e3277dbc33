#pragma once

#include "pdf/PageImage.h"
#include "pdf/PdfError.h"

#include <QByteArray>
#include <QString>

#include <vector>

class QIODevice;

namespace filora {

// Scanned pages into one compact PDF: grey and colour pages as JPEG with tables made for each
// page, line art losslessly as CCITT Group 4, or as Flate where that is clearly smaller. Each
// page is compressed as it is added, so only compressed pages are held.
class PdfWriter
{
public:
    static constexpr int defaultJpegQuality = 75;

    explicit PdfWriter(int jpegQuality = defaultJpegQuality);

    // Compresses the page and appends it. Throws PdfError.
    void addPage(const PageImage &page);
    // A line-art page's rows as FlateDecode data at zlib's `level`, each row whole bytes and 0
    // for black, as PDF's grey reads 1-bit samples.
    static QByteArray lineArtFlate(const PageImage &page, int level);
    int pageCount() const { return static_cast<int>(m_pages.size()); }
    // The compressed size of all pages, without the PDF's own structure.
    qint64 imageBytes() const;

    // Writes the document to an open device; every refused or short write throws PdfError. A
    // buffered device may report a failure only when it is flushed: files go through save().
    void write(QIODevice &device) const;
    // Writes the document to `path` through core's StagedFile: flushed, synced and its size
    // checked before it replaces the file there, which otherwise stays as it was. Throws PdfError.
    void save(const QString &path) const;

private:
    struct EncodedPage
    {
        int width;
        int height;
        // The MediaBox in units of `userUnit` points.
        double widthUnits;
        double heightUnits;
        double userUnit;
        QByteArray colourSpace;
        int bitsPerComponent;
        QByteArray filter;
        // The filter's /DecodeParms dictionary; empty when it needs none.
        QByteArray decodeParameters;
        QByteArray data;
    };
    int m_jpegQuality;
    std::vector<EncodedPage> m_pages;
};

} // namespace filora
