// The preferences document and its file: loading whatever lies on disk, keeping an unreadable
// file, writing safely and so that every text reads back whole, and the typed settings over it.
#include "core/DateNumber.h"
#include "core/Failure.h"
#include "settings/PreferencesFile.h"
#include "settings/Settings.h"
#include "support/FailDevice.h"
#include "support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace filora;

// These tests drive PreferencesFile and the Settings built on it against real files in a temporary
// folder that is new for each test and each data row. Most put bytes on disk or set values, save,
// and then load through a second object, so that the values compared have come from the file and
// not from memory. Others make opening, reading, moving or writing fail, and check both the
// reported result and what is left on disk. The metatype declarations let these types serve as
// column types in the data tables.
Q_DECLARE_METATYPE(Settings::Key)
Q_DECLARE_METATYPE(std::optional<DoubleClickAction>)
Q_DECLARE_METATYPE(std::optional<QDate>)
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(TagMatch)

class tst_Settings : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this by its name before each test function and again before each data row, so it
    // is not run as a test. The other slots run in the order declared here, and a slot named
    // x_data() supplies the rows that x() fetches.
    void init();

    // The document and its file.
    void loadingBadFilesGivesEmptyDocument_data();
    void loadingBadFilesGivesEmptyDocument();
    void validFileRoundTrips();
    void saveReplacesDamagedFile();
    void failedWriteKeepsEarlierFile();
    void elementsAreViews();
    void missingFileIsFirstRun();

    // Texts that XML cannot hold as they are.
    void textsReadBackWhole_data();
    void textsReadBackWhole();
    void storedTextsDecode_data();
    void storedTextsDecode();
    void namesXmlCannotHoldAreRefused_data();
    void namesXmlCannotHoldAreRefused();

    // Files that cannot be read.
    void damagedFileIsKept_data();
    void damagedFileIsKept();
    void fileThatCannotBeReadIsLeft_data();
    void fileThatCannotBeReadIsLeft();
    void damagedFileThatCannotMoveIsLeft();
    void depthLimit_data();
    void depthLimit();
    void emptyFileDoesNotReplaceKeptCopy();
    void saveRefusesDocumentThatWouldNotReadBack();

    // Writing that fails.
    void failingDeviceIsReported_data();
    void failingDeviceIsReported();
    void fullDiskKeepsPreviousFile();

    // The typed settings.
    void keys_data();
    void keys();
    void readingAddsNothing();
    void sameFileAsBefore();
    void webPage_data();
    void webPage();
    void doubleClick_data();
    void doubleClick();
    void retainTags_data();
    void retainTags();
    void storedDates_data();
    void storedDates();
    void filterRoundTrip();
    void filterKeepsFirstElementOfName();
    void filterMatch_data();
    void filterMatch();
    void windowSettings();
    void resultsColumns_data();
    void resultsColumns();
    void preview_data();
    void preview();
    void tagListOrder_data();
    void tagListOrder();
    void ocrLanguages_data();
    void ocrLanguages();

private:
    QString write(const QByteArray &content);
    QByteArray fileContent(const QString &path) const;
    // Owns the folder that m_path points into: when this pointer is replaced or destroyed, the
    // folder and the files in it are removed. It is a pointer so that init() can put a new folder
    // in place of the last one.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

namespace {

// `depth` nested elements, the outermost being the root.
QByteArray nested(int depth)
{
    // The root counts as level 1, so both loops start at 1 and add depth - 1 inner elements.
    // nested(3) gives <Filora><a><a></a></a></Filora>, and nested(1) gives the root alone.
    QByteArray content = "<Filora>";
    for (int i = 1; i < depth; ++i)
        content += "<a>";
    for (int i = 1; i < depth; ++i)
        content += "</a>";
    return content + "</Filora>";
}

// The two halves of one surrogate pair. High followed by low would be a valid character; each
// alone, or low before high, is not, and cannot be written as UTF-8.
const QString loneHigh = QString(QChar(0xD83D));
const QString loneLow = QString(QChar(0xDE00));

} // namespace

// Each row starts with an empty folder, so a file or a kept copy from an earlier row cannot decide
// the names or results of the next one.
void tst_Settings::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // The name must be the one Settings uses inside the folder it is given, because tests write
    // through m_path and then load through Settings. missingFileIsFirstRun() checks that the two
    // agree.
    m_path = m_dir->filePath(QStringLiteral("Filora_Preferences.xml"));
}

// Replaces the file at m_path with exactly these bytes and returns the path, so that a call can
// stand as the argument of load() or read(). The file is closed when the function returns, so the
// reader finds the content complete.
QString tst_Settings::write(const QByteArray &content)
{
    QFile file(m_path);
    // Opening for writing empties an existing file, which lets a test write twice to the same
    // path. A failure ends the whole run, since a QVERIFY here would return only from this helper
    // and could not return a path.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write the fixture");
    return m_path;
}

// Gives the raw bytes, unparsed. A missing or unreadable file gives the same empty result as an
// empty one, so a test that must tell these apart checks for existence as well.
QByteArray tst_Settings::fileContent(const QString &path) const
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void tst_Settings::loadingBadFilesGivesEmptyDocument_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("cut off") << QByteArray("<Filora><dblocation>/data</dbloc");
    // The length is given because the first byte is NUL: without it the constructor would stop
    // there and the row would be a second empty file. The count is 2 control bytes and 7 letters,
    // 9 in all.
    QTest::newRow("not xml") << QByteArray("\x00\x01garbage", 9);
    // Well-formed XML with a known element inside; what makes it unusable is the name of its root.
    // The test then checks that the element was not taken over from it.
    QTest::newRow("another root") << QByteArray("<Other><dblocation>/data</dblocation></Other>");
}

void tst_Settings::loadingBadFilesGivesEmptyDocument()
{
    QFETCH(QByteArray, content);
    PreferencesFile prefs;
    QVERIFY(!prefs.load(write(content)));
    // After a failed load the document still offers a root of the right name, so callers can read
    // from it and add to it without a special case.
    QCOMPARE(prefs.root().name(), QStringLiteral("Filora"));
    QCOMPARE(prefs.root().childText(QStringLiteral("dblocation")), QString());
    // A comparison with QString() also passes for an element that exists but is empty, so the
    // absence of the element is checked separately.
    QVERIFY(!prefs.root().hasChild(QStringLiteral("dblocation")));
}

void tst_Settings::validFileRoundTrips()
{
    PreferencesFile prefs;
    prefs.setRootName(QStringLiteral("Filora"));
    // The ampersand and the angle brackets have a meaning in XML, so the path comes back unchanged
    // only if they are escaped on writing and restored on reading.
    prefs.root().setChildText(QStringLiteral("dblocation"), QStringLiteral("/home/anne/Filing & Co <2026>"));
    prefs.root().findOrAddChild(QStringLiteral("tagprofiles")).findOrAddChild(QStringLiteral("filoraloadfilter"))
        .setChildText(QStringLiteral("Tag5001"), QStringLiteral("1"));
    QVERIFY(prefs.save(m_path));

    PreferencesFile again;
    QVERIFY(again.load(m_path));
    QCOMPARE(again.root().childText(QStringLiteral("dblocation")), QStringLiteral("/home/anne/Filing & Co <2026>"));
    // findOrAddChild() would add an element that was missing, but a new element has no text, so
    // the comparison with "1" still fails if the nesting was lost.
    QCOMPARE(again.root().findOrAddChild(QStringLiteral("tagprofiles")).findOrAddChild(QStringLiteral("filoraloadfilter"))
                 .childText(QStringLiteral("Tag5001")),
             QStringLiteral("1"));
}

