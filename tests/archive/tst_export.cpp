// Exports on real data folders: names safe on every file system, index.csv in RFC 4180 form,
// PDFs copied whole or merged into one with bookmarks, stopped and full-disk exports, and the
// archive never changed by any of them. Then tags counted and merged.
#include "archive/Archive.h"
#include "archive/Export.h"
#include "archive/ExportIndex.h"
#include "archive/ExportNames.h"
#include "core/Clock.h"
#include "core/FileDigest.h"
#include "pdf/PdfMerge.h"
#include "pdf/PdfPages.h"
#include "support/FileBytes.h"
#include "support/SamplePdf.h"
#include "support/SmallDisk.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <unistd.h>

using namespace filora;
using filora::test::readFile;
using filora::test::writeFile;

namespace {

// The tool's exit status and standard output.
std::pair<int, QByteArray> runQpdf(const QStringList &arguments)
{
    // A crash gives -1, so it can't pass for the 0 that a clean run returns. The -1 passed to
    // waitForFinished lifts its usual 30 second limit; the exit code and output are read after the
    // process has ended.
    QProcess process;
    process.start(QStringLiteral("qpdf"), arguments);
    process.waitForFinished(-1);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput()};
}

// The bookmark titles and the page (from 1) each opens, as qpdf reads them.
QList<std::pair<QString, int>> outlineOf(const QString &pdf)
{
    // Only the top level of the outline is read; nested bookmarks would not be listed. Output that
    // isn't JSON gives an empty list, which then fails the caller's comparison.
    const auto [status, json] = runQpdf({QStringLiteral("--json=2"), QStringLiteral("--json-key=outlines"), pdf});
    QList<std::pair<QString, int>> titles;
    for (const QJsonValue &item : QJsonDocument::fromJson(json).object().value(QLatin1String("outlines")).toArray())
        titles << std::pair(item.toObject().value(QLatin1String("title")).toString(),
                            item.toObject().value(QLatin1String("destpageposfrom1")).toInt());
    return titles;
}

// QVERIFY2 may evaluate its message even when the check passes, so a successful outcome gets an
// empty string here and problem() is not asked.
QString messageOf(const Outcome<ExportReport> &outcome)
{
    return outcome ? QString() : outcome.problem().message;
}

// Every file in the folder, by name.
QStringList filesIn(const QString &folder)
{
    // Hidden files are included so that a leftover whose name starts with a dot would show up. The
    // name order makes two listings comparable; subfolders are left out.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

// Qt Test finds the private slots through the meta-object and takes the rows of a test from the
// slot of the same name ending in _data. Around each test function, and each of its rows, it runs
// init() and cleanup(), so a test may damage the archive freely without touching the next one.
class tst_Export : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void namesSafeEverywhere_data();
    void namesSafeEverywhere();
    void namesUniqueIgnoringCase();
    void csvFieldsQuoted_data();
    void csvFieldsQuoted();

    void folderExportCopiesAndIndexes();
    void folderExportKeepsExistingFiles();
    void documentWithoutPdfSkipped();
    void stoppedExportLeavesFolderAsItWas();
    void unreadablePdfSkipped_data();
    void unreadablePdfSkipped();
    void mergeOfNoUsablePdfWritesNothing_data();
    void mergeOfNoUsablePdfWritesNothing();
    void fullDiskFailsClearly();
    void mergedPdfHasBookmarkPerDocument();
    void stoppedMergeWritesNothing();
    void mergedInGroupsKeepsBookmarks_data();
    void mergedInGroupsKeepsBookmarks();

    void tagUsesCounted();
    void tagsMerged();
    void mergeRefused();

private:
    // Files a document of `pages` sample pages with those tags.
    DocumentId file(const QDate &date, const QString &description, const QList<TagId> &tags, int pages = 1);
    // Exports go beside the "data" folder, not inside it, so archiveBytes() doesn't see them.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // The database and every stored PDF, to compare before and after.
    QByteArray archiveBytes() const;

    // Declared before m_archive and so destroyed after it: the archive is closed before its folder
    // is deleted.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_data;
    std::unique_ptr<Archive> m_archive;
    TagId m_bills = 0;
    TagId m_car = 0;
    // Tests pick documents by index, so the order set in init() matters: 0 is the electricity
    // bill, 1 the tyre receipt, 2 the insurance.
    QList<DocumentId> m_documents;
};

