// filora search (its words, tags, dates and ways of matching the tags) and filora reindex, the built
// program run as a process against a real archive.
#include "archive/Archive.h"
#include "cli/ProgramRun.h"
#include "store/Database.h"
#include "support/PrintedPages.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace filora;
using namespace filora::test;

// Qt Test calls the private slots in the order they are declared: initTestCase() builds an archive
// of five documents and has the program read their text, and the later tests search and reindex
// that same archive through m_data. The reindexing tests come last. The one that kills the program
// makes an archive of its own, so the shared one is never left half read.
class tst_TextCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void search_data();
    void search();
    void wrongUse_data();
    void wrongUse();
    void reindexAllReadsEveryDocumentAgain();
    void reindexKilledMidwayIsResumed();

private:
    // Runs the program to its end with the test's own home and state folders, so that runs share
    // their state with each other and not with the person running the tests.
    Run filora(const QStringList &arguments) const;
    void file(Archive &archive, const QString &description, const QDate &date, const QString &tag,
              const QByteArray &pdf);
    // Holds the archives, the working PDFs, the home and the state folder; all of it goes when the
    // test object is destroyed.
    QTemporaryDir m_dir;
    QString m_data;
    QString m_home;
    QMap<QString, QString> m_pdfs; // by description
};

Run tst_TextCommands::filora(const QStringList &arguments) const
{
    return runFilora(arguments, m_home, m_dir.filePath(QStringLiteral("state")));
}

// Writes the PDF to a working file, files it under one tag and remembers the path the archive gave
// it, which search() later expects in the output. The description doubles as the working file's
// name and as the key in m_pdfs, so each document needs its own.
void tst_TextCommands::file(Archive &archive, const QString &description, const QDate &date, const QString &tag,
                            const QByteArray &pdf)
{
    const QString working = m_dir.filePath(description + QStringLiteral(".pdf"));
    QFile out(working);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(pdf) == pdf.size());
    // QFile buffers what is written: the bytes must be on disk before the archive takes the file
    // by its path.
    out.close();
    const Outcome<Tag> tagged = archive.findOrAddTag(tag);
    QVERIFY(tagged);
    const Outcome<DocumentId> id = archive.fileDocument(DocumentDraft{date, description, {tagged->id}, working});
    QVERIFY(id);
    // The stored path is settled by the filing, so it is asked of the archive afterwards and not
    // worked out here.
    m_pdfs.insert(description, *archive.pdfPath(*archive.document(*id)));
}

void tst_TextCommands::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_data = m_dir.filePath(QStringLiteral("archive"));
    m_home = m_dir.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(m_data) && QDir().mkpath(m_home));
    QVERIFY(Archive::create(m_data, QCoreApplication::applicationDirPath() + QStringLiteral("/dbm.mdb")));
    {
        // The block closes this archive before the program opens the same one from another
        // process.
        const std::unique_ptr<Archive> archive = Archive::open(m_data);
        // Both letters contain "insurance" and "premium", so a search for either word has to reach
        // a scanned page as well as a text layer.
        file(*archive, QStringLiteral("Scanned letter"), QDate(2026, 2, 3), QStringLiteral("Letters"),
             scannedPdf({printedPage({QStringLiteral("Notice of the annual insurance premium")})}));
        // The tab in the description would break the tab-separated output if printed as it is.
        // "policy" and "NEAR" occur in this document alone.
        file(*archive, QStringLiteral("Office\tletter"), QDate(2025, 11, 30), QStringLiteral("Letters"),
             textLayerPdf({QStringLiteral("Insurance policy, NEAR the premium")}));
        file(*archive, QStringLiteral("Bill"), QDate(2026, 7, 1), QStringLiteral("Bills"),
             textLayerPdf({QStringLiteral("Ärztliche Rechnung")}));
        // A page without words still counts as read: it is one of the five in the progress line
        // and has its row in text_state.
        file(*archive, QStringLiteral("Photo"), QDate(2026, 1, 1), QStringLiteral("Bills"),
             scannedPdf({pictureWithoutText()}));
        file(*archive, QStringLiteral("Photographed receipt"), QDate(2025, 6, 5), QStringLiteral("Receipts"),
             photographedPdf({QStringLiteral("Hardware store receipt"), QStringLiteral("Paid in cash, thank you")}));
    }
    const Run reindex = filora({QStringLiteral("reindex"), QStringLiteral("--archive"), m_data});
    QVERIFY2(reindex.exitCode == 0, qPrintable(reindex.err));
    QCOMPARE(reindex.out, QString());
    // Progress goes to stderr and may take several lines, so only the last one is fixed.
    QVERIFY2(reindex.err.endsWith(QLatin1String("Reading text: 5 of 5\n")), qPrintable(reindex.err));
}

