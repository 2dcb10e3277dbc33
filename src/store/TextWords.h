#pragma once

#include "store/Catalogue.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <vector>

namespace filora {

// Where a word of a text stands: a run of letters and digits, with the marks on them.
struct WordSpan
{
    qsizetype begin = 0;
    qsizetype end = 0;
};
std::vector<WordSpan> wordSpans(const QString &text);

// The words of a text as the server's text index keeps them and its queries name them, as SQLite's
// FTS5 tokenizer (unicode61, diacritics removed) makes them: split wherever a character is
// neither a letter nor a digit, in lower case, compatibility forms decomposed and diacritics
// dropped, so that "Ärzte" and "ARZTE" are both "arzte". Words too long for the server's index
// are left out.
QStringList textWords(const QString &text);
// The values of sql::insertText for a document's words on the engine: its link and words, and on
// the server their folded words too, each once, as many as the server's text index takes for one
// document (about 1 MB of distinct words: a text of more holds garbage).
QVariantList textRow(Engine engine, qint32 link, const QString &text);

} // namespace filora
