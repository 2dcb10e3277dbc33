#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace filora::bench {

// A synthetic archive: a real data folder of `documents` documents and `tags` tags.
struct ArchiveSpec
{
    int documents = 10000;
    int tags = 500;
    // Words of made-up text per document (documentText), in its text index; none without.
    int words = 0;
};

// Bumped whenever the generator makes different archives, so that cached ones are made again.
inline constexpr int generatorVersion = 3;

// Documents are dated over the 15 years up to this day; benchmarks fix the clock to it, so the
// default six-month range always covers the same documents.
QDate lastDate();
QDate firstDate();

// Tag links are their popularity ranks: link 1 is on the most documents, link `tags` on the fewest.
QString tagDescription(int rank);

// The archive's folder under the cache: keyed by the generator's version, the size and the
// template database's schema, so that a changed schema or index set makes a fresh archive.
QString archiveFolder(const QString &cacheRoot, const ArchiveSpec &spec);
// The data folder inside an archive folder (holds db.mdb and scanned_files).
QString dataFolder(const QString &archive);
// True when the archive in that folder was generated completely.
bool isComplete(const QString &archive);

// The archive a figure program is pointed at by its arguments 1 (cache folder) and 2 (number
// of documents), out of `count` arguments. Prints the usage, or what is missing, and gives
// nothing when the arguments are wrong or the archive was not generated.
struct FigureArchive
{
    ArchiveSpec spec;
    QString folder;
};
std::optional<FigureArchive> figureArchive(const QStringList &arguments, qsizetype count, const char *usage,
                                          int words = 0);

// The filters every search figure is measured on.
struct TagFilter
{
    QString name;
    QList<qint32> links;
};
QList<TagFilter> tagFilters(const ArchiveSpec &spec);

} // namespace filora::bench