void tst_Settings::saveReplacesDamagedFile()
{
    PreferencesFile prefs;
    // The result is ignored on purpose of the test's subject: what counts is that the object can
    // be filled and saved after a load that failed.
    prefs.load(write("<Filora><dbloc"));
    prefs.root().setChildText(QStringLiteral("DoubleClick"), QStringLiteral("Open"));
    QVERIFY(prefs.save(m_path));
    PreferencesFile again;
    QVERIFY(again.load(m_path));
    QCOMPARE(again.root().childText(QStringLiteral("DoubleClick")), QStringLiteral("Open"));
}

void tst_Settings::failedWriteKeepsEarlierFile()
{
    // Permission bits do not hold root back, so the save below would succeed and the test would
    // say nothing.
    if (geteuid() == 0)
        QSKIP("root writes into read-only folders");
    PreferencesFile prefs;
    prefs.root().setChildText(QStringLiteral("dblocation"), QStringLiteral("/first"));
    QVERIFY(prefs.save(m_path));
    // Write permission is taken from the folder while the file itself stays writable. A save that
    // wrote straight into the existing file would therefore succeed, and the check for failure
    // would catch it.
    QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner);
    prefs.root().setChildText(QStringLiteral("dblocation"), QStringLiteral("/second"));
    QString error;
    const bool saved = prefs.save(m_path, &error);
    // The permission comes back before the first check. A failed QVERIFY returns at once, and a
    // folder without write permission could not be emptied when the temporary folder is removed.
    QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!saved);
    QVERIFY(!error.isEmpty());
    PreferencesFile again;
    QVERIFY(again.load(m_path));
    QCOMPARE(again.root().childText(QStringLiteral("dblocation")), QStringLiteral("/first"));
}

// An element is a handle on a node of the document and not a copy of it: text set through `filter`
// is found again when the same element is looked up from the root.
void tst_Settings::elementsAreViews()
{
    PreferencesFile prefs;
    PrefsElement filter = prefs.root().findOrAddChild(QStringLiteral("tagprofiles"));
    filter.setChildText(QStringLiteral("Tag7"), QStringLiteral("0"));
    filter.setChildText(QStringLiteral("Tag7"), QStringLiteral("1"));
    QCOMPARE(prefs.root().findOrAddChild(QStringLiteral("tagprofiles")).childText(QStringLiteral("Tag7")),
             QStringLiteral("1"));
    // The closing tag begins with "</", so this search counts opening tags alone. One match shows
    // that the second setChildText() replaced the text instead of adding another Tag7.
    QCOMPARE(prefs.toString().count(QStringLiteral("<Tag7")), 1);
    // child() answers a missing name with a null element, whereas findOrAddChild() creates it. The
    // next check shows that asking did not add the element.
    QVERIFY(prefs.root().child(QStringLiteral("missing")).isNull());
    QVERIFY(!prefs.root().hasChild(QStringLiteral("missing")));
}

void tst_Settings::missingFileIsFirstRun()
{
    Settings settings(m_dir->path());
    QCOMPARE(settings.path(), m_path);
    QCOMPARE(settings.load(), Settings::LoadResult::Missing);
    // A text with nothing in it shows that loading did not even create a root element.
    QCOMPARE(settings.document().toString(), QString());
    QVERIFY(!QFile::exists(PreferencesFile::damagedPath(m_path)));
}

// Each text must come back character for character. The rows differ in how it is stored: as it
// stands, or percent-encoded with an encoding="percent" attribute on its element when XML could
// not carry it whole.
void tst_Settings::textsReadBackWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("plain"); // stored as it is, as the earlier version wrote it

    QTest::newRow("control character") << QStringLiteral("/srv/scans\x01old") << false;
    QTest::newRow("escape") << QStringLiteral("Scanner \x1b[1m") << false;
    QTest::newRow("U+FFFE") << QStringLiteral("a") + QChar(0xFFFE) + QStringLiteral("b") << false;
    QTest::newRow("U+FFFF") << QStringLiteral("a") + QChar(0xFFFF) << false;
    QTest::newRow("lone high surrogate") << QStringLiteral("folder ") + loneHigh + QStringLiteral(" end") << false;
    QTest::newRow("lone low surrogate") << loneLow + QStringLiteral("x") << false;
    QTest::newRow("surrogates in the wrong order") << loneLow + loneHigh << false;
    QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << false;
    // Once a text is encoded, the percent signs it already holds must be encoded too. Otherwise
    // the "%41" in this one would come back as "A".
    QTest::newRow("percent beside a control character") << QStringLiteral("%41\x02%") << false;
    // A text of white space alone is stored encoded, while spaces around other characters, as in
    // the last row, leave the text plain.
    QTest::newRow("only spaces") << QStringLiteral("   ") << false;
    QTest::newRow("only a tab") << QStringLiteral("\t") << false;
    // A percent sign alone is no reason to encode. Without the attribute on the element nothing is
    // decoded, so "100%" and even "%41%2" can be stored as they stand.
    QTest::newRow("percent") << QStringLiteral("%") << true;
    QTest::newRow("100%") << QStringLiteral("100%") << true;
    QTest::newRow("percent and hex digits") << QStringLiteral("%41%2") << true;
    QTest::newRow("emoji") << QStringLiteral("Scans \U0001F4C4 2026") << true;
    QTest::newRow("windows path") << QStringLiteral("C:\\Users\\Anne\\Filing & Co <2026>") << true;
    // An XML reader turns a raw carriage return, alone or before a line feed, into a line feed.
    // The row passes only if the returns are written in a form that survives this, and without the
    // percent attribute.
    QTest::newRow("line ends") << QStringLiteral("one\r\ntwo\rthree\n") << true;
    QTest::newRow("spaces around") << QStringLiteral("  /data  ") << true;
}

void tst_Settings::textsReadBackWhole()
{
    QFETCH(QString, text);
    QFETCH(bool, plain);
    {
        PreferencesFile prefs;
        // The same text is stored directly under the root and again two levels further down, so
        // that encoding and decoding are shown not to depend on the depth.
        prefs.root().setChildText(QStringLiteral("dblocation"), text);
        // A scanner's name lives one level further down.
        prefs.root().findOrAddChild(QStringLiteral("scanners")).findOrAddChild(QStringLiteral("scanner74657374"))
            .setChildText(QStringLiteral("device"), text);
        QString error;
        QVERIFY2(prefs.save(m_path, &error), qPrintable(error));
    }
    const QByteArray content = fileContent(m_path);
    // The search is for the whole attribute with its value, because an XML declaration may carry
    // an encoding of its own, such as UTF-8.
    QCOMPARE(content.contains("encoding=\"percent\""), !plain);

    PreferencesFile again;
    QCOMPARE(again.read(m_path), PreferencesFile::Status::Read);
    QCOMPARE(again.root().childText(QStringLiteral("dblocation")), text);
    QCOMPARE(again.root().child(QStringLiteral("scanners")).child(QStringLiteral("scanner74657374"))
                 .childText(QStringLiteral("device")),
             text);

    // Plain text goes back to plain: the mark does not stay behind.
    again.root().setChildText(QStringLiteral("dblocation"), QStringLiteral("/data"));
    // Setting a plain text has to remove the attribute as well. If it stayed, a later plain text
    // such as "%41" would be decoded on reading.
    QVERIFY(again.save(m_path));
    PreferencesFile third;
    QVERIFY(third.load(m_path));
    QCOMPARE(third.root().childText(QStringLiteral("dblocation")), QStringLiteral("/data"));
    // The element name is part of the search because the scanner's device text was not changed and
    // may still carry the attribute.
    QVERIFY(!third.toString().contains(QStringLiteral("<dblocation encoding")));
}

