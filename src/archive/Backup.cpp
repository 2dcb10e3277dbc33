/*
 * Makes or refreshes the backup of a data folder. backUpArchive checks both folders, records
 * missing hashes, stages a copy of the database and takes the list of PDFs from that copy, not
 * from the live database. Each PDF is then kept as it lies, copied at once under a new name, or
 * staged as a replacement that waits. The waiting replacements, the database and the manifest are
 * put in place at the end, in that order. A missing or changed PDF is noted in the report and the
 * run goes on, while a failed write ends it.
 */
#include "archive/Backup.h"

#include "archive/Archive.h"
#include "archive/ArchiveFolder.h"
#include "archive/BackupFiles.h"
#include "archive/BackupManifest.h"
#include "archive/EngineProblem.h"
#include "archive/PdfHashing.h"
#include "core/Clock.h"
#include "core/Failure.h"
#include "core/FileDigest.h"
#include "core/Product.h"
#include "core/StagedFile.h"
#include "store/Database.h"
#include "store/DatabaseCopy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QSqlQuery>

#include <cstdio>
#include <vector>

namespace filora {

namespace {

// A document of the database copy, and where its PDF lies in the archive and in the backup.
struct PlannedPdf
{
    qint32 document = 0;
    QString location;
    QString fileName;
    // The same below both roots, and the key under which the manifests list the PDF.
    QString relative;
    // The absolute path in the archive; empty, like the size, until backUpArchive has found the
    // file.
    QString source;
    QByteArray recorded; // the SHA-256 in file_hashes; empty when none
    qint64 size = 0;
};

// What may lie in a backup folder besides what a backup writes: a file system's own entries
// ("lost+found" at a disk's top, hidden ones such as a desktop's trash) and staged files.
bool belongsInBackup(const QString &name)
{
    // The previous manifest has to be listed: the second run leaves one, and without it here the
    // third run would refuse the folder.
    static const QStringList written{QLatin1String(Archive::databaseFileName), QLatin1String(Archive::pdfFolderName),
                                     QLatin1String(BackupManifest::fileName),
                                     QLatin1String(BackupManifest::previousFileName), QStringLiteral("lost+found")};
    return written.contains(name) || name.startsWith(QLatin1Char('.')) || ownerOfStagingName(name).has_value();
}

// The target folder, checked and made; refused as the header says.
Outcome<QString> preparedTarget(const QString &dataFolder, const QString &target)
{
    // The messages show the path as the caller gave it, while the checks and the result use the
    // resolved one.
    const QFileInfo info(target);
    if (info.exists() && !info.isDir())
        return Problem{
            Problem::Kind::Invalid,
            QCoreApplication::translate("filora::Backup", "The backup target \"%1\" is a file, not a folder.")
                .arg(shownPath(target))};
    // Resolved and compared before mkpath, so that a refused target inside the data folder is not
    // created first. liesIn compares text, so links must be followed by now; backUpArchive passes
    // the data folder already resolved.
    const QString resolved = resolvedFolder(target);
    if (liesIn(resolved, dataFolder))
        return Problem{
            Problem::Kind::OutsideArchive,
            QCoreApplication::translate("filora::Backup",
                                        "The backup target \"%1\" lies inside the data folder \"%2\": a backup must be "
                                        "kept outside the archive it saves, ideally on another disk.")
                .arg(shownPath(target), shownPath(dataFolder))};
    // mkpath also succeeds when the folder exists, so a first and a later backup take the same
    // way.
    if (!QDir().mkpath(resolved))
        return Problem{
            Problem::Kind::Disk,
            QCoreApplication::translate("filora::Backup",
                                        "The backup folder \"%1\" cannot be created: its parent is read-only or cannot "
                                        "be reached.")
                .arg(shownPath(target))};
    // Hidden entries are listed too and then let through by name, so the rule about what may lie
    // here stays in belongsInBackup alone.
    const QStringList entries = QDir(resolved).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (!belongsInBackup(entry))
            return Problem{
                Problem::Kind::Invalid,
                QCoreApplication::translate("filora::Backup",
                                            "The backup target \"%1\" holds other files than a Filora backup (\"%2\"): "
                                            "choose an empty folder or the folder of an earlier backup.")
                    .arg(shownPath(target), entry)};
    }
    // A database without a manifest is a data folder (perhaps another archive in use), never
    // overwritten: a backup puts its database in place only just before its manifest.
    if (entries.contains(QLatin1String(Archive::databaseFileName))
        && !entries.contains(QLatin1String(BackupManifest::fileName)))
        return Problem{Problem::Kind::Invalid,
                       QCoreApplication::translate(
                           "filora::Backup",
                           "The backup target \"%1\" holds a database but no manifest: it looks like a data "
                           "folder, not a Filora backup, and is left as it is. Choose an empty folder or "
                           "the folder of an earlier backup.")
                           .arg(shownPath(target))};
    // Asked only now, because the folder may not have existed before mkpath.
    if (!QFileInfo(resolved).isWritable())
        return Problem{Problem::Kind::Disk,
                       QCoreApplication::translate("filora::Backup", "The backup folder \"%1\" is read-only.")
                           .arg(shownPath(target))};
    return resolved;
}

// The sentence for a failed write into the backup: an unplugged disk is told apart.
Problem writeProblem(const QString &target, const QString &reason)
{
    // Looked up at the time of the failure. When the folder is gone the reason is dropped, so
    // callers may pass an empty one if they have already seen that.
    if (!QFileInfo(target).isDir())
        return Problem{
            Problem::Kind::Disk,
            QCoreApplication::translate("filora::Backup",
                                        "The backup folder \"%1\" is gone (was its disk unplugged?). Nothing of the "
                                        "earlier backup was replaced; back up again once it is back.")
                .arg(shownPath(target))};
    return Problem{Problem::Kind::Disk,
                   QCoreApplication::translate(
                       "filora::Backup",
                       "The backup into \"%1\" stopped: %2 The earlier backup there is unchanged; what was "
                       "copied stays and is not copied again.")
                       .arg(shownPath(target), reason)};
}

Problem stopped(const QString &target)
{
    return Problem{Problem::Kind::Stopped,
                   QCoreApplication::translate(
                       "filora::Backup",
                       "The backup into \"%1\" was stopped. The earlier backup there is unchanged; the next "
                       "backup goes on where this one stopped.")
                       .arg(shownPath(target))};
}

// The documents of the database copy with their PDFs' recorded hashes.
std::vector<PlannedPdf> documentsOf(const QString &databaseCopy)
{
    // Reading the staged copy makes the list match the database that is backed up, even while
    // other programs add or delete documents in the live one.
    Database copy;
    copy.open(databaseCopy);
    std::vector<PlannedPdf> documents;
    // The columns are read by position: document, location, file name, hash. A document without a
    // recorded hash gets an empty one, and the source and size are filled in later.
    QSqlQuery rows = copy.prepare(sql::storedPdfsWithHashes, {});
    while (rows.next())
        documents.push_back(PlannedPdf{rows.value(0).toInt(), rows.value(1).toString(), rows.value(2).toString(),
                                       storedPdfPath(rows.value(1).toString(), rows.value(2).toString()), {},
                                       rows.value(3).toString().toLatin1(), 0});
    return documents;
}

} // namespace

