#pragma once

#include "cli/SearchCommand.h"

#include <QString>
#include <QStringList>

#include <optional>

class QTextStream;

namespace filora {

class Archive;

// `filora export --to DIR [filter] [--force] [--merge FILE]`: the documents `filora search` finds
// with the same filter options (the last date as --until, as --to names the folder) copied into
// DIR with index.csv, or with --merge written as the one PDF FILE (inside DIR when relative).
// A missing DIR is made; one that holds files is refused unless --force.
class ExportCommand
{
public:
    struct Request
    {
        SearchCommand::Request filter;
        QString folder;
        QString merged; // empty for a copy of each PDF
        bool force = false;
    };

    // The request the arguments after "export" make, or none with the reason in *error.
    static std::optional<Request> parse(const QStringList &arguments, QString *error);
    // Returns the exit status: 0 every document found exported, 1 nothing found, refused, or
    // something not exported (said on `err`).
    static int run(const Request &request, Archive &archive, QTextStream &out, QTextStream &err);
};

} // namespace filora
