// Failures, the standard error report and its chain, the crash guard, dates and numbers.
#include "core/CrashGuard.h"
#include "core/DateNumber.h"
#include "core/FileDigest.h"
#include "core/Guard.h"
#include "support/TestSeams.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <sys/mman.h>
#include <unistd.h>

using namespace filora;

namespace {

// Reports written to stdout, so the parent test can read what a crashing child showed.
class PrintingSink : public ReportSink
{
public:
    // Line breaks become bars so that a report stays on one line, since processorFaults() splits
    // the output by line and counts reports. A blank line in the report shows as two bars.
    void report(const QString &text) override
    {
        std::printf("REPORT[%s]\n", qPrintable(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("|"))));
        // The child dies by a signal, which would discard whatever still sits in the stdout
        // buffer.
        std::fflush(stdout);
    }
    // Prints its mark before ending the process, because endProcess() is where the child stops and
    // the parent looks for the mark.
    void endProgram(const QString &text) override
    {
        std::printf("END[%s]\n", qPrintable(text));
        std::fflush(stdout);
        crashGuard::endProcess();
    }
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winfinite-recursion"
// Never returns: each call takes at least another 1024 bytes of stack until none is left. The
// volatile block keeps the frame from being optimised away, and adding to the result after the
// call keeps the recursion from becoming a loop.
int recurse(int depth)
{
    volatile char block[1024];
    block[0] = static_cast<char>(depth);
    return recurse(depth + 1) + block[0];
}
#pragma GCC diagnostic pop

// Raises the fault named by kind. An unknown name does nothing, so the child would go on to print
// SURVIVED and the parent test would fail.
void causeFault(const QByteArray &kind)
{
    if (kind == "segv") {
        // Volatile, so the write really happens instead of being dropped by the optimiser.
        volatile int *nowhere = nullptr;
        *nowhere = 1;
    } else if (kind == "fpe") {
        // Volatile operands force the division to happen at run time, where the processor raises
        // the fault.
        volatile int zero = 0;
        volatile int seven = 7;
        volatile int result = seven / zero;
        Q_UNUSED(result);
    } else if (kind == "ill") {
        __builtin_trap();
    } else if (kind == "stack") {
        recurse(0);
    } else if (kind == "bus") {
        QTemporaryFile file;
        file.open();
        file.resize(4096);
        void *mapped = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, static_cast<int>(file.handle()), 0);
        // The mapping outlives the shrinking, but its page no longer has file content behind it,
        // so the read below raises SIGBUS and not SIGSEGV.
        file.resize(0);
        volatile char c = *static_cast<volatile char *>(mapped);
        Q_UNUSED(c);
    }
}

// The child: a fault inside a procedure called from an event handler.
int crashChild(const QByteArray &kind)
{
    PrintingSink sink;
    errorReport::setSink(&sink);
    crashGuard::install();
    // Two nested levels give two reports: first probe with the fault itself, then cmdProbe_Click
    // with the general failure passed up to it.
    handler("frmMain", "cmdProbe_Click", [&] { guarded("Utilities", "probe", [&] { causeFault(kind); }); });
    // Reached only if handler() returned, which processorFaults() treats as an error.
    std::printf("SURVIVED\n");
    return 0;
}

} // namespace

// Ordinary failures are tested in this process with a recording sink. Processor faults would take
// the test down, so those tests start this same executable again with a switch that main()
// recognises, and read what the child leaves behind.
class tst_Core : public QObject
{
    Q_OBJECT

private slots:
    void reportText();
    void chainOfReports();
    void valuesPassThroughGuard();
    void standardExceptionsBecomeFailures();
    void exceptionNames_data();
    void exceptionNames();
    void processorFaults_data();
    void processorFaults();
    void faultOutsideAnyProcedureEndsProcess();
    void installingTwiceKeepsFirst();
    void dateNumbers_data();
    void dateNumbers();
    void leadingNumbers_data();
    void leadingNumbers();
    void fileHashes_data();
    void fileHashes();
    void unreadableFileHasNoHash_data();
    void unreadableFileHasNoHash();
    void stoppedHashingGivesNone();
};

