#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QTextStream;

namespace filora {

class Archive;

// `filora reindex`: reads the text of every document that has none (or whose reading failed), or
// with --all of every document, and returns when done. Progress goes to standard error, as
// "Reading text: 1,204 of 18,000"; each document whose text cannot be read is named there too.
class ReindexCommand
{
public:
    struct Request
    {
        QString archive; // the data folder; empty for the preferences' one
        bool all = false;
    };

    // The request the arguments after "reindex" make, or none with the reason in *error.
    static std::optional<Request> parse(const QStringList &arguments, QString *error);
    // Reads with OCR in `languages` (none: the default); returns the exit status (0 done, 1 failed).
    static int run(const Request &request, const QStringList &languages, Archive &archive, QTextStream &err);
};

} // namespace filora
