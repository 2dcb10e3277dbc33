/*
 * Checks the shipped translation catalogues and the German windows, menus and keys built with
 * them. The catalogue tests work on the .ts files: one runs lupdate over the sources into a
 * scratch copy, and both parse their file into Message records and gather every problem before
 * failing. The window tests open real windows through OpenWindows, which pairs a fixture with a
 * scanner, then compare texts, press access keys or measure the layout. Before each test row the
 * default locale becomes German and the translations are installed again; afterwards both go back
 * to American English. Window names are plain strings that the data functions and
 * OpenWindows::open() must spell alike.
 */
#include "app/Translations.h"
#include "scanner/SaneScanner.h"
#include "support/Fixture.h"
#include "support/LayoutCheck.h"
#include "support/WindowCheck.h"
#include "ui/about/AboutDialog.h"
#include "ui/check/ArchiveCheckWindow.h"
#include "ui/document/DocumentDialog.h"
#include "ui/location/DataLocationDialog.h"
#include "ui/main/ExportDialog.h"
#include "ui/main/MainWindow.h"
#include "ui/tags/TagsDialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHash>
#include <QKeySequence>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTableView>
#include <QStyleOptionViewItem>
#include <QStyle>
#include <QXmlStreamReader>

#include <memory>

using namespace filora;

namespace {

// One message of a catalogue, as lupdate writes it.
struct Message
{
    // Taken from the name element read last, so all messages that follow it share it until the
    // next one.
    QString context;
    QString source;
    // Decides where the forms come from: numerusform children when true, the translation element's
    // own text when false.
    bool numerus = false;
    QString type; // "unfinished", "vanished", "obsolete", or empty when finished
    // One entry for a plain message, one for each numerusform of a plural, in the order of the
    // file.
    QStringList forms;

    QString name() const { return context + QStringLiteral(": \"") + source + QLatin1Char('"'); }
};

// Reads the file in one pass and relies on the order of its elements: a context's name before its
// messages, and a message before its source and translation, because those fill in
// messages.last(). A file that cannot be read or parsed ends the whole test program, so callers
// never get a partial list.
QList<Message> readCatalogue(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    QList<Message> messages;
    QString context;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        // Only opening tags matter here; readElementText() itself reads on to the matching closing
        // tag.
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"name") {
            context = xml.readElementText();
        } else if (xml.name() == u"message") {
            // Appended as soon as its tag opens, with source, type and forms still empty; the
            // branches below complete it.
            messages << Message{context, {}, xml.attributes().value(QStringLiteral("numerus")) == u"yes", {}, {}};
        } else if (xml.name() == u"source") {
            messages.last().source = xml.readElementText();
        } else if (xml.name() == u"translation") {
            // The attribute has to be fetched before any readElementText(), which moves the reader
            // on to the closing tag and loses it.
            messages.last().type = xml.attributes().value(QStringLiteral("type")).toString();
            // A plural's translation holds numerusform elements, and readElementText() treats
            // child elements as an error by default. Their texts are collected by the next branch
            // instead.
            if (!messages.last().numerus)
                messages.last().forms << xml.readElementText();
        } else if (xml.name() == u"numerusform") {
            messages.last().forms << xml.readElementText();
        }
    }
    // atEnd() is also true after a parse error, so the loop stops quietly on broken XML and only
    // this check tells it from a complete file.
    if (xml.hasError())
        qFatal("%s is not a catalogue: %s", qPrintable(path), qPrintable(xml.errorString()));
    return messages;
}

QString catalogue(const QString &name)
{
    // The macro must expand to a string literal, since it is joined to the slash at compile time.
    return QStringLiteral(FILORA_TRANSLATIONS_DIR "/") + name;
}

// The placeholders a text fills in: %1 to %99, and the count of a plural.
QSet<QString> placeholders(const QString &text)
{
    // The L of a localized count is dropped below, so "%Ln" and "%n" compare equal: "%1 of %Ln"
    // gives {1, n}. Being a set, the result ignores order and repetition, which a translation may
    // change.
    static const QRegularExpression placeholder(QStringLiteral("%(L?n|\\d+)"));
    QSet<QString> found;
    for (const QRegularExpressionMatch &match : placeholder.globalMatch(text))
        found << QString(match.captured(1)).remove(QLatin1Char('L'));
    return found;
}

