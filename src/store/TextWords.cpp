#include "store/TextWords.h"

#include <QSet>

#include <algorithm>
#include <cstdint>

namespace filora {

namespace {

// The server keeps a word of at most this many bytes, and the distinct words of one document in
// at most this many (a tsvector's own limit, 1 MiB, less room for what it keeps with them).
constexpr qsizetype longestWordBytes = 2047;
constexpr qsizetype mostWordsBytes = 1000000;

// The combining marks that SQLite's unicode61 tokenizer removes with the diacritics (those found
// on Latin letters, U+0300 to U+0331): within a word, part of it. Other marks part words.
bool isRemovedDiacritic(char32_t c)
{
    constexpr std::uint32_t first32 = 0x08029FDF;
    constexpr std::uint32_t next18 = 0x000361F8;
    if (c < 0x300 || c > 0x331)
        return false;
    return c < 0x320 ? (first32 >> (c - 0x300)) & 1 : (next18 >> (c - 0x320)) & 1;
}

// A character of a word, as unicode61 takes them: letters, digits and other numbers, private use.
bool isWordCharacter(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
    case QChar::Other_PrivateUse:
        return true;
    default:
        return isRemovedDiacritic(c);
    }
}

// A character as unicode61 keeps it: case folded, and a letter that is an ASCII letter with those
// diacritics only (canonically) that letter; the diacritics themselves dropped (0). "İ", which
// case folding keeps, unicode61 makes "i".
char32_t foldedCharacter(char32_t c)
{
    if (isRemovedDiacritic(c))
        return 0;
    const char32_t folded = c == 0x130 ? U'i' : QChar::toCaseFolded(c);
    if (folded < 0x80)
        return folded;
    const QString decomposed = QStringView(QChar::fromUcs4(folded)).toString().normalized(QString::NormalizationForm_D);
    const bool latinWithDiacritics = decomposed.size() > 1 && decomposed.front().unicode() < 0x80
        && std::all_of(decomposed.cbegin() + 1, decomposed.cend(),
                       [](QChar mark) { return isRemovedDiacritic(mark.unicode()); });
    return latinWithDiacritics ? char32_t(decomposed.front().unicode()) : folded;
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
        const bool inWord = isWordCharacter(c);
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

QString foldedWord(const QString &text, WordSpan span)
{
    QString word;
    word.reserve(span.end - span.begin);
    for (qsizetype i = span.begin; i < span.end;) {
        const auto [c, width] = codePointAt(text, i);
        if (const char32_t folded = foldedCharacter(c))
            word.append(QStringView(QChar::fromUcs4(folded)));
        i += width;
    }
    return word;
}

QStringList textWords(const QString &text)
{
    QStringList words;
    for (const WordSpan &span : wordSpans(text)) {
        const QString word = foldedWord(text, span);
        if (!word.isEmpty() && word.toUtf8().size() <= longestWordBytes)
            words << word;
    }
    return words;
}

QVariantList textRow(Engine engine, qint32 link, const QString &text, bool *wordsCut)
{
    if (wordsCut)
        *wordsCut = false;
    if (engine == Engine::SQLite)
        return {link, text};
    // Each word once; past the server's limit (a text layer of garbage) the rest is not found there.
    QSet<QString> seen;
    QStringList kept;
    qsizetype bytes = 0;
    bool cut = false;
    for (const WordSpan &span : wordSpans(text)) {
        const QString word = foldedWord(text, span);
        if (word.isEmpty() || seen.contains(word))
            continue;
        const qsizetype size = word.toUtf8().size();
        if (size > longestWordBytes) {
            cut = true;
            continue;
        }
        bytes += size;
        if (bytes > mostWordsBytes) {
            cut = true;
            break;
        }
        seen.insert(word);
        kept << word;
    }
    if (wordsCut)
        *wordsCut = cut;
    return {link, text, kept.join(QLatin1Char(' '))};
}

} // namespace filora
