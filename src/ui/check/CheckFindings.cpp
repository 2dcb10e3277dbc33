/*
 * Runs the check for a worker and turns its result into a flat list for the window. runCheck()
 * gathers everything, failures included, in one CheckRun; findingsOf() then merges the two sources
 * of damaged documents and adds the unfiled PDFs. Neither touches a widget.
 */
#include "ui/check/CheckFindings.h"

#include <QCoreApplication>
#include <QDir>
#include <QSet>

namespace filora {

// The contents are read only if the first stage was not stopped. No exception leaves this
// function: it is kept in the run for the window's thread to raise.
CheckRun runCheck(const QString &dataFolder, bool verifyContents, const ProgressReport &progress,
                  std::atomic<bool> &stop)
{
    CheckRun run;
    run.dataFolder = dataFolder;
    try {
        run.found = Archive::check(dataFolder, &stop);
        if (verifyContents && run.found.stopped == ArchiveCheck::Stop::None)
            run.verified = verifyArchive(dataFolder, progress, &stop);
    } catch (...) {
        run.failure = std::current_exception();
    }
    return run;
}

QList<CheckFinding> findingsOf(const CheckRun &run)
{
    QList<CheckFinding> findings;
    QSet<DocumentId> listed;
    if (run.verified && run.verified->ok()) {
        for (const FileProblem &problem : run.verified->value().problems) {
            // A kind other than Changed or Unreadable is listed as Missing.
            const CheckFinding::Kind kind = problem.kind == FileProblem::Kind::Changed ? CheckFinding::Kind::Changed
                : problem.kind == FileProblem::Kind::Unreadable                      ? CheckFinding::Kind::Unreadable
                                                                                      : CheckFinding::Kind::Missing;
            findings << CheckFinding{kind, problem.document, problem.path, problem.message};
            listed << problem.document;
        }
    }
    for (const Document &document : run.found.missingPdfs) {
        // If document 12 was already listed from reading the contents, its entry here is skipped,
        // so the more exact message remains.
        if (listed.contains(document.id))
            continue;
        findings << CheckFinding{CheckFinding::Kind::Missing, document.id,
                                 QDir(run.dataFolder)
                                     .filePath(QStringLiteral("%1/%2/%3").arg(QLatin1String(Archive::pdfFolderName),
                                                                              document.folder, document.fileName)),
                                 QCoreApplication::translate("CheckFindings", "The file is missing.")};
    }
    for (const QString &pdf : run.found.unfiledPdfs)
        findings << CheckFinding{CheckFinding::Kind::Unfiled, 0, pdf,
                                 QCoreApplication::translate("CheckFindings", "No document names this PDF.")};
    return findings;
}

} // namespace filora
