#pragma once

#include "archive/Archive.h"

#include <QItemSelection>
#include <QList>

#include <optional>
#include <utility>
#include <vector>

namespace filora {

class ResultsModel;

// The rows selected in the results list as sorted runs of rows, read from the selection's
// ranges: all of a million rows (Ctrl+A) are one run, counted without an index per row.
class ResultSelection
{
public:
    explicit ResultSelection(const QItemSelection &selection);

    int count() const { return m_count; }
    std::optional<int> firstRow() const;
    // The rows in order.
    QList<int> rows() const;
    // The selected documents' links, in the rows' order.
    QList<DocumentId> ids(const ResultsModel &model) const;

private:
    // First and last row of each run, both included; apart and in order.
    std::vector<std::pair<int, int>> m_runs;
    int m_count = 0;
};

} // namespace filora
