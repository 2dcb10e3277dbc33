/*
 * Brings files back from a backup folder, either the whole archive into an empty folder or one
 * document's PDF into a live archive. Both ways read the manifest first and send each file through
 * stageVerified, which copies it beside its target and compares its SHA-256 with the manifest's
 * before it may take its name. A full restore places the database, then the PDFs, and last opens
 * the restored database to find documents that the manifest does not list. A single document is
 * handed to the archive instead, which does the replacing.
 */
#include "archive/Restore.h"

#include "archive/Archive.h"
#include "archive/BackupFiles.h"
#include "archive/BackupManifest.h"
#include "core/Failure.h"
#include "core/StagedFile.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>

namespace filora {

namespace {

// Stages a copy of one file of the backup beside `target`, verified against its entry, in *copy.
// Returns why not.
std::optional<Problem> stageVerified(const QString &source, const QString &target, const BackupEntry &entry,
                                     std::unique_ptr<StagedFile> *copy)
{
    // Told apart from a failed copy because the kind matters to restoreBackup: a file that is not
    // there is put on the list of lacking ones, while a Disk problem ends the restore.
    if (!QFileInfo(source).isFile())
        return Problem{Problem::Kind::NotFound,
                       QCoreApplication::translate("filora::Restore", "The backup lacks \"%1\".").arg(entry.path)};
    QByteArray sha256;
    // Disk is the kind that stands unless stageCopy sets another.
    Problem problem{Problem::Kind::Disk, {}};
    *copy = stageCopy(source, target, &sha256, &problem);
    if (!*copy)
        return problem;
    // The hash comes from the copying itself, so the file is not read a second time here. On a
    // mismatch *copy still holds the staged file, and the caller must not place it.
    if (sha256 != entry.sha256)
        return Problem{Problem::Kind::Invalid,
                       QCoreApplication::translate("filora::Restore", "The backup's copy of \"%1\" is damaged (its SHA-256 is not the one recorded).")
                           .arg(entry.path)};
    return std::nullopt;
}

// Copies one file of the backup to `target`, where no file is, verified against its entry.
// Returns why not, or nothing once it is placed.
std::optional<Problem> restoreFile(const QString &source, const QString &target, const BackupEntry &entry)
{
    std::unique_ptr<StagedFile> copy;
    if (const std::optional<Problem> problem = stageVerified(source, target, entry, &copy))
        return problem;
    QString error;
    // Any failure to place counts as Disk and so ends a full restore.
    if (!copy->placeNew(&error))
        return Problem{Problem::Kind::Disk, error};
    return std::nullopt;
}

} // namespace

Outcome<RestoreReport> restoreBackup(const QString &backupFolder, const QString &newFolder, const ProgressReport &progress)
{
    // Read before the new folder is touched, so a backup without a usable manifest leaves nothing
    // behind.
    const Outcome<BackupManifest> manifest = BackupManifest::read(backupFolder);
    if (!manifest)
        return manifest.problem();
    const QFileInfo info(newFolder);
    if (info.exists() && !info.isDir())
        return Problem{Problem::Kind::Invalid,
                       QCoreApplication::translate("filora::Restore", "\"%1\" is a file, not a folder.")
                           .arg(shownPath(newFolder))};
    // Hidden files count as content too. A folder that does not exist passes and is made below.
    if (info.exists() && !QDir(newFolder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        return Problem{Problem::Kind::Invalid,
                       QCoreApplication::translate(
                           "filora::Restore",
                           "\"%1\" is not empty: a backup is restored into a new, empty folder only, so that "
                           "nothing there is overwritten.")
                           .arg(shownPath(newFolder))};
    // Both paths are resolved before they are compared, so a link cannot hide that one lies in the
    // other. This comes before mkpath, which would otherwise already have added a folder to the
    // backup.
    if (liesIn(resolvedFolder(newFolder), resolvedFolder(backupFolder)))
        return Problem{Problem::Kind::Invalid,
                       QCoreApplication::translate("filora::Restore",
                                                   "\"%1\" lies inside the backup; restore into a folder outside it.")
                           .arg(shownPath(newFolder))};
    if (!QDir().mkpath(newFolder))
        return Problem{Problem::Kind::Disk,
                       QCoreApplication::translate("filora::Restore", "The folder \"%1\" cannot be created.")
                           .arg(shownPath(newFolder))};
    const QDir from(backupFolder);
    const QDir to(newFolder);
    // The database goes first, since the PDFs are of no use without it. Its name in the backup
    // comes from the manifest, while the restored file gets the name under which an archive looks
    // for it.
    if (const std::optional<Problem> problem = restoreFile(from.filePath(manifest->database.path),
                                                           to.filePath(QLatin1String(Archive::databaseFileName)),
                                                           manifest->database))
        return Problem{
            problem->kind,
            QCoreApplication::translate("filora::Restore", "%1 Nothing can be restored without the database.")
                .arg(problem->message)};

    RestoreReport report;
    CopyProgress done;
    // The totals cover the PDFs alone; the database is already in place and is not counted.
    done.totalFiles = static_cast<int>(manifest->pdfs.size());
    for (const BackupEntry &pdf : manifest->pdfs)
        done.totalBytes += pdf.size;
    // Holds each path of the manifest, whether or not its file could be restored, so the check
    // against the database below does not report a PDF a second time.
    QSet<QString> listed;
    for (const BackupEntry &pdf : manifest->pdfs) {
        listed.insert(pdf.path);
        const QString target = to.filePath(pdf.path);
        std::optional<Problem> problem;
        if (!QDir().mkpath(QFileInfo(target).absolutePath()))
            problem = Problem{Problem::Kind::Disk,
                              QCoreApplication::translate("filora::Restore", "The folder \"%1\" cannot be created.")
                                  .arg(shownPath(QFileInfo(target).absolutePath()))};
        else
            problem = restoreFile(from.filePath(pdf.path), target, pdf);
        // A full or read-only disk would fail the next files as well. What was copied so far stays
        // in the new folder, which is then no longer empty and is refused by another restore until
        // it is cleared.
        if (problem && problem->kind == Problem::Kind::Disk)
            return *problem;
        // A damaged copy, which stageVerified calls Invalid, is listed as Changed. The loop goes
        // on, so one bad PDF does not keep the others from being restored.
        if (problem)
            report.lacking << FileProblem{pdf.document, pdf.path, problem->kind == Problem::Kind::NotFound
                                              ? FileProblem::Kind::NotInBackup : FileProblem::Kind::Changed,
                                          problem->message};
        else
            ++report.restored;
        // Counted whether or not the file was restored, so that the progress reaches its total:
        // with one of 3 PDFs lacking, doneFiles ends at 3 and report.restored at 2.
        ++done.doneFiles;
        done.doneBytes += pdf.size;
        // Asked after each file, the last one included, so a No at the very end still gives
        // Stopped.
        if (progress && !progress(done))
            return Problem{Problem::Kind::Stopped,
                           QCoreApplication::translate("filora::Restore",
                                                       "The restore into \"%1\" was stopped before it was "
                                                       "complete.")
                               .arg(shownPath(newFolder))};
    }
    // Opening the copy shows that it works as a database, and its rows tell which PDFs the archive
    // expects. storedPdfPath has to write a path just as the manifest does, or each document would
    // be reported as lacking.
    try {
        Database restored;
        restored.open(to.filePath(QLatin1String(Archive::databaseFileName)));
        QSqlQuery rows = restored.prepare(sql::storedPdfsWithHashes, {});
        while (rows.next()) {
            ++report.documents;
            const QString path = storedPdfPath(rows.value(1).toString(), rows.value(2).toString());
            if (!listed.contains(path))
                report.lacking << FileProblem{
                    rows.value(0).toInt(), path, FileProblem::Kind::NotInBackup,
                    QCoreApplication::translate("filora::Restore", "The backup does not list this document's PDF.")};
        }
    } catch (const Failure &failure) {
        return Problem{Problem::Kind::Invalid,
                       QCoreApplication::translate("filora::Restore", "The restored database does not open: %1.")
                           .arg(failure.description())};
    }
    // Lacking PDFs do not make this a failure; the caller has to look at report.lacking.
    return report;
}

// Puts back the PDF of one document at the path where the archive expects it now, and returns that
// path. Nothing in the archive is changed before replaceStoredPdf; the checks before it only read.
Outcome<QString> restoreDocument(Archive &archive, const QString &backupFolder, qint32 document)
{
    const Outcome<Document> stored = archive.storedDocument(document);
    if (!stored)
        return stored.problem();
    const Outcome<QString> target = archive.pdfPath(*stored);
    if (!target)
        return target.problem();
    const Outcome<BackupManifest> manifest = BackupManifest::read(backupFolder);
    if (!manifest)
        return manifest.problem();
    const QString relative = storedPdfPath(stored->folder, stored->fileName);
    // A path that the manifest does not list gives an entry with an empty path. The document
    // number is compared too, because a file name can have passed to another document since the
    // backup was made.
    const auto entry = manifest->pdfsByPath().value(relative);
    if (entry.path.isEmpty() || entry.document != document)
        return Problem{Problem::Kind::NotFound,
                       QCoreApplication::translate("filora::Restore", "The backup in \"%1\" holds no PDF of document %2 (\"%3\").")
                           .arg(shownPath(backupFolder))
                           .arg(document)
                           .arg(relative)};
    // The statement ends here: a statement left on its row would keep other programs from writing.
    const QByteArray storedHash = [&] {
        QSqlQuery recorded = archive.database().prepare(sql::storedHashOf, {document});
        return recorded.next() ? recorded.value(0).toString().toLatin1() : QByteArray();
    }();
    // Without a recorded hash there is nothing to compare, and the backup's file is accepted if it
    // matches its own manifest entry.
    if (!storedHash.isEmpty() && storedHash != entry.sha256)
        return Problem{Problem::Kind::Invalid,
                       QCoreApplication::translate("filora::Restore", "The backup in \"%1\" holds another version of document %2's PDF than the one "
                                      "filed (their SHA-256 differ), so it is not put in its place.")
                           .arg(shownPath(backupFolder))
                           .arg(document)};
    // Staged first, which may take a while; the archive places it only if the document is as it
    // was meanwhile.
    std::unique_ptr<StagedFile> copy;
    if (const std::optional<Problem> problem = stageVerified(QDir(backupFolder).filePath(relative), *target, entry, &copy))
        return *problem;
    // The document and the hash as read above go along, so that the archive can tell whether
    // either has changed since.
    if (const Outcome<void> placed = archive.replaceStoredPdf(*stored, storedHash, *copy); !placed)
        return placed.problem();
    return *target;
}

} // namespace filora