// Pins the whole wording, including the CRLF line breaks and the number in parentheses after the
// description.
void tst_Core::reportText()
{
    const Failure failure(53, QStringLiteral("File not found"));
    QCOMPARE(errorReport::text(QStringLiteral("Utilities"), QStringLiteral("save_localXML"), 25, failure),
             QStringLiteral(" has encountered a problem. We are sorry for the inconvenience.\r\n\r\n"
                            "Module: Utilities\r\nProcedure: save_localXML\r\nLine Number: 25\r\n\r\n"
                            "File not found (53)"));
}

void tst_Core::chainOfReports()
{
    test::RecordingSink sink;
    errorReport::setSink(&sink);
    bool afterFailure = false;
    // Must name the line of the fail() call, three below this one. Lines added or removed in
    // between need a new offset.
    const int failLine = __LINE__ + 3;
    handler("frmMain", "Form_QueryUnload", [&] {
        guarded("Utilities", "save_localXML", [&] {
            fail(75, QStringLiteral("Path/File access error"));
            afterFailure = true;
        });
        afterFailure = true;
    });
    // The sink is a local object, and a failing check returns at once. Unsetting it before the
    // checks keeps errorReport from holding a pointer to a destroyed sink.
    errorReport::setSink(nullptr);

    // Neither the statement after fail() nor the one after the inner guarded() ran, so the failure
    // left both levels.
    QVERIFY(!afterFailure);
    QCOMPARE(sink.reports.size(), 2);
    QVERIFY(sink.reports[0].contains(QStringLiteral("Module: Utilities\r\nProcedure: save_localXML\r\nLine Number: %1\r\n")
                                         .arg(failLine)));
    QVERIFY(sink.reports[0].endsWith(QStringLiteral("\r\n\r\nPath/File access error (75)")));
    // The outer report no longer carries 75: the inner level reports the real cause and passes on
    // the general failure 65535.
    QVERIFY(sink.reports[1].contains(QStringLiteral("Module: frmMain\r\nProcedure: Form_QueryUnload\r\n")));
    QVERIFY(sink.reports[1].endsWith(Failure::genericDescription() + QStringLiteral(" (65535)")));
    // Two levels reported, but the closing message appears once and carries the outer number.
    QCOMPARE(sink.lastMessages.size(), 1);
    QVERIFY(sink.lastMessages[0].contains(QStringLiteral("65535")));
}

// Without a failure the body's result comes back in its own type, here an int and a QString, and
// nothing is reported.
void tst_Core::valuesPassThroughGuard()
{
    test::RecordingSink sink;
    errorReport::setSink(&sink);
    const int value = guarded("Utilities", "getNewLink", [] { return 5001; });
    const QString text = guarded("Utilities", "get_FormSettings", [] { return QStringLiteral("2370"); });
    errorReport::setSink(nullptr);
    QCOMPARE(value, 5001);
    QCOMPARE(text, QStringLiteral("2370"));
    QVERIFY(sink.reports.isEmpty());
}

void tst_Core::standardExceptionsBecomeFailures()
{
    test::RecordingSink sink;
    errorReport::setSink(&sink);
    handler("frmMain", "fill_me", [] { throw std::bad_alloc(); });
    errorReport::setSink(nullptr);
    // With no guarded() level inside, handler() alone reports, and it keeps the specific number 7.
    QCOMPARE(sink.reports.size(), 1);
    QVERIFY(sink.reports[0].endsWith(QStringLiteral("Out of memory (7)")));
    QCOMPARE(sink.lastMessages.size(), 1);
}

// The expected numbers equal the low 16 bits of the code OR-ed with 10000, not added to it. 0x05
// shares no bits with 10000 and gives 10005; 0x1D is 29, whose bit of value 16 is already set in
// 10000, so it gives 10013 and not 10029.
void tst_Core::exceptionNames_data()
{
    QTest::addColumn<uint>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("number");
    QTest::newRow("access violation") << 0xC0000005u << "Access Violation" << 10005;
    QTest::newRow("guard page") << 0x80000001u << "Guard Page Violation" << 10001;
    QTest::newRow("illegal instruction") << 0xC000001Du << "Illegal Instruction" << 10013;
    QTest::newRow("integer divide") << 0xC0000094u << "Integer Divide By Zero" << 10132;
    QTest::newRow("stack overflow") << 0xC00000FDu << "Stack Overflow" << 10237;
    QTest::newRow("control-c") << 0xC000013Au << "Control-C Exit" << 10042;
    QTest::newRow("unknown") << 0xC0000135u << "Unknown (&HC0000135)" << 10037;
    // An unknown code is shown with eight hex digits, so 0xABC gains five leading zeros. Its
    // number is 0xABC OR 10000, which is 12220.
    QTest::newRow("unknown, zero-padded") << 0x00000ABCu << "Unknown (&H00000ABC)" << 12220;
}

