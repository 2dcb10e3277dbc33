// The search by words as the user sees it, through the real main window offscreen: from Return in
// the words field to the painted first page of results with their snippets, at 100,000 documents
// of 300 words each. Each figure stands beside the bare FTS5 match of the same words, run against
// SQLite alone, which every way of answering has to pay.
// filora-bench-textquery <cache folder> <documents>
#include "Archive.h"
#include "Measure.h"
#include "Reference.h"
#include "Session.h"
#include "Words.h"

#include "store/TextQuery.h"
#include "core/Clock.h"
#include "support/Fixture.h"

#include <QApplication>
#include <QLocale>

#include <cstdio>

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

void queryFigures(Session &session, const ArchiveSpec &spec)
{
    SqliteReference reference(session.databasePath());
    const QList<TextCase> cases{
        {QStringLiteral("a common word"), QStringLiteral("the"), {}},
        {QStringLiteral("a rare word"), inventedWord(inventedWords), {}},
        {QStringLiteral("a two-letter prefix"), QStringLiteral("in"), {}},
        {QStringLiteral("a one-letter last word"), QStringLiteral("payment d"), {}},
        {QStringLiteral("two words and the most common tag"), QStringLiteral("insurance notice"), {1}},
    };
    const QString bareMatch = QStringLiteral("SELECT rowid FROM document_text WHERE document_text MATCH ?");
    for (const TextCase &one : cases) {
        session.setWords({});
        session.setFilter(one.tags, true, spec.tags);
        session.setWords(one.words);
        const QString match = textMatchQuery(Engine::SQLite, one.words);
        const std::vector<double> times =
            rotated(runs, {[&] { session.searchWordsAndPaint(); }, [&] { reference.run(bareMatch, match); }});
        const double oursMs = times.at(0);
        emitRow(QStringLiteral("words, %1 docs, %2 \"%3\" (%4 found) vs bare FTS5 match")
                    .arg(QLocale(QLocale::English).toString(spec.documents), one.name, one.words,
                         QLocale(QLocale::English).toString(session.results())),
                ms(oursMs), ms(times.at(1)), ratioText(oursMs / times.at(1)),
                QStringLiteral("<%1 ms").arg(targetMs), oursMs < targetMs,
                QStringLiteral("%1 from Return to the painted rows").arg(ms(oursMs)));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const std::optional<FigureArchive> found = figureArchive(QCoreApplication::arguments(), 3,
                                                             "filora-bench-textquery <cache folder> <documents>", words);
    if (!found)
        return 2;
    test::Fixture fixture;
    clock::setFixed(QDateTime(lastDate(), QTime(12, 0)));
    Session session(fixture, found->folder);
    queryFigures(session, found->spec);
    if (!fixture.sink.reports.isEmpty()) {
        std::fprintf(stderr, "the window reported a failure:\n%s\n", qPrintable(fixture.sink.reports.join(QLatin1Char('\n'))));
        return 1;
    }
    return 0;
}
