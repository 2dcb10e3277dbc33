#include "ui/main/DeleteQuestion.h"

#include "core/Product.h"
#include "ui/common/Messages.h"
#include "ui/main/DocumentLine.h"

#include <QCoreApplication>
#include <QDir>

namespace filora {

std::optional<PdfFate> askHowToDelete(Messages &messages, QWidget *parent, int count,
                                      const std::optional<Document> &only)
{
    const QString text = only
        ? QCoreApplication::translate("DeleteQuestion", "Are you sure you want to continue? There is NO UNDO !")
            + QStringLiteral("\r\n") + documentLine(*only)
        : QCoreApplication::translate("DeleteQuestion",
                                      "Are you sure you want to delete these %n documents? There is NO UNDO !",
                                      nullptr, count);
    const std::optional<int> chosen = messages.choose(
        parent, QCoreApplication::translate("DeleteQuestion", "IMPORTANT !"), text,
        {QCoreApplication::translate("DeleteQuestion", "Delete, &keep the PDF file(s)", nullptr, count),
         QCoreApplication::translate("DeleteQuestion", "Delete, move the PDF file(s) to the &trash", nullptr, count)});
    if (!chosen)
        return std::nullopt;
    return *chosen == 0 ? PdfFate::Keep : PdfFate::Trash;
}

void sayKeptWithoutTrash(Messages &messages, QWidget *parent, const QStringList &pdfs)
{
    QString text = QCoreApplication::translate(
        "DeleteQuestion", "%n PDF file(s) could not go to the trash, as their volume has none; they stay where they are:",
        nullptr, int(pdfs.size()));
    for (const QString &pdf : pdfs)
        text += QStringLiteral("\r\n") + QDir::toNativeSeparators(pdf);
    messages.show(parent, Messages::Icon::Information, QLatin1String(productName), text, Messages::Buttons::Ok);
}

} // namespace filora
