#pragma once

#include "store/Catalogue.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <vector>

namespace filora {

// Where a word of a text stands: a run of letters, numbers and private-use characters, with the
// diacritics SQLite's tokenizer removes (U+0300 to U+0331 as found on Latin letters).
struct WordSpan
{
    qsizetype begin = 0;
    qsizetype end = 0;
};
std::vector<WordSpan> wordSpans(const QString &text);
// The word of a text at a span, folded as textWords folds it; empty for marks alone.
QString foldedWord(const QString &text, WordSpan span);

// The words of a text as the server's text index keeps them and its queries name them, folded as
// SQLite's FTS5 tokenizer (unicode61, remove_diacritics 2) folds them: case folded ("ΟΔΟΣ" and
// "οδος" alike: a final sigma is σ), and a letter that is an ASCII letter with diacritics that letter, so
// that "Ärzte" and "ARZTE" are both "arzte"; other letters keep theirs (Ё, й, ά), and nothing is
// decomposed further ("ﬁ", "m²" and "½" stay as written). It differs from unicode61 in the letters
// whose class Unicode changed after its version 6.1, and in U+01E0/U+01E1, which unicode61 keeps.
// Words too long for the server's index are left out.
QStringList textWords(const QString &text);
// The values of sql::insertText for a document's words on the engine: its link and words, and on
// the server their folded words too, each once, as many as the server's text index takes for one
// document (about 1 MB of distinct words: a text of more holds garbage). *wordsCut, when given,
// tells whether words were left out for those limits.
QVariantList textRow(Engine engine, qint32 link, const QString &text, bool *wordsCut = nullptr);

} // namespace filora
