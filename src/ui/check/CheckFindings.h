#pragma once

#include "archive/Archive.h"
#include "archive/Verification.h"

#include <QList>
#include <QString>

#include <exception>
#include <optional>

namespace filora {

// One thing a check of the archive found: a document whose PDF is missing, changed (or cut
// short) or unreadable, or a PDF that no document names.
struct CheckFinding
{
    enum class Kind { Missing, Changed, Unreadable, Unfiled };
    Kind kind = Kind::Missing;
    DocumentId document = 0; // 0 for a PDF that no document names
    QString path;
    QString message;

    // Whether the backup's copy may be put in its place, or it may be filed or moved away.
    bool isDamaged() const { return kind != Kind::Unfiled; }
};

// What one run of the check found, on the worker that ran it.
struct CheckRun
{
    QString dataFolder;
    ArchiveCheck found;
    // With the contents read: what reading them found, or why it did not end (stopped, no archive).
    std::optional<Outcome<VerifyReport>> verified;
    // A failure on the worker, raised again on the window's thread under the error report.
    std::exception_ptr failure;
};

// Looks for documents without their PDF and PDFs that no document names; with `verifyContents`,
// then reads every stored PDF and compares its SHA-256 (recording those not recorded yet).
// Opens its own connections: it may run on a worker while the archive is in use. Setting `stop`
// ends the wait for another program's write at once (see Archive::check) and the reading soon
// (see verifyArchive).
CheckRun runCheck(const QString &dataFolder, bool verifyContents, const ProgressReport &progress,
                  std::atomic<bool> &stop);

// The findings of a run: each damaged document once (as reading its PDF found it, when read),
// then the PDFs no document names.
QList<CheckFinding> findingsOf(const CheckRun &run);

} // namespace filora
