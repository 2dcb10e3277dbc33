/*
 * Cuts a long list to its first lines plus one that counts the rest, and shows file paths this way
 * under a text in an information box.
 */
#include "ui/common/ShortList.h"

#include "core/Product.h"
#include "ui/common/Messages.h"

#include <QCoreApplication>
#include <QDir>

namespace filora {

namespace {
constexpr qsizetype linesNamed = 10;
}

QStringList shortList(const QStringList &lines)
{
    if (lines.size() <= linesNamed)
        return lines;
    QStringList shown = lines.first(linesNamed);
    shown << QCoreApplication::translate("ShortList", "and %n more.", nullptr, int(lines.size() - linesNamed));
    return shown;
}

void sayWithPaths(Messages &messages, QWidget *parent, const QString &text, const QStringList &paths)
{
    QStringList lines;
    for (const QString &path : paths)
        lines << QDir::toNativeSeparators(path);
    messages.show(parent, Messages::Icon::Information, QLatin1String(productName),
                  (QStringList{text} + shortList(lines)).join(QStringLiteral("\r\n")), Messages::Buttons::Ok);
}

} // namespace filora
