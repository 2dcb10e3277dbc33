/*
 * Builds one PDF out of a list of PDF, JPEG, PNG and TIFF files, either starting empty or after
 * the pages of a working document. importFiles() tells each source's kind from its first bytes and
 * appends its pages to a document in memory. A JPEG becomes a page directly around its own bytes,
 * a PDF is opened and its pages copied, and a PNG or TIFF is first decoded, written to a small PDF
 * and then copied likewise. The opened PDFs stay alive until the new document is saved, the last
 * step, where their warnings are checked too. Trouble with a source is thrown as an ImportError
 * with a reason and a path, trouble with the working document as a PdfError.
 */
#include "pdf/PdfImport.h"

#include "pdf/JpegFile.h"
#include "pdf/PdfNumber.h"
#include "pdf/PdfWriter.h"
#include "pdf/QpdfFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <tiffio.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <vector>

namespace filora {

namespace {

using Reason = ImportError::Reason;

// A4 in points, and the least resolution taken at its word.
constexpr double a4Short = 595.276;
constexpr double a4Long = 841.89;
// Below this a resolution is treated as absent: a photo 4000 pixels wide marked 72 dpi would
// otherwise make a page of 4000 points, about 1.4 metres.
constexpr double leastDpi = 100;
// The page side, in units, that viewers accept (PDF's implementation limits).
constexpr double maxPageSide = 14400;
// Qt's reader refuses larger pictures by default; a 60-megapixel photo with alpha is near 256 MiB.
constexpr int pictureMemoryLimitMiB = 2048;

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Returned, not thrown, so that the call site shows the throw. `why` is set into the middle of a
// sentence that ends with its own full stop.
ImportError damaged(const QString &path, const QString &why)
{
    return ImportError(
        Reason::Damaged, path,
        QCoreApplication::translate("filora::PdfImport", "\"%1\" is damaged: %2.").arg(shown(path), why));
}

// The file opened for reading, telling a file that is gone from one that cannot be read.
void openReadable(QFile &file)
{
    const QString path = file.fileName();
    const QFileInfo info(path);
    // exists() follows links, so a link whose target is gone counts as missing too.
    if (!info.exists())
        throw ImportError(Reason::Missing, path,
                          QCoreApplication::translate("filora::PdfImport", "\"%1\" cannot be found.").arg(shown(path)));
    // A folder exists but holds no bytes to bring in, so it shares the reason Missing and differs
    // only in its message.
    if (!info.isFile())
        throw ImportError(Reason::Missing, path,
                          QCoreApplication::translate("filora::PdfImport", "\"%1\" is not a file.").arg(shown(path)));
    if (!file.open(QIODevice::ReadOnly))
        throw ImportError(Reason::Unreadable, path,
                          QCoreApplication::translate("filora::PdfImport", "\"%1\" cannot be read: %2.")
                              .arg(shown(path), file.errorString()));
}

// The first `length` bytes of the file, or all of it (length < 0); never empty.
QByteArray readStart(const QString &path, qint64 length)
{
    QFile file(path);
    openReadable(file);
    QByteArray bytes = length < 0 ? file.readAll() : file.read(length);
    // Checked before the test for emptiness: a failed read can also yield no bytes, and would then
    // be reported as an empty file.
    if (file.error() != QFileDevice::NoError)
        throw ImportError(Reason::Unreadable, path,
                          QCoreApplication::translate("filora::PdfImport", "\"%1\" cannot be read: %2.")
                              .arg(shown(path), file.errorString()));
    if (bytes.isEmpty())
        throw ImportError(Reason::Damaged, path,
                          QCoreApplication::translate("filora::PdfImport", "\"%1\" is empty.").arg(shown(path)));
    return bytes;
}

// Goes by content alone, so a wrong file extension does no harm. The PDF test comes last because
// it searches rather than compares the start: a picture that happens to contain "%PDF-" in its
// first kilobyte is still a picture.
PdfImport::Kind kindOfBytes(const QByteArray &head)
{
    if (head.startsWith("\xFF\xD8\xFF"))
        return PdfImport::Kind::Jpeg;
    if (head.startsWith("\x89PNG\r\n\x1A\n"))
        return PdfImport::Kind::Png;
    // Little-endian and big-endian files, each as classic TIFF (*) and BigTIFF (+).
    // QByteArrayLiteral keeps the zero bytes; as a plain C string "MM\0*" would end after "MM" and
    // match far too much.
    if (head.startsWith(QByteArrayLiteral("II*\0")) || head.startsWith(QByteArrayLiteral("MM\0*"))
        || head.startsWith(QByteArrayLiteral("II+\0")) || head.startsWith(QByteArrayLiteral("MM\0+")))
        return PdfImport::Kind::Tiff;
    // Readers accept the header anywhere in the first kilobyte.
    if (head.left(1024).contains("%PDF-"))
        return PdfImport::Kind::Pdf;
    return PdfImport::Kind::Unknown;
}

// Points per pixel: from the resolution, or, without one worth taking, what fits the picture as
// shown (`shownWidth` by `shownHeight` pixels) onto A4 turned the way the picture is.
double pointsPerPixel(double dpi, int shownWidth, int shownHeight)
{
    // At 300 dpi a pixel is 0.24 points, so 2480 pixels make 595.2 points, the width of A4.
    if (dpi >= leastDpi)
        return 72.0 / dpi;
    // A square picture counts as upright. The smaller of the two ratios keeps both sides on the
    // sheet: 3000 by 2000 pixels gives min(841.89 / 3000, 595.276 / 2000) = 0.2806, a page of
    // 841.89 by 561.3 points.
    const bool landscape = shownWidth > shownHeight;
    return std::min((landscape ? a4Long : a4Short) / shownWidth, (landscape ? a4Short : a4Long) / shownHeight);
}

// Documents read for the new one, kept with their bytes until it is written.
struct OpenedPdf
{
    QString file; // the source file; empty for the working document
    QByteArray bytes;
    // Declared after `bytes`, so it is destroyed before them.
    std::unique_ptr<QPDF> pdf;
};

// Adds the source's pages at the end, in their order. The copied pages may still draw their stream
// data from `source`, which therefore has to outlive the writing of `target`.
void appendPages(QPDF &target, QPDF &source)
{
    QPDFPageDocumentHelper pages(target);
    for (QPDFPageObjectHelper &page : QPDFPageDocumentHelper(source).getAllPages())
        pages.addPage(page, false);
}

// The JPEG's bytes as the page's image. EXIF orientation: the turn goes to /Rotate, a mirror
// (which /Rotate cannot express) into the content's matrix; orientations 5 and 7 mirror and
// then turn, as EXIF defines them. True when the page needed larger units (PDF 1.6).
bool appendJpeg(QPDF &target, const QByteArray &bytes, const JpegFile &jpeg)
{
    // Both tables are indexed by the EXIF orientation itself, 1 to 8; entry 0 only fills the gap.
    // A value above 8 would read past their ends.
    static constexpr int clockwise[9] = {0, 0, 0, 180, 180, 270, 90, 90, 270};
    static constexpr bool mirrored[9] = {false, false, true, false, true, true, false, true, false};
    const int rotation = clockwise[jpeg.orientation];
    const bool turned = rotation == 90 || rotation == 270;
    // Only the choice of the A4 side needs the turned size. Width and height below stay those of
    // the stored picture, since /Rotate turns the finished page. For 4000 by 3000 pixels with
    // orientation 6, the shown size is 3000 by 4000, the factor 595.276 / 3000, and the page 793.7
    // by 595.3 points before its turn.
    const int shownWidth = turned ? jpeg.height : jpeg.width;
    const int shownHeight = turned ? jpeg.width : jpeg.height;
    // Both directions must have a usable resolution, or both are fitted: mixing a given scale with
    // a fitted one would distort the picture.
    const bool resolved = jpeg.xDpi >= leastDpi && jpeg.yDpi >= leastDpi;
    const double fitted = pointsPerPixel(0, shownWidth, shownHeight);
    double width = jpeg.width * (resolved ? 72.0 / jpeg.xDpi : fitted);
    double height = jpeg.height * (resolved ? 72.0 / jpeg.yDpi : fitted);
    // One for pages within the limit. A side of 20000 points gives ceil(20000 / 14400) = 2, so the
    // page is written 10000 units long, each unit counting as two points.
    const double userUnit = std::ceil(std::max(width, height) / maxPageSide);
    width /= userUnit;
    height /= userUnit;

    QPDFObjectHandle image = QPDFObjectHandle::newStream(&target);
    // The JPEG data goes in as it is, with the filter that decodes it, so nothing is compressed a
    // second time. toStdString() makes a copy, so the caller's bytes need not outlive this call.
    image.replaceStreamData(bytes.toStdString(), QPDFObjectHandle::newName("/DCTDecode"), QPDFObjectHandle::newNull());
    QPDFObjectHandle imageDictionary = image.getDict();
    imageDictionary.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    imageDictionary.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    imageDictionary.replaceKey("/Width", QPDFObjectHandle::newInteger(jpeg.width));
    imageDictionary.replaceKey("/Height", QPDFObjectHandle::newInteger(jpeg.height));
    imageDictionary.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
    imageDictionary.replaceKey("/ColorSpace", QPDFObjectHandle::newName(jpeg.components == 1   ? "/DeviceGray"
                                                                         : jpeg.components == 3 ? "/DeviceRGB"
                                                                                                : "/DeviceCMYK"));
    // Turns the four inks around, sample 0 becoming full ink and 255 none, because Adobe's CMYK
    // JPEGs store them inverted. Without it the picture would show as its negative.
    if (jpeg.components == 4 && jpeg.adobe)
        imageDictionary.replaceKey("/Decode", QPDFObjectHandle::parse("[1 0 1 0 1 0 1 0]"));

    // An image fills the unit square, which the matrix scales to the page. The mirrored form maps
    // x to width - width * x, so the left edge lands at the right and the picture still covers the
    // page exactly.
    const QByteArray matrix = mirrored[jpeg.orientation]
        ? '-' + pdfNumber(width) + " 0 0 " + pdfNumber(height) + ' ' + pdfNumber(width) + " 0"
        : pdfNumber(width) + " 0 0 " + pdfNumber(height) + " 0 0";
    QPDFObjectHandle contents = QPDFObjectHandle::newStream(&target, ("q " + matrix + " cm /Im0 Do Q").toStdString());

    QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 " + pdfNumber(width).toStdString() + ' '
                                                    + pdfNumber(height).toStdString() + "] >>");
    QPDFObjectHandle xObjects = QPDFObjectHandle::newDictionary();
    xObjects.replaceKey("/Im0", image);
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/XObject", xObjects);
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", contents);
    if (rotation != 0)
        page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(rotation));
    // /UserUnit exists from PDF 1.6 on; the return value lets the caller raise the file's version
    // to match.
    if (userUnit > 1)
        page.replaceKey("/UserUnit", QPDFObjectHandle::newReal(userUnit, 0));
    // The page is made an object of the target before it joins the page tree; false puts it after
    // the pages already there.
    QPDFPageDocumentHelper(target).addPage(QPDFPageObjectHelper(target.makeIndirectObject(page)), false);
    return userUnit > 1;
}

