/*
 * Checks the about dialog: its frame, the texts and fonts of its labels, its layout at several
 * fonts and screens, its keys and the place where it opens. Each case and data row gets a new
 * Fixture from init, and cleanup fails it if anything was reported to the fixture's sink. Labels
 * and the button are looked up by object name, so renaming one in the dialog breaks the cases that
 * use it.
 */
#include "support/Fixture.h"
#include "support/LayoutCheck.h"
#include "support/WindowCheck.h"
#include "ui/about/AboutDialog.h"
#include "ui/common/Twips.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using namespace filora;

namespace {

// findChild gives null for an unknown name, so texts() and fonts() verify the result before they
// use it.
QLabel *label(const AboutDialog &w, const QString &name)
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
    void layout_data();
    void layout();
    void tabOrder();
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
    // Checked once the case has run, so an error report fails it even if its own checks passed;
    // the message shows the reports.
    QVERIFY2(m_fixture->sink.reports.isEmpty(), qPrintable(m_fixture->sink.reports.join(QLatin1Char('\n'))));
    m_fixture.reset();
}

void AboutTest::windowFrame()
{
    const AboutDialog w(m_fixture->settings, m_fixture->seams());
    QCOMPARE(w.objectName(), QStringLiteral("frmAbout"));
    QCOMPARE(w.windowTitle(), QStringLiteral("About Filora"));
    QCOMPARE(w.minimumSize(), w.maximumSize());
    // 5505 twips, at 1440 to the inch, are 3.82 inches: 367 pixels at 96 dpi.
    QCOMPARE(w.size(), QSize(twips::toPixels(5505), twips::toPixels(5505)));
    QVERIFY(!(w.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
    const auto *ok = w.findChild<QPushButton *>(QStringLiteral("okButton"));
    QVERIFY(ok);
    QCOMPARE(ok->text(), QStringLiteral("&OK"));
    QVERIFY(ok->isDefault());
}

void AboutTest::texts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("product name") << "productLabel" << "Filora";
    QTest::newRow("what it is") << "kindLabel" << "Document Management Software";
    // FILORA_VERSION is a string literal, joined to "Version " at compile time, so the row follows
    // the build's version.
    QTest::newRow("version") << "versionLabel" << "Version " FILORA_VERSION;
}

void AboutTest::texts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    const AboutDialog w(m_fixture->settings, m_fixture->seams());
    QVERIFY(label(w, name));
    QCOMPARE(label(w, name)->text(), text);
}

void AboutTest::fonts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qreal>("points");
    QTest::addColumn<bool>("bold");
    QTest::newRow("product name") << "productLabel" << 12.0 << true;
    QTest::newRow("what it is") << "kindLabel" << 9.75 << false;
    QTest::newRow("version") << "versionLabel" << 12.0 << false;
    QTest::newRow("notice") << "copyrightLabel" << 8.25 << false;
    QTest::newRow("warranty") << "licenceLabel" << 9.75 << false;
}

void AboutTest::fonts()
{
    QFETCH(QString, name);
    QFETCH(qreal, points);
    QFETCH(bool, bold);
    const AboutDialog w(m_fixture->settings, m_fixture->seams());
    QVERIFY(label(w, name));
    // Read with pointSizeF(), since pointSize() gives whole points and could not tell 9.75 or 8.25
    // from them.
    QCOMPARE(label(w, name)->font().pointSizeF(), points);
    QCOMPARE(label(w, name)->font().bold(), bold);
}

void AboutTest::versionIsTheProjects()
{
    const AboutDialog w(m_fixture->settings, m_fixture->seams());
    const QString shown = label(w, QStringLiteral("versionLabel"))->text();
    // Checks the form alone: three numbers with dots, such as 1.2.3, and nothing after them.
    // texts() compares with the macro whatever its form.
    QVERIFY2(QRegularExpression(QStringLiteral("^Version \\d+\\.\\d+\\.\\d+$")).match(shown).hasMatch(),
             qPrintable(shown));
}

void AboutTest::licenceTexts()
{
    const AboutDialog w(m_fixture->settings, m_fixture->seams());
    const QString notice = label(w, QStringLiteral("copyrightLabel"))->text();
    QVERIFY2(notice.contains(QStringLiteral("Copyright")) && notice.contains(QStringLiteral("MIT License")),
             qPrintable(notice));
    const QLabel *warning = label(w, QStringLiteral("licenceLabel"));
    // cutWrappedTexts() passes over labels without word wrap, so layout() checks this text for cut
    // lines only while this holds.
    QVERIFY(warning->wordWrap());
    QVERIFY2(warning->text().contains(QStringLiteral("\"as is\", without warranty of any kind")),
             qPrintable(warning->text()));
}