// Elements written by hand, to fix how stored forms are read whatever the writer produces. Percent
// sequences count only under encoding="percent"; elsewhere they are ordinary characters.
void tst_Settings::storedTextsDecode_data()
{
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<QString>("text");

    QTest::newRow("earlier file, percent") << QByteArray("<dblocation>100%</dblocation>") << QStringLiteral("100%");
    QTest::newRow("earlier file, percent and hex digits")
        << QByteArray("<dblocation>/srv/%41%20b</dblocation>") << QStringLiteral("/srv/%41%20b");
    // The expected literal is split in two because a hex escape takes as many hex digits as
    // follow: "\x01b" would be read as the single character 0x1B.
    QTest::newRow("encoded") << QByteArray("<dblocation encoding=\"percent\">a%01b%25</dblocation>")
                             << QStringLiteral("a\x01" "b%");
    // The sequences stand for UTF-8 bytes and not for characters: E2 82 AC together make the one
    // character U+20AC.
    QTest::newRow("encoded, lower case hex")
        << QByteArray("<dblocation encoding=\"percent\">%e2%82%ac</dblocation>") << QStringLiteral("\u20AC");
    // Neither "%z%" nor the final "%4" has two hex digits after its percent sign, so the text is
    // passed through unchanged and is not an error.
    QTest::newRow("encoded, a percent without digits stays")
        << QByteArray("<dblocation encoding=\"percent\">5%z%4</dblocation>") << QStringLiteral("5%z%4");
    // E2 announces three bytes and only two are there. Each of the two becomes a replacement
    // character, and the load as a whole still succeeds.
    QTest::newRow("encoded, cut-off sequence")
        << QByteArray("<dblocation encoding=\"percent\">x%E2%82</dblocation>")
        << QStringLiteral("x") + QChar(0xFFFD) + QChar(0xFFFD);
    QTest::newRow("another encoding is not ours")
        << QByteArray("<dblocation encoding=\"base64\">%01</dblocation>") << QStringLiteral("%01");
}

void tst_Settings::storedTextsDecode()
{
    QFETCH(QByteArray, element);
    QFETCH(QString, text);
    PreferencesFile prefs;
    QVERIFY(prefs.load(write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Filora>" + element + "</Filora>\n")));
    QCOMPARE(prefs.root().childText(QStringLiteral("dblocation")), text);
}

// These names cannot be element names in XML. Every call that would create such an element has to
// throw, since a file containing it could not be parsed again.
void tst_Settings::namesXmlCannotHoldAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << QString();
    QTest::newRow("space") << QStringLiteral("Tag 1");
    QTest::newRow("starts with a digit") << QStringLiteral("1Tag");
    QTest::newRow("angle bracket") << QStringLiteral("a<b");
    QTest::newRow("control character") << QStringLiteral("frm\x01Top");
    QTest::newRow("lone surrogate") << QStringLiteral("frm") + loneHigh;
}

void tst_Settings::namesXmlCannotHoldAreRefused()
{
    QFETCH(QString, name);
    PreferencesFile prefs;
    PrefsElement root = prefs.root();
    QVERIFY_THROWS_EXCEPTION(Failure, root.findOrAddChild(name));
    QVERIFY_THROWS_EXCEPTION(Failure, root.addChild(name));
    QVERIFY_THROWS_EXCEPTION(Failure, root.setChildText(name, QStringLiteral("1")));
    QVERIFY_THROWS_EXCEPTION(Failure, prefs.setRootName(name));
    Settings settings(m_dir->path());
    // The element name is made from the window name followed by the setting name. The window name
    // is empty so that the bad name reaches the check as it is: after a prefix such as "frm", the
    // name "1Tag" would be valid.
    QVERIFY_THROWS_EXCEPTION(Failure, settings.setWindowSetting(QString(), name, QStringLiteral("1")));
    // Looking up an impossible name does not throw as the setters do; it is answered like any
    // element that is not there.
    QVERIFY(!root.hasChild(name));
    QCOMPARE(root.childText(name), QString());
    // Saving and reading back shows that the refused calls left nothing behind in the document.
    QVERIFY(prefs.save(m_path));
    QVERIFY(prefs.load(m_path));
}

void tst_Settings::damagedFileIsKept_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("garbage") << QByteArray("\x00\x01garbage", 9);
    QTest::newRow("cut off") << QByteArray("<Filora><dblocation>/data</dbloc");
    QTest::newRow("another root") << QByteArray("<Other><dblocation>/data</dblocation></Other>");
    // Well-formed and with the right root, so size alone is the reason for the refusal: the text
    // is 17 * 1024 * 1024 = 17,825,792 bytes long.
    QTest::newRow("17 MiB") << "<Filora><dblocation>" + QByteArray(17 * 1024 * 1024, 'x') + "</dblocation></Filora>";
    // Also well-formed, but far beyond PreferencesFile::maxDepth. The load has to come back with a
    // result and not exhaust the stack on the way down.
    QTest::newRow("100,000 deep") << nested(100000);
}

// A damaged file is moved to the first free name: ".damaged", then ".damaged-2", then
// ".damaged-3". The test takes the first name beforehand, lets Settings use the second and
// PreferencesFile the third, and checks after each step that the earlier copies still hold their
// bytes.
void tst_Settings::damagedFileIsKept()
{
    QFETCH(QByteArray, content);
    const QString damaged = PreferencesFile::damagedPath(m_path);
    QCOMPARE(damaged, m_path + QStringLiteral(".damaged"));
    QCOMPARE(PreferencesFile::damagedPath(m_path, 2), m_path + QStringLiteral(".damaged-2"));
    // An earlier copy may be the one that holds the real settings: it is never replaced.
    QFile older(damaged);
    QVERIFY(older.open(QIODevice::WriteOnly) && older.write("an older copy") > 0);
    older.close();
    write(content);

    Settings settings(m_dir->path());
    QCOMPARE(settings.load(), Settings::LoadResult::Damaged);
    QCOMPARE(settings.document().toString(), QString());
    QCOMPARE(settings.dataFolder(), QString());
    QVERIFY(!settings.loadProblem().isEmpty());
    const QString second = PreferencesFile::damagedPath(m_path, 2);
    QCOMPARE(settings.damagedCopy(), second);
    // The copy must equal the original byte for byte, and the check after next shows that the
    // original name is free: the file was moved, not copied.
    QVERIFY(fileContent(second) == content);
    QCOMPARE(fileContent(damaged), QByteArray("an older copy"));
    QVERIFY(!QFile::exists(m_path));

    // Saving after a damaged load writes a new file under the free name. The kept copy must not be
    // touched by this, and the new file has to load without any problem or copy being reported.
    settings.setDataFolder(QStringLiteral("/data"));
    QString error;
    QVERIFY2(settings.save(&error), qPrintable(error));
    QVERIFY(fileContent(second) == content);
    Settings again(m_dir->path());
    QCOMPARE(again.load(), Settings::LoadResult::Read);
    QCOMPARE(again.dataFolder(), QStringLiteral("/data"));
    QCOMPARE(again.loadProblem(), QString());
    QCOMPARE(again.damagedCopy(), QString());

    PreferencesFile prefs;
    // Puts the damaged bytes over the good file just saved. Names one and two are taken by now, so
    // this copy must get number 3.
    write(content);
    QString reason;
    QString keptAs;
    QCOMPARE(prefs.read(m_path, &reason, &keptAs), PreferencesFile::Status::Damaged);
    // The reason begins with "it", as in "it is not XML (", so that a caller can place it inside a
    // sentence of its own.
    QVERIFY2(reason.startsWith(QStringLiteral("it")), qPrintable(reason));
    QCOMPARE(keptAs, PreferencesFile::damagedPath(m_path, 3));
    QVERIFY(fileContent(keptAs) == content);
    QCOMPARE(fileContent(damaged), QByteArray("an older copy"));
    QVERIFY(fileContent(second) == content);
}

