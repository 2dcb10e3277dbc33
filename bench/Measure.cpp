#include "Measure.h"

#include <QElapsedTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace filora::bench {

double elapsedMs(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

SideBySide sideBySide(int runs, const std::function<void()> &ours, const std::function<void()> &reference)
{
    ours();
    reference();
    std::vector<double> oursTimes;
    std::vector<double> referenceTimes;
    for (int i = 0; i < runs; ++i) {
        // Alternate which goes first, so neither always inherits the other's warm caches.
        if (i % 2) {
            referenceTimes.push_back(elapsedMs(reference));
            oursTimes.push_back(elapsedMs(ours));
        } else {
            oursTimes.push_back(elapsedMs(ours));
            referenceTimes.push_back(elapsedMs(reference));
        }
    }
    return {median(oursTimes), median(referenceTimes)};
}

double medianMs(int runs, const std::function<void()> &work)
{
    work();
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(elapsedMs(work));
    return median(times);
}

long peakRssKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void emitRow(const QString &figure, const QString &ours, const QString &reference, const QString &ratio,
             const QString &target, std::optional<bool> met)
{
    const QString verdict = met ? (*met ? QStringLiteral("met") : QStringLiteral("MISSED")) : QStringLiteral("-");
    std::printf("row\t%s\t%s\t%s\t%s\t%s\t%s\n", qPrintable(figure), qPrintable(ours), qPrintable(reference),
                qPrintable(ratio), qPrintable(target), qPrintable(verdict));
    std::fflush(stdout);
}

QString ms(double milliseconds)
{
    return milliseconds < 10 ? QStringLiteral("%1 ms").arg(milliseconds, 0, 'f', 2)
                             : QStringLiteral("%1 ms").arg(milliseconds, 0, 'f', 1);
}

QString ratioText(double ratio)
{
    return QStringLiteral("%1x").arg(ratio, 0, 'f', 2);
}

QString mebibytes(double kib)
{
    return QStringLiteral("%1 MiB").arg(kib / 1024.0, 0, 'f', 1);
}

} // namespace filora::bench
