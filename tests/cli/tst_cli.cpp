/*
 * Runs the built program as a separate process and judges it by its exit status, its two output
 * streams and what is then found in the archive on disk. init() lays out a fresh temporary folder
 * with an empty archive, and filora() starts the program on it and blocks until it ends. Input
 * files come from source(); the tests of backup, check and restore file their documents in-process
 * through fileDocuments(), so that only the command under test goes through the program.
 * Afterwards the tests reopen the archive in-process or list its folder. The expected status is 0
 * for success, 1 for work that failed or damage that was found, and 2 for arguments the program
 * cannot accept.
 */
#include "archive/Archive.h"
#include "cli/ProgramRun.h"
#include "pdf/PdfWriter.h"
#include "settings/Settings.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <memory>

using namespace filora;
using namespace filora::test;

namespace {

// Builds the PDF in memory from plain grey pages. Each page is one pixel wider than the one before
// (100, 101, 102), so pages differ from each other and documents of different page counts differ
// in more than their length.
QByteArray pdfOfPages(int pages)
{
    PdfWriter writer;
    for (int i = 0; i < pages; ++i) {
        PageImage page;
        page.width = 100 + i;
        page.height = 140;
        page.dpi = 100;
        page.bytesPerLine = page.width;
        // One byte per pixel, since bytesPerLine equals the width: the first page takes 100 * 140
        // = 14000 bytes. The cast makes the multiplication run in qsizetype instead of int.
        page.pixels = QByteArray(qsizetype(page.width) * page.height, '\x60');
        writer.addPage(page);
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writer.write(buffer);
    return buffer.data();
}

// A one-coloured picture encoded as JPEG in memory. It becomes a single page when imported, which
// filesOneDocument() relies on for its page count.
QByteArray jpeg()
{
    QImage image(300, 400, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    // QImage takes dots per metre: 11811 * 0.0254 is about 300 dots per inch, so the 300 by 400
    // pixels measure about 1 by 1.33 inches.
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(11811);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "jpg");
    return buffer.data();
}

// The PDFs under the archive's scanned_files.
QStringList storedPdfs(const QString &data)
{
    // There is no filter on names, and hidden files are listed too, so a leftover of an aborted
    // import would also show up where a test expects an empty list. A folder that does not exist
    // gives an empty list. The order is whatever the file system yields; sort before comparing
    // several files.
    QStringList files;
    QDirIterator it(QDir(data).filePath(QLatin1String(Archive::pdfFolderName)), QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

// Counts the pages with the external pdfinfo tool, so the result does not depend on the PDF code
// under test. Returns -1 when the tool cannot be started or prints no page count, which then fails
// the caller's comparison.
int pdfPages(const QString &pdf)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished();
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s*(\\d+)")).match(out);
    return pages.hasMatch() ? pages.captured(1).toInt() : -1;
}

} // namespace

// Qt Test uses one object for all the functions, so the members outlive a single test; init() sets
// every one of them anew. A function with a _data partner runs once per row, with init() before
// each row, so no row sees the documents of another.
class tst_Cli : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void helpAndVersion_data();
    void helpAndVersion();
    void filesOneDocument();
    void wrongUseFilesNothing_data();
    void wrongUseFilesNothing();
    void badFileFilesNothing_data();
    void badFileFilesNothing();
    void eachFileItsDocument();
    void folderTree();
    void archiveRefusalStops();
    void verboseLogsEngineFailures_data();
    void verboseLogsEngineFailures();
    void duplicatesNamed_data();
    void duplicatesNamed();
    void archiveOfThePreferences();
    void noArchive();
    void backupCheckRestoreRoundTrip();
    void verifyListsDamagedPdfs_data();
    void verifyListsDamagedPdfs();
    void checkListsUnfiledPdfs_data();
    void checkListsUnfiledPdfs();
    void oneDocumentRestored();
    void backupCommandsRefuse_data();
    void backupCommandsRefuse();

private:
    // Files documents of one tag, each a PDF of that many pages, into m_data; returns their links.
    QList<DocumentId> fileDocuments(const QList<int> &pages) const;
    Run filora(const QStringList &arguments) const;
    QString source(const QString &name, const QByteArray &bytes) const;
    // Owns everything on disk that a test makes; the three paths below lie inside it. Assigning a
    // new one in init() deletes the previous folder with its contents.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The data folder of the archive, passed as --archive or, in archiveOfThePreferences(), found
    // through the saved settings.
    QString m_data;
    // Handed to the program as XDG_DATA_HOME, so the preferences of whoever runs the tests are
    // neither read nor changed.
    QString m_home;
    // Where source() writes the files to import, kept apart from the archive so that the two can
    // be listed separately.
    QString m_sources;
};

// Runs before each test function and each of its data rows. If a check fails here, Qt Test does
// not run the test itself, so the tests can take the folders and the empty archive for granted.
void tst_Cli::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_data = m_dir->filePath(QStringLiteral("archive"));
    m_home = m_dir->filePath(QStringLiteral("home"));
    m_sources = m_dir->filePath(QStringLiteral("sources"));
    QVERIFY(QDir().mkpath(m_data) && QDir().mkpath(m_home) && QDir().mkpath(m_sources));
    // The database file the archive is created from is looked up beside the test executable, not
    // in the current directory, which some tests change.
    QVERIFY(Archive::create(m_data, QCoreApplication::applicationDirPath() + QStringLiteral("/dbm.mdb")));
}

