// Start-up to a shown main window with the saved filter restored and searched: the whole
// process of filora-bench-filora (the program, ending after its first painted search) beside a
// maximised Qt main window painting a table of 20 rows of text, wall time and peak memory.
// filora-bench-startup <cache folder> <documents>
#include "Archive.h"
#include "Measure.h"
#include "Session.h"

#include "core/Clock.h"
#include "core/DateNumber.h"
#include "support/Fixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <vector>

extern char **environ;

using namespace filora;
using namespace filora::bench;

namespace {

struct Run
{
    double ms = 0;
    long peakKiB = 0;
    bool ended = false;
};

// Starts the program with the extra environment, waits for it (at most `limitMs`) and takes its
// wall time and peak memory from the kernel.
Run runProcess(const QString &program, const QStringList &extraEnvironment, int limitMs)
{
    QList<QByteArray> storage;
    QList<QByteArray> replaced;
    for (const QString &entry : extraEnvironment) {
        storage << entry.toLocal8Bit();
        replaced << storage.last().left(storage.last().indexOf('=') + 1);
    }
    // The program reads the first of two same-named entries: ours must be the only ones.
    for (char **e = environ; *e; ++e) {
        const QByteArray entry(*e);
        if (std::none_of(replaced.cbegin(), replaced.cend(), [&](const QByteArray &key) { return entry.startsWith(key); }))
            storage << entry;
    }
    std::vector<char *> env;
    for (QByteArray &entry : storage)
        env.push_back(entry.data());
    env.push_back(nullptr);
    QByteArray path = QFile::encodeName(program);
    char *argv[] = {path.data(), nullptr};

    Run run;
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, path.constData(), nullptr, nullptr, argv, env.data()) != 0)
        return run;
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, WNOHANG, &usage) == 0) {
        if (timer.elapsed() > limitMs) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            return run;
        }
        QThread::usleep(200);
    }
    run.ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    run.peakKiB = usage.ru_maxrss;
    run.ended = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

void writePreferences(const QString &xdg, const QString &dataFolder)
{
    const QString folder = QDir(xdg).filePath(QStringLiteral("Brenlow"));
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(QStringLiteral("Filora_Preferences.xml")));
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write the preferences file");
    // The filter of the last search: the three common tags over the last six months.
    QByteArray xml = "<?xml version=\"1.0\"?>\n<Filora><dblocation>" + dataFolder.toHtmlEscaped().toUtf8()
        + "</dblocation><chkDates>0</chkDates><dtFrom>" + QByteArray::number(dateNumber(lastDate().addMonths(-6)))
        + "</dtFrom><dtTo>" + QByteArray::number(dateNumber(lastDate()))
        + "</dtTo><tagprofiles><filoraloadfilter>";
    for (int link = 1; link <= 3; ++link)
        xml += "<Tag" + QByteArray::number(link) + ">1</Tag" + QByteArray::number(link) + ">";
    xml += "</filoraloadfilter></tagprofiles></Filora>\n";
    file.write(xml);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const std::optional<FigureArchive> found =
        figureArchive(QCoreApplication::arguments(), 3, "filora-bench-startup <cache folder> <documents>");
    if (!found)
        return 2;
    const auto &[spec, archive] = *found;
    const QString bin = QCoreApplication::applicationDirPath();
    const QString filora = QDir(bin).filePath(QStringLiteral("filora-bench-filora"));
    const QString textWindow = QDir(bin).filePath(QStringLiteral("filora-bench-textwindow"));

    QTemporaryDir home;
    const QString xdg = QDir(home.path()).filePath(QStringLiteral("xdg"));
    writePreferences(xdg, dataFolder(archive));
    const QStringList environment{QStringLiteral("XDG_DATA_HOME=") + xdg, QStringLiteral("QT_QPA_PLATFORM=offscreen")};
    std::vector<double> ours;
    std::vector<double> reference;
    long oursPeak = 0;
    long referencePeak = 0;
    for (int i = 0; i < 6; ++i) {
        const Run a = runProcess(filora, environment, 30000);
        const Run b = runProcess(textWindow, environment, 30000);
        if (!a.ended || !b.ended) {
            emitRow(QStringLiteral("start-up to searched window, %1 docs").arg(spec.documents),
                    QStringLiteral("not measured"), QStringLiteral("-"), QStringLiteral("-"),
                    QStringLiteral("both must end after their first paint, the program with results"),
                    std::nullopt);
            return 1;
        }
        // The first pair only warms the file caches.
        if (i == 0)
            continue;
        ours.push_back(a.ms);
        reference.push_back(b.ms);
        oursPeak = std::max(oursPeak, a.peakKiB);
        referencePeak = std::max(referencePeak, b.peakKiB);
    }
    // The search the start-up ends with, in this process through the same window. After the
    // processes: a child's peak memory counts from this process's size at its start.
    double search = 0;
    {
        test::Fixture fixture;
        clock::setFixed(QDateTime(lastDate(), QTime(12, 0)));
        Session session(fixture, archive);
        session.setFilter({1, 2, 3}, false, spec.tags);
        search = medianMs(5, [&] { session.searchAndPaint(); });
        clock::setFixed(QDateTime());
    }

    const double oursMs = median(ours);
    const double referenceMs = median(reference);
    const double ratio = oursMs / referenceMs;
    emitRow(QStringLiteral("start-up to searched window, %1 docs (search alone %2)").arg(spec.documents).arg(ms(search)),
            ms(oursMs), ms(referenceMs), ratioText(ratio), QStringLiteral("<=1.3x text window"), ratio <= 1.3,
            QStringLiteral("%1 more than the text window").arg(ms(oursMs - referenceMs)));
    emitRow(QStringLiteral("start-up peak memory, %1 docs").arg(spec.documents), mebibytes(static_cast<double>(oursPeak)),
            mebibytes(static_cast<double>(referencePeak)),
            ratioText(static_cast<double>(oursPeak) / static_cast<double>(referencePeak)), QStringLiteral("-"),
            std::nullopt);
    return 0;
}
