/*
 * Builds small pictures, TIFFs and PDFs in memory, imports them into a working PDF or changes its
 * pages, and reads the result back with outside command-line tools. Most tests follow one path: a
 * helper makes the bytes, file() writes them into the test's temporary folder, PdfImport or
 * PdfPages works on current_scan.pdf there, and the poppler and qpdf wrappers report what it
 * holds. Refusals are checked by comparing the document's bytes from before and after. The tests
 * share only the temporary folder, which is made anew for each run of a test function, so none
 * depends on another's files.
 */
#include "pdf/PdfInspect.h"

#include "pdf/PdfImport.h"
#include "pdf/PdfPages.h"
#include "pdf/PdfWriter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

#include <tiffio.h>

#include <memory>

using filora::ImportError;
using filora::ImportSource;
using filora::PageImage;
using filora::PdfError;
using filora::PdfImport;
using filora::PdfPages;
using filora::PdfWriter;
using namespace filora::test;

namespace {

// A4 in points: 210 mm / 25.4 x 72 = 595.276 and 297 mm / 25.4 x 72 = 841.89. The expected sizes
// of pictures that are fitted to a sheet are worked out from these two.
constexpr double a4Short = 595.276;
constexpr double a4Long = 841.89;

// A file that cannot be opened gives an empty array, just as an empty file does, so a missing file
// shows up only when it is compared with bytes known not to be empty.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The top-left quarter black, the rest white: a page turned or mirrored on its way shows.
QImage cornerPicture(int width, int height, QImage::Format format = QImage::Format_RGB32)
{
    // Drawn in RGB32 and converted at the end, because setPixel takes a colour table index instead
    // of a colour in a format such as Mono.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width / 2; ++x)
            image.setPixel(x, y, qRgb(0, 0, 0));
    return image.convertToFormat(format);
}

QByteArray encoded(const QImage &image, const char *format, double dpi)
{
    QImage copy = image;
    copy.setDotsPerMeterX(qRound(dpi / 0.0254));
    copy.setDotsPerMeterY(qRound(dpi / 0.0254));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // qFatal ends the whole run. The QVERIFY macros are meant for test functions that return
    // nothing, so they do not fit a helper that returns a value.
    if (!copy.save(&buffer, format))
        qFatal("the picture could not be encoded");
    return buffer.data();
}

// A JPEG whose JFIF header gives only an aspect ratio, as many cameras write them.
QByteArray withoutDensity(QByteArray jpeg)
{
    // SOI, APP0 marker and length, "JFIF\0", version: the units follow.
    Q_ASSERT(jpeg.mid(6, 5) == QByteArrayLiteral("JFIF\0"));
    // Byte 13 is the units field, and 0 there means that the two densities after it are only a
    // ratio. They are big-endian pairs, both set to 1, which says square pixels and nothing about
    // size.
    jpeg[13] = 0;
    jpeg[14] = 0;
    jpeg[15] = 1;
    jpeg[16] = 0;
    jpeg[17] = 1;
    return jpeg;
}

// The JPEG with an EXIF block holding only an orientation, after its JFIF header.
QByteArray withOrientation(const QByteArray &jpeg, int orientation)
{
    // QByteArrayLiteral takes its length from the literal, so the zero bytes inside are kept. A
    // QByteArray built from a plain char pointer would stop at the first of them.
    QByteArray exif = QByteArrayLiteral("Exif\0\0MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01");
    exif += char(0);
    exif += char(orientation);
    exif += QByteArrayLiteral("\0\0\0\0\0\0");
    // A JPEG segment's length counts its own two bytes but not the marker. The block is 24 + 2 + 6
    // = 32 bytes long, so 34 is written, high byte first.
    const int length = int(exif.size()) + 2;
    QByteArray segment = QByteArrayLiteral("\xFF\xE1");
    segment += char(length >> 8);
    segment += char(length & 0xff);
    segment += exif;
    // The JPEG must start with SOI and then APP0. The APP0 length at bytes 4 and 5 counts from
    // byte 4, so the usual length of 16 puts the new segment at byte 20. The quint8 casts keep
    // bytes above 127 from turning negative.
    const int app0End = 4 + (quint8(jpeg[4]) << 8 | quint8(jpeg[5]));
    return jpeg.left(app0End) + segment + jpeg.mid(app0End);
}

// The PNG without its pHYs chunk: a picture that says nothing of its resolution.
QByteArray withoutResolution(const QByteArray &png)
{
    // The first 8 bytes are the PNG signature, which is not a chunk and is copied as it stands.
    QByteArray out = png.left(8);
    // Walks the chunks: 4 bytes of length, 4 of type, the data, then 4 of checksum, hence the step
    // of 12 + length. The loop condition makes sure that length and type can be read. Each
    // checksum covers its own chunk only, so leaving one chunk out keeps the others valid.
    for (qsizetype at = 8; at + 8 <= png.size();) {
        const qsizetype length = qsizetype(quint8(png[at])) << 24 | qsizetype(quint8(png[at + 1])) << 16
            | qsizetype(quint8(png[at + 2])) << 8 | qsizetype(quint8(png[at + 3]));
        if (png.mid(at + 4, 4) != "pHYs")
            out += png.mid(at, 12 + length);
        at += 12 + length;
    }
    return out;
}

// A TIFF of four pages: 1-bit line art, grey and colour, each at its own resolution, and a fax
// page with half as many rows per inch as columns.
QByteArray fourPageTiff()
{
    // libtiff writes to a named file here, so the TIFF passes through a folder of its own. The
    // bytes are read into the return value before the folder is deleted on leaving the function.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pages.tif"));
    TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff)
        qFatal("no TIFF could be written");
    // Pixels / dpi x 72 gives the sizes that importsEachKind expects: 160 x 240 at 200 dpi is 57.6
    // x 86.4 points, and the last page, 204 x 98 at 204 x 98 dpi, is 72 x 72. That page comes out
    // square only if each direction uses its own resolution.
    const struct
    {
        int bits;
        int samples;
        int width;
        int height;
        float xDpi;
        float yDpi;
    } pages[] = {{1, 1, 160, 240, 200, 200}, {8, 1, 120, 60, 150, 150}, {8, 3, 100, 100, 300, 300}, {1, 1, 204, 98, 204, 98}};
    for (const auto &page : pages) {
        // TIFFSetField takes variable arguments, so the compiler converts nothing to the type a
        // tag expects. The casts have to match the tag.
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(page.width));
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(page.height));
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(page.bits));
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(page.samples));
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, page.samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        // CCITT Group 4 can hold only 1-bit pictures, so the grey and colour pages use LZW.
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, page.bits == 1 ? COMPRESSION_CCITTFAX4 : COMPRESSION_LZW);
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, page.xDpi);
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, page.yDpi);
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH));
        TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        // 1-bit rows are packed eight pixels to a byte and rounded up: 204 pixels need (204 + 7) /
        // 8 = 26 bytes. The colour page needs 100 x 3 = 300.
        const qsizetype rowBytes = page.bits == 1 ? (page.width + 7) / 8 : qsizetype(page.width) * page.samples;
        QByteArray row(rowBytes, '\0');
        for (int y = 0; y < page.height; ++y) {
            // MinIsBlack: 1-bit rows of 0 are black; the upper half dark, the lower light.
            row.fill(y < page.height / 2 ? '\0' : '\xff');
            TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0);
        }
        // Finishes this page and starts an empty one. Tags do not carry over, which is why they
        // are all set again inside the loop.
        TIFFWriteDirectory(tiff);
    }
    // Closing must come before the file is read back, as it writes out what libtiff still holds.
    TIFFClose(tiff);
    return fileBytes(path);
}