// Builds a new archive with two tags and three documents. If a check fails here, Qt Test doesn't
// run the test function itself.
void tst_Export::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Set before the archive is created, so code that reads this clock sees the same moment on
    // every run.
    clock::setFixed(QDateTime(QDate(2026, 12, 18), QTime(14, 30, 5)));
    m_data = path(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(m_data));
    // The database file dbm.mdb is looked for beside the test program, so the working directory
    // doesn't matter.
    QVERIFY(Archive::create(m_data, QCoreApplication::applicationDirPath() + QStringLiteral("/dbm.mdb")));
    m_archive = Archive::open(m_data);
    m_bills = m_archive->addTag(QStringLiteral("Bills"))->id;
    m_car = m_archive->addTag(QStringLiteral("Car"))->id;
    // The page counts 2, 1 and 3 make 6 pages when merged, with the documents starting on pages 1,
    // 3 and 4. The descriptions carry a comma, quotes with a line break, and a colon, which file
    // names, CSV fields and bookmarks each treat differently. Each tag is on two documents, and
    // the second document has both. Changing any of this changes the expected values in many
    // tests.
    m_documents = {file(QDate(2026, 3, 1), QStringLiteral("Electricity, March"), {m_bills}, 2),
                   file(QDate(2026, 5, 9), QStringLiteral("Tyres \"winter\"\nreceipt"), {m_car, m_bills}, 1),
                   file(QDate(2025, 11, 30), QStringLiteral("Insurance: car"), {m_car}, 3)};
    // file() returns 0 when filing fails, because QVERIFY can't be used in a function that returns
    // a value. The failure is caught here.
    QVERIFY(!m_documents.contains(0));
}

void tst_Export::cleanup()
{
    // The archive has to go before the folder its database lies in. The clock is released too, so
    // the fixed time doesn't outlast the test.
    m_archive.reset();
    clock::setFixed({});
    m_dir.reset();
}

DocumentId tst_Export::file(const QDate &date, const QString &description, const QList<TagId> &tags, int pages)
{
    // One working path serves all the documents and is written anew on each call, with as many
    // pages as asked for.
    const QString working = path(QStringLiteral("working.pdf"));
    test::writeSamplePdf(working, pages);
    const Outcome<DocumentId> filed = m_archive->fileDocument(DocumentDraft{date, description, tags, working});
    return filed ? *filed : 0;
}

