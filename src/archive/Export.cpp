/*
 * Exports documents either as separate PDFs with an index or as one merged PDF. exportItems() does
 * the reading from the archive and turns links into self-contained items; both export functions
 * then work from those items alone, so they need no database. The target is settled beforehand by
 * exportFolderRefused(), exportFolderState() and mergedTarget(), since the export functions do not
 * repeat those checks. An unusable PDF becomes a sentence in the report's skipped list, while a
 * stop or a write error ends the export with a Problem.
 */
#include "archive/Export.h"

#include "archive/BackupFiles.h"
#include "archive/ExportIndex.h"
#include "archive/ExportNames.h"
#include "core/StagedFile.h"
#include "pdf/PdfMerge.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace filora {

namespace {

// A count of 0 or more in `n` fills %n and picks the plural form; the default -1 leaves the text
// without a count.
QString translated(const char *text, int n = -1)
{
    return QCoreApplication::translate("filora::Export", text, nullptr, n);
}

QString isoDate(const Document &document)
{
    return document.date.isValid() ? document.date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString missingPdf(const ExportItem &item)
{
    // The id is filled in first, then description and name together in one pass, so a "%3" typed
    // in a description is not replaced by the stored name.
    return translated("Document %1 (\"%2\") was not exported: its PDF %3 cannot be used.")
        .arg(item.document.id)
        .arg(item.document.description, item.storedName);
}

QString bookmarkTitle(const Document &document)
{
    // Date and description are each left out when absent, and the id stands in only when both are,
    // so a bookmark never has an empty title. simplified() also turns line breaks in a description
    // into single spaces.
    QStringList parts;
    if (document.date.isValid())
        parts << isoDate(document);
    if (const QString description = document.description.simplified(); !description.isEmpty())
        parts << description;
    if (parts.isEmpty())
        return translated("Document %1").arg(document.id);
    return parts.join(QLatin1Char(' '));
}

Problem stopped(int exported)
{
    return Problem{Problem::Kind::Stopped,
                   translated("The export was stopped after %n document(s).", exported)};
}

} // namespace

std::vector<ExportItem> exportItems(Archive &archive, const QList<DocumentId> &links)
{
    QHash<TagId, QString> tagNames;
    for (const Tag &tag : archive.tags())
        tagNames.insert(tag.id, tag.name);
    std::vector<ExportItem> items;
    QSet<DocumentId> seen;
    for (const DocumentId link : links) {
        // A repeated link is dropped at its first repeat, so the links 7, 3, 7 give the items 7,
        // 3.
        if (seen.contains(link))
            continue;
        seen.insert(link);
        const std::optional<Document> document = archive.document(link);
        if (!document)
            continue;
        ExportItem item{*document, {}, {}, {}};
        for (const TagId tag : archive.tagsOf(link))
            item.tags << tagNames.value(tag);
        // A path that is refused or leads to no file leaves storedPdf empty instead of dropping
        // the item; the export functions read that as "skip and name it". storedName is therefore
        // built from the record, whether or not the file exists.
        const Outcome<QString> pdf = archive.pdfPath(*document);
        if (pdf && QFileInfo(*pdf).isFile())
            item.storedPdf = *pdf;
        item.storedName = QLatin1String(Archive::pdfFolderName) + QLatin1Char('/') + document->folder + QLatin1Char('/')
            + document->fileName;
        items.push_back(std::move(item));
    }
    return items;
}

std::optional<Problem> exportFolderRefused(const QString &dataFolder, const QString &folder)
{
    if (!liesIn(resolvedFolder(folder), resolvedFolder(dataFolder)))
        return std::nullopt;
    return Problem{Problem::Kind::OutsideArchive,
                   translated("The folder %1 lies inside the data folder %2: export into a folder outside the archive.")
                       .arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(dataFolder))};
}

Outcome<QString> mergedTarget(const QString &folder, const QString &name, bool force)
{
    const QString target = QDir(folder).filePath(name);
    const QString resolved = resolvedFolder(target);
    const QString resolvedParent = resolvedFolder(folder);
    // Both sides are resolved before comparing, so a name such as "../all.pdf", or one passing
    // through a link, is judged by where it really leads. A name like "." resolves to the folder
    // itself and is refused too.
    if (resolved == resolvedParent || !liesIn(resolved, resolvedParent))
        return Problem{Problem::Kind::OutsideArchive,
                       translated("The merged PDF %1 must lie inside the export folder %2.")
                           .arg(QDir::toNativeSeparators(name), QDir::toNativeSeparators(folder))};
    const QFileInfo info(target);
    // exists() follows links and is false for one whose target is gone, so isSymLink() is asked as
    // well: a dangling link counts as a taken name.
    if (!info.exists() && !info.isSymLink())
        return target;
    if (!force)
        return Problem{Problem::Kind::Invalid,
                       translated("The file %1 exists; give --force to merge into a new name beside it.")
                           .arg(QDir::toNativeSeparators(target))};
    // The free name is sought in the folder that holds the target, which for "sub/all.pdf" is
    // "sub" and not the export folder.
    return QDir(info.absolutePath()).filePath(ExportNames(info.absolutePath()).claim(info.fileName()));
}

