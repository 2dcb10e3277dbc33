// Files written beside their place and moved there only when whole: full disks, existing
// targets, temporary names that carry their owner.
#include "core/StagedFile.h"
#include "support/FailDevice.h"
#include "support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

using namespace filora;

namespace {

// A missing or unreadable file comes back empty, just as an empty one does, so callers compare
// with content known not to be empty.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    // A failed check returns from this helper only: the failure is recorded, yet the calling test
    // runs on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

bool writeBytes(const QString &target, qint64 size, QString *error)
{
    // The producer reports success only when the device took all bytes in one call. It sets no
    // error text itself, so any text the caller sees comes from writeFileSafely. The size must fit
    // an int because of the cast.
    return writeFileSafely(target, [size](QIODevice &device, QString *) {
        const QByteArray data(static_cast<int>(size), 'p');
        return device.write(data) == data.size();
    }, error);
}

} // namespace

// Each test builds its own folder or disk, or needs none, so no files pass between them. Qt Test
// runs a slot ending in _data first and then its namesake once per row.
class tst_StagedFile : public QObject
{
    Q_OBJECT

private slots:
    void stagingNamesParseBack_data();
    void stagingNamesParseBack();
    void replacesOnlyWithWholeFile();
    void producerFailureKeepsOldFile();
    void placeNewNeverOverwrites();
    void retargetNamesThePlaceAfterWriting();
    void fullDiskKeepsOldFile_data();
    void fullDiskKeepsOldFile();
    void copyIntoFailingDeviceReports();
    void stagedFilesOfDeadOwnersGo_data();
    void stagedFilesOfDeadOwnersGo();
};

void tst_StagedFile::stagingNamesParseBack_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("owned");
    QTest::addColumn<QString>("host");
    QTest::addColumn<qint64>("pid");
    // The file's own name holds a tilde, so the owner can't be found by splitting at the first
    // one: host and pid must be read from the end.
    QTest::newRow("made by us") << stagingName(QStringLiteral("a~b.pdf"), FileOwner{QStringLiteral("desk-1.lan"), 42})
                                << true << QStringLiteral("desk-1.lan") << qint64(42);
    QTest::newRow("a user's file") << QStringLiteral("121826143005_1234.pdf") << false << QString() << qint64(0);
    QTest::newRow("old style part") << QStringLiteral("x.pdf.part") << false << QString() << qint64(0);
    QTest::newRow("no pid") << QStringLiteral("x.pdf~host~.part") << false << QString() << qint64(0);
    QTest::newRow("no host") << QStringLiteral("x.pdf~~12.part") << false << QString() << qint64(0);
}

void tst_StagedFile::stagingNamesParseBack()
{
    QFETCH(QString, name);
    QFETCH(bool, owned);
    const std::optional<FileOwner> owner = ownerOfStagingName(name);
    QCOMPARE(owner.has_value(), owned);
    if (owned) {
        QFETCH(QString, host);
        QFETCH(qint64, pid);
        QCOMPARE(owner->host, host);
        QCOMPARE(owner->pid, pid);
    }
}

void tst_StagedFile::replacesOnlyWithWholeFile()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("prefs.xml"));
    writeText(target, "old");
    QString error;
    QVERIFY2(writeBytes(target, 5000, &error), qPrintable(error));
    QCOMPARE(readAll(target).size(), 5000);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("prefs.xml")});
}

void tst_StagedFile::producerFailureKeepsOldFile()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("prefs.xml"));
    writeText(target, "old");
    QString error;
    // Some bytes reach the device before the producer gives up, so this checks that a partial
    // write is thrown away and that the producer's own reason arrives unchanged in error.
    QVERIFY(!writeFileSafely(target, [](QIODevice &device, QString *why) {
        device.write("half");
        *why = QStringLiteral("the writer gave up");
        return false;
    }, &error));
    QCOMPARE(error, QStringLiteral("the writer gave up"));
    QCOMPARE(readAll(target), QByteArray("old"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("prefs.xml")});
}

void tst_StagedFile::placeNewNeverOverwrites()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("doc.pdf"));
    writeText(target, "someone else's");
    StagedFile file(target);
    QString error;
    QIODevice *device = file.open(&error);
    QVERIFY(device);
    device->write("mine");
    // Finishing must succeed although the target is taken; the refusal is expected from placeNew,
    // which comes after it.
    QVERIFY(file.finish(&error));
    QVERIFY(!file.placeNew(&error));
    QVERIFY(error.contains(QStringLiteral("already exists")));
    QCOMPARE(readAll(target), QByteArray("someone else's"));
}