void tst_TextCommands::search_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("found");
    // Results are compared as a list, oldest document first: the office letter is of 2025-11-30,
    // the scanned one of 2026-02-03.
    const QStringList both{QStringLiteral("Office letter"), QStringLiteral("Scanned letter")};
    QTest::newRow("a word of a scanned page and of a text layer") << QStringList{"--text", "insurance"} << 0 << both;
    QTest::newRow("a word of a photographed page") << QStringList{"--text", "hardware"} << 0
                                                   << QStringList{"Photographed receipt"};
    QTest::newRow("the last word as a prefix") << QStringList{"--text", "insurance prem"} << 0 << both;
    QTest::newRow("every word must occur") << QStringList{"--text", "insurance policy"} << 0
                                           << QStringList{"Office letter"};
    QTest::newRow("without diacritics") << QStringList{"--text", "arztliche"} << 0 << QStringList{"Bill"};
    QTest::newRow("with a tag, by name in any case") << QStringList{"--text", "insurance", "--tag", "letters"} << 0
                                                     << both;
    // Finding nothing is exit code 1 with no output, which keeps it apart from wrong use, exit
    // code 2.
    QTest::newRow("with a tag that does not carry it") << QStringList{"--text", "insurance", "--tag", "Bills"} << 1
                                                       << QStringList{};
    // The office letter has the word too, but its date, 2025-11-30, lies before the range.
    QTest::newRow("with dates") << QStringList{"--text", "insurance", "--from", "2026-01-01", "--to", "2026-12-31"}
                                << 0 << QStringList{"Scanned letter"};
    QTest::newRow("a tag alone") << QStringList{"--tag", "Bills"} << 0 << QStringList{"Photo", "Bill"};
    // Quotes, brackets, minus, star and NEAR mean something in an FTS5 query. Taken as plain
    // words, near, premium and policy are all in the office letter.
    QTest::newRow("FTS5 syntax as words") << QStringList{"--text", "\"NEAR\" (premium) -policy*"} << 0
                                          << QStringList{"Office letter"};
    // No word is left once the punctuation is gone; that finds nothing and is not an error.
    QTest::newRow("only punctuation") << QStringList{"--text", "\" * - ( ) :"} << 1 << QStringList{};
    QTest::newRow("a word nowhere") << QStringList{"--text", "garden"} << 1 << QStringList{};
    QTest::newRow("a tag nobody has") << QStringList{"--text", "insurance", "--tag", "Taxes"} << 1 << QStringList{};
    // The two tags' documents come merged by date, not grouped by tag: 2025-11-30, 2026-01-01,
    // 2026-02-03, 2026-07-01.
    QTest::newRow("any of two tags") << QStringList{"--tag", "Letters", "--tag", "Bills", "--match", "any"} << 0
                                     << QStringList{"Office letter", "Photo", "Scanned letter", "Bill"};
    QTest::newRow("all of one tag") << QStringList{"--tag", "bills", "--match=all"} << 0 << QStringList{"Photo", "Bill"};
    QTest::newRow("all of two tags no document carries both")
        << QStringList{"--tag", "Letters", "--tag", "Bills", "--match", "all"} << 1 << QStringList{};
    QTest::newRow("all, with a tag nobody has") << QStringList{"--tag", "Bills", "--tag", "Taxes", "--match", "all"}
                                                << 1 << QStringList{};
    QTest::newRow("none of a tag") << QStringList{"--tag", "Letters", "--match", "none"} << 0
                                   << QStringList{"Photographed receipt", "Photo", "Bill"};
    // Of the three documents without the tag, the receipt (2025-06-05) is too early and the bill
    // (2026-07-01) one day too late.
    QTest::newRow("none of a tag, with dates")
        << QStringList{"--tag", "Letters", "--match", "none", "--from", "2026-01-01", "--to", "2026-06-30"} << 0
        << QStringList{"Photo"};
    QTest::newRow("none of a tag, with words") << QStringList{"--text", "insurance", "--tag", "Bills", "--match", "none"}
                                               << 0 << both;
    QTest::newRow("none, with words and no tag: the words alone")
        << QStringList{"--text", "insurance", "--match", "none"} << 0 << both;
}