void tst_Core::exceptionNames()
{
    QFETCH(uint, code);
    QFETCH(QString, name);
    QFETCH(int, number);
    QCOMPARE(crashGuard::exceptionName(code), name);
    QCOMPARE(crashGuard::failureNumber(code), number);
}

// The kinds must match the names causeFault() compares with.
void tst_Core::processorFaults_data()
{
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QString>("description");
    QTest::newRow("null pointer") << QByteArray("segv") << "Access Violation (10005)";
    QTest::newRow("integer division by zero") << QByteArray("fpe") << "Integer Divide By Zero (10132)";
    QTest::newRow("trap instruction") << QByteArray("ill") << "Illegal Instruction (10013)";
    QTest::newRow("runaway recursion") << QByteArray("stack") << "Stack Overflow (10237)";
    QTest::newRow("mapped file truncated") << QByteArray("bus") << "In Page Error (10006)";
}

void tst_Core::processorFaults()
{
    QFETCH(QByteArray, kind);
    QFETCH(QString, description);
    QProcess child;
    // main() takes the crash path only for exactly these two arguments.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--crash"), QString::fromLatin1(kind)});
    QVERIFY(child.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    // The program ends by the fault's own signal, so the system keeps its crash record.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QVERIFY2(!out.contains(QStringLiteral("SURVIVED")), qPrintable(out));
    // The backtrace was written at the fault, before the reports; they follow on the error stream.
    const QString err = QString::fromLocal8Bit(child.readAllStandardError());
    const qsizetype backtrace = err.indexOf(QStringLiteral("Filora: processor fault ("));
    QVERIFY2(backtrace >= 0, qPrintable(err));
    // Searching from the backtrace onwards proves the order: a report written before it would not
    // count.
    QVERIFY2(err.indexOf(QStringLiteral("Procedure: probe\n"), backtrace) > backtrace, qPrintable(err));
    QVERIFY2(err.contains(QStringLiteral("cannot go on after the error above")), qPrintable(err));
    const QStringList reports = out.split(QLatin1Char('\n')).filter(QStringLiteral("REPORT["));
    QCOMPARE(reports.size(), 2);
    QVERIFY2(reports[0].contains(QStringLiteral("Module: Utilities|Procedure: probe|")), qPrintable(out));
    // The two bars are the blank line before the description, so the line has to end like ||Access
    // Violation (10005)].
    QVERIFY2(reports[0].endsWith(QStringLiteral("||") + description + QStringLiteral("]")), qPrintable(out));
    QVERIFY2(reports[1].contains(QStringLiteral("Procedure: cmdProbe_Click|")), qPrintable(out));
    // The outer level shows the general failure, as in chainOfReports().
    QVERIFY(reports[1].endsWith(QStringLiteral("(65535)]")));
    QVERIFY(out.contains(QStringLiteral("END[")));
}

void tst_Core::faultOutsideAnyProcedureEndsProcess()
{
    // The guard only catches faults inside guarded procedures; elsewhere the process dies as usual.
    QProcess child;
    // This switch installs the guard before faulting, so the test covers a fault outside guarded
    // procedures and not a missing guard.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--bare-crash")});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
}

// Puts another SIGFPE handler in place between two installs. If the second install did its work
// again, it would overwrite SIG_IGN.
void tst_Core::installingTwiceKeepsFirst()
{
    crashGuard::install();
    QVERIFY(crashGuard::installed());
    struct sigaction mine{};
    mine.sa_handler = SIG_IGN;
    struct sigaction before{};
    sigaction(SIGFPE, &mine, &before);
    crashGuard::install();
    struct sigaction after{};
    // One call both puts the earlier handler back and reads the current one into after, so the
    // process is restored even when the check below fails.
    sigaction(SIGFPE, &before, &after);
    QVERIFY(after.sa_handler == SIG_IGN);
}

// Days are counted from 30 December 1899 as 0. The two dates of 2009 are 184 days apart, and so
// are 39895 and 40079.
void tst_Core::dateNumbers_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<qint64>("number");
    QTest::newRow("epoch") << QDate(1899, 12, 30) << qint64(0);
    QTest::newRow("23 September 2009") << QDate(2009, 9, 23) << qint64(40079);
    QTest::newRow("23 March 2009") << QDate(2009, 3, 23) << qint64(39895);
    QTest::newRow("leap day") << QDate(2024, 2, 29) << qint64(45351);
}

