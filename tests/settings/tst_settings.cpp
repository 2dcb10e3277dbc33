// The preferences document and its file: loading whatever lies on disk, atomic writing,
// and the per-window settings kept in it.
#include "settings/PreferencesFile.h"
#include "store/Utilities.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace filora;

class tst_Settings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void loadingBadFilesGivesEmptyDocument_data();
    void loadingBadFilesGivesEmptyDocument();
    void validFileRoundTrips();
    void saveReplacesDamagedFile();
    void failedWriteKeepsEarlierFile();
    void elementsAreViews();
    void formSettings();

private:
    QString write(const QByteArray &content);
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

void tst_Settings::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_path = m_dir->filePath(QStringLiteral("Filora_Preferences.xml"));
}

QString tst_Settings::write(const QByteArray &content)
{
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write the fixture");
    return m_path;
}

void tst_Settings::loadingBadFilesGivesEmptyDocument_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("cut off") << QByteArray("<Filora><dblocation>/data</dbloc");
    QTest::newRow("not xml") << QByteArray("\x00\x01garbage", 9);
    QTest::newRow("another root") << QByteArray("<Other><dblocation>/data</dblocation></Other>");
}

void tst_Settings::loadingBadFilesGivesEmptyDocument()
{
    QFETCH(QByteArray, content);
    PreferencesFile prefs;
    QVERIFY(!prefs.load(write(content)));
    QCOMPARE(prefs.root().name(), QStringLiteral("Filora"));
    QCOMPARE(prefs.root().childText(QStringLiteral("dblocation")), QString());
    QVERIFY(!prefs.root().hasChild(QStringLiteral("dblocation")));
}

void tst_Settings::validFileRoundTrips()
{
    PreferencesFile prefs;
    prefs.setRootName(QStringLiteral("Filora"));
    prefs.root().setChildText(QStringLiteral("dblocation"), QStringLiteral("/home/anne/Filing & Co <2026>"));
    prefs.root().findOrAddChild(QStringLiteral("tagprofiles")).findOrAddChild(QStringLiteral("filoraloadfilter"))
        .setChildText(QStringLiteral("Tag5001"), QStringLiteral("1"));
    QVERIFY(prefs.save(m_path));

    PreferencesFile again;
    QVERIFY(again.load(m_path));
    QCOMPARE(again.root().childText(QStringLiteral("dblocation")), QStringLiteral("/home/anne/Filing & Co <2026>"));
    QCOMPARE(again.root().findOrAddChild(QStringLiteral("tagprofiles")).findOrAddChild(QStringLiteral("filoraloadfilter"))
                 .childText(QStringLiteral("Tag5001")),
             QStringLiteral("1"));
}

void tst_Settings::saveReplacesDamagedFile()
{
    PreferencesFile prefs;
    prefs.load(write("<Filora><dbloc"));
    prefs.root().setChildText(QStringLiteral("DoubleClick"), QStringLiteral("Open"));
    QVERIFY(prefs.save(m_path));
    PreferencesFile again;
    QVERIFY(again.load(m_path));
    QCOMPARE(again.root().childText(QStringLiteral("DoubleClick")), QStringLiteral("Open"));
}

void tst_Settings::failedWriteKeepsEarlierFile()
{
    if (geteuid() == 0)
        QSKIP("root writes into read-only folders");
    PreferencesFile prefs;
    prefs.root().setChildText(QStringLiteral("dblocation"), QStringLiteral("/first"));
    QVERIFY(prefs.save(m_path));
    QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner);
    prefs.root().setChildText(QStringLiteral("dblocation"), QStringLiteral("/second"));
    const bool saved = prefs.save(m_path);
    QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!saved);
    PreferencesFile again;
    QVERIFY(again.load(m_path));
    QCOMPARE(again.root().childText(QStringLiteral("dblocation")), QStringLiteral("/first"));
}

void tst_Settings::elementsAreViews()
{
    PreferencesFile prefs;
    PrefsElement filter = prefs.root().findOrAddChild(QStringLiteral("tagprofiles"));
    filter.setChildText(QStringLiteral("Tag7"), QStringLiteral("0"));
    filter.setChildText(QStringLiteral("Tag7"), QStringLiteral("1"));
    QCOMPARE(prefs.root().findOrAddChild(QStringLiteral("tagprofiles")).childText(QStringLiteral("Tag7")),
             QStringLiteral("1"));
    QCOMPARE(prefs.toString().count(QStringLiteral("<Tag7")), 1);
}

void tst_Settings::formSettings()
{
    PreferencesFile prefs;
    QCOMPARE(get_FormSettings(prefs, QStringLiteral("frmTags"), QStringLiteral("Top")), QString());
    QVERIFY(prefs.root().hasChild(QStringLiteral("frmTagsTop")));

    set_FormSettings(prefs, QStringLiteral("frmScanNew"), QStringLiteral("Left"), QStringLiteral("4680"));
    QCOMPARE(get_FormSettings(prefs, QStringLiteral("frmScanNew"), QStringLiteral("Left")), QStringLiteral("4680"));
    QVERIFY(prefs.save(m_path));
    PreferencesFile again;
    QVERIFY(again.load(m_path));
    QCOMPARE(get_FormSettings(again, QStringLiteral("frmScanNew"), QStringLiteral("Left")), QStringLiteral("4680"));
    QCOMPARE(get_FormSettings(again, QStringLiteral("frmTags"), QStringLiteral("Top")), QString());
}

QTEST_GUILESS_MAIN(tst_Settings)
#include "tst_settings.moc"