// Makes one evenly grey picture per page, so pages can be told apart by size only. A size in
// pixels turns into points as pixels x 72 / dpi: 200 x 100 at 100 dpi gives a page of 144 x 72.
QByteArray pdfOfPages(const QList<QSize> &sizes, double dpi)
{
    PdfWriter writer;
    for (const QSize &size : sizes) {
        PageImage page;
        page.format = PageImage::Format::Grey8;
        page.width = size.width();
        page.height = size.height();
        page.dpi = dpi;
        // Grey8 takes one byte per pixel and the rows have no padding, so a row is as long as the
        // picture is wide. The pixel array below has to be exactly this times the height.
        page.bytesPerLine = size.width();
        page.pixels = QByteArray(qsizetype(size.width()) * size.height(), '\x80');
        writer.addPage(page);
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writer.write(buffer);
    return buffer.data();
}

// Which quarter of the picture is dark: 0 top left, 1 top right, 2 bottom left, 3 bottom right.
int darkQuarter(const QImage &picture)
{
    // Compares the mean grey of a sample from each quarter. A null picture, or one under 3 pixels
    // wide or high, has no sample and gives -1. When quarters are equally dark the first one wins.
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    int darkest = -1;
    // One above the lightest grey of 255, so the first quarter that has any pixels is taken even
    // when it is pure white.
    double least = 256;
    for (int quarter = 0; quarter < 4; ++quarter) {
        // The quarter's lowest bit picks left or right and the next one top or bottom. In a
        // picture of 160 x 80, quarter 1 starts at x = 80 and is sampled from x = 100 to 139 and y
        // = 10 to 29.
        const int x0 = quarter % 2 ? grey.width() / 2 : 0;
        const int y0 = quarter / 2 ? grey.height() / 2 : 0;
        double sum = 0;
        int count = 0;
        // The middle of each quarter, away from the edges a scaled drawing blurs.
        for (int y = y0 + grey.height() / 8; y < y0 + grey.height() * 3 / 8; ++y)
            for (int x = x0 + grey.width() / 8; x < x0 + grey.width() * 3 / 8; ++x, ++count)
                sum += qGray(grey.pixel(x, y));
        if (count && sum / count < least) {
            least = sum / count;
            darkest = quarter;
        }
    }
    return darkest;
}

// At 36 dpi a point is half a pixel, which is small but enough for darkQuarter. With -singlefile
// the tool adds no page number, so the name is just the prefix and ".png". A failed run leaves no
// such file and gives a null image, which the caller has to check.
QImage renderedFirstPage(const QString &pdf, const QString &prefix)
{
    runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("36"), QStringLiteral("-f"), QStringLiteral("1"),
                                         QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), pdf, prefix});
    return QImage(prefix + QStringLiteral(".png"));
}

