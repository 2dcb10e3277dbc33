/*
 * Draws a made-up letter and turns it into the raw pixel layouts of PageImage. textPage paints
 * from top to bottom, with y as the running position that each block moves down, and takes its
 * words and numbers from one seeded generator. scannedTextPage then converts any such drawing to
 * colour, grey or one bit per pixel, so the same page can be had in each format.
 */
#include "TextPage.h"
#include "Words.h"

#include <QFont>
#include <QPainter>
#include <QPen>
#include <QRandomGenerator>
#include <QStringList>

namespace filora::bench {

namespace {

// A4 at 300 dpi: 210 mm gives 2480 pixels and 297 mm gives 3508.
constexpr int pageWidth = 2480;
constexpr int pageHeight = 3508;
constexpr double dpi = 300;
// 2.5 cm margins at 300 dpi.
constexpr int margin = 295;

// Points to pixels at the page's resolution.
int pixels(double points)
{
    // A point is 1/72 inch, so 18 points give 75 pixels and 10.5 points give 43.75, rounded to 44.
    return qRound(points * dpi / 72);
}

// Sentences of ordinary words, the same on every run.
QString paragraph(QRandomGenerator &random, int words)
{
    // The words must not be empty, as the first letter of a sentence is replaced in place.
    const QStringList &vocabulary = ordinaryWords();
    QString text;
    bool sentenceStart = true;
    for (int i = 0; i < words; ++i) {
        QString word = vocabulary.at(random.bounded(vocabulary.size()));
        if (sentenceStart)
            word[0] = word[0].toUpper();
        text += word;
        // After each word a new sentence starts with a chance of one in nine; the last word gets
        // its full stop in any case.
        sentenceStart = random.bounded(9) == 0;
        text += sentenceStart || i + 1 == words ? QStringLiteral(". ") : QStringLiteral(" ");
    }
    return text.trimmed();
}

} // namespace

QImage textPage()
{
    QImage page(pageWidth, pageHeight, QImage::Format_RGB888);
    // QImage stores its resolution per metre: 300 / 0.0254 rounds to 11811.
    const int dotsPerMeter = qRound(dpi / 0.0254);
    page.setDotsPerMeterX(dotsPerMeter);
    page.setDotsPerMeterY(dotsPerMeter);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    // The fixed seed makes every call draw the same page. The order of draws counts too: one more
    // call to random changes all the text and amounts that follow it.
    QRandomGenerator random(20261218);
    const int textWidth = pageWidth - 2 * margin;

    QFont heading(QStringLiteral("DejaVu Sans"));
    // Sizes are set in pixels, so that the text does not depend on the resolution Qt assumes for a
    // font in points.
    heading.setPixelSize(pixels(18));
    heading.setBold(true);
    painter.setFont(heading);
    // The letterhead in dark blue, so the colour page has colour.
    // Rules as thick as printed ones, about 0.25 mm.
    const int rule = pixels(0.75);
    painter.setPen(QPen(QColor(20, 50, 140), rule));
    int y = margin;
    painter.drawText(QRect(margin, y, textWidth, pixels(24)), Qt::AlignLeft,
                     QStringLiteral("Northfield Insurance Ltd."));
    y += pixels(30);
    painter.drawLine(margin, y, pageWidth - margin, y);
    y += pixels(24);
    painter.setPen(QPen(Qt::black, rule));

    QFont body(QStringLiteral("DejaVu Serif"));
    body.setPixelSize(pixels(10.5));
    painter.setFont(body);
    const QString address = QStringLiteral("Ms. A. Example\n12 Station Road\nSpringfield 40210");
    painter.drawText(QRect(margin, y, textWidth, pixels(60)), Qt::AlignLeft, address);
    painter.drawText(QRect(margin, y, textWidth, pixels(20)), Qt::AlignRight, QStringLiteral("18 December 2026"));
    y += pixels(64);

    const QFontMetrics metrics(body);
    for (int i = 0; i < 4; ++i) {
        // From 60 to 99 words, as bounded(40) gives 0 to 39.
        const QString text = paragraph(random, 60 + random.bounded(40));
        // The wrapped text is measured first, because its height decides where the next paragraph
        // starts. The rectangle is a full page high to leave room for the measurement.
        const QRect bounds = metrics.boundingRect(QRect(margin, y, textWidth, pageHeight), Qt::TextWordWrap, text);
        painter.drawText(bounds, Qt::TextWordWrap, text);
        y = bounds.bottom() + pixels(10);
    }

    // A ruled table of items and amounts.
    const int rowHeight = pixels(16);
    // Four edges bound three columns. With a text width of 1890 they lie at 295, 610, 1555 and
    // 2185.
    const int columns[] = {margin, margin + textWidth / 6, margin + 2 * textWidth / 3, pageWidth - margin};
    y += pixels(8);
    constexpr int rows = 10;
    // Ten rows need eleven lines, so the last pass draws only the closing line and leaves the
    // loop.
    for (int row = 0; row <= rows; ++row) {
        painter.drawLine(margin, y + row * rowHeight, pageWidth - margin, y + row * rowHeight);
        if (row == rows)
            break;
        // The second number is padded to two digits: 512 and 7 give "512.07".
        const QString amount =
            QStringLiteral("%1.%2").arg(random.bounded(10000)).arg(random.bounded(100), 2, 10, QLatin1Char('0'));
        const QString cells[] = {QString::number(1000 + row * 17), paragraph(random, 3), amount};
        for (int c = 0; c < 3; ++c) {
            // Moved in by 4 points on the left and narrowed by 8, which keeps the text off the
            // rules on both sides.
            const QRect cell(columns[c] + pixels(4), y + row * rowHeight, columns[c + 1] - columns[c] - pixels(8),
                             rowHeight);
            painter.drawText(cell, (c == 2 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, cells[c]);
        }
    }
    for (const int x : columns)
        painter.drawLine(x, y, x, y + rows * rowHeight);
    y += rows * rowHeight + pixels(24);

    const QString closing = paragraph(random, 45);
    painter.drawText(metrics.boundingRect(QRect(margin, y, textWidth, pageHeight), Qt::TextWordWrap, closing),
                     Qt::TextWordWrap, closing);
    // Ended by hand because the painter's destructor would run only after the return value has
    // been made, with the painter still active on the image.
    painter.end();
    return page;
}

PageImage scannedTextPage(const QImage &drawn, PageImage::Format format)
{
    PageImage page;
    page.format = format;
    page.width = drawn.width();
    page.height = drawn.height();
    page.dpi = dpi;
    if (format == PageImage::Format::Rgb8) {
        const QImage colour = drawn.convertToFormat(QImage::Format_RGB888);
        // QImage pads its lines to a multiple of four bytes, so the line length is taken from the
        // image and not worked out from the width.
        page.bytesPerLine = colour.bytesPerLine();
        // This constructor copies the bytes, so the page stays valid after the converted image is
        // gone.
        page.pixels = QByteArray(reinterpret_cast<const char *>(colour.constBits()), colour.sizeInBytes());
        return page;
    }
    const QImage grey = drawn.convertToFormat(QImage::Format_Grayscale8);
    if (format == PageImage::Format::Grey8) {
        page.bytesPerLine = grey.bytesPerLine();
        page.pixels = QByteArray(reinterpret_cast<const char *>(grey.constBits()), grey.sizeInBytes());
        return page;
    }
    // Eight pixels to a byte, rounded up to whole bytes: 2480 pixels take 310 bytes, and 2481
    // would take 311.
    page.bytesPerLine = (page.width + 7) / 8;
    // Starts with all bits at 0, which stands for light, so the loop only has to set the dark
    // pixels.
    page.pixels = QByteArray(page.bytesPerLine * page.height, '\0');
    for (int y = 0; y < page.height; ++y) {
        const uchar *from = grey.constScanLine(y);
        char *to = page.pixels.data() + y * page.bytesPerLine;
        // A grey value under 128 sets the pixel's bit, the leftmost pixel in the highest bit.
        // Pixel 10 lies in byte 1 with the mask 0x80 >> 2, which is 0x20.
        for (int x = 0; x < page.width; ++x)
            if (from[x] < 128)
                to[x / 8] = static_cast<char>(to[x / 8] | (0x80 >> (x % 8)));
    }
    return page;
}

} // namespace filora::bench
