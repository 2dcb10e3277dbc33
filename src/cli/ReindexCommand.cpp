/*
 * Has the archive read document texts again and stays until that is done, showing progress on the
 * error stream. run() first asks the archive which documents to read, then starts the reading and
 * polls it about once a second. Documents that could not be read are listed after the loop, so
 * they do not break up the progress line.
 */
#include "cli/ReindexCommand.h"

#include "archive/Archive.h"
#include "cli/Options.h"

#include <QLocale>
#include <QTextStream>

#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace filora {

namespace {

QString progressText(const TextProgress &progress)
{
    // Fixed to English so that the digits are grouped alike under any user locale, as in 1,204.
    const QLocale english(QLocale::English);
    return QStringLiteral("Reading text: %1 of %2").arg(english.toString(progress.done), english.toString(progress.total));
}

} // namespace

std::optional<ReindexCommand::Request> ReindexCommand::parse(const QStringList &arguments, QString *error)
{
    const std::optional<QList<Option>> options =
        parseOptions(arguments, {QStringLiteral("--archive")}, {QStringLiteral("--all")}, error);
    if (!options)
        return std::nullopt;
    Request request;
    for (const Option &option : *options) {
        if (option.name == QLatin1String("--all"))
            request.all = true;
        else
            request.archive = option.value;
    }
    return request;
}

int ReindexCommand::run(const Request &request, const QStringList &languages, Archive &archive, QTextStream &err)
{
    // Missing languages are only named and the run goes on; a text search that is off ends it.
    if (const QString missing = Archive::missingOcrLanguages(languages); !missing.isEmpty())
        err << "filora reindex: " << missing << Qt::endl;
    if (const QString off = archive.textSearchOff(); !off.isEmpty()) {
        err << "filora reindex: " << off << Qt::endl;
        return 1;
    }
    const Outcome<int> again = archive.readTextAgain(request.all ? TextAgain::Every : TextAgain::NotRead);
    if (!again) {
        err << "filora reindex: " << again.problem().message << Qt::endl;
        return 1;
    }
    archive.startTextReading(languages);
    // On a terminal the line is rewritten in place; elsewhere each change is a line of its own.
    const char *const lineEnd = ::isatty(STDERR_FILENO) ? "\r" : "\n";
    // No real count is -1, so the first round prints a line.
    TextProgress shown{-1, -1, false};
    for (;;) {
        // Taken before the progress, so the round that ends the loop still prints the final
        // counts.
        const bool done = archive.waitForText(std::chrono::seconds(1));
        const TextProgress progress = archive.textProgress();
        if (progress != shown) {
            err << progressText(progress) << lineEnd << Qt::flush;
            shown = progress;
        }
        if (done)
            break;
    }
    // The cursor still stands on the progress line, which the next message would overwrite.
    if (*lineEnd == '\r')
        err << '\n';
    // These do not change the exit status. Where no path can be had, the bare file name stands in.
    for (const auto &[document, reason] : archive.unreadTexts()) {
        const Outcome<QString> pdf = archive.pdfPath(document);
        err << "filora reindex: text not read: " << (pdf ? *pdf : document.fileName) << ": " << reason << '\n';
    }
    // With 1200 of 1204 done, 4 are left to the other program.
    if (shown.done < shown.total)
        err << "filora reindex: " << shown.total - shown.done
            << " documents are being read by another program, which will finish them.\n";
    err.flush();
    return 0;
}

} // namespace filora
