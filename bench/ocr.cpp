// OCR of a typed A4 letter at 300 dpi (bench/TextPage), filed as a grey scan: Filora's reading of
// the PDF (the page drawn at 300 dpi by Poppler, then recognized by Tesseract's engine, kept loaded
// as the archive's worker keeps it) and the recognition of the drawn image alone, each beside the
// `tesseract` command run on the same image, in the same language. Both must give the same text.
// filora-bench-ocr
#include "Measure.h"
#include "TextPage.h"

#include "pdf/PdfWriter.h"
#include "text/OcrEngine.h"
#include "text/PdfText.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <poppler/qt6/poppler-qt6.h>

#include <cstdio>
#include <memory>

using namespace filora;
using namespace filora::bench;

namespace {

constexpr int runs = 5;
constexpr double target = 1.1;
const QString language = QStringLiteral("eng");

// The command's text of an image, as a user runs it.
QString tesseractCommand(const QString &image)
{
    QProcess tesseract;
    tesseract.start(QStringLiteral("tesseract"), {image, QStringLiteral("stdout"), QStringLiteral("-l"), language});
    if (!tesseract.waitForFinished(120000) || tesseract.exitCode() != 0)
        qFatal("the tesseract command failed");
    return QString::fromUtf8(tesseract.readAllStandardOutput());
}

// Text compared word by word: the two write the same words, their blank lines may differ.
QStringList words(const QString &text)
{
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

void emitOcrRow(const QString &figure, const SideBySide &times, bool sameText)
{
    const bool fast = times.ratio() <= target;
    emitRow(figure, ms(times.ours), ms(times.reference), ratioText(times.ratio()),
            QStringLiteral("<=%1x, same text").arg(target), fast && sameText,
            !sameText ? QStringLiteral("the text differs from the command's")
                      : QStringLiteral("%1x the command's time").arg(times.ratio(), 0, 'f', 2));
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (QStandardPaths::findExecutable(QStringLiteral("tesseract")).isEmpty()) {
        std::fprintf(stderr, "the tesseract command is needed (scripts/setup with FILORA_SETUP_BENCH=1)\n");
        return 1;
    }
    QTemporaryDir work;
    const QString pdf = QDir(work.path()).filePath(QStringLiteral("letter.pdf"));
    const QString png = QDir(work.path()).filePath(QStringLiteral("letter.png"));
    PdfWriter writer;
    writer.addPage(scannedTextPage(textPage(), PageImage::Format::Grey8));
    writer.save(pdf);
    // The image Filora recognizes: the filed page drawn again at 300 dpi.
    QImage drawn;
    {
        const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(pdf);
        document->setRenderBackend(Poppler::Document::QPainterBackend);
        document->setRenderHint(Poppler::Document::Antialiasing);
        document->setRenderHint(Poppler::Document::TextAntialiasing);
        drawn = document->page(0)->renderToImage(PdfTextReader::ocrDpi, PdfTextReader::ocrDpi);
    }
    QImage grey = drawn.convertToFormat(QImage::Format_Grayscale8);
    // The command takes the resolution from the file, as Filora gives it to its engine.
    const int dotsPerMeter = qRound(PdfTextReader::ocrDpi / 0.0254);
    grey.setDotsPerMeterX(dotsPerMeter);
    grey.setDotsPerMeterY(dotsPerMeter);
    if (!grey.save(png))
        qFatal("the page image cannot be written");

    PdfTextReader reader({language});
    OcrEngine engine({language});
    QString read;
    QString recognized;
    QString commanded;
    const auto always = [] { return true; };
    const SideBySide whole = sideBySide(
        runs, [&] { read = reader.read(pdf, always).text; }, [&] { commanded = tesseractCommand(png); });
    emitOcrRow(QStringLiteral("OCR A4 300 dpi letter, time per page, PDF read (drawn + recognized) vs tesseract command"),
               whole, words(read) == words(commanded));
    const SideBySide alone = sideBySide(
        runs, [&] { recognized = engine.recognize(grey, PdfTextReader::ocrDpi); },
        [&] { commanded = tesseractCommand(png); });
    emitOcrRow(QStringLiteral("OCR A4 300 dpi letter, time per page, recognition alone vs tesseract command"), alone,
               words(recognized) == words(commanded));
    emitRow(QStringLiteral("OCR A4 300 dpi letter, words read"), QString::number(words(read).size()),
            QString::number(words(commanded).size()), QStringLiteral("-"), QStringLiteral("-"), std::nullopt);
    return 0;
}
