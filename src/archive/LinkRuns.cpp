/*
 * Sorts a copy of the links and folds neighbours into pairs: 7, 3, 4, 4 becomes [[3,4],[7,7]], and
 * no links give [].
 */
#include "archive/LinkRuns.h"

#include <algorithm>
#include <vector>

namespace filora {

QString linkRunsJson(std::span<const qint32> links)
{
    std::vector<qint32> sorted(links.begin(), links.end());
    std::sort(sorted.begin(), sorted.end());
    QString json(QLatin1Char('['));
    for (std::size_t start = 0; start < sorted.size();) {
        std::size_t end = start;
        // A difference of 0 is a repeated link, which stays in the run.
        while (end + 1 < sorted.size() && sorted[end + 1] - sorted[end] <= 1)
            ++end;
        if (start > 0)
            json += QLatin1Char(',');
        json += QStringLiteral("[%1,%2]").arg(sorted[start]).arg(sorted[end]);
        start = end + 1;
    }
    json += QLatin1Char(']');
    return json;
}

} // namespace filora
