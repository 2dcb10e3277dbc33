/*
 * Drives the archive check window by keyboard over an archive in a test fixture, then looks at its
 * findings, its summary, the messages shown and the files on disk. A test files documents, spoils
 * a stored PDF or adds a stray one, and opens the window, which checks by itself; later checks are
 * awaited through checkFinished. Answers, folder picks and the document dialog come from the
 * fixture and must be prepared before the key press that leads to them. The helpers share one
 * fixture, one window and the path of the stray PDF; init makes the fixture anew for each test row
 * and open builds the window on it.
 */
#include "archive/Archive.h"
#include "archive/Backup.h"
#include "store/Database.h"
#include "support/FileBytes.h"
#include "support/Fixture.h"
#include "support/TrashHome.h"
#include "ui/check/ArchiveCheckWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSqlQuery>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <memory>
#include <optional>

using namespace filora;
using Kind = CheckFinding::Kind;
using Answer = Messages::Answer;

// Lets the data table carry the expected finding through addColumn and QFETCH; an empty optional
// marks a row that expects none. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<CheckFinding::Kind>)

namespace {

// What is done to a filed document's stored PDF before the check.
// HashForgotten: filed by another tool, which recorded no SHA-256.
enum class Damage { None, HashForgotten, FlippedByte, CutShort, Removed, Unfiled };

// A small real PDF; `mark` makes each one's bytes its own.
QByteArray pdfBytes(const QByteArray &mark)
{
    // The mark sits in a comment line of the PDF, so it changes the bytes, and with them the hash,
    // but none of the objects. It must not contain a line break.
    const QByteArray body = "%PDF-1.4\n% " + mark + "\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
                            "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
                            "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>\nendobj\n";
    return body + "trailer\n<< /Root 1 0 R >>\n%%EOF\n";
}

// As a keyboard sends it: to the widget that has the focus.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Taken at the moment of the press, so the window under test must be active and one of its
    // widgets must have the focus.
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);
    QTest::keyClick(focus, key, modifiers);
}

// Compares paths by the file they lead to, with links and ".." resolved. A path where no file
// exists gives an empty string.
QString canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

} // namespace

class TestArchiveCheckWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void findings_listedByDocumentAndPath_data();
    void findings_listedByDocumentAndPath();
    void unfiledPdf_movedToTrashOrKept_data();
    void unfiledPdf_movedToTrashOrKept();
    void unfiledPdf_filedInTheDocumentDialog();
    void damagedPdf_restoredFromBackup_data();
    void damagedPdf_restoredFromBackup();
    void stop_endsTheRecordingOfHashes_data();
    void stop_endsTheRecordingOfHashes();
    void cancel_reachesTheWaitForAnotherProgramsWrite_data();
    void cancel_reachesTheWaitForAnotherProgramsWrite();
    void escape_closesAndTheWindowOpensWhereItWas();

private:
    Archive &archive() { return m_fixture->archive(); }
    DocumentId file(const QString &description);
    QString storedPdf(DocumentId id);
    void spoil(DocumentId id, Damage how);
    // A PDF in a month folder that no document names.
    void addUnfiledPdf();
    // Opens the window, which checks at once, and waits for that check.
    ArchiveCheckWindow &open();
    // Ticks "Verify contents" and checks again with Enter, the default button.
    void verify(ArchiveCheckWindow &w);
    // Presses a key of the window and waits for the check that follows.
    void pressAndWaitForCheck(ArchiveCheckWindow &w, Qt::Key key, Qt::KeyboardModifiers modifiers);
    QList<Kind> kinds(const ArchiveCheckWindow &w) const;
    QString summary(const ArchiveCheckWindow &w) const;

    std::unique_ptr<test::Fixture> m_fixture;
    std::unique_ptr<ArchiveCheckWindow> m_window;
    TagId m_tag = 0;
    QString m_unfiled;
};

void TestArchiveCheckWindow::init()
{
    // The data folder has to exist before the archive can take the tag that the drafts of these
    // tests carry.
    m_fixture = std::make_unique<test::Fixture>();
    m_fixture->makeDataFolder();
    m_tag = archive().addTag(QStringLiteral("Bills"))->id;
    // Only the path is settled here. The folder and the file come with addUnfiledPdf, so tests
    // that never call it have no stray PDF.
    m_unfiled = archive().dataFolder() + QStringLiteral("/scanned_files/0126/stray.pdf");
}

