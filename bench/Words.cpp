/*
 * Makes repeatable filler text: a draw picks a rank, the rank is spelled as a made-up word, and
 * such words are mixed with a fixed list of ordinary ones. Randomness comes only from the caller's
 * generator, so the same seed gives the same text as long as the number and order of draws stay
 * unchanged.
 */
#include "Words.h"

#include <algorithm>
#include <array>

namespace filora::bench {

ZipfDraw::ZipfDraw(int count)
{
    // Running sums of 1/rank, divided by their total, rise to exactly 1. For count 2 the sums 1
    // and 1.5 become 0.667 and 1.
    double sum = 0;
    for (int rank = 1; rank <= count; ++rank) {
        sum += 1.0 / rank;
        m_cumulative.push_back(sum);
    }
    for (double &c : m_cumulative)
        c /= sum;
}

int ZipfDraw::operator()(std::mt19937_64 &random) const
{
    // The top 53 bits as a fraction, the same on every platform.
    const double u = static_cast<double>(random() >> 11) * 0x1.0p-53;
    // The first entry not below u gives the rank: with count 2, u = 0.5 gives rank 1 and u = 0.7
    // gives rank 2.
    const auto at = std::lower_bound(m_cumulative.begin(), m_cumulative.end(), u);
    return static_cast<int>(std::min<std::ptrdiff_t>(at - m_cumulative.begin(), std::ssize(m_cumulative) - 1)) + 1;
}

const QStringList &ordinaryWords()
{
    // Texts pick from this list by index, so adding, removing or reordering words changes the text
    // a seed gives.
    static const QStringList words{
        QStringLiteral("the"),       QStringLiteral("invoice"), QStringLiteral("payment"),  QStringLiteral("of"),
        QStringLiteral("your"),      QStringLiteral("account"), QStringLiteral("we"),       QStringLiteral("received"),
        QStringLiteral("contract"),  QStringLiteral("and"),     QStringLiteral("a"),        QStringLiteral("period"),
        QStringLiteral("insurance"), QStringLiteral("to"),      QStringLiteral("notice"),   QStringLiteral("amount"),
        QStringLiteral("please"),    QStringLiteral("in"),      QStringLiteral("December"), QStringLiteral("reference"),
        QStringLiteral("confirm"),   QStringLiteral("with"),    QStringLiteral("is"),       QStringLiteral("annual"),
        QStringLiteral("statement"), QStringLiteral("for"),     QStringLiteral("customer"), QStringLiteral("tax"),
        QStringLiteral("2026"),      QStringLiteral("number"),  QStringLiteral("due"),      QStringLiteral("delivery")};
    return words;
}

QString inventedWord(int rank)
{
    // 30 syllables of a consonant and a vowel: three of them name 27,000 words, each once.
    static constexpr std::array<char, 6> consonants{'b', 'd', 'k', 'm', 'r', 't'};
    static constexpr std::array<char, 5> vowels{'a', 'e', 'i', 'o', 'u'};
    QString word;
    // The rank, less one, is read as three base-30 digits, lowest first: rank 1 gives "bababa",
    // rank 32 (31 = 1 + 1 x 30) gives "bebeba". Ranks start at 1, as a negative remainder would
    // index outside the arrays; from 27,001 the words repeat.
    int rest = rank - 1;
    for (int i = 0; i < 3; ++i) {
        const int syllable = rest % 30;
        rest /= 30;
        word += QLatin1Char(consonants[static_cast<std::size_t>(syllable / 5)]);
        word += QLatin1Char(vowels[static_cast<std::size_t>(syllable % 5)]);
    }
    return word;
}

QString documentText(std::mt19937_64 &random, const ZipfDraw &invented, int count)
{
    const QStringList &ordinary = ordinaryWords();
    QString text;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += QLatin1Char(' ');
        // Seven words in ten are ordinary ones.
        if (random() % 10 < 7)
            text += ordinary.at(static_cast<qsizetype>(random() % static_cast<quint64>(ordinary.size())));
        else
            text += inventedWord(invented(random));
    }
    return text;
}

} // namespace filora::bench
