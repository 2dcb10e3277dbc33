/*
 * Builds test pages in memory, as images, as a JPEG or as the bytes of a PDF, from lines of text
 * or painted gradients. The text pages share one font, except that the PDF with the garbled text
 * layer names its own, and their line step is one and a half times the font's line spacing. The
 * photographed PDF takes its JPEG from the photograph function and passes it through the import by
 * way of a temporary folder, while the scanned PDF packs given images for the PDF writer. Failures
 * to write or read that folder end the program, since these functions return no error.
 */
#include "support/PrintedPages.h"

#include "pdf/PdfImport.h"
#include "pdf/PdfWriter.h"

#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QLinearGradient>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace filora::test {

namespace {

constexpr int dpi = 300;
// 300 / 0.0254 is about 11811.02, rounded to the whole number QImage takes.
constexpr int dotsPerMeter = 11811; // 300 dpi

// The size is in points, so its pixels follow the resolution of the device painted on: 12 points
// at 300 dpi are 50 pixels.
QFont printFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(12);
    return font;
}

} // namespace

QImage printedPage(const QStringList &lines, int width, int height)
{
    QImage page(width, height, QImage::Format_Grayscale8);
    // The resolution must be set before the painter takes its font, or the 12 points would be
    // scaled to another resolution.
    page.setDotsPerMeterX(dotsPerMeter);
    page.setDotsPerMeterY(dotsPerMeter);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setFont(printFont());
    painter.setPen(Qt::black);
    const int lineHeight = painter.fontMetrics().lineSpacing() * 3 / 2;
    // drawText takes the baseline, so the first line sits one line step below the half-inch margin
    // of 150 pixels. Nothing wraps or grows the page: text past its edges is cut off.
    int y = dpi / 2 + lineHeight;
    for (const QString &line : lines) {
        painter.drawText(dpi / 2, y, line);
        y += lineHeight;
    }
    return page;
}

QByteArray photographedPage(const QStringList &lines)
{
    constexpr int photoDpi = 200;
    constexpr int width = 1700;
    constexpr int height = 700;
    QImage photo(width, height, QImage::Format_RGB32);
    photo.setDotsPerMeterX(qRound(photoDpi / 0.0254));
    photo.setDotsPerMeterY(qRound(photoDpi / 0.0254));
    photo.fill(QColor(70, 60, 50));
    QPainter painter(&photo);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moving the origin to the centre first makes the sheet turn about its middle. The sheet is
    // then given in centred coordinates: its left edge is -850 + 40 = -810 and its top -350 + 30 =
    // -320.
    painter.translate(width / 2.0, height / 2.0);
    painter.rotate(1.5);
    const QRectF sheet(-width / 2.0 + 40, -height / 2.0 + 30, width - 80, height - 60);
    // Light from the left: the paper greys and yellows towards the right.
    QLinearGradient light(sheet.topLeft(), sheet.topRight());
    light.setColorAt(0, QColor(245, 240, 228));
    light.setColorAt(1, QColor(170, 160, 138));
    painter.fillRect(sheet, light);
    QFont font = printFont();
    // Sized in pixels for this picture's resolution: 12 * 200 / 72 gives 33 in whole numbers.
    font.setPixelSize(12 * photoDpi / 72);
    painter.setFont(font);
    painter.setPen(QColor(45, 40, 50));
    const int lineHeight = painter.fontMetrics().lineSpacing() * 3 / 2;
    qreal y = sheet.top() + photoDpi / 2.0;
    for (const QString &line : lines) {
        painter.drawText(QPointF(sheet.left() + photoDpi / 3.0, y), line);
        y += lineHeight;
    }
    // Painting has to be finished before the image is encoded.
    painter.end();
    QBuffer jpeg;
    jpeg.open(QIODevice::WriteOnly);
    photo.save(&jpeg, "JPG", 80);
    return jpeg.data();
}

QByteArray photographedPdf(const QStringList &lines)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("photo.jpg"));
    const QString pdf = dir.filePath(QStringLiteral("photo.pdf"));
    QFile out(picture);
    const QByteArray jpeg = photographedPage(lines);
    // A short write counts as a failure too, so the import never gets a truncated picture.
    if (!dir.isValid() || !out.open(QIODevice::WriteOnly) || out.write(jpeg) != jpeg.size())
        qFatal("cannot write the photograph");
    // Closing flushes the buffered bytes, which the import needs because it is given only the
    // path.
    out.close();
    PdfImport::importFiles(pdf, {ImportSource{picture, {}}}, PdfImport::Mode::Replace);
    QFile in(pdf);
    if (!in.open(QIODevice::ReadOnly))
        qFatal("the photograph was not brought in");
    // The bytes are read before the temporary folder is removed at the end of the function.
    return in.readAll();
}

