/*
 * Builds an A4 grey scan in memory, paints a quarter of it black and saves it through PdfWriter; a
 * page drawn from the result is then measured by its share of dark pixels. Both page makers start
 * from whiteA4Page, so the size and the resolution agree.
 */
#include "support/SamplePdf.h"

#include "pdf/PdfWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <cmath>

namespace filora::test {

PageImage whiteA4Page(double dpi)
{
    PageImage page;
    page.format = PageImage::Format::Grey8;
    // A4 is 210 x 297 mm and an inch 25.4 mm: at 50 dpi that is 413 x 585 pixels.
    page.width = static_cast<int>(std::lround(210 / 25.4 * dpi));
    page.height = static_cast<int>(std::lround(297 / 25.4 * dpi));
    page.bytesPerLine = page.width;
    page.dpi = dpi;
    page.pixels = QByteArray(qsizetype(page.width) * page.height, '\xff');
    return page;
}

void writeSamplePdf(const QString &path, int pages, double dpi)
{
    PageImage page = whiteA4Page(dpi);
    for (int y = 0; y < page.height / 2; ++y)
        std::fill_n(page.pixels.data() + qsizetype(y) * page.width, page.width / 2, '\0');
    PdfWriter writer;
    for (int i = 0; i < pages; ++i)
        writer.addPage(page);
    QDir().mkpath(QFileInfo(path).absolutePath());
    writer.save(path);
}

double darkShare(const QImage &image)
{
    qint64 dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    return double(dark) / (qint64(image.width()) * image.height());
}

} // namespace filora::test