void tst_TextCommands::search()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QStringList, found);
    const Run run = filora(QStringList{QStringLiteral("search"), QStringLiteral("--archive"), m_data} + arguments);
    QCOMPARE(run.exitCode, exitCode);
    // Each line ends in a newline, so the last piece is empty. Empty output splits into one empty
    // piece as well, which leaves no lines and an empty list to compare.
    QStringList lines = run.out.split(QLatin1Char('\n'));
    QCOMPARE(lines.takeLast(), QString());
    QStringList descriptions;
    for (const QString &line : lines) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        QCOMPARE(fields.size(), 3);
        QVERIFY2(QDate::fromString(fields.at(0), Qt::ISODate).isValid(), qPrintable(line));
        // The program prints the tab in a description as a space; m_pdfs is keyed by the
        // description as stored.
        const QString stored = fields.at(1) == QLatin1String("Office letter") ? QStringLiteral("Office\tletter")
                                                                              : fields.at(1);
        QCOMPARE(fields.at(2), m_pdfs.value(stored));
        descriptions << fields.at(1);
    }
    QCOMPARE(descriptions, found);
}

void tst_TextCommands::wrongUse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("says");
    QTest::newRow("nothing to search by") << QStringList{"search"} << "--text or --tag is needed";
    // Well formed, but no day of the calendar.
    QTest::newRow("a date that is none") << QStringList{"search", "--text", "x", "--from", "2026-02-30"}
                                         << "--from wants a date";
    QTest::newRow("an unknown option") << QStringList{"search", "--txt", "x"} << "there is no option --txt";
    // Unlike tag names, the values of --match are case-sensitive.
    QTest::newRow("an unknown match") << QStringList{"search", "--tag", "Bills", "--match", "All"}
                                      << "--match wants any, all or none, not \"All\"";
    QTest::newRow("a match without its value") << QStringList{"search", "--tag", "Bills", "--match"}
                                               << "--match needs a value";
    // An unknown tag is refused here, while with any or all it merely finds nothing. Qt Test calls
    // this function after initTestCase(), so m_data is already set.
    QTest::newRow("none of a tag that does not exist")
        << QStringList{"search", "--archive", m_data, "--tag", "Bills", "--tag", "Nope", "--match", "none"}
        << "--match none takes only tags that exist";
    QTest::newRow("no archive there") << QStringList{"search", "--archive", "/nonexistent", "--text", "x"}
                                      << "there is no archive in /nonexistent";
    QTest::newRow("reindex, a stray argument") << QStringList{"reindex", "everything"} << "\"everything\" is not an option";
}

void tst_TextCommands::wrongUse()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, says);
    const Run run = filora(arguments);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QString());
    QVERIFY2(run.err.contains(says), qPrintable(run.err));
}

