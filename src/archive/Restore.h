#pragma once

#include "archive/Backup.h"

namespace filora {

class Archive;

// What a restore made, and what the backup could not give.
struct RestoreReport
{
    int documents = 0;
    int restored = 0; // PDFs copied whole
    // PDFs the backup lacks or holds damaged (their SHA-256 is not the manifest's), and documents
    // of the database copy that the manifest does not list.
    QList<FileProblem> lacking;
};

// Makes a complete data folder in `newFolder` (made when missing; refused when it holds anything)
// from a backup: its database copy and every PDF its manifest lists, each verified against the
// manifest's SHA-256 as it is copied and written through StagedFile. A damaged PDF is not placed;
// it and what the backup lacks are reported. Refused when the manifest or the database copy is
// damaged, or the folder cannot be written.
Outcome<RestoreReport> restoreBackup(const QString &backupFolder, const QString &newFolder,
                                     const ProgressReport &progress = {});

// Puts the backup's copy of one document's PDF in place of the stored one (missing or damaged),
// after checking the copy against the manifest's SHA-256 and that against the one the archive
// recorded; the copy is staged, then placed in one step under the write lock (see
// Archive::replaceStoredPdf). Refused when the document is gone, the backup lacks its PDF, holds
// another version of it or lists another document at its path, when another program changed the
// document meanwhile, and when the archive recorded no SHA-256 and a PDF is there (it cannot be
// told damaged). Returns the restored PDF's path.
Outcome<QString> restoreDocument(Archive &archive, const QString &backupFolder, qint32 document);

} // namespace filora