// The resolution a PNG's pHYs chunk gives, in dots per inch; 0 without one in metres.
double pngDpi(const QByteArray &bytes)
{
    // Walks the chunks after the 8-byte signature. The condition guarantees that a chunk's length
    // and type, 4 bytes each, can be read.
    for (qsizetype at = 8; at + 8 <= bytes.size();) {
        const auto length = qsizetype(quint32(quint8(bytes[at])) << 24 | quint32(quint8(bytes[at + 1])) << 16
                                      | quint32(quint8(bytes[at + 2])) << 8 | quint32(quint8(bytes[at + 3])));
        const QByteArray type = bytes.mid(at + 4, 4);
        // pHYs has to stand before the picture data, so the search ends at IDAT. A chunk that
        // claims to reach past the end of the file also ends it, which keeps the reads below
        // within the bytes.
        if (type == "IDAT" || length < 0 || at + 12 + length > bytes.size())
            return 0;
        if (type == "pHYs" && length == 9) {
            const uchar *data = reinterpret_cast<const uchar *>(bytes.constData() + at + 8);
            const quint32 x = quint32(data[0]) << 24 | quint32(data[1]) << 16 | quint32(data[2]) << 8 | data[3];
            // Unit 1 means pixels per metre: 11811 of them are 11811 * 0.0254 = 300 dpi. With
            // another unit the numbers give only the pixels' proportions.
            return data[8] == 1 ? x * 0.0254 : 0;
        }
        // 12 is the length, the type and the checksum, 4 bytes each, around the data.
        at += 12 + length;
    }
    return 0;
}