void TestArchiveCheckWindow::cleanup()
{
    // The window was built on the fixture's archive and settings, so it goes first, while they
    // still exist.
    m_window.reset();
    m_fixture.reset();
}

// Files one document dated 14 January 2026 and returns its id. The description also goes into the
// PDF, so documents with different descriptions have different bytes and hashes.
DocumentId TestArchiveCheckWindow::file(const QString &description)
{
    // The same incoming path serves each call and is written anew. A failure ends the run with
    // qFatal, because QVERIFY returns without a value and cannot stand in a function that has to
    // return one.
    const QString incoming = QDir(m_fixture->root()).filePath(QStringLiteral("incoming.pdf"));
    if (!test::writeFile(incoming, pdfBytes(description.toUtf8())))
        qFatal("cannot write %s", qPrintable(incoming));
    const Outcome<DocumentId> filed =
        archive().fileDocument(DocumentDraft{QDate(2026, 1, 14), description, {m_tag}, incoming});
    if (!filed)
        qFatal("cannot file %s: %s", qPrintable(description), qPrintable(filed.problem().message));
    return *filed;
}

QString TestArchiveCheckWindow::storedPdf(DocumentId id)
{
    // Neither result is checked before it is dereferenced: the id must belong to a filed document
    // that has a PDF.
    return *archive().pdfPath(*archive().document(id));
}

void TestArchiveCheckWindow::addUnfiledPdf()
{
    // mkpath also succeeds when the folder is already there.
    QVERIFY(QDir().mkpath(QFileInfo(m_unfiled).absolutePath()));
    QVERIFY(test::writeFile(m_unfiled, pdfBytes("stray")));
}

// Does one kind of damage to the stored PDF behind the archive's back, writing to the file or the
// table directly. The checks must therefore find it out for themselves. Call it before the check
// that should notice it.
void TestArchiveCheckWindow::spoil(DocumentId id, Damage how)
{
    const QString pdf = storedPdf(id);
    QByteArray bytes = test::readFile(pdf);
    switch (how) {
    case Damage::None:
        break;
    case Damage::HashForgotten:
        // Only the row of kind 'stored' goes; the PDF and the document's other records stay as
        // they are.
        archive().database().execute(QStringLiteral("DELETE FROM file_hashes WHERE link = ? AND kind = 'stored'"), {id});
        break;
    case Damage::FlippedByte:
        // Turns over the lowest bit of the middle byte, so that 0x65 becomes 0x64. The size stays
        // the same, and only a check that reads the contents can tell.
        bytes[bytes.size() / 2] = static_cast<char>(bytes.at(bytes.size() / 2) ^ 0x01);
        QVERIFY(test::writeFile(pdf, bytes));
        break;
    case Damage::CutShort:
        // Keeps the first half, rounded down: 301 bytes become 150.
        QVERIFY(QFile::resize(pdf, bytes.size() / 2));
        break;
    case Damage::Removed:
        QVERIFY(QFile::remove(pdf));
        break;
    case Damage::Unfiled:
        // Here the document's own PDF is left whole; the damage is an additional file.
        addUnfiledPdf();
        break;
    }
}

// Replaces the window of an earlier call. The reference returned is good until the next open or
// the cleanup.
ArchiveCheckWindow &TestArchiveCheckWindow::open()
{
    m_window = std::make_unique<ArchiveCheckWindow>(archive(), m_fixture->settings, m_fixture->seams());
    // The spy has to exist before the window is shown. Its wait() takes note only of signals that
    // come after it is called, so it is skipped when the check has already ended.
    QSignalSpy checked(m_window.get(), &ArchiveCheckWindow::checkFinished);
    m_window->show();
    m_window->activateWindow();
    // The check may end while the window is being shown.
    if (!QTest::qWaitForWindowActive(m_window.get()) || (checked.isEmpty() && !checked.wait()))
        qFatal("the check window did not open and check");
    return *m_window;
}

