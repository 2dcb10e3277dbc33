#include "archive/SearchIndex.h"

#include "archive/SchemaUpgrade.h"
#include "store/Catalogue.h"
#include "store/Database.h"
#include "store/RawQuery.h"

#include <QSqlQuery>

#include <algorithm>
#include <bit>
#include <limits>

namespace filora {

namespace {

// Undated documents sort first, as NULL does in the statement, and no range reaches them.
constexpr qint64 undated = std::numeric_limits<qint64>::min();
// Past this many documents beside the reading, a new reading is cheaper than the merge at each search.
constexpr std::size_t changedLimit = 4096;
// Up to this many tags are merged run by run; more are gathered in a bitmap of the span.
constexpr std::size_t mergedRuns = 8;
// Runs holding more than this share of the span's ranks are gathered in the bitmap.
constexpr std::size_t denseShare = 16;

// The date as the index orders it; nothing for a value the statement would order differently.
std::optional<qint64> dateKey(const QVariant &date)
{
    if (date.isNull())
        return undated;
    const int type = date.typeId();
    if (type == QMetaType::LongLong || type == QMetaType::Int)
        return date.toLongLong();
    return std::nullopt;
}

// Asked before every search: through SQLite's own interface, which costs a fraction of Qt SQL's.
qint64 numberOf(Database &db, const Statement &statement)
{
    RawQuery query(db, statement);
    return query.next() ? query.integer(0) : 0;
}

bool intersects(const std::vector<qint32> &a, const std::vector<qint32> &b)
{
    auto i = a.begin();
    auto j = b.begin();
    while (i != a.end() && j != b.end()) {
        if (*i < *j)
            ++i;
        else if (*j < *i)
            ++j;
        else
            return true;
    }
    return false;
}

// Whether a document carrying `carried` is found by `wanted`; both sorted, each tag once.
bool matches(const std::vector<qint32> &carried, const std::vector<qint32> &wanted, TagMatch match)
{
    switch (match) {
    case TagMatch::Any:
        return intersects(carried, wanted);
    case TagMatch::All:
        return std::includes(carried.begin(), carried.end(), wanted.begin(), wanted.end());
    case TagMatch::None:
        break;
    }
    return !intersects(carried, wanted);
}

template <class T>
std::size_t bytesOf(const std::vector<T> &values)
{
    return values.capacity() * sizeof(T);
}

} // namespace

SearchIndex::~SearchIndex() = default;

qint64 SearchIndex::dataVersion(Database &db)
{
    return numberOf(db, sql::dataVersion);
}

std::unique_ptr<SearchIndex> SearchIndex::read(Database &db, qint64 dataVersion, const std::atomic<bool> &stop)
{
    std::unique_ptr<SearchIndex> index(new SearchIndex);
    index->m_dataVersion = dataVersion;
    const Database::ReadTransaction transaction(db);
    index->m_schemaVersion = numberOf(db, sql::schemaVersion);
    index->m_logged = inspectSchema(db).scriptApplied;
    if (index->m_logged) {
        QSqlQuery reach = db.prepare(sql::changesReach, {});
        if (reach.next())
            index->m_logPosition = reach.value(1).toLongLong();
    }
    const std::size_t total = static_cast<std::size_t>(numberOf(db, sql::documentCount));
    std::vector<qint32> &links = index->m_links;
    std::vector<qint64> &dates = index->m_dates;
    links.reserve(total);
    dates.reserve(total);
    {
        RawQuery rows(db, sql::documentsInSearchOrder);
        // Every 1024 rows a closing program may ask to stop: it waits for the reading to end.
        while (rows.next()) {
            if ((links.size() & 0x3ff) == 0 && stop.load())
                return nullptr;
            if (rows.isNull(1))
                dates.push_back(undated);
            else if (rows.isInteger(1))
                dates.push_back(rows.integer(1));
            else
                return nullptr;
            links.push_back(static_cast<qint32>(rows.integer(0)));
        }
    }
    const std::size_t count = links.size();
    // Link and rank in one number, so that sorting by link is a sort of plain numbers.
    std::vector<std::uint64_t> linkAndRank(count);
    for (std::size_t rank = 0; rank < count; ++rank)
        linkAndRank[rank] = std::uint64_t(static_cast<std::uint32_t>(links[rank]) ^ 0x80000000u) << 32 | rank;
    std::sort(linkAndRank.begin(), linkAndRank.end());
    std::vector<std::uint32_t> &byLink = index->m_byLink;
    byLink.resize(count);
    for (std::size_t at = 0; at < count; ++at)
        byLink[at] = static_cast<std::uint32_t>(linkAndRank[at]);
    linkAndRank = {};

    // The tags of each document in link order, as slots numbered in order of appearance: both are
    // read in link order, so each tagged row meets its document, or none when the document is gone.
    std::vector<std::uint32_t> firstTag(count + 1, 0);
    std::vector<std::uint32_t> tagSlots;
    tagSlots.reserve(total * 3);
    std::vector<qint32> tagOfSlot;
    std::vector<std::size_t> slotCounts;
    std::unordered_map<qint32, std::uint32_t> slotOfTag;
    {
        RawQuery rows(db, sql::taggedByScan);
        std::size_t at = 0;
        std::size_t read = 0;
        qint32 lastTag = 0;
        bool any = false;
        while (rows.next()) {
            if ((++read & 0x3ff) == 0 && stop.load())
                return nullptr;
            const auto scan = static_cast<qint32>(rows.integer(0));
            const auto tag = static_cast<qint32>(rows.integer(1));
            while (at < count && links[byLink[at]] < scan) {
                firstTag[++at] = static_cast<std::uint32_t>(tagSlots.size());
                any = false;
            }
            if (at == count || links[byLink[at]] != scan || (any && tag == lastTag))
                continue;
            const auto [slot, added] = slotOfTag.try_emplace(tag, static_cast<std::uint32_t>(tagOfSlot.size()));
            if (added) {
                tagOfSlot.push_back(tag);
                slotCounts.push_back(0);
            }
            tagSlots.push_back(slot->second);
            ++slotCounts[slot->second];
            lastTag = tag;
            any = true;
        }
        while (at < count)
            firstTag[++at] = static_cast<std::uint32_t>(tagSlots.size());
    }
    // A bitmap costs a bit for every document, the ranks four bytes for each carrier.
    const std::size_t words = (count + 63) / 64;
    std::vector<Carriers *> carriers(tagOfSlot.size());
    for (std::size_t slot = 0; slot < tagOfSlot.size(); ++slot) {
        Carriers &carrier = index->m_carriersOfTag[tagOfSlot[slot]];
        if (slotCounts[slot] * 32 > count)
            carrier.bits.assign(words, 0);
        else
            carrier.ranks.reserve(slotCounts[slot]);
        carriers[slot] = &carrier;
    }
    // Rank by rank, so each tag's ranks come sorted.
    std::vector<std::uint32_t> placeOfRank(count);
    for (std::size_t at = 0; at < count; ++at)
        placeOfRank[byLink[at]] = static_cast<std::uint32_t>(at);
    for (std::uint32_t rank = 0; rank < count; ++rank) {
        const std::uint32_t place = placeOfRank[rank];
        for (std::uint32_t i = firstTag[place]; i < firstTag[place + 1]; ++i) {
            Carriers &carrier = *carriers[tagSlots[i]];
            if (carrier.bits.empty())
                carrier.ranks.push_back(rank);
            else
                carrier.bits[rank / 64] |= std::uint64_t(1) << (rank % 64);
        }
    }
    index->m_gone.assign(words, 0);
    return index;
}

std::optional<std::uint32_t> SearchIndex::rankOf(qint32 link) const
{
    const auto at = std::lower_bound(m_byLink.begin(), m_byLink.end(), link,
                                     [&](std::uint32_t rank, qint32 value) { return m_links[rank] < value; });
    if (at == m_byLink.end() || m_links[*at] != link)
        return std::nullopt;
    return *at;
}

bool SearchIndex::catchUp(Database &db, bool force)
{
    // A table, index or trigger made or dropped, by any connection: what the index read may not hold.
    if (numberOf(db, sql::schemaVersion) != m_schemaVersion)
        return false;
    const qint64 version = numberOf(db, sql::dataVersion);
    const bool othersWrote = version != m_dataVersion;
    if (!force && !othersWrote)
        return true;
    m_dataVersion = version;
    // Without the triggers a write leaves no trace the index could follow.
    if (!m_logged)
        return false;
    {
        QSqlQuery reach = db.prepare(sql::changesReach, {});
        if (!reach.next())
            return false;
        const qint64 last = reach.value(1).toLongLong();
        const qint64 first = reach.value(0).isNull() ? last + 1 : reach.value(0).toLongLong();
        // A log begun again, or pruned past this index's position.
        if (last < m_logPosition || first > m_logPosition + 1)
            return false;
        // A write that changed no document, nor what any carries.
        if (last == m_logPosition)
            return true;
    }
    std::vector<qint32> scans;
    {
        // A tag's own row is nothing the search reads: only the documents' entries count.
        QSqlQuery entries = db.prepare(sql::changesAfter, {m_logPosition});
        while (entries.next()) {
            m_logPosition = entries.value(0).toLongLong();
            if (entries.value(2).toString() == QLatin1String("scan"))
                scans.push_back(entries.value(1).toInt());
        }
    }
    std::sort(scans.begin(), scans.end());
    scans.erase(std::unique(scans.begin(), scans.end()), scans.end());
    if (scans.size() > changedLimit)
        return false;
    for (const qint32 link : scans) {
        if (!reread(db, link))
            return false;
    }
    return m_changed.size() <= changedLimit;
}

bool SearchIndex::reread(Database &db, qint32 link)
{
    if (const std::optional<std::uint32_t> rank = rankOf(link)) {
        std::uint64_t &word = m_gone[*rank / 64];
        const std::uint64_t bit = std::uint64_t(1) << (*rank % 64);
        m_goneCount += (word & bit) == 0 ? 1 : 0;
        word |= bit;
    }
    std::erase_if(m_changed, [&](const Changed &changed) { return changed.link == link; });
    Changed changed;
    changed.link = link;
    {
        QSqlQuery row = db.prepare(sql::dateOfLink, {link});
        if (!row.next())
            return true;
        const std::optional<qint64> date = dateKey(row.value(0));
        if (!date)
            return false;
        changed.date = *date;
    }
    {
        QSqlQuery tags = db.prepare(sql::tagsCarriedBy, {link});
        while (tags.next())
            changed.tags.push_back(tags.value(0).toInt());
    }
    std::sort(changed.tags.begin(), changed.tags.end());
    const auto at = std::lower_bound(m_changed.begin(), m_changed.end(), changed, [](const Changed &a, const Changed &b) {
        return a.date != b.date ? a.date < b.date : a.link < b.link;
    });
    m_changed.insert(at, std::move(changed));
    return true;
}

namespace {

// A tag's sorted ranks within the span.
struct Run
{
    const std::uint32_t *at;
    const std::uint32_t *end;
    std::size_t size() const { return static_cast<std::size_t>(end - at); }
};

// The words holding the ranks [low, high), counted from rank 0 as the tags' bitmaps are; clip()
// clears the bits of the ranks outside.
struct Span
{
    std::uint32_t low;
    std::uint32_t high;
    std::size_t first;
    std::vector<std::uint64_t> bits;

