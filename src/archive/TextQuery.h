#pragma once

#include <QString>

namespace filora {

// The FTS5 query for words as a user types them: every word must occur, the last one also as the
// beginning of a longer word. Every character stands for itself: each word is quoted, so FTS5's
// own syntax (", *, -, :, ^, parentheses, NEAR, AND, OR, NOT) is searched for as plain text. A
// word without a letter or digit holds nothing the index keeps and is left out; empty when no
// word is left.
QString textMatchQuery(const QString &words);

} // namespace filora