// The program as a user runs it, without a display and with preferences of its own.
Run tst_Cli::filora(const QStringList &arguments) const
{
    // The state folder is only named here, not created, so a log found below it must come from the
    // program. verboseLogsEngineFailures() depends on this.
    return runFilora(arguments, m_home, m_dir->filePath(QStringLiteral("state")));
}

// Writes the bytes to a file below m_sources and returns its full path. The name may hold folders,
// as in "2026/März/Foto.JPG", which are made as needed, and an existing file of that name is
// replaced. The file is flushed and closed when the function returns, so the program can read it
// at once.
QString tst_Cli::source(const QString &name, const QByteArray &bytes) const
{
    const QString path = QDir(m_sources).filePath(name);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // QVERIFY needs a function that returns void, so a failed write ends the whole test program
    // instead of one test.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("a source file could not be written");
    return path;
}

// The second column is a fragment the output has to contain, not the whole text, so the help can
// grow without breaking these rows.
void tst_Cli::helpAndVersion_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("says");
    QTest::newRow("--help") << QStringList{"--help"} << "filora import [--archive DIR] --date YYYY-MM-DD";
    QTest::newRow("-h") << QStringList{"-h"} << "--each";
    QTest::newRow("import --help") << QStringList{"import", "--help"} << "--folder DIR";
    QTest::newRow("--version") << QStringList{"--version"} << "Filora 1.0.0";
}

// The requested text belongs on standard output with standard error left empty, and no archive has
// to be named for it.
void tst_Cli::helpAndVersion()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, says);
    const Run run = filora(arguments);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains(says), qPrintable(run.out));
    QCOMPARE(run.err, QString());
}

// Several files given without --each become the pages of one document: 2 from the first PDF, 1
// from the picture and 1 from the last PDF make 4. The file names carry quotes, a line break and
// Cyrillic letters to show that they survive the way from the command line to the file system.
void tst_Cli::filesOneDocument()
{
    {
        // The inner block closes this archive before the program opens the same one.
        const std::unique_ptr<Archive> archive = Archive::open(m_data);
        QVERIFY(archive->addTag(QStringLiteral("Ärzte")));
    }
    const QStringList files{source(QStringLiteral("Brief vom \"Amt\" 'eins'.pdf"), pdfOfPages(2)),
                            source(QStringLiteral("line\nbreak photo.jpg"), jpeg()),
                            source(QStringLiteral("счёт №1.pdf"), pdfOfPages(1))};
    // The tag is written both as "--tag NAME" and as "--tag=NAME". "ärzte" differs from the stored
    // "Ärzte" only in the case of a letter outside ASCII and has to find that tag.
    const Run run = filora(QStringList{"import", "--archive", m_data, "--date", "2026-02-28", "--description",
                                       "Rechnung, \"Februar\"", "--tag", "ärzte", "--tag=Steuer 2026"}
                           + files);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // A filed document is reported as one line: its number, a tab and the path of its PDF.
    // trimmed() drops the line end, which would otherwise stay on the path.
    const QStringList line = run.out.trimmed().split(QLatin1Char('\t'));
    QCOMPARE(line.size(), 2);

    const std::unique_ptr<Archive> archive = Archive::open(m_data);
    const std::optional<Document> document = archive->document(line.at(0).toInt());
    QVERIFY(document);
    QCOMPARE(document->date, QDate(2026, 2, 28));
    QCOMPARE(document->description, QStringLiteral("Rechnung, \"Februar\""));
    QCOMPARE(*archive->pdfPath(*document), line.at(1));
    QCOMPARE(pdfPages(line.at(1)), 4);
    QStringList tags;
    for (const TagId id : archive->tagsOf(document->id))
        tags << archive->tag(id)->name;
    // QString sorts by character code, so "Ä" comes after "S" and the expected list starts with
    // "Steuer 2026".
    tags.sort();
    QCOMPARE(tags, (QStringList{"Steuer 2026", "Ärzte"}));
    // Two tags in the whole archive, not three: "ärzte" was matched to the existing tag and not
    // added beside it.
    QCOMPARE(archive->tags().size(), 2);
    QCOMPARE(storedPdfs(m_data), QStringList{line.at(1)});
}