// Alt+V toggles the box, so it must be unticked when this is called. Enter may follow only once
// the tick is seen; pressed earlier, it would start a check that does not read the PDFs.
void TestArchiveCheckWindow::verify(ArchiveCheckWindow &w)
{
    // An access key clicks its button a moment later, as the desktop shows the press.
    press(Qt::Key_V, Qt::AltModifier);
    QTRY_VERIFY(w.findChild<QCheckBox *>(QStringLiteral("verifyBox"))->isChecked());
    pressAndWaitForCheck(w, Qt::Key_Return, Qt::NoModifier);
}

void TestArchiveCheckWindow::pressAndWaitForCheck(ArchiveCheckWindow &w, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // The check must end after the key event has returned, since wait() does not count a signal
    // sent during the press. It gives up after Qt's default of five seconds.
    QSignalSpy checked(&w, &ArchiveCheckWindow::checkFinished);
    press(key, modifiers);
    QVERIFY(checked.wait());
}

// Reduces the findings to their kinds in the window's order, so that one comparison covers number,
// kind and order.
QList<Kind> TestArchiveCheckWindow::kinds(const ArchiveCheckWindow &w) const
{
    QList<Kind> found;
    for (const CheckFinding &finding : w.findings())
        found << finding.kind;
    return found;
}

QString TestArchiveCheckWindow::summary(const ArchiveCheckWindow &w) const
{
    return w.findChild<QLabel *>(QStringLiteral("summary"))->text();
}

void TestArchiveCheckWindow::findings_listedByDocumentAndPath_data()
{
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<bool>("verifyContents");
    QTest::addColumn<std::optional<Kind>>("found");
    // A part of the text looked for in the summary and the finding's row together. The test files
    // two documents, so the rows that read the contents say "2 stored PDF" when both are whole and
    // "1 stored PDF" when one is changed.
    QTest::addColumn<QString>("says");
    QTest::newRow("in order") << Damage::None << false << std::optional<Kind>() << "The archive is in order.";
    QTest::newRow("in order, read") << Damage::None << true << std::optional<Kind>()
                                    << "The archive is in order. 2 stored PDF";
    // A missing hash is no finding: with nothing to compare against, the check records the hash
    // and says so in the summary.
    QTest::newRow("no hash recorded, read") << Damage::HashForgotten << true << std::optional<Kind>()
                                            << "1 PDF hash";
    // Without reading the contents, a flipped byte goes unnoticed, and the archive counts as in
    // order. The next row spoils the PDF in the same way and finds it by reading.
    QTest::newRow("flipped byte, not read") << Damage::FlippedByte << false << std::optional<Kind>()
                                            << "The archive is in order.";
    QTest::newRow("flipped byte") << Damage::FlippedByte << true << std::optional(Kind::Changed)
                                  << "1 stored PDF";
    QTest::newRow("cut short") << Damage::CutShort << true << std::optional(Kind::Changed)
                               << "The check found 1 thing";
    QTest::newRow("removed") << Damage::Removed << false << std::optional(Kind::Missing) << "The file is missing.";
    QTest::newRow("removed, read") << Damage::Removed << true << std::optional(Kind::Missing) << "The file is missing.";
    QTest::newRow("unnamed PDF") << Damage::Unfiled << false << std::optional(Kind::Unfiled)
                                 << "No document names this PDF.";
}

