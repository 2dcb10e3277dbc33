#pragma once

#include "archive/Archive.h"

#include <optional>
#include <vector>

namespace filora {

// The rows of one search, in its order. It holds only the links, and reads the documents a
// page at a time when a row is first asked for, keeping the last few pages: a million found
// documents cost their links. Reads through the archive it came from, which must outlive it.
class SearchResult
{
public:
    // Rows read by one statement.
    static constexpr int pageSize = 64;
    // Pages kept, the most recently used first.
    static constexpr std::size_t keptPages = 8;

    // No rows.
    SearchResult() = default;

    int count() const { return static_cast<int>(m_links.size()); }
    DocumentId idAt(int row) const;
    // The document of a row, read with its page when not kept; nothing when another program
    // deleted it after the search, or for a row outside. Throws Failure when the engine fails.
    std::optional<Document> document(int row) const;
    // The row of a document, or nothing when the result does not hold it.
    std::optional<int> rowOf(DocumentId id) const;

private:
    friend class Archive;

    SearchResult(Archive &archive, std::vector<qint32> links);

    struct Page
    {
        int first = 0;
        std::vector<std::optional<Document>> rows;
    };

    const Page &pageOf(int row) const;

    Archive *m_archive = nullptr;
    std::vector<qint32> m_links;
    mutable std::vector<Page> m_pages;
};

} // namespace filora
