/*
 * Builds page images in memory, has PdfWriter turn them into PDFs and reads the results back with
 * separate command-line tools, so a mistake in the writer can't cancel itself out. Qt Test pairs a
 * slot ending in _data with the slot of the same name, whose rows it fills, and runs init before
 * each row, which gives it a fresh folder. Pages are computed from their size and kind alone, so
 * the same pages can be written twice and the bytes compared. The failure tests depend on this:
 * they write once to memory for reference and once to a device or disk that runs full.
 */
#include "pdf/PdfInspect.h"

#include "pdf/PdfWriter.h"
#include "support/FailDevice.h"
#include "support/SmallDisk.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using filora::PageImage;
using filora::PdfError;
using filora::PdfWriter;
using namespace filora::test;

namespace {

// The top-left quarter dark, the rest light, in any of the three formats: a page turned,
// mirrored or inverted on its way into the PDF shows.
PageImage cornerMark(PageImage::Format format, int width, int height, double dpi, qsizetype padding = 0)
{
    PageImage page;
    page.format = format;
    page.width = width;
    page.height = height;
    page.dpi = dpi;
    const int channels = format == PageImage::Format::Rgb8 ? 3 : 1;
    // Mono1 packs eight pixels to a byte and rounds up, the other formats take one byte per
    // channel. A Mono1 page 37 wide with padding 3 has (37 + 7) / 8 + 3 = 8 bytes a row.
    page.bytesPerLine = (format == PageImage::Format::Mono1 ? (width + 7) / 8 : qsizetype(width) * channels) + padding;
    // The filler is neither black nor white, so padding taken for pixels changes the picture. The
    // loops below overwrite each real pixel but leave the padding, and the spare bits of a Mono1
    // row's last byte, as they are.
    page.pixels = QByteArray(page.bytesPerLine * height, '\x5a');
    for (int y = 0; y < height; ++y) {
        char *row = page.pixels.data() + y * page.bytesPerLine;
        for (int x = 0; x < width; ++x) {
            // Halves round down: at width 37 the dark columns are 0 to 17 and the light ones 18 to
            // 36.
            const bool dark = x < width / 2 && y < height / 2;
            if (format == PageImage::Format::Mono1) {
                // The leftmost pixel sits in the highest bit, and a set bit is black. Pixel 10 is
                // bit 0x20 of byte 1.
                const char bit = static_cast<char>(0x80 >> (x % 8));
                row[x / 8] = static_cast<char>(dark ? row[x / 8] | bit : row[x / 8] & ~bit);
            } else if (format == PageImage::Format::Rgb8) {
                // Dark is pure blue, so a swapped channel order shows.
                row[3 * x] = dark ? '\0' : '\xff';
                row[3 * x + 1] = dark ? '\0' : '\xff';
                row[3 * x + 2] = '\xff';
            } else {
                row[x] = dark ? '\0' : '\xff';
            }
        }
    }
    return page;
}

// The same noise for the same size, so a document's length is known before it is written.
PageImage noise(int width, int height)
{
    // The width goes into the upper half of the seed and the height into the lower, so 60 x 40 and
    // 40 x 60 give different noise.
    QRandomGenerator random(quint32(width) * 65536u + quint32(height));
    // The format stays at PageImage's default. The rows below hold one byte per pixel, so this
    // helper counts on that default being grey.
    PageImage page;
    page.width = width;
    page.height = height;
    page.dpi = 100;
    page.bytesPerLine = width;
    page.pixels = QByteArray(qsizetype(width) * height, Qt::Uninitialized);
    for (char &c : page.pixels)
        c = static_cast<char>(random.bounded(256));
    return page;
}

// The kinds differ in how well they compress: lineArtExact_data expects Group 4 for the white,
// black and text pages, and Flate for checkerboards, squares and nearly all the noise. They pass
// through the test table as int and are cast back.
enum class Drawing { White, Black, Text, Checkerboard, Squares, Noise };

// Line art whose every pixel is known; the padding and the unused bits of each row's last byte
// hold noise, which must not reach the page.
PageImage lineArt(Drawing drawing, int width, int height, double dpi, qsizetype padding)
{
    PageImage page;
    page.format = PageImage::Format::Mono1;
    page.width = width;
    page.height = height;
    page.dpi = dpi;
    page.bytesPerLine = (width + 7) / 8 + padding;
    page.pixels = QByteArray(page.bytesPerLine * height, Qt::Uninitialized);
    QRandomGenerator random(quint32(width) * 31u + quint32(height));
    // The whole buffer is filled before drawing. Since the loop below then sets or clears the bit
    // of each real pixel, noise is left only in the places outside the picture.
    for (char &c : page.pixels)
        c = static_cast<char>(random.bounded(256));
    for (int y = 0; y < height; ++y) {
        char *row = page.pixels.data() + y * page.bytesPerLine;
        for (int x = 0; x < width; ++x) {
            bool black = false;
            switch (drawing) {
            case Drawing::White:
                break;
            case Drawing::Black:
                black = true;
                break;
            case Drawing::Text: {
                // Lines of words: letters of strokes and bars of several widths, with gaps.
                const int line = y / 24;
                const int inLine = y % 24;
                const int letter = x / 9;
                // The shape depends on the cell and the line alone, so all rows of a letter agree
                // on it. The products wrap at 32 bits, which is well defined for unsigned numbers.
                const quint32 shape = (quint32(letter) * 2654435761u) ^ (quint32(line) * 40503u);
                // One cell in seven is blank and ends a word. Adding the line number shifts the
                // gaps by one cell from line to line, so they don't stand in columns.
                const bool inWord = (letter + line) % 7 != 0 && inLine >= 4 && inLine < 18;
                const int column = x % 9;
                black = inWord && ((column == 1 + int(shape % 3)) || (column < 7 && inLine == 4 + int(shape % 13)) ||
                                   (shape % 5 == 0 && column >= 2 && column < 5 && inLine >= 10));
                break;
            }
            case Drawing::Checkerboard:
                // Neighbours differ in both directions: even rows are bytes of 0xaa and odd rows
                // bytes of 0x55.
                black = (x + y) % 2 == 0;
                break;
            case Drawing::Squares:
                // As SANE's test picture draws line art: squares of 16 pixels, each row repeated.
                black = (x / 16 + y / 16) % 2 == 0;
                break;
            case Drawing::Noise:
                black = random.bounded(2) == 1;
                break;
            }
            const char bit = static_cast<char>(0x80 >> (x % 8));
            // White has to clear its bit just as black sets it, because the byte still holds noise
            // from the fill.
            row[x / 8] = static_cast<char>(black ? row[x / 8] | bit : row[x / 8] & ~bit);
        }
    }
    return page;
}

// Reads a Mono1 page by the same bit order as lineArt writes it, stepping by bytesPerLine so that
// padding is passed over. With 5 bytes a row, pixel (10, 2) is bit 0x20 of byte 11.
bool pixelBlack(const PageImage &page, int x, int y)
{
    return (page.pixels.at(y * page.bytesPerLine + x / 8) & (0x80 >> (x % 8))) != 0;
}

// The page as poppler's cairo renderer draws it at the scan's resolution, cut to the image's
// size: the page's side in points has three decimals, which can round the drawing up by one
// pixel. (pdftoppm smooths every image drawn at less than four times its size, so it cannot show
// a page pixel for pixel at the scan's resolution.)
QImage rendered(const QString &pdf, const QString &prefix, double dpi, QSize size, bool grey)
{
    // With -singlefile the tool adds no page number, so the result is at the prefix plus ".png".
    // If no such image was written, the returned QImage is null and the callers' size check fails.
    QStringList arguments{QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-x"),
                          QStringLiteral("0"), QStringLiteral("-y"), QStringLiteral("0"), QStringLiteral("-W"),
                          QString::number(size.width()), QStringLiteral("-H"), QString::number(size.height()),
                          QStringLiteral("-singlefile"), pdf, prefix};
    if (grey)
        arguments.prepend(QStringLiteral("-gray"));
    runTool(QStringLiteral("pdftocairo"), arguments);
    return QImage(prefix + QStringLiteral(".png"));
}

// An unreadable file gives the same empty array as an empty one. Tests read once before and once
// after an action, so a file that vanished in between shows as a difference.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A grey page and a line-art page: JPEG and Group 4 data between the PDF's own structure.
PdfWriter twoPages()
{
    // Both pages follow from their sizes alone, so each call yields the same document.
    // failedWriteReachesCaller_data measures its length in one call, and the test writes it in
    // another.
    PdfWriter writer;
    writer.addPage(noise(60, 40));
    writer.addPage(cornerMark(PageImage::Format::Mono1, 40, 30, 72));
    return writer;
}

// Gives the complete document as PdfWriter::write sends it to a device that doesn't fail, as the
// reference for length and content. Writing leaves the writer usable, so the same one can be
// written again elsewhere.
QByteArray written(const PdfWriter &writer)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writer.write(buffer);
    return buffer.data();
}

} // namespace

