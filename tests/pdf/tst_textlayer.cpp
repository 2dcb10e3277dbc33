/*
 * Checks that an invisible text layer can be laid over a scanned PDF page without changing what
 * the page shows. Each test builds its PDFs in memory or in a temporary directory, hands the bytes
 * with made-up OCR words to TextLayer::added, and judges the returned bytes. Where a layer is
 * expected, the result is saved and read back with the poppler tools and qpdf, often beside the
 * file it came from. An empty result means that no page took a layer.
 */
#include "pdf/PdfInspect.h"

#include "pdf/PdfImport.h"
#include "pdf/PdfPages.h"
#include "pdf/PdfWriter.h"
#include "pdf/TextLayer.h"
#include "support/PrintedPages.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace filora;
using namespace filora::test;

namespace {

// The pixels of a page drawn at 300 dpi, as the OCR reads it.
constexpr double ocrDpi = 300;

// A grey scan of 4 x 2 inches with soft stripes, so that any change to what is drawn shows.
QByteArray scan()
{
    PageImage page;
    page.format = PageImage::Format::Grey8;
    page.width = 600;
    page.height = 300;
    page.dpi = 150;
    page.bytesPerLine = page.width;
    page.pixels.resize(page.bytesPerLine * page.height);
    // The greys are 160, 190, 220 and 250, so the largest still fits in a byte.
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            page.pixels[y * page.width + x] = char(160 + (x / 20 + y / 15) % 4 * 30);
    PdfWriter writer;
    writer.addPage(page);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writer.write(buffer);
    return buffer.data();
}

// The checks return from this function only; after a failure the calling test runs on with
// whatever was written.
void save(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A file that cannot be opened gives the same empty array as an empty file, so callers that
// compare two results must rule out empty first.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Two lines of words on the page as shown, each word 40 pixels high on its line, laid out left to
// right from `left` with a gap of 30 pixels, each 30 pixels wide per character.
PageWords lines(const QStringList &first, const QStringList &second, const QSize &imageSize)
{
    // With left at 100, "Invoice" is 7 x 30 = 210 pixels wide and the next word starts at 340. The
    // widest line here, "Grüße aus Straße", ends at 580, which still fits a page 600 pixels wide.
    // An empty list adds no words.
    PageWords words;
    words.imageSize = imageSize;
    int baseline = 150;
    for (const QStringList &line : {first, second}) {
        int left = 100;
        for (const QString &text : line) {
            // Counted in code points, so a character outside the basic plane would still be one
            // character wide.
            const int width = 30 * int(text.toUcs4().size());
            // The box runs from 40 pixels above the baseline to 10 below it: 110 to 160 on the
            // first line.
            words.words << LayerWord{text, QRect(left, baseline - 40, width, 50), baseline, 55};
            left += width + 30;
        }
        baseline += 150;
    }
    return words;
}

// pdfimages -list without the object numbers, which a rewrite of the file may change.
QStringList imageList(const QString &path)
{
    QStringList rows;
    for (const QString &line : runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path}).split(QLatin1Char('\n'))) {
        QStringList fields = line.simplified().split(QLatin1Char(' '));
        // Fields 10 and 11 are the object number and generation. The dashed rule under the header
        // is a single field and stays as it is.
        if (fields.size() > 11)
            fields.remove(10, 2);
        rows << fields.join(QLatin1Char(' '));
    }
    return rows;
}

QByteArray rendered(const QString &path, const QString &prefix)
{
    // With -singlefile the output is named prefix.ppm, without a page number. At 40 dpi the scan
    // becomes 160 x 80 pixels.
    runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-singlefile"), path, prefix});
    return contentOf(prefix + QStringLiteral(".ppm"));
}

} // namespace

class tst_TextLayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void wordsFound_data();
    void wordsFound();
    void onlyPicturePages_data();
    void onlyPicturePages();
    void pageWithOwnTextBesideAScan();
    void damagedPdf();
};

