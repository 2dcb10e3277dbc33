#include "text/PdfText.h"

#include "text/OcrEngine.h"

#include <QFileInfo>
#include <QImage>
#include <QRectF>

#include <poppler/qt6/poppler-qt6.h>

#include <memory>
#include <mutex>

namespace filora {

namespace {

// Poppler reports a damaged file on standard error; the reading says so in its reason instead.
void silencePoppler()
{
    static std::once_flag once;
    std::call_once(once, [] { Poppler::setDebugErrorFunction([](const QString &, const QVariant &) {}, QVariant()); });
}

// Control characters other than line ends stand for nothing a reader searches.
QString cleaned(const QString &text)
{
    QString clean = text;
    for (QChar &c : clean) {
        if (c.category() == QChar::Other_Control && c != QLatin1Char('\n'))
            c = QLatin1Char(' ');
    }
    return clean.trimmed();
}

// A text layer written with a wrong encoding gives characters that stand for nothing (private
// use, unassigned, control, the replacement character) where letters should be: such a page is
// read by OCR instead. Readable means at least half of the characters that are not spaces.
bool isGarbled(const QString &words)
{
    qsizetype shown = 0;
    qsizetype unreadable = 0;
    for (const QChar c : words) {
        if (c.isSpace())
            continue;
        ++shown;
        const QChar::Category category = c.category();
        if (c == QChar::ReplacementCharacter || category == QChar::Other_PrivateUse
            || category == QChar::Other_NotAssigned || category == QChar::Other_Control
            || category == QChar::Other_Surrogate)
            ++unreadable;
    }
    return unreadable * 2 > shown;
}

PdfTextResult notRead(QString reason, int pages = 0)
{
    PdfTextResult result;
    result.reason = std::move(reason);
    result.pages = pages;
    return result;
}

} // namespace

PdfTextReader::PdfTextReader(QStringList languages)
    : m_languages(std::move(languages))
{
    silencePoppler();
}

PdfTextReader::~PdfTextReader() = default;

void PdfTextReader::setLanguages(const QStringList &languages)
{
    if (languages == m_languages)
        return;
    m_languages = languages;
    m_ocr.reset();
}

PdfTextResult PdfTextReader::read(const QString &path, const std::function<bool()> &goOn)
{
    if (!QFileInfo(path).isFile())
        return notRead(QStringLiteral("The PDF is missing."));
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    if (!document)
        return notRead(QStringLiteral("The file cannot be read as a PDF: it is damaged or not a PDF."));
    if (document->isLocked())
        return notRead(QStringLiteral("The PDF needs a password."));
    // Drawn through QPainter: a scanned page's image in a third of Splash's time, alike for OCR.
    document->setRenderBackend(Poppler::Document::QPainterBackend);
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    PdfTextResult result;
    result.pages = document->numPages();
    QStringList pages;
    for (int number = 0; number < result.pages; ++number) {
        if (!goOn())
            return {};
        const std::unique_ptr<Poppler::Page> page = document->page(number);
        if (!page)
            return notRead(QStringLiteral("Page %1 of the PDF cannot be read.").arg(number + 1), result.pages);
        QString words = cleaned(page->text(QRectF()));
        if (words.isEmpty() || isGarbled(words)) {
            if (!m_ocr)
                m_ocr = std::make_unique<OcrEngine>(m_languages);
            if (!m_ocr->problem().isEmpty())
                return notRead(m_ocr->problem(), result.pages);
            const QImage image = page->renderToImage(ocrDpi, ocrDpi);
            if (image.isNull())
                return notRead(QStringLiteral("Page %1 of the PDF cannot be drawn for OCR.").arg(number + 1),
                               result.pages);
            OcrPage recognized = m_ocr->recognizeWords(image, ocrDpi, goOn);
            // A recognition stopped part-way holds part of the page.
            if (!goOn())
                return {};
            words = cleaned(recognized.text);
            ++result.ocrPages;
            result.recognized.emplace(number, std::move(recognized));
        }
        pages << words;
    }
    result.read = true;
    result.text = pages.join(QStringLiteral("\n\n"));
    return result;
}

} // namespace filora
