#include "support/SamplePdf.h"

#include "pdf/PdfWriter.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace filora::test {

void writeSamplePdf(const QString &path, int pages, double dpi)
{
    PageImage page;
    page.format = PageImage::Format::Grey8;
    page.width = static_cast<int>(std::lround(210 / 25.4 * dpi));
    page.height = static_cast<int>(std::lround(297 / 25.4 * dpi));
    page.bytesPerLine = page.width;
    page.dpi = dpi;
    page.pixels = QByteArray(qsizetype(page.width) * page.height, '\xff');
    for (int y = 0; y < page.height / 2; ++y)
        std::fill_n(page.pixels.data() + qsizetype(y) * page.width, page.width / 2, '\0');
    PdfWriter writer;
    for (int i = 0; i < pages; ++i)
        writer.addPage(page);
    QDir().mkpath(QFileInfo(path).absolutePath());
    writer.save(path);
}

} // namespace filora::test
