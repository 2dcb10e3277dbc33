/*
 * Turns typed words into a query for the engine's text index. queryWords chooses the words and
 * whether the last is a beginning, and textIndexQuery writes them in FTS5 or tsquery form;
 * textMatchQuery does both.
 */
#include "store/TextQuery.h"

#include "store/TextWords.h"

#include <QRegularExpression>

#include <algorithm>

namespace filora {

namespace {

// FTS5 phrases, each quoted.
QString ftsQuery(const QueryWords &asked)
{
    QStringList quoted;
    for (const QString &word : asked.words)
        quoted << QLatin1Char('"') + QString(word).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
    // The star stands outside the quotes, where FTS5 reads it as the prefix mark: tax rep becomes
    // "tax" "rep"*.
    if (asked.lastIsPrefix && !quoted.isEmpty())
        quoted.last() += QLatin1Char('*');
    return quoted.join(QLatin1Char(' '));
}

// A tsquery of the folded words, each quoted, all to occur.
QString serverQuery(const QueryWords &asked)
{
    QStringList terms;
    for (const QString &word : asked.words) {
        for (const QString &folded : textWords(word))
            terms << QLatin1Char('\'')
                    + QString(folded).replace(QLatin1Char('\\'), QLatin1String("\\\\"))
                          .replace(QLatin1Char('\''), QLatin1String("''"))
                    + QLatin1Char('\'');
    }
    // A typed word may fold into several terms; only the last term becomes a beginning.
    if (asked.lastIsPrefix && !terms.isEmpty())
        terms.last() += QLatin1String(":*");
    return terms.join(QLatin1String(" & "));
}

} // namespace

QueryWords queryWords(const QString &words, qsizetype shortestPrefix)
{
    QueryWords asked;
    qsizetype lastLength = 0;
    for (const QString &word : words.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        // A word of punctuation alone, such as a lone dash, is skipped.
        if (std::none_of(word.cbegin(), word.cend(), [](QChar c) { return c.isLetterOrNumber(); }))
            continue;
        asked.words << word;
        lastLength = word.size();
    }
    if (asked.words.isEmpty())
        return asked;
    // With a shortest prefix of 2, "tax r" asks for "tax" as a whole word, while "r" alone is kept
    // as a whole word.
    if (lastLength >= shortestPrefix)
        asked.lastIsPrefix = true;
    else if (asked.words.size() > 1)
        asked.words.removeLast();
    return asked;
}

QString textIndexQuery(Engine engine, const QueryWords &asked)
{
    return engine == Engine::SQLite ? ftsQuery(asked) : serverQuery(asked);
}

QString textMatchQuery(Engine engine, const QString &words)
{
    return textIndexQuery(engine, queryWords(words, 1));
}

} // namespace filora
