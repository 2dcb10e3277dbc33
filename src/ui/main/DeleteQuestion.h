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

// Tells which PDFs stayed where they are because they could not go to the trash.
void sayKeptWithoutTrash(Messages &messages, QWidget *parent, const QStringList &pdfs);

} // namespace filora
