#pragma once

#include "archive/Outcome.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace filora {

// How far a backup, verification or restore has come, in files and bytes.
struct CopyProgress
{
    int doneFiles = 0;
    int totalFiles = 0;
    qint64 doneBytes = 0;
    qint64 totalBytes = 0;
};
// Called after each file; returning false stops the run there (Problem::Kind::Stopped).
using ProgressReport = std::function<bool(const CopyProgress &)>;

// A stored PDF that is not as it should be, by its document and path.
struct FileProblem
{
    enum class Kind {
        Missing,     // no file where the document's row says
        Changed,     // its SHA-256 (or size) is not the recorded one: changed or cut short
        Unreadable,  // the file is there and cannot be read
        NotInBackup, // a restore: the backup lacks it
    };
    qint32 document = 0; // the document's link; 0 for the database
    QString path;        // absolute in a data folder; relative in a backup's manifest
    Kind kind = Kind::Missing;
    QString message;     // a sentence for the user
};

// What a backup run did.
struct BackupReport
{
    int documents = 0;
    // The PDFs copied (paths relative to the backup folder) and how many were in the backup whole.
    QStringList copied;
    int skipped = 0;
    qint64 copiedBytes = 0;
    // Stored PDFs that had no recorded SHA-256 and got one in the archive's file_hashes.
    int hashesRecorded = 0;
    // PDFs the archive lacks or that changed since they were filed: a changed one is not copied
    // over an earlier copy in the backup.
    QList<FileProblem> problems;
};

// Backs up the data folder into `target`, which is made when missing: the database copied through
// SQLite's online backup (the database at one moment, while other programs write), then every
// document's PDF of that copy that the target lacks or holds with another SHA-256, then
// manifest.json (the earlier one kept as manifest.previous.json). A PDF's hash in the target
// is taken from the earlier manifest when the file has the size it lists, else read from the file.
// Everything new is staged; files the earlier backup holds are replaced, and the database copy
// and the manifest placed, only at the end, so a failure midway (a full or unplugged disk) or a
// stop leaves the earlier backup whole, and the next run copies only what is still missing.
// The archive itself is only read, except that PDFs stored without a recorded SHA-256 get one in
// file_hashes first. PDFs of deleted documents and unfiled PDFs are not backed up; files in the
// target that no document names any more are left there.
// Refused: a target that is a file, lies in the data folder (links followed), holds other files
// than a backup, cannot be written, or is the backup of another archive (its manifest names
// another data folder and none of its PDFs, by path and SHA-256, is one of this archive's).
Outcome<BackupReport> backUpArchive(const QString &dataFolder, const QString &target, const ProgressReport &progress = {});

} // namespace filora