// Here the content cannot be judged at all, because opening or reading fails. Such a file may be
// perfectly good, so it must stay where it is and the result is Unreadable, not Damaged.
void tst_Settings::fileThatCannotBeReadIsLeft_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a folder") << "folder" << "it cannot be opened: ";
    // Reading the start of a process's own memory fails with EIO, as a lost network home does.
    QTest::newRow("read error") << "read error" << "it cannot be read: ";
}

void tst_Settings::fileThatCannotBeReadIsLeft()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    // A folder at the file's path makes opening fail. The link in the other case can be opened and
    // fails at the first read, which leads to the other reason.
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(m_path));
    else
        QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), m_path));

    Settings settings(m_dir->path());
    QCOMPARE(settings.load(), Settings::LoadResult::Unreadable);
    QVERIFY2(settings.loadProblem().startsWith(reason), qPrintable(settings.loadProblem()));
    // Text must follow the fixed beginning, so that the report also says what went wrong and not
    // just at which step.
    QVERIFY(settings.loadProblem().size() > reason.size());
    QCOMPARE(settings.damagedCopy(), QString());
    QCOMPARE(settings.document().toString(), QString());
    // The link is asked about itself and not about its target, so this shows that the entry was
    // neither moved nor replaced.
    QVERIFY(QFileInfo(m_path).isSymLink() || QFileInfo(m_path).isDir());
    QVERIFY(!QFileInfo::exists(PreferencesFile::damagedPath(m_path)));
}

// The content is damaged, yet the result is Unreadable, because a read-only disk does not allow
// the file to be renamed. Damaged therefore tells a caller that the file has been moved aside, and
// Unreadable that it is still in place.
void tst_Settings::damagedFileThatCannotMoveIsLeft()
{
    test::SmallDisk disk(256);
    if (!disk.isMounted())
        QSKIP("mounting a small disk needs root");
    const QByteArray content("<Filora><dblocation>/data</dbloc");
    Settings settings(disk.path());
    {
        // The block ends the life of the file object, so the content is written out and the file
        // closed before the disk becomes read-only.
        QFile file(settings.path());
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    }
    QVERIFY(disk.setReadOnly(true));
    const Settings::LoadResult loaded = settings.load();
    // The disk is made writable again before the result is compared, since a failed check returns
    // at once and would leave it read-only.
    QVERIFY(disk.setReadOnly(false));

    QCOMPARE(loaded, Settings::LoadResult::Unreadable);
    QVERIFY2(settings.loadProblem().startsWith(QStringLiteral("it is not XML (")), qPrintable(settings.loadProblem()));
    // Both reasons are reported in one text: first why the content was refused, then why the file
    // could not be moved.
    QVERIFY(settings.loadProblem().contains(QStringLiteral("; it could not be moved aside: ")));
    QCOMPARE(settings.damagedCopy(), QString());
    QCOMPARE(fileContent(settings.path()), content);
    QVERIFY(!QFileInfo::exists(PreferencesFile::damagedPath(settings.path())));
}

void tst_Settings::depthLimit_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("taken");
    QTest::newRow("64 deep") << 64 << true;
    QTest::newRow("65 deep") << 65 << false;
}

void tst_Settings::depthLimit()
{
    QFETCH(int, depth);
    QFETCH(bool, taken);
    // Ties the two rows to the limit: 64 must equal maxDepth and 65 must be one more. If the limit
    // is changed, this line fails first and shows that the rows need changing too.
    QCOMPARE(depth, PreferencesFile::maxDepth + (taken ? 0 : 1));
    PreferencesFile prefs;
    QCOMPARE(prefs.read(write(nested(depth))),
             taken ? PreferencesFile::Status::Read : PreferencesFile::Status::Damaged);
    // A refused file has been moved to the damaged name; an accepted one must leave no such copy.
    QCOMPARE(QFile::exists(PreferencesFile::damagedPath(m_path)), !taken);
}

// An empty file has nothing worth keeping, so it has a result of its own: it stays in place, no
// problem is reported, and no numbered copy is made beside the one already kept.
void tst_Settings::emptyFileDoesNotReplaceKeptCopy()
{
    const QString damaged = PreferencesFile::damagedPath(m_path);
    QFile older(damaged);
    QVERIFY(older.open(QIODevice::WriteOnly) && older.write("<Filora><dblocation>/da") > 0);
    older.close();
    Settings settings(m_dir->path());
    write(QByteArray());
    QCOMPARE(settings.load(), Settings::LoadResult::Empty);
    QCOMPARE(settings.loadProblem(), QString());
    QCOMPARE(settings.damagedCopy(), QString());
    QVERIFY(QFileInfo::exists(m_path));
    QVERIFY(!QFileInfo::exists(PreferencesFile::damagedPath(m_path, 2)));
    QCOMPARE(fileContent(damaged), QByteArray("<Filora><dblocation>/da"));
}

// Saving applies the same depth limit as reading. Without it, a document could be written that the
// next start would treat as damaged and move aside.
void tst_Settings::saveRefusesDocumentThatWouldNotReadBack()
{
    PreferencesFile prefs;
    prefs.root().setChildText(QStringLiteral("dblocation"), QStringLiteral("/first"));
    QVERIFY(prefs.save(m_path));
    const QByteArray before = fileContent(m_path);

    PrefsElement element = prefs.root();
    // The root is level 1 and the loop runs 64 times, each time going into the element just added,
    // which makes 65 levels, one too many. The assignment moves the handle down and does not alter
    // the element it pointed to.
    for (int depth = 1; depth < PreferencesFile::maxDepth + 1; ++depth)
        element = element.findOrAddChild(QStringLiteral("a"));
    QString error;
    QVERIFY(!prefs.save(m_path, &error));
    // The message has to name the limit, which is 64.
    QVERIFY(error.contains(QStringLiteral("64")));
    QCOMPARE(fileContent(m_path), before);
}

void tst_Settings::failingDeviceIsReported_data()
{
    // The last row cannot know the size of the document in advance, so -1 stands for one byte less
    // than the whole and is worked out in the test.
    QTest::addColumn<int>("room"); // bytes the device takes before it fails; -1 for all but the last
    QTest::newRow("nothing") << 0;
    QTest::newRow("the declaration") << 20;
    QTest::newRow("all but the last byte") << -1;
}

