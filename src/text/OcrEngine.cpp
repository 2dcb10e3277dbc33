#include "text/OcrEngine.h"

#include <QImage>
#include <QLocale>
#include <QTransform>

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <omp.h>

#include <memory>
#include <string>
#include <vector>

namespace filora {

namespace {

// Tesseract's messages go to its debug file, standard error by default: a command's standard
// error stream is for Filora's own messages.
void quiet(tesseract::TessBaseAPI &api)
{
    api.SetVariable("debug_file", "/dev/null");
}

// Below this mean word confidence a page may be turned: an upright page of print reads at 90 and
// more, one upside down at 40 or less.
constexpr int confidentReading = 60;

// The words Tesseract recognized, in its reading order, with their lines' baselines and heights.
QList<OcrWord> recognizedWords(tesseract::TessBaseAPI &api)
{
    QList<OcrWord> words;
    const std::unique_ptr<tesseract::ResultIterator> word(api.GetIterator());
    if (!word || word->Empty(tesseract::RIL_WORD))
        return words;
    int lineTop = 0;
    int lineBottom = 0;
    int baseX1 = 0;
    int baseY1 = 0;
    int baseX2 = 0;
    int baseY2 = 0;
    do {
        if (word->Empty(tesseract::RIL_WORD))
            continue;
        if (words.isEmpty() || word->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
            int left = 0;
            int right = 0;
            word->BoundingBox(tesseract::RIL_TEXTLINE, &left, &lineTop, &right, &lineBottom);
            if (!word->Baseline(tesseract::RIL_TEXTLINE, &baseX1, &baseY1, &baseX2, &baseY2))
                baseX1 = baseX2 = baseY1 = baseY2 = lineBottom;
        }
        const std::unique_ptr<char[]> text(word->GetUTF8Text(tesseract::RIL_WORD));
        OcrWord found;
        found.text = text ? QString::fromUtf8(text.get()).trimmed() : QString();
        if (found.text.isEmpty())
            continue;
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        word->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom);
        found.box = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
        // A sloped line's baseline where the word begins.
        found.baseline = baseX2 == baseX1 ? baseY1 : baseY1 + (baseY2 - baseY1) * (left - baseX1) / (baseX2 - baseX1);
        found.lineHeight = qMax(1, lineBottom - lineTop);
        found.confidence = qRound(word->Confidence(tesseract::RIL_WORD));
        words << found;
    } while (word->Next(tesseract::RIL_WORD));
    return words;
}

} // namespace

QStringList OcrEngine::installedLanguages()
{
    tesseract::TessBaseAPI api;
    quiet(api);
    // A name no data file has: Init then only finds the data folder, and loads nothing.
    api.Init(nullptr, "filora-none");
    std::vector<std::string> found;
    api.GetAvailableLanguagesAsVector(&found);
    QStringList languages;
    for (const std::string &language : found) {
        if (language != "osd")
            languages << QString::fromStdString(language);
    }
    languages.sort();
    return languages;
}

QStringList OcrEngine::defaultLanguages(const QStringList &installed, const QLocale &locale)
{
    QStringList languages;
    const auto add = [&](const QString &language) {
        if (!languages.contains(language))
            languages << language;
    };
    for (const QString &name : locale.uiLanguages()) {
        const QLocale::Language language = QLocale(name).language();
        if (language == QLocale::C || language == QLocale::AnyLanguage)
            continue;
        // Tesseract names a language by its three letters, mostly ISO 639-2/T ("deu"), some by
        // 639-2/B ("chi"), a script after them: "chi_sim".
        for (const QLocale::LanguageCodeType type : {QLocale::ISO639Part2T, QLocale::ISO639Part2B}) {
            const QString code = QLocale::languageToCode(language, type);
            for (const QString &data : installed) {
                if (!code.isEmpty() && (data == code || data.startsWith(code + QLatin1Char('_'))))
                    add(data);
            }
        }
    }
    add(QStringLiteral("eng"));
    return languages;
}

QString OcrEngine::packageOf(const QString &language)
{
    return QStringLiteral("tesseract-ocr-") + QString(language).replace(QLatin1Char('_'), QLatin1Char('-')).toLower();
}

QString OcrEngine::missingText(const QStringList &languages)
{
    const QStringList installed = installedLanguages();
    QStringList missing;
    for (const QString &language : languages) {
        if (!installed.contains(language))
            missing << QStringLiteral("\"%1\" (package %2)").arg(language, packageOf(language));
    }
    if (missing.isEmpty())
        return {};
    return (missing.size() == 1 ? QStringLiteral("The OCR language %1 is not installed.")
                                : QStringLiteral("The OCR languages %1 are not installed."))
        .arg(missing.join(QStringLiteral(", ")));
}

