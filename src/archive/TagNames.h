#pragma once

#include <QList>
#include <QString>

namespace filora {

class Database;

// The key under which a tag name is unique: its Unicode case folding, of the decomposed name and
// composed again, so that an "Ä" typed either way is one letter. "Ärzte" and "ärzte" share it.
QString foldedName(const QString &name);

// Which tags get their folded name.
enum class FoldScope {
    Missing, // the rows another program inserted without one
    Every, // all rows, for a database whose folded names are not known to be unique
};

// Gives tags their folded name inside the caller's write transaction. A name another tag holds
// already merges the two into the older one (the lower record number): the newer one's documents
// carry the older instead, each once, and the newer tag goes.
void assignFoldedNames(Database &db, FoldScope scope);

// Inside the caller's write transaction: the documents carrying `merged` carry `kept` instead,
// each once (one that carried both keeps its one link to `kept`), and `merged` goes.
void mergeTagInto(Database &db, qint32 kept, qint32 merged);

} // namespace filora
