/*
 * Turns a view's selection into sorted, separate runs of rows once, in the constructor; the other
 * methods only read those runs. Counting and finding the first row cost nothing per row, while
 * rows() and ids() build a list with an entry for each selected row.
 */
#include "ui/main/ResultSelection.h"

#include "ui/main/ResultsModel.h"

#include <algorithm>

namespace filora {

ResultSelection::ResultSelection(const QItemSelection &selection)
{
    std::vector<std::pair<int, int>> ranges;
    ranges.reserve(selection.size());
    for (const QItemSelectionRange &range : selection) {
        if (range.isValid())
            ranges.emplace_back(range.top(), range.bottom());
    }
    std::sort(ranges.begin(), ranges.end());
    // The ranges of whole rows may overlap and touch: one run for each stretch of rows.
    for (const auto &[top, bottom] : ranges) {
        // Sorting lets each range be compared with the last run alone. Ranges 0-3, 2-5, 6-6 and
        // 9-9 become 0-6 and 9-9, a count of 8. The maximum keeps a range inside the run, such as
        // 2-3 in 0-9, from shortening it.
        if (!m_runs.empty() && top <= m_runs.back().second + 1)
            m_runs.back().second = std::max(m_runs.back().second, bottom);
        else
            m_runs.emplace_back(top, bottom);
    }
    for (const auto &[top, bottom] : m_runs)
        m_count += bottom - top + 1;
}

std::optional<int> ResultSelection::firstRow() const
{
    if (m_runs.empty())
        return std::nullopt;
    return m_runs.front().first;
}

QList<int> ResultSelection::rows() const
{
    QList<int> all;
    all.reserve(m_count);
    for (const auto &[top, bottom] : m_runs) {
        for (int row = top; row <= bottom; ++row)
            all << row;
    }
    return all;
}

// Rows are positions, so the model must still hold the result the selection was made in.
QList<DocumentId> ResultSelection::ids(const ResultsModel &model) const
{
    QList<DocumentId> all;
    all.reserve(m_count);
    for (const auto &[top, bottom] : m_runs) {
        for (int row = top; row <= bottom; ++row)
            all << model.idAt(row);
    }
    return all;
}

} // namespace filora
