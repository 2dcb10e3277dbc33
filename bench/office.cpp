// Many desks filing at once: 8 programs, each filing 500 documents (a small PDF, two tags) into
// one archive, on SQLite and on a PostgreSQL server of its own on the same machine and disk.
// The figures: documents filed per second by all together, and each program's slowest and
// median save, the server's beside SQLite's. Both sync every commit to the disk.
// filora-bench-office <work folder>
#include "Measure.h"
#include "ServerArchive.h"

#include "archive/Archive.h"
#include "support/Engines.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace filora;
using namespace filora::bench;

namespace {

constexpr int programs = 8;
constexpr int documentsEach = 500;

// One program: files `count` documents and prints each save's milliseconds, one a line.
int fileDocuments(const QString &folder, int count)
{
    const std::unique_ptr<Archive> archive = Archive::open(folder);
    const QList<TagId> tags{archive->findOrAddTag(QStringLiteral("Bills"))->id,
                            archive->findOrAddTag(QStringLiteral("Office"))->id};
    const QString pdf =
        QDir::temp().filePath(QStringLiteral("filora-bench-office-%1.pdf").arg(QCoreApplication::applicationPid()));
    QFile file(pdf);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(QByteArray("%PDF-1.4\n") + QByteArray(20000, 'x') + QByteArray("\n%%EOF\n"));
    file.close();
    for (int i = 0; i < count; ++i) {
        QElapsedTimer timer;
        timer.start();
        const Outcome<DocumentId> filed = archive->fileDocument(
            DocumentDraft{QDate(2024, 1, 1).addDays(i % 300), QStringLiteral("Document %1").arg(i), tags, pdf});
        if (!filed) {
            std::fprintf(stderr, "%s\n", qPrintable(filed.problem().message));
            return 1;
        }
        std::printf("%.3f\n", static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    QFile::remove(pdf);
    return 0;
}

struct Filing
{
    double perSecond = 0;
    double slowest = 0;
    double median = 0;
};

Filing fileAtOnce(Engine engine, const QString &work)
{
    const QString folder = QDir(work).filePath(QString::fromLatin1(test::engineRow(engine)));
    QDir(folder).removeRecursively();
    QString problem;
    if (!test::makeDataFolder(engine, folder, &problem))
        qFatal("no archive: %s", qPrintable(problem));
    // SQLite syncs every commit to the disk: the server too, as one set up for real use does.
    if (engine == Engine::PostgreSQL && !syncServerCommits(folder))
        qFatal("the server does not sync its commits");
    // The tags exist before the programs start, so that none waits on another's first write.
    {
        const std::unique_ptr<Archive> archive = Archive::open(folder);
        for (const QString &name : {QStringLiteral("Bills"), QStringLiteral("Office")})
            if (!archive->findOrAddTag(name))
                qFatal("no tag %s", qPrintable(name));
    }
    std::vector<std::unique_ptr<QProcess>> running;
    QElapsedTimer wall;
    wall.start();
    for (int i = 0; i < programs; ++i) {
        running.push_back(std::make_unique<QProcess>());
        running.back()->start(QCoreApplication::applicationFilePath(),
                              {QStringLiteral("--file"), folder, QString::number(documentsEach)});
    }
    std::vector<double> saves;
    for (const auto &program : running) {
        if (!program->waitForFinished(-1) || program->exitCode() != 0)
            qFatal("a filing program failed: %s", program->readAllStandardError().constData());
        for (const QByteArray &line : program->readAllStandardOutput().split('\n'))
            if (!line.isEmpty())
                saves.push_back(line.toDouble());
    }
    const double seconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;
    Filing filing;
    filing.perSecond = static_cast<double>(saves.size()) / seconds;
    filing.slowest = *std::max_element(saves.begin(), saves.end());
    filing.median = median(saves);
    return filing;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--file") == 0)
        return fileDocuments(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    if (argc != 2) {
        std::fprintf(stderr, "usage: filora-bench-office <work folder>\n");
        return 2;
    }
    const QString work = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(work);
    if (!test::PostgresServer::instance().isRunning()) {
        std::fprintf(stderr, "no PostgreSQL server: %s\n", qPrintable(test::PostgresServer::instance().problem()));
        return 1;
    }
    const Filing sqlite = fileAtOnce(Engine::SQLite, work);
    const Filing server = fileAtOnce(Engine::PostgreSQL, work);
    const QString what =
        QStringLiteral("%1 programs filing %2 documents each at once, ").arg(programs).arg(documentsEach);
    emitRow(what + QStringLiteral("documents per second (server vs SQLite)"),
            QStringLiteral("%1/s").arg(server.perSecond, 0, 'f', 1),
            QStringLiteral("%1/s").arg(sqlite.perSecond, 0, 'f', 1),
            ratioText(server.perSecond / sqlite.perSecond), QString(), std::nullopt);
    emitRow(what + QStringLiteral("slowest save"), ms(server.slowest), ms(sqlite.slowest),
            ratioText(server.slowest / sqlite.slowest), QString(), std::nullopt);
    emitRow(what + QStringLiteral("median save"), ms(server.median), ms(sqlite.median),
            ratioText(server.median / sqlite.median), QString(), std::nullopt);
    return 0;
}