class tst_Pdf : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void pageStored_data();
    void pageStored();
    void pagesInOrder();
    void tonesSurvive_data();
    void tonesSurvive();
    void lineArtExact_data();
    void lineArtExact();
    void jpegCloseToSource_data();
    void jpegCloseToSource();
    void jpegTablesMadeForPage_data();
    void jpegTablesMadeForPage();
    void pageSizeBounds_data();
    void pageSizeBounds();
    void qualityChangesSize();
    void badPageRejected_data();
    void badPageRejected();
    void failedWriteReachesCaller_data();
    void failedWriteReachesCaller();
    void failedSaveKeepsEarlierFile();
    void fullDiskKeepsEarlierFile();
    void saveReplacesWholeFile();

private:
    QString path(const QString &name) const { return QDir(m_dir->path()).filePath(name); }
    // init replaces the folder before each row. The old QTemporaryDir is destroyed on assignment
    // and takes its files with it, so nothing a row wrote outlives it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// A skip here skips the whole class. Only the tools that most checks share are demanded; tests
// that need pdftoppm, pdftocairo or qpdf ask for them on their own.
void tst_Pdf::initTestCase()
{
    if (!haveTool(QStringLiteral("pdfinfo")) || !haveTool(QStringLiteral("pdfimages")))
        QSKIP("poppler-utils (pdfinfo, pdfimages) are needed to read the PDFs back");
}