void tst_Settings::failingDeviceIsReported()
{
    QFETCH(int, room);
    PreferencesFile prefs;
    prefs.root().setChildText(QStringLiteral("dblocation"), QStringLiteral("/home/anne/Filing"));
    const QByteArray whole = prefs.toByteArray();
    test::FailDevice device(room < 0 ? whole.size() - 1 : room);
    QString error;
    // The device fails after `room` bytes. Even when just the last byte is missing, the write must
    // report failure and pass on the device's own error text.
    QVERIFY(!prefs.write(device, &error));
    QVERIFY2(error.contains(QStringLiteral("No space left on device")), qPrintable(error));

    // The counterpart: a device with room for exactly the whole document succeeds and receives the
    // same bytes as toByteArray() gives, so the failure above came from the missing room.
    test::FailDevice roomy(whole.size());
    QVERIFY(prefs.write(roomy, &error));
    QCOMPARE(roomy.data(), whole);
}

void tst_Settings::fullDiskKeepsPreviousFile()
{
    test::SmallDisk disk(256);
    if (!disk.isMounted())
        QSKIP("mounting a small disk needs root");
    Settings settings(disk.path());
    settings.setDataFolder(QStringLiteral("/first"));
    QVERIFY(settings.save());
    const QByteArray before = fileContent(settings.path());

    disk.fill(4096);
    // The new value alone takes 65,536 bytes, so the document no longer fits on the filled disk.
    settings.setDataFolder(QString(64 * 1024, QLatin1Char('d')));
    QString error;
    const bool saved = settings.save(&error);
    // The space is released before the checks, because a failed one returns at once, and because
    // the file has to be read and listed afterwards.
    disk.unfill();
    QVERIFY(!saved);
    QVERIFY(!error.isEmpty());
    QCOMPARE(fileContent(settings.path()), before);
    Settings again(disk.path());
    QCOMPARE(again.load(), Settings::LoadResult::Read);
    QCOMPARE(again.dataFolder(), QStringLiteral("/first"));
    // The failed save must also clean up after itself: the preferences file is the one file left
    // in the folder, with no half-written file beside it.
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("Filora_Preferences.xml")});
}

// One row per key: its element name, the value given when nothing is stored, and a sample to
// store. The samples hold no characters that need escaping, since the test looks for them
// literally in the saved file.
void tst_Settings::keys_data()
{
    QTest::addColumn<Settings::Key>("key");
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("fallback");
    QTest::addColumn<QString>("stored");

    QTest::newRow("data folder") << Settings::Key::DataFolder << "dblocation" << QString() << "/home/anne/Filing";
    QTest::newRow("help host") << Settings::Key::HelpHost << "helphost" << "https://filora.example.org"
                               << "help.example.com";
    QTest::newRow("double click") << Settings::Key::DoubleClick << "DoubleClick" << QString() << "Locate";
    QTest::newRow("retain tags") << Settings::Key::RetainTags << "retaintags" << "0" << "1";
    QTest::newRow("all dates") << Settings::Key::AllDates << "chkDates" << "0" << "1";
    QTest::newRow("filter from") << Settings::Key::FilterFrom << "dtFrom" << QString() << "45000";
    QTest::newRow("filter to") << Settings::Key::FilterTo << "dtTo" << QString() << "45100";
    QTest::newRow("filter words") << Settings::Key::FilterWords << "filterWords" << QString() << "gas bill";
    QTest::newRow("filter match") << Settings::Key::FilterMatch << "filterMatch" << "any" << "none";
    QTest::newRow("results columns") << Settings::Key::ResultsColumns << "resultsColumns" << QString() << "90,180";
    QTest::newRow("preview pane") << Settings::Key::PreviewShown << "previewPane" << "1" << "0";
    QTest::newRow("preview width") << Settings::Key::PreviewWidth << "previewWidth" << QString() << "240";
    QTest::newRow("add pages") << Settings::Key::AddPages << "addpages" << "0" << "1";
    QTest::newRow("OCR languages") << Settings::Key::OcrLanguages << "ocrlanguages" << QString() << "deu+eng";
    QTest::newRow("tags order") << Settings::Key::TagsOrder << "tagsOrder" << "name ascending"
                                << "documents descending";
}

// Checks the table for one key in both directions: the fallback while nothing is stored, then the
// stored value in the file and after loading.
void tst_Settings::keys()
{
    QFETCH(Settings::Key, key);
    QFETCH(QString, element);
    QFETCH(QString, fallback);
    QFETCH(QString, stored);
    QCOMPARE(Settings::elementName(key), element);
    QCOMPARE(Settings::defaultValue(key), fallback);

    Settings settings(m_dir->path());
    QCOMPARE(settings.value(key), fallback);
    // Storing a null text counts as storing nothing, so the fallback still applies afterwards.
    settings.setValue(key, QString());
    QCOMPARE(settings.value(key), fallback);
    settings.setValue(key, stored);
    QVERIFY(settings.save());
    // The element must have no attributes and stand under exactly this name, since files are read
    // by these names.
    QVERIFY(fileContent(m_path).contains(QStringLiteral("<%1>%2</%1>").arg(element, stored).toUtf8()));

    Settings again(m_dir->path());
    QCOMPARE(again.load(), Settings::LoadResult::Read);
    QCOMPARE(again.value(key), stored);
}

// Getters must not create elements. Otherwise, just looking at settings would change the next
// saved file, and defaults would be written as if they had been chosen.
void tst_Settings::readingAddsNothing()
{
    Settings settings(m_dir->path());
    const auto readEverything = [&settings] {
        for (const Settings::Key key : {Settings::Key::DataFolder, Settings::Key::HelpHost, Settings::Key::DoubleClick,
                                        Settings::Key::RetainTags, Settings::Key::AllDates, Settings::Key::FilterFrom,
                                        Settings::Key::FilterTo, Settings::Key::FilterWords, Settings::Key::FilterMatch,
                                        Settings::Key::ResultsColumns,
                                        Settings::Key::PreviewShown, Settings::Key::PreviewWidth, Settings::Key::AddPages})
            settings.value(key);
        settings.webPage(QStringLiteral("/help/index.html"));
        settings.doubleClickAction();
        settings.retainTags();
        settings.addPages();
        settings.filter();
        settings.resultsColumns();
        settings.previewShown();
        settings.previewWidth();
        settings.windowSetting(QStringLiteral("frmMain"), QStringLiteral("Top"));
    };
    readEverything();
    // No text at all means that not even the root was created by reading.
    QCOMPARE(settings.document().toString(), QString());

    write("<Filora><dblocation>/data</dblocation></Filora>");
    QCOMPARE(settings.load(), Settings::LoadResult::Read);
    // The second pass runs on a loaded document, where the getters find some elements and miss
    // others. Its text is taken before and compared after.
    const QString read = settings.document().toString();
    readEverything();
    QCOMPARE(settings.document().toString(), read);
}