// Each row breaks one rule, and the fragment in the second column shows that the program
// complained about that rule and not about something else. A row that lacks or repeats an option
// is put together from the same three correct pairs as the others.
void tst_Cli::wrongUseFilesNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("says");
    const QStringList dated{"--date", "2026-12-18"};
    const QStringList described{"--description", "Bill"};
    const QStringList tagged{"--tag", "Bills"};
    QTest::newRow("no tag") << dated + described + QStringList{"a.pdf"} << "at least one --tag";
    // A tag of blanks only counts as having no name.
    QTest::newRow("empty tag") << dated + described + QStringList{"--tag", " ", "a.pdf"} << "--tag needs a name";
    QTest::newRow("no date") << described + tagged + QStringList{"a.pdf"} << "--date is needed";
    QTest::newRow("day before month") << QStringList{"--date", "18.12.2026"} + described + tagged + QStringList{"a.pdf"}
                                      << "YYYY-MM-DD";
    QTest::newRow("month 13") << QStringList{"--date", "2026-13-01"} + described + tagged + QStringList{"a.pdf"}
                              << "YYYY-MM-DD";
    // The form is right but the calendar has no such day, so the check has to go beyond the
    // pattern of digits.
    QTest::newRow("30 February") << QStringList{"--date", "2026-02-30"} + described + tagged + QStringList{"a.pdf"}
                                 << "YYYY-MM-DD";
    QTest::newRow("short month") << QStringList{"--date", "2026-2-01"} + described + tagged + QStringList{"a.pdf"}
                                 << "YYYY-MM-DD";
    QTest::newRow("no description") << dated + tagged + QStringList{"a.pdf"} << "--description is needed";
    QTest::newRow("empty description") << dated + QStringList{"--description", ""} + tagged + QStringList{"a.pdf"}
                                       << "--description cannot be empty";
    QTest::newRow("no file") << dated + described + tagged << "no file to import";
    // "--skip" is the beginning of the real option --skip-duplicates; a shortened name is not
    // accepted in its place.
    QTest::newRow("unknown option") << dated + described + tagged + QStringList{"--skip", "a.pdf"} << "no option --skip";
    // --date stands last here, so nothing follows that could be taken for its value.
    QTest::newRow("value missing") << described + tagged + QStringList{"a.pdf", "--date"} << "--date needs a value";
    QTest::newRow("date twice") << dated + dated + described + tagged + QStringList{"a.pdf"} << "--date is given twice";
    QTest::newRow("folder and files") << tagged + QStringList{"--folder", ".", "a.pdf"} << "--folder takes no other files";
}

// Wrong arguments are refused with status 2 before anything is stored: no PDF, no tag and nothing
// on standard output.
void tst_Cli::wrongUseFilesNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, says);
    const QString pdf = source(QStringLiteral("a.pdf"), pdfOfPages(1));
    // The rows name "a.pdf" without a folder, and the program inherits this current directory. The
    // file really exists there, so a refusal cannot be due to a missing file.
    QDir::setCurrent(m_sources);
    const Run run = filora(QStringList{"import", "--archive", m_data} + arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(says), qPrintable(run.err));
    QCOMPARE(run.out, QString());
    QCOMPARE(storedPdfs(m_data), QStringList());
    QVERIFY(Archive::open(m_data)->tags().isEmpty());
}

// Two values are signals to the test and not file contents: an empty name asks for a path where
// nothing exists, and the bytes "%FIFO%" ask for a named pipe.
void tst_Cli::badFileFilesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("says");
    const QByteArray pdf = pdfOfPages(2);
    QTest::newRow("missing file") << "" << QByteArray() << "cannot be found";
    QTest::newRow("zero-byte pdf") << "leer.pdf" << QByteArray() << "is empty";
    // The first half of a PDF still begins like one, but its end, where a reader finds the table
    // of its objects, is gone.
    QTest::newRow("truncated pdf") << "halb.pdf" << pdf.left(pdf.size() / 2) << "is damaged";
    QTest::newRow("not a picture") << "notes.jpg" << QByteArray("just text") << "is not a PDF, JPEG, PNG or TIFF file";
    // Reading a pipe would never end.
    QTest::newRow("a named pipe") << "pipe.pdf" << QByteArray("%FIFO%") << "is not a file";
}

// One unusable file stops the whole document. The intact file is passed first, so the test also
// shows that it is not filed on its own before the other one is looked at.
void tst_Cli::badFileFilesNothing()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, says);
    const QString good = source(QStringLiteral("good.pdf"), pdfOfPages(1));
    // For the missing file this is a path with quotes and a blank that is never written. For the
    // other rows it stays empty, which the branch below takes as the sign to create the file.
    QString bad = name.isEmpty() ? QDir(m_sources).filePath(QStringLiteral("gone 'x'.pdf")) : QString();
    if (bytes == "%FIFO%") {
        bad = QDir(m_sources).filePath(name);
        // mkfifo() is a system call that wants the name in the encoding of the file system, hence
        // encodeName().
        QVERIFY(mkfifo(QFile::encodeName(bad).constData(), 0600) == 0);
    } else if (bad.isEmpty()) {
        bad = source(name, bytes);
    }
    const Run run = filora({"import", "--archive", m_data, "--date", "2026-12-18", "--description", "Two", "--tag", "New tag",
                            good, bad});
    // The arguments are in order and only the file is at fault, so the status is 1 and not 2.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(says), qPrintable(run.err));
    QVERIFY2(run.err.contains(QDir::toNativeSeparators(bad)), qPrintable(run.err));
    QCOMPARE(run.out, QString());
    QCOMPARE(storedPdfs(m_data), QStringList());
    // Nothing filed, so no tag made either.
    QVERIFY(Archive::open(m_data)->tags().isEmpty());
}

