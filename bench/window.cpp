// The search as the user sees it, through the real main window offscreen, from the filter's
// change to the painted results. Each figure stands beside the original statement and beside
// the statement the store itself chooses, both run bare against SQLite, and small results also
// beside the least a list can do to paint the same rows. Selecting every row of a large result
// (Ctrl+A) stands beside moving to one row.
// filora-bench-window <cache folder> <documents> search|add-all|memory|select-all
#include "Archive.h"
#include "Measure.h"
#include "PaintFloor.h"
#include "Reference.h"
#include "Session.h"

#include "core/Clock.h"
#include "store/Catalogue.h"
#include "store/Database.h"
#include "store/ScanSearch.h"
#include "support/Fixture.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QLocale>
#include <QTableView>
#include <QTest>

#include <cstdio>

using namespace filora;
using namespace filora::bench;

namespace {

// Results up to this many rows are judged against the paint floor.
constexpr int smallResult = 1000;
// A search slower than this on its first run is measured once: at a million documents over
// all dates the statements take up to half a minute.
constexpr double measuredOnceMs = 1000;

// Groups digits the English way whatever the system's locale, so 1000000 reads 1,000,000 in every
// report.
QString thousands(qint64 n)
{
    return QLocale(QLocale::English).toString(n);
}

// Turns the store's bound values into the integers the bare reference takes, in the same order,
// since they are matched to the statement by position.
QList<qint64> numbers(const QVariantList &values)
{
    QList<qint64> out;
    out.reserve(values.size());
    for (const QVariant &value : values)
        out << value.toLongLong();
    return out;
}

// Why a reference's rows differ from the window's; empty when they agree.
QString rowsDiffer(const QString &reference, qint64 theirs, qint64 ours)
{
    if (theirs == ours)
        return {};
    return QStringLiteral("%1 found %2 rows, the window lists %3").arg(reference, thousands(theirs), thousands(ours));
}

// For every filter, over six months and over all dates, times the window's search beside the two
// bare statements and, for a small result, the paint floor. Each comparison becomes a row of its
// own with its own verdict, and the reasons for a failure are gathered as text: an empty text
// means the row passes.
void searchFigures(Session &session, const ArchiveSpec &spec)
{
    SqliteReference reference(session.databasePath());
    // A connection of its own, which lets the store choose its statement; `reference` then runs
    // that statement bare.
    Database db;
    db.open(session.databasePath());
    PaintFloor floor(session.resultsView());
    // From a million documents on, the limit is 50 ms over 3 runs; below that it is 20 ms over 5.
    const double limit = spec.documents >= 1000000 ? 50 : 20;
    const int runs = spec.documents >= 1000000 ? 3 : 5;
    for (const TagFilter &filter : tagFilters(spec)) {
        for (const bool allDates : {false, true}) {
            // Comes before the values and the statement are asked for, because the session's dates
            // go into them.
            session.setFilter(filter.links, allDates, spec.tags);
            const QString original = sql::searchText(static_cast<int>(filter.links.size()), !allDates);
            const QList<qint64> originalValues = session.referenceValues(filter.links);
            const SearchStatement chosen = searchStatement(db, filter.links, session.dates());
            const QList<qint64> chosenValues = numbers(chosen.values);
            // Filled in by the lambdas below, which capture them by reference. They mean something
            // only once `rotated` has run both statements.
            qint64 originalRows = 0;
            qint64 chosenRows = 0;
            const auto ours = [&] { session.searchAndPaint(); };
            const auto bareOriginal = [&] { originalRows = reference.run(original, originalValues); };
            const auto bareChosen = [&] { chosenRows = reference.run(chosen.text, chosenValues); };

            // This run does three jobs: it tells whether the search is slow, gives the number of
            // rows found, and fills the model from which the floor's rows are copied. It therefore
            // has to come before all of them.
            const double first = elapsedMs(ours);
            const int found = session.results();
            const bool small = found <= smallResult;
            const QList<QStringList> rows = small ? PaintFloor::shownRows(*session.resultsView().model()) : QList<QStringList>{};
            const auto floorPaint = [&] { floor.show(rows); };
            // The order here is the order of the times read below: 0 is the window, 1 the original
            // statement, 2 the chosen one and 3 the floor, which is added only for small results.
            std::vector<std::function<void()>> work{ours, bareOriginal, bareChosen};
            if (small)
                work.push_back(floorPaint);
            std::vector<double> times;
            if (first > measuredOnceMs) {
                times = rotated(1, {bareOriginal, bareChosen}, false);
                // Put in front so that 0, 1 and 2 mean the same here as in the other branch.
                times.insert(times.begin(), first);
            } else {
                times = rotated(runs, work);
            }

            const QString what = QStringLiteral("search %1 docs, %2, %3 (%4 found)")
                                     .arg(thousands(spec.documents), filter.name,
                                          allDates ? QStringLiteral("All Dates") : QStringLiteral("six months"),
                                          thousands(found));
            const double oursMs = times.at(0);
            QStringList why;
            if (oursMs >= limit)
                why << QStringLiteral("%1 from the filter's change to the painted rows").arg(ms(oursMs));
            // Speed is worth nothing with the wrong rows, so this row needs both the time limit
            // and an equal count to pass.
            const QString originalDiffers = rowsDiffer(QStringLiteral("the original statement"), originalRows, found);
            if (!originalDiffers.isEmpty())
                why << originalDiffers;
            emitRow(what + QStringLiteral(" vs original statement"), ms(oursMs), ms(times.at(1)),
                    ratioText(oursMs / times.at(1)), QStringLiteral("<%1 ms, same rows").arg(limit), why.isEmpty(),
                    why.join(QStringLiteral("; ")));
            // Judged by the count alone; the ratio is shown but decides nothing.
            const QString chosenDiffers = rowsDiffer(QStringLiteral("Filora's statement"), chosenRows, found);
            emitRow(what + QStringLiteral(" vs Filora's statement"), ms(oursMs), ms(times.at(2)),
                    ratioText(oursMs / times.at(2)), QStringLiteral("same rows"), chosenDiffers.isEmpty(), chosenDiffers);
            if (small) {
                const double floorMs = times.at(3);
                QStringList floorWhy;
                // With a floor of 5 ms the window may take 6 ms; at 7 ms the reason reads "1.40x
                // the floor's time".
                if (oursMs > 1.2 * floorMs)
                    floorWhy << QStringLiteral("%1x the floor's time").arg(oursMs / floorMs, 0, 'f', 2);
                const QString floorDiffers = rowsDiffer(QStringLiteral("the paint floor"), floor.rows(), found);
                if (!floorDiffers.isEmpty())
                    floorWhy << floorDiffers;
                emitRow(what + QStringLiteral(" vs paint floor"), ms(oursMs), ms(floorMs), ratioText(oursMs / floorMs),
                        QStringLiteral("<=1.2x, same rows"), floorWhy.isEmpty(), floorWhy.join(QStringLiteral("; ")));
            }
        }
    }
}

// Times adding every tag to an empty filter, up to the painted rows, beside the original statement
// with all the tags bound. The dates are switched on first, to match the `true` passed to
// `searchText`.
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
            // Each run has to start from an empty filter; otherwise the second would find all the
            // tags already added.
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
            times.ours < 2000, QStringLiteral("%1").arg(ms(times.ours)));
}

