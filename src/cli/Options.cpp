/*
 * Splits a command's arguments into names and values, and reads dates. parseOptions() knows only
 * the names it is handed; what a repeated option or an empty value means is left to its caller.
 */
#include "cli/Options.h"

#include <QRegularExpression>

namespace filora {

std::optional<QList<Option>> parseOptions(const QStringList &arguments, const QStringList &valued,
                                          const QStringList &flags, QString *error)
{
    QList<Option> options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString name = arguments.at(i);
        std::optional<QString> value;
        if (const qsizetype equals = name.indexOf(QLatin1Char('=')); name.startsWith(QLatin1String("--")) && equals > 0) {
            value = name.mid(equals + 1);
            name.truncate(equals);
        }
        // A flag written with a value, such as "--all=1", is not taken here and ends as an error
        // below.
        if (flags.contains(name) && !value) {
            options << Option{name, {}};
            continue;
        }
        if (!valued.contains(name)) {
            *error = name.startsWith(QLatin1Char('-')) ? QStringLiteral("there is no option %1.").arg(name)
                                                       : QStringLiteral("\"%1\" is not an option.").arg(name);
            return std::nullopt;
        }
        if (!value) {
            if (i + 1 >= arguments.size()) {
                *error = QStringLiteral("%1 needs a value.").arg(name);
                return std::nullopt;
            }
            // Taken as it stands, so in "--text --tag" the second word is the text.
            value = arguments.at(++i);
        }
        options << Option{name, *value};
    }
    return options;
}

std::optional<QDate> isoDate(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    // The pattern holds the form and QDate the calendar: 2026-02-30 passes here but gives an
    // invalid date, and so none.
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QDate date = QDate::fromString(text, Qt::ISODate);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

} // namespace filora