void TestArchiveCheckWindow::findings_listedByDocumentAndPath()
{
    QFETCH(Damage, damage);
    QFETCH(bool, verifyContents);
    QFETCH(std::optional<Kind>, found);
    QFETCH(QString, says);
    // This document stays whole in all rows. The check must pick out the other one and report
    // nothing about this one.
    file(QStringLiteral("Gas bill"));
    const DocumentId damaged = file(QStringLiteral("Water bill"));
    const QString pdf = storedPdf(damaged);
    spoil(damaged, damage);

    ArchiveCheckWindow &w = open();
    if (verifyContents)
        verify(w);

    // At most one finding is expected, and the table below must have as many rows as the window
    // has findings.
    QCOMPARE(kinds(w), found ? QList<Kind>{*found} : QList<Kind>{});
    const auto *list = w.findChild<QTableWidget *>(QStringLiteral("findingList"));
    QCOMPARE(list->rowCount(), found ? 1 : 0);
    QString shown = summary(w);
    if (found) {
        // A PDF that no document names has no number, date or description to show, so those three
        // cells must be empty; the path cell is then the only thing that identifies it.
        const bool unfiled = *found == Kind::Unfiled;
        QCOMPARE(list->item(0, 0)->text(), unfiled ? QString() : QString::number(damaged));
        QCOMPARE(list->item(0, 1)->text(), unfiled ? QString() : QLocale().toString(QDate(2026, 1, 14), QLocale::ShortFormat));
        QCOMPARE(list->item(0, 2)->text(), unfiled ? QString() : QStringLiteral("Water bill"));
        QCOMPARE(canonical(list->item(0, 4)->text()), canonical(unfiled ? m_unfiled : pdf));
        // The text in the row is joined to the summary, so the expected words may stand in either
        // place.
        shown += list->item(0, 3)->text();
    }
    QVERIFY2(shown.contains(says), qPrintable(shown));
    QVERIFY(m_fixture->sink.reports.isEmpty());
}

void TestArchiveCheckWindow::unfiledPdf_movedToTrashOrKept_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("trashThere"); // no file stands where the user's trash is made
    QTest::newRow("moved to the trash") << Answer::Yes << true;
    QTest::newRow("kept") << Answer::No << true;
    QTest::newRow("no trash: kept") << Answer::Yes << false;
}

void TestArchiveCheckWindow::unfiledPdf_movedToTrashOrKept()
{
    QFETCH(Answer, answer);
    QFETCH(bool, trashThere);
    // Of the three rows only "Yes" with a usable trash moves the file; "No", and "Yes" without a
    // trash, both leave it where it was.
    const bool moved = answer == Answer::Yes && trashThere;
    file(QStringLiteral("Gas bill"));
    addUnfiledPdf();
    const QByteArray bytes = test::readFile(m_unfiled);
    // The fixture's user data folder holds the user's trash, or a file where it would be made.
    const QString dataHome = QDir(m_fixture->root()).filePath(QStringLiteral("xdg"));
    // The folder is made in all rows. A plain file named Trash inside it then keeps a trash folder
    // of that name from being created.
    QVERIFY(QDir().mkpath(dataHome));
    if (!trashThere)
        QVERIFY(test::writeFile(dataHome + QStringLiteral("/Trash"), "not a folder"));
    const test::TrashHome home(m_fixture->root(), dataHome);
    // The answer is queued before the window opens, so that it is there when the question comes.
    m_fixture->messages.answers << answer;
    ArchiveCheckWindow &w = open();
    QCOMPARE(kinds(w), QList<Kind>{Kind::Unfiled});

    // After "Yes" the window checks again, even when the move failed, and the test waits for that.
    // After "No" no check is awaited, and the wait for the message below covers the delayed click
    // of the access key.
    if (answer == Answer::Yes)
        pressAndWaitForCheck(w, Qt::Key_T, Qt::AltModifier);
    else
        press(Qt::Key_T, Qt::AltModifier);

    QTRY_VERIFY(!m_fixture->messages.shown.isEmpty());
    QCOMPARE(m_fixture->messages.shown.first().buttons, Messages::Buttons::YesNo);
    QCOMPARE(m_fixture->messages.shown.first().text,
             QStringLiteral("Move \"%1\", which no document names, to the trash? No keeps it.")
                 .arg(QDir::toNativeSeparators(m_unfiled)));
    const QString inTrash = dataHome + QStringLiteral("/Trash/files/stray.pdf");
    // The file must be in exactly one state: gone from the month folder and whole in the trash, or
    // still in place with the same bytes.
    QCOMPARE(QFileInfo::exists(m_unfiled), !moved);
    QCOMPARE(test::readFile(moved ? inTrash : m_unfiled), bytes);
    QCOMPARE(kinds(w), moved ? QList<Kind>{} : QList<Kind>{Kind::Unfiled});
    // When the move fails, a second message follows the question to say so. In the other rows the
    // question is the only one.
    if (answer == Answer::Yes && !trashThere) {
        QCOMPARE(m_fixture->messages.shown.size(), 2);
        QVERIFY2(m_fixture->messages.shown.last().text.contains(QStringLiteral("cannot be moved to the trash")),
                 qPrintable(m_fixture->messages.shown.last().text));
    } else {
        QCOMPARE(m_fixture->messages.shown.size(), 1);
    }
    QVERIFY(m_fixture->sink.reports.isEmpty());
}

