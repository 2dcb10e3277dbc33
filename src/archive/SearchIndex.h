#pragma once

#include "core/TagMatch.h"

#include <QList>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <unordered_map>
#include <vector>

namespace filora {

class Database;

// The search held in memory: which documents carry which tags, and their dates, without their
// texts. Documents are ranked in the search's order (date, undated first, then link); each tag
// keeps its documents as the sorted ranks, or as a bitmap over all ranks when that is smaller,
// and a date range is a span of ranks. Documents changed since the reading wait beside it, in
// order, until a new reading takes them in.
class SearchIndex
{
public:
    // Both ends included, as date numbers.
    struct Dates
    {
        qint64 from = 0;
        qint64 to = 0;
    };

    // Reads every document and its tags, with the position in the log of changes, in one read
    // transaction of its own connection. `dataVersion` is the data version of the connection that
    // will search with it, taken before the reading began. Nothing when `stop` was set meanwhile,
    // or when a document's date is neither a whole number nor empty, which only the statements order.
    static std::unique_ptr<SearchIndex> read(Database &db, qint64 dataVersion, const std::atomic<bool> &stop);
    // The connection's data version, which changes with every commit of another connection.
    static qint64 dataVersion(Database &db);

    ~SearchIndex();
    SearchIndex(const SearchIndex &) = delete;
    SearchIndex &operator=(const SearchIndex &) = delete;

    // Applies the log's entries after the last one read, inside the caller's read transaction;
    // `force` reads the log even when no other connection wrote since (this one's own writes).
    // False when the index cannot follow: the schema changed, the database has no triggers that
    // log every write (an older schema), the log no longer reaches back, a date it cannot hold,
    // or too many documents waiting beside it. Then it must be read anew.
    bool catchUp(Database &db, bool force);

    // The links of the documents carrying at least one of the tags (every one, none of them, as
    // `match` says) and, when given, dated within the range: each once, in date and link order.
    // No tags find nothing.
    std::vector<qint32> search(const QList<qint32> &tags, const std::optional<Dates> &dates,
                               TagMatch match = TagMatch::Any) const;
    // Those of the links (sorted, each once) that the index holds and, when given, dated within the
    // range, in date and link order.
    std::vector<qint32> order(std::span<const qint32> links, const std::optional<Dates> &dates) const;

    // The memory it holds, in bytes.
    std::size_t memoryBytes() const;

private:
    // The documents of a tag: sorted ranks, or a bitmap over every rank (the other one empty).
    struct Carriers
    {
        std::vector<std::uint32_t> ranks;
        std::vector<std::uint64_t> bits;
    };
    // A document changed since the reading.
    struct Changed
    {
        qint64 date = 0;
        qint32 link = 0;
        std::vector<qint32> tags; // sorted
    };

    SearchIndex() = default;
    // Reads the document's date and tags anew, in place of what the index held of it; false for
    // a date the index cannot hold.
    bool reread(Database &db, qint32 link);
    // Calls `take` with the ranks within [low, high) of the documents of the reading, not gone
    // since, that the tags find as `match` says: each once, in order; first `reserve` with how
    // many there may be at most.
    template <class Reserve, class Take>
    void forEachRank(const std::vector<qint32> &tags, TagMatch match, std::uint32_t low, std::uint32_t high,
                     Reserve &&reserve, Take &&take) const;
    // Calls `take` with the rank of each bit set in `bits`, words counted from word `first`,
    // leaving out the documents gone since the reading.
    template <class Take>
    void forEachSet(const std::vector<std::uint64_t> &bits, std::size_t first, Take &&take) const;
    // The ranks [low, high) of the documents of the reading dated within the range.
    std::pair<std::uint32_t, std::uint32_t> rankSpan(const std::optional<Dates> &dates) const;
    // The links of the ranks `ranks(reserve, take)` takes, in order, with the changed documents
    // dated within the range that are `wanted` between them where they sort.
    template <class Wanted, class Ranks>
    std::vector<qint32> withChanged(const std::optional<Dates> &dates, Wanted &&wanted, Ranks &&ranks) const;
    bool isGone(std::uint32_t rank) const { return m_goneCount != 0 && (m_gone[rank / 64] >> (rank % 64) & 1) != 0; }
    // The rank of a document of the reading, or nothing.
    std::optional<std::uint32_t> rankOf(qint32 link) const;

    // By rank: the document's link and date (an undated one sorts first).
    std::vector<qint32> m_links;
    std::vector<qint64> m_dates;
    // Ranks in link order, to find a document by its link.
    std::vector<std::uint32_t> m_byLink;
    std::unordered_map<qint32, Carriers> m_carriersOfTag;
    // Documents of the reading that were deleted or changed since, a bit per rank.
    std::vector<std::uint64_t> m_gone;
    std::size_t m_goneCount = 0;
    std::vector<Changed> m_changed; // in search order
    qint64 m_logPosition = 0;
    qint64 m_schemaVersion = 0;
    qint64 m_dataVersion = 0;
    // The database's triggers log every write to the documents and their tags.
    bool m_logged = false;
};

} // namespace filora
