#pragma once

#include "pdf/PdfError.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace filora {

// One PDF of a merge and the title of its bookmark.
struct MergePart
{
    QString path;
    QString title;
};

// Several PDFs written as one, with a bookmark per part that opens its first page. Pages are
// copied as they are (no page decoded or encoded again).
class PdfMerge
{
public:
    // Writes the parts, in their order, to `target` through StagedFile, and gives the indices of
    // the parts left out because they cannot be read or parsed as PDFs. `progress` is called after
    // each part with how many are done; returning false stops the merge before `target` is
    // written, and merge() gives nothing. When no part can be read, `target` is not written. A write that fails throws PdfError and leaves `target`
    // as it was. However many parts there are, at most openAtOnce files are open at a time: the
    // parts are merged in groups into temporary PDFs beside `target`, which are merged in turn.
    static std::optional<std::vector<size_t>> merge(const std::vector<MergePart> &parts, const QString &target,
                                                    const std::function<bool(int done)> &progress = {});

    static constexpr size_t openAtOnce = 32;
};

} // namespace filora