void TestArchiveCheckWindow::unfiledPdf_filedInTheDocumentDialog()
{
    addUnfiledPdf();
    // Takes the place of the document dialog and runs when the window asks for it. It adopts the
    // PDF named in the request, so the draft's own path stays empty. With a wrong parent or a
    // failed adoption it returns no documents, and the checks of the summary below then fail.
    m_fixture->windows.onDocument = [&](QWidget *parent, const DocumentRequest &request) {
        const DocumentDraft draft{QDate(2026, 1, 20), QStringLiteral("Stray letter"), {m_tag}, {}};
        const Outcome<DocumentId> adopted = archive().adoptPdf(request.unfiledPdf, draft);
        return parent == m_window.get() && adopted
            ? QList<FiledDocument>{{*adopted, draft.date, draft.description, std::nullopt, {"Bills"}}}
            : QList<FiledDocument>{};
    };
    ArchiveCheckWindow &w = open();
    QCOMPARE(kinds(w), QList<Kind>{Kind::Unfiled});

    pressAndWaitForCheck(w, Qt::Key_F, Qt::AltModifier);

    QCOMPARE(m_fixture->windows.calls, QStringList{"DocumentDialog"});
    QCOMPARE(canonical(m_fixture->windows.documentRequests.first().unfiledPdf), canonical(m_unfiled));
    QVERIFY(kinds(w).isEmpty());
    // Only the start and the end are compared, which leaves the words between them free. The end
    // shows that a new check ran after the filing.
    QVERIFY2(summary(w).startsWith(QStringLiteral("1 document")), qPrintable(summary(w)));
    QVERIFY2(summary(w).endsWith(QStringLiteral("filed. The archive is in order.")), qPrintable(summary(w)));
}

void TestArchiveCheckWindow::damagedPdf_restoredFromBackup_data()
{
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<bool>("picked");     // the backup chosen in the window, not the one of the settings
    QTest::addColumn<bool>("newVersion"); // the document got a new PDF after the backup
    QTest::newRow("flipped byte") << Damage::FlippedByte << false << false;
    QTest::newRow("cut short, backup picked") << Damage::CutShort << true << false;
    QTest::newRow("removed") << Damage::Removed << false << false;
    // The document gets a new PDF after the backup, so the backup's copy is whole but is not the
    // one that was damaged.
    QTest::newRow("backup of another version") << Damage::FlippedByte << false << true;
}