void tst_TextCommands::reindexAllReadsEveryDocumentAgain()
{
    // When each document was read: 0 marks a reading before this test.
    const auto readingTimes = [&](bool reset) {
        // The connection lives only as long as the call, so none is open while the program works
        // on the database.
        Database db;
        db.open(QDir(m_data).filePath(QStringLiteral("db.mdb")));
        if (reset)
            db.execute(QStringLiteral("UPDATE text_state SET read_at = 0"), {});
        QList<qint64> times;
        QSqlQuery rows = db.prepare(QStringLiteral("SELECT read_at FROM text_state ORDER BY link"), {});
        while (rows.next())
            times << rows.value(0).toLongLong();
        return times;
    };
    // The five zeros also show that each document has a row in text_state.
    QCOMPARE(readingTimes(true), (QList<qint64>{0, 0, 0, 0, 0}));
    const Run again = filora({QStringLiteral("reindex"), QStringLiteral("--archive"), m_data});
    QCOMPARE(again.exitCode, 0);
    QCOMPARE(again.err, QStringLiteral("Reading text: 5 of 5\n"));
    // Without --all, documents already read are left alone: the times are still the zeros set
    // above.
    QCOMPARE(readingTimes(false), (QList<qint64>{0, 0, 0, 0, 0}));
    const Run all = filora({QStringLiteral("reindex"), QStringLiteral("--archive"), m_data, QStringLiteral("--all")});
    QCOMPARE(all.exitCode, 0);
    QVERIFY2(all.err.endsWith(QLatin1String("Reading text: 5 of 5\n")), qPrintable(all.err));
    for (const qint64 time : readingTimes(false))
        QVERIFY(time > 0);
    // Reading again must leave the words searchable.
    QCOMPARE(filora({QStringLiteral("search"), QStringLiteral("--archive"), m_data, QStringLiteral("--text"),
                     QStringLiteral("premium")})
                 .exitCode,
             0);
}

void tst_TextCommands::reindexKilledMidwayIsResumed()
{
    constexpr int documents = 10;
    const QString data = m_dir.filePath(QStringLiteral("killed"));
    QVERIFY(QDir().mkpath(data));
    QVERIFY(Archive::create(data, QCoreApplication::applicationDirPath() + QStringLiteral("/dbm.mdb")));
    {
        const std::unique_ptr<Archive> archive = Archive::open(data);
        for (int i = 0; i < documents; ++i)
            file(*archive, QStringLiteral("Sheet %1").arg(i), QDate(2026, 1, 1 + i), QStringLiteral("Sheets"),
                 scannedPdf({printedPage({QStringLiteral("Sheet number %1 of the survey").arg(i)}, 2480, 3508)}));
    }
    // Started directly and not through filora(), because the test needs the running process to
    // kill it.
    QProcess reindex;
    reindex.setProcessEnvironment(programEnvironment(m_home, m_dir.filePath(QStringLiteral("state"))));
    reindex.start(QStringLiteral(FILORA_PROGRAM), {QStringLiteral("reindex"), QStringLiteral("--archive"), data});
    QVERIFY(reindex.waitForStarted());
    // waitForReadyRead() and readAll() work on the current channel, and the progress is on stderr.
    reindex.setReadChannel(QProcess::StandardError);
    // Killed as soon as it says it is part-way: one document read, others not yet.
    const QRegularExpression partWay(QStringLiteral("Reading text: [1-9] of %1\n").arg(documents));
    QString said;
    // Output can arrive cut anywhere, so it is gathered before matching. The pattern takes "1 of
    // 10" to "9 of 10" but not "10 of 10"; the loop also ends if the program does.
    while (!partWay.match(said).hasMatch() && reindex.state() == QProcess::Running) {
        reindex.waitForReadyRead(10000);
        said += QString::fromUtf8(reindex.readAll());
    }
    QVERIFY2(partWay.match(said).hasMatch(), qPrintable(said));
    // Had the program already ended, the kill would interrupt nothing and the rest would prove
    // nothing.
    QVERIFY2(reindex.state() == QProcess::Running, qPrintable(said));
    reindex.kill();
    QVERIFY(reindex.waitForFinished());
    const Run again = filora({QStringLiteral("reindex"), QStringLiteral("--archive"), data});
    QCOMPARE(again.exitCode, 0);
    QVERIFY2(again.err.endsWith(QStringLiteral("Reading text: %1 of %1\n").arg(documents)), qPrintable(again.err));
    const Run found = filora({QStringLiteral("search"), QStringLiteral("--archive"), data, QStringLiteral("--text"),
                              QStringLiteral("survey")});
    // One line per document found: sheets read before the kill and sheets read after it are all
    // there, none twice.
    QCOMPARE(found.out.count(QLatin1Char('\n')), documents);
}

// The class with Q_OBJECT is defined in this source file, so moc's output has to be included after
// it.
QTEST_MAIN(tst_TextCommands)
#include "tst_textcommands.moc"
