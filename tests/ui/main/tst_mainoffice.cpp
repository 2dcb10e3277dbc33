// The main window over an archive moved onto the test's PostgreSQL server: the same tags and the
// same documents found by the same filter as over the SQLite archive it came from, the server
// named in the status bar, and the field of words there as on SQLite. The status bar's note
// follows the connection as the server goes and comes back with or without TLS.
#include "MainWindowTest.h"
#include "archive/ArchiveMigration.h"
#include "archive/ServerPointer.h"
#include "store/Database.h"
#include "support/Engines.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

using namespace filora;
using namespace filora::test;

namespace {

// What the window shows of a search.
struct Shown
{
    QStringList tags;
    QList<DocumentId> found;
    QStringList descriptions;
    QStringList dates;
    bool operator==(const Shown &) const = default;
};

Shown shownBy(const MainWindow &window)
{
    return Shown{listedTags(window), resultIds(window), resultTexts(window, 1), resultTexts(window, 0)};
}

} // namespace

class TestMainOffice : public QObject
{
    Q_OBJECT

private slots:
    void migratedArchiveShowsTheSame();
    void serverNoteFollowsTheConnection();
    void wordsFieldSaysWhyTextSearchIsOff();
};

void TestMainOffice::migratedArchiveShowsTheSame()
{
    FILORA_REQUIRE_SERVER();
    Fixture fixture;
    Archive &local = fixture.makeDataFolder();
    const TagId bills = addTag(local, QStringLiteral("Bills"));
    const TagId car = addTag(local, QStringLiteral("Car"));
    const TagId doctors = addTag(local, QStringLiteral("Ärzte"));
    fileDocument(fixture, QDate(2023, 11, 30), QStringLiteral("Insurance"), {car});
    fileDocument(fixture, QDate(2024, 2, 29), QStringLiteral("Water bill"), {bills});
    fileDocument(fixture, QDate(2024, 2, 29), QStringLiteral("Garage"), {car, bills});
    fileDocument(fixture, QDate(2024, 5, 1), QStringLiteral("Not searched"), {doctors});
    Shown before;
    {
        const std::unique_ptr<MainWindow> window = openMainWindow(fixture);
        control<QCheckBox>(*window, "allDates")->setChecked(true);
        addToFilter(*window, QStringLiteral("Bills"));
        addToFilter(*window, QStringLiteral("car"));
        before = shownBy(*window);
        QVERIFY(!control<QLabel>(*window, "serverStatus")->isVisibleTo(window.get()));
        QVERIFY(control<QLineEdit>(*window, "wordsField")->isEnabled());
        window->close();
    }
    QCOMPARE(before.found.size(), 3);
    const QString folder = local.dataFolder();
    fixture.closeArchive();

    QString problem;
    const QString uri = PostgresServer::instance().createDatabase(&problem);
    QVERIFY2(!uri.isEmpty(), qPrintable(problem));
    const Outcome<QList<TableDigest>> moved = ArchiveMigration::toServer(folder, uri);
    QVERIFY2(moved, qPrintable(moved ? QString() : moved.problem().message));
    QVERIFY(fixture.openDataFolder(folder).server());

    // The filter saved at closing is searched again, now on the server.
    const std::unique_ptr<MainWindow> window = openMainWindow(fixture);
    QCOMPARE(shownBy(*window), before);
    const auto *status = control<QLabel>(*window, "serverStatus");
    QVERIFY(status->isVisibleTo(window.get()));
    QVERIFY2(status->text().contains(QStringLiteral("not encrypted")), qPrintable(status->text()));
    const auto *words = control<QLineEdit>(*window, "wordsField");
    QVERIFY(words->isEnabled());
    QCOMPARE(words->toolTip(), QStringLiteral("Find the documents whose text holds all these words"));
    QVERIFY(fixture.messages.shown.isEmpty());
}

