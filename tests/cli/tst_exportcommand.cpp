// filora export, the built program run as a process against a real archive: the documents found
// by the same filter options as filora search, a folder made, refused or forced, one merged PDF,
// and the archive never changed.
#include "archive/Archive.h"
#include "cli/ProgramRun.h"
#include "pdf/PdfPages.h"
#include "support/FileBytes.h"
#include "support/SamplePdf.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace filora;
using namespace filora::test;

// Runs the export command as a separate process and judges it by exit code, printed text and the
// files it leaves. QTest calls init() before each test function and again for each data row, so a
// run starts from a fresh archive of three documents in its own temporary folder. The tests add
// their arguments through filora(), then compare the output folder with m_exportedName or with
// page counts. Where the archive has to stay untouched, its bytes are read before the run and
// compared afterwards.
class tst_ExportCommand : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void exportsWhatSearchFinds_data();
    void exportsWhatSearchFinds();
    void folderMadeRefusedOrForced_data();
    void folderMadeRefusedOrForced();
    void mergedIntoOnePdf();
    void targetsRefused_data();
    void targetsRefused();
    void existingMergedFileKept();
    void mergeOfNoReadablePdfWritesNothing();
    void mergeBeyondOpenFileLimit();
    void wrongUse_data();
    void wrongUse();
    void helpNamesIt();

private:
    // The arguments follow "export --archive m_data", so a test passes only what is particular to
    // it. limits goes on to runFilora unchanged; only mergeBeyondOpenFileLimit sets it.
    Run filora(const QStringList &arguments, const QStringList &limits = {}) const
    {
        return runFilora(QStringList{QStringLiteral("export"), QStringLiteral("--archive"), m_data} + arguments, m_home,
                         m_dir->filePath(QStringLiteral("state")), limits);
    }
    // Every file under the folder, by path, with its bytes.
    static QMap<QString, QByteArray> filesUnder(const QString &folder)
    {
        // The map is ordered by path, so comparing two of them shows a file added, removed or
        // altered. Hidden files are included, so a dot file left behind would show too; empty
        // folders are not recorded.
        QMap<QString, QByteArray> files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            files.insert(file, readFile(file));
        }
        return files;
    }
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // The whole file is read, so comparing two results is a byte-for-byte check that an export
    // wrote nothing to the database.
    QByteArray database() const { return readFile(QDir(m_data).filePath(QLatin1String(Archive::databaseFileName))); }
    // The exported PDFs in the folder, by name, without index.csv.
    static QStringList pdfsIn(const QString &folder)
    {
        // The list is sorted by name, which lets callers compare it with a sorted list. A folder
        // that does not exist gives an empty list, not an error.
        return QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    }

    // Held by pointer so that init() can replace it for the next test; destroying the old
    // QTemporaryDir removes its folder with everything in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_data;
    QString m_home;
    // By name: "bill", "tyres" (Bills and Car), "insurance" (Car).
    QHash<QString, QString> m_exportedName;
};

void tst_ExportCommand::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_data = path(QStringLiteral("archive"));
    m_home = path(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(m_data) && QDir().mkpath(m_home));
    // The path is built from the test program's own folder, not from the working directory,
    // because wrongUse() changes the latter and init() may run after it.
    QVERIFY(Archive::create(m_data, QCoreApplication::applicationDirPath() + QStringLiteral("/dbm.mdb")));
    // The archive is local to init(), so it is closed before a test reads the database's bytes or
    // starts the program.
    const std::unique_ptr<Archive> archive = Archive::open(m_data);
    const TagId bills = archive->addTag(QStringLiteral("Bills"))->id;
    const TagId car = archive->addTag(QStringLiteral("Car"))->id;
    // The page counts 2, 1 and 3 let a merged PDF tell which documents went in: the two under Car
    // give 1 + 3 = 4, and all three give 6. No other choice of these documents adds up to either
    // number.
    const struct
    {
        const char *key;
        QDate date;
        const char *description;
        QList<TagId> tags;
        int pages;
    } documents[] = {{"bill", QDate(2026, 3, 1), "Electricity", {bills}, 2},
                     {"tyres", QDate(2026, 5, 9), "Tyres", {car, bills}, 1},
                     {"insurance", QDate(2025, 11, 30), "Insurance", {car}, 3}};
    for (const auto &document : documents) {
        // One working path serves all three documents, so the PDF has to be written anew in each
        // pass, with that document's own page count.
        const QString working = path(QStringLiteral("working.pdf"));
        writeSamplePdf(working, document.pages);
        const Outcome<DocumentId> filed = archive->fileDocument(
            DocumentDraft{document.date, QString::fromLatin1(document.description), document.tags, working});
        QVERIFY(filed);
        // The expected name is date, description and the number the archive returned in brackets,
        // so "bill" becomes "2026-03-01 Electricity [n].pdf" with n taken from filed. Taking n
        // from there keeps the tests free of assumptions about numbering.
        m_exportedName.insert(QString::fromLatin1(document.key), QStringLiteral("%1 %2 [%3].pdf")
                                                                     .arg(document.date.toString(Qt::ISODate),
                                                                          QString::fromLatin1(document.description))
                                                                     .arg(*filed));
    }
}

