#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

class QTextStream;

namespace filora {

class Archive;

// `filora import`: files documents from PDFs and pictures through the archive, as the document
// dialog files them (src/pdf builds the working PDF, Archive::fileDocument files it whole or not
// at all). One document from all files, one per file (--each), or one per file of a folder's
// tree (--folder). A file that cannot be brought in is named on standard error and the rest go
// on; an archive that refuses a document stops the run. What was filed stays filed and each
// filed document is printed as "<link>\t<its PDF>". A file the archive holds already (as a
// stored PDF, or imported into a document) is named on standard error with that document and
// filed again, or left out with --skip-duplicates; neither is a failure.
class ImportCommand
{
public:
    struct Request
    {
        QString archive;             // the data folder; empty for the preferences' one
        std::optional<QDate> date;   // none: the file's modification date (--each, --folder only)
        QString description;         // empty: the file's name without its extension (--each, --folder only)
        QStringList tags;            // by name, at least one
        bool each = false;
        bool skipDuplicates = false;
        QString folder;              // --folder
        QStringList files;
    };

    // The request the arguments after "import" make, or none with the reason in *error.
    static std::optional<Request> parse(const QStringList &arguments, QString *error);
    // Files the request into the open archive; returns the exit status (0 all filed, 1 not).
    static int run(const Request &request, Archive &archive, QTextStream &out, QTextStream &err);
};

} // namespace filora
