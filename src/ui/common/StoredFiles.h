#pragma once

#include <QString>

#include <optional>

namespace filora {

// The stored PDF of a document: dataFolder/scanned_files/location/fname. None when location or
// fname is not one plain name (empty, ".", "..", or holding a separator or NUL), so that a row
// of the database can never lead outside its folder.
std::optional<QString> storedPdfPath(const QString &dataFolder, const QString &location, const QString &fname);

// What a window tells the user when storedPdfPath refuses a document's names.
QString unusableStoredPdfText();

// Creates the last level of a folder when it is missing. Failure 76 when its parent is
// missing, 75 when it cannot be created.
void ensureFolder(const QString &path);

} // namespace filora