// pdfinfo prints a line per page only when it is given a range, so the page count is asked for
// first. A page without a rotation line makes the list shorter, and the comparison with the
// expected list then fails.
QList<int> pageRotations(const QString &pdf)
{
    const QString out = runTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                            QString::number(pdfPageCount(pdf)), pdf});
    const QRegularExpression rotation(QStringLiteral("^Page\\s+\\d+ rot:\\s*(\\d+)"), QRegularExpression::MultilineOption);
    QList<int> rotations;
    for (auto it = rotation.globalMatch(out); it.hasNext();)
        rotations << it.next().captured(1).toInt();
    return rotations;
}

} // namespace

// Lets the enums travel through the data tables, where addColumn and QFETCH handle values by their
// meta type. The macro has to stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(PdfImport::Kind)
Q_DECLARE_METATYPE(ImportError::Reason)

class tst_PdfImport : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase once and init before each test function, again for each row of its
    // table. A slot ending in _data fills the table for the slot of the same name.
    void initTestCase();
    void init();
    void kindByContent_data();
    void kindByContent();
    void importsEachKind_data();
    void importsEachKind();
    void jpegBytesKept();
    void largePhotoAsItIs();
    void jpegOrientationShown_data();
    void jpegOrientationShown();
    void filesInOrderReplaceOrAppend();
    void passwords_data();
    void passwords();
    void badFileKeepsDocument_data();
    void badFileKeepsDocument();
    void longDocument();
    void pageChanges_data();
    void pageChanges();
    void refusedChangeKeepsFile_data();
    void refusedChangeKeepsFile();
    void snapshotRestores();

private:
    // Only builds the path and creates nothing, so it also serves for output files and for files
    // that must not exist.
    QString path(const QString &name) const { return QDir(m_dir->path()).filePath(name); }
    // The file written under `name` in the test's folder.
    QString file(const QString &name, const QByteArray &bytes)
    {
        // An existing file of that name is overwritten, and empty bytes make an empty file. The
        // file is closed as the function returns, so everything is on disk before the caller uses
        // the path.
        QFile out(path(name));
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            qFatal("a test file could not be written");
        return path(name);
    }
    // Owns the folder and deletes it with its contents when replaced or destroyed. Paths from one
    // row are therefore useless in the next.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_PdfImport::initTestCase()
{
    // A skip in initTestCase skips every test here. Without a tool, runTool would only return
    // empty text, and the checks would fail with misleading messages.
    for (const char *tool : {"pdfinfo", "pdfimages", "pdftoppm", "qpdf"})
        if (!haveTool(QLatin1String(tool)))
            QSKIP("poppler-utils and qpdf are needed (scripts/setup installs them)");
}

void tst_PdfImport::init()
{
    // Replacing the pointer deletes the previous folder. The tests that list the folder's files
    // rely on starting with an empty one.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY2(m_dir->isValid(), qPrintable(m_dir->errorString()));
}

// Several names contradict their contents on purpose: a PNG named .jpg must be found to be a PNG,
// so the extension cannot decide. Text and an empty file are Unknown whatever they are called.
void tst_PdfImport::kindByContent_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<PdfImport::Kind>("kind");
    const QImage picture = cornerPicture(20, 20);
    QTest::newRow("pdf") << "a.pdf" << pdfOfPages({{10, 10}}, 72) << PdfImport::Kind::Pdf;
    QTest::newRow("jpeg") << "a.jpg" << encoded(picture, "jpg", 300) << PdfImport::Kind::Jpeg;
    QTest::newRow("png named .jpg") << "a.jpg" << encoded(picture, "png", 300) << PdfImport::Kind::Png;
    QTest::newRow("jpeg named .pdf") << "a.pdf" << encoded(picture, "jpg", 300) << PdfImport::Kind::Jpeg;
    QTest::newRow("text named .png") << "a.png" << QByteArray("not a picture") << PdfImport::Kind::Unknown;
    QTest::newRow("empty") << "a.pdf" << QByteArray() << PdfImport::Kind::Unknown;
}

void tst_PdfImport::kindByContent()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(PdfImport::Kind, kind);
    QCOMPARE(PdfImport::kindOf(file(name, bytes)), kind);
}

