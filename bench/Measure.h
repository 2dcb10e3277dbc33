#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace filora::bench {

// Medians in milliseconds of two things measured in alternation, so that a noisy moment
// slows both alike and their ratio holds.
struct SideBySide
{
    double ours = 0;
    double reference = 0;
    double ratio() const { return reference > 0 ? ours / reference : 0; }
};
SideBySide sideBySide(int runs, const std::function<void()> &ours, const std::function<void()> &reference);
// Medians of several things measured in rotation, each run starting with the next one. With
// `warm`, each runs once first untimed; without, `runs` of 1 measures each exactly once.
std::vector<double> rotated(int runs, const std::vector<std::function<void()>> &work, bool warm = true);
double medianMs(int runs, const std::function<void()> &work);
// For figures whose every run needs a preparation that is not part of the time.
double elapsedMs(const std::function<void()> &work);
double median(std::vector<double> values);

// The kernel's figures of this process, in KiB: resident now, and the peak since the last
// resetPeakResident() (or the start).
long residentKiB();
long peakResidentKiB();
void resetPeakResident();

// One line of the table that scripts/bench prints: tab-separated, marked "row".
// `met` is empty for a figure without a target; a missed one prints `why` beside MISSED.
void emitRow(const QString &figure, const QString &ours, const QString &reference, const QString &ratio,
             const QString &target, std::optional<bool> met, const QString &why = {});
QString ms(double milliseconds);
QString ratioText(double ratio);
QString mebibytes(double kib);

} // namespace filora::bench