// Joins the database's bytes with the name and contents of each PDF in the month folders. Folders
// and files are read in name order, so two calls give equal bytes if nothing changed in between,
// and a single changed byte shows.
QByteArray tst_Export::archiveBytes() const
{
    QByteArray bytes = readFile(QDir(m_data).filePath(QLatin1String(Archive::databaseFileName)));
    QDir pdfs(QDir(m_data).filePath(QLatin1String(Archive::pdfFolderName)));
    for (const QString &month : pdfs.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        for (const QString &name : filesIn(pdfs.filePath(month)))
            bytes += name.toUtf8() + readFile(pdfs.filePath(month + QLatin1Char('/') + name));
    return bytes;
}

// Each row gives a date, a description and the file name expected for document 7. The parts are
// joined by single spaces, and a missing date or description takes its space with it.
void tst_Export::namesSafeEverywhere_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("name");

    const QDate date(2026, 12, 18);
    QTest::newRow("plain") << date << QStringLiteral("Electricity bill") << QStringLiteral("2026-12-18 Electricity bill [7].pdf");
    // Each of the nine characters between the letters turns into a space.
    QTest::newRow("forbidden characters") << date << QStringLiteral("a/b\\c:d*e?f\"g<h>i|j")
                                          << QStringLiteral("2026-12-18 a b c d e f g h i j [7].pdf");
    // A run counts as one: the two control characters and the space before "three" leave a single
    // space.
    QTest::newRow("control characters and tabs") << date << QStringLiteral("line\none\ttwo\x01\x7f three")
                                                 << QStringLiteral("2026-12-18 line one two three [7].pdf");
    // Dots and spaces are stripped from the end in any mixture, not just one kind.
    QTest::newRow("trailing dots and spaces") << date << QStringLiteral("Notes... . ") << QStringLiteral("2026-12-18 Notes [7].pdf");
    // The leading dot would hide the file on Unix. Without a date the name starts with the
    // description itself.
    QTest::newRow("leading dot, no date") << QDate() << QStringLiteral(".hidden") << QStringLiteral("hidden [7].pdf");
    QTest::newRow("empty") << date << QString() << QStringLiteral("2026-12-18 [7].pdf");
    // Nothing usable is left of the description, so the name is the same as for an empty one.
    QTest::newRow("only forbidden") << date << QStringLiteral("?*//") << QStringLiteral("2026-12-18 [7].pdf");
    // Windows reserves device names such as NUL even when an extension follows, hence the
    // underscore. These rows have no date, since a date in front would already keep the name from
    // being a device name.
    QTest::newRow("device name with extension") << QDate() << QStringLiteral("nul.txt") << QStringLiteral("_nul.txt [7].pdf");
    // The part before the first dot is "com1 " with a trailing space, which still counts as the
    // device COM1.
    QTest::newRow("device name COM1") << QDate() << QStringLiteral("com1 .x") << QStringLiteral("_com1 .x [7].pdf");
    // Here the first dot comes after the number, so the part before it is "CON [7]", which is no
    // device name and stays as it is.
    QTest::newRow("device word inside") << QDate() << QStringLiteral("CON") << QStringLiteral("CON [7].pdf");
    // A followed by a combining diaeresis becomes the single character U+00C4, so text that looks
    // the same gives the same name.
    QTest::newRow("decomposed umlaut composed") << date << QStringLiteral("A\u0308rzte") << QStringLiteral("2026-12-18 \u00c4rzte [7].pdf");
    // Half a surrogate pair has no UTF-8 form, so it is replaced by a space like a forbidden
    // character.
    QTest::newRow("lone surrogate") << date << (QStringLiteral("x") + QChar(0xd800) + QStringLiteral("y"))
                                    << QStringLiteral("2026-12-18 x y [7].pdf");
    // The limit counts UTF-8 bytes: 200 characters take 600. The division rounds down, so a
    // character that would fit only in part is dropped whole.
    QTest::newRow("long, cut at a character") << date << QString(200, QChar(0x20ac)) // three bytes each
                                              << QStringLiteral("2026-12-18 %1 [7].pdf").arg(QString(descriptionBytes / 3, QChar(0x20ac)));
    const QString page = QString::fromUtf8("\xf0\x9f\x93\x84"); // four bytes, two UTF-16 units
    // Cutting between the two UTF-16 units would leave half a pair. The expected name holds whole
    // emoji only, as many as fit at four bytes each.
    QTest::newRow("long emoji, no half pair") << date << page.repeated(200)
                                              << QStringLiteral("2026-12-18 %1 [7].pdf").arg(page.repeated(descriptionBytes / 4));
}

void tst_Export::namesSafeEverywhere()
{
    QFETCH(QDate, date);
    QFETCH(QString, description);
    QFETCH(QString, name);
    // The stored file's name "x.pdf" and folder "1226" must not appear in the result; the date,
    // description and id make up the name.
    const QString made = exportName(Document{7, date, description, QStringLiteral("x.pdf"), QStringLiteral("1226")});
    QCOMPARE(made, name);
    // Measured in bytes, not characters, because common Linux file systems limit a name to 255
    // bytes. The rest leaves room for a suffix such as " (2)".
    QVERIFY(made.toUtf8().size() <= 200);
    // The name is one plain file name here too.
    QVERIFY(writeFile(path(made), "%PDF"));
    // A path separator left in the name would have made the write fail or put the file elsewhere,
    // and then the listing would lack it.
    QCOMPARE(filesIn(m_dir->path()).contains(made), true);
}

