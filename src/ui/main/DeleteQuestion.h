#pragma once

#include "archive/BulkChange.h"

#include <QStringList>

#include <optional>

class QWidget;

namespace filora {

class Messages;

// Asks before deleting `count` documents, naming `only` when it is the one: delete and keep
// the PDFs (the default), delete and move them to the trash, or cancel (none).
std::optional<PdfFate> askHowToDelete(Messages &messages, QWidget *parent, int count,
                                      const std::optional<Document> &only);

// Tells which PDFs of a delete stayed where they are: another document still names them, or
// they could not go to the trash.
void sayKeptPdfs(Messages &messages, QWidget *parent, const DeletedDocuments &deleted);

} // namespace filora