// With --each, every file becomes a document of its own, described by its file name and dated by
// its modification time. An unusable file is reported and passed over: of five files the second
// and third fail, and the fourth and fifth are still filed.
void tst_Cli::eachFileItsDocument()
{
    const QString first = source(QStringLiteral("Januar Strom.pdf"), pdfOfPages(1));
    const QString second = source(QStringLiteral("Mietvertrag.v2.jpg"), jpeg());
    // Passed later by its bare name, which looks like an option. It counts as a file only because
    // "--" stands before it on the command line.
    source(QStringLiteral("-v.pdf"), pdfOfPages(1));
    const QString missing = QDir(m_sources).filePath(QStringLiteral("nicht da.pdf"));
    const QString encrypted = QDir(m_sources).filePath(QStringLiteral("geheim.pdf"));
    QProcess qpdf;
    // The external qpdf tool makes a copy of the first PDF that cannot be opened without the user
    // password.
    qpdf.start(QStringLiteral("qpdf"), {"--encrypt", "user", "owner", "256", "--", first, encrypted});
    QVERIFY(qpdf.waitForFinished() && qpdf.exitCode() == 0);
    // No --date is given below, so these times are what the document dates come from. Noon keeps
    // the day the same even if the time is shifted by some hours on the way. 29 February 2024 is a
    // real day in a leap year.
    for (const auto &[file, date] : {std::pair{first, QDate(2025, 1, 31)}, std::pair{second, QDate(2024, 2, 29)}}) {
        QFile stamped(file);
        QVERIFY(stamped.open(QIODevice::ReadWrite));
        QVERIFY(stamped.setFileTime(QDateTime(date, QTime(12, 0)), QFileDevice::FileModificationTime));
    }

    QDir::setCurrent(m_sources);
    const Run run = filora({"import", "--archive", m_data, "--tag", "Haus", "--each", "--", first, missing, encrypted, second,
                            QStringLiteral("-v.pdf")});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QDir::toNativeSeparators(missing)), qPrintable(run.err));
    QVERIFY2(run.err.contains(QLatin1String("geheim.pdf\" is protected by a password")), qPrintable(run.err));
    QVERIFY2(run.err.contains(QLatin1String("3 of 5 filed")), qPrintable(run.err));
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);

    const std::unique_ptr<Archive> archive = Archive::open(m_data);
    const std::optional<Document> january = archive->document(lines.at(0).section(QLatin1Char('\t'), 0, 0).toInt());
    const std::optional<Document> lease = archive->document(lines.at(1).section(QLatin1Char('\t'), 0, 0).toInt());
    QVERIFY(january && lease);
    QCOMPARE(january->description, QStringLiteral("Januar Strom"));
    QCOMPARE(january->date, QDate(2025, 1, 31));
    // Only the last suffix is taken off: "Mietvertrag.v2.jpg" keeps its ".v2".
    QCOMPARE(lease->description, QStringLiteral("Mietvertrag.v2"));
    QCOMPARE(lease->date, QDate(2024, 2, 29));
    QCOMPARE(archive->document(lines.at(2).section(QLatin1Char('\t'), 0, 0).toInt())->description, QStringLiteral("-v"));
    QCOMPARE(storedPdfs(m_data).size(), 3);
}

// --folder walks the whole tree and files each document it finds. Of the four files here the text
// file is skipped and left out of the count, so progress runs to 3; the broken TIFF is counted but
// fails, which leaves "2 of 3 filed" and status 1.
void tst_Cli::folderTree()
{
    source(QStringLiteral("2026/März/scan 1.pdf"), pdfOfPages(3));
    // The suffix is in capitals to show that the case of the letters does not matter.
    source(QStringLiteral("2026/März/Foto.JPG"), jpeg());
    // The length is given because the text holds a zero byte, at which the constructor would
    // otherwise stop: 4 bytes of TIFF header and 6 of "broken" make 10.
    source(QStringLiteral("Ordner mit \"Anführung\"/b.tiff"), QByteArray("II*\0broken", 10));
    source(QStringLiteral("readme.txt"), QByteArray("not a document"));
    const QString sub = QDir(m_sources).filePath(QStringLiteral("2026"));
    // Without write permission nothing can be added, renamed or removed directly in this folder,
    // so the import has to manage with reading.
    QVERIFY(QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                           | QFileDevice::ExeGroup));
    // The paths of everything in the source tree, compared again at the end of the test.
    QStringList before;
    for (QDirIterator it(m_sources, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories); it.hasNext();)
        before << it.next();
    before.sort();

    const Run run = filora({"import", "--archive", m_data, "--date", "2026-03-01", "--tag", "Scans", "--folder", m_sources});
    // Write permission is given back before the checks, as a failed check leaves the function at
    // once and the temporary folder could then not be deleted completely.
    QVERIFY(QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QLatin1String("[1/3] ")), qPrintable(run.err));
    QVERIFY2(run.err.contains(QLatin1String("[3/3] ")), qPrintable(run.err));
    QVERIFY2(run.err.contains(QLatin1String("b.tiff\" is damaged")), qPrintable(run.err));
    QVERIFY2(run.err.contains(QLatin1String("skipped ") + QDir::toNativeSeparators(QDir(m_sources).filePath(QStringLiteral("readme.txt")))),
             qPrintable(run.err));
    QVERIFY2(run.err.contains(QLatin1String("2 of 3 filed")), qPrintable(run.err));
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);

    const std::unique_ptr<Archive> archive = Archive::open(m_data);
    QStringList descriptions;
    for (const QString &line : lines)
        descriptions << archive->document(line.section(QLatin1Char('\t'), 0, 0).toInt())->description;
    QCOMPARE(descriptions, (QStringList{"Foto", "scan 1"}));
    QCOMPARE(pdfPages(lines.at(1).section(QLatin1Char('\t'), 1)), 3);

    // The same paths as before the import: no source was moved, renamed or deleted, and nothing
    // was left beside them. File contents are not compared.
    QStringList after;
    for (QDirIterator it(m_sources, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories); it.hasNext();)
        after << it.next();
    after.sort();
    QCOMPARE(after, before);
}