void tst_TextLayer::initTestCase()
{
    // A skip in initTestCase skips the whole test class, so the other tests can count on all four
    // tools.
    for (const char *tool : {"pdftotext", "pdfimages", "pdftoppm", "qpdf"})
        if (!haveTool(QString::fromLatin1(tool)))
            QSKIP(qPrintable(QStringLiteral("%1 is not installed (poppler-utils, qpdf)").arg(QString::fromLatin1(tool))));
}

void tst_TextLayer::wordsFound_data()
{
    // quarterTurns rotates the page in the PDF itself; turned is in degrees and concerns only how
    // the OCR read the image.
    QTest::addColumn<int>("quarterTurns");
    QTest::addColumn<int>("turned");
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second");

    const QStringList latin{QStringLiteral("Invoice"), QStringLiteral("4711")};
    const QStringList german{QStringLiteral("Grüße"), QStringLiteral("aus"), QStringLiteral("Straße")};
    const QStringList cyrillic{QStringLiteral("Привет"), QStringLiteral("мир")};
    QTest::newRow("latin") << 0 << 0 << latin << german;
    QTest::newRow("umlauts and Cyrillic") << 0 << 0 << german << cyrillic;
    QTest::newRow("page turned a quarter") << 1 << 0 << latin << cyrillic;
    QTest::newRow("page turned upside down") << 2 << 0 << german << latin;
    QTest::newRow("page turned back by three quarters") << 3 << 0 << cyrillic << german;
    // Read by OCR turned back a quarter: the words are in the pixels of the image turned back.
    QTest::newRow("read turned back") << 0 << 90 << latin << german;
}

void tst_TextLayer::wordsFound()
{
    QFETCH(int, quarterTurns);
    QFETCH(int, turned);
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    QTemporaryDir dir;
    const QString scanned = dir.filePath(QStringLiteral("scanned.pdf"));
    save(scanned, scan());
    // Rotated in place before the file is read, so the layered copy and the later comparisons
    // start from the same turned page.
    if (quarterTurns != 0)
        PdfPages::rotate(scanned, 0, quarterTurns);

    // 4 x 2 inches, shown as turned.
    const bool sideways = quarterTurns % 2 == 1;
    const QSize shown = sideways ? QSize(600, 1200) : QSize(1200, 600);
    const bool readSideways = turned == 90 || turned == 270;
    PageWords words = lines(first, second, readSideways ? shown.transposed() : shown);
    // imageSize stays that of the page as shown, even when the word boxes lie in the pixels of the
    // turned image.
    words.imageSize = shown;
    words.turned = turned;
    const QByteArray layered = TextLayer::added(contentOf(scanned), {words});
    QVERIFY(!layered.isEmpty());
    const QString withText = dir.filePath(QStringLiteral("layered.pdf"));
    save(withText, layered);

    QCOMPARE(qpdfProblems(withText), QString());
    const QString text = runTool(QStringLiteral("pdftotext"), {withText, QStringLiteral("-")});
    // simplified() turns line breaks and the form feed into single spaces, so this checks the
    // words and their reading order.
    QCOMPARE(text.simplified(), (first + second).join(QLatin1Char(' ')));
    QCOMPARE(imageList(withText), imageList(scanned));
    const QList<QByteArray> images = pdfImageStreams(withText, dir.filePath(QStringLiteral("after")));
    // Without this count, two empty lists would pass the comparison below.
    QCOMPARE(images.size(), 1);
    QCOMPARE(images, pdfImageStreams(scanned, dir.filePath(QStringLiteral("before"))));
    const QByteArray render = rendered(withText, dir.filePath(QStringLiteral("layered")));
    // Two failed renderings would both be empty and compare equal.
    QVERIFY(!render.isEmpty());
    QVERIFY(render == rendered(scanned, dir.filePath(QStringLiteral("scanned"))));

    // The first word where it was read: its box on the page as shown, in points from the top left.
    if (turned == 0) {
        const QString boxes = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), withText, QStringLiteral("-")});
        const QRegularExpression firstWord(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\""));
        const QRegularExpressionMatch box = firstWord.match(boxes);
        QVERIFY2(box.hasMatch(), qPrintable(boxes));
        // A left edge at pixel 100 is 100 * 72 / 300 = 24 points. QRect::right() is the last pixel
        // inside the box, hence the + 1: "Invoice" ends at 310, or 74.4 points. The tolerance of
        // one point is about 4 pixels.
        const QRect expected = words.words.first().box;
        QVERIFY2(qAbs(box.captured(1).toDouble() - expected.left() * 72 / ocrDpi) < 1, qPrintable(boxes));
        QVERIFY2(qAbs(box.captured(3).toDouble() - (expected.right() + 1) * 72 / ocrDpi) < 1, qPrintable(boxes));
    }
}