// A picture as a scanned page: 1-bit as line art, grey, or colour; transparency onto white.
PageImage pageOf(const QImage &picture, double dpi)
{
    PageImage page;
    page.width = picture.width();
    page.height = picture.height();
    // Gives a usable resolution back unchanged, and otherwise the one at which the picture fits
    // A4: 2480 by 3508 pixels without a resolution come out at about 300 dpi.
    page.dpi = 72.0 / pointsPerPixel(dpi, page.width, page.height);
    QImage image;
    if (picture.depth() == 1) {
        image = picture.convertToFormat(QImage::Format_Mono);
        page.format = PageImage::Format::Mono1;
        // A page's set bits are black; a picture's colour table may say otherwise.
        const bool oneIsWhite = image.colorCount() == 2 && qGray(image.color(1)) > qGray(image.color(0));
        // Done after the conversion, since it is the converted picture's colour table that tells
        // what its bits mean.
        if (oneIsWhite)
            image.invertPixels();
    } else {
        QImage flat = picture;
        if (picture.hasAlphaChannel()) {
            // The blend needs colours not yet multiplied by their alpha, as in ARGB32. Black at
            // alpha 128 becomes 255 * 127 / 255 = 127. scanLine() detaches the copy, so the
            // caller's picture stays as it is.
            flat = picture.convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < flat.height(); ++y) {
                auto *row = reinterpret_cast<QRgb *>(flat.scanLine(y));
                for (int x = 0; x < flat.width(); ++x) {
                    const int alpha = qAlpha(row[x]);
                    const auto blend = [alpha](int c) { return (c * alpha + 255 * (255 - alpha)) / 255; };
                    row[x] = qRgb(blend(qRed(row[x])), blend(qGreen(row[x])), blend(qBlue(row[x])));
                }
            }
        }
        // Asked after the blending, so that colour hidden in fully transparent pixels, by now
        // white, does not make a grey page a colour one.
        const bool grey = flat.isGrayscale();
        image = flat.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
        page.format = grey ? PageImage::Format::Grey8 : PageImage::Format::Rgb8;
    }
    // QImage pads its rows to multiples of 4 bytes: 10 RGB pixels take 32 bytes, not 30. The row
    // length has to travel with the pixels.
    page.bytesPerLine = image.bytesPerLine();
    page.pixels = QByteArray(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes());
    return page;
}

