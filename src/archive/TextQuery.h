#pragma once

#include <QString>

namespace filora {

// The FTS5 query for words as a user types them: every word must occur, the last one also as the
// beginning of a longer word. Every character stands for itself: each word is quoted, so FTS5's
// own syntax (", *, -, :, ^, parentheses, NEAR, AND, OR, NOT) is searched for as plain text. A
// word without a letter or digit holds nothing the index keeps and is left out; empty when no
// word is left.
QString textMatchQuery(const QString &words);
// The same for marking the words in a snippet, but a last word of one letter or digit is left
// out, or, alone, marked only where it stands alone: the index keeps no beginnings of one letter,
// and each document's snippet would read all of the index for it.
QString textMarkQuery(const QString &words);

} // namespace filora