// Rows of one test reuse file names such as page.pdf. A new folder for each makes sure that a row
// whose save wrote nothing can't read the PDF of the row before.
void tst_Pdf::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_Pdf::pageStored_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<qsizetype>("padding");
    // The page size expected is pixels * 72 / dpi: 150 x 100 at 50 dpi gives 216 x 144 points, and
    // 2480 x 3508 at 300 dpi gives 595.2 x 841.92.
    QTest::addColumn<QSizeF>("points");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<int>("bits");
    QTest::addColumn<QString>("encoding");

    const auto grey = int(PageImage::Format::Grey8);
    const auto rgb = int(PageImage::Format::Rgb8);
    const auto mono = int(PageImage::Format::Mono1);
    QTest::newRow("grey as DeviceGray JPEG") << grey << 150 << 100 << 50.0 << qsizetype(0) << QSizeF(216, 144)
                                             << "gray" << 8 << "jpeg";
    QTest::newRow("colour as RGB JPEG") << rgb << 150 << 100 << 50.0 << qsizetype(0) << QSizeF(216, 144) << "rgb"
                                        << 8 << "jpeg";
    QTest::newRow("line art as CCITT Group 4") << mono << 150 << 100 << 50.0 << qsizetype(0) << QSizeF(216, 144)
                                               << "gray" << 1 << "ccitt";
    // With 11 bytes of padding each row takes 48 bytes for 37 pixels. Reading the rows without the
    // gap would shift each one further than the last.
    QTest::newRow("padded grey rows") << grey << 37 << 20 << 72.0 << qsizetype(11) << QSizeF(37, 20) << "gray" << 8
                                      << "jpeg";
    QTest::newRow("padded line-art rows") << mono << 37 << 20 << 72.0 << qsizetype(3) << QSizeF(37, 20) << "gray"
                                          << 1 << "ccitt";
    QTest::newRow("A4 at 300 dpi") << grey << 2480 << 3508 << 300.0 << qsizetype(0) << QSizeF(595.2, 841.92)
                                   << "gray" << 8 << "jpeg";
}

void tst_Pdf::pageStored()
{
    QFETCH(int, format);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(double, dpi);
    QFETCH(qsizetype, padding);
    QFETCH(QSizeF, points);
    QFETCH(QString, colour);
    QFETCH(int, bits);
    QFETCH(QString, encoding);

    PdfWriter writer;
    writer.addPage(cornerMark(PageImage::Format(format), width, height, dpi, padding));
    const QString file = path(QStringLiteral("page.pdf"));
    writer.save(file);

    QCOMPARE(pdfPageCount(file), 1);
    const QList<QSizeF> sizes = pdfPageSizes(file);
    // The tolerance is a hundredth of a point, which allows for decimals rounded in the PDF and in
    // the tool's output but not for a whole pixel.
    QVERIFY2(sameSizes(sizes, {points}, 0.01), qPrintable(describeSizes(sizes)));
    const QList<PdfImage> images = pdfImages(file);
    QCOMPARE(images.size(), 1);
    QCOMPARE(images[0].width, width);
    QCOMPARE(images[0].height, height);
    QCOMPARE(images[0].colour, colour);
    QCOMPARE(images[0].bitsPerComponent, bits);
    QCOMPARE(images[0].encoding, encoding);
    // qpdf is optional here: without it the structure check is left out, while the checks through
    // poppler still count.
    if (haveTool(QStringLiteral("qpdf")))
        QCOMPARE(qpdfProblems(file), QString());
}

