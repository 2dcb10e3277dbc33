/*
 * Checks that storing a server password leaves, in the file PGPASSFILE names, exactly the line
 * libpq will find for that server. Before each test a new temporary folder is made and the
 * variable pointed into it, so the password file in the user's home stays out of play; afterwards
 * both are undone. The tests lay down the file's earlier content, store a password for an address
 * built from parts, then compare the bytes, the permissions and what else lies in the folder. One
 * test has eight threads store into the same file at once, and the last makes writing impossible
 * and expects an error that names the path.
 */
#include "store/PasswordFile.h"
#include "store/ServerAddress.h"
#include "support/FileBytes.h"
#include "support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>
#include <vector>

using namespace filora;

namespace {

// Builds an address from parts the tests know to be acceptable. QVERIFY returns without a value,
// so it cannot stand in a function that returns one; a refusal ends the program through qFatal,
// with the reason printed.
ServerAddress server(const QString &host, int port, const QString &database, const QString &user)
{
    QString error;
    const std::optional<ServerAddress> address = ServerAddress::fromParts({host, port, database, user}, &error);
    if (!address)
        qFatal("%s", qPrintable(error));
    return *address;
}

} // namespace

class tst_PasswordFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void storesTheLineLibpqLooksUp_data();
    void storesTheLineLibpqLooksUp();
    void storesOfSeveralProgramsAtOnce();
    void readableByItsOwnerOnly();
    void refusedWhereItCannotBeWritten_data();
    void refusedWhereItCannotBeWritten();

private:
    // Optional so that every test gets a folder of its own: emplace() makes it, and reset()
    // deletes it with all it holds.
    std::optional<QTemporaryDir> m_dir;
    QString m_path;
};

void tst_PasswordFile::init()
{
    m_dir.emplace();
    // Only a name so far. A test that needs earlier content writes the file itself, so a first
    // store into a missing file can be tested too.
    m_path = m_dir->filePath(QStringLiteral("pgpass"));
    qputenv("PGPASSFILE", QFile::encodeName(m_path));
}

void tst_PasswordFile::cleanup()
{
    qunsetenv("PGPASSFILE");
    m_dir.reset();
}

void tst_PasswordFile::storesTheLineLibpqLooksUp_data()
{
    QTest::addColumn<QByteArray>("before"); // none: no file yet
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("after");
    // Lines that must come through untouched: a comment, a wildcard line ending in CR LF and an
    // escaped colon. Rewriting line ends or escapes on the way would show in the comparison.
    const QByteArray others = "# desks\n*:*:*:*:wildcard\r\nother:5432:office:clerk:x\\:y\n";
    QTest::newRow("new file") << QByteArray() << "db" << 5433 << "pw" << QByteArray("db:5433:office:clerk:pw\n");
    // Colons separate the fields, so a colon or backslash inside one gets a backslash before it:
    // the password p:a\ss: is stored as p\:a\\ss\: and the host likewise.
    QTest::newRow("escaped") << QByteArray() << "/run/a:b\\c" << 5432 << "p:a\\ss:"
                             << QByteArray("/run/a\\:b\\\\c:5432:office:clerk:p\\:a\\\\ss\\:\n");
    // An empty host and port -1 mean that neither was given; the line then carries localhost and
    // 5432, the names libpq looks up in that case.
    QTest::newRow("default host and port") << QByteArray() << "" << -1 << "pw"
                                           << QByteArray("localhost:5432:office:clerk:pw\n");
    QTest::newRow("libpq's own socket folder") << QByteArray() << "/var/run/postgresql" << 5432 << "pw"
                                               << QByteArray("localhost:5432:office:clerk:pw\n");
    // libpq takes the first line that matches. Behind the wildcard line the new password would
    // never be reached, so it has to go to the top.
    QTest::newRow("first, before the others, kept byte for byte")
        << others << "db" << 5432 << "pw" << "db:5432:office:clerk:pw\n" + others;
    // Two old lines name this server, one at the top and one at the end without a newline. Both
    // go, and one new line takes their place at the top.
    QTest::newRow("the same server's line replaced")
        << "db:5432:office:clerk:old\n" + others + "db:5432:office:clerk:older" << "db" << 5432 << "new"
        << "db:5432:office:clerk:new\n" + others;
    QTest::newRow("escaped line of the same server replaced")
        << QByteArray("/run/a\\:b:5432:office:clerk:old\r\nlast line") << "/run/a:b" << 5432 << "new"
        << QByteArray("/run/a\\:b:5432:office:clerk:new\nlast line");
    // Each of the first three lines differs from the stored address in one field, and the fourth
    // is a comment: none of them counts as the same server's line.
    QTest::newRow("other port, database or user kept")
        << QByteArray("db:5433:office:clerk:1\ndb:5432:other:clerk:2\ndb:5432:office:ann:3\n#db:5432:office:clerk:4\n")
        << "db" << 5432 << "pw"
        << QByteArray("db:5432:office:clerk:pw\ndb:5433:office:clerk:1\ndb:5432:other:clerk:2\ndb:5432:office:ann:3\n"
                      "#db:5432:office:clerk:4\n");
}