void TestMainOffice::serverNoteFollowsTheConnection()
{
    FILORA_REQUIRE_SERVER();
    Fixture fixture;
    const QString folder = fixture.root() + QStringLiteral("/office");
    QString problem;
    QVERIFY2(makeDataFolder(Engine::PostgreSQL, folder, &problem), qPrintable(problem));
    PostgresServer &server = PostgresServer::instance();
    const QString database = ServerPointer::locationOf(folder)->server->database;
    QString tls = server.tlsUri(database, &problem);
    if (tls.isEmpty())
        QSKIP(qPrintable(problem));
    // TLS when the server offers it, a plain connection when it does not.
    QVERIFY(ServerPointer::write(folder, tls.replace(QLatin1String("sslmode=require"), QLatin1String("sslmode=prefer"))));
    Archive &archive = fixture.openDataFolder(folder);
    const std::unique_ptr<MainWindow> window = openMainWindow(fixture);
    const auto *status = control<QLabel>(*window, "serverStatus");
    const QString shown = archive.server()->shown;
    QCOMPARE(status->text(), QStringLiteral("Archive on %1, encrypted").arg(shown));

    server.stop();
    QVERIFY(!archive.addTag(QStringLiteral("Away")));
    QTRY_COMPARE(status->text(), QStringLiteral("Archive on %1, not connected").arg(shown));
    QVERIFY2(server.startAgain(false), qPrintable(server.problem()));
    QVERIFY(archive.addTag(QStringLiteral("Without TLS")));
    QTRY_COMPARE(status->text(), QStringLiteral("Archive on %1, not encrypted").arg(shown));

    // Back with TLS: the first statement finds the old connection gone, the next connects anew.
    server.stop();
    const bool back = server.startAgain();
    QVERIFY2(back, qPrintable(server.problem()));
    QVERIFY(!archive.addTag(QStringLiteral("Lost")));
    QVERIFY(archive.addTag(QStringLiteral("With TLS again")));
    QTRY_COMPARE(status->text(), QStringLiteral("Archive on %1, encrypted").arg(shown));
}

void TestMainOffice::wordsFieldSaysWhyTextSearchIsOff()
{
    FILORA_REQUIRE_SERVER();
    Fixture fixture;
    const QString owned = fixture.root() + QStringLiteral("/office");
    QString problem;
    QVERIFY2(makeDataFolder(Engine::PostgreSQL, owned, &problem), qPrintable(problem));
    const ServerAddress owner = *ServerPointer::locationOf(owned)->server;
    Database tool;
    tool.open(owner);
    // An archive made before its text was kept on the server, and a desk whose user has the
    // rights on the rows only, so that it may not make the text tables.
    tool.execute(QStringLiteral("DROP TABLE document_text, text_state, text_claims"), {});
    tool.execute(QStringLiteral("DROP FUNCTION filora_scans_text() CASCADE"), {});
    const QString desk = QStringLiteral("words_") + owner.database;
    tool.execute(QStringLiteral("CREATE ROLE %1 LOGIN").arg(desk), {});
    tool.execute(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO %1").arg(desk), {});
    tool.execute(QStringLiteral("GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA public TO %1").arg(desk), {});
    tool.execute(QStringLiteral("REVOKE CREATE ON SCHEMA public FROM PUBLIC, %1").arg(desk), {});
    QString deskUri = owner.uri;
    deskUri.replace(QRegularExpression(QStringLiteral("^postgresql://[^@]*@")), QStringLiteral("postgresql://%1@").arg(desk));
    const QString deskFolder = fixture.root() + QStringLiteral("/desk");
    QVERIFY(QDir().mkpath(deskFolder));
    QVERIFY(ServerPointer::write(deskFolder, deskUri));

    Archive &archive = fixture.openDataFolder(deskFolder);
    QVERIFY(!archive.textSearchOff().isEmpty());
    const std::unique_ptr<MainWindow> window = openMainWindow(fixture);
    const auto *words = control<QLineEdit>(*window, "wordsField");
    QVERIFY(!words->isEnabled());
    QCOMPARE(words->toolTip(), archive.textSearchOff());
}

QTEST_MAIN(TestMainOffice)

#include "tst_mainoffice.moc"
