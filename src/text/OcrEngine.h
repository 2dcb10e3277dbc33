#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QImage;
class QLocale;

namespace tesseract {
class TessBaseAPI;
}

namespace filora {

// A word as OCR found it, in the pixels of the page image it was read from (see OcrPage::turned).
struct OcrWord
{
    QString text;
    QRect box;
    // The line's baseline below the word's left edge, and the line's height: the words of a line
    // share them.
    int baseline = 0;
    int lineHeight = 0;
    int confidence = 0; // 0 to 100
};

// What OCR read on a page image.
struct OcrPage
{
    QString text; // as recognize() gives it
    QSize imageSize; // of the page image given
    // 0, or 90, 180, 270 when the page lay turned that far clockwise and was read turned back:
    // the words' boxes are then in the pixels of the image turned back.
    int turned = 0;
    QList<OcrWord> words; // in reading order
};

// Tesseract's recognition of page images, in the languages asked for. Holds one recognizer: use
// each engine on one thread only, and keep it for many pages (loading a language costs more than
// a page). It recognizes on the calling thread alone.
class OcrEngine
{
public:
    // The languages whose data Tesseract finds ("deu", "eng", …), sorted; "osd" (orientation only)
    // left out. Empty when none is installed.
    static QStringList installedLanguages();
    // The languages to read in when none are chosen: those of `installed` that match the locale's
    // languages (QLocale::uiLanguages()), then English.
    static QStringList defaultLanguages(const QStringList &installed, const QLocale &locale);
    // The Debian package holding a language's data.
    static QString packageOf(const QString &language);
    // The sentence naming languages that are not installed, with their packages; empty when all are.
    static QString missingText(const QStringList &languages);

    // Uses `languages` (Tesseract's names) as far as they are installed.
    explicit OcrEngine(QStringList languages);
    ~OcrEngine();
    OcrEngine(const OcrEngine &) = delete;
    OcrEngine &operator=(const OcrEngine &) = delete;

    // The languages it recognizes: those asked for that are installed.
    const QStringList &languages() const { return m_languages; }
    // Why it recognizes nothing (no language of those asked for is installed); empty when ready.
    const QString &problem() const { return m_problem; }

    // The words of a page image of `dpi` dots per inch, in reading order, lines ending in "\n";
    // empty for a page without text. A page read with little confidence is turned as Tesseract's
    // orientation detection says (with its "osd" data installed) and read again, and the better
    // reading kept: a page scanned upside down or sideways. Needs a ready engine. `goOn`, when
    // given, is asked as the recognition proceeds; when it says no, the recognition stops and
    // gives what it has.
    QString recognize(const QImage &page, int dpi, const std::function<bool()> &goOn = {});
    // The same reading with each word and its box.
    OcrPage recognizeWords(const QImage &page, int dpi, const std::function<bool()> &goOn = {});

private:
    struct Reading
    {
        QString text;
        QList<OcrWord> words;
        int confidence = 0; // Tesseract's mean word confidence, 0 to 100
    };
    Reading read(const QImage &grey, int dpi, const std::function<bool()> &goOn);
    // How far the page is turned clockwise: 0, 90, 180 or 270; 0 when not known.
    int clockwiseTurn(const QImage &grey, int dpi);

    std::unique_ptr<tesseract::TessBaseAPI> m_api;
    // Made when a page first needs it; none when the "osd" data is missing.
    std::unique_ptr<tesseract::TessBaseAPI> m_orientation;
    bool m_orientationTried = false;
    QStringList m_languages;
    QString m_problem;
};

} // namespace filora
