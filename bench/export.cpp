// Exporting 1,000 documents of 100 KB PDFs through the command line (filora export --to, each PDF
// with index.csv; and --merge, one PDF), beside a plain `cp` of the same stored PDFs into an
// empty folder. Every run writes into a folder of its own.
// filora-bench-export <work folder>
#include "Measure.h"
#include "Pdf.h"
#include "Process.h"

#include "archive/Archive.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The row titles below spell this number out as 1,000, so change them together.
constexpr int documents = 1000;
constexpr int runs = 3;

} // namespace

using namespace filora;
using namespace filora::bench;

// Builds a fresh archive, lists its stored PDFs, then times the two kinds of export against the
// same copy. Returns 2 without a work folder and 1 when the setup fails.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const std::unique_ptr<QTemporaryDir> folder = workFolder(QCoreApplication::arguments(), QStringLiteral("export"));
    if (!folder)
        return 2;
    const QTemporaryDir &work = *folder;
    const QString bin = QCoreApplication::applicationDirPath();
    const QString data = work.filePath(QStringLiteral("data"));
    if (!QDir().mkpath(data) || !Archive::create(data, bin + QStringLiteral("/dbm.mdb")))
        return 1;
    {
        // This block closes the archive before the export program, a process of its own, opens the
        // same folder.
        const std::unique_ptr<Archive> archive = Archive::open(data);
        // Every document carries this tag, and the export selects by its name, so both sides
        // handle the same 1,000 PDFs.
        const TagId tag = archive->addTag(QStringLiteral("Bench"))->id;
        const QString working = work.filePath(QStringLiteral("new.pdf"));
        const QByteArray pdf = makePdf(scannedPageBytes);
        for (int i = 0; i < documents; ++i) {
            QFile file(working);
            // Opening for writing empties the file left from the round before. The number appended
            // after the PDF's bytes makes each document's content different.
            if (!file.open(QIODevice::WriteOnly) || file.write(pdf + QByteArray::number(i)) <= 0)
                return 1;
            // Closing flushes the buffered bytes, so the archive finds the whole file when it
            // reads it by path.
            file.close();
            // One document a day, from 1 January 2020 (i = 0) to 26 September 2022 (i = 999).
            const QDate date = QDate(2020, 1, 1).addDays(i);
            if (!archive->fileDocument(DocumentDraft{date, QStringLiteral("Bench document %1").arg(i), {tag}, working}))
                return 1;
        }
    }
    QStringList stored;
    for (QDirIterator it(QDir(data).filePath(QLatin1String(Archive::pdfFolderName)), {QStringLiteral("*.pdf")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        stored << it.next();
    // A different count would have the copy and the export do unequal work, so the program stops
    // before timing anything.
    if (stored.size() != documents)
        return 1;

    const QString filora = bin + QStringLiteral("/filora");
    // Counted outside the lambda, so the numbering runs on through both rows and no copy lands in
    // an earlier one's folder.
    int copies = 0;
    const auto plainCopy = [&] {
        const QString target = work.filePath(QStringLiteral("copy-%1").arg(copies++));
        // With -t, cp needs a target folder that already exists; making it is part of the timed
        // copy.
        QDir().mkpath(target);
        runProgram(QStringLiteral("cp"), QStringList{QStringLiteral("-t"), target} + stored);
    };
    int exports = 0;
    // Each run exports into a new folder, with these options after --to.
    const auto exportRow = [&](const QString &figure, const QStringList &options) {
        const SideBySide times = sideBySide(
            runs,
            [&] {
                runProgram(filora, QStringList{QStringLiteral("export"), QStringLiteral("--archive"), data,
                                               QStringLiteral("--tag"), QStringLiteral("Bench"), QStringLiteral("--to"),
                                               work.filePath(QStringLiteral("export-%1").arg(exports++))}
                                       + options);
            },
            plainCopy);
        // The dash and the empty last value mean that this figure has no target to pass or fail.
        emitRow(figure, ms(times.ours), ms(times.reference), ratioText(times.ratio()), QStringLiteral("-"), std::nullopt);
    };
    exportRow(QStringLiteral("export 1,000 docs of 100 KB with index.csv, filora export vs cp of the PDFs"), {});
    exportRow(QStringLiteral("export 1,000 docs of 100 KB merged into one PDF, filora export --merge vs cp of the PDFs"),
              {QStringLiteral("--merge"), QStringLiteral("all.pdf")});
    return 0;
}