void tst_Pdf::pagesInOrder()
{
    PdfWriter writer;
    // The three pages differ in size and format, so a swap, or one page's size used for another,
    // can't go unnoticed.
    writer.addPage(cornerMark(PageImage::Format::Grey8, 100, 50, 100));
    writer.addPage(cornerMark(PageImage::Format::Rgb8, 60, 80, 100));
    writer.addPage(cornerMark(PageImage::Format::Mono1, 33, 40, 100));
    QCOMPARE(writer.pageCount(), 3);
    const QString file = path(QStringLiteral("three.pdf"));
    writer.save(file);

    QCOMPARE(pdfPageCount(file), 3);
    // Each page is sized from its own image.
    const QList<QSizeF> sizes = pdfPageSizes(file);
    // At 100 dpi a pixel is 0.72 points: 100 x 50 gives 72 x 36, 60 x 80 gives 43.2 x 57.6 and 33
    // x 40 gives 23.76 x 28.8.
    QVERIFY2(sameSizes(sizes, {QSizeF(72, 36), QSizeF(43.2, 57.6), QSizeF(23.76, 28.8)}, 0.01),
             qPrintable(describeSizes(sizes)));
    const QList<PdfImage> images = pdfImages(file);
    QCOMPARE(images.size(), 3);
    // Each entry is page number, width, height and bits per component, with pages counted from 1
    // as pdfimages does.
    const QList<QList<int>> expected{{1, 100, 50, 8}, {2, 60, 80, 8}, {3, 33, 40, 1}};
    for (qsizetype i = 0; i < 3; ++i)
        QCOMPARE((QList<int>{images[i].page, images[i].width, images[i].height, images[i].bitsPerComponent}),
                 expected[i]);
    if (haveTool(QStringLiteral("qpdf")))
        QCOMPARE(qpdfProblems(file), QString());
}

void tst_Pdf::tonesSurvive_data()
{
    QTest::addColumn<int>("format");
    // The colour the dark quarter must show. It is blue for Rgb8, since cornerMark leaves that
    // channel at full there, and black for the others.
    QTest::addColumn<QColor>("dark");
    QTest::newRow("grey") << int(PageImage::Format::Grey8) << QColor(Qt::black);
    QTest::newRow("colour") << int(PageImage::Format::Rgb8) << QColor(Qt::blue);
    QTest::newRow("line art") << int(PageImage::Format::Mono1) << QColor(Qt::black);
}

void tst_Pdf::tonesSurvive()
{
    if (!haveTool(QStringLiteral("pdftoppm")))
        QSKIP("pdftoppm is needed to render the page");
    QFETCH(int, format);
    QFETCH(QColor, dark);

    PdfWriter writer;
    // At 72 dpi one pixel is one point, so the rendering has the image's own size.
    writer.addPage(cornerMark(PageImage::Format(format), 80, 40, 72, 5));
    const QString file = path(QStringLiteral("tones.pdf"));
    writer.save(file);
    runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), file, path(QStringLiteral("tones"))});
    // This local image hides the rendered() helper for the rest of the function.
    const QImage rendered(path(QStringLiteral("tones.png")));
    QCOMPARE(rendered.size(), QSize(80, 40));

    // Each channel may be off by less than 40, which leaves room for JPEG's loss. Inverted tones,
    // or red and blue swapped, are off by about 255.
    const auto near = [](QColor a, QColor b) {
        return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40;
    };
    // The middle of each quarter, clear of JPEG's blurring at the edges.
    for (const QPoint at : {QPoint(20, 10), QPoint(60, 10), QPoint(20, 30), QPoint(60, 30)}) {
        const QColor expected = at == QPoint(20, 10) ? dark : QColor(Qt::white);
        QVERIFY2(near(rendered.pixelColor(at), expected),
                 qPrintable(QStringLiteral("(%1, %2): %3").arg(at.x()).arg(at.y()).arg(rendered.pixelColor(at).name())));
    }
}