QImage pictureWithoutText()
{
    QImage picture(1200, 900, QImage::Format_RGB32);
    picture.setDotsPerMeterX(dotsPerMeter);
    picture.setDotsPerMeterY(dotsPerMeter);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 0, 900);
    sky.setColorAt(0, QColor(120, 170, 230));
    sky.setColorAt(1, QColor(230, 200, 150));
    painter.fillRect(picture.rect(), sky);
    QRadialGradient sun(850, 250, 180);
    sun.setColorAt(0, QColor(255, 240, 200));
    // The outer colour is fully transparent, so the sun fades out at its radius of 180 and the sky
    // beyond it stays as painted.
    sun.setColorAt(1, QColor(255, 240, 200, 0));
    painter.fillRect(picture.rect(), sun);
    return picture;
}

QByteArray scannedPdf(const QList<QImage> &pages)
{
    PdfWriter writer;
    for (const QImage &image : pages) {
        // One byte per pixel, as the row copy below expects, whatever format the image came in.
        const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
        PageImage page;
        page.format = PageImage::Format::Grey8;
        page.width = grey.width();
        page.height = grey.height();
        page.dpi = dpi;
        // Rows are packed without padding, whereas QImage aligns each to four bytes: a row 1001
        // pixels wide takes 1004 bytes there. That is why the pixels are copied row by row and not
        // as one block.
        page.bytesPerLine = page.width;
        page.pixels.resize(qsizetype(page.width) * page.height);
        for (int y = 0; y < page.height; ++y)
            std::copy_n(grey.constScanLine(y), page.width, page.pixels.data() + qsizetype(y) * page.width);
        writer.addPage(page);
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writer.write(buffer);
    return buffer.data();
}

QByteArray textLayerPdf(const QStringList &lines)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block ends the painter and then the writer, which completes the PDF in the
        // buffer before it is read.
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // Set before painting, so that `dpi` units are one inch in the positions below. No new
        // page is ever begun, so all lines go on one page.
        writer.setResolution(dpi);
        QPainter painter(&writer);
        painter.setFont(printFont());
        const int lineHeight = painter.fontMetrics().lineSpacing() * 3 / 2;
        int y = dpi;
        for (const QString &line : lines) {
            painter.drawText(dpi, y, line);
            y += lineHeight;
        }
    }
    return buffer.data();
}

QByteArray garbledTextLayerPdf(const QByteArray &line)
{
    // The range moves each printable code by the same distance into the private-use area: 'A',
    // 0x41, lies 0x21 after 0x20 and so becomes U+E041. The font's own encoding still picks the
    // glyphs, so the page looks right while its extracted text does not.
    const std::string cmap = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                             "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                             "/CMapName /Garbled def /CMapType 2 def\n"
                             "1 begincodespacerange <00> <FF> endcodespacerange\n"
                             "1 beginbfrange <20> <7E> <E020> endbfrange\n"
                             "endcmap CMapName currentdict /CMap defineresource pop end end\n";
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle font = QPDFObjectHandle::parse(
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    font.replaceKey("/ToUnicode", QPDFObjectHandle::newStream(&pdf, cmap));
    QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
    fonts.replaceKey("/F1", pdf.makeIndirectObject(font));
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/Font", fonts);
    QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 595 842] >>");
    page.replaceKey("/Resources", resources);
    // The line goes unescaped into a PDF literal string, so it must hold no backslash and no
    // unbalanced parenthesis. Positions are in points from the bottom left: 700 is 142 below the
    // top of the 842-point page.
    page.replaceKey("/Contents",
                    QPDFObjectHandle::newStream(&pdf, "BT /F1 24 Tf 60 700 Td (" + line.toStdString() + ") Tj ET"));
    QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.write();
    const std::shared_ptr<Buffer> written = writer.getBufferSharedPointer();
    // Copies the bytes out, as the writer's buffer is released on return.
    return QByteArray(reinterpret_cast<const char *>(written->getBuffer()), static_cast<qsizetype>(written->getSize()));
}

} // namespace filora::test
