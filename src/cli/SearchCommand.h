#pragma once

#include "cli/FilterOptions.h"

#include <QString>
#include <QStringList>

#include <optional>

class QTextStream;

namespace filora {

class Archive;

// `filora search`: the documents with the words in their text (all of them, the last also as a
// prefix), carrying one of the tags (all of them, none of them, as --match says), within the
// dates; as the main window searches. Prints one line per document on standard output,
// "YYYY-MM-DD<TAB>description<TAB>path", in the search's order, and nothing else there.
class SearchCommand
{
public:
    struct Request
    {
        QString archive; // the data folder; empty for the preferences' one
        FilterOptions filter;
    };

    static constexpr int found = 0;
    static constexpr int nothingFound = 1;
    static constexpr int failed = 2;

    // The request the arguments after "search" make, or none with the reason in *error. The
    // last date may be given as --until as well as --to.
    static std::optional<Request> parse(const QStringList &arguments, QString *error);
    // Returns the exit status: found, nothingFound, or failed (said on `err`).
    static int run(const Request &request, Archive &archive, QTextStream &out, QTextStream &err);
};

} // namespace filora
