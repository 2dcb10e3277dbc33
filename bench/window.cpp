// The search as the user sees it, through the real main window offscreen, each figure beside
// the original statement run bare against SQLite.
// filora-bench-window <cache folder> <documents> search|add-all|memory
#include "Archive.h"
#include "Measure.h"
#include "Reference.h"
#include "Session.h"

#include "core/Clock.h"
#include "store/Catalogue.h"
#include "support/Fixture.h"

#include <QApplication>
#include <QLocale>

#include <cstdio>

using namespace filora;
using namespace filora::bench;

namespace {

QString thousands(qint64 n)
{
    return QLocale(QLocale::English).toString(n);
}

void searchFigures(Session &session, const ArchiveSpec &spec)
{
    SqliteReference reference(session.databasePath());
    const bool million = spec.documents >= 1000000;
    const int runs = million ? 3 : 5;
    for (const TagFilter &filter : tagFilters(spec)) {
        // A million documents are judged on the six months only; their whole history is no daily search.
        for (const bool allDates : million ? QList<bool>{false} : QList<bool>{false, true}) {
            session.setFilter(filter.links, allDates, spec.tags);
            const QString text = sql::searchText(static_cast<int>(filter.links.size()), !allDates);
            const QList<qint64> values = session.referenceValues(filter.links);
            const SideBySide times = sideBySide(runs, [&] { session.searchAndPaint(); },
                                                [&] { reference.run(text, values); });
            double limit = 0;
            if (spec.documents <= 10000)
                limit = 30;
            else if (!allDates)
                limit = million ? 400 : 50;
            else if (session.results() >= 50000 && session.results() < 60000)
                limit = 250;
            const bool fast = limit == 0 || times.ours < limit;
            const QString target = limit > 0 ? QStringLiteral("<=1.5x, <%1 ms").arg(limit) : QStringLiteral("<=1.5x");
            emitRow(QStringLiteral("search %1 docs, %2, %3 (%4 found)")
                        .arg(thousands(spec.documents), filter.name,
                             allDates ? QStringLiteral("All Dates") : QStringLiteral("six months"),
                             thousands(session.results())),
                    ms(times.ours), ms(times.reference), ratioText(times.ratio()), target,
                    times.ratio() <= 1.5 && fast);
        }
    }
}

void addAllFigure(Session &session, const ArchiveSpec &spec)
{
    SqliteReference reference(session.databasePath());
    session.setAllDates(false);
    QList<qint32> all;
    for (int rank = 1; rank <= spec.tags; ++rank)
        all << rank;
    const QString text = sql::searchText(spec.tags, true);
    const QList<qint64> values = session.referenceValues(all);
    const SideBySide times = sideBySide(
        3,
        [&] {
            session.clearFilter();
            session.addAll();
            session.paint();
        },
        [&] { reference.run(text, values); });
    // The clearing search runs on an empty list and returns at once; it is inside the figure.
    emitRow(QStringLiteral("Add All, %1 tags, %2 docs (%3 found)")
                .arg(spec.tags)
                .arg(thousands(spec.documents), thousands(session.results())),
            ms(times.ours), ms(times.reference), ratioText(times.ratio()), QStringLiteral("<2000 ms"),
            times.ours < 2000);
}

void memoryFigure(Session &session, const ArchiveSpec &spec)
{
    const long before = peakRssKiB();
    session.setFilter({1, 2, 3}, true, spec.tags);
    session.searchAndPaint();
    const long after = peakRssKiB();
    emitRow(QStringLiteral("peak memory, %1-row result list (window before the search)").arg(thousands(session.results())),
            mebibytes(static_cast<double>(after)), mebibytes(static_cast<double>(before)),
            ratioText(static_cast<double>(after) / static_cast<double>(before)), QStringLiteral("-"), std::nullopt);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const QStringList modes{QStringLiteral("search"), QStringLiteral("add-all"), QStringLiteral("memory")};
    const std::optional<FigureArchive> found =
        figureArchive(args, 4, "filora-bench-window <cache folder> <documents> search|add-all|memory");
    if (!found || !modes.contains(args.at(3)))
        return 2;
    const auto &[spec, archive] = *found;
    test::Fixture fixture;
    clock::setFixed(QDateTime(lastDate(), QTime(12, 0)));
    Session session(fixture, archive);
    if (args.at(3) == modes.at(0))
        searchFigures(session, spec);
    else if (args.at(3) == modes.at(1))
        addAllFigure(session, spec);
    else
        memoryFigure(session, spec);
    if (!fixture.sink.reports.isEmpty()) {
        std::fprintf(stderr, "the window reported a failure:\n%s\n", qPrintable(fixture.sink.reports.join(QLatin1Char('\n'))));
        return 1;
    }
    return 0;
}
