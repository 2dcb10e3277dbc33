// Importing 1,000 one-page PDFs through the command line (filora import --folder), beside a plain
// `cp -r` of the same folder. Every run files into an archive of its own, made before it.
// filora-bench-import <work folder>
#include "Measure.h"
#include "Pdf.h"
#include "Process.h"

#include "archive/Archive.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr int files = 1000;
constexpr int runs = 3;

} // namespace

using namespace filora;
using namespace filora::bench;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const std::unique_ptr<QTemporaryDir> folder = workFolder(QCoreApplication::arguments(), QStringLiteral("import"));
    if (!folder)
        return 2;
    const QTemporaryDir &work = *folder;
    const QString sources = work.filePath(QStringLiteral("sources"));
    QDir().mkpath(sources);
    const QByteArray pdf = makePdf(scannedPageBytes);
    for (int i = 1; i <= files; ++i) {
        QFile file(QDir(sources).filePath(QStringLiteral("scan %1.pdf").arg(i, 4, 10, QLatin1Char('0'))));
        if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
            return 1;
    }
    const QString bin = QCoreApplication::applicationDirPath();
    // One archive and one copy's target per run, the warming run included.
    for (int run = 0; run <= runs; ++run) {
        const QString data = work.filePath(QStringLiteral("archive-%1").arg(run));
        if (!QDir().mkpath(data) || !Archive::create(data, bin + QStringLiteral("/dbm.mdb")))
            return 1;
    }

    int imported = 0;
    int copied = 0;
    const SideBySide times = sideBySide(
        runs,
        [&] {
            runProgram(bin + QStringLiteral("/filora"),
                       {QStringLiteral("import"), QStringLiteral("--archive"), work.filePath(QStringLiteral("archive-%1").arg(imported++)),
                        QStringLiteral("--tag"), QStringLiteral("Bench"), QStringLiteral("--folder"), sources},
                       files);
        },
        [&] {
            runProgram(QStringLiteral("cp"), {QStringLiteral("-r"), sources, work.filePath(QStringLiteral("copy-%1").arg(copied++))});
        });
    emitRow(QStringLiteral("import 1,000 one-page PDFs of 100 KB, filora import --folder vs cp -r (%1 ms a document)")
                .arg(times.ours / files, 0, 'f', 1),
            ms(times.ours), ms(times.reference), ratioText(times.ratio()), QStringLiteral("-"), std::nullopt);
    return 0;
}
