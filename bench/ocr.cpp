// OCR of a typed A4 letter at 300 dpi (bench/TextPage), filed as a grey scan: Filora's reading of
// the PDF (the page drawn at 300 dpi by Poppler, then recognized by Tesseract's engine, kept loaded
// as the archive's worker keeps it) and the recognition of the drawn image alone, each beside the
// `tesseract` command run on the same image, in the same language. Both must give the same text.
// Then the size of the text index: pages of 300 words written as the reader writes them, beside
// the words' own bytes.
// filora-bench-ocr
#include "Measure.h"
#include "TextPage.h"

#include "archive/Archive.h"
#include "pdf/PdfWriter.h"
#include "store/Catalogue.h"
#include "store/Database.h"
#include "text/OcrEngine.h"
#include "text/PdfText.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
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
    // On one thread, as Filora's engine reads: Tesseract's advice for many pages at once.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    tesseract.setProcessEnvironment(environment);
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

// Pages of words in the database as the text reader writes them, each in a transaction of its
// own; the growth of the file per page beside the words' UTF-8 bytes.
void measureIndexSize(const QString &folder)
{
    constexpr int pages = 2000;
    constexpr int wordsPerPage = 300;
    const QString path = QDir(folder).filePath(QLatin1String(Archive::databaseFileName));
    if (!QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/dbm.mdb"), path))
        qFatal("the template database is missing");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    // A vocabulary of 20,000 words of 3 to 10 letters, some with diacritics, drawn evenly.
    QRandomGenerator random(16);
    const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzäöüé");
    QStringList vocabulary;
    for (int i = 0; i < 20000; ++i) {
        QString word;
        const int length = 3 + static_cast<int>(random.bounded(8));
        for (int j = 0; j < length; ++j)
            word += letters.at(static_cast<int>(random.bounded(static_cast<quint32>(letters.size()))));
        vocabulary << word;
    }
    qint64 textBytes = 0;
    const qint64 before = QFileInfo(path).size();
    {
        Database db;
        db.open(path);
        for (int link = 1; link <= pages; ++link) {
            QStringList words;
            for (int i = 0; i < wordsPerPage; ++i)
                words << vocabulary.at(static_cast<int>(random.bounded(static_cast<quint32>(vocabulary.size()))));
            const QString text = words.join(QLatin1Char(' '));
            textBytes += text.toUtf8().size();
            Database::Transaction transaction(db);
            db.execute(sql::insertText, {link, text});
            db.execute(sql::setTextState, {link, QStringLiteral("read"), QVariant(), 1, 1,
                                           QDateTime::currentSecsSinceEpoch()});
            transaction.commit();
        }
    }
    const double perPage = static_cast<double>(QFileInfo(path).size() - before) / pages / 1024;
    const double wordsPerPageKiB = static_cast<double>(textBytes) / pages / 1024;
    emitRow(QStringLiteral("text index per page of 300 words (%1 pages) vs the words' own bytes").arg(pages),
            QStringLiteral("%1 KiB").arg(perPage, 0, 'f', 1), QStringLiteral("%1 KiB").arg(wordsPerPageKiB, 0, 'f', 1),
            ratioText(perPage / wordsPerPageKiB), QStringLiteral("-"), std::nullopt);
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
    measureIndexSize(work.path());
    return 0;
}