// The typed settings write the file the callers wrote element by element before them.
void tst_Settings::sameFileAsBefore()
{
    // The expected document is built element by element and the other through the typed setters.
    // The bytes are compared, so the setters below must be called in the order in which the
    // elements are created here.
    PreferencesFile before;
    before.setRootName(QStringLiteral("Filora"));
    PrefsElement root = before.root();
    root.setChildText(QStringLiteral("dblocation"), QStringLiteral("/home/anne/Filing"));
    root.setChildText(QStringLiteral("frmMainTop"), QStringLiteral("1200"));
    root.setChildText(QStringLiteral("frmMainLeft"), QStringLiteral("2400"));
    root.setChildText(QStringLiteral("DoubleClick"), QStringLiteral("Open"));
    root.setChildText(QStringLiteral("retaintags"), QStringLiteral("1"));
    root.setChildText(QStringLiteral("chkDates"), QStringLiteral("1"));
    root.setChildText(QStringLiteral("dtFrom"), QString::number(dateNumber(QDate(2025, 7, 1))));
    root.setChildText(QStringLiteral("dtTo"), QString::number(dateNumber(QDate(2026, 1, 31))));
    PrefsElement tags = root.findOrAddChild(QStringLiteral("tagprofiles")).findOrAddChild(QStringLiteral("filoraloadfilter"));
    // Tag5001 is ticked and Tag5002 is not, which matches the call of setFilter() below: its tag
    // set holds 5001, and its second argument names both tags.
    tags.addChild(QStringLiteral("Tag5001")).setText(QStringLiteral("1"));
    tags.addChild(QStringLiteral("Tag5002")).setText(QStringLiteral("0"));

    Settings settings(m_dir->path());
    settings.setDataFolder(QStringLiteral("/home/anne/Filing"));
    settings.setWindowSetting(QStringLiteral("frmMain"), QStringLiteral("Top"), QStringLiteral("1200"));
    settings.setWindowSetting(QStringLiteral("frmMain"), QStringLiteral("Left"), QStringLiteral("2400"));
    settings.setDoubleClickAction(DoubleClickAction::Open);
    settings.setRetainTags(true);
    // Words and match are left at their defaults. The comparison therefore also shows that an
    // unused filter word or match adds no element to the file.
    settings.setFilter({true, QDate(2025, 7, 1), QDate(2026, 1, 31), {5001}}, {5001, 5002});
    QVERIFY(settings.save());
    QCOMPARE(fileContent(m_path), before.toByteArray());
}

void tst_Settings::webPage_data()
{
    QTest::addColumn<QString>("host"); // stored as it is; a null text stores nothing
    QTest::addColumn<QString>("url");
    const QString path = QStringLiteral("/help/index.html");
    QTest::newRow("none stored") << QString() << "https://filora.example.org/help/index.html";
    QTest::newRow("only spaces") << "   " << "https://filora.example.org/help/index.html";
    QTest::newRow("without scheme") << "help.example.com" << "https://help.example.com/help/index.html";
    QTest::newRow("trailing slashes and spaces") << "  http://help.example.com//  "
                                                 << "http://help.example.com/help/index.html";
    QTest::newRow("another scheme kept") << "ftp://files.example.com/" << "ftp://files.example.com/help/index.html";
}

void tst_Settings::webPage()
{
    QFETCH(QString, host);
    QFETCH(QString, url);
    Settings settings(m_dir->path());
    if (!host.isNull())
        settings.setValue(Settings::Key::HelpHost, host);
    QCOMPARE(settings.webPage(QStringLiteral("/help/index.html")), QUrl(url));
}

// The names are matched exactly. "open" and "Print" give no action instead of a guess, so the
// caller can treat them like a choice not yet made.
void tst_Settings::doubleClick_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<std::optional<DoubleClickAction>>("action");
    QTest::newRow("none") << QString() << std::optional<DoubleClickAction>();
    QTest::newRow("Edit") << "Edit" << std::optional(DoubleClickAction::Edit);
    QTest::newRow("Open") << "Open" << std::optional(DoubleClickAction::Open);
    QTest::newRow("Locate") << "Locate" << std::optional(DoubleClickAction::Locate);
    QTest::newRow("other case") << "open" << std::optional<DoubleClickAction>();
    QTest::newRow("unknown") << "Print" << std::optional<DoubleClickAction>();
}

void tst_Settings::doubleClick()
{
    QFETCH(QString, stored);
    QFETCH(std::optional<DoubleClickAction>, action);
    Settings settings(m_dir->path());
    settings.setValue(Settings::Key::DoubleClick, stored);
    QCOMPARE(settings.doubleClickAction(), action);
    // Without an action there is nothing to pass to the setter. The remaining rows go on to show
    // that it writes the same name that the getter reads.
    if (!action)
        return;
    Settings chosen(m_dir->path());
    chosen.setDoubleClickAction(*action);
    QCOMPARE(chosen.value(Settings::Key::DoubleClick), stored);
    QCOMPARE(chosen.doubleClickAction(), action);
}

// A flag is on if the number at the start of the text equals 1: "1.0" and " 1 yes" are on, while
// "2" is off although it is not zero, and so is a text without a number.
void tst_Settings::retainTags_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("retain");
    QTest::newRow("none") << QString() << false;
    QTest::newRow("1") << "1" << true;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("1.0") << "1.0" << true;
    QTest::newRow("leading number") << " 1 yes" << true;
    QTest::newRow("2") << "2" << false;
    QTest::newRow("text") << "yes" << false;
}

void tst_Settings::retainTags()
{
    QFETCH(QString, stored);
    QFETCH(bool, retain);
    Settings settings(m_dir->path());
    settings.setValue(Settings::Key::RetainTags, stored);
    QCOMPARE(settings.retainTags(), retain);
    // Turning the flag over tests both directions across the rows and shows that the setter
    // replaces odd spellings: " 1 yes" becomes "0".
    settings.setRetainTags(!retain);
    QCOMPARE(settings.value(Settings::Key::RetainTags), retain ? QStringLiteral("0") : QStringLiteral("1"));
    QCOMPARE(settings.retainTags(), !retain);
    // The choice of adding pages is a flag read the same way.
    settings.setValue(Settings::Key::AddPages, stored);
    QCOMPARE(settings.addPages(), retain);
    settings.setAddPages(!retain);
    QCOMPARE(settings.value(Settings::Key::AddPages), retain ? QStringLiteral("0") : QStringLiteral("1"));
    QCOMPARE(settings.addPages(), !retain);
}

// Dates are stored as day numbers, and the number at the start of the text counts. 45000 is 15
// March 2023; "45000.75" gives the same day because the fraction is dropped, and "45000abc"
// because the rest is ignored. Numbers outside the accepted range give no date.
void tst_Settings::storedDates_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<std::optional<QDate>>("date");
    QTest::newRow("none") << QString() << std::optional<QDate>();
    QTest::newRow("date number") << "45000" << std::optional(QDate(2023, 3, 15));
    QTest::newRow("fraction of a day") << "45000.75" << std::optional(QDate(2023, 3, 15));
    QTest::newRow("leading number") << "45000abc" << std::optional(QDate(2023, 3, 15));
    QTest::newRow("too small") << "9" << std::optional<QDate>();
    QTest::newRow("past the year 9999") << "99999999" << std::optional<QDate>();
    QTest::newRow("text") << "yesterday" << std::optional<QDate>();
}

void tst_Settings::storedDates()
{
    QFETCH(QString, stored);
    QFETCH(std::optional<QDate>, date);
    Settings settings(m_dir->path());
    settings.setValue(Settings::Key::FilterFrom, stored);
    settings.setValue(Settings::Key::FilterTo, stored);
    QCOMPARE(settings.filter().from, date);
    QCOMPARE(settings.filter().to, date);
}

