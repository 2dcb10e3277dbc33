#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>
#include <vector>

class QIODevice;

namespace filora {

// Why a page could not be stored or the document not be written, in plain words.
class PdfError : public std::runtime_error
{
public:
    explicit PdfError(const QString &description)
        : std::runtime_error(description.toStdString())
        , m_description(description)
    {
    }
    const QString &description() const { return m_description; }

private:
    QString m_description;
};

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
    QByteArray pixels;
};

// Scanned pages into one compact PDF: grey and colour pages as JPEG, line art losslessly
// (1-bit Flate). Each page is compressed as it is added, so only compressed pages are held.
class PdfWriter
{
public:
    static constexpr int defaultJpegQuality = 75;

    explicit PdfWriter(int jpegQuality = defaultJpegQuality);

    // Compresses the page and appends it. Throws PdfError.
    void addPage(const PageImage &page);
    int pageCount() const { return static_cast<int>(m_pages.size()); }
    // The compressed size of all pages, without the PDF's own structure.
    qint64 imageBytes() const;

    // Writes the document to an open device. Throws PdfError when a write fails.
    void write(QIODevice &device) const;
    // Writes the document to `path` through a temporary file renamed into place, so the file
    // there is replaced only by a complete document. Throws PdfError.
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
        QByteArray data;
    };
    int m_jpegQuality;
    std::vector<EncodedPage> m_pages;
};

} // namespace filora
