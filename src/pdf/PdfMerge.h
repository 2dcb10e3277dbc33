#pragma once

#include "pdf/PdfError.h"

#include <QString>

#include <functional>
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
    // Writes the parts, in their order, to `target` through StagedFile. `progress` is called after
    // each part with how many are done; returning false stops the merge before anything is
    // written, and merge() returns false. A part that cannot be read, or a write that fails,
    // throws PdfError and leaves `target` as it was. Each part's file stays open until the write.
    static bool merge(const std::vector<MergePart> &parts, const QString &target,
                      const std::function<bool(int done)> &progress = {});
};

} // namespace filora