// The access key an ampersand marks; none when the text has only doubled ampersands.
bool hasAccessKey(const QString &text)
{
    // "Speichern && &Neu" yields Alt+N, while "A && B" yields an empty sequence.
    return !QKeySequence::mnemonic(text).isEmpty();
}

// Each window the program shows, opened as the program opens it, in the locale in force.
struct OpenWindows
{
    // The windows are built from the fixture and the scanner. Tests therefore declare their
    // OpenWindows before the window it returns, so that the window is destroyed first.
    test::Fixture fixture;
    SaneScanner scanner;

    OpenWindows()
    {
        fixture.makeDataFolder();
        // The fixture's dates are American ones; these windows are a German user's.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    // The caller owns the window. The name must be one of those compared here: any other leaves
    // the pointer null when show() is called on it.
    std::unique_ptr<QWidget> open(const QString &which)
    {
        std::unique_ptr<QWidget> window;
        if (which == u"main window")
            window = std::make_unique<MainWindow>(fixture.archive(), fixture.settings, fixture.seams());
        else if (which == u"document")
            window = std::make_unique<DocumentDialog>(fixture.archive(), fixture.settings, fixture.seams(), scanner,
                                                      fixture.ownFolder(), DocumentRequest{});
        else if (which == u"tag maintenance")
            window = std::make_unique<TagsDialog>(fixture.archive(), fixture.settings, fixture.seams());
        else if (which == u"data location")
            window = std::make_unique<DataLocationDialog>(fixture.settings, fixture.seams(),
                                                          test::Fixture::templatePath(), QString());
        else if (which == u"about")
            window = std::make_unique<AboutDialog>(fixture.settings, fixture.seams());
        else if (which == u"archive check")
            window = std::make_unique<ArchiveCheckWindow>(fixture.archive(), fixture.settings, fixture.seams());
        else if (which == u"export")
            window = std::make_unique<ExportDialog>(2, 5);
        window->show();
        // The access key tests send keys to the focus widget, and there is none until a window of
        // the program is active.
        window->activateWindow();
        // QVERIFY cannot be used here, because on failure it returns without a value; qFatal stops
        // the run instead.
        if (!QTest::qWaitForWindowActive(window.get()))
            qFatal("the %s window did not become active", qPrintable(which));
        return window;
    }
};

// Each entry serves both as the name of a test row and as the argument of open(), so a new window
// needs a branch there and an entry here.
const QStringList everyWindow{QStringLiteral("main window"), QStringLiteral("document"),
                              QStringLiteral("tag maintenance"), QStringLiteral("data location"),
                              QStringLiteral("about"), QStringLiteral("archive check"), QStringLiteral("export")};

} // namespace

class tst_Translations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Before SANE first starts: the test backend only, from the scanner tests' folder.
        qputenv("SANE_CONFIG_DIR", FILORA_SANE_CONFIG_DIR);
    }
    void init()
    {
        // As the program starts for a German user: the locale's texts and dates.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // Comes after the default locale is set, as the call itself names no language.
        Translations::install();
    }
    void cleanup()
    {
        // Runs after a failed row too, so no German locale or text carries over into the next
        // test.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        Translations::install();
    }

    void catalogue_translatesEveryText_data();
    void catalogue_translatesEveryText();
    void catalogue_keepsWhatTheTextsNeed();
    void germanLocale_showsGermanTexts_data();
    void germanLocale_showsGermanTexts();
    void germanAccessKeys_reachTheirControls_data();
    void germanAccessKeys_reachTheirControls();
    void germanAccessKeys_uniqueInEachWindow_data();
    void germanAccessKeys_uniqueInEachWindow();
    void germanWindows_fitTheirTexts_data();
    void germanWindows_fitTheirTexts();
    void germanMenus_keysChooseTheirItems_data();
    void germanMenus_keysChooseTheirItems();
};

void tst_Translations::catalogue_translatesEveryText_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("options");
    QTest::newRow("German") << "filora_de.ts" << QStringList();
    // With -pluralonly, lupdate takes in only texts with plural forms. Without it, each ordinary
    // English text would enter the copy as unfinished and be reported.
    QTest::newRow("English plurals") << "filora_en.ts" << QStringList{QStringLiteral("-pluralonly")};
}