void tst_PdfImport::importsEachKind_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    // The pages' sizes in points and their images as pdfimages names their encoding.
    QTest::addColumn<QList<QSizeF>>("sizes");
    QTest::addColumn<QStringList>("encodings");

    // At 300 dpi this is 2 x 3 inches, or 144 x 216 points. The rows reuse it with other
    // resolutions, so that only the stated resolution changes the expected page.
    const QImage portrait = cornerPicture(600, 900);
    const QImage landscape = cornerPicture(400, 300);
    QTest::newRow("jpeg at 300 dpi") << "photo.jpg" << encoded(portrait, "jpg", 300) << QList<QSizeF>({{144, 216}})
                                     << QStringList{"jpeg"};
    // Taken literally, 72 dpi would make a page of 600 x 900 points, taller than A4. The row
    // expects the long side brought to 841.89 and the width in proportion, 561.26, which stays
    // within A4's 595.276.
    QTest::newRow("jpeg at 72 dpi fills A4") << "photo.jpg" << encoded(portrait, "jpg", 72)
                                             << QList<QSizeF>({{a4Long * 600 / 900, a4Long}}) << QStringList{"jpeg"};
    // On a sheet lying on its side the height is the limit: 595.276 high gives a width of 595.276
    // x 400 / 300 = 793.70, within 841.89.
    QTest::newRow("jpeg without a resolution, landscape A4")
        << "photo.jpg" << withoutDensity(encoded(landscape, "jpg", 300)) << QList<QSizeF>({{a4Short * 400 / 300, a4Short}})
        << QStringList{"jpeg"};
    QTest::newRow("grey jpeg") << "grey.jpeg" << encoded(cornerPicture(300, 300, QImage::Format_Grayscale8), "jpg", 150)
                               << QList<QSizeF>({{144, 144}}) << QStringList{"jpeg"};
    QTest::newRow("colour png at 300 dpi") << "page.png" << encoded(portrait, "png", 300) << QList<QSizeF>({{144, 216}})
                                           << QStringList{"jpeg"};
    QTest::newRow("png without a resolution") << "page.png" << withoutResolution(encoded(portrait, "png", 300))
                                              << QList<QSizeF>({{a4Long * 600 / 900, a4Long}}) << QStringList{"jpeg"};
    // 1-bit pictures are expected as CCITT, while grey and colour ones end up as JPEG, even those
    // that came from a PNG.
    QTest::newRow("1-bit png") << "lineart.png" << encoded(cornerPicture(600, 600, QImage::Format_Mono), "png", 200)
                               << QList<QSizeF>({{216, 216}}) << QStringList{"ccitt"};
    QTest::newRow("png with transparency") << "clear.png"
                                           << encoded(cornerPicture(300, 300, QImage::Format_ARGB32), "png", 300)
                                           << QList<QSizeF>({{72, 72}}) << QStringList{"jpeg"};
    QTest::newRow("png named .jpg") << "really a png.jpg" << encoded(portrait, "png", 300) << QList<QSizeF>({{144, 216}})
                                    << QStringList{"jpeg"};
    QTest::newRow("tiff of four pages") << "pages.tiff" << fourPageTiff()
                                        << QList<QSizeF>({{57.6, 86.4}, {57.6, 28.8}, {24, 24}, {72, 72}})
                                        << QStringList{"ccitt", "jpeg", "jpeg", "ccitt"};
    QTest::newRow("pdf of two pages") << "two.pdf" << pdfOfPages({{200, 100}, {100, 300}}, 100)
                                      << QList<QSizeF>({{144, 72}, {72, 216}}) << QStringList{"jpeg", "jpeg"};
}

void tst_PdfImport::importsEachKind()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QSizeF>, sizes);
    QFETCH(QStringList, encodings);
    const QString working = path(QStringLiteral("current_scan.pdf"));
    // importFiles returns the number of pages in the working document afterwards. After a Replace
    // that is the number of pages brought in.
    QCOMPARE(PdfImport::importFiles(working, {{file(name, bytes), {}}}, PdfImport::Mode::Replace), sizes.size());
    QCOMPARE(qpdfProblems(working), QString());
    // Half a point of tolerance covers resolutions rounded to whole dots per metre and the
    // rounding in what pdfinfo prints.
    QVERIFY2(sameSizes(pdfPageSizes(working), sizes, 0.5), qPrintable(describeSizes(pdfPageSizes(working))));
    QStringList found;
    for (const PdfImage &image : pdfImages(working))
        found << image.encoding;
    QCOMPARE(found, encodings);
}

// Orientation 6 asks for a quarter turn, which could tempt an import to decode and turn the
// picture. With -j the tool writes the stored JPEG stream unchanged, numbered from 000, so the
// comparison covers the EXIF block too.
void tst_PdfImport::jpegBytesKept()
{
    const QByteArray jpeg = withOrientation(encoded(cornerPicture(320, 200), "jpg", 300), 6);
    const QString working = path(QStringLiteral("current_scan.pdf"));
    PdfImport::importFiles(working, {{file(QStringLiteral("photo.jpg"), jpeg), {}}}, PdfImport::Mode::Replace);
    runTool(QStringLiteral("pdfimages"), {QStringLiteral("-j"), working, path(QStringLiteral("out"))});
    QCOMPARE(fileBytes(path(QStringLiteral("out-000.jpg"))), jpeg);
}

// A 60-megapixel camera photo: its bytes are the page's image, no decoded copy of it is kept.
void tst_PdfImport::largePhotoAsItIs()
{
    QImage photo(9000, 6700, QImage::Format_Grayscale8);
    photo.fill(0x90);
    const QByteArray jpeg = encoded(photo, "jpg", 72);
    // Frees the 60 MB of pixels before the import, so that the test does not hold them alongside
    // whatever the import needs.
    photo = QImage();
    const QString working = path(QStringLiteral("current_scan.pdf"));
    QCOMPARE(PdfImport::importFiles(working, {{file(QStringLiteral("IMG_0001.JPG"), jpeg), {}}}, PdfImport::Mode::Replace), 1);
    // At 72 dpi the photo would be 9000 points wide. It is expected on landscape A4 instead,
    // 595.276 x 9000 / 6700 = 799.62 points wide.
    QVERIFY(sameSizes(pdfPageSizes(working), {{a4Short * 9000 / 6700, a4Short}}, 0.5));
    const QList<PdfImage> images = pdfImages(working);
    QCOMPARE(images.size(), 1);
    QCOMPARE(images.first().width, 9000);
    QCOMPARE(images.first().encoding, QStringLiteral("jpeg"));
    // The 4096 bytes are the allowance for the PDF structure around the JPEG. A second copy of the
    // picture would go well past it.
    QVERIFY(QFileInfo(working).size() < jpeg.size() + 4096);
}

