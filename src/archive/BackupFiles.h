#pragma once

#include "archive/Outcome.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace filora {

class StagedFile;

// The parts backing up, checking and restoring share.

// A path as the user's system writes it.
QString shownPath(const QString &path);

// The data folder resolved (links followed); refused (Problem::Kind::NotFound) when it holds no
// database.
Outcome<QString> archiveFolder(const QString &dataFolder);

// A stored PDF's path relative to a data folder or backup: "scanned_files/<location>/<name>".
QString storedPdfPath(const QString &location, const QString &fileName);

// A copy of `source` staged beside `target` (finished, not placed), with the SHA-256 of what was
// copied in *sha256; none, with the reason (Problem::Kind::Disk) in *problem, when reading or
// writing fails.
std::unique_ptr<StagedFile> stageCopy(const QString &source, const QString &target, QByteArray *sha256,
                                      Problem *problem);

// The folder `path` resolved, links followed, also when its last parts do not exist yet.
QString resolvedFolder(const QString &path);
// `path` (resolved) is `folder` (resolved) or lies in it.
bool liesIn(const QString &path, const QString &folder);

} // namespace filora
