#include "archive/TextQuery.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace filora {

QString textMatchQuery(const QString &words)
{
    QStringList quoted;
    for (const QString &word : words.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        if (std::none_of(word.cbegin(), word.cend(), [](QChar c) { return c.isLetterOrNumber(); }))
            continue;
        quoted << QLatin1Char('"') + QString(word).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
    }
    if (quoted.isEmpty())
        return {};
    quoted.last() += QLatin1Char('*');
    return quoted.join(QLatin1Char(' '));
}

} // namespace filora