void tst_PdfImport::jpegOrientationShown_data()
{
    QTest::addColumn<int>("orientation");
    for (int orientation = 1; orientation <= 8; ++orientation)
        QTest::addRow("orientation %d", orientation) << orientation;
}

// Qt's own reading of EXIF orientation is the reference the page must look like.
void tst_PdfImport::jpegOrientationShown()
{
    // Eight orientations make eight different results: 1 to 4 keep the picture wide and put the
    // dark quarter in four different corners, and 5 to 8 do the same with the sides swapped. Shape
    // and dark corner together therefore identify the orientation.
    QFETCH(int, orientation);
    const QString source = file(QStringLiteral("photo.jpg"), withOrientation(encoded(cornerPicture(320, 160), "jpg", 300), orientation));
    QImageReader reader(source);
    // QImageReader ignores the orientation unless told otherwise, and the reference would then
    // stay unturned.
    reader.setAutoTransform(true);
    const QImage expected = reader.read();
    QVERIFY(!expected.isNull());

    const QString working = path(QStringLiteral("current_scan.pdf"));
    PdfImport::importFiles(working, {{source, {}}}, PdfImport::Mode::Replace);
    QCOMPARE(qpdfProblems(working), QString());
    const QImage page = renderedFirstPage(working, path(QStringLiteral("page")));
    QVERIFY(!page.isNull());
    QCOMPARE(page.width() > page.height(), expected.width() > expected.height());
    QCOMPARE(darkQuarter(page), darkQuarter(expected));
}

void tst_PdfImport::filesInOrderReplaceOrAppend()
{
    // The three sources have pages of different sizes, so the list of sizes shows the order: the
    // JPEG is 144 x 72, the PDF brings 144 x 72 and 72 x 216, and the PNG is 72 x 144. The file
    // names also try spaces, quotes and non-Latin letters.
    const QString working = path(QStringLiteral("current_scan.pdf"));
    const QString pdf = file(QStringLiteral("two pages.pdf"), pdfOfPages({{200, 100}, {100, 300}}, 100));
    const QString jpeg = file(QStringLiteral("Quittung «März» 'n°1'.jpg"), encoded(cornerPicture(300, 150), "jpg", 150));
    const QString png = file(QStringLiteral("скан.png"), encoded(cornerPicture(150, 300), "png", 150));

    QCOMPARE(PdfImport::importFiles(working, {{jpeg, {}}, {pdf, {}}, {png, {}}}, PdfImport::Mode::Replace), 4);
    QVERIFY(sameSizes(pdfPageSizes(working), {{144, 72}, {144, 72}, {72, 216}, {72, 144}}, 0.5));
    // With Append the returned count covers the whole document, 4 + 1 = 5, not just the page
    // added.
    QCOMPARE(PdfImport::importFiles(working, {{png, {}}}, PdfImport::Mode::Append), 5);
    QVERIFY(sameSizes(pdfPageSizes(working), {{144, 72}, {144, 72}, {72, 216}, {72, 144}, {72, 144}}, 0.5));
    QCOMPARE(qpdfProblems(working), QString());
    QCOMPARE(PdfImport::importFiles(working, {{pdf, {}}}, PdfImport::Mode::Replace), 2);
    QVERIFY(sameSizes(pdfPageSizes(working), {{144, 72}, {72, 216}}, 0.5));
    QCOMPARE(PdfPages::pageCount(working), 2);

    // Appending to a document not begun yet begins it.
    const QString fresh = path(QStringLiteral("fresh.pdf"));
    QCOMPARE(PdfImport::importFiles(fresh, {{jpeg, {}}}, PdfImport::Mode::Append), 1);
}

void tst_PdfImport::passwords_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("given");
    // 0 for a document imported; the reason of the refusal otherwise.
    QTest::addColumn<int>("refused");
    const int imported = 0;
    // A PDF with only an owner password opens with an empty user password, so it must be imported
    // without asking for one.
    QTest::newRow("owner password only, none given") << "" << "" << imported;
    QTest::newRow("user password, none given") << "Geheim" << "" << int(ImportError::Reason::NeedsPassword);
    QTest::newRow("user password, wrong one") << "Geheim" << "geheim" << int(ImportError::Reason::WrongPassword);
    QTest::newRow("user password, right one") << "Geheim" << "Geheim" << imported;
    QTest::newRow("non-Latin user password") << "пароль" << "пароль" << imported;
}

