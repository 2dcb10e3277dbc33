#pragma once

#include "archive/Archive.h"
#include "archive/Backup.h"

#include <QString>
#include <QStringList>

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

// Copies each document's stored PDF into `folder` (which must exist) under its exportName(),
// made unique there, and writes index.csv beside them (replacing one that is there). No file of
// the folder is replaced but index.csv; every file is staged, flushed and checked before it takes
// its name. The archive is only read. `progress` is called after each document; when it returns
// false the export stops there (Problem::Stopped), the files copied so far staying, without an
// index. A file that cannot be written (a full disk) stops it the same way (Problem::Disk).
Outcome<ExportReport> exportToFolder(const std::vector<ExportItem> &items, const QString &folder,
                                     const ProgressReport &progress = {});

// Writes the documents' PDFs merged into the one PDF `target`, with a bookmark per document
// ("2026-12-18 Electricity bill"). Stops as above, leaving no file; `target` is replaced only
// by a merged PDF written whole.
Outcome<ExportReport> exportMerged(const std::vector<ExportItem> &items, const QString &target,
                                   const ProgressReport &progress = {});

} // namespace filora
