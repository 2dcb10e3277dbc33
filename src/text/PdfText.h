#pragma once

#include "text/OcrEngine.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

namespace filora {

// What reading a PDF's text gave.
struct PdfTextResult
{
    // False when the text could not be taken, for `reason`; a page without words still reads.
    bool read = false;
    QString text; // the pages' words, pages apart by an empty line
    QString reason;
    int pages = 0;
    int ocrPages = 0; // pages read by OCR; the others from their text layer
    // The pages read by OCR, by number from 0, with their words' boxes in the pixels of the page
    // drawn at PdfTextReader::ocrDpi (the page's crop box, turned as its /Rotate says).
    std::map<int, OcrPage> recognized;
};

// Takes the words of a PDF: a page's own text layer where it has one, OCR of the page rendered
// at ocrDpi where not. One reader per thread: it holds its Poppler documents and its OCR engine
// (made when a page first needs it) to itself.
class PdfTextReader
{
public:
    static constexpr int ocrDpi = 300;

    // OCR in `languages` (Tesseract's names, "deu", "eng").
    explicit PdfTextReader(QStringList languages);
    ~PdfTextReader();
    PdfTextReader(const PdfTextReader &) = delete;
    PdfTextReader &operator=(const PdfTextReader &) = delete;

    // For the pages read from now on.
    void setLanguages(const QStringList &languages);

    // Reads the PDF at `path`. `goOn` is asked before each page and while OCR reads one; when it
    // says no, the reading stops and gives nothing (read false, no reason).
    PdfTextResult read(const QString &path, const std::function<bool()> &goOn);

private:
    QStringList m_languages;
    std::unique_ptr<OcrEngine> m_ocr;
};

} // namespace filora
