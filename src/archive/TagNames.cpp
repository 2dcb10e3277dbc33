/*
 * Keeps tag names unique under their folded form. assignFoldedNames lists the tags first, then
 * folds each name, looks for a tag already holding it, and merges the newer of the two into the
 * older before the fold is stored.
 */
#include "archive/TagNames.h"

#include "store/Catalogue.h"
#include "store/Database.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

#include <vector>

namespace filora {

namespace {

struct StoredTag
{
    qint32 link = 0;
    QString description;
    QVariant fold;
};

std::vector<StoredTag> tagsOf(Database &db, const Statement &statement)
{
    // The rows are copied out before the caller changes or deletes any tag, so no open query runs
    // over rows being written.
    std::vector<StoredTag> tags;
    QSqlQuery query = db.prepare(statement, {});
    const bool withFold = query.record().count() > 2;
    while (query.next())
        tags.push_back(
            StoredTag{query.value(0).toInt(), query.value(1).toString(), withFold ? query.value(2) : QVariant()});
    return tags;
}

} // namespace

void mergeTagInto(Database &db, qint32 kept, qint32 merged)
{
    db.execute(sql::moveTaggedToTag, {kept, merged, kept});
    db.execute(sql::deleteTaggedOfTag, {merged});
    db.execute(sql::deleteTag, {merged});
}

QString foldedName(const QString &name)
{
    return name.normalized(QString::NormalizationForm_D).toCaseFolded().normalized(QString::NormalizationForm_C);
}

void assignFoldedNames(Database &db, FoldScope scope)
{
    // Tags in record-number order, so the first of a name is its oldest.
    QHash<QString, qint32> holders;
    const bool every = scope == FoldScope::Every;
    for (const StoredTag &tag : tagsOf(db, every ? sql::everyTagWithFold : sql::tagsWithoutFold)) {
        const QString fold = foldedName(tag.description);
        qint32 holder = holders.value(fold);
        // In a Missing pass the holder may be a tag that already has its fold and so is not in the
        // list; the database is asked for it.
        if (holder == 0 && !every) {
            QSqlQuery query = db.prepare(sql::tagOfFold, {fold});
            if (query.next())
                holder = query.value(0).toInt();
        }
        if (holder != 0 && holder < tag.link) {
            mergeTagInto(db, holder, tag.link);
            continue;
        }
        // The holder is the newer one here: with tag 7 in hand and holder 9, 9 goes into 7, and 7
        // takes over the fold below.
        if (holder != 0)
            mergeTagInto(db, tag.link, holder);
        holders.insert(fold, tag.link);
        if (tag.fold.isNull() || tag.fold.toString() != fold)
            db.execute(sql::setTagFold, {fold, tag.link});
    }
}

} // namespace filora