// The archive refuses the second document (its month folder cannot be made): the first stays
// filed and reported, the second leaves neither a row nor a PDF, the third is not tried.
void tst_Cli::archiveRefusalStops()
{
    QStringList files;
    // Three different months, so that each document goes to a folder of its own and just the
    // middle one can be blocked.
    for (const auto &[name, date] : {std::pair{QStringLiteral("feb.pdf"), QDate(2026, 2, 10)},
                                     std::pair{QStringLiteral("mar.pdf"), QDate(2026, 3, 10)},
                                     std::pair{QStringLiteral("apr.pdf"), QDate(2026, 4, 10)}}) {
        files << source(name, pdfOfPages(1));
        QFile stamped(files.last());
        QVERIFY(stamped.open(QIODevice::ReadWrite));
        QVERIFY(stamped.setFileTime(QDateTime(date, QTime(12, 0)), QFileDevice::FileModificationTime));
    }
    // Month folders are named by month and two-digit year: 10 March 2026 gives "0326". An ordinary
    // file of that name keeps the folder from being made.
    const QString blocked = QDir(m_data).filePath(QStringLiteral("scanned_files/0326"));
    QVERIFY(QDir().mkpath(QFileInfo(blocked).path()));
    QFile block(blocked);
    QVERIFY(block.open(QIODevice::WriteOnly));
    block.close();

    const Run run = filora(QStringList{"import", "--archive", m_data, "--tag", "Post", "--each"} + files);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QDir::toNativeSeparators(files.at(1)) + QLatin1String(" was not filed")), qPrintable(run.err));
    // Unlike an unusable source file, a refusal by the archive ends the run, so the third file is
    // counted as not filed instead of being tried.
    QVERIFY2(run.err.contains(QLatin1String("stopped; 1 more not filed")), qPrintable(run.err));
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    QStringList stored = storedPdfs(m_data);
    stored.sort();
    // The blocking file is listed too, as storedPdfs() takes in every file. After sorting, the
    // February folder "0226" comes before "0326".
    QCOMPARE(stored, (QStringList{lines.first().section(QLatin1Char('\t'), 1), blocked}));
    const std::unique_ptr<Archive> archive = Archive::open(m_data);
    // Searching by the tag shows the database side: a row left over from the refused document
    // would be found here as a second result.
    const std::vector<Document> found = archive->search({archive->tags().first().id}, std::nullopt);
    QCOMPARE(found.size(), size_t(1));
    QCOMPARE(found.front().description, QStringLiteral("feb"));
}

// Both rows meet the same failure; only the amount that is reported about it differs.
void tst_Cli::verboseLogsEngineFailures_data()
{
    QTest::addColumn<bool>("verbose");
    QTest::newRow("--verbose") << true;
    QTest::newRow("quiet") << false;
}

// The user is told of the failure either way. The lines beginning with "filora.sql: ", on standard
// error and in the log file, appear only with --verbose.
void tst_Cli::verboseLogsEngineFailures()
{
    QFETCH(bool, verbose);
    QFile database(QDir(m_data).filePath(QStringLiteral("db.mdb")));
    // Replaces the archive's database with 4096 letters x, so that the failure arises in the
    // database engine and not in the program's own checks.
    QVERIFY(database.open(QIODevice::WriteOnly | QIODevice::Truncate));
    database.write(QByteArray(4096, 'x'));
    database.close();
    QStringList arguments{"import", "--archive", m_data, "--date", "2026-01-02", "--description", "x", "--tag", "t",
                          source(QStringLiteral("a.pdf"), pdfOfPages(1))};
    if (verbose)
        arguments.insert(1, QStringLiteral("--verbose"));
    const Run run = filora(arguments);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QLatin1String("file is not a database")), qPrintable(run.err));
    QCOMPARE(run.err.contains(QLatin1String("filora.sql: ")), verbose);
    QFile log(m_dir->filePath(QStringLiteral("state/filora/filora.log")));
    // Without --verbose not even an empty log file is created.
    QCOMPARE(log.exists(), verbose);
    if (verbose) {
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("filora.sql: "));
    }
}

