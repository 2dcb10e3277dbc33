#pragma once

#include "archive/Backup.h"

#include <atomic>

namespace filora {

// What reading every file and comparing its SHA-256 found.
struct VerifyReport
{
    int documents = 0;
    int verified = 0; // files found whole
    // An archive: stored PDFs that had no recorded SHA-256 and got one now.
    int hashesRecorded = 0;
    // An archive: stored PDFs still without a recorded SHA-256 (a database that cannot be
    // written), read but not compared.
    int unrecorded = 0;
    QList<FileProblem> problems;
};

// Reads every document's stored PDF and compares its SHA-256 with the recorded one; a PDF
// without one gets it first (in file_hashes, the only write). Missing, unreadable, changed or cut
// short PDFs are listed by document and path. Opens its own connections. Refused when there is no
// archive, or stopped. `progress` is told after each file read: while PDFs without a hash get
// one, with no total (totalFiles 0); then as each is compared. The run stops when `progress`
// returns false or `stop` is set, which reaches the read of a large file and the wait for
// another program's lock too; `progress` returning false sets `stop`.
Outcome<VerifyReport> verifyArchive(const QString &dataFolder, const ProgressReport &progress = {},
                                    std::atomic<bool> *stop = nullptr);

// Checks a backup folder against its manifest: every file listed present with its size and
// SHA-256, the database copy whole and opening with as many documents as the manifest says.
// Refused when the manifest is missing, not JSON or lacks fields (a sentence naming what).
Outcome<VerifyReport> verifyBackup(const QString &backupFolder, const ProgressReport &progress = {});

} // namespace filora