// libtiff's first complaint about the file.
int keepTiffError(TIFF *, void *userData, const char *, const char *format, va_list arguments)
{
    auto *error = static_cast<QString *>(userData);
    // Later complaints are often consequences of the first. A message longer than the buffer is
    // cut to 511 characters and still terminated.
    if (error->isEmpty()) {
        char message[512];
        std::vsnprintf(message, sizeof message, format, arguments);
        *error = QString::fromLocal8Bit(message);
    }
    // A value other than 0 tells libtiff that the message is dealt with, so its global handler is
    // not called as well.
    return 1;
}

// Warnings do not fail the import. Without this handler libtiff's default one would print them to
// standard error.
int ignoreTiffWarning(TIFF *, void *, const char *, const char *, va_list)
{
    return 1;
}

// One directory of a TIFF file as a scanned page.
PageImage tiffPage(TIFF *tiff, const QString &path, const QString &error)
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bits = 1;
    uint16_t samples = 1;
    uint16_t unit = RESUNIT_INCH;
    float xResolution = 0;
    float yResolution = 0;
    // `error` refers to the string that keepTiffError() fills, so it can gain its text during the
    // calls made here and is looked at only after one fails.
    if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) || width == 0
        || height == 0)
        throw damaged(
            path, error.isEmpty() ? QCoreApplication::translate("filora::PdfImport", "a page without a size") : error);
    // The defaulted getters supply the standard's value where a tag is absent, such as 1 bit and 1
    // sample.
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
    // Without a unit the resolution tells only the pixels' proportions. Per centimetre it is
    // converted: 118.11 * 2.54 = 300 dpi.
    const bool resolved = TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &xResolution) && xResolution > 0 && unit != RESUNIT_NONE;
    const double dpi = resolved ? xResolution * (unit == RESUNIT_CENTIMETER ? 2.54 : 1.0) : 0;

    // A few bytes can claim any size: a page past what the pictures may take is refused before
    // its pixels are asked for.
    if (double(width) * height * sizeof(uint32_t) > double(pictureMemoryLimitMiB) * 1024 * 1024)
        throw ImportError(Reason::Unsupported, path,
                          QCoreApplication::translate(
                              "filora::PdfImport", "\"%1\" has a page of %2 x %3 pixels, too large to be brought in.")
                              .arg(shown(path))
                              .arg(width)
                              .arg(height));
    // Four bytes for each pixel, whatever the file's own depth. The limit above allows 536,870,912
    // pixels, so the sizes also fit into int further down.
    std::vector<uint32_t> raster(size_t(width) * height);
    // libtiff's raster starts at the bottom row by default; ORIENTATION_TOPLEFT puts the top row
    // first, as the copying loop expects. The final 1 makes it stop at the first error instead of
    // returning a partly filled page.
    if (!TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 1))
        throw damaged(
            path, error.isEmpty() ? QCoreApplication::translate("filora::PdfImport", "a page cannot be read") : error);

    uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    // A palette maps its indexes to colours: only black-and-white and grey pages are grey.
    const bool grey = samples <= 2 && (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE);
    const bool mono = bits == 1 && grey;
    PageImage page;
    page.format = mono ? PageImage::Format::Mono1 : (grey ? PageImage::Format::Grey8 : PageImage::Format::Rgb8);
    page.width = int(width);
    page.height = int(height);
    page.dpi = 72.0 / pointsPerPixel(dpi, page.width, page.height);
    // A fax has half as many rows per inch as columns (204 by 98 dpi): its page keeps its height.
    if (dpi >= leastDpi && TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &yResolution) && yResolution > 0)
        page.yDpi = yResolution * (unit == RESUNIT_CENTIMETER ? 2.54 : 1.0);
    // Rows are packed without padding: 1728 pixels of a fax take 216 bytes, 10 pixels take 2.
    page.bytesPerLine = mono ? (page.width + 7) / 8 : qsizetype(page.width) * (grey ? 1 : 3);
    // The zeros matter for black-and-white pages, where 0 is white and the loop only sets the
    // black bits.
    page.pixels = QByteArray(page.bytesPerLine * page.height, '\0');
    for (uint32_t y = 0; y < height; ++y) {
        char *row = page.pixels.data() + qsizetype(y) * page.bytesPerLine;
        const uint32_t *pixels = raster.data() + size_t(y) * width;
        for (uint32_t x = 0; x < width; ++x) {
            // libtiff's RGBA is premultiplied: what is transparent lies on white.
            const uint32_t background = 255 - TIFFGetA(pixels[x]);
            // Red is at most alpha, so the sum stays within 255: black at alpha 128 gives 0 + 127.
            // On a grey page red equals green and blue and stands for all three.
            const auto red = char(TIFFGetR(pixels[x]) + background);
            if (mono) {
                // libtiff has already resolved which value means black, so dark is black here for
                // either photometric. The leftmost pixel is the highest bit: x = 10 sets 0x20 in
                // byte 1.
                if (quint8(red) < 128)
                    row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
            } else if (grey) {
                row[x] = red;
            } else {
                row[3 * x] = red;
                row[3 * x + 1] = char(TIFFGetG(pixels[x]) + background);
                row[3 * x + 2] = char(TIFFGetB(pixels[x]) + background);
            }
        }
    }
    return page;
}