void TestArchiveCheckWindow::damagedPdf_restoredFromBackup()
{
    QFETCH(Damage, damage);
    QFETCH(bool, picked);
    QFETCH(bool, newVersion);
    file(QStringLiteral("Gas bill"));
    const DocumentId damaged = file(QStringLiteral("Water bill"));
    const QString target = QDir(m_fixture->root()).filePath(QStringLiteral("backup"));
    // Made while both PDFs are still whole. The update and the damage come later, so the backup
    // holds the first version of each.
    const Outcome<BackupReport> backup = backUpArchive(archive().dataFolder(), target);
    // The problem is asked for only when there is one; a backup that succeeded has none to give.
    QVERIFY2(backup, backup ? "" : qPrintable(backup.problem().message));
    // With the settings left without a last backup, the window has to ask for the folder.
    // Otherwise it finds the folder in the settings and the picker must not be used.
    if (picked)
        m_fixture->picker.answers << target;
    else
        m_fixture->settings.setLastBackup(QDate(2026, 1, 15), target);
    if (newVersion) {
        const QString incoming = QDir(m_fixture->root()).filePath(QStringLiteral("rescan.pdf"));
        QVERIFY(test::writeFile(incoming, pdfBytes("rescanned")));
        QVERIFY(archive().updateDocument(damaged, DocumentDraft{QDate(2026, 1, 14), QStringLiteral("Water bill"),
                                                                {m_tag}, incoming}));
    }
    // Read after a possible update and before the damage: these are the bytes that a restore must
    // bring back.
    const QByteArray whole = test::readFile(storedPdf(damaged));
    const QString pdf = storedPdf(damaged);
    spoil(damaged, damage);
    const QByteArray damagedBytes = test::readFile(pdf);
    ArchiveCheckWindow &w = open();
    verify(w);
    QCOMPARE(w.findings().size(), 1);
    QCOMPARE(w.findings().first().document, damaged);

    pressAndWaitForCheck(w, Qt::Key_R, Qt::AltModifier);

    QCOMPARE(m_fixture->picker.titles.size(), picked ? 1 : 0);
    // Copying this backup would put the old version in place of the new one. The window must
    // refuse, say why, leave the damaged file byte for byte as it is and keep the finding.
    if (newVersion) {
        QCOMPARE(m_fixture->messages.shown.size(), 1);
        QVERIFY2(m_fixture->messages.shown.first().text.contains(QStringLiteral("holds another version")),
                 qPrintable(m_fixture->messages.shown.first().text));
        QCOMPARE(test::readFile(pdf), damagedBytes);
        QCOMPARE(w.findings().size(), 1);
    } else {
        QVERIFY(m_fixture->messages.shown.isEmpty());
        QCOMPARE(test::readFile(pdf), whole);
        QVERIFY(w.findings().isEmpty());
        QVERIFY2(summary(w).startsWith(QStringLiteral("The PDFs of 1 document")), qPrintable(summary(w)));
        QVERIFY2(summary(w).contains(QStringLiteral("restored from the backup. The archive is in order.")),
                 qPrintable(summary(w)));
    }
    QVERIFY(m_fixture->sink.reports.isEmpty());
}

void TestArchiveCheckWindow::stop_endsTheRecordingOfHashes_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("closes");
    QTest::newRow("cancel") << Qt::Key_A << Qt::KeyboardModifiers(Qt::AltModifier) << false;
    QTest::newRow("close") << Qt::Key_Escape << Qt::KeyboardModifiers(Qt::NoModifier) << true;
}

// Stops a run that has read both PDFs but cannot yet write their hashes, once by Cancel and once
// by closing the window. In both cases no hash may be recorded.
void TestArchiveCheckWindow::stop_endsTheRecordingOfHashes()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, closes);
    for (const QString &description : {QStringLiteral("Gas bill"), QStringLiteral("Water bill")})
        spoil(file(description), Damage::HashForgotten);
    addUnfiledPdf();
    ArchiveCheckWindow &w = open();
    const auto *trash = w.findChild<QPushButton *>(QStringLiteral("trashButton"));
    QVERIFY(trash->isEnabled());
    // Another program is reading: the hashes read cannot be written until it ends.
    const std::unique_ptr<Archive> other = Archive::open(archive().dataFolder());
    // Held in an optional so that the reading can be ended by reset() in the middle of the test.
    std::optional<Database::ReadTransaction> held(std::in_place, other->database());
    QSignalSpy checked(&w, &ArchiveCheckWindow::checkFinished);
    // The steps of verify() are written out here because that helper waits for the end of the
    // check, which cannot come while the other reading is held.
    press(Qt::Key_V, Qt::AltModifier);
    QTRY_VERIFY(w.findChild<QCheckBox *>(QStringLiteral("verifyBox"))->isChecked());
    press(Qt::Key_Return);
    QTRY_COMPARE(summary(w), QStringLiteral("Recording the SHA-256 of the PDFs filed without one: 2 read..."));
    // The findings may change with the run: nothing is done on them meanwhile.
    QVERIFY(!trash->isEnabled());

    press(key, modifiers);
    // A closed window is only looked at for being hidden. After Cancel the window stays, so its
    // end signal, its summary and the buttons can be checked as well.
    if (closes) {
        QVERIFY(!w.isVisible());
    } else {
        QVERIFY(checked.wait());
        QCOMPARE(summary(w), QStringLiteral("The check was stopped before it read every file."));
        // The stray PDF is still listed after the stop, and the forgotten hashes add no findings
        // of their own.
        QCOMPARE(kinds(w), QList<Kind>{Kind::Unfiled});
        QVERIFY(trash->isEnabled());
    }
    // From here nothing holds back a write, yet the count must be 0: the hashes that were read
    // have been dropped with the run.
    held.reset();
    QSqlQuery hashes = archive().database().prepare(
        QStringLiteral("SELECT count(*) FROM file_hashes WHERE kind = 'stored'"), {});
    QVERIFY(hashes.next());
    QCOMPARE(hashes.value(0).toInt(), 0);
    QVERIFY(m_fixture->sink.reports.isEmpty());
}

