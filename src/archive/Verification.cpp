/*
 * Checks stored files by reading them whole and comparing SHA-256 values. verifyArchive() takes
 * its list of expected files from the database and verifyBackup() from the manifest; both pass it
 * to compareAll(), which adds counts and problems to one report. A damaged file becomes an entry
 * in the report and the run goes on, while a folder that cannot be used or a stop gives a Problem
 * in place of the report.
 */
#include "archive/Verification.h"

#include "archive/Archive.h"
#include "archive/ArchiveFolder.h"
#include "archive/BackupFiles.h"
#include "archive/BackupManifest.h"
#include "archive/PdfHashing.h"
#include "core/Failure.h"
#include "core/FileDigest.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

#include <vector>

namespace filora {

namespace {

// A file to read and what it should hash to (empty: nothing recorded).
struct Expected
{
    // 0 marks the database copy of a backup, which belongs to no document; verifyBackup() looks
    // for it among the problems.
    qint32 document = 0;
    QString path;
    QByteArray sha256;
    // The archive's list passes -1, so the size comparison applies to backups, whose manifest
    // records sizes.
    qint64 size = -1; // -1: not known
};

Problem stoppedProblem()
{
    return Problem{
        Problem::Kind::Stopped,
        QCoreApplication::translate("filora::Verification", "The check was stopped before it read every file.")};
}

// Reads each file and compares; adds what is wrong to the report. False once stopped.
bool compareAll(const std::vector<Expected> &files, VerifyReport &report, const ProgressReport &progress,
                const std::atomic<bool> &stop)
{
    CopyProgress done;
    done.totalFiles = static_cast<int>(files.size());
    // The total is summed before any file is read. A size that is unknown or 0 is taken from the
    // disk, where a missing file counts as 0.
    for (const Expected &file : files)
        done.totalBytes += file.size > 0 ? file.size : QFileInfo(file.path).size();
    for (const Expected &file : files) {
        const QFileInfo info(file.path);
        const auto wrong = [&](FileProblem::Kind kind, const QString &message) {
            report.problems << FileProblem{file.document, file.path, kind, message};
        };
        // The cheap tests come first: a file recorded with 5000 bytes and found with 4096 is
        // reported as changed without being read. A folder at the path counts as missing.
        if (!info.isFile()) {
            wrong(FileProblem::Kind::Missing,
                  QCoreApplication::translate("filora::Verification", "The file is missing."));
        } else if (file.size >= 0 && info.size() != file.size) {
            wrong(FileProblem::Kind::Changed,
                  QCoreApplication::translate("filora::Verification",
                                              "The file has %1 bytes instead of %2: it changed or was cut "
                                              "short.")
                      .arg(info.size())
                      .arg(file.size));
        } else {
            QString error;
            const QByteArray sha256 = fileSha256(file.path, &error, &stop);
            // Tested before the hash is looked at, because a read broken off by the stop would
            // otherwise be reported as an unreadable file.
            if (stop.load())
                return false;
            // A failed read comes before the test for a recorded hash, so an unreadable file is a
            // problem even when there is nothing to compare it with.
            if (sha256.isEmpty())
                wrong(FileProblem::Kind::Unreadable, error);
            else if (file.sha256.isEmpty())
                ++report.unrecorded;
            else if (sha256 != file.sha256)
                wrong(FileProblem::Kind::Changed,
                      QCoreApplication::translate("filora::Verification",
                                                  "The file's content is not what was recorded (its "
                                                  "SHA-256 differs): it changed or was cut short."));
            else
                ++report.verified;
        }
        ++done.doneFiles;
        // Adds the size on disk, while the total used the recorded one: a file recorded with 1000
        // bytes and cut to 400 adds 400 here, so the two sums need not meet.
        done.doneBytes += info.size();
        if (stop.load() || (progress && !progress(done)))
            return false;
    }
    return true;
}

} // namespace

// Works in three passes: record missing hashes, collect the path and hash of each stored PDF, then
// compare. The order matters, since the second pass reads back what the first has written.
Outcome<VerifyReport> verifyArchive(const QString &dataFolder, const ProgressReport &progress, std::atomic<bool> *stop)
{
    const Outcome<QString> resolved = archiveFolder(dataFolder);
    if (!resolved)
        return resolved.problem();
    const QString data = *resolved;
    const QString databasePath = QDir(data).filePath(QLatin1String(Archive::databaseFileName));
    VerifyReport report;
    std::atomic<bool> ownStop{false};
    // With no flag from the caller a local one takes its place, so the code below has one flag to
    // set and test.
    std::atomic<bool> &halt = stop ? *stop : ownStop;
    CopyProgress hashing;
    report.hashesRecorded = recordMissingPdfHashes(data, halt, [&] {
        ++hashing.doneFiles;
        // This callback returns nothing, so a refusal from `progress` reaches the hashing through
        // the flag.
        if (progress && !progress(hashing))
            halt = true;
    });
    if (halt.load())
        return stoppedProblem();
    std::vector<Expected> files;
    const ArchiveFolder folder(data);
    {
        // The block closes the connection before the files are read, which can take long.
        Database db;
        db.open(databasePath);
        QSqlQuery rows = db.prepare(sql::storedPdfsWithHashes, {});
        while (rows.next()) {
            const qint32 link = rows.value(0).toInt();
            const Outcome<QString> path = folder.storedFile(rows.value(1).toString(), rows.value(2).toString(), false);
            if (!path) {
                // A row whose path cannot be resolved has no file to read, so it is reported here
                // and stays out of the list.
                report.problems << FileProblem{link, storedPdfPath(rows.value(1).toString(), rows.value(2).toString()),
                                               FileProblem::Kind::Missing, path.problem().message};
                continue;
            }
            files.push_back(Expected{link, *path, rows.value(3).toString().toLatin1(), -1});
        }
    }
    // Must come before compareAll(), which adds problems for files already in the list. With 10
    // rows of which 1 has no path, this gives 9 + 1 = 10; counted afterwards, 2 damaged files
    // would make it 12.
    report.documents = static_cast<int>(files.size()) + static_cast<int>(report.problems.size());
    if (!compareAll(files, report, progress, halt))
        return stoppedProblem();
    return report;
}

Outcome<VerifyReport> verifyBackup(const QString &backupFolder, const ProgressReport &progress)
{
    const QFileInfo folderInfo(backupFolder);
    if (!folderInfo.isDir())
        return Problem{Problem::Kind::NotFound,
                       QCoreApplication::translate("filora::Verification", "The backup folder \"%1\" does not exist.")
                           .arg(shownPath(backupFolder))};
    const Outcome<BackupManifest> manifest = BackupManifest::read(backupFolder);
    if (!manifest)
        return manifest.problem();
    VerifyReport report;
    report.documents = manifest->documents;
    const QDir root(backupFolder);
    std::vector<Expected> files;
    files.reserve(static_cast<std::size_t>(manifest->pdfs.size()) + 1);
    // The database copy goes first, as files.front() is used for it below.
    files.push_back(Expected{0, root.filePath(manifest->database.path), manifest->database.sha256, manifest->database.size});
    for (const BackupEntry &pdf : manifest->pdfs)
        files.push_back(Expected{pdf.document, root.filePath(pdf.path), pdf.sha256, pdf.size});
    // The caller has no flag to set here, so a backup check ends early only when `progress`
    // returns false.
    const std::atomic<bool> neverStop{false};
    if (!compareAll(files, report, progress, neverStop))
        return stoppedProblem();
    // The copy is opened only if its size and hash matched; otherwise it is already in the report,
    // and opening it would add a second entry for the same damage.
    const bool databaseWhole = std::none_of(report.problems.cbegin(), report.problems.cend(),
                                            [](const FileProblem &problem) { return problem.document == 0; });
    if (databaseWhole) {
        try {
            Database copy;
            copy.open(files.front().path);
            QSqlQuery count = copy.prepare(sql::documentCount, {});
            // No row gives -1, which cannot equal a real count and so ends up as a mismatch.
            const int documents = count.next() ? count.value(0).toInt() : -1;
            if (documents != manifest->documents)
                report.problems << FileProblem{
                    0, files.front().path, FileProblem::Kind::Changed,
                    QCoreApplication::translate("filora::Verification",
                                                "The database copy holds %1 documents; the manifest says %2.")
                        .arg(documents)
                        .arg(manifest->documents)};
        } catch (const Failure &failure) {
            // A copy can match its recorded hash and still not open; that goes into the report, so
            // the results for the PDFs are kept.
            report.problems << FileProblem{
                0, files.front().path, FileProblem::Kind::Unreadable,
                QCoreApplication::translate("filora::Verification", "The database copy does not open: %1.")
                    .arg(failure.description())};
        }
    }
    return report;
}

} // namespace filora