void addTiffPages(PdfWriter &writer, const QString &path)
{
    // Declared before the options and the file, so it is destroyed after them and outlives every
    // call of the handler that writes to it, even one while the file is being closed.
    QString error;
    const std::unique_ptr<TIFFOpenOptions, decltype(&TIFFOpenOptionsFree)> options(TIFFOpenOptionsAlloc(), &TIFFOpenOptionsFree);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), keepTiffError, &error);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), ignoreTiffWarning, nullptr);
    // libtiff reads the file from disk itself, directory by directory.
    const std::unique_ptr<TIFF, decltype(&TIFFClose)> tiff(TIFFOpenExt(QFile::encodeName(path).constData(), "r", options.get()),
                                                           &TIFFClose);
    if (!tiff)
        throw damaged(
            path, error.isEmpty() ? QCoreApplication::translate("filora::PdfImport", "it cannot be opened") : error);
    // Opening has already read the first directory, so a page is taken before the next one is
    // asked for.
    do {
        writer.addPage(tiffPage(tiff.get(), path, error));
    } while (TIFFReadDirectory(tiff.get()));
    // TIFFReadDirectory() returns 0 both after the last page and on failure; only the kept message
    // tells them apart. It also catches errors reported while a page was still delivered.
    if (!error.isEmpty())
        throw damaged(path, error);
}