void tst_Pdf::lineArtExact_data()
{
    QTest::addColumn<int>("drawing");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<qsizetype>("padding");
    // Group 4, or Flate where that is clearly smaller.
    QTest::addColumn<QString>("encoding");

    const QString group4 = QStringLiteral("ccitt");
    // pdfimages prints "image" for data that is in none of the special image encodings, which is
    // how Flate shows.
    const QString flate = QStringLiteral("image");
    QTest::newRow("all white") << int(Drawing::White) << 200 << 120 << 100.0 << qsizetype(0) << group4;
    QTest::newRow("all black") << int(Drawing::Black) << 200 << 120 << 100.0 << qsizetype(0) << group4;
    QTest::newRow("text") << int(Drawing::Text) << 640 << 240 << 300.0 << qsizetype(0) << group4;
    QTest::newRow("text, odd width, padded rows") << int(Drawing::Text) << 613 << 97 << 300.0 << qsizetype(5) << group4;
    QTest::newRow("checkerboard, odd width") << int(Drawing::Checkerboard) << 101 << 64 << 200.0 << qsizetype(0)
                                             << flate;
    QTest::newRow("squares") << int(Drawing::Squares) << 1200 << 400 << 300.0 << qsizetype(0) << flate;
    QTest::newRow("squares, odd width, padded rows") << int(Drawing::Squares) << 997 << 150 << 300.0 << qsizetype(3)
                                                     << flate;
    QTest::newRow("noise, width below a byte") << int(Drawing::Noise) << 13 << 50 << 24.0 << qsizetype(2) << flate;
    QTest::newRow("noise, odd width") << int(Drawing::Noise) << 333 << 111 << 150.0 << qsizetype(0) << flate;
    // At 24 dpi a pixel is 3 points, the shortest side PdfWriter takes. A single row or column is
    // still a valid page this way, while at 72 dpi it would be rejected.
    QTest::newRow("one row") << int(Drawing::Noise) << 77 << 1 << 24.0 << qsizetype(1) << flate;
    QTest::newRow("one black row") << int(Drawing::Black) << 77 << 1 << 24.0 << qsizetype(0) << group4;
    QTest::newRow("one column") << int(Drawing::Noise) << 1 << 90 << 24.0 << qsizetype(0) << group4;
    QTest::newRow("one white column") << int(Drawing::White) << 1 << 90 << 24.0 << qsizetype(3) << group4;
}

// Line art is lossless, as Group 4 and as Flate: poppler draws every pixel of the scan where it
// was, pure black or white.
void tst_Pdf::lineArtExact()
{
    if (!haveTool(QStringLiteral("pdftocairo")) || !haveTool(QStringLiteral("qpdf")))
        QSKIP("pdftocairo and qpdf are needed to render and check the page");
    QFETCH(int, drawing);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(double, dpi);
    QFETCH(qsizetype, padding);
    QFETCH(QString, encoding);

    const PageImage page = lineArt(Drawing(drawing), width, height, dpi, padding);
    PdfWriter writer;
    writer.addPage(page);
    const QString file = path(QStringLiteral("line-art.pdf"));
    writer.save(file);

    // qpdf comes first and is required here, so a damaged structure is reported as such and not as
    // wrong pixels.
    QCOMPARE(qpdfProblems(file), QString());
    const QList<PdfImage> images = pdfImages(file);
    QCOMPARE(images.size(), 1);
    // Checking the encoding keeps both ways of storing line art covered: if one were chosen for
    // all drawings, the pixels could still match.
    QCOMPARE(images[0].encoding, encoding);
    QCOMPARE(QSize(images[0].width, images[0].height), QSize(width, height));
    QCOMPARE(images[0].bitsPerComponent, 1);

    const QImage image = rendered(file, path(QStringLiteral("line-art")), dpi, QSize(width, height), true);
    // This has to come before the loop, which reads the drawing by the source's coordinates and
    // would go past the edge of a smaller or null image.
    QCOMPARE(image.size(), QSize(width, height));
    int wrong = 0;
    QString first;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int shade = qGray(image.pixel(x, y));
            // The shade must be exactly 0 or 255, with no tolerance, so smoothing or a shift by
            // one pixel counts as wrong.
            if (shade != (pixelBlack(page, x, y) ? 0 : 255)) {
                // All differences are counted but only the first is located: the number tells a
                // stray pixel from a shifted page, and the place tells where to look.
                if (wrong++ == 0)
                    first = QStringLiteral("(%1, %2)").arg(x).arg(y);
            }
        }
    }
    QVERIFY2(wrong == 0, qPrintable(QStringLiteral("%1 pixels differ, the first at %2").arg(wrong).arg(first)));
}

void tst_Pdf::jpegCloseToSource_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("grey") << int(PageImage::Format::Grey8);
    QTest::newRow("colour") << int(PageImage::Format::Rgb8);
}