void tst_PdfImport::passwords()
{
    QFETCH(QString, user);
    QFETCH(QString, given);
    QFETCH(int, refused);
    const QString plain = file(QStringLiteral("plain.pdf"), pdfOfPages({{200, 100}, {100, 300}}, 100));
    const QString locked = path(QStringLiteral("locked.pdf"));
    int exitCode = -1;
    // qpdf takes the user password, the owner password and the key length in this order, and "--"
    // ends the encryption options. An empty user password is passed as an empty argument.
    const QString out = runTool(QStringLiteral("qpdf"), {QStringLiteral("--encrypt"), user, QStringLiteral("owner"),
                                                         QStringLiteral("256"), QStringLiteral("--"), plain, locked},
                                &exitCode);
    QVERIFY2(exitCode == 0, qPrintable(out));
    const QString working = path(QStringLiteral("current_scan.pdf"));
    const QString first = file(QStringLiteral("first.pdf"), pdfOfPages({{50, 50}}, 100));
    // The document starts with one page, so appending the locked PDF's two gives 3, and a refusal
    // has real contents to preserve.
    PdfImport::importFiles(working, {{first, {}}}, PdfImport::Mode::Replace);
    const QByteArray before = fileBytes(working);
    // One block serves both outcomes. If a row that should be refused is imported, the comparison
    // of refused with 0 fails. The page added from a locked file must also leave the working
    // document itself unencrypted.
    try {
        QCOMPARE(PdfImport::importFiles(working, {{locked, given}}, PdfImport::Mode::Append), 3);
        QCOMPARE(refused, 0);
        QCOMPARE(pdfInfo(working, QStringLiteral("Encrypted")), QStringLiteral("no"));
        QCOMPARE(qpdfProblems(working), QString());
    } catch (const ImportError &e) {
        QCOMPARE(int(e.reason()), refused);
        QCOMPARE(e.file(), locked);
        QVERIFY2(e.description().contains(QLatin1String("locked.pdf")), qPrintable(e.description()));
        QCOMPARE(fileBytes(working), before);
    }
}

// A grey TIFF of 138 bytes that claims a page of 40000 x 40000 pixels.
QByteArray tiffClaimingAHugePage()
{
    // The length is given because the header contains zero bytes. Its last four bytes point to the
    // directory at offset 8, directly after it.
    QByteArray bytes("II*\0\x08\0\0\0", 8);
    const auto add16 = [&](quint16 value) { bytes.append(char(value & 0xff)).append(char(value >> 8)); };
    const auto add32 = [&](quint32 value) { add16(quint16(value & 0xffff)); add16(quint16(value >> 16)); };
    // The directory ends at 8 + 2 + 8 x 12 + 4 = 110, which is the offset given in entry 273, and
    // the single byte of picture data is appended there. Adding or removing an entry moves that
    // offset by 12. Decoded, 40000 x 40000 grey pixels would take 1.6 billion bytes.
    const std::pair<quint16, quint32> entries[] = {{256, 40000}, {257, 40000}, {258, 8},   {259, 1},
                                                   {262, 1},     {273, 110},   {278, 40000}, {279, 1}};
    add16(quint16(std::size(entries)));
    for (const auto &[tag, value] : entries) {
        // Every value is written as 32 bits, short or not. With the low byte first, a short value
        // lies in the first two bytes of the field, exactly where a reader looks for it.
        const bool isShort = tag == 258 || tag == 259 || tag == 262;
        add16(tag);
        add16(isShort ? 3 : 4);
        add32(1);
        add32(value);
    }
    add32(0);
    return bytes.append('\x80').leftJustified(138, '\0');
}

void tst_PdfImport::badFileKeepsDocument_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<ImportError::Reason>("reason");
    QTest::addColumn<QString>("says");
    const QByteArray pdf = pdfOfPages({{200, 100}, {100, 300}}, 100);
    const QByteArray jpeg = encoded(cornerPicture(300, 300), "jpg", 300);
    const QByteArray png = encoded(cornerPicture(300, 300), "png", 300);
    QTest::newRow("zero-byte pdf") << "empty.pdf" << QByteArray() << ImportError::Reason::Damaged << "is empty";
    QTest::newRow("truncated pdf") << "cut.pdf" << pdf.left(pdf.size() / 2) << ImportError::Reason::Damaged << "damaged";
    // Loses the cross-reference offset at the very end. Such a file has to be refused as damaged,
    // not quietly repaired.
    QTest::newRow("pdf without its end") << "cut.pdf" << pdf.left(pdf.size() - 200) << ImportError::Reason::Damaged
                                         << "damaged";
    QTest::newRow("truncated jpeg") << "cut.jpg" << jpeg.left(jpeg.size() / 2) << ImportError::Reason::Damaged << "damaged";
    QTest::newRow("truncated png") << "cut.png" << png.left(png.size() / 2) << ImportError::Reason::Damaged << "damaged";
    // The header points to a directory at offset 8 that announces one entry, and the file ends
    // before that entry.
    QTest::newRow("truncated tiff") << "cut.tif" << QByteArray("II*\0\x08\0\0\0\x01\0", 10) << ImportError::Reason::Damaged
                                    << "damaged";
    QTest::newRow("tiff claiming a huge page") << "huge.tif" << tiffClaimingAHugePage() << ImportError::Reason::Unsupported
                                               << "too large to be brought in";
    QTest::newRow("text named .pdf") << "letter.pdf" << QByteArray("Dear Sir,\n") << ImportError::Reason::Unsupported
                                     << "is not a PDF, JPEG, PNG or TIFF file";
    // An empty name and "." are signals to badFileKeepsDocument: the first stands for a path that
    // is never written, the second for the test folder itself. The bytes of both rows go unused.
    QTest::newRow("missing file") << "" << QByteArray() << ImportError::Reason::Missing << "cannot be found";
    QTest::newRow("a folder") << "." << QByteArray() << ImportError::Reason::Missing << "is not a file";
}