// Checked in both directions, so the two functions must be exact inverses for these dates.
void tst_Core::dateNumbers()
{
    QFETCH(QDate, date);
    QFETCH(qint64, number);
    QCOMPARE(dateNumber(date), number);
    QCOMPARE(dateFromNumber(number), date);
}

// Reading stops at the first character that cannot belong to the number, so 12,5 gives 12. Text
// with no number in front gives 0, just like empty text.
void tst_Core::leadingNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("number") << "2370" << 2370.0;
    QTest::newRow("number then letters") << "2370abc" << 2370.0;
    QTest::newRow("letters") << "abc" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("fraction") << "4680.5" << 4680.5;
    QTest::newRow("negative") << "-120" << -120.0;
    QTest::newRow("comma is not a decimal point") << "12,5" << 12.0;
}

void tst_Core::leadingNumbers()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(leadingNumber(text), value);
}

void tst_Core::fileHashes_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("sha256");
    // An empty file has a hash of its own, unlike a file that cannot be read, which gives an empty
    // result.
    QTest::newRow("empty") << QByteArray() << QByteArray("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    QTest::newRow("abc") << QByteArray("abc")
                         << QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Read in several chunks.
    QTest::newRow("a million a") << QByteArray(1000000, 'a')
                                 << QByteArray("cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

void tst_Core::fileHashes()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, sha256);
    QTemporaryFile file;
    QVERIFY(file.open());
    QCOMPARE(file.write(content), content.size());
    // Closing flushes the content to disk; the temporary file itself stays until the object is
    // destroyed.
    file.close();
    QString error;
    QCOMPARE(fileSha256(file.fileName(), &error), sha256);
    QVERIFY(error.isEmpty());
}

void tst_Core::unreadableFileHasNoHash_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("missing") << "missing";
    QTest::newRow("a folder") << "folder";
}

void tst_Core::unreadableFileHasNoHash()
{
    QFETCH(QString, what);
    const QTemporaryDir dir;
    // Only a path so far. The missing row leaves it that way, and the folder row creates a
    // directory there.
    const QString path = dir.filePath(QStringLiteral("scan 1.pdf"));
    if (what == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(path));
    QString error;
    QCOMPARE(fileSha256(path, &error), QByteArray());
    // The message has to name the file, so a user can tell which one failed.
    QVERIFY2(error.contains(QStringLiteral("scan 1.pdf")), qPrintable(error));
}

void tst_Core::stoppedHashingGivesNone()
{
    QTemporaryFile file;
    QVERIFY(file.open());
    QVERIFY(file.write(QByteArray(1000000, 'a')) > 0);
    file.close();
    // Already set before hashing starts, so the outcome does not depend on timing.
    const std::atomic<bool> stop{true};
    QString error;
    QCOMPARE(fileSha256(file.fileName(), &error, &stop), QByteArray());
    // An empty hash with an empty error means stopped; an empty hash with a message means the file
    // could not be read.
    QVERIFY(error.isEmpty());
}

// Written out instead of using QTEST_MAIN because the two crash switches must be handled before
// QTest reads the arguments.
int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--crash") == 0) {
        QCoreApplication app(argc, argv);
        return crashChild(argv[2]);
    }
    if (argc == 2 && qstrcmp(argv[1], "--bare-crash") == 0) {
        crashGuard::install();
        causeFault("segv");
        // Should the fault not end the process, this normal exit makes the parent's CrashExit
        // check fail.
        return 0;
    }
    QCoreApplication app(argc, argv);
    tst_Core test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_core.moc"