    Span(std::uint32_t from, std::uint32_t to, std::uint64_t fill)
        : low(from)
        , high(to)
        , first(from / 64)
        , bits((to - 1) / 64 - from / 64 + 1, fill)
    {
    }
    std::size_t last() const { return first + bits.size() - 1; }
    void clip()
    {
        bits.front() &= ~std::uint64_t(0) << (low % 64);
        if (high % 64 != 0)
            bits.back() &= ~(~std::uint64_t(0) << (high % 64));
    }
};

// The ranks of the span that any of the runs or bitmaps hold.
Span unionOf(const std::vector<Run> &runs, const std::vector<const std::uint64_t *> &bitmaps, std::uint32_t low,
             std::uint32_t high)
{
    Span span(low, high, 0);
    for (const std::uint64_t *bitmap : bitmaps) {
        for (std::size_t word = span.first; word <= span.last(); ++word)
            span.bits[word - span.first] |= bitmap[word];
    }
    for (const Run &run : runs) {
        for (const std::uint32_t *rank = run.at; rank != run.end; ++rank)
            span.bits[*rank / 64 - span.first] |= std::uint64_t(1) << (*rank % 64);
    }
    span.clip();
    return span;
}

} // namespace

template <class Take>
void SearchIndex::forEachSet(const std::vector<std::uint64_t> &bits, std::size_t first, Take &&take) const
{
    for (std::size_t word = 0; word < bits.size(); ++word) {
        std::uint64_t set = bits[word];
        if (m_goneCount != 0)
            set &= ~m_gone[first + word];
        const auto base = static_cast<std::uint32_t>((first + word) * 64);
        for (; set != 0; set &= set - 1)
            take(base + static_cast<std::uint32_t>(std::countr_zero(set)));
    }
}

template <class Reserve, class Take>
void SearchIndex::forEachRank(const std::vector<qint32> &tags, TagMatch match, std::uint32_t low,
                              std::uint32_t high, Reserve &&reserve, Take &&take) const
{
    if (low >= high)
        return;
    std::vector<Run> runs;
    std::vector<const std::uint64_t *> bitmaps;
    std::size_t total = 0;
    for (const qint32 tag : tags) {
        const auto found = m_carriersOfTag.find(tag);
        if (found == m_carriersOfTag.end()) {
            // No document of the reading carries every tag.
            if (match == TagMatch::All)
                return;
            continue;
        }
        if (!found->second.bits.empty()) {
            bitmaps.push_back(found->second.bits.data());
            continue;
        }
        const std::vector<std::uint32_t> &ranks = found->second.ranks;
        const auto begin = std::lower_bound(ranks.begin(), ranks.end(), low);
        const auto end = std::lower_bound(begin, ranks.end(), high);
        if (begin != end) {
            runs.push_back(Run{ranks.data() + (begin - ranks.begin()), ranks.data() + (end - ranks.begin())});
            total += static_cast<std::size_t>(end - begin);
        } else if (match == TagMatch::All) {
            return;
        }
    }
    const auto keep = [&](std::uint32_t rank) {
        if (!isGone(rank))
            take(rank);
    };
    if (match == TagMatch::None) {
        reserve(high - low);
        Span span = unionOf(runs, bitmaps, low, high);
        for (std::uint64_t &word : span.bits)
            word = ~word;
        span.clip();
        forEachSet(span.bits, span.first, take);
        return;
    }
    if (match == TagMatch::All) {
        if (runs.empty()) {
            reserve(high - low);
            Span span(low, high, ~std::uint64_t(0));
            for (const std::uint64_t *bitmap : bitmaps) {
                for (std::size_t word = span.first; word <= span.last(); ++word)
                    span.bits[word - span.first] &= bitmap[word];
            }
            span.clip();
            forEachSet(span.bits, span.first, take);
            return;
        }
        // The shortest run leads; each of its ranks is looked up in the others, which only move on.
        std::sort(runs.begin(), runs.end(), [](const Run &a, const Run &b) { return a.size() < b.size(); });
        reserve(runs.front().size());
        for (const std::uint32_t *rank = runs.front().at; rank != runs.front().end; ++rank) {
            bool carried = std::all_of(bitmaps.begin(), bitmaps.end(), [&](const std::uint64_t *bitmap) {
                return (bitmap[*rank / 64] >> (*rank % 64) & 1) != 0;
            });
            for (auto other = runs.begin() + 1; carried && other != runs.end(); ++other) {
                other->at = std::lower_bound(other->at, other->end, *rank);
                carried = other->at != other->end && *other->at == *rank;
            }
            if (carried)
                keep(*rank);
        }
        return;
    }
    reserve(bitmaps.empty() ? std::min<std::size_t>(total, high - low) : high - low);
    if (bitmaps.empty() && runs.size() == 1) {
        std::for_each(runs.front().at, runs.front().end, keep);
        return;
    }
    // Runs that fill much of the span are gathered faster in a bitmap, however few.
    if (bitmaps.empty() && runs.size() <= mergedRuns && total < (high - low) / denseShare) {
        // Each step takes the smallest head and moves every run that holds it.
        while (!runs.empty()) {
            std::uint32_t smallest = *runs.front().at;
            for (const Run &run : runs)
                smallest = std::min(smallest, *run.at);
            keep(smallest);
            for (Run &run : runs) {
                if (*run.at == smallest)
                    ++run.at;
            }
            std::erase_if(runs, [](const Run &run) { return run.at == run.end; });
        }
        return;
    }
    const Span span = unionOf(runs, bitmaps, low, high);
    forEachSet(span.bits, span.first, take);
}

std::pair<std::uint32_t, std::uint32_t> SearchIndex::rankSpan(const std::optional<Dates> &dates) const
{
    auto low = m_dates.begin();
    auto high = m_dates.end();
    if (dates) {
        low = std::lower_bound(m_dates.begin(), m_dates.end(), dates->from);
        high = std::upper_bound(low, m_dates.end(), dates->to);
    }
    return {static_cast<std::uint32_t>(low - m_dates.begin()), static_cast<std::uint32_t>(high - m_dates.begin())};
}

template <class Wanted, class Ranks>
std::vector<qint32> SearchIndex::withChanged(const std::optional<Dates> &dates, Wanted &&wanted, Ranks &&ranks) const
{
    std::vector<const Changed *> changed;
    for (const Changed &document : m_changed) {
        if (dates && (document.date < dates->from || document.date > dates->to))
            continue;
        if (wanted(document))
            changed.push_back(&document);
    }
    std::vector<qint32> links;
    auto other = changed.begin();
    // The changed documents that sort before the rank go first.
    // Room reserved but never written is never made resident.
    const auto reserve = [&](std::size_t most) { links.reserve(most + changed.size()); };
    ranks(reserve, [&](std::uint32_t rank) {
        const qint64 date = m_dates[rank];
        const qint32 link = m_links[rank];
        for (; other != changed.end() && ((*other)->date != date ? (*other)->date < date : (*other)->link < link); ++other)
            links.push_back((*other)->link);
        links.push_back(link);
    });
    links.reserve(links.size() + static_cast<std::size_t>(changed.end() - other));
    for (; other != changed.end(); ++other)
        links.push_back((*other)->link);
    return links;
}

std::vector<qint32> SearchIndex::search(const QList<qint32> &tags, const std::optional<Dates> &dates,
                                        TagMatch match) const
{
    std::vector<qint32> wanted(tags.begin(), tags.end());
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    if (wanted.empty() || (dates && dates->from > dates->to))
        return {};
    const auto [low, high] = rankSpan(dates);
    return withChanged(
        dates, [&](const Changed &document) { return matches(document.tags, wanted, match); },
        [&](auto &&reserve, auto &&take) { forEachRank(wanted, match, low, high, reserve, take); });
}

std::vector<qint32> SearchIndex::order(std::span<const qint32> links, const std::optional<Dates> &dates) const
{
    if (links.empty() || (dates && dates->from > dates->to))
        return {};
    const auto [low, high] = rankSpan(dates);
    const auto isAsked = [&](const Changed &document) {
        return std::binary_search(links.begin(), links.end(), document.link);
    };
    return withChanged(dates, isAsked, [&](auto &&reserve, auto &&take) {
        reserve(std::min<std::size_t>(links.size(), high - low));
        // Both in link order: one walk marks the ranks of the asked documents.
        std::vector<std::uint64_t> asked((m_links.size() + 63) / 64, 0);
        auto link = links.begin();
        for (const std::uint32_t rank : m_byLink) {
            link = std::lower_bound(link, links.end(), m_links[rank]);
            if (link == links.end())
                break;
            if (*link == m_links[rank] && !isGone(rank))
                asked[rank / 64] |= std::uint64_t(1) << (rank % 64);
        }
        for (std::uint32_t rank = low; rank < high;) {
            const std::uint64_t set = asked[rank / 64] >> (rank % 64);
            if (set == 0) {
                rank = (rank / 64 + 1) * 64;
                continue;
            }
            rank += static_cast<std::uint32_t>(std::countr_zero(set));
            if (rank < high)
                take(rank);
            ++rank;
        }
    });
}

std::size_t SearchIndex::memoryBytes() const
{
    std::size_t bytes = sizeof(*this) + bytesOf(m_links) + bytesOf(m_dates) + bytesOf(m_byLink) + bytesOf(m_gone);
    // A node of the map: its key, its vectors and the node's own links.
    bytes += m_carriersOfTag.bucket_count() * sizeof(void *);
    for (const auto &[tag, carriers] : m_carriersOfTag)
        bytes += sizeof(tag) + sizeof(carriers) + 2 * sizeof(void *) + bytesOf(carriers.ranks) + bytesOf(carriers.bits);
    for (const Changed &document : m_changed)
        bytes += sizeof(document) + bytesOf(document.tags);
    return bytes;
}

} // namespace filora