void tst_ExportCommand::exportsWhatSearchFinds_data()
{
    QTest::addColumn<QStringList>("filter");
    QTest::addColumn<QStringList>("exported");

    // The lower-case "bills" has to find the tag "Bills", so tag names are matched regardless of
    // case.
    QTest::newRow("a tag") << QStringList{"--tag", "bills"} << QStringList{"bill", "tyres"};
    // Without --match, one of the tags is enough: all three documents come out although only
    // "tyres" bears both. The row also mixes the "--tag X" and "--tag=X" forms.
    QTest::newRow("two tags") << QStringList{"--tag", "Bills", "--tag=Car"} << QStringList{"bill", "insurance", "tyres"};
    // Of the two documents under Car, "tyres" is dated 2026-05-09 and "insurance" 2025-11-30, so a
    // bound at 2026-01-01 parts them; the next row takes the other side.
    QTest::newRow("from") << QStringList{"--tag", "Car", "--from", "2026-01-01"} << QStringList{"tyres"};
    QTest::newRow("until") << QStringList{"--tag", "Car", "--until=2026-01-01"} << QStringList{"insurance"};
    // An unknown tag beside a known one does not spoil the search. When it is the only tag,
    // nothing is found and the exit code is 1, as wrongUse_data() expects.
    QTest::newRow("an unknown tag among them") << QStringList{"--tag", "Car", "--tag", "Nothing"}
                                               << QStringList{"insurance", "tyres"};
    QTest::newRow("all of the tags") << QStringList{"--tag", "Bills", "--tag", "Car", "--match", "all"}
                                     << QStringList{"tyres"};
    QTest::newRow("none of the tags") << QStringList{"--tag", "Bills", "--match=none"} << QStringList{"insurance"};
}

void tst_ExportCommand::exportsWhatSearchFinds()
{
    QFETCH(QStringList, filter);
    QFETCH(QStringList, exported);
    const QByteArray before = database();
    const QString folder = path(QStringLiteral("out"));
    const Run run = filora(QStringList{"--to", folder} + filter);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // "document(s)" in the plural form the translations give.
    QVERIFY2(run.out.startsWith(QStringLiteral("Exported %1 document").arg(exported.size()))
                 && run.out.endsWith(QStringLiteral(" to %1.\n").arg(folder)),
             qPrintable(run.out));
    QStringList names;
    for (const QString &key : exported)
        names << m_exportedName.value(key);
    // The rows list keys, not file names, and the two sort differently: "insurance" comes after
    // "bill" as a key, but its name starts with 2025 and so comes first in the folder.
    names.sort();
    QCOMPARE(pdfsIn(folder), names);
    // index.csv has one CRLF line more than there are documents, so three exported documents make
    // four line ends.
    QCOMPARE(readFile(folder + QStringLiteral("/index.csv")).count("\r\n"), exported.size() + 1);
    QCOMPARE(database(), before);
}

void tst_ExportCommand::folderMadeRefusedOrForced_data()
{
    QTest::addColumn<bool>("holdsFile");
    QTest::addColumn<bool>("force");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");

    // An empty says is contained in any text, so for the rows that succeed the check of the error
    // output holds whatever was printed.
    QTest::newRow("missing, made") << false << false << 0 << QString();
    QTest::newRow("holds a file, refused") << true << false << 1 << QStringLiteral("is not empty; give --force");
    QTest::newRow("holds a file, forced") << true << true << 0 << QString();
}