void tst_Settings::filterRoundTrip()
{
    SavedFilter filter;
    filter.allDates = true;
    filter.from = QDate(2025, 7, 1);
    filter.to = QDate(2026, 1, 31);
    filter.tags = {5001, 5003};
    filter.words = QStringLiteral("Müller <Rechnung> & \"2026\"");
    Settings settings(m_dir->path());
    // The second argument names the tags to write, ticked or not. With 5001 and 5003 in the
    // filter, 5002 is stored as 0.
    settings.setFilter(filter, {5001, 5002, 5003});
    QVERIFY(settings.save());
    const QByteArray content = fileContent(m_path);
    QVERIFY(content.contains("<chkDates>1</chkDates>"));
    // The umlaut is expected as its two UTF-8 bytes and the "<" as an entity. The search stops
    // before the ">", which XML allows to be written either way.
    QVERIFY(content.contains("<filterWords>M\xc3\xbcller &lt;Rechnung"));
    QVERIFY(content.contains("<dtFrom>" + QByteArray::number(dateNumber(QDate(2025, 7, 1))) + "</dtFrom>"));
    QVERIFY(content.contains("<Tag5001>1</Tag5001>"));
    QVERIFY(content.contains("<Tag5002>0</Tag5002>"));
    QVERIFY(content.contains("<Tag5003>1</Tag5003>"));

    Settings again(m_dir->path());
    QCOMPARE(again.load(), Settings::LoadResult::Read);
    const SavedFilter read = again.filter();
    QCOMPARE(read.allDates, true);
    QCOMPARE(read.from, filter.from);
    QCOMPARE(read.to, filter.to);
    QCOMPARE(read.tags, filter.tags);
    QCOMPARE(read.words, filter.words);

    // Nothing ticked, no dates, no words: stored as such and read back as such.
    again.setFilter(SavedFilter{}, {5001, 5002, 5003});
    const SavedFilter cleared = again.filter();
    QCOMPARE(cleared.allDates, false);
    QCOMPARE(cleared.from, std::optional<QDate>());
    QCOMPARE(cleared.tags, QSet<qint32>());
    QCOMPARE(cleared.words, QString());
    // The three tags are still there, now as 0: clearing the filter neither removes their elements
    // nor adds second ones. The capital T keeps tagprofiles out of the count.
    QCOMPARE(again.document().toString().count(QStringLiteral("<Tag")), 3);
}

// Any is the default and is written only when an element already exists. Without one, Any leaves
// the file without the element; after "none" was stored, choosing Any writes "any". Unknown texts
// and other cases such as "ALL" are read as Any.
void tst_Settings::filterMatch_data()
{
    QTest::addColumn<QString>("stored"); // null: no element
    QTest::addColumn<TagMatch>("read");
    QTest::addColumn<TagMatch>("chosen");
    QTest::addColumn<QString>("written"); // null: still no element

    QTest::newRow("none stored, any kept") << QString() << TagMatch::Any << TagMatch::Any << QString();
    QTest::newRow("none stored, all chosen") << QString() << TagMatch::Any << TagMatch::All << "all";
    QTest::newRow("all, then none") << "all" << TagMatch::All << TagMatch::None << "none";
    QTest::newRow("none, then any again") << "none" << TagMatch::None << TagMatch::Any << "any";
    QTest::newRow("another case") << "ALL" << TagMatch::Any << TagMatch::Any << "any";
    QTest::newRow("unknown") << "some" << TagMatch::Any << TagMatch::None << "none";
}

void tst_Settings::filterMatch()
{
    QFETCH(QString, stored);
    QFETCH(TagMatch, read);
    QFETCH(TagMatch, chosen);
    QFETCH(QString, written);
    const QByteArray before = "<Filora><chkDates>0</chkDates><dtFrom>45000</dtFrom><dtTo>45100</dtTo>"
        + (stored.isNull() ? QByteArray() : "<filterMatch>" + stored.toUtf8() + "</filterMatch>")
        + "<tagprofiles><filoraloadfilter><Tag7>1</Tag7></filoraloadfilter></tagprofiles></Filora>";
    write(before);
    Settings settings(m_dir->path());
    QCOMPARE(settings.load(), Settings::LoadResult::Read);
    SavedFilter filter = settings.filter();
    QCOMPARE(filter.match, read);
    filter.match = chosen;
    settings.setFilter(filter, {7});
    QVERIFY(settings.save());
    const QByteArray after = fileContent(m_path);
    if (written.isNull()) {
        // The file of a filter that never matched otherwise stays as earlier versions wrote it.
        Settings plain(m_dir->path());
        // The text in `before` is not laid out as save() would write it, so it cannot be compared
        // directly. It is loaded and saved unchanged instead, and the file after setFilter() must
        // have the same bytes.
        write(before);
        QCOMPARE(plain.load(), Settings::LoadResult::Read);
        QVERIFY(plain.save());
        QCOMPARE(after, fileContent(m_path));
        QVERIFY(!after.contains("filterMatch"));
    } else {
        QVERIFY(after.contains("<filterMatch>" + written.toUtf8() + "</filterMatch>"));
    }
    Settings again(m_dir->path());
    QCOMPARE(again.load(), Settings::LoadResult::Read);
    QCOMPARE(again.filter().match, chosen);
}

void tst_Settings::filterKeepsFirstElementOfName()
{
    // Of these entries only Tag7 counts as ticked. The first Tag5001 is 0 and hides the second,
    // "05002" has a leading zero, "x" is no number, and the "1 " of Tag8 has a space too many:
    // tags are compared exactly, unlike the flags.
    write("<Filora><tagprofiles><filoraloadfilter>"
          "<Tag5001>0</Tag5001><Tag5001>1</Tag5001>"
          "<Tag7>1</Tag7><Tag05002>1</Tag05002><Tagx>1</Tagx><Tag8>1 </Tag8>"
          "</filoraloadfilter></tagprofiles></Filora>");
    Settings settings(m_dir->path());
    QCOMPARE(settings.load(), Settings::LoadResult::Read);
    QCOMPARE(settings.filter().tags, QSet<qint32>{7});

    SavedFilter filter;
    filter.tags = {5001, 5002};
    settings.setFilter(filter, {5001, 5002, 7});
    // The extra parentheses keep the commas inside the braces from being taken as separators
    // between the macro's arguments.
    QCOMPARE(settings.filter().tags, (QSet<qint32>{5001, 5002}));
    // The first element of a name is updated, a missing one appended, others left alone.
    QStringList elements;
    // existingRoot() gives access without creating anything, so the list shows the elements as
    // setFilter() left them.
    const PrefsElement stored =
        settings.document().existingRoot().child(QStringLiteral("tagprofiles")).child(QStringLiteral("filoraloadfilter"));
    for (const PrefsElement &element : stored.childElements())
        elements << element.name() + QLatin1Char('=') + element.text();
    // The first Tag5001 goes from 0 to 1, and the second was 1 before. Tag7 is named but not
    // ticked, so it becomes 0. Tag05002 does not count as 5002, so a new Tag5002 is appended at
    // the end. Tagx and Tag8 were not named and keep their text.
    QCOMPARE(elements, (QStringList{"Tag5001=1", "Tag5001=1", "Tag7=0", "Tag05002=1", "Tagx=1", "Tag8=1 ",
                                    "Tag5002=1"}));
}

