/*
 * Words the question before a delete and the messages after it. The answer comes back as a value
 * and the delete's result comes in as a parameter, so nothing is deleted here.
 */
#include "ui/main/DeleteQuestion.h"

#include "archive/BulkChange.h"
#include "ui/common/Messages.h"
#include "ui/common/ShortList.h"
#include "ui/main/DocumentLine.h"

#include <QCoreApplication>

namespace filora {

std::optional<PdfFate> askHowToDelete(Messages &messages, QWidget *parent, int count,
                                      const std::optional<Document> &only)
{
    // A given document decides the wording and is named on a second line; the count then affects
    // only the button texts.
    const QString text = only
        ? QCoreApplication::translate("DeleteQuestion", "Are you sure you want to continue? There is NO UNDO !")
            + QStringLiteral("\r\n") + documentLine(*only)
        : QCoreApplication::translate("DeleteQuestion",
                                      "Are you sure you want to delete these %n documents? There is NO UNDO !",
                                      nullptr, count);
    // The answer is the index of the button, so the order of this list and the mapping below must
    // change together: 0 keeps the PDFs, 1 moves them to the trash.
    const std::optional<int> chosen = messages.choose(
        parent, QCoreApplication::translate("DeleteQuestion", "IMPORTANT !"), text,
        {QCoreApplication::translate("DeleteQuestion", "Delete, &keep the PDF file(s)", nullptr, count),
         QCoreApplication::translate("DeleteQuestion", "Delete, move the PDF file(s) to the &trash", nullptr, count)});
    if (!chosen)
        return std::nullopt;
    return *chosen == 0 ? PdfFate::Keep : PdfFate::Trash;
}

// The two reasons are told apart, so one delete can bring up two messages, or none when both lists
// are empty.
void sayKeptPdfs(Messages &messages, QWidget *parent, const DeletedDocuments &deleted)
{
    if (!deleted.keptAsNamed.isEmpty())
        sayWithPaths(messages, parent,
                QCoreApplication::translate(
                    "DeleteQuestion",
                    "%n PDF file(s) stay where they are, as another document still names them:", nullptr,
                    int(deleted.keptAsNamed.size())),
                deleted.keptAsNamed);
    if (!deleted.keptWithoutTrash.isEmpty())
        sayWithPaths(messages, parent,
                QCoreApplication::translate("DeleteQuestion",
                                            "%n PDF file(s) could not go to the trash, as their volume has none; "
                                            "they stay where they are:",
                                            nullptr, int(deleted.keptWithoutTrash.size())),
                deleted.keptWithoutTrash);
}

} // namespace filora
