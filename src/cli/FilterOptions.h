#pragma once

#include "archive/Archive.h"
#include "cli/Options.h"
#include "core/TagMatch.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QTextStream;

namespace filora {

// Which documents a command works on, as the main window's filter finds them: --text WORDS,
// --tag TAG (once per tag), --from and --to (or --until, where --to names something else)
// YYYY-MM-DD, --match any|all|none. Each takes a value.
struct FilterOptions
{
    QString words;
    QStringList tags; // by name
    std::optional<QDate> from;
    std::optional<QDate> to;
    TagMatch match = TagMatch::Any;

    // The options' names, for parseOptions.
    static QStringList names();
    // Takes one of those options; false, with the reason in *error, for a value it cannot take.
    bool take(const Option &option, QString *error);
    // Once every option is taken: false, with the reason in *error, for neither --text nor --tag,
    // or --from after --to.
    bool check(QString *error) const;
    // The documents found, in the search's order. A tag name the archive lacks is named on `err`
    // after "filora <command>: "; with every name unknown, or with one unknown for all of the
    // tags, nothing is found. None of the tags cannot leave out a tag that does not exist: an
    // unknown name then refuses the search (no result, the reason on `err`).
    std::optional<std::vector<Document>> search(Archive &archive, const QString &command, QTextStream &err) const;
};

} // namespace filora
