#pragma once

#include <QString>
#include <QStringList>

#include <random>
#include <vector>

namespace filora::bench {

// Draws ranks 1..count with a Zipf-like popularity: rank r is chosen in proportion to 1/r, so a
// few are drawn most of the time and most of them seldom.
class ZipfDraw
{
public:
    explicit ZipfDraw(int count);
    int operator()(std::mt19937_64 &random) const;

private:
    std::vector<double> m_cumulative;
};

// The ordinary words of a business letter, as the typed text page prints them.
const QStringList &ordinaryWords();

// Words of no language for the long tail of a document's text: each rank its own word of three
// syllables, the same on every run.
constexpr int inventedWords = 20000;
QString inventedWord(int rank);

// A document's text of `count` words: mostly ordinary words, drawn evenly, the rest invented ones
// drawn by their popularity (rank 1 the most common, rank inventedWords found in a few dozen
// documents of 100,000).
QString documentText(std::mt19937_64 &random, const ZipfDraw &invented, int count);

} // namespace filora::bench
