// The background reading of 1,000 documents with a text layer, as the main window starts it once
// its first frame is shown: how long it takes, beside pdftotext run on each of the same files one
// after another; and the window's reads meanwhile (a search by tag with its first page of rows, a
// search by words with its snippets), beside the same reads once every text is read and nothing
// writes.
// filora-bench-textreading <work folder>
#include "Measure.h"
#include "Process.h"
#include "Words.h"

#include "archive/Archive.h"
#include "archive/SearchResult.h"
#include "support/Fixture.h"
#include "support/PrintedPages.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace filora;
using namespace filora::bench;

namespace {

constexpr int documents = 1000;
constexpr int wordsPerDocument = 300;
constexpr int wordsPerLine = 12;
constexpr int idleRuns = 50;
constexpr double readTargetMs = 20;

// Writes the letters to be filed: each a page of made-up text in a text layer.
QStringList writeLetters(const QDir &folder)
{
    // A fixed seed gives the generator the same sequence on every run, so the figures of two runs
    // can be compared.
    std::mt19937_64 random(0x52656164ULL);
    const ZipfDraw invented(inventedWords);
    QStringList paths;
    for (int i = 0; i < documents; ++i) {
        const QStringList words = documentText(random, invented, wordsPerDocument).split(QLatin1Char(' '));
        QStringList lines;
        // Cuts the text into lines of 12 words, so 300 words make 25 lines. `mid` stops at the end
        // of the list, so a count that 12 does not divide just leaves a shorter last line.
        for (qsizetype at = 0; at < words.size(); at += wordsPerLine)
            lines << words.mid(at, wordsPerLine).join(QLatin1Char(' '));
        const QString path = folder.filePath(QStringLiteral("letter-%1.pdf").arg(i, 4, 10, QLatin1Char('0')));
        QFile file(path);
        const QByteArray pdf = test::textLayerPdf(lines);
        // A short write counts as a failure too: a truncated PDF would be filed like the others
        // and distort the reading time.
        if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
            qFatal("cannot write %s", qPrintable(path));
        paths << path;
    }
    return paths;
}

// The reads of the main window: the found rows' first page, as the list shows it.
struct WindowReads
{
    // Held by reference, so the archive must outlive this struct; the const methods can still call
    // its non-const ones.
    Archive &archive;
    TagId tag;

    // Fetches each document of the first page and drops it, since only the time matters. Fewer
    // hits than a page simply end the loop sooner.
    void byTag() const
    {
        const SearchResult result = archive.find({tag}, std::nullopt);
        for (int row = 0; row < std::min(result.count(), SearchResult::pageSize); ++row)
            result.document(row);
    }
    void byWords() const
    {
        const QString words = QStringLiteral("invoice");
        // No tags and no dates: the words alone decide what is found.
        const SearchResult result = archive.find({}, std::nullopt, words);
        std::vector<DocumentId> page;
        for (int row = 0; row < std::min(result.count(), SearchResult::pageSize); ++row) {
            result.document(row);
            page.push_back(result.idAt(row));
        }
        // The snippets are asked for once for the whole page, after its ids are gathered, not row
        // by row.
        archive.snippets(page, words);
    }
};

// Milliseconds of each single read, kept apart so that the slowest can be judged as well as the
// median.
struct Reads
{
    std::vector<double> byTag;
    std::vector<double> byWords;
};

// Emits two rows for one kind of read, both against the idle median. The median row carries no
// verdict; the second passes only if the slowest read stays under the target.
void emitReadRows(const QString &what, const std::vector<double> &during, const std::vector<double> &idle)
{
    const double most = *std::max_element(during.begin(), during.end());
    const double idleMedian = median(idle);
    emitRow(QStringLiteral("%1 while reading text (median)").arg(what), ms(median(during)), ms(idleMedian),
            ratioText(median(during) / idleMedian), QString(), std::nullopt);
    // Counts with >= because the verdict below uses <: a read of exactly 20 ms is slow in both,
    // and the count is 0 just when the row passes.
    const auto slow = std::count_if(during.begin(), during.end(), [](double one) { return one >= readTargetMs; });
    emitRow(QStringLiteral("%1 while reading text (slowest of %2)").arg(what).arg(during.size()), ms(most),
            ms(idleMedian), ratioText(most / idleMedian), QStringLiteral("<%1 ms").arg(readTargetMs), most < readTargetMs,
            QStringLiteral("%1 at worst, %2 reads over %3 ms").arg(ms(most)).arg(slow).arg(readTargetMs));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: filora-bench-textreading <work folder>\n");
        return 2;
    }
    // The folder must exist before the temporary one is made inside it. QTemporaryDir replaces the
    // X's with a unique name and removes everything in it at the end.
    QDir().mkpath(arguments.at(1));
    QTemporaryDir work(QDir(arguments.at(1)).filePath(QStringLiteral("reading-XXXXXX")));
    if (!work.isValid())
        return 1;
    const QDir letters(work.filePath(QStringLiteral("letters")));
    letters.mkpath(QStringLiteral("."));
    const QStringList paths = writeLetters(letters);

    test::Fixture fixture;
    Archive &archive = fixture.makeDataFolder();
    const Outcome<Tag> tag = archive.addTag(QStringLiteral("Letters"));
    if (!tag)
        return 1;
    for (int i = 0; i < documents; ++i) {
        // Each letter is dated a day after the one before, from 1 January 2024 to 26 September
        // 2026 for the thousandth.
        const DocumentDraft draft{QDate(2024, 1, 1).addDays(i), QStringLiteral("Letter %1").arg(i), {tag->id},
                                  paths.at(i)};
        if (!archive.fileDocument(draft))
            qFatal("cannot file %s", qPrintable(paths.at(i)));
    }
    // Waited for here so that this work is not counted in the reading time.
    archive.waitForSearchIndex();
    const WindowReads window{archive, tag->id};
    Reads during;
    const double readingMs = elapsedMs([&] {
        archive.startTextReading({QStringLiteral("eng")});
        // The window's reads are the loop's only pause between two looks at the progress, so they
        // compete with the reading throughout. The time taken can overshoot its real end by up to
        // one pair of reads.
        while (archive.textProgress().done < documents) {
            during.byTag.push_back(elapsedMs([&] { window.byTag(); }));
            during.byWords.push_back(elapsedMs([&] { window.byWords(); }));
        }
    });
    Reads idle;
    // Runs only after the loop above has seen every document done, so these reads have no text
    // reading beside them.
    for (int i = 0; i < idleRuns; ++i) {
        idle.byTag.push_back(elapsedMs([&] { window.byTag(); }));
        idle.byWords.push_back(elapsedMs([&] { window.byWords(); }));
    }
    const double pdftotextMs = elapsedMs([&] {
        // One process after another, so the figure includes starting pdftotext 1,000 times. The
        // "-" sends the text to standard output instead of a file.
        for (const QString &path : paths)
            runProgram(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    });
    emitRow(QStringLiteral("background reading of %1 documents with a text layer vs pdftotext of each").arg(documents),
            ms(readingMs), ms(pdftotextMs), ratioText(readingMs / pdftotextMs), QString(), std::nullopt);
    emitReadRows(QStringLiteral("window's search by tag, first page of rows"), during.byTag, idle.byTag);
    emitReadRows(QStringLiteral("window's search by words, first page with snippets"), during.byWords, idle.byWords);
    // A last check on the figures: if the word finds nothing after the reading, the program fails
    // although the rows are already printed.
    if (archive.search({}, std::nullopt, QStringLiteral("invoice")).empty()) {
        std::fprintf(stderr, "the read text finds nothing\n");
        return 1;
    }
    return 0;
}