void tst_StagedFile::retargetNamesThePlaceAfterWriting()
{
    QTemporaryDir dir;
    StagedFile file(dir.filePath(QStringLiteral("provisional.pdf")));
    QString error;
    QIODevice *device = file.open(&error);
    QVERIFY(device);
    device->write("content");
    QVERIFY(file.finish(&error));
    const QString named = dir.filePath(QStringLiteral("121826143005_17.pdf"));
    // The content is already finished when the target changes. placeNew must then use the new
    // name, and the listing below shows that nothing stays behind under another one.
    file.retarget(named);
    QCOMPARE(file.target(), named);
    QVERIFY2(file.placeNew(&error), qPrintable(error));
    QCOMPARE(readAll(named), QByteArray("content"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("121826143005_17.pdf")});
}

void tst_StagedFile::fullDiskKeepsOldFile_data()
{
    QTest::addColumn<qint64>("leave");
    // Every amount is below the 300 * 1024 = 307200 bytes the test writes, the largest being
    // 204800, so each row must fail, though with different room to start in.
    for (const qint64 leave : {0, 4096, 64 * 1024, 200 * 1024})
        QTest::addRow("%lld bytes free", static_cast<long long>(leave)) << leave;
}

void tst_StagedFile::fullDiskKeepsOldFile()
{
    QFETCH(qint64, leave);
    test::SmallDisk disk(2048);
    if (!disk.isMounted())
        QSKIP("a small tmpfs needs root");
    const QString target = disk.path() + QStringLiteral("/prefs.xml");
    // The old file goes in before the disk is filled, while there is still room for it.
    writeText(target, "old");
    disk.fill(leave);
    QString error;
    const bool written = writeBytes(target, 300 * 1024, &error);
    QVERIFY(!written);
    QVERIFY2(error.contains(QStringLiteral("space")), qPrintable(error));
    QCOMPARE(readAll(target), QByteArray("old"));
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files), QStringList{QStringLiteral("prefs.xml")});
}

void tst_StagedFile::copyIntoFailingDeviceReports()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("scan.pdf"));
    // The source has 3 << 20 = 3145728 bytes, three times the 1048576 given to the device, so the
    // copy has to fail partway.
    writeText(source, QByteArray(3 << 20, 's'));
    test::FailDevice device(1 << 20);
    QString error;
    QVERIFY(!copyInto(source, device, &error));
    QVERIFY2(error.contains(QStringLiteral("No space left")), qPrintable(error));
}

void tst_StagedFile::stagedFilesOfDeadOwnersGo_data()
{
    // A child that ends at once supplies a pid that was real on this host but no longer runs.
    // Without the wait it would linger as a zombie and its pid would still exist. _exit skips the
    // exit handlers inherited from the test program.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    const FileOwner dead{FileOwner::self().host, child};
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("removed");
    // The inner name already looks as if it carried an owner, host h and pid 1. Reading those
    // fields instead of the outer ones would name another host, and the file would stay.
    QTest::newRow("a dead program's scan being written")
        << stagingName(QStringLiteral("current_scan~h~1~1.pdf"), dead) << true;
    QTest::newRow("a dead program's preferences") << stagingName(QStringLiteral("Filora_Preferences.xml"), dead) << true;
    QTest::newRow("this program's") << stagingName(QStringLiteral("Filora_Preferences.xml")) << false;
    // The pid is the dead child's, but this machine can't tell whether that number still runs on
    // another host, so the file has to stay.
    QTest::newRow("another host's")
        << stagingName(QStringLiteral("Filora_Preferences.xml"), FileOwner{QStringLiteral("elsewhere.example"), child})
        << false;
    QTest::newRow("a file of its own") << QStringLiteral("Filora_Preferences.xml") << false;
    QTest::newRow("an older version's part") << QStringLiteral("current_scan.pdf.part") << false;
}

void tst_StagedFile::stagedFilesOfDeadOwnersGo()
{
    QFETCH(QString, name);
    QFETCH(bool, removed);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    writeText(path, "half written");
    // The folder holds just this one file, so the count is 1 when it goes and 0 when it stays.
    QCOMPARE(removeStagedFilesOfDeadOwners(dir.path()), removed ? 1 : 0);
    QCOMPARE(QFileInfo::exists(path), !removed);
}

QTEST_GUILESS_MAIN(tst_StagedFile)
#include "tst_stagedfile.moc"
