#pragma once

#include <QChar>
#include <QString>

#include <span>
#include <utility>
#include <vector>

namespace filora {

class Database;

// The words around the matches of words as a user types them (all must occur, the last also as
// a beginning of two or more letters; a last word of one letter is left out, or, alone, marked
// only where it stands alone) in some documents, each match between `open` and `close`, a few
// words in all: FTS5's snippet on SQLite, the same made here from the words the server keeps.
// Only documents whose text matches have one, with their links, in no order. Throws Failure when
// the engine fails.
std::vector<std::pair<qint32, QString>> markedSnippets(Database &db, std::span<const qint32> links,
                                                       const QString &words, QChar open, QChar close);

} // namespace filora