void tst_Export::namesUniqueIgnoringCase()
{
    // The folder already holds "Letter [1].pdf" when the names are claimed. On a file system that
    // ignores case, a name differing only in case would overwrite it.
    const QString folder = path(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeFile(folder + QStringLiteral("/Letter [1].pdf"), "x"));
    ExportNames names(folder);
    // The number goes before the extension, and the caller's own spelling is kept.
    QCOMPARE(names.claim(QStringLiteral("letter [1].PDF")), QStringLiteral("letter [1] (2).PDF"));
    // The plain name is taken by the file and "(2)" by the claim before, though no file was
    // written for that claim. So claimed names are remembered, and the next free number is 3.
    QCOMPARE(names.claim(QStringLiteral("Letter [1].pdf")), QStringLiteral("Letter [1] (3).pdf"));
    QCOMPARE(names.claim(QStringLiteral("Other.pdf")), QStringLiteral("Other.pdf"));
}

void tst_Export::csvFieldsQuoted_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QByteArray>("record");

    QTest::newRow("plain") << QStringList{QStringLiteral("2026-12-18"), QStringLiteral("Bill")} << QByteArray("2026-12-18,Bill\r\n");
    // The empty second field stays empty without quotes, so the record ends in a comma and the
    // line end.
    QTest::newRow("comma") << QStringList{QStringLiteral("a,b"), QString()} << QByteArray("\"a,b\",\r\n");
    // The three quotes at the end are the doubled one of the text and the one that closes the
    // field.
    QTest::newRow("quotes doubled") << QStringList{QStringLiteral("say \"hi\"")} << QByteArray("\"say \"\"hi\"\"\"\r\n");
    // Both CRLF and a lone LF force quotes and are kept unchanged; CRLF also ends the record.
    QTest::newRow("line break kept inside") << QStringList{QStringLiteral("one\r\ntwo"), QStringLiteral("x\ny")}
                                            << QByteArray("\"one\r\ntwo\",\"x\ny\"\r\n");
    // Tags are joined by "; " within one field, so a semicolon must not force quotes. Outer spaces
    // are not trimmed.
    QTest::newRow("semicolons and spaces as they are") << QStringList{QStringLiteral(" Bills; Car ")} << QByteArray(" Bills; Car \r\n");
    QTest::newRow("UTF-8") << QStringList{QStringLiteral("\u00c4rzte \u20ac")} << QByteArray("\xc3\x84rzte \xe2\x82\xac\r\n");
}

void tst_Export::csvFieldsQuoted()
{
    QFETCH(QStringList, fields);
    QFETCH(QByteArray, record);
    ExportIndex index;
    // The header is there before any record is added, and it starts directly with "date", with no
    // byte order mark. Its length is used below to cut it off and compare the record alone.
    const QByteArray header = index.bytes();
    QCOMPARE(header, QByteArray("date,description,tags,exported name,stored name,sha256\r\n"));
    index.add(fields);
    QCOMPARE(index.bytes().mid(header.size()), record);
}