// A grey or colour page decodes to its own size and, within JPEG's loss, to its own pixels.
void tst_Pdf::jpegCloseToSource()
{
    if (!haveTool(QStringLiteral("pdftocairo")))
        QSKIP("pdftocairo is needed to render the page");
    QFETCH(int, format);
    constexpr int width = 300;
    constexpr int height = 200;
    constexpr double dpi = 150;
    PageImage page;
    page.format = PageImage::Format(format);
    page.width = width;
    page.height = height;
    page.dpi = dpi;
    const int channels = page.format == PageImage::Format::Rgb8 ? 3 : 1;
    page.bytesPerLine = qsizetype(width) * channels;
    // Each channel leans another way: the first changes mostly down the page, the third mostly
    // across it, so exchanged channels push the mean far over the limit. The last pixel of the
    // first channel is (254 + 761) / 4 = 253.
    page.pixels = QByteArray(page.bytesPerLine * height, Qt::Uninitialized);
    // Soft gradients in each channel, as paper and photographs have.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                page.pixels[y * page.bytesPerLine + x * channels + c] =
                    static_cast<char>((x * (c + 1) * 255 / width + y * (3 - c) * 255 / height) / (4 - c % 2) % 256);
    PdfWriter writer;
    writer.addPage(page);
    const QString file = path(QStringLiteral("jpeg.pdf"));
    writer.save(file);

    const QImage image = rendered(file, path(QStringLiteral("jpeg")), dpi, QSize(width, height), channels == 1);
    QCOMPARE(image.size(), QSize(width, height));
    qint64 difference = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = image.pixel(x, y);
            // For a grey page channels is 1 and just the first of the three is compared; -gray
            // makes them equal anyway.
            const int shown[3] = {qRed(pixel), qGreen(pixel), qBlue(pixel)};
            for (int c = 0; c < channels; ++c)
                difference += qAbs(shown[c] - int(static_cast<uchar>(page.pixels[y * page.bytesPerLine + x * channels + c])));
        }
    }
    // The mean is taken over samples, not pixels: a colour page has 300 * 200 * 3 = 180000, so the
    // differences may add up to less than 360000.
    const double mean = static_cast<double>(difference) / (double(width) * height * channels);
    QVERIFY2(mean < 2, qPrintable(QStringLiteral("mean difference %1").arg(mean)));
}

void tst_Pdf::jpegTablesMadeForPage_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("grey") << int(PageImage::Format::Grey8);
    QTest::newRow("colour") << int(PageImage::Format::Rgb8);
}

// Huffman tables made for the page, not the standard ones of JPEG's annex K: the first (DC
// luminance) table's code counts tell them apart.
void tst_Pdf::jpegTablesMadeForPage()
{
    QFETCH(int, format);
    PdfWriter writer;
    writer.addPage(cornerMark(PageImage::Format(format), 160, 120, 72));
    const QByteArray pdf = written(writer);
    // JPEG data stands in the PDF unaltered, so its markers can be found by searching the
    // document's bytes: first the start of the image, then the first Huffman table after it.
    const qsizetype start = pdf.indexOf("\xff\xd8");
    const qsizetype table = pdf.indexOf("\xff\xc4", start);
    QVERIFY(start > 0);
    QVERIFY(table > start);
    // Marker, length, then class and number of the table, then how many codes of each length.
    QCOMPARE(static_cast<uchar>(pdf.at(table + 4)), uchar(0x00));
    const QByteArray counts = pdf.mid(table + 5, 16);
    // The length is given because the array begins and ends with zero bytes, which would cut a
    // plain C string short. The counts add up to 12 codes.
    const QByteArray standard("\0\1\5\1\1\1\1\1\1\0\0\0\0\0\0\0", 16);
    QVERIFY2(counts != standard, counts.toHex(' ').constData());
}

void tst_Pdf::pageSizeBounds_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("dpi");
    // The page size as written, in the page's own units. Multiplied by userUnit it gives points,
    // so 50 x 10000 in units of 2 is a page of 100 x 20000 points.
    QTest::addColumn<QSizeF>("units");
    QTest::addColumn<double>("userUnit");
    QTest::addColumn<QString>("version");

    const auto grey = int(PageImage::Format::Grey8);
    const auto mono = int(PageImage::Format::Mono1);
    // A side of up to 14400 keeps units of one point and version 1.4. Beyond that the unit grows
    // to the smallest whole number that fits: 20000 needs 2, and 30000 needs 3 because half of it
    // is still 15000. User units exist since PDF 1.6, hence the higher version in those rows.
    QTest::newRow("smallest side") << grey << 3 << 40 << 72.0 << QSizeF(3, 40) << 1.0 << "1.4";
    QTest::newRow("longest side") << mono << 14400 << 8 << 72.0 << QSizeF(14400, 8) << 1.0 << "1.4";
    QTest::newRow("hand-scanner strip in larger units")
        << mono << 100 << 20000 << 72.0 << QSizeF(50, 10000) << 2.0 << "1.6";
    QTest::newRow("feeder page in larger units")
        << grey << 60 << 45000 << 150.0 << QSizeF(14.4, 10800) << 2.0 << "1.6";
    QTest::newRow("wide page in larger units") << grey << 30000 << 30 << 72.0 << QSizeF(10000, 10) << 3.0 << "1.6";
}