void tst_TextLayer::onlyPicturePages_data()
{
    QTest::addColumn<bool>("ownText");
    QTest::newRow("a page with its own text layer") << true;
    QTest::newRow("a page given a layer already") << false;
}

void tst_TextLayer::onlyPicturePages()
{
    QFETCH(bool, ownText);
    const QByteArray pdf = ownText ? textLayerPdf({QStringLiteral("Kontoauszug")})
                                   : TextLayer::added(scan(), {lines({QStringLiteral("Invoice")}, {}, QSize(1200, 600))});
    // Makes sure that the empty result below comes from the second call and not from an empty
    // input.
    QVERIFY(!pdf.isEmpty());
    QCOMPARE(TextLayer::added(pdf, {lines({QStringLiteral("Rechnung")}, {}, QSize(1200, 600))}), QByteArray());
}

void tst_TextLayer::pageWithOwnTextBesideAScan()
{
    QTemporaryDir dir;
    const QString office = dir.filePath(QStringLiteral("office.pdf"));
    const QString scanned = dir.filePath(QStringLiteral("scanned.pdf"));
    save(office, textLayerPdf({QStringLiteral("Kontoauszug")}));
    save(scanned, scan());
    const QString document = dir.filePath(QStringLiteral("document.pdf"));
    // The order of the sources matters: the page with its own text comes first, the scan second.
    PdfImport::importFiles(document, {ImportSource{office, {}}, ImportSource{scanned, {}}}, PdfImport::Mode::Replace);

    const QSize shown(1200, 600);
    PageWords first = lines({QStringLiteral("Rechnung")}, {}, shown);
    PageWords second = lines({QStringLiteral("Invoice")}, {}, shown);
    // Pages count from 0 here but from 1 in pdftotext, so this is page 2 below.
    second.page = 1;
    const QString withText = dir.filePath(QStringLiteral("layered.pdf"));
    save(withText, TextLayer::added(contentOf(document), {first, second}));

    const auto pageText = [](const QString &pdf, int page) {
        const QString number = QString::number(page);
        return runTool(QStringLiteral("pdftotext"), {QStringLiteral("-f"), number, QStringLiteral("-l"), number, pdf,
                                                    QStringLiteral("-")}).simplified();
    };
    // "Rechnung" was offered for this page and must not turn up; the page that refuses its words
    // does not keep the scan from getting "Invoice".
    QCOMPARE(pageText(withText, 1), pageText(document, 1));
    QCOMPARE(pageText(withText, 1), QStringLiteral("Kontoauszug"));
    QCOMPARE(pageText(withText, 2), QStringLiteral("Invoice"));
    QCOMPARE(qpdfProblems(withText), QString());
}

void tst_TextLayer::damagedPdf()
{
    // The first 300 bytes lack the end of the file, where a PDF keeps its trailer. Such input must
    // throw, unlike a page that merely takes no layer, which gives an empty result.
    QVERIFY_THROWS_EXCEPTION(PdfError, TextLayer::added(scan().left(300), {lines({QStringLiteral("Invoice")}, {}, QSize(1200, 600))}));
}

QTEST_MAIN(tst_TextLayer)
#include "tst_textlayer.moc"
