// The search from the index in memory: its reading and its size, and each filter (any, all and
// none of its tags) beside the original statement, or a plain statement of the same, run bare
// against SQLite, both through the archive (the index, then the rows' texts read by link) and the
// index alone (the links in order, no texts).
// filora-bench-index <cache folder> <documents>
#include "Archive.h"
#include "Measure.h"
#include "Reference.h"

#include "archive/Archive.h"
#include "archive/SearchIndex.h"
#include "core/DateNumber.h"
#include "store/Catalogue.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>

#include <atomic>
#include <cstdio>
#include <memory>

using namespace filora;
using namespace filora::bench;

namespace {

QString thousands(qint64 n)
{
    return QLocale(QLocale::English).toString(n);
}

// How the figure's tags find documents, after the tags' name; nothing for any of them.
QString matchText(TagMatch match)
{
    switch (match) {
    case TagMatch::All:
        return QStringLiteral(", all of them");
    case TagMatch::None:
        return QStringLiteral(", none of them");
    case TagMatch::Any:
        break;
    }
    return {};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<FigureArchive> found =
        figureArchive(QCoreApplication::arguments(), 3, "filora-bench-index <cache folder> <documents>");
    if (!found)
        return 2;
    const auto &[spec, archive] = *found;
    const QString path = QDir(dataFolder(archive)).filePath(QLatin1String(Archive::databaseFileName));
    const bool million = spec.documents >= 1000000;
    const int runs = million ? 3 : 5;
    const QString size = thousands(spec.documents);

    // The reading as the worker thread does it, on a connection of its own.
    std::unique_ptr<SearchIndex> index;
    {
        Database db;
        db.open(path);
        const std::atomic<bool> stop{false};
        const double read = medianMs(runs, [&] { index = SearchIndex::read(db, SearchIndex::dataVersion(db), stop); });
        if (!index) {
            std::fprintf(stderr, "the archive's dates cannot be held in the index\n");
            return 1;
        }
        const std::optional<bool> quick = million ? std::optional<bool>(read < 2000) : std::nullopt;
        emitRow(QStringLiteral("index read %1 docs (worker thread, window not waiting)").arg(size), ms(read),
                QStringLiteral("-"), QStringLiteral("-"), million ? QStringLiteral("<2000 ms") : QStringLiteral("-"),
                quick, QStringLiteral("%1 to read").arg(ms(read)));
        const double mib = static_cast<double>(index->memoryBytes()) / (1024.0 * 1024.0);
        emitRow(QStringLiteral("index memory %1 docs").arg(size), QStringLiteral("%1 MiB").arg(mib, 0, 'f', 1),
                QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("<=40 MiB"), mib <= 40,
                QStringLiteral("%1 MiB held").arg(mib, 0, 'f', 1));
    }

    // The window opens its archive on the main thread; the index is read meanwhile on a worker.
    std::unique_ptr<Archive> filed;
    const double opening = elapsedMs([&] { filed = Archive::open(dataFolder(archive)); });
    bool indexed = false;
    const double waiting = elapsedMs([&] { indexed = filed->waitForSearchIndex(); });
    if (!indexed) {
        std::fprintf(stderr, "the archive searches without its index\n");
        return 1;
    }
    emitRow(QStringLiteral("archive opened %1 docs (main thread) vs index ready").arg(size), ms(opening),
            ms(opening + waiting), ratioText(opening / (opening + waiting)), QStringLiteral("opened before the index"),
            waiting > opening, QStringLiteral("the opening waited for the index"));
    SqliteReference reference(path);
    const DateRange sixMonths{lastDate().addMonths(-6), lastDate()};
    const qint64 from = dateNumber(sixMonths.from);
    const qint64 to = dateNumber(sixMonths.to);
    for (const TagFilter &filter : tagFilters(spec)) {
        for (const TagMatch match : {TagMatch::Any, TagMatch::All, TagMatch::None}) {
            for (const bool allDates : {false, true}) {
                const std::optional<DateRange> range = allDates ? std::nullopt : std::optional<DateRange>(sixMonths);
                const std::optional<SearchIndex::Dates> numbers =
                    allDates ? std::nullopt : std::optional<SearchIndex::Dates>(SearchIndex::Dates{from, to});
                const QString text = plainSearchText(static_cast<int>(filter.links.size()), !allDates, match);
                const QList<qint64> values = plainSearchValues(filter.links, !allDates, from, to, match);
                std::size_t rows = 0;
                // A million documents over all dates take seconds a search (the statement up to half a minute): once.
                const int searchRuns = million && allDates ? 1 : runs;
                const SideBySide search =
                    sideBySide(searchRuns, [&] { rows = filed->search(filter.links, range, match).size(); },
                               [&] { reference.run(text, values); });
                // Beside the statement's time measured with the search just before.
                SideBySide alone = search;
                alone.ours = medianMs(runs, [&] { (void)index->search(filter.links, numbers, match); });
                const QString what = QStringLiteral("%1 docs, %2%3, %4 (%5 found)")
                                         .arg(size, filter.name, matchText(match),
                                              allDates ? QStringLiteral("All Dates") : QStringLiteral("six months"),
                                              thousands(static_cast<qint64>(rows)));
                emitRow(QStringLiteral("index search with rows ") + what, ms(search.ours), ms(search.reference),
                        ratioText(search.ratio()), QStringLiteral("<=1.5x"), search.ratio() <= 1.5,
                        QStringLiteral("%1x the plain statement's time").arg(search.ratio(), 0, 'f', 2));
                emitRow(QStringLiteral("index alone ") + what, ms(alone.ours), ms(alone.reference),
                        ratioText(alone.ratio()), QStringLiteral("<5 ms"), alone.ours < 5,
                        QStringLiteral("%1 for the links alone").arg(ms(alone.ours)));
            }
        }
    }
    return 0;
}