void tst_Pdf::pageSizeBounds()
{
    if (!haveTool(QStringLiteral("qpdf")))
        QSKIP("qpdf is needed to read the page's units");
    QFETCH(int, format);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(double, dpi);
    QFETCH(QSizeF, units);
    QFETCH(double, userUnit);
    QFETCH(QString, version);

    PdfWriter writer;
    writer.addPage(cornerMark(PageImage::Format(format), width, height, dpi));
    const QString file = path(QStringLiteral("bounds.pdf"));
    writer.save(file);

    // Within the sides viewers accept, and still the scanned size: units times their size.
    const QList<QSizeF> sizes = pdfPageSizes(file);
    QVERIFY2(sameSizes(sizes, {units}, 0.01), qPrintable(describeSizes(sizes)));
    QCOMPARE(pdfUserUnits(file), QList<double>{userUnit});
    QCOMPARE(pdfInfo(file, QStringLiteral("PDF version")), version);
    // value(0) gives a default entry when no image was found, where an index would read past the
    // end of an empty list.
    QCOMPARE(pdfImages(file).value(0).height, height);
    QCOMPARE(qpdfProblems(file), QString());
}

void tst_Pdf::qualityChangesSize()
{
    // Noise is full of the fine detail that a lower JPEG quality discards, so the two sizes lie
    // well apart. An even page would compress to almost the same size at both.
    const PageImage page = noise(200, 200);
    PdfWriter low(30);
    low.addPage(page);
    PdfWriter high(90);
    high.addPage(page);
    QVERIFY2(low.imageBytes() < high.imageBytes(),
             qPrintable(QStringLiteral("%1 >= %2").arg(low.imageBytes()).arg(high.imageBytes())));
}

void tst_Pdf::badPageRejected_data()
{
    QTest::addColumn<PageImage>("page");
    // The first rows start from this valid page and spoil one field each, so a rejection can be
    // traced to that field.
    const PageImage good = cornerMark(PageImage::Format::Grey8, 16, 8, 72);
    PageImage p = good;
    p.width = 0;
    QTest::newRow("no width") << p;
    p = good;
    p.height = 0;
    QTest::newRow("no height") << p;
    p = good;
    p.dpi = 0;
    QTest::newRow("no resolution") << p;
    p = good;
    p.pixels.chop(1);
    QTest::newRow("pixels missing") << p;
    p = good;
    // The 128 bytes present are more than 15 * 8 = 120, so checking the total length alone would
    // let this page through.
    p.bytesPerLine = 15;
    QTest::newRow("rows shorter than the width") << p;
    p = cornerMark(PageImage::Format::Grey8, 66000, 1, 300);
    QTest::newRow("too wide for JPEG") << p;
    QTest::newRow("side below 3 points") << cornerMark(PageImage::Format::Grey8, 2, 40, 72);
    // 12 rows at 300 dpi are 12 * 72 / 300 = 2.88 points: the limit holds for the printed size,
    // not for the number of pixels.
    QTest::newRow("side below 3 points at 300 dpi") << cornerMark(PageImage::Format::Mono1, 400, 12, 300);
    // Long enough for units of 2 points, which leave its 5 points as 2.5.
    QTest::newRow("long strip too narrow in larger units") << cornerMark(PageImage::Format::Mono1, 5, 15000, 72);
}

void tst_Pdf::badPageRejected()
{
    QFETCH(PageImage, page);
    PdfWriter writer;
    QVERIFY_THROWS_EXCEPTION(PdfError, writer.addPage(page));
    // A rejected page must leave no trace, so the writer can go on with the pages it already has.
    QCOMPARE(writer.pageCount(), 0);
}

void tst_Pdf::failedWriteReachesCaller_data()
{
    QTest::addColumn<qint64>("limit");
    // Limits must stay below this length, since at the full length nothing fails. The named rows
    // give 0 and size - 1 and the loop below 1 to size - 2, so each possible limit is tried.
    const auto size = static_cast<qint64>(written(twoPages()).size());
    QTest::newRow("nothing fits") << qint64(0);
    QTest::newRow("fails in the header") << qint64(100);
    QTest::newRow("fails in the image data") << qint64(2000);
    QTest::newRow("fails in the cross-reference table") << size - 30;
    QTest::newRow("fails on the last byte") << size - 1;
    // Every other place a disk can fill up: no write goes unchecked.
    for (qint64 limit = 1; limit < size - 1; ++limit)
        QTest::addRow("fails after %lld bytes", limit) << limit;
}

