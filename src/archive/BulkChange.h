#pragma once

#include "archive/Archive.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace filora {

// What undoes one change to many documents: the documents it changed and, for a date, the
// date each had before.
struct BulkUndo
{
    enum class Kind { TagAdded, TagRemoved, DateSet };
    Kind kind = Kind::TagAdded;
    TagId tag = 0;
    QDate date; // the date set
    QList<DocumentId> documents;
    QList<QDate> earlierDates; // for DateSet, one per document; invalid for a row without a date
    bool tagMade = false;      // for TagAdded, the change made the tag
};

// What a change to many documents did.
struct BulkChange
{
    int changed = 0;
    // Already as asked: carried the tag, lacked it, had the date.
    int unchanged = 0;
    // Left as they were because they would have kept no tag.
    QList<Document> refused;
    // Deleted by another program since they were selected.
    int gone = 0;
    // The tag added by its name (addTagNamedTo), as stored.
    Tag tag;
    BulkUndo undo;
};

// What undoing a change did.
struct BulkUndone
{
    int restored = 0;
    // Changed again by another program meanwhile, or (a tag added) kept as their only tag.
    int kept = 0;
    int gone = 0;
    // The tag the change had made was removed, as no document carries it any more.
    bool tagRemoved = false;
};

// What becomes of the PDFs of deleted documents.
enum class PdfFate : int {
    Keep,  // stays in its folder, remembered as deleted
    Trash, // moved to the desktop's trash, once the rows are gone
};

// What a deletion of documents did.
struct DeletedDocuments
{
    int deleted = 0;
    int gone = 0;
    int trashed = 0;
    // The PDFs that could not go to the trash (the volume has none) and stay where they are.
    QStringList keptWithoutTrash;
    // The PDFs another remaining document still names, left where they are.
    QStringList keptAsNamed;
};

} // namespace filora