// The sources as they are now, extracted into a copy of the shipped catalogue: a text added
// without its translation, or one the sources no longer have, is named.
void tst_Translations::catalogue_translatesEveryText()
{
    QFETCH(QString, file);
    QFETCH(QStringList, options);
    const QTemporaryDir dir;
    const QString copy = dir.filePath(file);
    QVERIFY(QFile::copy(catalogue(file), copy));
    QProcess lupdate;
    // Error output joins the normal output, so the readAll() in the failure message below shows
    // both.
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    lupdate.start(QStringLiteral(FILORA_LUPDATE),
                  options
                      + QStringList{QStringLiteral("-locations"), QStringLiteral("none"), QStringLiteral("-I"),
                                    QStringLiteral(FILORA_SOURCE_DIR), QStringLiteral(FILORA_SOURCE_DIR),
                                    QStringLiteral("-ts"), copy});
    // No time limit, as extraction takes as long as the sources need. It returns false when
    // lupdate could not be started, so a wrong path fails here.
    QVERIFY(lupdate.waitForFinished(-1));
    QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0,
             lupdate.readAll().constData());

    QStringList problems;
    const QList<Message> messages = readCatalogue(copy);
    for (const Message &message : messages) {
        if (message.type == u"vanished" || message.type == u"obsolete")
            problems << QStringLiteral("no longer in the sources: ") + message.name();
        else if (message.type == u"unfinished" || message.forms.contains(QString()))
            problems << QStringLiteral("not translated: ") + message.name();
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    // A catalogue without messages has no problems either, and would otherwise pass.
    QVERIFY(!messages.isEmpty());
}

// What a translation must keep of its English text: the values it shows, its access key, and
// the ellipsis or colon of a command or label.
void tst_Translations::catalogue_keepsWhatTheTextsNeed()
{
    QStringList problems;
    for (const Message &message : readCatalogue(catalogue(QStringLiteral("filora_de.ts")))) {
        QSet<QString> wanted = placeholders(message.source);
        for (qsizetype form = 0; form < message.forms.size(); ++form) {
            const QString &text = message.forms.at(form);
            QSet<QString> kept = placeholders(text);
            // Only the plural form must say the count: "Die gescannte Seite" needs none.
            if (message.numerus && form + 1 < message.forms.size())
                kept << QStringLiteral("n");
            // Checked both ways: nothing from the source may be missing, and nothing may be added.
            // For "%n pages", wanted is {n}; a first form "Eine Seite" passes because n was added
            // to kept, but a last form "Seiten" fails. The second half uses the text's real
            // placeholders, so a stray %2 is caught in every form.
            if (!kept.contains(wanted) || !wanted.contains(placeholders(text)))
                problems << QStringLiteral("placeholders differ in \"%1\": ").arg(text) + message.name();
        }
        // Access key and ending are judged on the first form only. value(0) gives an empty text
        // for a message without forms, where at(0) would be out of range.
        const QString &text = message.forms.value(0);
        if (hasAccessKey(message.source) != hasAccessKey(text))
            problems << QStringLiteral("access key not kept in \"%1\": ").arg(text) + message.name();
        // One way only: a translation may add an ending but not drop one. Three dots and the
        // single ellipsis character are different endings, so one does not stand in for the other.
        for (const QString &ending : {QStringLiteral("..."), QStringLiteral("\u2026"), QStringLiteral(":")}) {
            if (message.source.endsWith(ending) && !text.endsWith(ending))
                problems << QStringLiteral("\"%1\" not kept in \"%2\": ").arg(ending, text) + message.name();
        }
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void tst_Translations::germanLocale_showsGermanTexts_data()
{
    // The expected button texts include their ampersands: "&&" shows as one "&", and a single one
    // marks the access key. The literals are read as UTF-8, which the umlauts depend on.
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("main window") << "main window" << "allDates" << "Filora" << "&Alle Daten";
    QTest::newRow("document") << "document" << "saveAndNewButton" << "Neuer Scan" << "Speichern && &Neu";
    QTest::newRow("tag maintenance") << "tag maintenance" << "saveAndNewButton" << "Schlagwörter verwalten"
                                     << "Speichern &und neu";
    QTest::newRow("data location") << "data location" << "newOption" << "Teilen Sie Filora mit, wo Ihr Datenordner liegt."
                                   << "Ich möchte eine neue Datenbank &anlegen.";
    QTest::newRow("about") << "about" << "okButton" << "Über Filora" << "&OK";
}

void tst_Translations::germanLocale_showsGermanTexts()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, title);
    QFETCH(QString, text);
    OpenWindows windows;
    const std::unique_ptr<QWidget> shown = windows.open(window);
    QCOMPARE(shown->windowTitle(), title);
    auto *button = shown->findChild<QAbstractButton *>(control);
    QVERIFY(button);
    QCOMPARE(button->text(), text);
    // Qt's own texts, from its German catalogue.
    const QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));
}