OcrEngine::OcrEngine(QStringList languages)
    : m_api(std::make_unique<tesseract::TessBaseAPI>())
{
    quiet(*m_api);
    const QStringList installed = installedLanguages();
    for (const QString &language : languages) {
        if (installed.contains(language) && !m_languages.contains(language))
            m_languages << language;
    }
    if (m_languages.isEmpty()) {
        m_problem = languages.isEmpty() ? QStringLiteral("No OCR language is chosen.") : missingText(languages);
        return;
    }
    if (m_api->Init(nullptr, m_languages.join(QLatin1Char('+')).toUtf8().constData()) != 0) {
        m_problem = QStringLiteral("Tesseract cannot load the OCR languages %1.").arg(m_languages.join(QLatin1Char('+')));
        m_languages.clear();
        return;
    }
    // Pages are laid out in columns, tables and blocks: the API's default reads one block.
    m_api->SetPageSegMode(tesseract::PSM_AUTO);
}

OcrEngine::~OcrEngine()
{
    m_api->End();
}

QString OcrEngine::recognize(const QImage &page, int dpi, const std::function<bool()> &goOn)
{
    return recognizeWords(page, dpi, goOn).text;
}

OcrPage OcrEngine::recognizeWords(const QImage &page, int dpi, const std::function<bool()> &goOn)
{
    const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
    const Reading reading = read(grey, dpi, goOn);
    OcrPage result{reading.text, page.size(), 0, reading.words};
    if (reading.text.trimmed().isEmpty() || reading.confidence >= confidentReading || (goOn && !goOn()))
        return result;
    const int turned = clockwiseTurn(grey, dpi);
    if (turned == 0)
        return result;
    const Reading upright = read(grey.transformed(QTransform().rotate(-turned)), dpi, goOn);
    if (upright.confidence <= reading.confidence)
        return result;
    result.text = upright.text;
    result.words = upright.words;
    result.turned = turned;
    return result;
}

OcrEngine::Reading OcrEngine::read(const QImage &grey, int dpi, const std::function<bool()> &goOn)
{
    // One thread, the caller's: the reading runs in the background beside the windows and other
    // programs' readings, where Tesseract's parallel parts would take every core, spinning. Its
    // loops name their own number of threads, so no level of parallel regions is made active (in
    // libgomp for the whole process, which runs OpenMP only through Tesseract).
    omp_set_max_active_levels(0);
    m_api->SetImage(grey.constBits(), grey.width(), grey.height(), 1, static_cast<int>(grey.bytesPerLine()));
    m_api->SetSourceResolution(dpi);
    // A page takes a second or more: closing the archive or pausing need not wait for its end.
    tesseract::ETEXT_DESC monitor;
    if (goOn) {
        monitor.cancel = [](void *asked, int) { return !(*static_cast<const std::function<bool()> *>(asked))(); };
        monitor.cancel_this = const_cast<std::function<bool()> *>(&goOn);
    }
    m_api->Recognize(&monitor);
    const std::unique_ptr<char[]> text(m_api->GetUTF8Text());
    Reading reading{text ? QString::fromUtf8(text.get()) : QString(), recognizedWords(*m_api), m_api->MeanTextConf()};
    m_api->Clear();
    return reading;
}

int OcrEngine::clockwiseTurn(const QImage &grey, int dpi)
{
    if (!m_orientationTried) {
        m_orientationTried = true;
        auto orientation = std::make_unique<tesseract::TessBaseAPI>();
        quiet(*orientation);
        if (orientation->Init(nullptr, "osd") == 0) {
            orientation->SetPageSegMode(tesseract::PSM_OSD_ONLY);
            m_orientation = std::move(orientation);
        }
    }
    if (!m_orientation)
        return 0;
    m_orientation->SetImage(grey.constBits(), grey.width(), grey.height(), 1, static_cast<int>(grey.bytesPerLine()));
    m_orientation->SetSourceResolution(dpi);
    int degrees = 0;
    float confidence = 0;
    const char *script = nullptr;
    float scriptConfidence = 0;
    const bool detected = m_orientation->DetectOrientationScript(&degrees, &confidence, &script, &scriptConfidence);
    m_orientation->Clear();
    return detected ? degrees : 0;
}

} // namespace filora