ExportFolder exportFolderState(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.exists())
        return ExportFolder::Missing;
    if (!info.isDir())
        return ExportFolder::NotAFolder;
    // Hidden and system entries count as content; without these filters, a folder holding only a
    // dot file would pass for empty.
    return QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
        ? ExportFolder::Empty
        : ExportFolder::HoldsFiles;
}

Outcome<ExportReport> exportToFolder(const std::vector<ExportItem> &items, const QString &folder,
                                     const ProgressReport &progress)
{
    ExportReport report;
    ExportNames names(folder);
    names.claim(QLatin1String(ExportIndex::fileName));
    ExportIndex index;
    const QDir target(folder);
    // What this run placed, removed again when it does not finish.
    QStringList placed;
    // Hands the problem back after removing the placed files, so each early return can clean up
    // and report in one expression. Every return after a file has been placed must go through it,
    // except the successful one.
    const auto undone = [&placed](Problem problem) {
        for (const QString &file : std::as_const(placed))
            QFile::remove(file);
        return problem;
    };
    int done = 0;
    for (const ExportItem &item : items) {
        ++done;
        // Opening the PDF here, before a name is claimed, lets an unreadable one be skipped
        // without using up a name. A failure later, during the copy, ends the whole export
        // instead.
        if (item.storedPdf.isEmpty() || !QFile(item.storedPdf).open(QIODevice::ReadOnly)) {
            report.skipped << missingPdf(item);
        } else {
            const QString name = names.claim(exportName(item.document));
            StagedFile copy(target.filePath(name));
            QCryptographicHash digest(QCryptographicHash::Sha256);
            QString error;
            QIODevice *device = copy.open(&error);
            // The steps depend on this order, and || stops at the first that fails, leaving its
            // text in `error`. The digest is fed during the copy, so the index gets the hash
            // without a second read of the file.
            if (!device || !copyInto(item.storedPdf, *device, &error, &digest) || !copy.finish(&error)
                || !copy.placeNew(&error))
                return undone(Problem{Problem::Kind::Disk, translated("The export stopped: %1").arg(error)});
            placed << target.filePath(name);
            index.add({isoDate(item.document), item.document.description, item.tags.join(QStringLiteral("; ")), name,
                       item.storedName, QString::fromLatin1(digest.result().toHex())});
            ++report.exported;
        }
        // Skipped documents are reported as progress too, so `done` reaches the total. A false
        // answer after the last document still undoes the export.
        if (progress && !progress(CopyProgress{done, static_cast<int>(items.size()), 0, 0}))
            return undone(stopped(report.exported));
    }
    QString error;
    // The index comes last, once the copies are in place, and a short write counts as a failure.
    const bool written = writeFileSafely(
        target.filePath(QLatin1String(ExportIndex::fileName)),
        [&index](QIODevice &device, QString *) { return device.write(index.bytes()) == index.bytes().size(); }, &error);
    if (!written)
        return undone(Problem{Problem::Kind::Disk, translated("The export stopped: %1").arg(error)});
    return report;
}

Outcome<ExportReport> exportMerged(const std::vector<ExportItem> &items, const QString &target,
                                   const ProgressReport &progress)
{
    ExportReport report;
    std::vector<MergePart> parts;
    // Runs parallel to `parts`: with items A, B, C and no PDF for B, part 1 is C, and merged[1]
    // finds it again when the merge reports part 1 as unreadable. The pointers refer into `items`,
    // which must not change meanwhile.
    std::vector<const ExportItem *> merged;
    for (const ExportItem &item : items) {
        if (item.storedPdf.isEmpty()) {
            report.skipped << missingPdf(item);
        } else {
            parts.push_back(MergePart{item.storedPdf, bookmarkTitle(item.document)});
            merged.push_back(&item);
        }
    }
    if (parts.empty())
        return report;
    try {
        const std::optional<std::vector<size_t>> unreadable = PdfMerge::merge(parts, target, [&](int done) {
            return !progress || progress(CopyProgress{done, static_cast<int>(parts.size()), 0, 0});
        });
        // No value means the progress callback stopped the merge; an empty list means every part
        // was merged.
        if (!unreadable)
            return Problem{Problem::Kind::Stopped, translated("The export was stopped; no merged PDF was written.")};
        for (const size_t part : *unreadable)
            report.skipped << missingPdf(*merged[part]);
        report.exported = static_cast<int>(parts.size() - unreadable->size());
    } catch (const PdfError &e) {
        return Problem{Problem::Kind::Disk, translated("The merged PDF was not written: %1").arg(e.description())};
    }
    return report;
}

} // namespace filora