void tst_ExportCommand::folderMadeRefusedOrForced()
{
    QFETCH(bool, holdsFile);
    QFETCH(bool, force);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    // Two levels are missing here, so when the folder is not made beforehand the export has to
    // create "deep" as well as "out".
    const QString folder = path(QStringLiteral("deep/out"));
    const QString mine = folder + QStringLiteral("/notes.txt");
    if (holdsFile) {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writeFile(mine, "mine"));
    }
    QStringList arguments{"--to", folder, "--tag", "Car"};
    if (force)
        arguments << QStringLiteral("--force");
    const Run run = filora(arguments);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(says), qPrintable(run.err));
    // Car is on two documents, so a successful run leaves two PDFs. A refused one must leave none,
    // not even a part of the export.
    QCOMPARE(pdfsIn(folder).size(), exitCode == 0 ? 2 : 0);
    // --force allows exporting into a folder that holds files, but it must not remove or overwrite
    // what was there.
    if (holdsFile)
        QCOMPARE(readFile(mine), QByteArray("mine"));
}

void tst_ExportCommand::mergedIntoOnePdf()
{
    const QByteArray before = database();
    const QString folder = path(QStringLiteral("out"));
    const Run run = filora({"--to", folder, "--tag", "Bills", "--tag", "Car", "--merge", "all.pdf"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QString merged = folder + QStringLiteral("/all.pdf");
    // The merged file has to be the only PDF in the folder: with --merge the documents are not
    // also written one by one.
    QCOMPARE(pdfsIn(folder), QStringList{QStringLiteral("all.pdf")});
    QCOMPARE(PdfPages::pageCount(merged), 6);
    // qpdf has to be installed on the machine running the test; if it cannot be started,
    // waitForFinished() returns false and the test fails. Its --check exits with 0 only when it
    // finds neither errors nor warnings, which is stricter than a page count.
    QProcess check;
    check.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), merged});
    QVERIFY(check.waitForFinished(-1));
    QCOMPARE(check.exitCode(), 0);
    QCOMPARE(database(), before);
}

void tst_ExportCommand::targetsRefused_data()
{
    QTest::addColumn<QString>("folder"); // under the test's folder; "archive" is the data folder
    QTest::addColumn<QString>("merged"); // "@db" for the database's absolute path
    QTest::addColumn<QString>("says");

    QTest::newRow("into the data folder") << "archive" << QString() << "lies inside the data folder";
    QTest::newRow("into a month folder") << "archive/scanned_files/0126" << QString() << "lies inside the data folder";
    // The path as written lies outside the archive, because "linked" is a link to it made by the
    // test. Only following the link shows where the files would land.
    QTest::newRow("through a link into it") << "linked/0126" << QString() << "lies inside the data folder";
    QTest::newRow("merged above the folder") << "out" << "../all.pdf" << "must lie inside the export folder";
    // QTest calls this function before init(), when the row's data folder does not exist yet, so
    // "@db" stands in and targetsRefused() puts the real path in its place.
    QTest::newRow("merged onto the database") << "out" << "@db" << "must lie inside the export folder";
    QTest::newRow("merged through a link out") << "out" << "away/all.pdf" << "must lie inside the export folder";
    QTest::newRow("merged as the folder") << "out" << "." << "must lie inside the export folder";
}

void tst_ExportCommand::targetsRefused()
{
    QFETCH(QString, folder);
    QFETCH(QString, merged);
    QFETCH(QString, says);
    QVERIFY(QFile::link(m_data, path(QStringLiteral("linked"))));
    QVERIFY(QDir().mkpath(path(QStringLiteral("out"))));
    QVERIFY(QFile::link(m_data, path(QStringLiteral("out/away"))));
    const QMap<QString, QByteArray> before = filesUnder(m_data);
    // --force is always given, because "out" already holds the link "away" and would otherwise be
    // refused as not empty. That leaves the target itself as the reason for the refusal.
    QStringList arguments{"--to", path(folder), "--tag", "Car", "--force"};
    if (!merged.isEmpty())
        arguments << "--merge" << (merged == QLatin1String("@db") ? QDir(m_data).filePath(QStringLiteral("db.mdb")) : merged);
    const Run run = filora(arguments);
    // Exit code 2 marks a command line that cannot be accepted, as in wrongUse_data(); a folder
    // that is not empty gives 1.
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(says), qPrintable(run.err));
    QCOMPARE(filesUnder(m_data), before);
    // This is where "../all.pdf", taken from "out", would have been written.
    QVERIFY(!QFile::exists(path(QStringLiteral("all.pdf"))));
}