void tst_Settings::windowSettings()
{
    Settings settings(m_dir->path());
    QCOMPARE(settings.windowSetting(QStringLiteral("frmMain"), QStringLiteral("Top")), QString());
    // The read just before must not have created the element.
    QVERIFY(!settings.document().existingRoot().hasChild(QStringLiteral("frmMainTop")));
    settings.setWindowSetting(QStringLiteral("frmMain"), QStringLiteral("Top"), QStringLiteral("1200"));
    QVERIFY(settings.save());
    QVERIFY(fileContent(m_path).contains("<frmMainTop>1200</frmMainTop>"));
    Settings again(m_dir->path());
    QCOMPARE(again.load(), Settings::LoadResult::Read);
    QCOMPARE(again.windowSetting(QStringLiteral("frmMain"), QStringLiteral("Top")), QStringLiteral("1200"));
    // Top was stored and Left was not: each setting of a window has its own element, named after
    // the window and the setting together, as in frmMainTop.
    QCOMPARE(again.windowSetting(QStringLiteral("frmMain"), QStringLiteral("Left")), QString());
}

// The pane is shown unless a text other than 1 is stored. A width counts if it is a positive
// number of believable size, with spaces around it allowed; 0, -5 and 100000 give no width, which
// leaves the pane at its own.
void tst_Settings::preview_data()
{
    QTest::addColumn<QString>("shownText"); // a null text stores nothing
    QTest::addColumn<QString>("widthText");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<std::optional<int>>("width");
    QTest::newRow("none: shown at its own width") << QString() << QString() << true << std::optional<int>();
    QTest::newRow("hidden, a width") << "0" << "240" << false << std::optional<int>(240);
    QTest::newRow("shown, spaces") << "1" << " 240 " << true << std::optional<int>(240);
    QTest::newRow("zero") << "1" << "0" << true << std::optional<int>();
    QTest::newRow("negative") << "1" << "-5" << true << std::optional<int>();
    QTest::newRow("past any screen") << "1" << "100000" << true << std::optional<int>();
    QTest::newRow("text") << "yes" << "wide" << false << std::optional<int>();
}

void tst_Settings::preview()
{
    QFETCH(QString, shownText);
    QFETCH(QString, widthText);
    QFETCH(bool, shown);
    QFETCH(std::optional<int>, width);
    Settings settings(m_dir->path());
    if (!shownText.isNull())
        settings.setValue(Settings::Key::PreviewShown, shownText);
    if (!widthText.isNull())
        settings.setValue(Settings::Key::PreviewWidth, widthText);
    QCOMPARE(settings.previewShown(), shown);
    QCOMPARE(settings.previewWidth(), width);

    // The setters run on top of whatever the row stored, so unusable texts such as "wide" must be
    // replaced and not block the new value.
    settings.setPreviewShown(!shown);
    settings.setPreviewWidth(300);
    QVERIFY(settings.save());
    Settings again(m_dir->path());
    QCOMPARE(again.load(), Settings::LoadResult::Read);
    QCOMPARE(again.previewShown(), !shown);
    QCOMPARE(again.previewWidth(), std::optional<int>(300));
}

// The stored text is the column and the direction, and it has to match as a whole: "documents"
// without a direction falls back to name ascending instead of keeping the half that could be
// understood.
void tst_Settings::tagListOrder_data()
{
    QTest::addColumn<QString>("stored"); // null: no element
    QTest::addColumn<bool>("byDocuments");
    QTest::addColumn<bool>("ascending");

    QTest::newRow("none") << QString() << false << true;
    QTest::newRow("name descending") << "name descending" << false << false;
    QTest::newRow("documents descending") << "documents descending" << true << false;
    QTest::newRow("documents ascending") << "documents ascending" << true << true;
    QTest::newRow("unknown") << "documents" << false << true;
}

void tst_Settings::tagListOrder()
{
    QFETCH(QString, stored);
    QFETCH(bool, byDocuments);
    QFETCH(bool, ascending);
    Settings settings(m_dir->path());
    if (!stored.isNull())
        settings.setValue(Settings::Key::TagsOrder, stored);
    QCOMPARE(settings.tagListOrder(), (TagListOrder{byDocuments, ascending}));

    // Both fields are turned over, so neither can pass by having been left as it was.
    const TagListOrder turned{!byDocuments, !ascending};
    settings.setTagListOrder(turned);
    QVERIFY(settings.save());
    Settings again(m_dir->path());
    QCOMPARE(again.load(), Settings::LoadResult::Read);
    QCOMPARE(again.tagListOrder(), turned);
}

// Provides main() with a QCoreApplication, so the tests run without a display. It needs the class
// declaration and not the bodies, so test functions can be defined below it.
QTEST_GUILESS_MAIN(tst_Settings)
void tst_Settings::resultsColumns_data()
{
    // The list is taken whole or not at all: exactly two whole numbers above zero and of
    // believable size. One bad part, as in "90,-5", drops the good width too, and the result is an
    // empty list.
    QTest::addColumn<QString>("stored"); // a null text stores nothing
    QTest::addColumn<QList<int>>("widths");
    QTest::newRow("none") << QString() << QList<int>();
    QTest::newRow("two widths") << "90,180" << QList<int>{90, 180};
    QTest::newRow("spaces") << " 90 , 180 " << QList<int>{90, 180};
    QTest::newRow("one width") << "90" << QList<int>();
    QTest::newRow("three widths") << "90,180,40" << QList<int>();
    QTest::newRow("zero") << "0,180" << QList<int>();
    QTest::newRow("negative") << "90,-5" << QList<int>();
    QTest::newRow("past any screen") << "90,100000" << QList<int>();
    QTest::newRow("text") << "wide,narrow" << QList<int>();
    // A fraction is refused here, whereas a stored date such as "45000.75" has its fraction
    // dropped.
    QTest::newRow("fraction") << "90.5,180" << QList<int>();
}

void tst_Settings::resultsColumns()
{
    QFETCH(QString, stored);
    QFETCH(QList<int>, widths);
    Settings settings(m_dir->path());
    if (!stored.isNull())
        settings.setValue(Settings::Key::ResultsColumns, stored);
    QCOMPARE(settings.resultsColumns(), widths);

    settings.setResultsColumns({120, 240});
    // Written with a comma and no spaces, although reading accepts spaces around each number.
    QCOMPARE(settings.value(Settings::Key::ResultsColumns), QStringLiteral("120,240"));
    QVERIFY(settings.save());
    Settings again(m_dir->path());
    QCOMPARE(again.load(), Settings::LoadResult::Read);
    QCOMPARE(again.resultsColumns(), QList<int>({120, 240}));
}

// The languages are joined by "+" in one text, and their order is kept. An empty list means that
// nothing was chosen, which leaves the default in force.
void tst_Settings::ocrLanguages_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("languages");
    QTest::newRow("none: the default") << QString() << QStringList{};
    QTest::newRow("chosen") << "fra+eng" << QStringList{"fra", "eng"};
    QTest::newRow("one") << "deu" << QStringList{"deu"};
}

void tst_Settings::ocrLanguages()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, languages);
    Settings settings(m_dir->path());
    if (!stored.isNull())
        settings.setValue(Settings::Key::OcrLanguages, stored);
    QCOMPARE(settings.ocrLanguages(), languages);
    settings.setOcrLanguages({"deu", "eng"});
    // The setter must join the list in the same form that the getter splits, whatever the row
    // stored before.
    QCOMPARE(settings.value(Settings::Key::OcrLanguages), QStringLiteral("deu+eng"));
}

#include "tst_settings.moc"