// The four rows combine what is imported again, the original source or the PDF stored for it, with
// whether duplicates are skipped. The message depends only on the first of the two.
void tst_Cli::duplicatesNamed_data()
{
    QTest::addColumn<bool>("storedCopy");
    QTest::addColumn<bool>("skip");
    QTest::addColumn<QString>("says");
    QTest::newRow("source again, filed again") << false << false << "was imported into document";
    QTest::newRow("source again, skipped") << false << true << "was imported into document";
    QTest::newRow("copy of the stored PDF, filed again") << true << false << "is the PDF of document";
    QTest::newRow("copy of the stored PDF, skipped") << true << true << "is the PDF of document";
}

// Imports a picture, then offers it or its stored PDF a second time. The duplicate is named in any
// case; without --skip-duplicates it is still filed.
void tst_Cli::duplicatesNamed()
{
    QFETCH(bool, storedCopy);
    QFETCH(bool, skip);
    QFETCH(QString, says);
    const QString photo = source(QStringLiteral("Rechnung.jpg"), jpeg());
    const Run first = filora({"import", "--archive", m_data, "--date", "2026-05-04", "--description", "Rechnung", "--tag",
                              "Post", photo});
    QCOMPARE(first.exitCode, 0);
    // The number of the first document, which the message about the duplicate has to contain.
    const QString link = first.out.section(QLatin1Char('\t'), 0, 0);
    QString again = photo;
    if (storedCopy) {
        again = QDir(m_sources).filePath(QStringLiteral("copy.pdf"));
        // The stored PDF was made from a JPEG, so this copy has other bytes than the source and
        // has to be recognised by the stored file. It has a new name as well, so the name cannot
        // give it away.
        QVERIFY(QFile::copy(first.out.section(QLatin1Char('\t'), 1).trimmed(), again));
    }

    QStringList arguments{"import", "--archive", m_data, "--date", "2026-05-05", "--description", "Again", "--tag", "Post"};
    if (skip)
        arguments << QStringLiteral("--skip-duplicates");
    const Run run = filora(arguments << again);
    QCOMPARE(run.exitCode, 0);
    // The description and date are those of the first import. The second uses "Again" and 5 May,
    // so a message that quoted the new document would not match.
    QVERIFY2(run.err.contains(says + QLatin1Char(' ') + link + QStringLiteral(" \"Rechnung\" (2026-05-04, ")), qPrintable(run.err));
    // Skipping is no failure: the status is 0 as well, with no line printed because nothing was
    // filed.
    QCOMPARE(run.out.isEmpty(), skip);
    QCOMPARE(storedPdfs(m_data).size(), skip ? 1 : 2);
}

// Without --archive the program takes the data folder from the saved preferences. They are written
// here with the program's own Settings class, in the place where it looks for them below
// XDG_DATA_HOME.
void tst_Cli::archiveOfThePreferences()
{
    Settings settings(m_home + QStringLiteral("/Brenlow"));
    QVERIFY(QDir().mkpath(m_home + QStringLiteral("/Brenlow")));
    settings.setDataFolder(m_data);
    QVERIFY(settings.save());
    const QString pdf = source(QStringLiteral("a.pdf"), pdfOfPages(1));
    const Run run = filora({"import", "--date", "2026-12-18", "--description", "Bill", "--tag", "Bills", pdf});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(storedPdfs(m_data).size(), 1);
    // The printed path shows that the document went into the archive named in the preferences.
    QVERIFY(run.out.contains(QDir::toNativeSeparators(m_data)));
}

// Two ways to have no archive: none chosen, with no preferences saved either, and a folder that
// holds none. The first message points to the option that helps, the second says what is wrong
// with the folder.
void tst_Cli::noArchive()
{
    const QString pdf = source(QStringLiteral("a.pdf"), pdfOfPages(1));
    const Run chosen = filora({"import", "--date", "2026-12-18", "--description", "Bill", "--tag", "Bills", pdf});
    QCOMPARE(chosen.exitCode, 1);
    QVERIFY2(chosen.err.contains(QLatin1String("--archive DIR")), qPrintable(chosen.err));
    const QString empty = m_dir->filePath(QStringLiteral("empty"));
    QVERIFY(QDir().mkpath(empty));
    const Run named = filora({"import", "--archive", empty, "--date", "2026-12-18", "--description", "Bill", "--tag", "Bills", pdf});
    QCOMPARE(named.exitCode, 1);
    QVERIFY2(named.err.contains(QLatin1String("no archive in")), qPrintable(named.err));
    // A wrong folder must stay as it was, without a new archive being started in it.
    QVERIFY(QDir(empty).isEmpty());
}

// Files directly through the Archive class. The page count also serves as the day in December
// 2026, so counts must lie between 1 and 31. The archive is closed on return, before the program
// opens it.
QList<DocumentId> tst_Cli::fileDocuments(const QList<int> &pages) const
{
    const std::unique_ptr<Archive> archive = Archive::open(m_data);
    // Later calls within the same test find the tag made by the first one, so all the documents
    // share it.
    const TagId tag = archive->findOrAddTag(QStringLiteral("Bills"))->id;
    QList<DocumentId> links;
    for (const int count : pages) {
        // The same source file is written over for each document, so the archive has to be done
        // with it when fileDocument() returns.
        const QString pdf = source(QStringLiteral("working.pdf"), pdfOfPages(count));
        links << *archive->fileDocument(DocumentDraft{QDate(2026, 12, count), QStringLiteral("Bill"), {tag}, pdf});
    }
    return links;
}

