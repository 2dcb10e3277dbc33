#include "support/Fixture.h"
#include "ui/about/frmAbout.h"
#include "ui/common/Program.h"
#include "ui/common/Twips.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using namespace filora;

namespace {

QLabel *label(const frmAbout &w, const QString &name)
{
    return w.findChild<QLabel *>(name);
}

} // namespace

class AboutTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowFrame();
    void texts_data();
    void texts();
    void fonts_data();
    void fonts();
    void versionIsTheProjects();
    void licenceTexts();
    void closing_data();
    void closing();
    void positionReadNotStored();

private:
    std::unique_ptr<test::Fixture> m_fixture;
};

void AboutTest::init()
{
    m_fixture = std::make_unique<test::Fixture>();
}

void AboutTest::cleanup()
{
    QVERIFY2(m_fixture->sink.reports.isEmpty(), qPrintable(m_fixture->sink.reports.join(QLatin1Char('\n'))));
    m_fixture.reset();
}

void AboutTest::windowFrame()
{
    const frmAbout w;
    QCOMPARE(w.objectName(), QStringLiteral("frmAbout"));
    QCOMPARE(w.windowTitle(), QStringLiteral("About Filora"));
    QCOMPARE(w.minimumSize(), w.maximumSize());
    QCOMPARE(w.size(), QSize(twips::toPixels(5505), twips::toPixels(5505)));
    QVERIFY(!(w.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
    const auto *ok = w.findChild<QPushButton *>(QStringLiteral("cmdOK"));
    QVERIFY(ok);
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QVERIFY(ok->isDefault());
}

void AboutTest::texts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("product name") << "OsenXPLabel1" << "Filora";
    QTest::newRow("what it is") << "OsenXPLabel2" << "Document Management Software";
    QTest::newRow("version") << "lblVersion" << "Version " FILORA_VERSION;
}

void AboutTest::texts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    const frmAbout w;
    QVERIFY(label(w, name));
    QCOMPARE(label(w, name)->text(), text);
}

void AboutTest::fonts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qreal>("points");
    QTest::addColumn<bool>("bold");
    QTest::newRow("product name") << "OsenXPLabel1" << 12.0 << true;
    QTest::newRow("what it is") << "OsenXPLabel2" << 9.75 << false;
    QTest::newRow("version") << "lblVersion" << 12.0 << false;
    QTest::newRow("notice") << "lblCopy" << 8.25 << false;
    QTest::newRow("warranty") << "lblWarning" << 9.75 << false;
}

void AboutTest::fonts()
{
    QFETCH(QString, name);
    QFETCH(qreal, points);
    QFETCH(bool, bold);
    const frmAbout w;
    QVERIFY(label(w, name));
    QCOMPARE(label(w, name)->font().pointSizeF(), points);
    QCOMPARE(label(w, name)->font().bold(), bold);
}

void AboutTest::versionIsTheProjects()
{
    const frmAbout w;
    const QString shown = label(w, QStringLiteral("lblVersion"))->text();
    QVERIFY2(QRegularExpression(QStringLiteral("^Version \\d+\\.\\d+\\.\\d+$")).match(shown).hasMatch(),
             qPrintable(shown));
}

void AboutTest::licenceTexts()
{
    const frmAbout w;
    const QString notice = label(w, QStringLiteral("lblCopy"))->text();
    QVERIFY2(notice.contains(QStringLiteral("Copyright")) && notice.contains(QStringLiteral("MIT License")),
             qPrintable(notice));
    const QLabel *warning = label(w, QStringLiteral("lblWarning"));
    QVERIFY(warning->wordWrap());
    QVERIFY2(warning->text().contains(QStringLiteral("\"as is\", without warranty of any kind")),
             qPrintable(warning->text()));
}

void AboutTest::closing_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("OK") << false;
    QTest::newRow("Escape") << true;
}

void AboutTest::closing()
{
    QFETCH(bool, escape);
    frmAbout w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto *ok = w.findChild<QPushButton *>(QStringLiteral("cmdOK"));
    if (escape)
        QTest::keyClick(ok, Qt::Key_Escape);
    else
        QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(!w.isVisible());
}

void AboutTest::positionReadNotStored()
{
    PrefsElement root = program().prefs.root();
    root.setChildText(QStringLiteral("frmAboutTop"), QStringLiteral("1500"));
    root.setChildText(QStringLiteral("frmAboutLeft"), QStringLiteral("3000"));
    frmAbout w;
    QCOMPARE(w.pos(), QPoint(twips::toPixels(3000), twips::toPixels(1500)));

    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.move(10, 10);
    QTRY_COMPARE(w.pos(), QPoint(10, 10));
    QVERIFY(w.close());
    QCOMPARE(root.childText(QStringLiteral("frmAboutTop")), QStringLiteral("1500"));
    QCOMPARE(root.childText(QStringLiteral("frmAboutLeft")), QStringLiteral("3000"));
}

QTEST_MAIN(AboutTest)
#include "tst_about.moc"
