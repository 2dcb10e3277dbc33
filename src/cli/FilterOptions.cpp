/*
 * Collects a command's filter options, judges them together and turns them into one archive
 * search. take() is called for one parsed option at a time and adds to the fields, check() comes
 * after the last of them because it looks at combinations, and search() resolves the tag names to
 * ids before it asks the archive. A refused value or combination leaves its reason in *error,
 * while search() writes to the stream.
 */
#include "cli/FilterOptions.h"

#include "archive/TagNames.h"

#include <QCoreApplication>
#include <QTextStream>

#include <algorithm>

namespace filora {

QStringList FilterOptions::names()
{
    return {QStringLiteral("--text"), QStringLiteral("--tag"),   QStringLiteral("--from"),
            QStringLiteral("--to"),   QStringLiteral("--until"), QStringLiteral("--match")};
}

bool FilterOptions::take(const Option &option, QString *error)
{
    if (option.name == QLatin1String("--tag")) {
        if (option.value.trimmed().isEmpty()) {
            *error = QStringLiteral("--tag needs a name.");
            return false;
        }
        tags << option.value;
    } else if (option.name == QLatin1String("--text")) {
        // Repeated options add up: --text red --text car searches for "red car".
        words += (words.isEmpty() ? QString() : QStringLiteral(" ")) + option.value;
    } else if (option.name == QLatin1String("--match")) {
        const std::optional<TagMatch> named = tagMatchNamed(option.value);
        if (!named) {
            *error = QCoreApplication::translate("FilterOptions", "--match wants any, all or none, not \"%1\".")
                         .arg(option.value);
            return false;
        }
        match = *named;
    } else {
        // Whatever is not matched above is a date, and --to and --until share one field, so the
        // later one wins. A name added to names() needs its own branch above, or it is read as the
        // last date.
        std::optional<QDate> &date = option.name == QLatin1String("--from") ? from : to;
        date = isoDate(option.value);
        if (!date) {
            *error = QStringLiteral("%1 wants a date as YYYY-MM-DD, such as 2026-12-18, not \"%2\".")
                         .arg(option.name, option.value);
            return false;
        }
    }
    return true;
}

bool FilterOptions::check(QString *error) const
{
    if (words.trimmed().isEmpty() && tags.isEmpty()) {
        *error = QStringLiteral("--text or --tag is needed.");
        return false;
    }
    // Equal dates pass and mean that single day.
    if (from && to && *from > *to) {
        *error = QStringLiteral("--from comes after --to.");
        return false;
    }
    return true;
}

std::optional<std::vector<Document>> FilterOptions::search(Archive &archive, const QString &command, QTextStream &err) const
{
    QList<TagId> ids;
    if (!tags.isEmpty()) {
        const QList<Tag> known = archive.tags();
        bool unknown = false;
        for (const QString &name : tags) {
            const QString fold = foldedName(name);
            // Both sides are folded, so a name matches whenever its folded form equals that of a
            // known tag.
            const auto same = std::find_if(known.cbegin(), known.cend(),
                                           [&](const Tag &tag) { return foldedName(tag.name) == fold; });
            if (same == known.cend()) {
                err << "filora " << command << ": there is no tag \"" << name << "\".\n";
                unknown = true;
            } else if (!ids.contains(same->id)) {
                // Two spellings of one tag give one id.
                ids << same->id;
            }
        }
        // Must precede the empty result below: with only unknown names, --match none would
        // otherwise report nothing found instead of a refusal.
        if (unknown && match == TagMatch::None) {
            err << "filora " << command << ": "
                << QCoreApplication::translate("FilterOptions", "--match none takes only tags that exist.") << '\n';
            return std::nullopt;
        }
        // Tags asked for, none of them known, or one unknown of all asked for: nothing carries them.
        if (ids.isEmpty() || (unknown && match == TagMatch::All))
            return std::vector<Document>();
    }
    // Stays empty without dates. An open end gets a far bound, so --from 2026-01-01 alone runs to
    // 9999-12-31.
    std::optional<DateRange> dates;
    if (from || to)
        dates = DateRange{from.value_or(QDate(100, 1, 1)), to.value_or(QDate(9999, 12, 31))};
    // Only a warning, asked for when there are words; the search still runs.
    if (const QString off = words.isEmpty() ? QString() : archive.textSearchOff(); !off.isEmpty())
        err << "filora " << command << ": " << off << '\n';
    return archive.search(ids, dates, words, match);
}

} // namespace filora
