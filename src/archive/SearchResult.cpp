/*
 * Serves the rows of a fixed list of links, fetching the documents behind them in blocks.
 * document() turns away rows outside the list, then pageOf() finds the block among those kept or
 * reads it.
 */
#include "archive/SearchResult.h"

#include <algorithm>
#include <span>

namespace filora {

SearchResult::SearchResult(Archive &archive, std::vector<qint32> links)
    : m_archive(&archive)
    , m_links(std::move(links))
{
}

DocumentId SearchResult::idAt(int row) const
{
    return m_links.at(static_cast<std::size_t>(row));
}

std::optional<Document> SearchResult::document(int row) const
{
    if (row < 0 || row >= count())
        return std::nullopt;
    // Row 130 is entry 2 of the page that starts at 128.
    return pageOf(row).rows[static_cast<std::size_t>(row % pageSize)];
}

std::optional<int> SearchResult::rowOf(DocumentId id) const
{
    const auto found = std::find(m_links.cbegin(), m_links.cend(), id);
    if (found != m_links.cend())
        return static_cast<int>(found - m_links.cbegin());
    return std::nullopt;
}

const SearchResult::Page &SearchResult::pageOf(int row) const
{
    const int first = row - row % pageSize;
    const auto kept =
        std::find_if(m_pages.begin(), m_pages.end(), [first](const Page &page) { return page.first == first; });
    if (kept != m_pages.end()) {
        std::rotate(m_pages.begin(), kept, kept + 1);
        return m_pages.front();
    }
    const auto start = static_cast<std::size_t>(first);
    const std::size_t rows = std::min<std::size_t>(pageSize, m_links.size() - start);
    // Read before a page is dropped, so a read that throws leaves the kept pages as they were.
    Page page{first, m_archive->documentsOfPage(std::span(m_links).subspan(start, rows))};
    if (m_pages.size() == keptPages)
        m_pages.pop_back();
    m_pages.insert(m_pages.begin(), std::move(page));
    // Valid only until the next call, which may reorder or drop pages.
    return m_pages.front();
}

} // namespace filora
