#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace filora {

struct Option
{
    QString name; // "--tag"
    QString value; // empty for a flag
};

// The options of a command, in the order given: "--name value" or "--name=value" for the names in
// `valued`, "--name" alone for those in `flags`. None, with the reason in *error, for any other
// argument or a missing value.
std::optional<QList<Option>> parseOptions(const QStringList &arguments, const QStringList &valued,
                                          const QStringList &flags, QString *error);

// A date written YYYY-MM-DD; none for anything else.
std::optional<QDate> isoDate(const QString &text);

} // namespace filora
