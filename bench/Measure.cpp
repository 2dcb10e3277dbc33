/*
 * Times pieces of work, reads the process's memory figures from /proc and prints the results as
 * table rows. The comparing functions all take their times through elapsedMs and reduce them with
 * median, so one slow run hardly moves a figure. They differ in how they order the work and
 * whether it runs once untimed beforehand. The memory functions share one parser of the kernel's
 * status text, and the small formatters make the texts that emitRow takes.
 */
#include "Measure.h"

#include <QElapsedTimer>
#include <QFile>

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

// Sorts its own copy, so the caller's order stays. {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5 and {3, 1,
// 2} gives 2. The list must not be empty, so the callers need at least one run.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

SideBySide sideBySide(int runs, const std::function<void()> &ours, const std::function<void()> &reference)
{
    // One untimed run of each fills the caches, so that the first timed run is not a cold one.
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

std::vector<double> rotated(int runs, const std::vector<std::function<void()>> &work, bool warm)
{
    if (warm) {
        for (const auto &one : work)
            one();
    }
    std::vector<std::vector<double>> times(work.size());
    for (int i = 0; i < runs; ++i) {
        // Each run starts with another one, so none always inherits the others' warm caches.
        for (std::size_t k = 0; k < work.size(); ++k) {
            // With three pieces of work, run 0 goes 0, 1, 2 and run 1 goes 1, 2, 0. Times are
            // stored by `which`, not by position, so the medians come back in the order of `work`.
            const std::size_t which = (k + static_cast<std::size_t>(i)) % work.size();
            times[which].push_back(elapsedMs(work[which]));
        }
    }
    std::vector<double> medians;
    for (const std::vector<double> &one : times)
        medians.push_back(median(one));
    return medians;
}

double medianMs(int runs, const std::function<void()> &work)
{
    work();
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(elapsedMs(work));
    return median(times);
}

namespace {

// Finds one field of the status text: for "VmRSS", a line such as "VmRSS:   5120 kB" gives 5120.
// The result is 0 when the file cannot be opened or has no such field, so 0 means unknown rather
// than no memory.
long statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The colon makes the whole field name match, not just its beginning.
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLong();
    }
    return 0;
}

} // namespace

long residentKiB()
{
    return statusKiB("VmRSS");
}

long peakResidentKiB()
{
    return statusKiB("VmHWM");
}

void resetPeakResident()
{
    // Writing 5 to clear_refs resets the kernel's peak resident size to the present one.
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// The texts go out as they are, so a tab or line break within one would shift the columns.
void emitRow(const QString &figure, const QString &ours, const QString &reference, const QString &ratio,
             const QString &target, std::optional<bool> met, const QString &why)
{
    QString verdict = met ? (*met ? QStringLiteral("met") : QStringLiteral("MISSED")) : QStringLiteral("-");
    // The reason is added only to a missed target; with a target met, or none, `why` is ignored.
    if (met && !*met && !why.isEmpty())
        verdict += QStringLiteral(": ") + why;
    std::printf("row\t%s\t%s\t%s\t%s\t%s\t%s\n", qPrintable(figure), qPrintable(ours), qPrintable(reference),
                qPrintable(ratio), qPrintable(target), qPrintable(verdict));
    // Standard output is buffered in blocks when it is piped; flushing hands each row on at once
    // and keeps it if the program ends abruptly later.
    std::fflush(stdout);
}

// Short times keep two decimals, longer ones one: 3.14159 becomes "3.14 ms" and 123.456 becomes
// "123.5 ms".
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
