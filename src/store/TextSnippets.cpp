#include "store/TextSnippets.h"

#include "store/Catalogue.h"
#include "store/Database.h"
#include "store/TextQuery.h"
#include "store/TextWords.h"

#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace filora {

namespace {

// The most words a snippet holds, as FTS5's snippet is asked for.
constexpr qsizetype snippetWords = 12;
// How much of each text is fetched first: a few pages' worth.
constexpr int beginningCharacters = 16384;
const QString ellipsis = QStringLiteral("...");

// A word of a text where it stands, and which of the asked terms it matches (-1: none).
struct TextToken
{
    WordSpan span;
    int term = -1;
};

// Whether a word begins a sentence: the first, or one after a full stop and a blank.
bool isSentenceStart(const QString &text, const std::vector<TextToken> &tokens, qsizetype i)
{
    if (i == 0)
        return true;
    const QString between = text.sliced(tokens[i - 1].span.end, tokens[i].span.begin - tokens[i - 1].span.end);
    return !between.isEmpty() && between.back().isSpace() && between.trimmed().endsWith(QLatin1Char('.'));
}

// The snippet of a text for the folded terms, the last one a beginning when `lastIsPrefix`;
// empty when the text lacks one of them. Of the beginning of a longer text (`whole` false), its
// last word perhaps cut, the snippet when the whole text would give the same, or none.
std::optional<QString> snippetOf(const QString &text, bool whole, const QStringList &terms, bool lastIsPrefix,
                                 QChar open, QChar close)
{
    std::vector<TextToken> tokens;
    for (const WordSpan &span : wordSpans(text))
        tokens.push_back({span});
    if (!whole && !tokens.empty())
        tokens.pop_back();
    std::vector<bool> found(static_cast<std::size_t>(terms.size()), false);
    for (TextToken &token : tokens) {
        const QString folded = foldedWord(text, token.span);
        for (int i = 0; i < terms.size() && token.term < 0; ++i) {
            const bool prefix = lastIsPrefix && i == terms.size() - 1;
            if (prefix ? folded.startsWith(terms.at(i)) : folded == terms.at(i))
                token.term = i;
        }
        if (token.term >= 0)
            found[static_cast<std::size_t>(token.term)] = true;
    }
    if (std::find(found.begin(), found.end(), false) != found.end())
        return whole ? std::optional<QString>(QString()) : std::nullopt;
    // The span of words holding the most of the terms, the first of them; then, as FTS5 does, from
    // the beginning of the sentence of its first match where all its matches still fit, or else
    // centred on them.
    const auto count = static_cast<qsizetype>(tokens.size());
    const qsizetype window = std::min(snippetWords, count);
    qsizetype best = 0;
    qsizetype bestTerms = -1;
    for (qsizetype start = 0; start + window <= count; ++start) {
        std::vector<bool> inside(static_cast<std::size_t>(terms.size()), false);
        for (qsizetype i = start; i < start + window; ++i) {
            if (tokens[i].term >= 0)
                inside[static_cast<std::size_t>(tokens[i].term)] = true;
        }
        const auto held = static_cast<qsizetype>(std::count(inside.begin(), inside.end(), true));
        if (held > bestTerms) {
            bestTerms = held;
            best = start;
        }
    }
    qsizetype first = best;
    qsizetype last = best + window - 1;
    while (tokens[first].term < 0)
        ++first;
    while (tokens[last].term < 0)
        --last;
    qsizetype start = first - (window - (last - first + 1)) / 2;
    for (qsizetype i = first; i >= 0 && i + window > last; --i) {
        if (isSentenceStart(text, tokens, i)) {
            start = i;
            break;
        }
    }
    // The first span holding every term, and what it shows, lie within the beginning when another
    // word follows them there.
    if (!whole && (bestTerms < terms.size() || start + window >= count))
        return std::nullopt;
    start = std::clamp(start, qsizetype(0), count - window);
    const qsizetype end = start + window;
    QString snippet = start > 0 ? ellipsis : text.first(tokens[0].span.begin);
    for (qsizetype i = start; i < end; ++i) {
        const TextToken &token = tokens[i];
        if (i > start)
            snippet += text.sliced(tokens[i - 1].span.end, token.span.begin - tokens[i - 1].span.end);
        const QString word = text.sliced(token.span.begin, token.span.end - token.span.begin);
        snippet += token.term >= 0 ? open + word + close : word;
    }
    snippet += end < count ? ellipsis : text.sliced(tokens[end - 1].span.end);
    return snippet;
}

} // namespace

std::vector<std::pair<qint32, QString>> markedSnippets(Database &db, std::span<const qint32> links,
                                                       const QString &words, QChar open, QChar close)
{
    std::vector<std::pair<qint32, QString>> found;
    const QueryWords asked = queryWords(words, 2);
    const QString match = textIndexQuery(db.engine(), asked);
    if (links.empty() || match.isEmpty())
        return found;
    QStringList numbers;
    for (const qint32 link : links)
        numbers << QString::number(link);
    if (db.engine() == Engine::SQLite) {
        const auto [lowest, highest] = std::minmax_element(links.begin(), links.end());
        QSqlQuery snippets = db.prepare(sql::textSnippets,
                                        {QString(open), QString(close), match, *lowest, *highest,
                                         QLatin1Char('[') + numbers.join(QLatin1Char(',')) + QLatin1Char(']')});
        while (snippets.next())
            found.emplace_back(snippets.value(0).toInt(), snippets.value(1).toString());
        return found;
    }
    QStringList terms;
    for (const QString &word : asked.words)
        terms << textWords(word);
    // The beginning of each text first, which in most holds the snippet; the whole only of those
    // whose snippet lies further on.
    QStringList further;
    const auto snippetsOf = [&](const Statement &statement, const QVariantList &values) {
        QSqlQuery bodies = db.prepare(statement, values);
        while (bodies.next()) {
            const std::optional<QString> snippet =
                snippetOf(bodies.value(1).toString(), bodies.value(2).toBool(), terms, asked.lastIsPrefix, open, close);
            if (!snippet)
                further << bodies.value(0).toString();
            else if (!snippet->isEmpty())
                found.emplace_back(bodies.value(0).toInt(), *snippet);
        }
    };
    const auto array = [](const QStringList &of) {
        return QLatin1Char('{') + of.join(QLatin1Char(',')) + QLatin1Char('}');
    };
    snippetsOf(sql::textBeginnings, {beginningCharacters, beginningCharacters, array(numbers)});
    if (!further.isEmpty())
        snippetsOf(sql::textBodies, {array(further)});
    return found;
}

} // namespace filora
