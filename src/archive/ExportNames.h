#pragma once

#include <QSet>
#include <QString>

namespace filora {

struct Document;

// The readable name of a document's exported PDF: "2026-12-18 Electricity bill [1234].pdf",
// its date (left out when it has none), description and link. Safe on every common file
// system: no / \ : * ? " < > | or control characters (each becomes a space), spaces run
// together, no leading or trailing dot or space in the description, no name Windows reserves
// for a device (CON, NUL, COM1, ...; given a leading "_"), the description cut to
// `descriptionBytes` bytes of UTF-8 at a character's end, in composed Unicode form.
QString exportName(const Document &document);

// Hands out names that no file of the folder and no name handed out before takes, ignoring case
// (as Windows and macOS compare names): "name (2).pdf", "name (3).pdf", ... for a taken one.
class ExportNames
{
public:
    // The folder's files as they are now; none when it does not exist.
    explicit ExportNames(const QString &folder);
    QString claim(const QString &name);

private:
    QSet<QString> m_taken;
};

// The longest description in an exported name, in bytes of UTF-8: the whole name stays well
// below the 255 bytes (or UTF-16 units) file systems allow.
inline constexpr int descriptionBytes = 150;

} // namespace filora