// Decodes a PNG or TIFF into a writer holding its pages, one for a PNG and one per directory for a
// TIFF.
PdfWriter picturesOf(const QString &path, PdfImport::Kind kind, const QByteArray &bytes)
{
    PdfWriter writer;
    try {
        if (kind == PdfImport::Kind::Tiff) {
            addTiffPages(writer, path);
            return writer;
        }
        QBuffer buffer;
        buffer.setData(bytes);
        QImageReader reader(&buffer, "png");
        reader.setAutoTransform(true);
        // A setting of the whole program, not of this reader; it has to be in place before read().
        QImageReader::setAllocationLimit(pictureMemoryLimitMiB);
        const QImage picture = reader.read();
        if (picture.isNull())
            throw damaged(path, reader.errorString());
        // The resolution comes from the file's own chunk, because a QImage reports one even where
        // the file has none.
        writer.addPage(pageOf(picture, pngDpi(bytes)));
    } catch (const ImportError &) {
        // An ImportError already has its reason and path and goes on unchanged; only the writer's
        // errors are given them below.
        throw;
    } catch (const PdfError &e) {
        throw ImportError(Reason::Unsupported, path,
                          QCoreApplication::translate("filora::PdfImport", "\"%1\" cannot be stored: %2")
                              .arg(shown(path), e.description()));
    }
    return writer;
}

// The source as a PDF of its own pages, opened: a PDF read from its file as qpdf needs it (a long
// one is never held whole), a picture as the PDF made of it, `bytes` its content.
std::unique_ptr<OpenedPdf> openSource(const ImportSource &source, PdfImport::Kind kind, const QByteArray &bytes)
{
    auto opened = std::make_unique<OpenedPdf>();
    opened->file = source.path;
    if (kind == PdfImport::Kind::Pdf) {
        try {
            opened->pdf = QpdfFile::openFile(source.path, source.password);
            // Asking for the pages here makes qpdf read the page tree inside the try, so that
            // damage in it is reported against this source.
            if (QPDFPageDocumentHelper(*opened->pdf).getAllPages().empty())
                throw damaged(source.path, QCoreApplication::translate("filora::PdfImport", "it has no pages"));
        } catch (const QPDFExc &e) {
            // The two reasons let a caller tell a first request for a password from a repeated one
            // after a wrong entry.
            if (e.getErrorCode() == qpdf_e_password) {
                if (source.password.isEmpty())
                    throw ImportError(
                        Reason::NeedsPassword, source.path,
                        QCoreApplication::translate("filora::PdfImport", "\"%1\" is protected by a password.")
                            .arg(shown(source.path)));
                throw ImportError(
                    Reason::WrongPassword, source.path,
                    QCoreApplication::translate("filora::PdfImport", "The password of \"%1\" is not right.")
                        .arg(shown(source.path)));
            }
            throw damaged(source.path, QString::fromStdString(e.getMessageDetail()));
        } catch (const ImportError &) {
            throw;
        } catch (const PdfError &e) {
            throw ImportError(Reason::Unreadable, source.path, e.description());
        } catch (const std::exception &e) {
            throw damaged(source.path, QString::fromStdString(e.what()));
        }
        return opened;
    }
    const PdfWriter writer = picturesOf(source.path, kind, bytes);
    // Writes straight into the struct's own bytes, which then stay beside the QPDF opened on them.
    // The struct lives on the heap, so both keep their address when its pointer is moved.
    QBuffer buffer(&opened->bytes);
    buffer.open(QIODevice::WriteOnly);
    writer.write(buffer);
    opened->pdf = QpdfFile::open(opened->bytes, QFileInfo(source.path).fileName());
    return opened;
}

} // namespace

// Never fails for a file that cannot be opened: it is Unknown. It reads as much as importFiles()
// does, so both come to the same kind.
PdfImport::Kind PdfImport::kindOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Kind::Unknown;
    return kindOfBytes(file.read(1024));
}

