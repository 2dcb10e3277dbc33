#include "archive/TextQuery.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace filora {

namespace {

// The words as FTS5 phrases, each quoted; the last one also as a beginning when it is at least
// `shortestPrefix` characters long, and left out when it is shorter and other words remain.
QString quotedWords(const QString &words, qsizetype shortestPrefix)
{
    QStringList quoted;
    qsizetype lastLength = 0;
    for (const QString &word : words.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        if (std::none_of(word.cbegin(), word.cend(), [](QChar c) { return c.isLetterOrNumber(); }))
            continue;
        quoted << QLatin1Char('"') + QString(word).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
        lastLength = word.size();
    }
    if (quoted.isEmpty())
        return {};
    if (lastLength >= shortestPrefix)
        quoted.last() += QLatin1Char('*');
    else if (quoted.size() > 1)
        quoted.removeLast();
    return quoted.join(QLatin1Char(' '));
}

} // namespace

QString textMatchQuery(const QString &words)
{
    return quotedWords(words, 1);
}

QString textMarkQuery(const QString &words)
{
    return quotedWords(words, 2);
}

} // namespace filora
