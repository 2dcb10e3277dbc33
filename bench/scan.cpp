// Scanning an A4 page at 300 dpi to the working PDF with the real SaneScanner on SANE's test
// device, from the request to the written file, in colour, grey and line art, beside `scanimage`
// alone (the acquisition) and beside `scanimage` followed by a JPEG encoding at the writer's
// quality and Debian's `img2pdf`. First, a typed A4 letter drawn with QPainter, compressed by the
// PDF writer beside the encodings it used before: Flate-9 for line art, JPEG with the standard
// Huffman tables for grey and colour.
// filora-bench-scan
#include "Measure.h"
#include "PageReference.h"
#include "TextPage.h"

#include "pdf/PdfWriter.h"
#include "scanner/SaneScanner.h"
#include "support/Fixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>

#include <cstdio>
#include <memory>

using namespace filora;
using namespace filora::bench;

namespace {

constexpr int resolution = 300;
constexpr int runs = 3;
constexpr qint64 lineArtLimit = 60 * 1024;
constexpr int encodingRuns = 9;
// Group 4 of a text page against the Flate-9 it replaces.
constexpr double lineArtBytesTarget = 0.7;
// Something to compress in every mode: the grid alone is all black and white.
const QString picture = QStringLiteral("Color pattern");

struct Mode
{
    ScanMode mode;
    const char *name;
    const char *deviceMode;
    const char *depth;
};

// SANE's test device alone, configured in `folder` instead of /etc/sane.d.
void configureSane(const QString &folder)
{
    QFile dll(QDir(folder).filePath(QStringLiteral("dll.conf")));
    QFile test(QDir(folder).filePath(QStringLiteral("test.conf")));
    if (!dll.open(QIODevice::WriteOnly) || !test.open(QIODevice::WriteOnly))
        qFatal("cannot write the SANE configuration");
    dll.write("test\n");
    // The device's own page is 80 x 100 mm; ours is A4.
    test.write("number_of_devices 1\ngeometry_max 300.0\ntl_x 0.0\ntl_y 0.0\nbr_x 210.0\nbr_y 297.0\n");
    qputenv("SANE_CONFIG_DIR", QFile::encodeName(folder));
}

QString kilobytes(qint64 bytes)
{
    return QStringLiteral("%1 KB").arg(static_cast<double>(bytes) / 1024.0, 0, 'f', 1);
}

bool finished(QProcess &process, int limitMs)
{
    return process.waitForFinished(limitMs) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    if (!finished(process, 120000))
        qFatal("%s failed", qPrintable(program));
}

// The page as scanimage acquires it, to a file: the acquisition alone, in milliseconds. The test
// backend now and then hangs as scanimage closes the device after a whole page; such a run is
// ended and made again (a page takes well under a second).
double acquireWithScanimage(const Mode &mode, const QString &pnm)
{
    const QStringList arguments{QStringLiteral("--device-name=test:0"), QStringLiteral("--mode=%1").arg(QLatin1String(mode.deviceMode)),
         QStringLiteral("--depth=%1").arg(QLatin1String(mode.depth)), QStringLiteral("--resolution=%1").arg(resolution),
         QStringLiteral("--test-picture=%1").arg(picture), QStringLiteral("-l"), QStringLiteral("0"),
         QStringLiteral("-t"), QStringLiteral("0"), QStringLiteral("-x"), QStringLiteral("210"), QStringLiteral("-y"),
         QStringLiteral("297"), QStringLiteral("--format=pnm"), QStringLiteral("--output-file=%1").arg(pnm)};
    for (int attempt = 0; attempt < 10; ++attempt) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer timer;
        timer.start();
        process.start(QStringLiteral("scanimage"), arguments);
        if (finished(process, 5000))
            return static_cast<double>(timer.nsecsElapsed()) / 1e6;
        process.kill();
        process.waitForFinished();
        std::fprintf(stderr, "scanimage hung after its page; scanning again\n");
    }
    qFatal("scanimage hung ten times in a row");
}