void tst_Pdf::failedWriteReachesCaller()
{
    QFETCH(qint64, limit);
    const PdfWriter writer = twoPages();
    FailDevice device(limit);
    try {
        writer.write(device);
        QFAIL("a failed write was reported as success");
    } catch (const PdfError &e) {
        // The device's own error text must be passed on in the exception, so that a user learns
        // why saving failed.
        QVERIFY2(e.description().contains(QLatin1String("No space left on device")), qPrintable(e.description()));
    }
    // What reached the device is the document's beginning, nothing in between lost.
    QCOMPARE(device.data(), written(writer).left(limit));
}

void tst_Pdf::failedSaveKeepsEarlierFile()
{
    const QString file = path(QStringLiteral("current_scan.pdf"));
    PdfWriter earlier;
    earlier.addPage(cornerMark(PageImage::Format::Grey8, 20, 20, 72));
    earlier.save(file);
    const QByteArray before = fileBytes(file);

    // A writer without pages has nothing to save and must refuse before it touches the file that
    // is already there.
    QVERIFY_THROWS_EXCEPTION(PdfError, PdfWriter().save(file));
    QCOMPARE(fileBytes(file), before);
    // The exact listing also shows a temporary file left beside the document, which comparing the
    // document alone would miss.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("current_scan.pdf")});

    const QString nowhere = path(QStringLiteral("missing/current_scan.pdf"));
    try {
        earlier.save(nowhere);
        QFAIL("saving into a missing folder was reported as success");
    } catch (const PdfError &e) {
        QVERIFY2(e.description().contains(nowhere), qPrintable(e.description()));
    }
    QVERIFY(!QFile::exists(nowhere));
}

void tst_Pdf::fullDiskKeepsEarlierFile()
{
    SmallDisk disk(512);
    if (!disk.isMounted())
        QSKIP("a small disk of its own (tmpfs) needs root");
    const QString file = QDir(disk.path()).filePath(QStringLiteral("current_scan.pdf"));
    PdfWriter earlier;
    earlier.addPage(cornerMark(PageImage::Format::Grey8, 20, 20, 72));
    earlier.save(file);
    const QByteArray before = fileBytes(file);
    PdfWriter larger;
    // Noise hardly compresses, so four pages make a document clearly larger than the one saved
    // before.
    for (int i = 0; i < 4; ++i)
        larger.addPage(noise(200, 200));
    const auto size = static_cast<qint64>(written(larger).size());

    // Room for half of it: the disk fills up while the document is written.
    disk.fill(size / 2);
    try {
        larger.save(file);
        QFAIL("a document written to a full disk was reported as saved");
    } catch (const PdfError &e) {
        QVERIFY2(e.description().contains(QLatin1String("not enough space")), qPrintable(e.description()));
        QVERIFY2(e.description().contains(file), qPrintable(e.description()));
    }
    QCOMPARE(fileBytes(file), before);
    // Hidden files are listed too, so a leftover under a dotted name would show. The .filler entry
    // belongs to the disk helper and is there until unfill.
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral(".filler"), QStringLiteral("current_scan.pdf")}));

    // With room again, the same writer must succeed: the failed save may neither have harmed its
    // pages nor left something that blocks the next one.
    disk.unfill();
    larger.save(file);
    QCOMPARE(fileBytes(file), written(larger));
    QCOMPARE(pdfPageCount(file), 4);
}

void tst_Pdf::saveReplacesWholeFile()
{
    const QString file = path(QStringLiteral("current_scan.pdf"));
    PdfWriter one;
    one.addPage(cornerMark(PageImage::Format::Grey8, 20, 20, 72));
    one.save(file);
    PdfWriter three;
    // The second document differs from the first in page count and format, so a leftover of the
    // old page would show in either count.
    for (int i = 0; i < 3; ++i)
        three.addPage(cornerMark(PageImage::Format::Mono1, 20, 20, 72));
    three.save(file);
    QCOMPARE(pdfPageCount(file), 3);
    QCOMPARE(pdfImages(file).size(), 3);
}

// Starts a QCoreApplication without a GUI, which is enough for QImage, so no display is needed.
// The moc file is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_Pdf)
#include "tst_pdf.moc"