void tst_Export::folderExportCopiesAndIndexes()
{
    const QByteArray before = archiveBytes();
    const QString folder = path(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(folder));
    QList<CopyProgress> reported;
    // Returning true lets the export go on. Three documents give three reports, the last one with
    // 3 of 3 done.
    const Outcome<ExportReport> report = exportToFolder(exportItems(*m_archive, m_documents), folder, [&](const CopyProgress &done) {
        reported << done;
        return true;
    });
    QVERIFY2(report, qPrintable(messageOf(report)));
    QCOMPARE(report->exported, 3);
    QCOMPARE(report->skipped, QStringList());
    QCOMPARE(reported.size(), 3);
    QCOMPARE(reported.back().doneFiles, 3);
    QCOMPARE(reported.back().totalFiles, 3);

    // In the second name the quote and the line break after "winter" merge into one space, as the
    // colon and space do in the third.
    const QStringList names{QStringLiteral("2026-03-01 Electricity, March [%1].pdf").arg(m_documents[0]),
                            QStringLiteral("2026-05-09 Tyres winter receipt [%1].pdf").arg(m_documents[1]),
                            QStringLiteral("2025-11-30 Insurance car [%1].pdf").arg(m_documents[2])};
    QStringList expectedFiles = names;
    expectedFiles << QStringLiteral("index.csv");
    // filesIn() lists by name, while the names above are in document order.
    expectedFiles.sort();
    QCOMPARE(filesIn(folder), expectedFiles);

    QByteArray csv("date,description,tags,exported name,stored name,sha256\r\n");
    const QStringList descriptions{QStringLiteral("Electricity, March"), QStringLiteral("Tyres \"winter\"\nreceipt"),
                                   QStringLiteral("Insurance: car")};
    // Rows follow the order the documents were passed in, not their dates. The description keeps
    // its own characters, unlike the file name. The first name holds a comma and so is quoted too;
    // its closing quote is added here. The tags come in the document's own order, hence "Car;
    // Bills".
    const QList<QByteArray> rows{QByteArray("2026-03-01,\"Electricity, March\",Bills,\"") + names[0].toUtf8() + '"',
                                 QByteArray("2026-05-09,\"Tyres \"\"winter\"\"\nreceipt\",Car; Bills,") + names[1].toUtf8(),
                                 QByteArray("2025-11-30,Insurance: car,Car,") + names[2].toUtf8()};
    for (int i = 0; i < 3; ++i) {
        const Document document = *m_archive->document(m_documents[i]);
        QCOMPARE(document.description, descriptions[i]);
        const QString stored = *m_archive->pdfPath(document);
        QCOMPARE(readFile(QDir(folder).filePath(names[i])), readFile(stored));
        // The stored name is given as a path with forward slashes, and the digest is that of the
        // stored PDF. The copy was just found equal to it, so the digest fits both.
        csv += rows[i] + ",scanned_files/" + document.folder.toUtf8() + '/' + document.fileName.toUtf8() + ','
            + fileSha256(stored) + "\r\n";
    }
    QCOMPARE(readFile(QDir(folder).filePath(QStringLiteral("index.csv"))), csv);
    QCOMPARE(archiveBytes(), before);
}

void tst_Export::folderExportKeepsExistingFiles()
{
    const QString folder = path(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(folder));
    // Differs from the name the export would choose in case alone, so it must count as taken.
    const QString taken = QStringLiteral("2025-11-30 INSURANCE CAR [%1].pdf").arg(m_documents[2]);
    QVERIFY(writeFile(QDir(folder).filePath(taken), "mine"));
    QCOMPARE(exportFolderState(folder), ExportFolder::HoldsFiles);
    // The same document is passed twice but exported once; a second copy would show in the count.
    const Outcome<ExportReport> report = exportToFolder(exportItems(*m_archive, {m_documents[2], m_documents[2]}), folder);
    QVERIFY(report);
    QCOMPARE(report->exported, 1);
    QCOMPARE(readFile(QDir(folder).filePath(taken)), QByteArray("mine"));
    QVERIFY(QFile::exists(QDir(folder).filePath(QStringLiteral("2025-11-30 Insurance car [%1] (2).pdf").arg(m_documents[2]))));
}

void tst_Export::documentWithoutPdfSkipped()
{
    const Document gone = *m_archive->document(m_documents[1]);
    // The record stays in the database while its PDF is gone.
    QVERIFY(QFile::remove(*m_archive->pdfPath(gone)));
    const QString folder = path(QStringLiteral("out"));
    QCOMPARE(exportFolderState(folder), ExportFolder::Missing);
    QVERIFY(QDir().mkpath(folder));
    QCOMPARE(exportFolderState(folder), ExportFolder::Empty);
    const Outcome<ExportReport> report = exportToFolder(exportItems(*m_archive, m_documents), folder);
    QVERIFY(report);
    QCOMPARE(report->exported, 2);
    QCOMPARE(report->skipped.size(), 1);
    QVERIFY2(report->skipped.front().contains(gone.fileName), qPrintable(report->skipped.front()));
    // The header and two records make three line ends: a skipped document gets no row in the
    // index.
    QCOMPARE(readFile(QDir(folder).filePath(QStringLiteral("index.csv"))).count("\r\n"), 3);
}

void tst_Export::stoppedExportLeavesFolderAsItWas()
{
    const QString folder = path(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeFile(QDir(folder).filePath(QStringLiteral("mine.txt")), "mine"));
    const Outcome<ExportReport> report =
        exportToFolder(exportItems(*m_archive, m_documents), folder, [](const CopyProgress &done) { return done.doneFiles < 2; });
    QVERIFY(!report);
    QCOMPARE(report.problem().kind, Problem::Kind::Stopped);
    QCOMPARE(filesIn(folder), QStringList{QStringLiteral("mine.txt")});
    QCOMPARE(readFile(QDir(folder).filePath(QStringLiteral("mine.txt"))), QByteArray("mine"));
}