void AboutTest::layout_data()
{
    test::addFontAndScreenRows();
}

void AboutTest::layout()
{
    QFETCH(qreal, fontScale);
    QFETCH(QSize, screen);
    // Set before the dialog is built, so the dialog is laid out in the scaled font. Declared
    // first, it is also destroyed last and puts the old font back after the dialog has gone.
    const test::ScaledApplicationFont font(fontScale);
    AboutDialog w(m_fixture->settings, m_fixture->seams());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    const QStringList problems = test::layoutProblems(&w) + test::cutWrappedTexts(&w);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    QVERIFY2(w.width() <= screen.width() && w.height() <= screen.height(),
             qPrintable(QStringLiteral("%1x%2").arg(w.width()).arg(w.height())));
    // The dialog may grow with the font but not shrink below its design.
    QVERIFY(w.width() >= twips::toPixels(5505));
    QVERIFY(w.height() >= twips::toPixels(5505));

    // The texts from top to bottom, each below the one before; OK below them all, at the right.
    const QWidget *previous = nullptr;
    for (const char *name : {"productLabel", "kindLabel", "versionLabel", "copyrightLabel", "licenceLabel"}) {
        const QWidget *text = label(w, QLatin1String(name));
        QVERIFY2(text && text->isVisible(), name);
        // y() counts from the parent, so this comparison relies on the labels sharing one; the
        // button may have another, hence placeIn() below.
        if (previous)
            QVERIFY2(text->y() >= previous->y() + previous->height(), name);
        previous = text;
    }
    const auto *ok = w.findChild<QPushButton *>(QStringLiteral("okButton"));
    const QRect okPlace = test::placeIn(&w, ok);
    const QRect licence = test::placeIn(&w, previous);
    QVERIFY(okPlace.top() >= licence.bottom());
    QVERIFY(okPlace.left() > w.width() / 2);
    // The button may end short of the text's right edge by a quarter of its own width: 20 pixels
    // for one 80 wide.
    QVERIFY(okPlace.right() >= licence.right() - ok->width() / 4);
}

void AboutTest::tabOrder()
{
    AboutDialog w(m_fixture->settings, m_fixture->seams());
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("okButton"));
    // OK is the one tab stop, so the first press of Tab comes straight back to it.
    QCOMPARE(test::tabCycle(), QStringList{QStringLiteral("okButton")});
}

void AboutTest::closing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("OK clicked") << "click";
    QTest::newRow("Enter") << "Enter";
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("access key of OK") << "Alt+O";
}

void AboutTest::closing()
{
    QFETCH(QString, how);
    AboutDialog w(m_fixture->settings, m_fixture->seams());
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QVERIFY(QApplication::focusWidget());
    // What is neither a click nor Alt+O is a single key: Return for the "Enter" row, Escape for
    // the last.
    if (how == QLatin1String("click"))
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("okButton")), Qt::LeftButton);
    else if (how == QLatin1String("Alt+O"))
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
    else
        QTest::keyClick(QApplication::focusWidget(), how == QLatin1String("Enter") ? Qt::Key_Return : Qt::Key_Escape);
    // An access key clicks its button a moment later, as the desktop shows the press.
    QTRY_VERIFY(!w.isVisible());
    // Escape alone rejects; the other three ways must all accept.
    QCOMPARE(w.result(), how == QLatin1String("Escape") ? QDialog::Rejected : QDialog::Accepted);
}

void AboutTest::positionReadNotStored()
{
    Settings &settings = m_fixture->settings;
    settings.setWindowSetting(QStringLiteral("frmAbout"), QStringLiteral("Top"), QStringLiteral("1500"));
    settings.setWindowSetting(QStringLiteral("frmAbout"), QStringLiteral("Left"), QStringLiteral("3000"));
    AboutDialog w(settings, m_fixture->seams());
    // Settings hold twips, and Left is x: 3000 and 1500 twips give (200, 100) at 96 dpi.
    QCOMPARE(w.pos(), QPoint(twips::toPixels(3000), twips::toPixels(1500)));

    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Moved and closed as a user would. The old values must still be stored afterwards, since this
    // dialog reads its position but does not write it.
    w.move(10, 10);
    QTRY_COMPARE(w.pos(), QPoint(10, 10));
    QVERIFY(w.close());
    QCOMPARE(settings.windowSetting(QStringLiteral("frmAbout"), QStringLiteral("Top")), QStringLiteral("1500"));
    QCOMPARE(settings.windowSetting(QStringLiteral("frmAbout"), QStringLiteral("Left")), QStringLiteral("3000"));
}

QTEST_MAIN(AboutTest)
#include "tst_about.moc"