// Measures how far the peak rises above the window's resident size during one search with every
// tag over all dates. The filter is set before the first reading, so its own cost is not counted
// as part of the result list.
void memoryFigure(Session &session, const ArchiveSpec &spec)
{
    QList<qint32> all;
    for (int rank = 1; rank <= spec.tags; ++rank)
        all << rank;
    session.setFilter(all, true, spec.tags);
    const long before = residentKiB();
    // Must stand between the reading and the search: without it the peak could still be that of
    // earlier work, such as the start of the window.
    resetPeakResident();
    session.searchAndPaint();
    const long after = peakResidentKiB();
    const double above = static_cast<double>(after - before);
    emitRow(QStringLiteral("peak memory, %1-row result list (window before the search)").arg(thousands(session.results())),
            mebibytes(static_cast<double>(after)), mebibytes(static_cast<double>(before)),
            ratioText(static_cast<double>(after) / static_cast<double>(before)), QStringLiteral("<=60 MiB above"),
            above <= 60 * 1024, QStringLiteral("%1 above the window").arg(mebibytes(above)));
}

// Ctrl+A on every row found, to the repainted list, beside Down back to one row; the actions'
// states follow each selection.
void selectAllFigure(Session &session, const ArchiveSpec &spec)
{
    QList<qint32> all;
    for (int rank = 1; rank <= spec.tags; ++rank)
        all << rank;
    session.setFilter(all, true, spec.tags);
    session.searchAndPaint();
    QTableView &view = session.resultsView();
    // The keys go to the view, and Down needs a current row to move from, so the first row is
    // selected and painted before anything is timed.
    view.setFocus();
    view.selectRow(0);
    session.paint();
    const SideBySide times = sideBySide(
        5,
        [&] {
            QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
            session.paint();
        },
        [&] {
            QTest::keyClick(&view, Qt::Key_Down);
            session.paint();
        });
    // Checked outside the timing, with a fresh Ctrl+A because Down may have been the last key
    // pressed. The selection must be a single range as high as the result; one split into several
    // ranges counts as not complete.
    const bool everyRow = [&] {
        QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
        const QItemSelection selection = view.selectionModel()->selection();
        return selection.size() == 1 && selection.first().height() == session.results();
    }();
    emitRow(QStringLiteral("Ctrl+A on %1 rows vs Down to one row").arg(thousands(session.results())), ms(times.ours),
            ms(times.reference), ratioText(times.ratio()), QStringLiteral("<50 ms, every row"),
            times.ours < 50 && everyRow,
            everyRow ? QStringLiteral("%1").arg(ms(times.ours)) : QStringLiteral("not every row selected"));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const QStringList modes{QStringLiteral("search"), QStringLiteral("add-all"), QStringLiteral("memory"),
                            QStringLiteral("select-all")};
    const std::optional<FigureArchive> found =
        figureArchive(args, 4, "filora-bench-window <cache folder> <documents> search|add-all|memory|select-all");
    // `found` is tested first, so `args.at(3)` is read only once the arguments have been accepted.
    if (!found || !modes.contains(args.at(3)))
        return 2;
    const auto &[spec, archive] = *found;
    test::Fixture fixture;
    // Set before the session is made, so that a range counted back from today ends on the
    // archive's last day, whenever the program runs.
    clock::setFixed(QDateTime(lastDate(), QTime(12, 0)));
    Session session(fixture, archive);
    // The modes are compared by their place in the list above, so its order matters. The last
    // branch can only be "select-all", as other words were turned away earlier.
    if (args.at(3) == modes.at(0))
        searchFigures(session, spec);
    else if (args.at(3) == modes.at(1))
        addAllFigure(session, spec);
    else if (args.at(3) == modes.at(2))
        memoryFigure(session, spec);
    else
        selectAllFigure(session, spec);
    // A failure the window reported makes the whole run fail, even though its figures have been
    // printed by now.
    if (!fixture.sink.reports.isEmpty()) {
        std::fprintf(stderr, "the window reported a failure:\n%s\n", qPrintable(fixture.sink.reports.join(QLatin1Char('\n'))));
        return 1;
    }
    return 0;
}