void tst_ExportCommand::existingMergedFileKept()
{
    const QString folder = path(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeFile(folder + QStringLiteral("/all.pdf"), "mine"));
    const QStringList arguments{"--to", folder, "--tag", "Car", "--merge", "all.pdf"};
    // Without --force the folder is refused because it holds a file. Only the second run gets as
    // far as choosing a name for the merged PDF.
    QCOMPARE(filora(arguments).exitCode, 1);
    const Run run = filora(arguments + QStringList{"--force"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(readFile(folder + QStringLiteral("/all.pdf")), QByteArray("mine"));
    // The name "all.pdf" is taken, so the merge goes to "all (2).pdf" even with --force. Its 4
    // pages are the two Car documents, 1 + 3, and the output has to give the name really used.
    QCOMPARE(PdfPages::pageCount(folder + QStringLiteral("/all (2).pdf")), 4);
    QVERIFY2(run.out.contains(QStringLiteral("all (2).pdf")), qPrintable(run.out));
}

void tst_ExportCommand::mergeOfNoReadablePdfWritesNothing()
{
    {
        const std::unique_ptr<Archive> archive = Archive::open(m_data);
        const QList<Tag> tags = archive->tags();
        const auto car = std::ranges::find(tags, QStringLiteral("Car"), &Tag::name);
        QVERIFY(car != tags.end());
        // The stored PDFs of both Car documents are overwritten with plain text, so the search
        // still finds them but neither can be read as a PDF. The enclosing block closes the
        // archive before the program runs.
        for (const Document &document : archive->search({car->id}, std::nullopt))
            QVERIFY(writeFile(*archive->pdfPath(document), "notes"));
    }
    const QString folder = path(QStringLiteral("out"));
    const Run run = filora({"--to", folder, "--tag", "Car", "--merge", "all.pdf"});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err.count(QStringLiteral("was not exported")), 2);
    QVERIFY2(run.err.contains(QStringLiteral("No PDF could be read; no merged PDF was written.")), qPrintable(run.err));
    QVERIFY2(run.out.isEmpty(), qPrintable(run.out));
    // Hidden entries are listed too, so neither an index.csv nor a hidden temporary file may
    // remain. A folder that was never made also lists as empty and passes.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

void tst_ExportCommand::mergeBeyondOpenFileLimit()
{
    {
        const std::unique_ptr<Archive> archive = Archive::open(m_data);
        const TagId many = archive->addTag(QStringLiteral("Many"))->id;
        const QString working = path(QStringLiteral("working.pdf"));
        // 150 one-page documents are well over the 64 open files allowed below, so a merge that
        // kept all its sources open at once would fail.
        for (int i = 0; i < 150; ++i) {
            writeSamplePdf(working, 1, 10);
            QVERIFY(archive->fileDocument(DocumentDraft{QDate(2026, 1, 1), QStringLiteral("Page %1").arg(i), {many}, working}));
        }
    }
    const QString folder = path(QStringLiteral("out"));
    const Run run = filora({"--to", folder, "--tag", "Many", "--merge", "many.pdf"}, {QStringLiteral("--nofile=64:64")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(PdfPages::pageCount(folder + QStringLiteral("/many.pdf")), 150);
    QCOMPARE(pdfsIn(folder), QStringList{QStringLiteral("many.pdf")});
}

void tst_ExportCommand::wrongUse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");

    // The rows with exit code 2 are command lines that are wrong in themselves; the last row is a
    // proper one that finds nothing and gives 1.
    QTest::newRow("no folder") << QStringList{"--tag", "Car"} << 2 << "--to DIR is needed";
    QTest::newRow("two folders") << QStringList{"--to", "a", "--to=b", "--tag", "Car"} << 2 << "--to is given twice";
    QTest::newRow("no filter") << QStringList{"--to", "a"} << 2 << "--text or --tag is needed";
    // 2026-02-30 has the right form but is no day in the calendar, so checking the pattern alone
    // would let it pass.
    QTest::newRow("a date that is none") << QStringList{"--to", "a", "--tag", "Car", "--until", "2026-02-30"} << 2
                                         << "--until wants a date";
    QTest::newRow("nothing found") << QStringList{"--to", "a", "--tag", "Nothing"} << 1 << "nothing exported";
}

void tst_ExportCommand::wrongUse()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    // The rows name the relative folders "a" and "b". With the working directory set to the
    // temporary folder, anything written there by mistake is removed with it.
    QVERIFY(QDir::setCurrent(m_dir->path()));
    const Run run = filora(arguments);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(says), qPrintable(run.err));
    QCOMPARE(run.out, QString());
}

void tst_ExportCommand::helpNamesIt()
{
    // filora() still puts "export --archive" in front, and --to is missing; --help has to win over
    // that error and exit with 0.
    const Run run = filora({QStringLiteral("--help")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains(QStringLiteral("filora export --to DIR [--archive DIR]")), qPrintable(run.out));
    QVERIFY(run.out.contains(QStringLiteral("--merge")));
}

QTEST_GUILESS_MAIN(tst_ExportCommand)
#include "tst_exportcommand.moc"