void tst_PdfImport::badFileKeepsDocument()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(ImportError::Reason, reason);
    QFETCH(QString, says);
    const QString working = path(QStringLiteral("current_scan.pdf"));
    const QString good = file(QStringLiteral("good.jpg"), encoded(cornerPicture(300, 300), "jpg", 300));
    PdfImport::importFiles(working, {{good, {}}}, PdfImport::Mode::Replace);
    const QByteArray before = fileBytes(working);
    const QString bad = name.isEmpty()              ? path(QStringLiteral("vanished.pdf"))
        : name == QLatin1String(".") ? m_dir->path()
                                     : file(name, bytes);
    // Taken after the bad file is written, and with hidden files included, so any temporary file
    // an import leaves in this folder shows up as a difference.
    const QStringList filesBefore = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden);
    for (const PdfImport::Mode mode : {PdfImport::Mode::Replace, PdfImport::Mode::Append}) {
        try {
            // The bad file stands between two good ones, so an import that wrote pages as it went
            // would already have changed the document. Both modes run against the same document,
            // so the first refusal must also leave it intact for the second.
            PdfImport::importFiles(working, {{good, {}}, {bad, {}}, {good, {}}}, mode);
            QFAIL("the bad file was taken");
        } catch (const ImportError &e) {
            QCOMPARE(e.reason(), reason);
            QCOMPARE(e.file(), bad);
            QVERIFY2(e.description().contains(QDir::toNativeSeparators(bad)), qPrintable(e.description()));
            QVERIFY2(e.description().contains(says), qPrintable(e.description()));
        }
        QCOMPARE(fileBytes(working), before);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), filesBefore);
    }
}

void tst_PdfImport::longDocument()
{
    QList<QSize> sizes;
    // Widths run from 40 to 46 pixels, so the appended JPEG, 300 pixels wide, can be recognised
    // among them.
    for (int i = 0; i < 200; ++i)
        sizes << QSize(40 + i % 7, 60);
    const QString big = file(QStringLiteral("200 pages.pdf"), pdfOfPages(sizes, 72));
    const QString working = path(QStringLiteral("current_scan.pdf"));
    QCOMPARE(PdfImport::importFiles(working, {{big, {}}}, PdfImport::Mode::Replace), 200);
    const QString jpeg = file(QStringLiteral("one more.jpg"), encoded(cornerPicture(300, 300), "jpg", 300));
    QCOMPARE(PdfImport::importFiles(working, {{jpeg, {}}}, PdfImport::Mode::Append), 201);
    QCOMPARE(pdfPageCount(working), 201);
    QCOMPARE(qpdfProblems(working), QString());
    // Page numbers count from 0: the JPEG is the last of 201 pages, number 200, and moves to the
    // front. Removing page 100 afterwards leaves 200 pages with the JPEG still first.
    PdfPages::move(working, 200, 0);
    PdfPages::remove(working, 100);
    QCOMPARE(PdfPages::pageCount(working), 200);
    QCOMPARE(pdfImages(working).first().encoding, QStringLiteral("jpeg"));
    QCOMPARE(pdfImages(working).first().width, 300);
}

void tst_PdfImport::pageChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("argument");
    // Pages told apart by their widths (1, 2, 3 inches), and their rotations afterwards.
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<QList<int>>("rotations");
    // For "rotate" the argument is a number of clockwise quarter turns, so -1 ends at 270 degrees
    // and 4 comes back to 0. For "move" it is the new position, and "remove" ignores it.
    QTest::newRow("turn clockwise") << "rotate" << 1 << 1 << QList<int>{1, 2, 3} << QList<int>{0, 90, 0};
    QTest::newRow("turn anticlockwise") << "rotate" << 0 << -1 << QList<int>{1, 2, 3} << QList<int>{270, 0, 0};
    QTest::newRow("turn over") << "rotate" << 2 << 2 << QList<int>{1, 2, 3} << QList<int>{0, 0, 180};
    QTest::newRow("turn round") << "rotate" << 2 << 4 << QList<int>{1, 2, 3} << QList<int>{0, 0, 0};
    // The target is the position the page has afterwards: moving page 0 to 2 in 1, 2, 3 gives 2,
    // 3, 1.
    QTest::newRow("first to last") << "move" << 0 << 2 << QList<int>{2, 3, 1} << QList<int>{0, 0, 0};
    QTest::newRow("last to first") << "move" << 2 << 0 << QList<int>{3, 1, 2} << QList<int>{0, 0, 0};
    QTest::newRow("middle to last") << "move" << 1 << 2 << QList<int>{1, 3, 2} << QList<int>{0, 0, 0};
    QTest::newRow("onto itself") << "move" << 1 << 1 << QList<int>{1, 2, 3} << QList<int>{0, 0, 0};
    QTest::newRow("delete first") << "remove" << 0 << 0 << QList<int>{2, 3} << QList<int>{0, 0};
    QTest::newRow("delete middle") << "remove" << 1 << 0 << QList<int>{1, 3} << QList<int>{0, 0};
}