// Grey and colour pages as JPEG at the writer's quality, line art as a lossless 1-bit PNG, then
// img2pdf, which embeds both without encoding them again.
void encodeAndConvert(const Mode &mode, const QString &pnm, const QString &pdf)
{
    QImage page(pnm);
    if (page.isNull())
        qFatal("cannot read %s", qPrintable(pnm));
    // PNM carries no resolution; img2pdf sizes the page from the one in the encoded file.
    const int dotsPerMeter = qRound(resolution / 0.0254);
    page.setDotsPerMeterX(dotsPerMeter);
    page.setDotsPerMeterY(dotsPerMeter);
    const bool lineArt = mode.mode == ScanMode::LineArt;
    const QString encoded = pnm + (lineArt ? QStringLiteral(".png") : QStringLiteral(".jpg"));
    const bool saved = lineArt ? page.convertToFormat(QImage::Format_Mono).save(encoded, "PNG")
                               : page.save(encoded, "JPEG", PdfWriter::defaultJpegQuality);
    if (!saved)
        qFatal("cannot encode %s", qPrintable(encoded));
    run(QStringLiteral("img2pdf"), {QStringLiteral("--output"), pdf, encoded});
}

qint64 blackPixels(const PageImage &page)
{
    qint64 count = 0;
    for (const char byte : page.pixels)
        count += qPopulationCount(static_cast<quint8>(byte));
    return count;
}

// The typed letter in each format: the writer's page (as it compresses it when the page is
// added) beside the former encoding of the same page, in image bytes and time.
void measureTextPage()
{
    const QImage drawn = textPage();
    const struct
    {
        PageImage::Format format;
        const char *name;
    } formats[] = {{PageImage::Format::Mono1, "line art"},
                   {PageImage::Format::Grey8, "grey"},
                   {PageImage::Format::Rgb8, "colour"}};
    for (const auto &format : formats) {
        const PageImage page = scannedTextPage(drawn, format.format);
        const bool lineArt = format.format == PageImage::Format::Mono1;
        // A page without ink means no font was found, and every figure would flatter.
        if (lineArt && blackPixels(page) < qint64(page.width) * page.height / 100)
            qFatal("the text page came out blank; is a font installed (fonts-dejavu-core)?");
        qint64 ourBytes = 0;
        qint64 theirBytes = 0;
        const SideBySide times = sideBySide(
            encodingRuns,
            [&] {
                PdfWriter writer;
                writer.addPage(page);
                ourBytes = writer.imageBytes();
            },
            [&] {
                theirBytes = lineArt ? PdfWriter::lineArtFlate(page, 9).size()
                                     : jpegStandardTables(page, PdfWriter::defaultJpegQuality).size();
            });
        const QString figure =
            QStringLiteral("text page A4 %1 dpi %2").arg(resolution).arg(QLatin1String(format.name));
        const QString versus = lineArt ? QStringLiteral("Group 4 (Flate-1 tried) vs Flate-9")
                                       : QStringLiteral("JPEG optimised vs standard Huffman");
        const double bytesRatio = static_cast<double>(ourBytes) / static_cast<double>(theirBytes);
        emitRow(figure + QStringLiteral(", image bytes, ") + versus, kilobytes(ourBytes), kilobytes(theirBytes),
                ratioText(bytesRatio),
                lineArt ? QStringLiteral("<=%1x").arg(lineArtBytesTarget) : QStringLiteral("<1x"),
                lineArt ? bytesRatio <= lineArtBytesTarget : bytesRatio < 1,
                QStringLiteral("%1x the reference's bytes").arg(bytesRatio, 0, 'f', 2));
        emitRow(figure + QStringLiteral(", time per page, ") + versus, ms(times.ours), ms(times.reference),
                ratioText(times.ratio()), lineArt ? QStringLiteral("<1x") : QStringLiteral("-"),
                lineArt ? std::optional<bool>(times.ratio() < 1) : std::nullopt,
                QStringLiteral("%1x the reference's time").arg(times.ratio(), 0, 'f', 2));
    }
}

// Makes a request of the scanner and waits for `answer`; false when it does not come.
template <class Signal, class Request>
bool answered(SaneScanner &scanner, Signal answer, Request request)
{
    QSignalSpy spy(&scanner, answer);
    request();
    return spy.wait(120000);
}

