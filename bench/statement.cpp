// The search statement against SQLite alone: each formulation's plan and time on every filter.
// filora-bench-statement <cache folder> <documents>
#include "Archive.h"
#include "Measure.h"
#include "Reference.h"

#include "archive/Archive.h"
#include "core/DateNumber.h"
#include "store/Catalogue.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <functional>
#include <memory>

using namespace filora;
using namespace filora::bench;

namespace {

// One way of writing the search. `text` takes the number of tags and whether a date range is
// bound, and returns the statement for that case. `datesFirst` marks a text that takes the range
// ahead of the tags and has no form without it, so main picks the order of the values by this flag
// and leaves the formulation out over all dates.
struct Formulation
{
    const char *name;
    std::function<QString(int, bool)> text;
    bool datesFirst = false;
};

const QList<Formulation> &formulations()
{
    static const QList<Formulation> all{
        {"original", [](int tags, bool dates) { return sql::searchText(tags, dates); }},
        {"led by tags", [](int tags, bool dates) { return sql::searchByTagsText(Engine::SQLite, tags, dates); }},
        {"led by dates", [](int tags, bool) { return sql::searchByDatesText(Engine::SQLite, tags); }, true},
    };
    return all;
}

// Puts the range ahead of the tags, as a `datesFirst` text needs it: tags {1, 2} give from, to, 1,
// 2. The list carries no names, so position alone tells a date from a tag.
QList<qint64> datesFirst(const QList<qint32> &tags, qint64 from, qint64 to)
{
    QList<qint64> values{from, to};
    for (const qint32 tag : tags)
        values << tag;
    return values;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<FigureArchive> found =
        figureArchive(QCoreApplication::arguments(), 3, "filora-bench-statement <cache folder> <documents>");
    if (!found)
        return 2;
    const auto &[spec, archive] = *found;
    const QString path = QDir(dataFolder(archive)).filePath(QStringLiteral("db.mdb"));
    SqliteReference db(path);
    // The program's own search, through the archive.
    const std::unique_ptr<Archive> filed = Archive::open(dataFolder(archive));
    const DateRange sixMonths{lastDate().addMonths(-6), lastDate()};
    const qint64 to = dateNumber(sixMonths.to);
    const qint64 from = dateNumber(sixMonths.from);
    std::printf("%d documents\n", spec.documents);
    for (const TagFilter &filter : tagFilters(spec)) {
        for (const bool withDates : {true, false}) {
            std::printf("\n%s, %s\n", qPrintable(filter.name), withDates ? "six months" : "All Dates");
            for (const Formulation &f : formulations()) {
                if (f.datesFirst && !withDates)
                    continue;
                const QString text = f.text(static_cast<int>(filter.links.size()), withDates);
                const QList<qint64> values = f.datesFirst ? datesFirst(filter.links, from, to)
                                                          : searchValues(filter.links, withDates, from, to);
                // Each timed run overwrites the count, so the one printed comes from the last run.
                qint64 rows = 0;
                const double time = medianMs(5, [&] { rows = db.run(text, values); });
                std::printf("  %-14s %8lld rows %10.2f ms\n", f.name, static_cast<long long>(rows), time);
                for (const QString &line : db.plan(text, values))
                    std::printf("      %s\n", qPrintable(line));
            }
            std::size_t rows = 0;
            // An absent range stands for all dates, the case the statements above get through a
            // false `withDates`.
            const std::optional<DateRange> range = withDates ? std::optional<DateRange>(sixMonths) : std::nullopt;
            // Only the size is kept, but the time covers building the whole result and releasing
            // it again, on top of the statement itself.
            const double time = medianMs(5, [&] { rows = filed->search(filter.links, range).size(); });
            std::printf("  %-14s %8zu rows %10.2f ms\n", "Archive search", rows, time);
        }
    }
    return 0;
}