// Takes an archive through the whole cycle: backup, a further document, a second backup, a check
// of the backup, a restore to a new folder and a check of the result, ending with a comparison of
// the PDFs byte by byte.
void tst_Cli::backupCheckRestoreRoundTrip()
{
    fileDocuments({1, 2});
    const QString backup = m_dir->filePath(QStringLiteral("backup"));
    // The target folder does not exist yet; the command creates it.
    const Run first = filora({"backup", "--archive", m_data, "--to", backup});
    QVERIFY2(first.exitCode == 0, qPrintable(first.err));
    QCOMPARE(first.out.count(QLatin1String("copied\tscanned_files/")), 2);
    QVERIFY2(first.out.contains(QLatin1String("2 PDFs copied")), qPrintable(first.out));
    QVERIFY2(first.err.contains(QLatin1String("filora backup: [2/2]")), qPrintable(first.err));

    fileDocuments({3});
    // The second backup goes to the same target and copies only what is new: 1 PDF, with the 2
    // from the first run left as they are.
    const Run second = filora({"backup", "--archive", m_data, "--to=" + backup});
    QVERIFY2(second.exitCode == 0, qPrintable(second.err));
    QCOMPARE(second.out.count(QLatin1String("copied\t")), 1);
    QVERIFY2(second.out.contains(QLatin1String("2 already in the backup")), qPrintable(second.out));

    const Run checked = filora({"check", "--backup", backup});
    QVERIFY2(checked.exitCode == 0, qPrintable(checked.out + checked.err));
    const QString restored = m_dir->filePath(QStringLiteral("restored"));
    const Run restore = filora({"restore", "--from", backup, "--to", restored});
    QVERIFY2(restore.exitCode == 0, qPrintable(restore.err));
    QVERIFY2(restore.out.contains(QLatin1String("restored 3 documents")), qPrintable(restore.out));
    const Run verified = filora({"check", "--archive", restored, "--verify"});
    QVERIFY2(verified.exitCode == 0, qPrintable(verified.out + verified.err));
    QVERIFY2(verified.out.contains(QLatin1String("3 files whole, 0 problems")), qPrintable(verified.out));
    QStringList original = storedPdfs(m_data);
    for (QString &pdf : original) {
        QFile stored(pdf);
        // The restored archive keeps the folder layout, so the counterpart of a PDF is found by
        // exchanging the data folder at the start of its path.
        QFile copy(QString(pdf).replace(m_data, restored));
        QVERIFY(stored.open(QIODevice::ReadOnly) && copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), stored.readAll());
    }
}

void tst_Cli::verifyListsDamagedPdfs_data()
{
    QTest::addColumn<bool>("removed");
    QTest::newRow("a flipped byte") << false;
    QTest::newRow("missing") << true;
}

// Damages the second of two documents. The check has to name its number and path, count the other
// as whole and end with status 1.
void tst_Cli::verifyListsDamagedPdfs()
{
    QFETCH(bool, removed);
    const QList<DocumentId> links = fileDocuments({1, 2});
    // Both archives opened in this statement are temporary and closed at its end, before the file
    // is changed and the program started.
    const QString pdf = *Archive::open(m_data)->pdfPath(*Archive::open(m_data)->document(links.back()));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // Flips a single bit in the middle. The size stays the same, so only a look at the contents
    // can find the damage.
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x01);
    // readAll() left the position at the end of the file; without going back to 0 the bytes would
    // be appended instead of replacing the old ones.
    QVERIFY(file.seek(0) && file.write(bytes) == bytes.size());
    file.close();
    if (removed)
        QVERIFY(QFile::remove(pdf));
    const Run run = filora({"check", "--archive", m_data, "--verify"});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.out.contains(QStringLiteral("document %1: %2: ").arg(links.back()).arg(pdf)), qPrintable(run.out));
    QVERIFY2(run.out.contains(QLatin1String("1 files whole, 1 problems")), qPrintable(run.out));
}

// The listing of unfiled PDFs has to come with and without --verify.
void tst_Cli::checkListsUnfiledPdfs_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("check") << QStringList{};
    QTest::newRow("check --verify") << QStringList{"--verify"};
}

void tst_Cli::checkListsUnfiledPdfs()
{
    QFETCH(QStringList, arguments);
    const QList<DocumentId> links = fileDocuments({1});
    const QString pdf = *Archive::open(m_data)->pdfPath(*Archive::open(m_data)->document(links.front()));
    // A copy beside the original, in a folder where filed PDFs belong, so only the lack of a
    // document naming it sets it apart.
    const QString stray = QFileInfo(pdf).absolutePath() + QStringLiteral("/stray.pdf");
    QVERIFY(QFile::copy(pdf, stray));

    const Run run = filora(QStringList{"check", "--archive", m_data} + arguments);

    QCOMPARE(run.exitCode, 0); // nothing is damaged: a PDF no document names is only named
    QVERIFY2(run.out.contains(QStringLiteral("filora check: %1 is a PDF that no document names.\n").arg(stray)),
             qPrintable(run.out));
    QVERIFY2(run.out.contains(QLatin1String(", 1 PDFs not filed\n")), qPrintable(run.out));
}