void tst_PasswordFile::storesTheLineLibpqLooksUp()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, password);
    QFETCH(QByteArray, after);
    // libpq takes its default host and port from these variables, so a value set in the tester's
    // environment could change the rows that expect localhost and 5432.
    qunsetenv("PGHOST");
    qunsetenv("PGPORT");
    // Null, not merely empty, means no file: QByteArray() in a row leaves the file to be created
    // by the store.
    if (!before.isNull())
        QVERIFY(test::writeFile(m_path, before));
    QString error;
    QVERIFY2(PasswordFile::store(server(host, port, QStringLiteral("office"), QStringLiteral("clerk")), password,
                                 &error),
             qPrintable(error));
    QCOMPARE(test::readFile(m_path), after);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("pgpass")});
}

void tst_PasswordFile::storesOfSeveralProgramsAtOnce()
{
    // Each writer stores lines of its own, all starting together: none may be lost.
    constexpr int writers = 8;
    constexpr int linesEach = 20;
    QSemaphore start;
    // One error per writer, so no two threads write the same string. The list has its full size
    // before they start and is not copied while they run, so indexing it moves nothing.
    QList<QString> errors(writers);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int writer = 0; writer < writers; ++writer) {
        threads.emplace_back(QThread::create([&, writer] {
            // Holds each thread here until all of them have been started; release(8) below then
            // lets them go together.
            start.acquire();
            // Stops at the writer's first error, which keeps that message for the comparison after
            // the threads have ended.
            for (int line = 0; line < linesEach && errors[writer].isEmpty(); ++line) {
                const ServerAddress address = server(QStringLiteral("db"), 5432,
                                                     QStringLiteral("office%1x%2").arg(writer).arg(line),
                                                     QStringLiteral("clerk"));
                PasswordFile::store(address, QStringLiteral("pw"), &errors[writer]);
            }
        }));
        threads.back()->start();
    }
    start.release(writers);
    for (const std::unique_ptr<QThread> &thread : threads)
        QVERIFY(thread->wait());
    QCOMPARE(errors, QList<QString>(writers));
    const QList<QByteArray> lines = test::readFile(m_path).split('\n');
    // 8 writers times 20 lines give 160, and splitting after the last newline adds one empty
    // piece: 161.
    QCOMPARE(lines.size(), writers * linesEach + 1);
    for (int writer = 0; writer < writers; ++writer) {
        for (int line = 0; line < linesEach; ++line)
            QVERIFY(lines.contains(QStringLiteral("db:5432:office%1x%2:clerk:pw").arg(writer).arg(line).toUtf8()));
    }
}

void tst_PasswordFile::readableByItsOwnerOnly()
{
    // libpq ignores a password file that others may read.
    QVERIFY(test::writeFile(m_path, "other:5432:office:clerk:pw\n"));
    // The file starts out readable by group and others, so the store has to narrow the permissions
    // of a file that already exists.
    QVERIFY(QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    QString error;
    QVERIFY2(PasswordFile::store(server(QStringLiteral("db"), 5432, QStringLiteral("office"), QString()),
                                 QStringLiteral("pw"), &error),
             qPrintable(error));
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    // The mask leaves out the flags for the current user, which Qt reports beside those of the
    // owner, and keeps the nine of owner, group and others.
    QCOMPARE(QFile::permissions(m_path) & (others | QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner),
             QFile::ReadOwner | QFile::WriteOwner);
}

void tst_PasswordFile::refusedWhereItCannotBeWritten_data()
{
    QTest::addColumn<bool>("readOnlyDisk"); // else the password file's place is a folder
    QTest::newRow("read-only home") << true;
    QTest::newRow("unreadable file") << false;
}

void tst_PasswordFile::refusedWhereItCannotBeWritten()
{
    QFETCH(bool, readOnlyDisk);
    std::optional<test::SmallDisk> disk;
    QString path = m_path;
    if (readOnlyDisk) {
        disk.emplace(256);
        if (!disk->isMounted())
            QSKIP("a small disk needs root");
        path = QDir(disk->path()).filePath(QStringLiteral(".pgpass"));
        QVERIFY(test::writeFile(path, "other:5432:office:clerk:pw\n"));
        QVERIFY(disk->setReadOnly(true));
        qputenv("PGPASSFILE", QFile::encodeName(path));
    } else {
        // A folder standing at the password file's own path can neither be read nor written as a
        // file.
        QVERIFY(QDir().mkdir(path));
    }
    QString error;
    QVERIFY(!PasswordFile::store(server(QStringLiteral("db"), 5432, QStringLiteral("office"), QString()),
                                 QStringLiteral("pw"), &error));
    QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
    if (readOnlyDisk) {
        QCOMPARE(test::readFile(path), QByteArray("other:5432:office:clerk:pw\n"));
        // The name begins with a dot, so without QDir::Hidden it would not be listed, nor would a
        // hidden file left over from the failed store.
        QCOMPARE(QDir(disk->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral(".pgpass")});
        QVERIFY(disk->setReadOnly(false));
    } else {
        QVERIFY(QFileInfo(path).isDir());
    }
}

QTEST_GUILESS_MAIN(tst_PasswordFile)
#include "tst_passwordfile.moc"
