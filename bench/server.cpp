// The office archive's search: a generated archive migrated onto a PostgreSQL server of the
// benchmark's own (the tests' server, in a temporary folder on the same disk), vacuumed as the
// server's autovacuum does after a load, and searched as the SQLite archive is, each figure
// beside SQLite's: the migration itself, the index's reading, each filter through the archive
// (the index, then the rows read by link), from the index alone, and by the search's statement
// without the index. The server's plan of each statement (EXPLAIN ANALYZE) goes to the
// standard error.
// filora-bench-server <cache folder> <documents>
#include "Archive.h"
#include "Measure.h"
#include "ServerArchive.h"

#include "archive/Archive.h"
#include "archive/SearchIndex.h"
#include "archive/ServerPointer.h"
#include "core/DateNumber.h"
#include "store/Database.h"
#include "store/ScanSearch.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QSqlQuery>
#include <QTemporaryDir>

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

// The same figure on both engines: the server's beside SQLite's.
void emitPair(const QString &figure, const SideBySide &times)
{
    emitRow(figure + QStringLiteral(", server vs SQLite"), ms(times.ours), ms(times.reference),
            ratioText(times.ratio()), QStringLiteral("-"), std::nullopt);
}

// The server's plan of the statement the search runs, as it ran.
void printPlan(Database &db, const QString &what, const QList<qint32> &tags, const std::optional<SearchDates> &dates,
               TagMatch match)
{
    const auto [text, values] = searchStatement(db, tags, dates, match);
    // The server prepares no EXPLAIN: the values, all whole numbers, go into the text.
    QString explained = QStringLiteral("EXPLAIN (ANALYZE, BUFFERS) ") + text;
    for (const QVariant &value : values)
        explained.replace(explained.indexOf(QLatin1Char('?')), 1, QString::number(value.toLongLong()));
    QSqlQuery plan = db.prepare(explained, {});
    std::fprintf(stderr, "%s\n", qPrintable(what));
    while (plan.next())
        std::fprintf(stderr, "  %s\n", qPrintable(plan.value(0).toString()));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<FigureArchive> found =
        figureArchive(QCoreApplication::arguments(), 3, "filora-bench-server <cache folder> <documents>");
    if (!found)
        return 2;
    const auto &[spec, archive] = *found;
    const QString size = thousands(spec.documents);
    const bool million = spec.documents >= 1000000;
    const int runs = million ? 3 : 5;

    const QTemporaryDir work;
    const QString office = QDir(work.path()).filePath(QStringLiteral("office"));
    const std::optional<double> migration = migrateToServer(archive, office);
    if (!migration || !vacuumServer(office))
        return 1;
    emitRow(QStringLiteral("server: %1 docs migrated (copied, read back, compared)").arg(size),
            QStringLiteral("%1 s").arg(*migration, 0, 'f', 1), QStringLiteral("-"), QStringLiteral("-"),
            QStringLiteral("-"), std::nullopt);

    Database server;
    ServerPointer::open(server, office);
    Database sqlite;
    sqlite.open(QDir(dataFolder(archive)).filePath(QLatin1String(Archive::databaseFileName)));

    // The reading as the worker thread does it at the opening, on a connection of its own.
    std::unique_ptr<SearchIndex> index;
    std::unique_ptr<SearchIndex> sqliteIndex;
    const std::atomic<bool> stop{false};
    const SideBySide reading =
        sideBySide(runs, [&] { index = SearchIndex::read(server, SearchIndex::dataVersion(server), stop); },
                   [&] { sqliteIndex = SearchIndex::read(sqlite, SearchIndex::dataVersion(sqlite), stop); });
    if (!index || !sqliteIndex) {
        std::fprintf(stderr, "the archive's dates cannot be held in the index\n");
        return 1;
    }
    emitPair(QStringLiteral("server: index read %1 docs (worker thread)").arg(size), reading);

    const std::unique_ptr<Archive> onServer = Archive::open(office);
    const std::unique_ptr<Archive> onSqlite = Archive::open(dataFolder(archive));
    if (!onServer->waitForSearchIndex() || !onSqlite->waitForSearchIndex()) {
        std::fprintf(stderr, "an archive searches without its index\n");
        return 1;
    }
    // Six months, All Dates and a range over the whole archive, each by any of the tags; then the
    // documents without them, over six months and All Dates.
    struct Span
    {
        QString name;
        std::optional<DateRange> range;
        TagMatch match;
        bool wholeArchive;
    };
    const DateRange sixMonths{lastDate().addMonths(-6), lastDate()};
    const DateRange wholeArchive{firstDate(), lastDate()};
    const QList<Span> spans{
        {QStringLiteral("six months"), sixMonths, TagMatch::Any, false},
        {QStringLiteral("All Dates"), std::nullopt, TagMatch::Any, true},
        {QStringLiteral("whole-archive range"), wholeArchive, TagMatch::Any, true},
        {QStringLiteral("None, six months"), sixMonths, TagMatch::None, false},
        {QStringLiteral("None, All Dates"), std::nullopt, TagMatch::None, true},
    };
    for (const TagFilter &filter : tagFilters(spec)) {
        for (const Span &span : spans) {
            const std::optional<SearchIndex::Dates> numbers =
                span.range ? std::optional<SearchIndex::Dates>(
                                 SearchIndex::Dates{dateNumber(span.range->from), dateNumber(span.range->to)})
                           : std::nullopt;
            const std::optional<SearchDates> dates =
                numbers ? std::optional<SearchDates>(SearchDates{numbers->from, numbers->to}) : std::nullopt;
            std::size_t rows = 0;
            std::size_t sqliteRows = 0;
            // A million documents over all dates take seconds a search: once.
            const int searchRuns = million && span.wholeArchive ? 1 : runs;
            const SideBySide withRows =
                sideBySide(searchRuns, [&] { rows = onServer->search(filter.links, span.range, span.match).size(); },
                           [&] { sqliteRows = onSqlite->search(filter.links, span.range, span.match).size(); });
            const SideBySide alone =
                sideBySide(runs, [&] { (void)index->search(filter.links, numbers, span.match); },
                           [&] { (void)sqliteIndex->search(filter.links, numbers, span.match); });
            std::size_t statementRows = 0;
            const SideBySide statement = sideBySide(
                searchRuns, [&] { statementRows = searchScans(server, filter.links, dates, span.match).size(); },
                [&] { (void)searchScans(sqlite, filter.links, dates, span.match).size(); });
            if (rows != sqliteRows || rows != statementRows) {
                std::fprintf(stderr, "the server found %zu rows (%zu by the statement), SQLite %zu\n", rows,
                             statementRows, sqliteRows);
                return 1;
            }
            const QString what = QStringLiteral("%1 docs, %2, %3 (%4 found)")
                                     .arg(size, filter.name, span.name, thousands(static_cast<qint64>(rows)));
            emitPair(QStringLiteral("server: index search with rows ") + what, withRows);
            emitPair(QStringLiteral("server: index alone ") + what, alone);
            emitPair(QStringLiteral("server: statement, no index, ") + what, statement);
            printPlan(server, what, filter.links, dates, span.match);
        }
    }
    return 0;
}