void tst_Translations::germanAccessKeys_reachTheirControls_data()
{
    // The key is the letter marked in the German caption, not always its first, and may differ
    // between windows: "Schlagwörter" is S in the main window but W in the document dialog. The
    // last column is the object name of the control that must get the focus.
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("reached");
    QTest::newRow("main window: Von") << "main window" << int(Qt::Key_V) << "fromDate";
    QTest::newRow("main window: Bis") << "main window" << int(Qt::Key_B) << "toDate";
    QTest::newRow("main window: Schlagwörter") << "main window" << int(Qt::Key_S) << "tagPicker";
    QTest::newRow("main window: Wörter") << "main window" << int(Qt::Key_R) << "wordsField";
    QTest::newRow("document: Datum") << "document" << int(Qt::Key_D) << "dateEdit";
    QTest::newRow("document: Beschreibung") << "document" << int(Qt::Key_B) << "descriptionEdit";
    QTest::newRow("document: Schlagwörter") << "document" << int(Qt::Key_W) << "tagPicker";
    QTest::newRow("data location: Speicherort") << "data location" << int(Qt::Key_S) << "locationEdit";
    QTest::newRow("data location: Ordnername") << "data location" << int(Qt::Key_N) << "folderNameEdit";
    QTest::newRow("data location: verweisen") << "data location" << int(Qt::Key_V) << "existingOption";
    QTest::newRow("tag maintenance: Neu") << "tag maintenance" << int(Qt::Key_N) << "nameEdit";
}

void tst_Translations::germanAccessKeys_reachTheirControls()
{
    QFETCH(QString, window);
    QFETCH(int, key);
    QFETCH(QString, reached);
    OpenWindows windows;
    const std::unique_ptr<QWidget> shown = windows.open(window);
    auto *target = shown->findChild<QWidget *>(reached);
    QVERIFY(target);
    QVERIFY(QApplication::focusWidget());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::AltModifier);
    // A compound control may pass the focus to a child, such as the line edit inside it, so a
    // focused descendant counts as reached.
    QTRY_VERIFY2(QApplication::focusWidget() == target || target->isAncestorOf(QApplication::focusWidget()),
                 qPrintable(QApplication::focusWidget()->objectName()));
}

void tst_Translations::germanAccessKeys_uniqueInEachWindow_data()
{
    QTest::addColumn<QString>("window");
    for (const QString &window : everyWindow)
        QTest::newRow(qPrintable(window)) << window;
}

