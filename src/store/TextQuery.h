#pragma once

#include "store/Catalogue.h"

#include <QString>
#include <QStringList>

namespace filora {

// The words a user typed that a text query asks for: those holding a letter or digit, the last
// one also as the beginning of a longer word when `lastIsPrefix`.
struct QueryWords
{
    QStringList words;
    bool lastIsPrefix = false;
};
// The last word is a beginning when it is at least `shortestPrefix` characters long, and is left
// out when it is shorter and other words remain.
QueryWords queryWords(const QString &words, qsizetype shortestPrefix);

// The query of the engine's text index for those words (the value that sql::linksMatchingText
// and its kin take): every word must occur, the last one also as a beginning when asked. Every
// character stands for itself: on SQLite each word is quoted, so that FTS5's own syntax (", *, -,
// :, ^, parentheses, NEAR, AND, OR, NOT) is searched for as plain text; on the server each word
// becomes its folded words (textWords), the characters between them dropped as they are from the
// text. Empty when no word is left.
QString textIndexQuery(Engine engine, const QueryWords &asked);
// The same for words as a user types them: every word must occur, the last one also as the
// beginning of a longer word.
QString textMatchQuery(Engine engine, const QString &words);

} // namespace filora