Outcome<BackupReport> backUpArchive(const QString &dataFolder, const QString &target, const ProgressReport &progress)
{
    const Outcome<QString> resolved = archiveFolder(dataFolder);
    if (!resolved)
        return resolved.problem();
    const QString data = *resolved;
    const QString databasePath = QDir(data).filePath(QLatin1String(Archive::databaseFileName));
    const Outcome<QString> prepared = preparedTarget(data, target);
    if (!prepared)
        return prepared.problem();
    const QString root = *prepared;
    std::optional<BackupManifest> earlier;
    // A folder without a manifest is a first backup, but a manifest that is there and cannot be
    // read ends the run, so that it is not taken for a first backup and replaced.
    if (QFileInfo::exists(QDir(root).filePath(QLatin1String(BackupManifest::fileName)))) {
        Outcome<BackupManifest> read = BackupManifest::read(root);
        if (!read)
            return Problem{
                Problem::Kind::Invalid,
                QCoreApplication::translate("filora::Backup", "%1 Move it away to back up into this folder anew.")
                    .arg(read.problem().message)};
        earlier = *read;
    }
    // What a backup that was killed midway left staged.
    removeStagedFilesOfDeadOwners(root);
    // PDFs are staged beside their targets, so leftovers lie in the folders below this one as
    // well. On a first backup the list is empty.
    const QDir backedUpPdfs(QDir(root).filePath(QLatin1String(Archive::pdfFolderName)));
    for (const QString &month : backedUpPdfs.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        removeStagedFilesOfDeadOwners(backedUpPdfs.filePath(month));

    BackupReport report;
    // The call below wants a stop flag; this one stays false, so recording hashes is not stopped
    // from here.
    const std::atomic<bool> neverStop{false};
    // Must come before the database is copied, so that the copy holds the new hashes. A PDF
    // without a recorded hash can never count as kept and would be copied on each run.
    report.hashesRecorded = recordMissingPdfHashes(data, neverStop);

    // The database first: the documents backed up are those of this one moment.
    const QString stagedDatabase = QDir(root).filePath(stagingName(QLatin1String(Archive::databaseFileName)));
    QFile::remove(stagedDatabase);
    // Covers each return up to the rename at the end, after which it is dismissed.
    auto removeStagedDatabase = qScopeGuard([&] { QFile::remove(stagedDatabase); });
    // Taken just before the database copy, since the manifest's date describes that state and not
    // the end of a long run.
    const QDateTime moment = clock::now();
    std::vector<PlannedPdf> planned;
    try {
        Database source;
        source.open(databasePath);
        copyDatabase(source, stagedDatabase);
        planned = documentsOf(stagedDatabase);
    } catch (const Failure &failure) {
        const std::optional<Problem> problem = engineProblem(failure, stagedDatabase);
        // writeProblem sets the reason into its text as a sentence, hence the full stop added to a
        // bare description.
        return writeProblem(root, problem ? problem->message : failure.description() + QLatin1Char('.'));
    }
    report.documents = static_cast<int>(planned.size());

    const QHash<QString, BackupEntry> earlierPdfs = earlier ? earlier->pdfsByPath() : QHash<QString, BackupEntry>();
    // Another data folder path need not mean another archive, as the folder may have been moved.
    // One PDF with the same path and hash is taken as proof that it is the same one. An earlier
    // backup without PDFs offers nothing to compare and is accepted.
    if (earlier && !earlier->pdfs.isEmpty() && earlier->archive != data) {
        bool shared = false;
        for (const PlannedPdf &pdf : planned) {
            const auto found = earlierPdfs.constFind(pdf.relative);
            // The path alone would prove little, since two archives may use the same file name. An
            // empty recorded hash matches no listed one, because a manifest entry needs a full
            // SHA-256.
            if (found != earlierPdfs.constEnd() && found->sha256 == pdf.recorded) {
                shared = true;
                break;
            }
        }
        if (!shared)
            return Problem{
                Problem::Kind::Invalid,
                QCoreApplication::translate("filora::Backup",
                                            "\"%1\" holds the backup of another archive (%2), which shares no document "
                                            "with this one. Choose another folder.")
                    .arg(shownPath(target), shownPath(earlier->archive))};
    }

    // Where each PDF lies; those the archive lacks are named and left out.
    const ArchiveFolder folder(data);
    CopyProgress done;
    std::vector<PlannedPdf> present;
    present.reserve(planned.size());
    for (PlannedPdf &pdf : planned) {
        const Outcome<QString> path = folder.storedFile(pdf.location, pdf.fileName, false);
        // Either the stored names give no usable path, and its own problem is the message, or the
        // path leads to no file. Such a PDF stays out of the totals, so that progress can still
        // reach them.
        if (!path || !QFileInfo(*path).isFile()) {
            report.problems << FileProblem{
                pdf.document, path ? *path : QDir(data).filePath(pdf.relative), FileProblem::Kind::Missing,
                path ? QCoreApplication::translate("filora::Backup", "The PDF is missing from the archive.")
                     : path.problem().message};
            continue;
        }
        pdf.source = *path;
        pdf.size = QFileInfo(*path).size();
        done.totalBytes += pdf.size;
        // The moved-from entries stay behind in `planned`, which must not be read after this loop.
        present.push_back(std::move(pdf));
    }
    done.totalFiles = static_cast<int>(present.size());

    BackupManifest manifest;
    manifest.date = moment.toUTC();
    manifest.program = QStringLiteral("%1 %2").arg(QLatin1String(productName), QStringLiteral(FILORA_VERSION));
    manifest.archive = data;
    // Counts the documents of the database copy, also those whose PDF is missing: ten documents
    // with one PDF missing give 10 here and nine entries in the list.
    manifest.documents = report.documents;
    // Files that replace ones of the earlier backup wait, staged, until everything is copied.
    std::vector<std::unique_ptr<StagedFile>> replacements;
    for (const PlannedPdf &pdf : present) {
        const QString inBackup = QDir(root).filePath(pdf.relative);
        const QFileInfo there(inBackup);
        std::optional<BackupEntry> kept;
        // The cheap tests come first, so a file of another size is never hashed. Without a
        // recorded hash there is nothing to prove the copy whole, and it is made again.
        if (there.isFile() && there.size() == pdf.size && !pdf.recorded.isEmpty()) {
            const auto listed = earlierPdfs.constFind(pdf.relative);
            // The listed hash spares reading the file. A file that is not listed with this size,
            // such as one placed by a run that stopped before its manifest, is hashed instead, and
            // this is how the next run goes on where that one stopped.
            const bool whole = listed != earlierPdfs.constEnd() && listed->size == pdf.size
                ? listed->sha256 == pdf.recorded
                : fileSha256(inBackup) == pdf.recorded;
            if (whole)
                kept = BackupEntry{pdf.relative, pdf.size, pdf.recorded, pdf.document};
        }
        if (kept) {
            ++report.skipped;
            // The manifest is built anew on each run, so a PDF that is kept needs its entry as
            // much as a copied one.
            manifest.pdfs << *kept;
        } else {
            // Never made again where an unplugged disk was mounted.
            if (!QFileInfo(root).isDir())
                return writeProblem(root, {});
            if (!QDir().mkpath(QFileInfo(inBackup).absolutePath()))
                return writeProblem(
                    root,
                    QCoreApplication::translate("filora::Backup", "the folder \"%1\" cannot be created.")
                        .arg(shownPath(QFileInfo(inBackup).absolutePath())));
            QByteArray sha256;
            Problem problem{Problem::Kind::Disk, {}};
            // The hash is that of the bytes written into the staged copy, so the source is read
            // once and a change during the run cannot slip between hashing and copying.
            std::unique_ptr<StagedFile> copy = stageCopy(pdf.source, inBackup, &sha256, &problem);
            if (!copy)
                return writeProblem(root, problem.message);
            if (!pdf.recorded.isEmpty() && sha256 != pdf.recorded) {
                report.problems << FileProblem{
                    pdf.document, pdf.source, FileProblem::Kind::Changed,
                    QCoreApplication::translate("filora::Backup",
                                                "The PDF changed or was cut short since it was filed "
                                                "(its SHA-256 is not the recorded one).")};
            }
            // A changed PDF is still copied where the backup has none, as a doubtful copy is
            // better than no copy. Without a recorded hash a PDF cannot be called changed.
            const bool changed = !pdf.recorded.isEmpty() && sha256 != pdf.recorded;
            QString error;
            if (changed && there.exists()) {
                // Never over an earlier copy, which may be the good one.
                const auto listed = earlierPdfs.constFind(pdf.relative);
                // The earlier file stays, so its earlier entry is carried over with the old size
                // and hash. The new copy is not placed.
                if (listed != earlierPdfs.constEnd())
                    manifest.pdfs << *listed;
            } else {
                // A new name touches nothing of the earlier backup and is placed at once, so that
                // the work survives a stop. A file that exists has to wait for the end.
                if (there.exists())
                    replacements.push_back(std::move(copy));
                else if (!copy->placeNew(&error))
                    return writeProblem(root, error);
                // Counted although a replacement is so far only staged; the report is handed out
                // only when the run reaches its end.
                report.copied << pdf.relative;
                report.copiedBytes += pdf.size;
                // The hash of the copy and not the recorded one, so that the entry of a changed
                // PDF describes the bytes that really lie in the backup.
                manifest.pdfs << BackupEntry{pdf.relative, pdf.size, sha256, pdf.document};
            }
        }
        // Kept and changed PDFs count as well as copied ones, so that the last report equals the
        // totals.
        ++done.doneFiles;
        done.doneBytes += pdf.size;
        if (progress && !progress(done))
            return stopped(root);
    }

    // Last, each in one step: the replaced PDFs, the database copy, the manifests.
    const QString databaseInBackup = QDir(root).filePath(QLatin1String(Archive::databaseFileName));
    // Measured on the staged file; the rename below does not alter its content. The 0 marks an
    // entry that belongs to no document.
    manifest.database = BackupEntry{QLatin1String(Archive::databaseFileName), QFileInfo(stagedDatabase).size(),
                                    fileSha256(stagedDatabase), 0};
    const QString manifestPath = QDir(root).filePath(QLatin1String(BackupManifest::fileName));
    // Written in full before any earlier file is replaced, so that a full disk shows while the
    // earlier backup is still untouched.
    StagedFile stagedManifest(manifestPath);
    QString error;
    QIODevice *device = stagedManifest.open(&error);
    const QByteArray json = manifest.toJson();
    // A short write counts as a failure, even when the device gives no error text.
    if (!device || device->write(json) != json.size() || !stagedManifest.finish(&error))
        return writeProblem(
            root,
            error.isEmpty() ? QCoreApplication::translate("filora::Backup", "the manifest cannot be written.") : error);
    // The earlier manifest is copied, not renamed, so that manifest.json stays in its place until
    // the new one takes it over.
    if (earlier) {
        const auto copyEarlier = [&](QIODevice &out, QString *why) { return copyInto(manifestPath, out, why); };
        if (!writeFileSafely(QDir(root).filePath(QLatin1String(BackupManifest::previousFileName)), copyEarlier, &error))
            return writeProblem(root, error);
    }
    for (const std::unique_ptr<StagedFile> &replacement : replacements) {
        if (!replacement->replaceTarget(&error))
            return writeProblem(root, error);
    }
    // rename() replaces an existing file in one step, where QFile::rename refuses to. Both names
    // lie in one folder and so on one file system.
    if (std::rename(QFile::encodeName(stagedDatabase).constData(), QFile::encodeName(databaseInBackup).constData()) != 0)
        return writeProblem(root,
                            QCoreApplication::translate("filora::Backup", "the database copy cannot be put in place."));
    removeStagedDatabase.dismiss();
    // Synced between the two steps, so that the database's name lasts before the manifest that
    // lists its hash appears.
    syncFolder(root);
    if (!stagedManifest.replaceTarget(&error))
        return writeProblem(root, error);
    return report;
}

} // namespace filora
