// Backing up the 100,000-document archive through the command line (filora backup) into an empty
// folder, beside `cp -r` of the same data folder; a second backup after 100 new documents, beside
// the first; and `filora check --verify` beside `sha256sum` over the same PDFs. Everything runs on
// a copy of the cached archive in the work folder, which the backups' recorded hashes and the new
// documents change.
// filora-bench-backup <cache folder> <documents> <work folder>
#include "Archive.h"
#include "Measure.h"
#include "Pdf.h"
#include "Process.h"

#include "archive/Archive.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>


namespace {

// A full backup of 100,000 PDFs takes over a minute (each copy fsynced and renamed in): one timed
// run after the warming one keeps the part under scripts/bench's ten minutes.
constexpr int fullRuns = 1;
constexpr int runs = 3;
constexpr int newDocuments = 100;

} // namespace

using namespace filora;
using namespace filora::bench;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const std::optional<FigureArchive> figure =
        figureArchive(arguments, 4, "usage: filora-bench-backup <cache folder> <documents> <work folder>");
    if (!figure)
        return 2;
    const std::unique_ptr<QTemporaryDir> folder = temporaryFolderIn(arguments.at(3), QStringLiteral("backup"));
    if (!folder)
        return 1;
    const QTemporaryDir &work = *folder;
    const QString filora = QCoreApplication::applicationDirPath() + QStringLiteral("/filora");
    const QString data = work.filePath(QStringLiteral("data"));
    runProgram(QStringLiteral("cp"), {QStringLiteral("-r"), dataFolder(figure->folder), data});
    // The first verify records the hashes the generated archive lacks; the timed ones only read.
    runProgram(filora, {QStringLiteral("check"), QStringLiteral("--archive"), data, QStringLiteral("--verify")});

    int backups = 0;
    int copies = 0;
    const SideBySide first = sideBySide(
        fullRuns,
        [&] {
            runProgram(filora, {QStringLiteral("backup"), QStringLiteral("--archive"), data, QStringLiteral("--to"),
                                work.filePath(QStringLiteral("backup-%1").arg(backups++))});
        },
        [&] { runProgram(QStringLiteral("cp"), {QStringLiteral("-r"), data, work.filePath(QStringLiteral("copy-%1").arg(copies++))}); });
    const QString documents = QLocale(QLocale::English).toString(figure->spec.documents);
    emitRow(QStringLiteral("backup %1 docs into an empty folder, filora backup vs cp -r").arg(documents), ms(first.ours),
            ms(first.reference), ratioText(first.ratio()), QStringLiteral("-"), std::nullopt);

    // Each run files 100 documents more and backs up again into the first backup's folder.
    std::vector<double> seconds;
    {
        const std::unique_ptr<Archive> archive = Archive::open(data);
        const TagId tag = archive->findOrAddTag(QStringLiteral("Backup bench"))->id;
        const QByteArray pdf = makePdf(scannedPageBytes);
        const QString working = work.filePath(QStringLiteral("new.pdf"));
        for (int run = 0; run < runs; ++run) {
            for (int i = 0; i < newDocuments; ++i) {
                QFile file(working);
                if (!file.open(QIODevice::WriteOnly) || file.write(pdf + QByteArray::number(run * newDocuments + i)) <= 0)
                    return 1;
                file.close();
                if (!archive->fileDocument(DocumentDraft{lastDate(), QStringLiteral("New"), {tag}, working}))
                    return 1;
            }
            seconds.push_back(elapsedMs([&] {
                runProgram(filora, {QStringLiteral("backup"), QStringLiteral("--archive"), data, QStringLiteral("--to"),
                                    work.filePath(QStringLiteral("backup-0"))});
            }));
        }
    }
    const double second = median(seconds);
    emitRow(QStringLiteral("second backup of %1 docs after 100 new ones vs the first backup").arg(documents), ms(second),
            ms(first.ours), ratioText(first.ours > 0 ? second / first.ours : 0), QStringLiteral("-"), std::nullopt);

    const SideBySide verify = sideBySide(
        runs, [&] { runProgram(filora, {QStringLiteral("check"), QStringLiteral("--archive"), data, QStringLiteral("--verify")}); },
        [&] {
            runProgram(QStringLiteral("find"), {QDir(data).filePath(QLatin1String(Archive::pdfFolderName)), QStringLiteral("-type"),
                                                QStringLiteral("f"), QStringLiteral("-exec"), QStringLiteral("sha256sum"),
                                                QStringLiteral("{}"), QStringLiteral("+")});
        });
    emitRow(QStringLiteral("check --verify %1 docs vs sha256sum of the same PDFs").arg(documents), ms(verify.ours),
            ms(verify.reference), ratioText(verify.ratio()), QStringLiteral("-"), std::nullopt);
    return 0;
}