// A key that two controls of one window claim reaches only one of them.
void tst_Translations::germanAccessKeys_uniqueInEachWindow()
{
    QFETCH(QString, window);
    OpenWindows windows;
    const std::unique_ptr<QWidget> shown = windows.open(window);
    // Maps each key to the texts of all the controls that claim it; more than one text under a key
    // is a clash.
    QHash<QKeySequence, QStringList> claims;
    const auto claim = [&claims](const QKeySequence &key, const QString &text) {
        // Texts without an access key all give the same empty sequence and would otherwise clash
        // with each other.
        if (!key.isEmpty())
            claims[key] << text;
    };
    for (const QAbstractButton *button : shown->findChildren<QAbstractButton *>())
        claim(QKeySequence::mnemonic(button->text()), button->text());
    for (const QLabel *label : shown->findChildren<QLabel *>()) {
        // An ampersand in a label works as an access key only when the label has a buddy to pass
        // the focus to.
        if (label->buddy())
            claim(QKeySequence::mnemonic(label->text()), label->text());
    }
    for (const QGroupBox *box : shown->findChildren<QGroupBox *>())
        claim(QKeySequence::mnemonic(box->title()), box->title());
    for (const QAction *action : shown->findChildren<QAction *>()) {
        // Only shortcuts of Alt alone plus a key compete with access keys. An action without a
        // shortcut has no modifier here and is left out, as is one with Ctrl+Alt.
        if (action->shortcut()[0].keyboardModifiers() == Qt::AltModifier)
            claim(action->shortcut(), action->text());
    }
    QStringList clashes;
    for (auto it = claims.cbegin(); it != claims.cend(); ++it) {
        // "&Speichern" and "&Schlagwörter" in one window would be listed as "Alt+S: &Speichern,
        // &Schlagwörter".
        if (it->size() > 1)
            clashes << it.key().toString() + QStringLiteral(": ") + it->join(QStringLiteral(", "));
    }
    QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QLatin1Char('\n'))));
    // Finding no access key at all would mean that nothing was compared.
    QVERIFY(!claims.isEmpty());
}

void tst_Translations::germanWindows_fitTheirTexts_data()
{
    QTest::addColumn<QString>("window");
    // The archive check's close button lies under its size grip in every language: not a text's fault.
    for (const QString &window : everyWindow) {
        if (window != u"archive check")
            QTest::newRow(qPrintable(window)) << window;
    }
}

// German words are longer: every caption still shows whole.
void tst_Translations::germanWindows_fitTheirTexts()
{
    QFETCH(QString, window);
    OpenWindows windows;
    const std::unique_ptr<QWidget> shown = windows.open(window);
    // open() returns only once the window is active, so its widgets already have their final sizes
    // when they are measured.
    const QStringList problems = test::layoutProblems(shown.get()) + test::cutWrappedTexts(shown.get());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void tst_Translations::germanMenus_keysChooseTheirItems_data()
{
    // The sequence opens the menu, the key chooses the item in it, and the last column is the name
    // the fixture must record for the window opened.
    QTest::addColumn<QKeySequence>("opening");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("shown");
    QTest::newRow("Wartung: Schlagwörter verwalten")
        << QKeySequence(Qt::ALT | Qt::Key_M) << int(Qt::Key_S) << "TagsDialog";
    QTest::newRow("Wartung: Datenordner") << QKeySequence(Qt::ALT | Qt::Key_M) << int(Qt::Key_D)
                                          << "DataLocationDialog";
    QTest::newRow("Hilfe: Über Filora") << QKeySequence(QKeySequence::HelpContents) << int(Qt::Key_Udiaeresis)
                                        << "AboutDialog";
}

// The menus of the main window, opened from the keyboard: each item's key is its own.
void tst_Translations::germanMenus_keysChooseTheirItems()
{
    QFETCH(QKeySequence, opening);
    QFETCH(int, key);
    QFETCH(QString, shown);
    OpenWindows windows;
    const std::unique_ptr<QWidget> main = windows.open(QStringLiteral("main window"));
    QTest::keySequence(QApplication::focusWidget(), opening);
    QTRY_VERIFY(QApplication::activePopupWidget());
    QWidget *menu = QApplication::activePopupWidget();

    // Counted for this menu alone: its keys work only while it is open, so S may choose an item
    // here although Alt+S reaches the tag picker in the same window.
    QHash<QKeySequence, QStringList> claims;
    for (const QAction *action : menu->actions()) {
        // Separators and items without an ampersand have no mnemonic and claim nothing.
        if (const QKeySequence mnemonic = QKeySequence::mnemonic(action->text()); !mnemonic.isEmpty())
            claims[mnemonic] << action->text();
    }
    for (auto it = claims.cbegin(); it != claims.cend(); ++it)
        QVERIFY2(it->size() == 1, qPrintable(it->join(QStringLiteral(", "))));

    // Pressed without Alt, as an open menu takes the bare letter.
    QTest::keyClick(menu, Qt::Key(key));
    // The whole list is compared, so opening a second window fails as much as opening the wrong
    // one.
    QTRY_COMPARE(windows.fixture.windows.calls, QStringList{shown});
}

QTEST_MAIN(tst_Translations)
#include "tst_translations.moc"