// Only narrows what is offered by name; importFiles() goes by the content.
QStringList PdfImport::nameFilters()
{
    return {QStringLiteral("*.pdf"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.png"),
            QStringLiteral("*.tif"), QStringLiteral("*.tiff")};
}

// Nothing is written before the save at the end, so a source refused earlier leaves the working
// file as it was. Returns the count of all pages, those already in the document included.
int PdfImport::importFiles(const QString &workingPdf, const QList<ImportSource> &sources, Mode mode)
{
    if (sources.isEmpty())
        throw PdfError(QCoreApplication::translate("filora::PdfImport", "There is no file to bring in."));
    QPDF document;
    document.setSuppressWarnings(true);
    // Gives the document its catalogue and an empty page tree, which adding pages depends on.
    document.emptyPDF();
    std::vector<std::unique_ptr<OpenedPdf>> kept;
    // The highest version among the parts wins. Comparing the text is enough while each part is a
    // single digit: "1.4" < "1.7" < "2.0".
    QByteArray version = "1.4";

    if (mode == Mode::Append && QFileInfo::exists(workingPdf)) {
        auto working = std::make_unique<OpenedPdf>();
        try {
            working->pdf = QpdfFile::openFile(workingPdf);
            appendPages(document, *working->pdf);
        } catch (const PdfError &e) {
            throw PdfError(QCoreApplication::translate("filora::PdfImport", "The document's pages cannot be read: %1")
                               .arg(e.description()));
        } catch (const std::exception &e) {
            throw PdfError(QCoreApplication::translate("filora::PdfImport", "The document's pages cannot be read: %1.")
                               .arg(QString::fromStdString(e.what())));
        }
        // Read before the pointer is moved away. `file` stays empty, which marks this entry as the
        // working document for the check while saving.
        version = std::max(version, QByteArray::fromStdString(working->pdf->getPDFVersion()));
        kept.push_back(std::move(working));
    }

    for (const ImportSource &source : sources) {
        // A PDF is read by qpdf as it needs it; a picture is read whole.
        QByteArray bytes = readStart(source.path, 1024);
        const Kind kind = kindOfBytes(bytes);
        if (kind != Kind::Pdf && kind != Kind::Unknown)
            bytes = readStart(source.path, -1);
        if (kind == Kind::Unknown)
            throw ImportError(
                Reason::Unsupported, source.path,
                QCoreApplication::translate("filora::PdfImport", "\"%1\" is not a PDF, JPEG, PNG or TIFF file.")
                    .arg(shown(source.path)));
        // Needs no entry in `kept`, since the page holds its own copy of the JPEG's bytes.
        if (kind == Kind::Jpeg) {
            QString problem;
            const std::optional<JpegFile> jpeg = JpegFile::read(bytes, &problem);
            if (!jpeg)
                throw damaged(source.path, problem);
            if (appendJpeg(document, bytes, *jpeg))
                version = std::max(version, QByteArray("1.6"));
            continue;
        }
        std::unique_ptr<OpenedPdf> opened = openSource(source, kind, bytes);
        try {
            appendPages(document, *opened->pdf);
        } catch (const std::exception &e) {
            throw damaged(source.path, QString::fromStdString(e.what()));
        }
        version = std::max(version, QByteArray::fromStdString(opened->pdf->getPDFVersion()));
        // Kept beyond this round because the copied pages still depend on the source when they are
        // written.
        kept.push_back(std::move(opened));
    }

    // Copied streams are read only as they are written, so damage in a source may first show up
    // then. That is why the check is handed to save() and not run beforehand. The working
    // document, if any, is first in `kept`, so its warning is reported ahead of the others.
    QpdfFile::save(document, workingPdf, version, [&kept] {
        for (const std::unique_ptr<OpenedPdf> &source : kept) {
            const QString warning = QpdfFile::firstWarning(*source->pdf);
            if (warning.isEmpty())
                continue;
            // The document's own pages, read only by repairing them, are not made worse.
            if (source->file.isEmpty())
                throw PdfError(
                    QCoreApplication::translate("filora::PdfImport",
                                                "The document's PDF is damaged (%1); no pages can be added to it.")
                        .arg(warning));
            throw damaged(source->file, warning);
        }
    });
    return int(QPDFPageDocumentHelper(document).getAllPages().size());
}

} // namespace filora
