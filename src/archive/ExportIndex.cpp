/*
 * Builds the index in memory as CSV bytes, one record per call. The constructor sends the column
 * titles through add() like any record, so bytes() starts with them even when no document follows.
 * Callers must pass six fields in that same order, as add() does not check them.
 */
#include "archive/ExportIndex.h"

#include <algorithm>

namespace filora {

namespace {

QString csvField(QString field)
{
    static const QString special = QStringLiteral(",\"\r\n");
    if (std::none_of(field.cbegin(), field.cend(), [](QChar c) { return special.contains(c); }))
        return field;
    // The inner quotes are doubled before the outer ones are added: Bill "A" becomes "Bill ""A""".
    field.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + field + QLatin1Char('"');
}

} // namespace

ExportIndex::ExportIndex()
{
    add({QStringLiteral("date"), QStringLiteral("description"), QStringLiteral("tags"),
               QStringLiteral("exported name"), QStringLiteral("stored name"), QStringLiteral("sha256")});
}

void ExportIndex::add(const QStringList &fields)
{
    QStringList line;
    for (const QString &field : fields)
        line << csvField(field);
    m_bytes += line.join(QLatin1Char(',')).toUtf8() + "\r\n";
}

} // namespace filora