void tst_PdfImport::pageChanges()
{
    QFETCH(QString, change);
    QFETCH(int, page);
    QFETCH(int, argument);
    QFETCH(QList<int>, widths);
    QFETCH(QList<int>, rotations);
    const QString working = file(QStringLiteral("current_scan.pdf"), pdfOfPages({{100, 50}, {200, 50}, {300, 50}}, 100));
    const QList<PdfImage> imagesBefore = pdfImages(working);
    if (change == QLatin1String("rotate"))
        PdfPages::rotate(working, page, argument);
    else if (change == QLatin1String("move"))
        PdfPages::move(working, page, argument);
    else
        PdfPages::remove(working, page);

    QCOMPARE(qpdfProblems(working), QString());
    // Widths are compared in whole inches: 200 pixels at 100 dpi is 144 points, or 2. A turned
    // page is expected to keep its width here, since the turn is read separately as its rotation.
    QList<int> found;
    for (const QSizeF &size : pdfPageSizes(working))
        found << qRound(size.width() / 72);
    QCOMPARE(found, widths);
    QCOMPARE(pageRotations(working), rotations);
    // No image was decoded again: each page keeps its JPEG of its own width.
    for (const PdfImage &image : pdfImages(working)) {
        QCOMPARE(image.encoding, QStringLiteral("jpeg"));
        QCOMPARE(image.width, widths.at(image.page - 1) * 100);
    }
    // A removed page must take its image with it, and no other page may gain or lose one.
    QCOMPARE(pdfImages(working).size(), widths.size());
    QVERIFY(imagesBefore.size() >= widths.size());
}

void tst_PdfImport::refusedChangeKeepsFile_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("pages");
    // A document whose cross-reference offset is wrong: qpdf reads it only by repairing it.
    QTest::addColumn<bool>("repaired");
    // Three pages are numbered 0 to 2, so 3 is the first number past the end.
    QTest::newRow("turn a page not there") << "rotate" << 3 << 3 << false;
    QTest::newRow("move a page not there") << "move" << -1 << 3 << false;
    QTest::newRow("delete a page not there") << "remove" << 5 << 3 << false;
    QTest::newRow("delete the only page") << "remove" << 0 << 1 << false;
    // The page numbers in the repaired rows are valid, so only the state of the document can be
    // the reason for the refusal.
    QTest::newRow("turn a page of a repaired document") << "rotate" << 0 << 3 << true;
    QTest::newRow("move a page of a repaired document") << "move" << 2 << 3 << true;
    QTest::newRow("delete a page of a repaired document") << "remove" << 1 << 3 << true;
    QTest::newRow("add pages to a repaired document") << "append" << 0 << 3 << true;
}

void tst_PdfImport::refusedChangeKeepsFile()
{
    QFETCH(QString, change);
    QFETCH(int, page);
    QFETCH(int, pages);
    QFETCH(bool, repaired);
    QList<QSize> sizes(pages, QSize(100, 50));
    QByteArray pdf = pdfOfPages(sizes, 100);
    if (repaired) {
        // sizeof counts the terminating zero of "startxref", giving 10, which steps over the
        // keyword's nine letters and the newline after it. That puts at on the first digit of the
        // offset, and everything up to the next newline is replaced with 17.
        const qsizetype at = pdf.lastIndexOf("startxref") + qsizetype(sizeof("startxref"));
        const qsizetype end = pdf.indexOf('\n', at);
        pdf.replace(at, end - at, "17");
    }
    const QString working = file(QStringLiteral("current_scan.pdf"), pdf);
    const QByteArray before = fileBytes(working);
    // All rows are caught as PdfError, the append row included, so what importFiles throws when
    // the working document itself is at fault has to be catchable as that type. Any other
    // exception would escape and fail the test.
    try {
        if (change == QLatin1String("append")) {
            const QString added = file(QStringLiteral("added.pdf"), pdfOfPages({{100, 50}}, 100));
            PdfImport::importFiles(working, {ImportSource{added, {}}}, PdfImport::Mode::Append);
        } else if (change == QLatin1String("rotate"))
            PdfPages::rotate(working, page, 1);
        else if (change == QLatin1String("move"))
            PdfPages::move(working, page, 0);
        else
            PdfPages::remove(working, page);
        QFAIL("the change was made");
    } catch (const PdfError &e) {
        QVERIFY(!e.description().isEmpty());
    }
    QCOMPARE(fileBytes(working), before);
    // The append row wrote this file itself, so it is removed before the folder is checked for
    // leftovers. In the other rows it does not exist and the call does nothing.
    QFile::remove(QDir(m_dir->path()).filePath(QStringLiteral("added.pdf")));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("current_scan.pdf")});
}

void tst_PdfImport::snapshotRestores()
{
    const QString working = file(QStringLiteral("current_scan.pdf"), pdfOfPages({{100, 50}, {200, 50}}, 100));
    const QString snapshot = path(QStringLiteral("snapshot.pdf"));
    const QByteArray opened = fileBytes(working);
    PdfPages::copy(working, snapshot);
    PdfPages::rotate(working, 0, 1);
    PdfPages::remove(working, 1);
    QCOMPARE(PdfPages::pageCount(working), 1);
    // The working file still exists at this point, so copy has to replace its target. The result
    // must match the opened document byte for byte, with both the turn and the removal undone.
    PdfPages::copy(snapshot, working);
    QCOMPARE(fileBytes(working), opened);
    // A document that does not exist counts as having no pages, and asking for its count must not
    // throw.
    QCOMPARE(PdfPages::pageCount(path(QStringLiteral("none.pdf"))), 0);
}

// The guiless main starts no GUI application, so the tests run without a display, and QImage works
// without one. The moc output is included below because the Q_OBJECT class is defined in this
// source file, not in a header.
QTEST_GUILESS_MAIN(tst_PdfImport)
#include "tst_pdfimport.moc"