void tst_Export::unreadablePdfSkipped_data()
{
    QTest::addColumn<bool>("merged");
    QTest::addColumn<QString>("damage");

    QTest::newRow("copied, unreadable") << false << "unreadable";
    QTest::newRow("merged, unreadable") << true << "unreadable";
    QTest::newRow("merged, truncated") << true << "truncated";
    QTest::newRow("merged, not a PDF") << true << "not a PDF";
}

void tst_Export::unreadablePdfSkipped()
{
    QFETCH(bool, merged);
    QFETCH(QString, damage);
    // Only the rows that rely on permissions are skipped for root; the truncated file and the one
    // that is no PDF are still tested.
    if (damage == QLatin1String("unreadable") && ::geteuid() == 0)
        QSKIP("Root reads a file of any permissions.");
    const Document damaged = *m_archive->document(m_documents[1]);
    const QString stored = *m_archive->pdfPath(damaged);
    if (damage == QLatin1String("unreadable"))
        QVERIFY(QFile::setPermissions(stored, {}));
    else
        QVERIFY(writeFile(stored, damage == QLatin1String("truncated") ? readFile(stored).left(200) : QByteArray("notes")));
    const QString folder = path(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(folder));
    const QString target = QDir(folder).filePath(QStringLiteral("all.pdf"));
    const std::vector<ExportItem> items = exportItems(*m_archive, m_documents);
    const Outcome<ExportReport> report = merged ? exportMerged(items, target) : exportToFolder(items, folder);
    // Given back before the first check, because a failing check returns from the function at
    // once.
    QFile::setPermissions(stored, QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY2(report, qPrintable(messageOf(report)));
    QCOMPARE(report->exported, 2);
    QCOMPARE(report->skipped.size(), 1);
    QVERIFY2(report->skipped.front().contains(damaged.fileName), qPrintable(report->skipped.front()));
    if (merged) {
        // The first and third documents have 2 and 3 pages. The skipped one takes up no pages, so
        // the third opens on page 3, not on 4 as in the full merge.
        QCOMPARE(PdfPages::pageCount(target), 5);
        const QList<std::pair<QString, int>> expected{{QStringLiteral("2026-03-01 Electricity, March"), 1},
                                                      {QStringLiteral("2025-11-30 Insurance: car"), 3}};
        QCOMPARE(outlineOf(target), expected);
    } else {
        // Two copies and index.csv.
        QCOMPARE(filesIn(folder).size(), 3);
    }
}

void tst_Export::mergeOfNoUsablePdfWritesNothing_data()
{
    QTest::addColumn<QString>("damage");

    QTest::newRow("none a PDF") << "not a PDF";
    QTest::newRow("all missing") << "missing";
}

void tst_Export::mergeOfNoUsablePdfWritesNothing()
{
    QFETCH(QString, damage);
    for (const DocumentId id : std::as_const(m_documents)) {
        const QString stored = *m_archive->pdfPath(*m_archive->document(id));
        QVERIFY(damage == QLatin1String("missing") ? QFile::remove(stored) : writeFile(stored, "notes"));
    }
    const QString folder = path(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(folder));

    const Outcome<ExportReport> report =
        exportMerged(exportItems(*m_archive, m_documents), QDir(folder).filePath(QStringLiteral("all.pdf")));
    // Having nothing to merge is not a failure: the outcome is good, with 0 exported and each
    // document listed as skipped.
    QVERIFY2(report, qPrintable(messageOf(report)));
    QCOMPARE(report->exported, 0);
    QCOMPARE(report->skipped.size(), m_documents.size());
    // Looks for hidden files and subfolders as well, so neither a target nor temporary files may
    // be left.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

void tst_Export::fullDiskFailsClearly()
{
    test::SmallDisk disk(1024);
    if (!disk.isMounted())
        QSKIP("A small disk of its own needs root.");
    const QByteArray before = archiveBytes();
    disk.fill(1024);
    // The archive stays under m_dir, and only the export goes to the full disk.
    const Outcome<ExportReport> report = exportToFolder(exportItems(*m_archive, m_documents), disk.path());
    QVERIFY(!report);
    // A full disk ends the whole export with a problem, whereas a single unreadable PDF is merely
    // skipped.
    QCOMPARE(report.problem().kind, Problem::Kind::Disk);
    QVERIFY2(report.problem().message.startsWith(QStringLiteral("The export stopped: ")), qPrintable(report.problem().message));
    // Nothing half written is left behind, and the archive is as it was.
    for (const QString &name : filesIn(disk.path()))
        QVERIFY2(!name.endsWith(QStringLiteral(".part")), qPrintable(name));
    QCOMPARE(archiveBytes(), before);
}

void tst_Export::mergedPdfHasBookmarkPerDocument()
{
    const QByteArray before = archiveBytes();
    const QString target = path(QStringLiteral("all.pdf"));
    const Outcome<ExportReport> report = exportMerged(exportItems(*m_archive, m_documents), target);
    QVERIFY2(report, qPrintable(messageOf(report)));
    QCOMPARE(report->exported, 3);
    // qpdf returns 0 only if it found neither errors nor warnings.
    QCOMPARE(runQpdf({QStringLiteral("--check"), target}).first, 0);
    QCOMPARE(PdfPages::pageCount(target), 6);
    // Unlike file names, the titles keep the colon and the quotes and carry no id; only the line
    // break becomes a space. The pages follow from the lengths: 1, then 1 + 2 = 3, then 3 + 1 = 4.
    const QList<std::pair<QString, int>> expected{{QStringLiteral("2026-03-01 Electricity, March"), 1},
                                                  {QStringLiteral("2026-05-09 Tyres \"winter\" receipt"), 3},
                                                  {QStringLiteral("2025-11-30 Insurance: car"), 4}};
    QCOMPARE(outlineOf(target), expected);
    QCOMPARE(archiveBytes(), before);
}

void tst_Export::stoppedMergeWritesNothing()
{
    const QString target = path(QStringLiteral("all.pdf"));
    // An earlier file at the target must survive a stopped merge, so the target may not be touched
    // before the merge is complete.
    QVERIFY(writeFile(target, "earlier"));
    const Outcome<ExportReport> report =
        exportMerged(exportItems(*m_archive, m_documents), target, [](const CopyProgress &done) { return done.doneFiles < 2; });
    QVERIFY(!report);
    QCOMPARE(report.problem().kind, Problem::Kind::Stopped);
    QCOMPARE(readFile(target), QByteArray("earlier"));
}

// Both counts must stay above 40, since part 40 is the one that is no PDF and the test expects
// exactly one skipped. With 2 * openAtOnce + 3 parts, that needs openAtOnce to be at least 19.
void tst_Export::mergedInGroupsKeepsBookmarks_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("groups") << static_cast<int>(2 * PdfMerge::openAtOnce + 3);
    // If n are opened at once, n * n parts fill n groups of n. Two more parts make n + 1 groups,
    // too many to join in one go.
    QTest::newRow("more groups than are opened at once")
        << static_cast<int>(PdfMerge::openAtOnce * PdfMerge::openAtOnce + 2);
}

void tst_Export::mergedInGroupsKeepsBookmarks()
{
    // More parts than are opened at once, of differing lengths, one of them no PDF, one without date
    // or description: the bookmarks still open each part's first page.
    QFETCH(int, count);
    std::vector<ExportItem> items;
    QList<std::pair<QString, int>> expected;
    int firstPage = 1;
    for (int i = 0; i < count; ++i) {
        const QString pdf = path(QStringLiteral("part%1.pdf").arg(i));
        // Lengths go 1, 2, 3, 1 and so on, so the first parts open on pages 1, 2, 4 and 7. With
        // equal lengths, a page shift between parts could go unnoticed.
        const int pages = 1 + i % 3;
        if (i == 40)
            QVERIFY(writeFile(pdf, "notes"));
        else
            test::writeSamplePdf(pdf, pages, 10);
        Document document;
        document.id = 1000 + i;
        // Part 7 gets neither date nor description, so its bookmark falls back to the id: 1000 + 7
        // gives "Document 1007".
        if (i != 7) {
            document.date = QDate(2026, 1, 1);
            document.description = QStringLiteral("Part %1").arg(i);
        }
        items.push_back(ExportItem{document, {}, pdf, pdf});
        // The skipped part adds neither a bookmark nor pages, so the next part opens where it
        // would have.
        if (i == 40)
            continue;
        expected << std::pair(i == 7 ? QStringLiteral("Document 1007") : QStringLiteral("2026-01-01 Part %1").arg(i), firstPage);
        firstPage += pages;
    }
    // A folder of its own, apart from the parts written above, so that the listing at the end
    // shows just what the merge left.
    const QString folder = path(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(folder));
    const QString target = QDir(folder).filePath(QStringLiteral("all.pdf"));
    const Outcome<ExportReport> report = exportMerged(items, target);
    QVERIFY2(report, qPrintable(messageOf(report)));
    QCOMPARE(report->exported, count - 1);
    QCOMPARE(report->skipped.size(), 1);
    QCOMPARE(runQpdf({QStringLiteral("--check"), target}).first, 0);
    // After the loop firstPage is one past the last page.
    QCOMPARE(PdfPages::pageCount(target), firstPage - 1);
    QCOMPARE(outlineOf(target), expected);
    // Its temporary PDFs are gone.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QStringLiteral("all.pdf")});
}

void tst_Export::tagUsesCounted()
{
    // Added last but expected first: the list goes by name, not by id, and includes tags that no
    // document uses.
    const TagId unused = m_archive->addTag(QStringLiteral("Amazon"))->id;
    const QList<TagUse> uses = m_archive->tagUses();
    // Checked first, because the lines below read three entries by index.
    QCOMPARE(uses.size(), 3);
    const QList<std::pair<TagId, int>> counts{{uses[0].tag.id, uses[0].documents},
                                              {uses[1].tag.id, uses[1].documents},
                                              {uses[2].tag.id, uses[2].documents}};
    const QList<std::pair<TagId, int>> expected{{unused, 0}, {m_bills, 2}, {m_car, 2}};
    QCOMPARE(counts, expected);
}

void tst_Export::tagsMerged()
{
    const TagId home = m_archive->addTag(QStringLiteral("Home"))->id;
    QVERIFY(m_archive->updateDocument(m_documents[2], DocumentDraft{QDate(2025, 11, 30), QStringLiteral("Insurance: car"), {home, m_car}, {}}));
    // The first tag stays and takes over the documents of the second, which is removed; swapping
    // the arguments would remove Bills instead.
    QVERIFY(m_archive->mergeTags(m_bills, m_car));
    QCOMPARE(m_archive->tagsOf(m_documents[0]), QList<TagId>{m_bills});
    // Carried both: one link left.
    QCOMPARE(m_archive->tagsOf(m_documents[1]), QList<TagId>{m_bills});
    // Its other tag stays.
    QCOMPARE(m_archive->tagsOf(m_documents[2]), (QList<TagId>{home, m_bills}));
    QVERIFY(!m_archive->tag(m_car));
    // Before the merge Bills was on two documents; the insurance, which had only Car and Home, now
    // carries it too.
    QCOMPARE(m_archive->search({m_bills}, std::nullopt).size(), size_t(3));
    QCOMPARE(m_archive->tagUses().size(), 2);
    // The merged name is free again.
    QVERIFY(m_archive->addTag(QStringLiteral("car")));
}

void tst_Export::mergeRefused()
{
    // Merging a tag into itself must be refused, as the tag to be removed is also the one to keep.
    QCOMPARE(m_archive->mergeTags(m_bills, m_bills).problem().kind, Problem::Kind::Invalid);
    QCOMPARE(m_archive->mergeTags(m_bills, 9999).problem().kind, Problem::Kind::NotFound);
    // The refused calls left the links and their order alone. The parentheses are needed because
    // the preprocessor would otherwise split the macro's arguments at the comma inside the braces.
    QCOMPARE(m_archive->tagsOf(m_documents[1]), (QList<TagId>{m_car, m_bills}));
}

// Runs with a QCoreApplication and no GUI; init() needs that object for applicationDirPath(). The
// class is declared in a source file, so its moc output is included below.
QTEST_GUILESS_MAIN(tst_Export)
#include "tst_export.moc"