void TestArchiveCheckWindow::cancel_reachesTheWaitForAnotherProgramsWrite_data()
{
    QTest::addColumn<bool>("verifying");
    QTest::newRow("check") << false;
    QTest::newRow("verify contents") << true;
}

void TestArchiveCheckWindow::cancel_reachesTheWaitForAnotherProgramsWrite()
{
    QFETCH(bool, verifying);
    file(QStringLiteral("Gas bill"));
    addUnfiledPdf();
    ArchiveCheckWindow &w = open();
    if (verifying) {
        press(Qt::Key_V, Qt::AltModifier);
        QTRY_VERIFY(w.findChild<QCheckBox *>(QStringLiteral("verifyBox"))->isChecked());
    }
    // Another program writes, on its own connection, and holds on: the check waits for it,
    // about ten seconds before it reads the rows as they are.
    Database writer;
    writer.open(QDir(archive().dataFolder()).filePath(QLatin1String(Archive::databaseFileName)));
    // BEGIN IMMEDIATE takes SQLite's write lock at once, without a change having to be made first.
    writer.execute(QStringLiteral("BEGIN IMMEDIATE"), {});
    const auto *checkButton = w.findChild<QPushButton *>(QStringLiteral("checkButton"));
    QSignalSpy checked(&w, &ArchiveCheckWindow::checkFinished);
    press(Qt::Key_Return);
    // The check button is disabled while a check runs, so its state shows below when the run has
    // ended.
    QVERIFY(!checkButton->isEnabled());

    press(Qt::Key_A, Qt::AltModifier);
    // Three seconds are well below the ten or so that the wait would last by itself, so passing
    // means that Cancel cut it short.
    QTRY_VERIFY_WITH_TIMEOUT(checkButton->isEnabled(), 3000);
    QCOMPARE(checked.size(), 1);
    QCOMPARE(summary(w), QStringLiteral("The check was stopped while it waited for another program to finish writing."));
    // open() had already found the stray PDF. A check that is stopped this early must not leave
    // that older finding on show.
    QVERIFY(w.findings().isEmpty());

    // Once the other program is done, the check finds what there is.
    writer.execute(QStringLiteral("ROLLBACK"), {});
    // In the second row the box is still ticked, so this check reads the contents too.
    pressAndWaitForCheck(w, Qt::Key_Return, Qt::NoModifier);
    QCOMPARE(kinds(w), QList<Kind>{Kind::Unfiled});
    QVERIFY(m_fixture->sink.reports.isEmpty());
}

void TestArchiveCheckWindow::escape_closesAndTheWindowOpensWhereItWas()
{
    ArchiveCheckWindow &w = open();
    // The offset moves the window away from the place where it first opened, so a second window
    // that merely opened there would fail the comparison.
    const QPoint moved = w.pos() + QPoint(45, 30);
    w.move(moved);
    press(Qt::Key_Escape);
    QVERIFY(!w.isVisible());
    QVERIFY(!m_fixture->settings.windowSetting(QStringLiteral("frmCheck"), QStringLiteral("Top")).isEmpty());

    // Never shown: the position must already be restored when the constructor returns.
    const ArchiveCheckWindow again(archive(), m_fixture->settings, m_fixture->seams());
    QCOMPARE(again.pos(), moved);
}

// The moc file is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_MAIN(TestArchiveCheckWindow)
#include "tst_check.moc"
