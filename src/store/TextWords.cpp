#include "store/TextWords.h"

#include <QSet>

namespace filora {

namespace {

// The server keeps a word of at most this many bytes, and the distinct words of one document in
// at most this many (a tsvector's own limit, 1 MiB, less room for what it keeps with them).
constexpr qsizetype longestWordBytes = 2047;
constexpr qsizetype mostWordsBytes = 1000000;

bool isMark(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
        || category == QChar::Mark_Enclosing;
}

// The code point at a place, and how many UTF-16 units it takes.
std::pair<char32_t, qsizetype> codePointAt(const QString &text, qsizetype i)
{
    if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return {QChar::surrogateToUcs4(text.at(i), text.at(i + 1)), 2};
    return {text.at(i).unicode(), 1};
}

} // namespace

std::vector<WordSpan> wordSpans(const QString &text)
{
    std::vector<WordSpan> spans;
    qsizetype begin = -1;
    for (qsizetype i = 0; i < text.size();) {
        const auto [c, width] = codePointAt(text, i);
        const bool inWord = QChar::isLetterOrNumber(c) || (begin >= 0 && isMark(c));
        if (inWord && begin < 0) {
            begin = i;
        } else if (!inWord && begin >= 0) {
            spans.push_back({begin, i});
            begin = -1;
        }
        i += width;
    }
    if (begin >= 0)
        spans.push_back({begin, text.size()});
    return spans;
}

QStringList textWords(const QString &text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QStringList words;
    for (const WordSpan &span : wordSpans(decomposed)) {
        QString word;
        for (qsizetype i = span.begin; i < span.end;) {
            const auto [c, width] = codePointAt(decomposed, i);
            if (!isMark(c))
                word.append(QStringView(QChar::fromUcs4(QChar::toLower(c))));
            i += width;
        }
        if (word.toUtf8().size() <= longestWordBytes)
            words << word;
    }
    return words;
}

QVariantList textRow(Engine engine, qint32 link, const QString &text)
{
    if (engine == Engine::SQLite)
        return {link, text};
    // Each word once; past the server's limit (a text layer of garbage) the rest is not found there.
    QSet<QString> seen;
    QStringList kept;
    qsizetype bytes = 0;
    for (const QString &word : textWords(text)) {
        if (seen.contains(word))
            continue;
        bytes += word.toUtf8().size();
        if (bytes > mostWordsBytes)
            break;
        seen.insert(word);
        kept << word;
    }
    return {link, text, kept.join(QLatin1Char(' '))};
}

} // namespace filora
