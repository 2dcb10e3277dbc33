#pragma once

#include <QString>

#include <optional>

namespace filora {

// The value of an option written "--name=value": taken off `argument`, which keeps "--name".
// None for any other argument.
inline std::optional<QString> takeAttachedValue(QString &argument)
{
    const qsizetype equals = argument.indexOf(QLatin1Char('='));
    if (!argument.startsWith(QLatin1String("--")) || equals <= 0)
        return std::nullopt;
    const QString value = argument.mid(equals + 1);
    argument.truncate(equals);
    return value;
}

} // namespace filora
