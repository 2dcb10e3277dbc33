// The search by words as the user sees it, through the real main window offscreen: from Return in
// the words field to the painted first page of results with their snippets, at 100,000 documents
// of 300 words each. Each figure stands beside the bare FTS5 match of the same words, run against
// SQLite alone, which every way of answering has to pay. Then the same on the archive moved onto a
// PostgreSQL server of the benchmark's own (its data in /tmp), beside the bare tsquery match
// through Qt SQL; not measured, and said so, when no server can run.
// filora-bench-textquery <cache folder> <documents>
#include "Archive.h"
#include "Measure.h"
#include "Reference.h"
#include "Session.h"
#include "Words.h"

#include "archive/ArchiveMigration.h"
#include "core/Clock.h"
#include "store/Database.h"
#include "store/ServerAddress.h"
#include "store/TextQuery.h"
#include "support/Fixture.h"
#include "support/PostgresServer.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace filora;
using namespace filora::bench;

namespace {

constexpr int words = 300;
constexpr int runs = 5;
constexpr double targetMs = 30;

struct TextCase
{
    QString name;
    QString words;
    // Tags of the filter, over all dates; none for the words alone.
    QList<qint32> tags;
};

QList<TextCase> textCases()
{
    return {
        {QStringLiteral("a common word"), QStringLiteral("the"), {}},
        {QStringLiteral("a rare word"), inventedWord(inventedWords), {}},
        {QStringLiteral("a two-letter prefix"), QStringLiteral("in"), {}},
        {QStringLiteral("a one-letter last word"), QStringLiteral("payment d"), {}},
        {QStringLiteral("two words and the most common tag"), QStringLiteral("insurance notice"), {1}},
    };
}

// Each case from Return to the painted rows, beside `bare` run on the same query; `engine` names
// the rows.
void caseFigures(Session &session, const ArchiveSpec &spec, Engine engine,
                 const std::function<qint64(const QString &)> &bare)
{
    for (const TextCase &one : textCases()) {
        session.setWords({});
        session.setFilter(one.tags, true, spec.tags);
        session.setWords(one.words);
        const QString match = textMatchQuery(engine, one.words);
        const std::vector<double> times = rotated(runs, {[&] { session.searchWordsAndPaint(); }, [&] { bare(match); }});
        const double oursMs = times.at(0);
        emitRow(QStringLiteral("words%1, %2 docs, %3 \"%4\" (%5 found) vs bare %6 match")
                    .arg(engine == Engine::SQLite ? QString() : QStringLiteral(" on the server"),
                         QLocale(QLocale::English).toString(spec.documents), one.name, one.words,
                         QLocale(QLocale::English).toString(session.results()),
                         engine == Engine::SQLite ? QStringLiteral("FTS5") : QStringLiteral("tsquery")),
                ms(oursMs), ms(times.at(1)), ratioText(oursMs / times.at(1)),
                QStringLiteral("<%1 ms").arg(targetMs), oursMs < targetMs,
                QStringLiteral("%1 from Return to the painted rows").arg(ms(oursMs)));
    }
}

void queryFigures(Session &session, const ArchiveSpec &spec)
{
    SqliteReference reference(session.databasePath());
    const QString bareMatch = QStringLiteral("SELECT rowid FROM document_text WHERE document_text MATCH ?");
    caseFigures(session, spec, Engine::SQLite, [&](const QString &match) { return reference.run(bareMatch, match); });
}

// The archive hard-linked into a folder beside it (nothing of it is written: the move leaves
// db.mdb as it is), moved onto the server, and searched there. False when it could not be.
bool serverFigures(const FigureArchive &found)
{
    test::PostgresServer &server = test::PostgresServer::instance();
    if (!server.isRunning()) {
        std::fprintf(stderr, "no PostgreSQL server, the server's figures are not measured: %s\n",
                     qPrintable(server.problem()));
        return true;
    }
    QTemporaryDir work(QDir(found.folder).filePath(QStringLiteral("office-XXXXXX")));
    const QString office = work.filePath(QStringLiteral("data"));
    if (!work.isValid()
        || QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-al"), dataFolder(found.folder), office}) != 0) {
        std::fprintf(stderr, "the archive could not be linked into %s\n", qPrintable(office));
        return false;
    }
    QString problem;
    const QString uri = server.createDatabase(&problem);
    const std::optional<ServerAddress> address = ServerAddress::fromUri(uri, &problem);
    if (!address) {
        std::fprintf(stderr, "no database on the server: %s\n", qPrintable(problem));
        return false;
    }
    const Outcome<QList<TableDigest>> moved = ArchiveMigration::toServer(office, uri);
    if (!moved) {
        std::fprintf(stderr, "the archive could not be moved onto the server: %s\n", qPrintable(moved.problem().message));
        return false;
    }
    test::Fixture fixture;
    Session session(fixture, work.path());
    Database bare;
    bare.open(*address);
    caseFigures(session, found.spec, Engine::PostgreSQL, [&](const QString &match) {
        // Every row stepped to, as the worker reads them.
        QSqlQuery rows = bare.prepare(sql::linksMatchingText, {match});
        qint64 count = 0;
        while (rows.next())
            ++count;
        return count;
    });
    return fixture.sink.reports.isEmpty();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const std::optional<FigureArchive> found = figureArchive(QCoreApplication::arguments(), 3,
                                                             "filora-bench-textquery <cache folder> <documents>", words);
    if (!found)
        return 2;
    clock::setFixed(QDateTime(lastDate(), QTime(12, 0)));
    {
        test::Fixture fixture;
        Session session(fixture, found->folder);
        queryFigures(session, found->spec);
        if (!fixture.sink.reports.isEmpty()) {
            std::fprintf(stderr, "the window reported a failure:\n%s\n",
                         qPrintable(fixture.sink.reports.join(QLatin1Char('\n'))));
            return 1;
        }
    }
    return serverFigures(*found) ? 0 : 1;
}
