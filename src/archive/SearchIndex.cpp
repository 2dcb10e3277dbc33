#include "archive/SearchIndex.h"

#include "store/Catalogue.h"
#include "store/Database.h"

#include <QSqlQuery>

#include <algorithm>
#include <bit>
#include <limits>
#include <numeric>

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

QString text(const Statement &statement)
{
    return QString::fromLatin1(statement.text);
}

qint64 numberOf(Database &db, const Statement &statement)
{
    QSqlQuery query = db.prepare(text(statement), {});
    return query.next() ? query.value(0).toLongLong() : 0;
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
    if (db.prepare(text(sql::changesTable), {}).next()) {
        QSqlQuery reach = db.prepare(text(sql::changesReach), {});
        if (reach.next())
            index->m_logPosition = reach.value(1).toLongLong();
    }
    {
        QSqlQuery rows = db.prepare(text(sql::documentsInSearchOrder), {});
        // Every 1024 rows a closing program may ask to stop: it waits for the reading to end.
        std::size_t count = 0;
        while (rows.next()) {
            if ((++count & 0x3ff) == 0 && stop.load())
                return nullptr;
            const std::optional<qint64> date = dateKey(rows.value(1));
            if (!date)
                return nullptr;
            index->m_links.push_back(rows.value(0).toInt());
            index->m_dates.push_back(*date);
        }
    }
    std::vector<std::uint32_t> &byLink = index->m_byLink;
    const std::vector<qint32> &links = index->m_links;
    byLink.resize(links.size());
    std::iota(byLink.begin(), byLink.end(), 0u);
    std::sort(byLink.begin(), byLink.end(), [&](std::uint32_t a, std::uint32_t b) { return links[a] < links[b]; });
    {
        // Both in link order: each tagged row meets its document, or none when the document is gone.
        QSqlQuery rows = db.prepare(text(sql::taggedByScan), {});
        std::size_t at = 0;
        std::size_t count = 0;
        while (rows.next()) {
            if ((++count & 0x3ff) == 0 && stop.load())
                return nullptr;
            const qint32 scan = rows.value(0).toInt();
            while (at < byLink.size() && links[byLink[at]] < scan)
                ++at;
            if (at < byLink.size() && links[byLink[at]] == scan)
                index->m_ranksOfTag[rows.value(1).toInt()].push_back(byLink[at]);
        }
    }
    for (auto &[tag, ranks] : index->m_ranksOfTag) {
        std::sort(ranks.begin(), ranks.end());
        ranks.erase(std::unique(ranks.begin(), ranks.end()), ranks.end());
        ranks.shrink_to_fit();
    }
    index->m_gone.assign(links.size(), false);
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
    // A table or index made or dropped, by any connection: what the index read may not hold.
    if (numberOf(db, sql::schemaVersion) != m_schemaVersion)
        return false;
    const qint64 version = numberOf(db, sql::dataVersion);
    const bool othersWrote = version != m_dataVersion;
    if (!force && !othersWrote)
        return true;
    m_dataVersion = version;
    // Without the log, or with nothing after this index's position, another connection's write is unknown.
    if (!db.prepare(text(sql::changesTable), {}).next())
        return !othersWrote;
    {
        QSqlQuery reach = db.prepare(text(sql::changesReach), {});
        if (!reach.next() || reach.value(0).isNull())
            return !othersWrote;
        const qint64 first = reach.value(0).toLongLong();
        const qint64 last = reach.value(1).toLongLong();
        // A log begun again, or pruned past this index's position.
        if (last < m_logPosition || first > m_logPosition + 1)
            return false;
        if (last == m_logPosition)
            return !othersWrote;
    }
    std::vector<qint32> scans;
    std::vector<qint32> tags;
    {
        QSqlQuery entries = db.prepare(text(sql::changesAfter), {m_logPosition});
        while (entries.next()) {
            m_logPosition = entries.value(0).toLongLong();
            const qint32 link = entries.value(1).toInt();
            const QString kind = entries.value(2).toString();
            if (kind == QLatin1String("scan"))
                scans.push_back(link);
            else if (kind == QLatin1String("tag"))
                tags.push_back(link);
        }
    }
    // A merge logs both tags, and the kept one carries every document of the other by then;
    // a tag is deleted only when no document carries it.
    for (const qint32 tag : tags) {
        QSqlQuery carrying = db.prepare(text(sql::scansCarrying), {tag});
        while (carrying.next())
            scans.push_back(carrying.value(0).toInt());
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
    if (const std::optional<std::uint32_t> rank = rankOf(link))
        m_gone[*rank] = true;
    std::erase_if(m_changed, [&](const Changed &changed) { return changed.link == link; });
    Changed changed;
    changed.link = link;
    {
        QSqlQuery row = db.prepare(text(sql::dateOfLink), {link});
        if (!row.next())
            return true;
        const std::optional<qint64> date = dateKey(row.value(0));
        if (!date)
            return false;
        changed.date = *date;
    }
    {
        QSqlQuery tags = db.prepare(text(sql::tagsCarriedBy), {link});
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

std::vector<std::uint32_t> SearchIndex::baseRanks(const std::vector<qint32> &tags, std::uint32_t low,
                                                  std::uint32_t high) const
{
    struct Run
    {
        const std::uint32_t *at;
        const std::uint32_t *end;
    };
    std::vector<Run> runs;
    std::size_t total = 0;
    for (const qint32 tag : tags) {
        const auto found = m_ranksOfTag.find(tag);
        if (found == m_ranksOfTag.end())
            continue;
        const std::vector<std::uint32_t> &ranks = found->second;
        const auto begin = std::lower_bound(ranks.begin(), ranks.end(), low);
        const auto end = std::lower_bound(begin, ranks.end(), high);
        if (begin != end) {
            runs.push_back(Run{&*begin, ranks.data() + (end - ranks.begin())});
            total += static_cast<std::size_t>(end - begin);
        }
    }
    std::vector<std::uint32_t> found;
    found.reserve(total);
    const auto keep = [&](std::uint32_t rank) {
        if (!m_gone[rank])
            found.push_back(rank);
    };
    if (runs.size() == 1) {
        std::for_each(runs.front().at, runs.front().end, keep);
        return found;
    }
    // Runs that fill much of the span are gathered faster in a bitmap, however few.
    if (runs.size() <= mergedRuns && total < (high - low) / denseShare) {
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
        return found;
    }
    std::vector<std::uint64_t> bits((high - low + 63) / 64);
    for (const Run &run : runs) {
        for (const std::uint32_t *rank = run.at; rank != run.end; ++rank) {
            const std::uint32_t offset = *rank - low;
            bits[offset / 64] |= std::uint64_t(1) << (offset % 64);
        }
    }
    for (std::size_t word = 0; word < bits.size(); ++word) {
        for (std::uint64_t set = bits[word]; set != 0; set &= set - 1)
            keep(low + static_cast<std::uint32_t>(word * 64 + static_cast<std::size_t>(std::countr_zero(set))));
    }
    return found;
}

std::vector<qint32> SearchIndex::search(const QList<qint32> &tags, const std::optional<Dates> &dates) const
{
    std::vector<qint32> wanted(tags.begin(), tags.end());
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    if (wanted.empty() || (dates && dates->from > dates->to))
        return {};
    auto low = m_dates.begin();
    auto high = m_dates.end();
    if (dates) {
        low = std::lower_bound(m_dates.begin(), m_dates.end(), dates->from);
        high = std::upper_bound(low, m_dates.end(), dates->to);
    }
    const std::vector<std::uint32_t> ranks = baseRanks(wanted, static_cast<std::uint32_t>(low - m_dates.begin()),
                                                       static_cast<std::uint32_t>(high - m_dates.begin()));
    std::vector<const Changed *> changed;
    for (const Changed &document : m_changed) {
        if (dates && (document.date < dates->from || document.date > dates->to))
            continue;
        if (intersects(document.tags, wanted))
            changed.push_back(&document);
    }
    std::vector<qint32> links;
    links.reserve(ranks.size() + changed.size());
    auto rank = ranks.begin();
    auto other = changed.begin();
    while (rank != ranks.end() || other != changed.end()) {
        const bool takeRank = other == changed.end()
            || (rank != ranks.end()
                && (m_dates[*rank] != (*other)->date ? m_dates[*rank] < (*other)->date
                                                     : m_links[*rank] < (*other)->link));
        if (takeRank)
            links.push_back(m_links[*rank++]);
        else
            links.push_back((*other++)->link);
    }
    return links;
}

std::size_t SearchIndex::memoryBytes() const
{
    std::size_t bytes = sizeof(*this) + bytesOf(m_links) + bytesOf(m_dates) + bytesOf(m_byLink) + m_gone.capacity() / 8;
    // A node of the map: its key, its vector and the node's own links.
    bytes += m_ranksOfTag.bucket_count() * sizeof(void *);
    for (const auto &[tag, ranks] : m_ranksOfTag)
        bytes += sizeof(tag) + sizeof(ranks) + 2 * sizeof(void *) + bytesOf(ranks);
    for (const Changed &document : m_changed)
        bytes += sizeof(document) + bytesOf(document.tags);
    return bytes;
}

} // namespace filora
