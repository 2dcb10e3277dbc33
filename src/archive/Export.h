#pragma once

#include "archive/Archive.h"
#include "archive/Backup.h"

#include <QString>
#include <QStringList>

#include <optional>

#include <vector>

namespace filora {

// A document to export, read from the archive beforehand so that the copying needs no database
// and may run on a worker thread.
struct ExportItem
{
    Document document;
    QStringList tags; // by name, in the order the document carries them
    // The stored PDF, resolved inside the data folder; empty when it cannot be used.
    QString storedPdf;
    QString storedName; // its path under the data folder, "scanned_files/1226/121826143005_1234.pdf"
};

// The documents of these links, each once, in the order given; links of documents gone are left out.
std::vector<ExportItem> exportItems(Archive &archive, const QList<DocumentId> &links);

// What an export did.
struct ExportReport
{
    int exported = 0;
    // A sentence for each document that was not exported (its PDF missing or unreadable).
    QStringList skipped;
};

// What a folder chosen for an export holds.
enum class ExportFolder { Missing, Empty, HoldsFiles, NotAFolder };
ExportFolder exportFolderState(const QString &folder);

// Refuses (Problem::Kind::OutsideArchive) an export folder that is the data folder or lies in it,
// links followed: an export never writes into the archive it reads.
std::optional<Problem> exportFolderRefused(const QString &dataFolder, const QString &folder);

// Where a merged PDF named `name` (as the user gave it) is written in the export folder `folder`:
// refused (Problem::Kind::OutsideArchive) unless it lies inside `folder`, links followed. An
// existing file is never replaced: it is refused (Problem::Kind::Invalid) unless `force`, and with
// `force` the merged PDF takes a free name beside it ("all (2).pdf").
Outcome<QString> mergedTarget(const QString &folder, const QString &name, bool force);

// Copies each document's stored PDF into `folder` (which must exist) under its exportName(),
// made unique there, and writes index.csv beside them (replacing one that is there). No file of
// the folder is replaced but index.csv; every file is staged, flushed and checked before it takes
// its name. The archive is only read. `progress` is called after each document; when it returns
// false the export stops there (Problem::Stopped); a file that cannot be written (a full disk)
// stops it the same way (Problem::Disk). A stopped or failed export removes the files it placed, so
// that the folder is left as it was. A stored PDF that cannot be read is skipped and named.
Outcome<ExportReport> exportToFolder(const std::vector<ExportItem> &items, const QString &folder,
                                     const ProgressReport &progress = {});

// Writes the documents' PDFs merged into the one PDF `target`, with a bookmark per document
// ("2026-12-18 Electricity bill"). Stops as above, leaving no file; `target` is replaced only
// by a merged PDF written whole. A stored PDF that cannot be read or parsed is skipped and named;
// when none can be merged, no file is written and the report's `exported` is 0.
Outcome<ExportReport> exportMerged(const std::vector<ExportItem> &items, const QString &target,
                                   const ProgressReport &progress = {});

} // namespace filora