// Opens the first device with the test picture set; false when SANE's test device is missing.
bool prepare(SaneScanner &scanner)
{
    if (!answered(scanner, &Scanner::devicesFound, [&] { scanner.discover(); }) || scanner.devices().isEmpty())
        return false;
    const QString device = scanner.devices().first().name;
    if (!answered(scanner, &Scanner::deviceOpened, [&] { scanner.openDevice(device); }))
        return false;
    QSignalSpy set(&scanner, &SaneScanner::optionSet);
    scanner.setOption(QStringLiteral("test-picture"), picture);
    return set.wait(120000) && set.first().at(1).toBool();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    measureTextPage();
    for (const char *tool : {"scanimage", "img2pdf"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
            std::fprintf(stderr, "%s is needed (scripts/setup with FILORA_SETUP_BENCH=1)\n", tool);
            return 1;
        }
    }
    test::Fixture fixture;
    const QString work = fixture.root();
    configureSane(work);
    SaneScanner scanner;
    if (!prepare(scanner)) {
        std::fprintf(stderr, "SANE's test device is not available (libsane1)\n");
        return 1;
    }
    const QString ours = QDir(work).filePath(QStringLiteral("current_scan.pdf"));
    const QString pnm = QDir(work).filePath(QStringLiteral("page.pnm"));
    const QString theirs = QDir(work).filePath(QStringLiteral("page.pdf"));

    const Mode modes[] = {
        {ScanMode::Colour, "colour", "Color", "8"},
        {ScanMode::Grey, "grey", "Gray", "8"},
        {ScanMode::LineArt, "line art", "Gray", "1"},
    };
    for (const Mode &mode : modes) {
        std::vector<double> scanTimes;
        std::vector<double> acquisitionTimes;
        std::vector<double> pipelineTimes;
        for (int i = 0; i <= runs; ++i) {
            const double scan = elapsedMs([&] {
                const ScanSettings settings{QStringLiteral("Flatbed"), mode.mode, resolution};
                if (!answered(scanner, &Scanner::scanFinished, [&] { scanner.startScan(settings); }))
                    qFatal("the scan did not finish");
                QString error;
                if (!scanner.writePdf(ours, &error))
                    qFatal("%s", qPrintable(error));
            });
            const double acquisition = acquireWithScanimage(mode, pnm);
            const double conversion = elapsedMs([&] { encodeAndConvert(mode, pnm, theirs); });
            if (scanner.pageCount() != 1)
                qFatal("the scanner gave %d pages", scanner.pageCount());
            // The first round only warms the caches and starts the device.
            if (i == 0)
                continue;
            scanTimes.push_back(scan);
            acquisitionTimes.push_back(acquisition);
            pipelineTimes.push_back(acquisition + conversion);
        }
        const double scan = median(scanTimes);
        const double acquisition = median(acquisitionTimes);
        const double pipeline = median(pipelineTimes);
        const qint64 ourBytes = QFileInfo(ours).size();
        const qint64 theirBytes = QFileInfo(theirs).size();
        const QString figure = QStringLiteral("scan A4 %1 dpi %2").arg(resolution).arg(QLatin1String(mode.name));
        emitRow(figure + QStringLiteral(", time per page vs scanimage alone"), ms(scan), ms(acquisition),
                ratioText(scan / acquisition), QStringLiteral("-"), std::nullopt);
        const bool lineArt = mode.mode == ScanMode::LineArt;
        const QString encoding = lineArt ? QStringLiteral("PNG") : QStringLiteral("JPEG");
        emitRow(figure + QStringLiteral(", time per page vs scanimage + %1 + img2pdf").arg(encoding), ms(scan),
                ms(pipeline), ratioText(scan / pipeline), lineArt ? QStringLiteral("-") : QStringLiteral("<=1.2x"),
                lineArt ? std::nullopt : std::optional<bool>(scan <= 1.2 * pipeline),
                QStringLiteral("%1x the pipeline's time").arg(scan / pipeline, 0, 'f', 2));
        const double bytesRatio = static_cast<double>(ourBytes) / static_cast<double>(theirBytes);
        emitRow(figure + (lineArt ? QStringLiteral(", bytes per page vs img2pdf of a 1-bit PNG")
                                  : QStringLiteral(", bytes per page vs img2pdf of the same JPEG")),
                kilobytes(ourBytes), kilobytes(theirBytes), ratioText(bytesRatio),
                lineArt ? QStringLiteral("<60 KB, G4 or Flate") : QStringLiteral("<=1.1x"),
                lineArt ? ourBytes < lineArtLimit : bytesRatio <= 1.1,
                lineArt ? QStringLiteral("%1 a page").arg(kilobytes(ourBytes))
                        : QStringLiteral("%1x the reference's bytes").arg(bytesRatio, 0, 'f', 2));
    }
    return 0;
}
