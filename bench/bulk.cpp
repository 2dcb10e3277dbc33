// A change to 10,000 selected documents of the 100,000-document archive: a tag added through the
// archive (one transaction, each document checked and changed), beside its floor, the bare SQL
// `INSERT ... SELECT` into tagged for the same documents in one transaction; and the undo beside
// a bare `DELETE`. Runs on a copy of the cached archive's database in the work folder; each run
// leaves it as it found it.
// filora-bench-bulk <cache folder> <documents> <work folder>
#include "Archive.h"
#include "Measure.h"
#include "Process.h"

#include "archive/Archive.h"
#include "archive/BulkChange.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

constexpr int runs = 7;
constexpr int selected = 10000;
// The figure's target: the archive's checks per document may cost this much beside the bare statement.
constexpr double targetRatio = 3;

} // namespace

using namespace filora;
using namespace filora::bench;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const std::optional<FigureArchive> figure =
        figureArchive(arguments, 4, "usage: filora-bench-bulk <cache folder> <documents> <work folder>");
    if (!figure)
        return 2;
    const std::unique_ptr<QTemporaryDir> work = temporaryFolderIn(arguments.at(3), QStringLiteral("bulk"));
    if (!work)
        return 1;
    const QString data = work->filePath(QStringLiteral("data"));
    QDir().mkpath(data);
    if (!QFile::copy(QDir(dataFolder(figure->folder)).filePath(QLatin1String(Archive::databaseFileName)),
                     QDir(data).filePath(QLatin1String(Archive::databaseFileName))))
        return 1;

    const std::unique_ptr<Archive> archive = Archive::open(data);
    archive->waitForSearchIndex();
    Database &db = archive->database();
    const TagId ours = archive->findOrAddTag(QStringLiteral("Bulk bench"))->id;
    const TagId floor = archive->findOrAddTag(QStringLiteral("Bulk bench floor"))->id;
    // The selection: the first documents in the results' order.
    QList<DocumentId> ids;
    {
        QSqlQuery query = db.prepare(QStringLiteral("SELECT link FROM scans ORDER BY date, link LIMIT ?"), {selected});
        while (query.next())
            ids << query.value(0).toInt();
    }
    if (ids.size() != selected)
        return 1;
    const QString insertFloor = QStringLiteral(
        "INSERT INTO tagged (scan, tag) SELECT link, ? FROM (SELECT link FROM scans ORDER BY date, link LIMIT ?)");
    const QString deleteFloor = QStringLiteral("DELETE FROM tagged WHERE tag = ?");
    const auto bare = [&db](const QString &statement, const QVariantList &values) {
        Database::Transaction transaction(db);
        db.execute(statement, values);
        transaction.commit();
    };

    std::vector<double> added, undone, inserted, deleted;
    for (int run = 0; run <= runs; ++run) {
        std::optional<BulkUndo> undo;
        const double add = elapsedMs([&] {
            const Outcome<BulkChange> change = archive->addTagTo(ids, ours);
            if (change && change->changed == selected)
                undo = change->undo;
        });
        if (!undo)
            return 1;
        const double back = elapsedMs([&] {
            if (!archive->undoBulkChange(*undo))
                undo.reset();
        });
        if (!undo)
            return 1;
        const double insert = elapsedMs([&] { bare(insertFloor, {floor, selected}); });
        const double remove = elapsedMs([&] { bare(deleteFloor, {floor}); });
        // The first run warms the caches.
        if (run == 0)
            continue;
        added.push_back(add);
        undone.push_back(back);
        inserted.push_back(insert);
        deleted.push_back(remove);
    }
    const QString count = QLocale(QLocale::English).toString(selected);
    const double add = median(added);
    const double insert = median(inserted);
    emitRow(QStringLiteral("tag added to %1 selected docs vs bare INSERT ... SELECT").arg(count), ms(add),
            ms(insert), ratioText(add / insert), QStringLiteral("<= %1x").arg(targetRatio),
            add <= targetRatio * insert, QStringLiteral("the archive's checks per document"));
    const double back = median(undone);
    const double remove = median(deleted);
    emitRow(QStringLiteral("its undo on %1 docs vs bare DELETE").arg(count), ms(back), ms(remove),
            ratioText(back / remove), QStringLiteral("-"), std::nullopt);
    return 0;
}
