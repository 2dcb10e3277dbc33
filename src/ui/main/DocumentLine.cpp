/*
 * Joins a document's date, in the default locale's short format, and its description.
 */
#include "ui/main/DocumentLine.h"

#include <QLocale>

namespace filora {

QString documentLine(const Document &document)
{
    return QLocale().toString(document.date, QLocale::ShortFormat) + QStringLiteral(" - ") + document.description;
}

} // namespace filora
