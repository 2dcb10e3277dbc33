#pragma once

#include "archive/Outcome.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

namespace filora {

// One file of a backup, as its manifest lists it: its path relative to the backup folder
// ("db.mdb", "scanned_files/1226/121826143005_1234.pdf"), size and SHA-256 (lowercase hex).
struct BackupEntry
{
    QString path;
    qint64 size = 0;
    QByteArray sha256;
    qint32 document = 0; // the document's link; 0 for the database
};

// manifest.json in a backup folder: what one backup run wrote, in UTF-8 JSON. Written last, so a
// backup folder's manifest describes files that are all in place.
struct BackupManifest
{
    static constexpr auto fileName = "manifest.json";
    // The manifest of the run before, kept when a new one replaces it.
    static constexpr auto previousFileName = "manifest.previous.json";

    QDateTime date;  // when the database was copied, UTC
    QString program; // "Filora 1.0.0"
    // The data folder backed up, resolved: the first mark of which archive a backup holds.
    QString archive;
    qint32 documents = 0;
    BackupEntry database;
    QList<BackupEntry> pdfs;

    QByteArray toJson() const;
    // The manifest in `folder`; refused with a sentence that names what is wrong when the file
    // is missing, not JSON, or lacks a field (a manifest edited by hand).
    static Outcome<BackupManifest> read(const QString &folder, const char *name = fileName);
    // Its PDFs by path.
    QHash<QString, BackupEntry> pdfsByPath() const;
};

} // namespace filora