// Repairs one document in place from the backup. The backup is made before the damage, and the
// check is run on both sides of the restore: it fails with status 1 first and passes with 0
// afterwards.
void tst_Cli::oneDocumentRestored()
{
    const QList<DocumentId> links = fileDocuments({1, 2});
    const QString backup = m_dir->filePath(QStringLiteral("backup"));
    QCOMPARE(filora({"backup", "--archive", m_data, "--to", backup}).exitCode, 0);
    const QString pdf = *Archive::open(m_data)->pdfPath(*Archive::open(m_data)->document(links.front()));
    // Cuts the PDF to its first 100 bytes. The file is still there, so the restore has to replace
    // it and not merely fill a gap.
    QVERIFY(QFile::resize(pdf, 100));
    QCOMPARE(filora({"check", "--archive", m_data, "--verify"}).exitCode, 1);
    const Run run = filora({"restore", "--from", backup, "--archive", m_data, "--document", QString::number(links.front())});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // The path is the one from before the damage: the document keeps its number and its place.
    QCOMPARE(run.out, QStringLiteral("restored document %1: %2\n").arg(links.front()).arg(pdf));
    QCOMPARE(filora({"check", "--archive", m_data, "--verify"}).exitCode, 0);
}

// The rows are built before init() has made the folder they run in, so "@data" and "@dir" stand
// for paths filled in by the test. Arguments that do not form a valid command expect status 2;
// valid commands that meet an unsuitable file or folder expect 1.
void tst_Cli::backupCommandsRefuse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");
    QTest::newRow("backup without --to") << QStringList{"backup", "--archive", "@data"} << 2 << "--to TARGET";
    QTest::newRow("backup, unknown option") << QStringList{"backup", "--to", "@dir/b", "--fast"} << 2 << "no option --fast";
    QTest::newRow("check --backup with --verify") << QStringList{"check", "--backup", "@dir/b", "--verify"} << 2
                                                  << "--backup takes neither";
    QTest::newRow("restore without --from") << QStringList{"restore", "--to", "@dir/new"} << 2 << "--from TARGET";
    QTest::newRow("restore with --to and --document")
        << QStringList{"restore", "--from", "@dir/b", "--to", "@dir/new", "--document", "3"} << 2 << "either --to";
    QTest::newRow("restore of a document that is no number")
        << QStringList{"restore", "--from", "@dir/b", "--archive", "@data", "--document", "three"} << 2 << "record number";
    QTest::newRow("backup into the data folder") << QStringList{"backup", "--archive", "@data", "--to", "@data/b"} << 1
                                                 << "lies inside the data folder";
    QTest::newRow("backup into a file") << QStringList{"backup", "--archive", "@data", "--to", "@dir/file"} << 1
                                        << "is a file, not a folder";
    // The home folder is not empty because the test makes a subfolder in it before the program
    // starts.
    QTest::newRow("restore into a folder that is not empty")
        << QStringList{"restore", "--from", "@dir/b", "--to", "@dir/home"} << 1 << "is not empty";
    QTest::newRow("check of a backup with a broken manifest") << QStringList{"check", "--backup", "@dir/broken"} << 1
                                                              << "is not valid JSON";
    QTest::newRow("check of a folder that is no backup") << QStringList{"check", "--backup", "@dir/sources"} << 1
                                                         << "is not a Filora backup";
}

// Prepares the same surroundings for every row: a filed document, a good backup in "b", a folder
// with a broken manifest, a plain file and a home folder with something in it. Each row then
// refers to what it needs.
void tst_Cli::backupCommandsRefuse()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    fileDocuments({1});
    QCOMPARE(filora({"backup", "--archive", m_data, "--to", m_dir->filePath(QStringLiteral("b"))}).exitCode, 0);
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("broken"))));
    QFile broken(m_dir->filePath(QStringLiteral("broken/manifest.json")));
    // The JSON breaks off after a comma, with the object never closed.
    QVERIFY(broken.open(QIODevice::WriteOnly) && broken.write("{\"format\": 1,") > 0);
    broken.close();
    QFile file(m_dir->filePath(QStringLiteral("file")));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("text") == 4);
    file.close();
    QVERIFY(QDir().mkpath(m_home + QStringLiteral("/Brenlow")));
    // Neither placeholder is the beginning of the other, so the order of the two replacements does
    // not matter. "@data/b" becomes a path inside the archive, "@dir/b" one beside it.
    for (QString &argument : arguments)
        argument.replace(QLatin1String("@data"), m_data).replace(QLatin1String("@dir"), m_dir->path());
    const QStringList before = storedPdfs(m_data);
    const Run run = filora(arguments);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(says), qPrintable(run.err));
    // Whatever the reason for the refusal, the list of stored PDFs is the same as before the
    // command.
    QCOMPARE(storedPdfs(m_data), before);
}

// Runs the tests under a QCoreApplication, which init() needs for the folder of the executable, so
// they work without a display.
QTEST_GUILESS_MAIN(tst_Cli)
#include "tst_cli.moc"
