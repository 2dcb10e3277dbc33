/*
 * Makes file names for exported documents in two steps: exportName() derives a portable name from
 * the document alone, and ExportNames::claim() makes it unique within one folder. The set of taken
 * names starts with the folder's entries and grows with each claim, so one ExportNames object has
 * to serve a whole run.
 */
#include "archive/ExportNames.h"

#include "archive/Archive.h"
#include "archive/TagNames.h"

#include <QDir>
#include <QRegularExpression>

namespace filora {

namespace {

bool isUnsafe(QChar c)
{
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    return c.category() == QChar::Other_Control || c.isSurrogate() || forbidden.contains(c);
}

// The text up to `bytes` of UTF-8, never ending inside a character.
QString cutToBytes(const QString &text, int bytes)
{
    int used = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        const char32_t code = text.at(end).isHighSurrogate() && end + 1 < text.size()
            ? QChar::surrogateToUcs4(text.at(end), text.at(end + 1))
            : text.at(end).unicode();
        // These are the UTF-8 lengths of a character: with a limit of 5, "aé€" (1 + 2 + 3 bytes)
        // is cut to "aé".
        const int size = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
        if (used + size > bytes)
            break;
        used += size;
        end += code >= 0x10000 ? 2 : 1;
    }
    return text.left(end);
}

QString withoutEdgeDotsAndSpaces(QString text)
{
    static const QRegularExpression edges(QStringLiteral("^[. ]+|[. ]+$"));
    return text.remove(edges);
}

// Windows opens a device for these names, whatever follows their first dot.
bool isDeviceName(const QString &name)
{
    static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|COM[0-9\u00b9\u00b2\u00b3]|"
                                                          "LPT[0-9\u00b9\u00b2\u00b3]) *(\\..*)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return device.match(name).hasMatch();
}

} // namespace

QString exportName(const Document &document)
{
    QString description = document.description.normalized(QString::NormalizationForm_C);
    for (qsizetype i = 0; i < description.size(); ++i) {
        const bool pair = description.at(i).isHighSurrogate() && i + 1 < description.size()
            && description.at(i + 1).isLowSurrogate();
        // A whole surrogate pair is kept by stepping over its second half; a lone half falls
        // through to isUnsafe() and becomes a space.
        if (pair)
            ++i;
        else if (isUnsafe(description.at(i)) || description.at(i).isSpace())
            description[i] = QLatin1Char(' ');
    }
    // Edges are trimmed after the cut, because the cut can itself leave a space or dot at the end.
    // "Invoice 3/4: May." comes out as "Invoice 3 4 May" if it fits the limit.
    description = withoutEdgeDotsAndSpaces(cutToBytes(description.simplified(), descriptionBytes));
    QStringList parts;
    if (document.date.isValid())
        parts << document.date.toString(QStringLiteral("yyyy-MM-dd"));
    if (!description.isEmpty())
        parts << description;
    parts << QStringLiteral("[%1]").arg(document.id);
    QString name = parts.join(QLatin1Char(' ')) + QStringLiteral(".pdf");
    // Only an undated name can match, as a date puts digits first: "CON.old" with id 12 gives
    // "_CON.old [12].pdf".
    if (isDeviceName(name))
        name.prepend(QLatin1Char('_'));
    return name;
}

ExportNames::ExportNames(const QString &folder)
{
    const QStringList existing = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : existing)
        m_taken.insert(foldedName(name));
}

QString ExportNames::claim(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot in first place starts no extension, so ".notes" is numbered as ".notes (2)".
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    QString candidate = name;
    // Numbering starts at 2, and names are compared in folded form: with "all.pdf" and "all
    // (2).pdf" taken, "all.pdf" yields "all (3).pdf".
    for (int number = 2; m_taken.contains(foldedName(candidate)); ++number)
        candidate = QStringLiteral("%1 (%2)%3").arg(stem).arg(number).arg(extension);
    m_taken.insert(foldedName(candidate));
    return candidate;
}

} // namespace filora
