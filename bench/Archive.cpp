/*
 * Names generated archives by their parameters and finds them again in a cache. archiveFolder
 * turns an ArchiveSpec into a path; figureArchive builds the spec from the command line and
 * returns that path only when isComplete finds the marker file in it. Because the path depends on
 * the spec's values, an archive is found only with the same document, tag and word counts it was
 * made with.
 */
#include "Archive.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace filora::bench {

QDate lastDate()
{
    return QDate(2024, 12, 31);
}

QDate firstDate()
{
    // The extra day makes both ends inclusive: 2009-12-31 plus one day gives 2010-01-01.
    return lastDate().addYears(-15).addDays(1);
}

QString tagDescription(int rank)
{
    // Padded to three digits, so rank 7 gives "Tag 007"; Session looks tags up in the picker by
    // this exact text.
    return QStringLiteral("Tag %1").arg(rank, 3, 10, QLatin1Char('0'));
}

QString archiveFolder(const QString &cacheRoot, const ArchiveSpec &spec)
{
    QCryptographicHash schema(QCryptographicHash::Sha1);
    for (const char *resource : {":/sql/schema.sql", ":/sql/indexes.sql"}) {
        QFile file(QString::fromLatin1(resource));
        if (file.open(QIODevice::ReadOnly))
            schema.addData(file.readAll());
    }
    QString key = QStringLiteral("v%1-n%2-t%3-%4")
                      .arg(generatorVersion)
                      .arg(spec.documents)
                      .arg(spec.tags)
                      .arg(QString::fromLatin1(schema.result().toHex().left(10)));
    // An archive without text has no -w part in its key.
    if (spec.words > 0)
        key += QStringLiteral("-w%1").arg(spec.words);
    return QDir(cacheRoot).absoluteFilePath(key);
}

QString dataFolder(const QString &archive)
{
    return QDir(archive).filePath(QStringLiteral("data"));
}

bool isComplete(const QString &archive)
{
    return QFileInfo(QDir(archive).filePath(QStringLiteral("complete"))).isFile();
}

QList<TagFilter> tagFilters(const ArchiveSpec &spec)
{
    // With 500 tags the step is 10 and the first rank 6, so the list runs 6, 16 and on to 496.
    QList<qint32> fifty;
    // Spread over the whole popularity curve rather than its head or its tail.
    for (int i = 0; i < 50; ++i)
        fifty << static_cast<qint32>(1 + i * spec.tags / 50 + spec.tags / 100);
    QList<qint32> all;
    for (int rank = 1; rank <= spec.tags; ++rank)
        all << rank;
    return {
        {QStringLiteral("1 rare tag"), {static_cast<qint32>(spec.tags)}},
        {QStringLiteral("3 common tags"), {1, 2, 3}},
        {QStringLiteral("50 tags"), fifty},
        {QStringLiteral("all %1 tags").arg(spec.tags), all},
    };
}

std::optional<FigureArchive> figureArchive(const QStringList &arguments, qsizetype count, const char *usage,
                                          int words)
{
    // Checked before arguments 1 and 2 are read, so count must be at least 3.
    if (arguments.size() != count) {
        std::fprintf(stderr, "usage: %s\n", usage);
        return std::nullopt;
    }
    const ArchiveSpec spec{arguments.at(2).toInt(), 500, words};
    const QString folder = archiveFolder(arguments.at(1), spec);
    if (!isComplete(folder)) {
        std::fprintf(stderr, "no archive of %d documents in %s\n", spec.documents, qPrintable(arguments.at(1)));
        return std::nullopt;
    }
    return FigureArchive{spec, folder};
}

} // namespace filora::bench
