/*
 * Exercises the dialog that enters, edits and saves scanned documents, and checks the outcome in
 * its controls and state(), in the database rows and in the PDFs on disk. A fake scanner stands in
 * for the hardware, and the fixture records the messages, error reports and opened files the
 * dialog produces. init() builds a new fixture, resets the scanner and pins the clock, because
 * default dates and PDF names follow from the time; cleanup() discards the fixture again. A test
 * that edits a document sets program().scan_to_edit before it constructs the dialog, then waits
 * until the dialog's timer has loaded the document.
 */
#include "core/Clock.h"
#include "core/DateNumber.h"
#include "core/StagedFile.h"
#include "scanner/Scanner.h"
#include "store/Database.h"
#include "store/Recordset.h"
#include "store/Utilities.h"
#include "support/Fixture.h"
#include "ui/common/PopupMenu.h"
#include "ui/common/Program.h"
#include "ui/common/Twips.h"
#include "ui/document/ScanSettingsDialog.h"
#include "ui/scan/frmScanNew.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>
#include <optional>
#include <unistd.h>

using namespace filora;

namespace {

// A scanner whose pages are a small real file, with the faults SANE cannot be told to make.
// It answers every request at once; `discoveryPending` holds the list back until deliver().
class FakeScanner : public Scanner
{
public:
    // Names that the next deliver() turns into devices. A change here stays invisible to devices()
    // until then.
    QStringList sources;
    // Chooses the answer of openDevice(): deviceOpened when true, deviceUnavailable when false.
    bool usable;
    // Page count of the next scan. With 0 the scan still ends in scanFinished, not in scanFailed.
    int pages;
    // When set, startScan() fails with this text and the acquisition is not counted.
    std::optional<QString> acquireError;
    // When set, writePdf() hands back this text and leaves the disk untouched.
    std::optional<QString> writeError;
    // Counts the scans that finished. The number goes into the PDF text, so two scans in a row
    // differ in their bytes.
    int acquisitions;
    // Counts discover() calls, including those whose answer is held back, so a test can tell
    // whether a dialog asked again.
    int discoveries;
    bool discoveryPending;

    // The members have no initialisers of their own; reset() gives them their first values. A new
    // member needs a line there, or it starts out indeterminate.
    FakeScanner() { reset(); }
    // Back to one working flatbed with a single page and nothing discovered yet. It emits no
    // signal, so a dialog still alive would not hear of the change.
    void reset()
    {
        sources = QStringList{QStringLiteral("Flatbed")};
        usable = true;
        pages = 1;
        acquireError.reset();
        writeError.reset();
        acquisitions = 0;
        discoveries = 0;
        discoveryPending = false;
        discovered = false;
        listed.clear();
        // -1 means that no listed source has been opened.
        selected = -1;
        acquired = 0;
    }
    // The sources as the discovery under way finds them.
    void deliver()
    {
        // Cleared here, so that later discover() calls are answered at once unless a test holds
        // them back again.
        discoveryPending = false;
        // Set even when there are no sources: a finished search with an empty list differs from no
        // search at all.
        discovered = true;
        listed.clear();
        // as_const keeps the range loop from detaching the implicitly shared list.
        for (const QString &source : std::as_const(sources))
            listed << ScannerDevice{QStringLiteral("fake:") + source, source};
        // Emitted last, so that a slot calling devices() or hasDiscovered() already sees the new
        // state.
        emit devicesFound(listed);
    }

    // The request is counted before the hold is looked at. Without a hold, devicesFound is emitted
    // before this call returns.
    void discover() override
    {
        ++discoveries;
        if (!discoveryPending)
            deliver();
    }
    bool hasDiscovered() const override { return discovered; }
    QList<ScannerDevice> devices() const override { return listed; }
    // Remembers the index of the named source for writePdf(), then reports the outcome within the
    // call. A name that is not listed leaves -1 but is still reported as opened while `usable`
    // holds.
    void openDevice(const QString &name) override
    {
        selected = -1;
        for (qsizetype k = 0; k < listed.size(); ++k)
            if (listed.at(k).name == name)
                selected = static_cast<int>(k);
        if (usable)
            emit deviceOpened(name, ScanOffer());
        else
            emit deviceUnavailable(name, QStringLiteral("Scanner is busy."));
    }
    // Ignores the settings and completes within the call, so callers need no event loop between
    // starting a scan and looking at its result.
    void startScan(const ScanSettings &) override
    {
        // Reset ahead of the error check, so that pageCount() gives 0 after a failed scan and not
        // the count of the one before.
        acquired = 0;
        if (acquireError) {
            emit scanFailed(*acquireError);
            return;
        }
        ++acquisitions;
        // Stored before the signal, since a receiver may ask for pageCount() or call writePdf()
        // while handling it.
        acquired = pages;
        emit scanFinished(acquired);
    }
    void cancelScan() override {}
    int pageCount() const override { return acquired; }
    // Writes a few lines that name the scan, its source and its page count, which lets tests
    // recognise a PDF by its contents.
    bool writePdf(const QString &path, QString *error) override
    {
        // `error` is dereferenced here without a check, so a caller has to pass a valid pointer
        // when a write error is set.
        if (writeError) {
            *error = *writeError;
            return false;
        }
        // QString::arg() replaces the numbered places and does not treat a doubled percent sign as
        // an escape, so both signs stay. The first scan from the first source with three pages
        // reads "%% scan 1 of source 0, 3 pages".
        const QByteArray pdf = QStringLiteral("%PDF-1.4\n%% scan %1 of source %2, %3 pages\n%%EOF\n")
                                   .arg(acquisitions)
                                   .arg(selected)
                                   .arg(acquired)
                                   .toUtf8();
        // write() returns -1 on an error and a smaller count on a short write; comparing with the
        // full size turns both into a failure.
        return writeFileSafely(
            path, [&pdf](QIODevice &device, QString *) { return device.write(pdf) == pdf.size(); }, error);
    }

private:
    // Tells "not searched yet" from "searched and found nothing", which an empty `listed` alone
    // cannot.
    bool discovered;
    // The position in this list is the source number that ends up in the PDF text.
    QList<ScannerDevice> listed;
    int selected;
    // Pages of the latest scan, as opposed to `pages`, which is what the next one will deliver.
    int acquired;
};

// Gives an empty array for a file that is missing or cannot be opened, a folder included. Two
// absent files therefore compare equal, so tests that depend on real contents check separately
// that there are some.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces an existing file. QVERIFY returns from this helper alone: the test is marked as failed
// but carries on after the call. The bytes are flushed when `file` goes out of scope.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Finds a control at any depth by object name and type. A wrong T counts as missing just like a
// wrong name, and qFatal() then ends the whole program, so callers use the result without a null
// check.
template <class T>
T *control(const QWidget &window, const char *name)
{
    T *found = window.findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// The tag texts in row order, from column 1; column 0 carries the remove icon and column 2 the
// tag's number. A row needs an item in column 1, as the result of item() is dereferenced directly.
QStringList listedTags(const frmScanNew &w)
{
    const auto *grid = control<QTableWidget>(w, "fg1");
    QStringList tags;
    for (int row = 0; row < grid->rowCount(); ++row)
        tags << grid->item(row, 1)->text();
    return tags;
}

// Asks the window for its own focus widget, which is known even when the window is not the active
// one. A focus held by a child counts as well, such as the line edit inside an editable combo box.
bool focusIn(const QWidget &window, const char *name)
{
    const QWidget *wanted = control<QWidget>(window, name);
    const QWidget *focus = window.focusWidget();
    return focus && (focus == wanted || wanted->isAncestorOf(focus));
}

// Ways of closing the dialog, as the user has them.
enum class Closing { CancelButton, Escape, CloseBox };

} // namespace

// Needed for Closing to serve as a test data column. It specialises a Qt template, so it has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Closing)

class ScanDialogTest : public QObject
{
    Q_OBJECT

private:
    // Holds the fixture of the running test; null between cleanup() and the next init().
    std::unique_ptr<test::Fixture> f;
    // One object serves the whole run, because Qt Test calls the slots on a single instance.
    // init() resets it, and the dialogs that point to it are locals of the tests, so it outlives
    // them.
    FakeScanner fake;
    QString data;

    Database &db() { return program().database(); }
    // The place where a scan waits until the document is saved. Saving and cancelling both remove
    // it.
    QString workPdf() const { return program().app_data_folder + QStringLiteral("/current_scan.pdf"); }
    // `location` is the month and year of the document's date: 15 March 2010 is kept under "0310",
    // 20 April 2010 would be "0410".
    QString month(const QString &location) const { return data + QStringLiteral("/scanned_files/") + location; }

    // The qualification is required: the test slot addTag() of this class would otherwise hide the
    // free function.
    qint32 newTag(const QString &description) { return filora::addTag(db(), description); }

    // A stored document with its rows and its PDF, as an earlier save left it.
    qint32 storeDocument(const QString &description, const QDate &date, const QList<qint32> &tags,
                         const QString &location = QStringLiteral("0310"), QString fname = {})
    {
        const qint32 link = getNewLink(db());
        // Tests for null, not for empty: the default argument is a null string, whereas a name
        // passed in is kept even if it is "". Document 5 would get "031510120000_5.pdf".
        if (fname.isNull())
            fname = QStringLiteral("031510120000_%1.pdf").arg(link);
        db().execute(sql::insertScan, {link, description, dateNumber(date), fname, location});
        for (const qint32 tag : tags)
            db().execute(sql::insertTagged, {link, tag});
        // mkpath() also succeeds when the folder exists already, so several documents can share a
        // month.
        if (QDir().mkpath(month(location)))
            writeFile(month(location) + QLatin1Char('/') + fname, "%PDF-1.4\n% the stored scan\n%%EOF\n");
        return link;
    }

    // The first column of the first row, or -1 when the query returns no row. A count query gives
    // 0 for nothing found, so -1 there cannot be mistaken for a count.
    qint64 number(const QString &query, const QVariantList &values = {})
    {
        QSqlQuery q = db().prepare(query, values);
        return q.next() ? q.value(0).toLongLong() : -1;
    }

    // Sorted by tag number, so expected lists have to be in ascending order, whatever the order in
    // which the tags were entered. A link stored twice would show up twice.
    QList<qint32> taggedOf(qint32 scan)
    {
        QList<qint32> tags;
        QSqlQuery q = db().prepare(QStringLiteral("SELECT tag FROM tagged WHERE scan = ? ORDER BY tag"), {scan});
        while (q.next())
            tags << q.value(0).toInt();
        return tags;
    }

    // Reads the counter without advancing it. Tags and documents draw from the same counter, so a
    // tag created after this call takes the number and pushes the next document one further.
    qint32 nextLink() { return static_cast<qint32>(number(QStringLiteral("SELECT newlink FROM comp"))); }

    // Runs a complete scan from the first source. The devices must be known by then, or the menu
    // has no source at item 3. The fake answers within the calls, so on return the working PDF is
    // written or the failure has been shown.
    static void scan(frmScanNew &w)
    {
        // Queued before the menu item is chosen, because choosing a source leads to the settings
        // dialog, which would otherwise wait for a user.
        ScanSettingsDialog::setNextAnswer(ScanSettings());
        w.cmdScan_Click();
        // The click has opened the popup. The choice below bypasses it by calling the handler
        // directly, so it is closed by hand.
        control<PopupMenu>(w, "Dmnu")->hide();
        // Items count from 1: the heading is 1, the separator 2, the first source 3.
        w.Dmnu_ItemClick(3); // mnuScan0
    }

    // Calls the Add handler directly, without key events. A text that matches no tag creates one
    // in the database at once and uses up a number.
    static void typeTag(frmScanNew &w, const QString &text)
    {
        control<QComboBox>(w, "cmbTags")->setEditText(text);
        w.cmdAdd_Click();
    }

    // A dialog for editing `link`, shown, once its timer has loaded the document.
    static bool loadEditor(frmScanNew &w)
    {
        // The timer stops once the document has been loaded, so its idle state is the signal. For
        // a new document it was not started, and the wait ends at once. The result is false when
        // the timer is still running at the time limit.
        w.show();
        return QTest::qWaitFor([&] { return !control<QTimer>(w, "Timer1")->isActive(); });
    }

    // A new document ready to be saved: dated 15 March 2010, tagged, scanned.
    void prepareNew(frmScanNew &w, const QString &description, const QStringList &tags)
    {
        // The document's date differs from the pinned clock on purpose of the checks: the folder
        // follows from this date ("0310"), the file name from the clock ("040210090507").
        control<QDateEdit>(w, "dt")->setDate(QDate(2010, 3, 15));
        control<QLineEdit>(w, "txtDescription")->setText(description);
        for (const QString &tag : tags)
            typeTag(w, tag);
        // Comes after the tags; by now any new tag has drawn its number, so nextLink() gives the
        // number the document will get.
        scan(w);
    }

private slots:
    // The fixture has to exist before the rest, since the data folder is made through it.
    void init()
    {
        f = std::make_unique<test::Fixture>();
        data = f->makeDataFolder();
        // The month folders are left out, so saving a new document has to create them.
        QVERIFY(QDir(data).mkdir(QStringLiteral("scanned_files")));
        fake.reset();
        // 2 April 2010, 09:05:07 turns into the prefix "040210090507" of new PDF names: month,
        // day, year, hour, minute, second.
        clock::setFixed(QDateTime(QDate(2010, 4, 2), QTime(9, 5, 7)));
    }

    void cleanup()
    {
        // An answer that was queued but not used would otherwise be taken by a later test.
        ScanSettingsDialog::clearNextAnswer();
        clock::setFixed(QDateTime());
        f.reset();
    }

    // A new dialog starts from nothing, even when the last run left a working PDF behind.
    void opensClearedForNewDocument()
    {
        // Written before the dialog exists, because it is the constructor that has to remove it.
        writeFile(workPdf(), "left over from an earlier run");
        // Entered in reverse alphabetical order, so the order Bills, Taxes in the picker proves
        // sorting and not just insertion order.
        newTag(QStringLiteral("Taxes"));
        newTag(QStringLiteral("Bills"));
        frmScanNew w(&fake);
        QVERIFY(!QFile::exists(workPdf()));
        QCOMPARE(w.objectName(), QStringLiteral("frmScanNew"));
        QCOMPARE(w.windowTitle(), QStringLiteral("New Scan"));
        // A twip is 1/1440 inch. At 96 dots per inch there are 15 to a pixel, which makes 508 by
        // 410 pixels.
        QCOMPARE(w.size(), QSize(twips::toPixels(7620), twips::toPixels(6150)));
        // Equal limits mean that the user cannot resize the dialog.
        QCOMPARE(w.minimumSize(), w.maximumSize());
        QVERIFY(!(w.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(control<QDateEdit>(w, "dt")->date(), QDate(2010, 4, 2));
        QCOMPARE(control<QDateEdit>(w, "dt")->displayFormat(), QStringLiteral("MM/dd/yyyy"));
        QVERIFY(control<QLineEdit>(w, "txtDescription")->text().isEmpty());
        QVERIFY(listedTags(w).isEmpty());
        QCOMPARE(control<QLabel>(w, "lblScan")->text(), QStringLiteral("Scan"));
        QVERIFY(!control<QToolButton>(w, "cmdView")->isEnabled());
        QVERIFY(control<QToolButton>(w, "cmdScan")->isEnabled());
        QCOMPARE(control<QToolButton>(w, "cmdScan")->toolTip(), QStringLiteral("Scan"));
        QCOMPARE(control<QToolButton>(w, "cmdView")->toolTip(), QStringLiteral("View PDF File"));
        QCOMPARE(control<QPushButton>(w, "cmdSave")->text(), QStringLiteral("&Save"));
        // A doubled ampersand shows as one character; the single one marks N as the access key.
        QCOMPARE(control<QPushButton>(w, "cmdSave2")->text(), QStringLiteral("Save && &New"));
        QCOMPARE(control<QPushButton>(w, "cmdCancel")->text(), QStringLiteral("&Cancel"));
        QCOMPARE(control<QPushButton>(w, "cmdHelp")->text(), QStringLiteral("Help"));
        auto *picker = control<QComboBox>(w, "cmbTags");
        QCOMPARE(picker->count(), 2);
        QCOMPARE(picker->itemText(0), QStringLiteral("Bills"));
        QCOMPARE(picker->itemText(1), QStringLiteral("Taxes"));
        // The picker offers its tags but preselects none, so a careless Add cannot pick the first
        // one.
        QVERIFY(picker->currentText().isEmpty());
        QCOMPARE(picker->lineEdit()->placeholderText(), QStringLiteral("Enter or Select"));
        // With no document to edit there is nothing to load, so the timer stays off.
        QVERIFY(!control<QTimer>(w, "Timer1")->isActive());
        // 0 stands for a document that is not stored yet.
        QCOMPARE(w.state().doc_link, 0);
        QCOMPARE(w.state().work_pdf, workPdf());
    }

    void accessKeysReachTheFields_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("field");
        QTest::newRow("Alt+D, the date") << int(Qt::Key_D) << "dt";
        QTest::newRow("Alt+E, the description") << int(Qt::Key_E) << "txtDescription";
        QTest::newRow("Alt+T, the tags") << int(Qt::Key_T) << "cmbTags";
    }

    // Presses Alt with the letter and expects the focus in the field whose label carries that
    // access key.
    void accessKeysReachTheFields()
    {
        QFETCH(int, key);
        QFETCH(QString, field);
        frmScanNew w(&fake);
        w.show();
        // Shortcuts are matched against the active window, so the key press has to wait for the
        // activation.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Moves the focus to a control that is none of the expected ones, so the test cannot pass
        // by where the focus happened to be.
        control<QWidget>(w, "cmdSave")->setFocus();

        QTest::keyClick(&w, static_cast<Qt::Key>(key), Qt::AltModifier);

        // Retried for a while, as the focus may move when events are processed after the key
        // press.
        QTRY_VERIFY(focusIn(w, qPrintable(field)));
    }

    void scanButtonNeedsASource_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<int>("sources");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("no scanner") << false << 0 << false;
        QTest::newRow("no source") << true << 0 << false;
        QTest::newRow("two sources") << true << 2 << true;
    }

    // Without an installed scanner the dialog is given a null pointer, which it has to accept.
    void scanButtonNeedsASource()
    {
        QFETCH(bool, installed);
        QFETCH(int, sources);
        QFETCH(bool, enabled);
        // Removes the flatbed that reset() put in, so that the row alone decides the number of
        // sources.
        fake.sources.clear();
        for (int k = 0; k < sources; ++k)
            fake.sources << QStringLiteral("Source %1").arg(k);
        frmScanNew w(installed ? &fake : nullptr);
        QCOMPARE(control<QToolButton>(w, "cmdScan")->isEnabled(), enabled);
    }

    // Follows a click made before the devices are known: it is remembered, and the arriving list
    // opens the menu. This relies on deliver() being called by hand while discoveryPending holds
    // the answer back.
    void scanButtonWhileDiscovering()
    {
        fake.discoveryPending = true;
        frmScanNew w(&fake);
        // The dialog asked for the devices and stays usable while they are looked for.
        QCOMPARE(fake.discoveries, 1);
        auto *button = control<QToolButton>(w, "cmdScan");
        QVERIFY(button->isEnabled());
        QCOMPARE(button->toolTip(), QStringLiteral("Scan"));
        auto *menu = control<PopupMenu>(w, "Dmnu");
        w.cmdScan_Click();
        QVERIFY(!menu->isVisible());

        // A click meanwhile shows the menu as soon as the devices are known.
        fake.deliver();
        QVERIFY(menu->isVisible());
        // Item 3 is the first source, after the heading and the separator.
        QCOMPARE(menu->item(3)->text(), QStringLiteral("Flatbed"));
        menu->hide();
        QVERIFY(button->isEnabled());

        // A dialog opened later takes the devices found.
        frmScanNew again(&fake);
        // Still 1: a finished search that found something is reused through devices() and not
        // repeated.
        QCOMPARE(fake.discoveries, 1);
        QVERIFY(control<QToolButton>(again, "cmdScan")->isEnabled());
    }

    // Here the remembered click meets an empty list. No menu opens; the button is disabled and
    // says why in its text, tool tip and accessible name.
    void noScannerFound()
    {
        fake.sources.clear();
        fake.discoveryPending = true;
        frmScanNew w(&fake);
        w.cmdScan_Click();
        fake.deliver();

        auto *button = control<QToolButton>(w, "cmdScan");
        QVERIFY(!button->isEnabled());
        QCOMPARE(button->text(), QStringLiteral("No scanner found"));
        QCOMPARE(button->toolTip(), QStringLiteral("No scanner found"));
        QCOMPARE(button->accessibleName(), QStringLiteral("No scanner found"));
        QVERIFY(!control<PopupMenu>(w, "Dmnu")->isVisible());

        // The next dialog looks again, and a scanner plugged in since is found.
        fake.sources = {QStringLiteral("Flatbed")};
        fake.discoveryPending = false;
        frmScanNew again(&fake);
        // Unlike a list with devices, an empty one is not reused: the second dialog starts another
        // search.
        QCOMPARE(fake.discoveries, 2);
        QVERIFY(control<QToolButton>(again, "cmdScan")->isEnabled());
        QCOMPARE(control<QToolButton>(again, "cmdScan")->accessibleName(), QStringLiteral("Scan"));
        // The first dialog hears of it too.
        QVERIFY(button->isEnabled());
        // Both dialogs listen to the same scanner, so the devicesFound caused by the second one
        // also reaches the first.
        QCOMPARE(button->toolTip(), QStringLiteral("Scan"));
    }

    // Loading happens in two steps: the constructor only starts the timer and leaves the fields
    // empty, and the timer then fills them once events are processed.
    void loadsStoredDocumentAfterTheTimer()
    {
        const qint32 bills = newTag(QStringLiteral("Bills"));
        const qint32 taxes = newTag(QStringLiteral("Taxes"));
        const qint32 gone = newTag(QStringLiteral("Gone"));
        const qint32 link = storeDocument(QStringLiteral("O'Brien's invoice"), QDate(2010, 3, 15), {taxes, gone, bills});
        // Touches the tags table alone, after the document was stored with this tag. The dialog
        // then has to list the two tags that can still be named.
        db().execute(QStringLiteral("DELETE FROM tags WHERE link = ?"), {gone});
        // Set before the dialog is constructed, because the constructor decides there whether to
        // start the timer.
        program().scan_to_edit = link;
        frmScanNew w(&fake);
        QVERIFY(control<QTimer>(w, "Timer1")->isActive());
        QVERIFY(control<QLineEdit>(w, "txtDescription")->text().isEmpty());
        w.show();
        // Runs the event loop until the timer has fired; a plain comparison would look too early.
        QTRY_COMPARE(w.state().doc_link, link);
        QVERIFY(!control<QTimer>(w, "Timer1")->isActive());
        auto *description = control<QLineEdit>(w, "txtDescription");
        QCOMPARE(description->text(), QStringLiteral("O'Brien's invoice"));
        // The whole description is selected, so typing replaces it.
        QCOMPARE(description->selectedText(), description->text());
        QVERIFY(focusIn(w, "txtDescription"));
        QCOMPARE(control<QDateEdit>(w, "dt")->date(), QDate(2010, 3, 15));
        QStringList listed = listedTags(w);
        listed.sort(); // in the order the database returns them
        QCOMPARE(listed, (QStringList{QStringLiteral("Bills"), QStringLiteral("Taxes")}));
        // The current cell is the text of the first tag, not column 0, where a click would remove
        // it.
        QCOMPARE(control<QTableWidget>(w, "fg1")->currentRow(), 0);
        QCOMPARE(control<QTableWidget>(w, "fg1")->currentColumn(), 1);
        QCOMPARE(w.state().doc_fname, QStringLiteral("031510120000_%1.pdf").arg(link));
        QCOMPARE(w.state().doc_location, QStringLiteral("0310"));
        QCOMPARE(control<QLabel>(w, "lblScan")->text(), QStringLiteral("Re-Scan"));
        QVERIFY(control<QToolButton>(w, "cmdView")->isEnabled());
        QVERIFY(f->messages.shown.isEmpty());
    }

    // A number without a stored document is not an error: after the timer the dialog behaves as
    // for a new one, with neither a message nor a report.
    void unknownDocumentOpensAsNew()
    {
        program().scan_to_edit = 9999;
        frmScanNew w(&fake);
        QVERIFY(loadEditor(w));
        QCOMPARE(w.state().doc_link, 0);
        QVERIFY(control<QLineEdit>(w, "txtDescription")->text().isEmpty());
        QCOMPARE(control<QLabel>(w, "lblScan")->text(), QStringLiteral("Scan"));
        QVERIFY(f->messages.shown.isEmpty());
        QVERIFY(f->sink.reports.isEmpty());
    }

    // The four combinations of editing and scanning. The label and the View button depend on
    // either one being true.
    void scanPanel_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("scanned");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("viewEnabled");
        QTest::newRow("new, no scan") << false << false << "Scan" << false;
        QTest::newRow("new, scanned") << false << true << "Re-Scan" << true;
        QTest::newRow("edit") << true << false << "Re-Scan" << true;
        QTest::newRow("edit, re-scanned") << true << true << "Re-Scan" << true;
    }

    void scanPanel()
    {
        QFETCH(bool, edit);
        QFETCH(bool, scanned);
        QFETCH(QString, label);
        QFETCH(bool, viewEnabled);
        if (edit)
            program().scan_to_edit = storeDocument(QStringLiteral("stored"), QDate(2010, 3, 15), {newTag("Bills")});
        frmScanNew w(&fake);
        // Also right for the rows without a document to edit, where the timer is idle and the wait
        // ends at once.
        QVERIFY(loadEditor(w));
        if (scanned)
            scan(w);
        // Speaks of a scan made in this dialog. A stored PDF enables View but does not count here.
        QCOMPARE(w.state().have_scan, scanned);
        QCOMPARE(control<QLabel>(w, "lblScan")->text(), label);
        QCOMPARE(control<QToolButton>(w, "cmdView")->isEnabled(), viewEnabled);
    }

    // "Bills" is already in the grid when the text is typed. The rows cover refusal, a tag listed
    // already, an existing tag still to be listed, and a tag that has to be created.
    void addTag_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<bool>("created");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QString() << QStringList{"Bills"} << false
                               << "Please or select a valid tag in the drop down list.";
        QTest::newRow("blanks only") << "   " << QStringList{"Bills"} << false
                                     << "Please or select a valid tag in the drop down list.";
        // Matching ignores case: the grid gets no second row, and the existing one becomes the
        // current row.
        QTest::newRow("listed, other case") << "bILLS" << QStringList{"Bills"} << false << QString();
        // Blanks around the text are dropped before matching, so no second "Taxes" is created.
        QTest::newRow("existing, blanks around") << "  Taxes " << QStringList{"Bills", "Taxes"} << false << QString();
        QTest::newRow("existing tag") << "Taxes" << QStringList{"Bills", "Taxes"} << false << QString();
        QTest::newRow("existing, other case") << "taxes" << QStringList{"Bills", "Taxes"} << false << QString();
        QTest::newRow("new tag") << "Medical" << QStringList{"Bills", "Medical"} << true << QString();
        QTest::newRow("new, apostrophe and umlaut")
            << "O'Brien – Ärzte" << QStringList{"Bills", "O'Brien – Ärzte"} << true << QString();
    }

    // Types one text and checks its effect on the grid, the tags table, the messages and the
    // picker together.
    void addTag()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, listed);
        QFETCH(bool, created);
        QFETCH(QString, message);
        newTag(QStringLiteral("Bills"));
        newTag(QStringLiteral("Taxes"));
        frmScanNew w(&fake);
        typeTag(w, QStringLiteral("Bills"));
        // Read just before the text is typed, so a tag created by it must carry exactly this
        // number.
        const qint32 next = nextLink();

        typeTag(w, typed);

        QCOMPARE(listedTags(w), listed);
        QCOMPARE(f->messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        // Two tags exist beforehand; a third may appear only in the rows that create one.
        QCOMPARE(number(QStringLiteral("SELECT count(*) FROM tags")), created ? 3 : 2);
        auto *picker = control<QComboBox>(w, "cmbTags");
        // A refused text stays in the picker to be mended; an added one is cleared.
        QCOMPARE(picker->currentText(), message.isEmpty() ? QString() : typed);
        QVERIFY(focusIn(w, "cmbTags"));
        if (created) {
            // number() gives -1 if the tag is missing, which cannot equal `next`.
            QCOMPARE(number(QStringLiteral("SELECT link FROM tags WHERE Description = ?"), {typed}), next);
            QVERIFY(picker->findText(typed) >= 0);
            // Row 1, because "Bills" holds row 0. Column 2 keeps the number that is saved with the
            // document.
            QCOMPARE(control<QTableWidget>(w, "fg1")->item(1, 2)->text(), QString::number(next));
        }
        if (typed.compare(QLatin1String("bills"), Qt::CaseInsensitive) == 0)
            QCOMPARE(control<QTableWidget>(w, "fg1")->currentRow(), 0);
    }

    // Return in the picker has to add the tag and go no further, although a dialog normally passes
    // that key to its default button.
    void enterInThePickerAddsWithoutSaving()
    {
        newTag(QStringLiteral("Bills"));
        frmScanNew w(&fake);
        w.show();
        // With a description and a tag in place, a Save triggered by mistake would still stop at
        // the missing scan and show a message, which the check below would notice.
        control<QLineEdit>(w, "txtDescription")->setText(QStringLiteral("ready"));
        auto *picker = control<QComboBox>(w, "cmbTags");
        picker->setEditText(QStringLiteral("Bills"));
        QTest::keyClick(picker->lineEdit(), Qt::Key_Return);
        QCOMPARE(listedTags(w), QStringList{QStringLiteral("Bills")});
        QVERIFY(f->messages.shown.isEmpty()); // the default button (Save) was not pressed
        QVERIFY(w.isVisible());
    }

    // A tag is written when it is added, not when the document is saved, so cancelling leaves it
    // in the database without any document.
    void newTagStaysAfterCancel()
    {
        frmScanNew w(&fake);
        w.show();
        typeTag(w, QStringLiteral("Medical"));
        w.cmdCancel_Click();
        QVERIFY(!w.isVisible());
        QCOMPARE(number(QStringLiteral("SELECT count(*) FROM tags WHERE Description = 'Medical'")), 1);
        QCOMPARE(number(QStringLiteral("SELECT count(*) FROM scans")), 0);
    }

    // Removal works by a click on column 0 and by the Delete key; a click on the text in column 1
    // leaves the row alone.
    void removesATagByItsIcon()
    {
        frmScanNew w(&fake);
        w.show();
        typeTag(w, QStringLiteral("Bills"));
        typeTag(w, QStringLiteral("Taxes"));
        auto *grid = control<QTableWidget>(w, "fg1");
        // An item view receives its mouse events on the viewport, and visualItemRect() gives
        // coordinates of that same viewport.
        const auto click = [grid](int row, int column) {
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(row, column)).center());
        };
        click(0, 1);
        QCOMPARE(listedTags(w), (QStringList{QStringLiteral("Bills"), QStringLiteral("Taxes")}));
        click(0, 0);
        QCOMPARE(listedTags(w), QStringList{QStringLiteral("Taxes")});
        QVERIFY(focusIn(w, "cmbTags"));
        // The cell with the text is current here: for the Delete key the column does not matter.
        grid->setCurrentCell(0, 1);
        QTest::keyClick(grid, Qt::Key_Delete);
        QVERIFY(listedTags(w).isEmpty());
    }

    // Choosing what happens to the tags after "Save && New" takes effect without saving a
    // document. The inner scope destroys the first dialog, so the second can know the choice only
    // from the preferences.
    void tagChoiceIsStoredAtOnce()
    {
        {
            frmScanNew w(&fake);
            QVERIFY(!w.state().retain_tags);
            // The same menu object serves several buttons, and an item number means what the last
            // button filled in: item 3 is "keep" here but a source after cmdScan_Click().
            w.cmdDrop_Click();
            auto *menu = control<PopupMenu>(w, "Dmnu");
            QCOMPARE(menu->itemCount(), 4);
            QCOMPARE(menu->item(1)->text(), QStringLiteral("After you click 'Save && New...'"));
            QVERIFY(!menu->item(1)->isEnabled());
            QVERIFY(menu->item(2)->isSeparator());
            QCOMPARE(menu->item(3)->text(), QStringLiteral("Keep the previous tags"));
            QCOMPARE(menu->item(4)->text(), QStringLiteral("Clear all tags"));
            QVERIFY(!menu->item(3)->isChecked());
            QVERIFY(menu->item(4)->isChecked());
            QCOMPARE(program().menu_capacity, 20);
            menu->hide();
            w.Dmnu_ItemClick(3);
            QVERIFY(w.state().retain_tags);
            // Looks into the file and not at the values in memory, to prove that the choice was
            // written at once.
            QVERIFY(f->preferencesFileText().contains(QStringLiteral("<retaintags>1</retaintags>")));
        }
        frmScanNew again(&fake);
        QVERIFY(again.state().retain_tags);
        again.cmdDrop_Click();
        QVERIFY(control<PopupMenu>(again, "Dmnu")->item(3)->isChecked());
        control<PopupMenu>(again, "Dmnu")->hide();
        again.Dmnu_ItemClick(4);
        QVERIFY(!again.state().retain_tags);
        QVERIFY(f->preferencesFileText().contains(QStringLiteral("<retaintags>0</retaintags>")));
    }

    // The text is read as a number and must equal one: "1.0" counts, "2" does not. The null string
    // of the last row means that the element is left out altogether.
    void retainTagsPreference_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("retain");
        QTest::newRow("1") << "1" << true;
        QTest::newRow("1.0") << "1.0" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("2") << "2" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("text") << "yes" << false;
        QTest::newRow("missing") << QString() << false;
    }

    void retainTagsPreference()
    {
        QFETCH(QString, stored);
        QFETCH(bool, retain);
        // Null and empty are different cases: "" is stored as an empty element, null stores
        // nothing.
        if (!stored.isNull())
            program().prefs.root().setChildText(QStringLiteral("retaintags"), stored);
        frmScanNew w(&fake);
        QCOMPARE(w.state().retain_tags, retain);
    }

    // The checks run in the order description, tag, scan, and the first that fails gives the one
    // message. A description of blanks passes, so its row stops at the missing tag.
    void validation_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("tagged");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("nothing entered") << "" << false << "Please enter a valid description." << "txtDescription";
        QTest::newRow("no description") << "" << true << "Please enter a valid description." << "txtDescription";
        QTest::newRow("blanks, no tag") << "   " << false << "You need to assign at least 1 tag." << "cmbTags";
        // This check moves no focus, so it stays on the date, where the test put it.
        QTest::newRow("no scan") << "invoice" << true << "You have no scanned document." << "dt";
    }

    // A refused save must change nothing: the dialog stays open with its text, and no row is
    // written.
    void validation()
    {
        QFETCH(QString, description);
        QFETCH(bool, tagged);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        frmScanNew w(&fake);
        w.show();
        control<QLineEdit>(w, "txtDescription")->setText(description);
        if (tagged)
            typeTag(w, QStringLiteral("Bills"));
        control<QDateEdit>(w, "dt")->setFocus(); // where the focus stays when a check moves none
        w.cmdSave_Click();
        QCOMPARE(f->messages.texts(), QStringList{message});
        QCOMPARE(f->messages.shown.first().icon, Messages::Icon::Information);
        QCOMPARE(f->messages.shown.first().title, QStringLiteral("Error"));
        QVERIFY(focusIn(w, focus.toLatin1().constData()));
        QVERIFY(w.isVisible());
        QCOMPARE(control<QLineEdit>(w, "txtDescription")->text(), description);
        QCOMPARE(number(QStringLiteral("SELECT count(*) FROM scans")), 0);
    }

    // Follows a new document from the controls to its row, its tag links and its PDF.
    void savesNewDocument()
    {
        const qint32 bills = newTag(QStringLiteral("Bills"));
        const qint32 taxes = newTag(QStringLiteral("Taxes"));
        // Makes 77 the next number to be handed out. Both tags exist already, so adding them uses
        // none and the document itself becomes 77.
        db().execute(sql::advanceCounter, {77});
        frmScanNew w(&fake);
        w.show();
        prepareNew(w, QStringLiteral("O'Brien's invoice"), {QStringLiteral("Taxes"), QStringLiteral("Bills")});
        // Read before saving, because the working PDF is gone afterwards.
        const QByteArray scanned = contents(workPdf());
        QVERIFY(!scanned.isEmpty());
        // Makes sure that it is the save that creates the month folder.
        QVERIFY(!QFileInfo::exists(month(QStringLiteral("0310"))));

        w.cmdSave_Click();

        QVERIFY(f->messages.shown.isEmpty());
        QVERIFY(f->sink.reports.isEmpty());
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Accepted));
        Recordset row = db().openRecordset(sql::scanByLink, {77});
        QVERIFY(!row.eof());
        QCOMPARE(row.text(QStringLiteral("description")), QStringLiteral("O'Brien's invoice"));
        QCOMPARE(row.field(QStringLiteral("date")).toLongLong(), dateNumber(QDate(2010, 3, 15)));
        // The name joins the clock's time with the document's number, whereas the folder below
        // comes from the document's own date.
        QCOMPARE(row.text(QStringLiteral("fname")), QStringLiteral("040210090507_77.pdf"));
        QCOMPARE(row.text(QStringLiteral("location")), QStringLiteral("0310"));
        // Ascending by number, although the tags were entered the other way round.
        QCOMPARE(taggedOf(77), (QList<qint32>{bills, taxes}));
        QCOMPARE(contents(month(QStringLiteral("0310")) + QStringLiteral("/040210090507_77.pdf")), scanned);
        // Exactly one file: no temporary copy may stay beside the PDF.
        QCOMPARE(QDir(month(QStringLiteral("0310"))).entryList(QDir::Files),
                 QStringList{QStringLiteral("040210090507_77.pdf")});
        QVERIFY(!QFile::exists(workPdf()));
    }

    void descriptionRoundTrip_data()
    {
        QTest::addColumn<QString>("description");
        QTest::newRow("apostrophes") << "O'Brien's 'final' invoice";
        QTest::newRow("non-ASCII") << "Rechnung für Zahnärztin – 東京";
        QTest::newRow("blanks only") << "   ";
        QTest::newRow("10 000 characters") << QString(10000, QLatin1Char('x'));
    }

    // Saves through one dialog and reads back through another, so the text passes through the
    // database and not through a shared control. Blanks have to survive as they are, without
    // trimming.
    void descriptionRoundTrip()
    {
        QFETCH(QString, description);
        const qint32 link = nextLink() + 1; // the tag takes the first number
        {
            frmScanNew w(&fake);
            w.show();
            prepareNew(w, description, {QStringLiteral("Bills")});
            QCOMPARE(control<QLineEdit>(w, "txtDescription")->text(), description);
            w.cmdSave_Click();
            QVERIFY(!w.isVisible());
        }
        // The first dialog is gone by now; the new one picks this number up in its constructor.
        program().scan_to_edit = link;
        frmScanNew editor(&fake);
        QVERIFY(loadEditor(editor));
        QCOMPARE(editor.state().doc_link, link);
        QCOMPARE(control<QLineEdit>(editor, "txtDescription")->text(), description);
    }

    void saveAndNew_data()
    {
        QTest::addColumn<bool>("retain");
        QTest::newRow("keep the previous tags") << true;
        QTest::newRow("clear all tags") << false;
    }

    // "Save && New" stores the document and clears the same dialog for the next one; the
    // preference decides about the tags alone.
    void saveAndNew()
    {
        QFETCH(bool, retain);
        // The dialog reads the preference while it is constructed, so it has to be in place
        // before.
        program().prefs.root().setChildText(QStringLiteral("retaintags"), retain ? "1" : "0");
        const qint32 first = nextLink() + 2; // after the two tags
        frmScanNew w(&fake);
        w.show();
        prepareNew(w, QStringLiteral("first"), {QStringLiteral("Bills"), QStringLiteral("Taxes")});

        w.cmdSave2_Click();

        QVERIFY(w.isVisible());
        QCOMPARE(taggedOf(first).size(), 2);
        QVERIFY(control<QLineEdit>(w, "txtDescription")->text().isEmpty());
        QVERIFY(focusIn(w, "txtDescription"));
        // Back to the pinned day, not to the 15 March of the document just saved.
        QCOMPARE(control<QDateEdit>(w, "dt")->date(), QDate(2010, 4, 2));
        QCOMPARE(control<QLabel>(w, "lblScan")->text(), QStringLiteral("Scan"));
        QVERIFY(!w.state().have_scan);
        QVERIFY(!QFile::exists(workPdf()));
        QCOMPARE(listedTags(w), retain ? (QStringList{"Bills", "Taxes"}) : QStringList());
        // With the tags cleared, a second save would stop at the missing tag, so that case ends
        // here.
        if (!retain)
            return;
        control<QLineEdit>(w, "txtDescription")->setText(QStringLiteral("second"));
        scan(w);
        w.cmdSave2_Click();
        QVERIFY(f->messages.shown.isEmpty());
        // The second document adds no new tag and so takes the very next number. Its links prove
        // that the kept tags are really stored and not just shown.
        QCOMPARE(taggedOf(first + 1), taggedOf(first));
    }

    // An edit that removes one tag, adds another and keeps a third has to touch the changed links
    // alone, and leave the PDF as it is.
    void editSwapsTags()
    {
        const qint32 bills = newTag(QStringLiteral("Bills"));
        const qint32 taxes = newTag(QStringLiteral("Taxes"));
        const qint32 medical = newTag(QStringLiteral("Medical"));
        const qint32 link = storeDocument(QStringLiteral("before"), QDate(2010, 3, 15), {bills, taxes});
        const QString stored = month(QStringLiteral("0310")) + QStringLiteral("/031510120000_%1.pdf").arg(link);
        const QByteArray storedBytes = contents(stored);
        // The rowid shows whether a link was kept or rewritten. In an empty table Bills gets row 1
        // and Taxes row 2; deleting both and inserting Taxes anew would give it row 1.
        const QString taxesRow = QStringLiteral("SELECT rowid FROM tagged WHERE scan = ? AND tag = ?");
        const qint64 taxesRowid = number(taxesRow, {link, taxes});
        program().scan_to_edit = link;
        frmScanNew w(&fake);
        QVERIFY(loadEditor(w));
        auto *grid = control<QTableWidget>(w, "fg1");
        // fg1_Click() works on the current cell, so column 0 is made current first. The row is
        // looked up, because the order of loaded tags is up to the database.
        grid->setCurrentCell(static_cast<int>(listedTags(w).indexOf(QStringLiteral("Bills"))), 0); // its remove icon
        w.fg1_Click();
        typeTag(w, QStringLiteral("Medical"));
        // An added tag goes to the end of the grid.
        QCOMPARE(listedTags(w), (QStringList{QStringLiteral("Taxes"), QStringLiteral("Medical")}));
        control<QLineEdit>(w, "txtDescription")->setText(QStringLiteral("after"));

        w.cmdSave_Click();

        QVERIFY(!w.isVisible());
        QCOMPARE(taggedOf(link), (QList<qint32>{taxes, medical}));
        QCOMPARE(number(taxesRow, {link, taxes}), taxesRowid);
        Recordset row = db().openRecordset(sql::scanByLink, {link});
        QCOMPARE(row.text(QStringLiteral("description")), QStringLiteral("after"));
        QCOMPARE(row.text(QStringLiteral("location")), QStringLiteral("0310"));
        QCOMPARE(row.text(QStringLiteral("fname")), QStringLiteral("031510120000_%1.pdf").arg(link));
        QCOMPARE(contents(stored), storedBytes);
        QCOMPARE(number(QStringLiteral("SELECT count(*) FROM scans")), 1);
    }

    // The stored folder is kept for the life of the document: after moving from March to April the
    // row has the new date, yet the PDF remains under "0310" and no "0410" appears.
    void editMovesDateButNotThePdf()
    {
        const qint32 link = storeDocument(QStringLiteral("March"), QDate(2010, 3, 15), {newTag("Bills")});
        program().scan_to_edit = link;
        frmScanNew w(&fake);
        QVERIFY(loadEditor(w));
        control<QDateEdit>(w, "dt")->setDate(QDate(2010, 4, 20));
        w.cmdSave_Click();
        QCOMPARE(number(QStringLiteral("SELECT date FROM scans WHERE link = ?"), {link}),
                 dateNumber(QDate(2010, 4, 20)));
        QVERIFY(QFile::exists(month(QStringLiteral("0310")) + QStringLiteral("/031510120000_%1.pdf").arg(link)));
        QVERIFY(!QFileInfo::exists(month(QStringLiteral("0410"))));
    }

    // Saving writes the tags the dialog could list, so the link to the deleted tag disappears
    // without the user removing it.
    void editDropsATagThatNoLongerExists()
    {
        const qint32 bills = newTag(QStringLiteral("Bills"));
        const qint32 gone = newTag(QStringLiteral("Gone"));
        const qint32 link = storeDocument(QStringLiteral("doc"), QDate(2010, 3, 15), {bills, gone});
        db().execute(QStringLiteral("DELETE FROM tags WHERE link = ?"), {gone});
        program().scan_to_edit = link;
        frmScanNew w(&fake);
        QVERIFY(loadEditor(w));
        w.cmdSave_Click();
        QCOMPARE(taggedOf(link), QList<qint32>{bills});
    }

    void rescanReplacesStoredPdf_data()
    {
        QTest::addColumn<bool>("storedMissing");
        QTest::newRow("stored PDF present") << false;
        QTest::newRow("stored PDF lost: the re-scan restores it") << true;
    }

    // The new scan takes over the name and folder of the stored PDF, whether or not that file is
    // still there.
    void rescanReplacesStoredPdf()
    {
        QFETCH(bool, storedMissing);
        const qint32 link = storeDocument(QStringLiteral("doc"), QDate(2010, 3, 15), {newTag("Bills")});
        const QString stored = month(QStringLiteral("0310")) + QStringLiteral("/031510120000_%1.pdf").arg(link);
        if (storedMissing)
            QVERIFY(QFile::remove(stored));
        program().scan_to_edit = link;
        frmScanNew w(&fake);
        QVERIFY(loadEditor(w));
        scan(w);
        const QByteArray scanned = contents(workPdf());
        // Guards the comparison after the save: had both been equal from the start, it would prove
        // nothing.
        QVERIFY(scanned != contents(stored));

        w.cmdSave_Click();

        QVERIFY(f->messages.shown.isEmpty());
        QCOMPARE(contents(stored), scanned);
        // Hidden files are included, so a backup or temporary file left by the swap would be
        // noticed as well.
        QCOMPARE(QDir(month(QStringLiteral("0310"))).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(stored).fileName()});
        QVERIFY(!QFile::exists(workPdf()));
    }

    void replacingNeedsAWritableStoredPdf_data()
    {
        QTest::addColumn<bool>("protectFolder");
        QTest::newRow("month folder not writable") << true;
        QTest::newRow("stored PDF not writable") << false;
    }

    // Either protection has to stop the save before anything changes: the row, the stored PDF and
    // the new scan all remain, so the user can try again.
    void replacingNeedsAWritableStoredPdf()
    {
        // Permission bits do not hold root back, so the save would succeed and the test would say
        // nothing.
        if (geteuid() == 0)
            QSKIP("root may write to protected files");
        QFETCH(bool, protectFolder);
        const qint32 link = storeDocument(QStringLiteral("before"), QDate(2010, 3, 15), {newTag("Bills")});
        const QString folder = month(QStringLiteral("0310"));
        const QString stored = folder + QStringLiteral("/031510120000_%1.pdf").arg(link);
        const QByteArray storedBytes = contents(stored);
        const QString protectedPath = protectFolder ? folder : stored;
        const QFile::Permissions permissions = QFile::permissions(protectedPath);
        QVERIFY(QFile::setPermissions(protectedPath, permissions & ~(QFile::WriteOwner | QFile::WriteUser
                                                                     | QFile::WriteGroup | QFile::WriteOther)));
        program().scan_to_edit = link;
        frmScanNew w(&fake);
        QVERIFY(loadEditor(w));
        scan(w);
        control<QLineEdit>(w, "txtDescription")->setText(QStringLiteral("after"));

        w.cmdSave_Click();
        // Restored before the first check: a failing QCOMPARE leaves the function at once, and a
        // folder without write permission would hinder the clean-up.
        QFile::setPermissions(protectedPath, permissions);

        QCOMPARE(f->messages.texts(), QStringList{QStringLiteral("Cannot replace the old scanned document with your new "
                                                                 "one. Please ensure that the old scanned document is not open.")});
        QVERIFY(w.isVisible());
        QCOMPARE(contents(stored), storedBytes);
        QCOMPARE(number(QStringLiteral("SELECT count(*) FROM scans WHERE description = 'before'")), 1);
        QVERIFY(w.state().have_scan);
        QVERIFY(QFile::exists(workPdf()));
    }

    // The rows spoil either the folder or the file name: parent references, separators of both
    // kinds, and an empty folder.
    void storedNamesStayInsideTheDataFolder_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("fname");
        QTest::newRow("location ..") << ".." << "a.pdf";
        QTest::newRow("location with separator") << "../0310" << "a.pdf";
        QTest::newRow("file name climbing out") << "0310" << "../../db.mdb";
        QTest::newRow("file name with backslash") << "0310" << "..\\..\\db.mdb";
        QTest::newRow("empty location") << "" << "a.pdf";
    }

    // Both ways to the file, viewing and saving a re-scan, have to refuse a stored name that is
    // not a plain one. The user gets a message, and no error report is made.
    void storedNamesStayInsideTheDataFolder()
    {
        QFETCH(QString, location);
        QFETCH(QString, fname);
        const qint32 link = getNewLink(db());
        // Inserted directly and not through storeDocument(), which would write a PDF to the very
        // path these names lead to.
        db().execute(sql::insertScan, {link, QStringLiteral("before"), dateNumber(QDate(2010, 3, 15)), fname, location});
        db().execute(sql::insertTagged, {link, newTag(QStringLiteral("Bills"))});
        program().scan_to_edit = link;
        frmScanNew w(&fake);
        QVERIFY(loadEditor(w));
        const QString refused = QStringLiteral(
            "The PDF file of this document cannot be used: its folder or file name in the database is not a plain name.");

        w.cmdView_Click();
        QCOMPARE(f->messages.texts(), QStringList{refused});
        QVERIFY(f->desktop.openedFiles.isEmpty());

        // Emptied so that the next comparison sees the refusal of the save alone.
        f->messages.clear();
        scan(w);
        control<QLineEdit>(w, "txtDescription")->setText(QStringLiteral("after"));
        w.cmdSave_Click();
        QCOMPARE(f->messages.texts(), QStringList{refused});
        QVERIFY(w.isVisible());
        QCOMPARE(number(QStringLiteral("SELECT count(*) FROM scans WHERE description = 'before'")), 1);
        QVERIFY(f->sink.reports.isEmpty());
    }

    // The menu is asked for only when there are two PDFs to choose from, a stored one and a new
    // scan.
    void viewOpensThePdf_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("scanned");
        QTest::addColumn<int>("choice"); // the item of the choice menu, 0 when none is asked
        QTest::addColumn<bool>("opensWorking");
        QTest::newRow("new scan") << false << true << 0 << true;
        QTest::newRow("stored document") << true << false << 0 << false;
        QTest::newRow("re-scanned, my new scan") << true << true << 3 << true;
        QTest::newRow("re-scanned, the scan on file") << true << true << 4 << false;
    }

    void viewOpensThePdf()
    {
        QFETCH(bool, edit);
        QFETCH(bool, scanned);
        QFETCH(int, choice);
        QFETCH(bool, opensWorking);
        // Stays 0 for a new document. The path built from it below is then not used, because those
        // rows expect the working PDF.
        qint32 link = 0;
        if (edit)
            program().scan_to_edit = link = storeDocument(QStringLiteral("doc"), QDate(2010, 3, 15), {newTag("Bills")});
        frmScanNew w(&fake);
        QVERIFY(loadEditor(w));
        if (scanned)
            scan(w);

        w.cmdView_Click();

        auto *menu = control<PopupMenu>(w, "Dmnu");
        if (choice) {
            // Nothing may open before the user has chosen.
            QVERIFY(f->desktop.openedFiles.isEmpty());
            QCOMPARE(menu->itemCount(), 4);
            QCOMPARE(menu->item(1)->text(), QStringLiteral("Which document do you want to open ?"));
            QVERIFY(!menu->item(1)->isEnabled());
            QCOMPARE(menu->item(3)->text(), QStringLiteral("My new scan"));
            QCOMPARE(menu->item(4)->text(), QStringLiteral("The scan on file."));
            menu->hide();
            w.Dmnu_ItemClick(choice);
        }
        const QString stored = month(QStringLiteral("0310")) + QStringLiteral("/031510120000_%1.pdf").arg(link);
        QCOMPARE(f->desktop.openedFiles, QStringList{opensWorking ? workPdf() : stored});
    }

    // The menu carries a heading, a separator and then one item per source, whose number finds its
    // way back to the scanner.
    void scanMenuListsSources()
    {
        fake.sources = {QStringLiteral("Flatbed"), QStringLiteral("Feeder & Duplex")};
        frmScanNew w(&fake);
        w.cmdScan_Click();
        auto *menu = control<PopupMenu>(w, "Dmnu");
        QCOMPARE(program().menu_capacity, 22);
        QCOMPARE(menu->itemCount(), 4);
        QCOMPARE(menu->item(1)->text(), QStringLiteral("Select which scanner"));
        QVERIFY(!menu->item(1)->isEnabled());
        QVERIFY(menu->item(2)->isSeparator());
        QCOMPARE(menu->item(3)->text(), QStringLiteral("Flatbed"));
        // The ampersand is doubled, since a single one would be taken as the mark of an access key
        // and not be shown.
        QCOMPARE(menu->item(4)->text(), QStringLiteral("Feeder && Duplex"));
        // The keys count from 0 and the items from 1 with two in front, so source k is item k + 3.
        QCOMPARE(menuKey(3), QStringLiteral("mnuScan0"));
        QCOMPARE(menuKey(4), QStringLiteral("mnuScan1"));
        menu->hide();
        ScanSettingsDialog::setNextAnswer(ScanSettings());
        w.Dmnu_ItemClick(4);
        // Item 4 is the second source, with index 1 in the fake's list, which writePdf() put into
        // the text.
        QVERIFY(contents(workPdf()).contains("of source 1"));
    }

    // At most one thing goes wrong per row. Two of the failures are silent: a scan without pages
    // and a source that cannot be opened leave no PDF, but bring no message either.
    void scanFile_data()
    {
        QTest::addColumn<bool>("usable");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("acquireError");
        QTest::addColumn<QString>("writeError");
        QTest::addColumn<bool>("written");
        QTest::newRow("three pages") << true << 3 << QString() << QString() << true;
        QTest::newRow("no page") << true << 0 << QString() << QString() << false;
        QTest::newRow("source not usable") << false << 1 << QString() << QString() << false;
        QTest::newRow("acquisition fails") << true << 1 << "Document feeder jammed." << QString() << false;
        QTest::newRow("writing fails") << true << 1 << QString() << "No space left on device." << false;
    }

    void scanFile()
    {
        QFETCH(bool, usable);
        QFETCH(int, pages);
        QFETCH(QString, acquireError);
        QFETCH(QString, writeError);
        QFETCH(bool, written);
        frmScanNew w(&fake);
        // Set after the dialog is constructed and its search is done; these values matter only
        // when the scan itself runs.
        fake.usable = usable;
        fake.pages = pages;
        if (!acquireError.isEmpty())
            fake.acquireError = acquireError;
        if (!writeError.isEmpty())
            fake.writeError = writeError;

        scan(w);

        QCOMPARE(QFile::exists(workPdf()), written);
        QCOMPARE(w.state().have_scan, written);
        QCOMPARE(control<QLabel>(w, "lblScan")->text(), written ? QStringLiteral("Re-Scan") : QStringLiteral("Scan"));
        // No row fills both texts, so joining them gives the one expected message, or nothing.
        const QString error = acquireError + writeError;
        QCOMPARE(f->messages.texts(), error.isEmpty() ? QStringList() : QStringList{error});
        if (!error.isEmpty()) {
            QCOMPARE(f->messages.shown.first().icon, Messages::Icon::None);
            QCOMPARE(f->messages.shown.first().title, QStringLiteral("Filora"));
            QCOMPARE(f->messages.shown.first().buttons, Messages::Buttons::Ok);
        }
        if (written)
            QVERIFY(contents(workPdf()).contains("3 pages"));
        QVERIFY(f->sink.reports.isEmpty());
    }

    // A new scan replaces the earlier one only if it delivers pages, so a failed second attempt
    // does not cost the user the first.
    void scanningAgainReplacesTheWorkingPdf()
    {
        frmScanNew w(&fake);
        scan(w);
        const QByteArray first = contents(workPdf());
        fake.pages = 0;
        scan(w);
        QCOMPARE(contents(workPdf()), first); // a scan without pages keeps the earlier one
        fake.pages = 2;
        scan(w);
        // The contents differ in the page count and also in the scan number, which is 3 by now.
        QVERIFY(contents(workPdf()) != first);
        QVERIFY(w.state().have_scan);
    }

    void closing_data()
    {
        QTest::addColumn<Closing>("how");
        QTest::newRow("Cancel") << Closing::CancelButton;
        QTest::newRow("Escape") << Closing::Escape;
        QTest::newRow("close box") << Closing::CloseBox;
    }

    // The three ways out must behave alike: the result is Rejected, the working PDF is removed,
    // the position is stored, and no document remains.
    void closing()
    {
        QFETCH(Closing, how);
        frmScanNew w(&fake);
        w.show();
        scan(w);
        control<QLineEdit>(w, "txtDescription")->setText(QStringLiteral("never saved"));
        typeTag(w, QStringLiteral("Bills"));
        // Moves the dialog away from where it opened, so the stored position cannot match by
        // chance.
        w.move(w.pos() + QPoint(40, 25));
        // Read back rather than calculated, as the window system may place the window differently
        // from what was asked.
        const QPoint place = w.pos();

        switch (how) {
        case Closing::CancelButton: QTest::mouseClick(control<QPushButton>(w, "cmdCancel"), Qt::LeftButton); break;
        // Sent to the field being typed in, so the key has to travel from there up to the dialog.
        case Closing::Escape: QTest::keyClick(control<QLineEdit>(w, "txtDescription"), Qt::Key_Escape); break;
        case Closing::CloseBox: w.close(); break;
        }

        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QVERIFY(!QFile::exists(workPdf()));
        const PrefsElement root = program().prefs.root();
        // The preferences keep twips, not pixels, so the expected value is converted the same way.
        QCOMPARE(leadingNumber(root.childText(QStringLiteral("frmScanNewLeft"))), twips::fromPixels(place.x()));
        QCOMPARE(leadingNumber(root.childText(QStringLiteral("frmScanNewTop"))), twips::fromPixels(place.y()));
        QCOMPARE(number(QStringLiteral("SELECT count(*) FROM scans")), 0);
        QCOMPARE(number(QStringLiteral("SELECT count(*) FROM tagged")), 0);
    }

    void help()
    {
        frmScanNew w(&fake);
        w.show();
        QTest::mouseClick(control<QPushButton>(w, "cmdHelp"), Qt::LeftButton);
        QCOMPARE(f->desktop.urls, QList<QUrl>{program().webPage(QStringLiteral("/help/index.html"))});
    }

    // One fault for each stage of a save: the two inserts, the file's name, the working PDF and
    // the folder.
    void newSaveFaultsLeaveNoPartialDocument_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("scans insert refused") << "duplicate link";
        QTest::newRow("tagged insert refused") << "trigger";
        QTest::newRow("file name taken") << "name taken";
        QTest::newRow("working PDF vanished") << "no working PDF";
        QTest::newRow("month folder cannot be created") << "no folder";
    }

    // Whatever stage fails, what came before it has to be undone: no new row, no link and no file
    // may remain, and the dialog keeps its entries for another attempt.
    void newSaveFaultsLeaveNoPartialDocument()
    {
        QFETCH(QString, fault);
        frmScanNew w(&fake);
        w.show();
        prepareNew(w, QStringLiteral("invoice"), {QStringLiteral("Bills")});
        // Taken after "Bills" has drawn its number, so this is the one the save will use, and the
        // file name below can be foretold.
        const qint32 link = nextLink();
        const QString folder = month(QStringLiteral("0310"));
        const QString fname = QStringLiteral("040210090507_%1.pdf").arg(link);
        if (fault == QLatin1String("duplicate link"))
            db().execute(sql::insertScan, {link, QStringLiteral("in the way"), 0, QStringLiteral("x.pdf"), QStringLiteral("0101")});
        else if (fault == QLatin1String("trigger"))
            db().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON tagged BEGIN SELECT RAISE(ABORT, 'refused'); END"), {});
        else if (fault == QLatin1String("name taken"))
            QVERIFY(QDir().mkpath(folder + QLatin1Char('/') + fname));
        else if (fault == QLatin1String("no working PDF"))
            QVERIFY(QFile::remove(workPdf()));
        else if (fault == QLatin1String("no folder")) {
            // rmdir() removes only an empty folder, which it still is. The plain file put in its
            // place then keeps the month folder from being created.
            QVERIFY(QDir(data).rmdir(QStringLiteral("scanned_files")));
            writeFile(data + QStringLiteral("/scanned_files"), "not a folder");
        }
        // The "duplicate link" row has already stored a document in the way, so the count is
        // compared with this value and not with 0.
        const qint64 scansBefore = number(QStringLiteral("SELECT count(*) FROM scans"));

        w.cmdSave_Click();

        // The error is reported twice on its way up, first by save_me and then by the handler that
        // called it.
        QCOMPARE(f->sink.reports.size(), 2);
        QVERIFY(f->sink.reports.at(0).contains(QStringLiteral("Procedure: save_me")));
        QVERIFY(f->sink.reports.at(1).contains(QStringLiteral("Procedure: cmdSave_Click")));
        QCOMPARE(number(QStringLiteral("SELECT count(*) FROM scans")), scansBefore);
        QCOMPARE(number(QStringLiteral("SELECT count(*) FROM tagged")), 0);
        // Subfolders are not listed, so the folder blocking the name does not count. A month
        // folder that was not created gives an empty list too.
        QVERIFY(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
        QVERIFY(w.isVisible());
        QCOMPARE(control<QLineEdit>(w, "txtDescription")->text(), QStringLiteral("invoice"));
        QCOMPARE(listedTags(w), QStringList{QStringLiteral("Bills")});
        // The scan must survive a failed save, except in the row that deleted it beforehand.
        if (fault != QLatin1String("no working PDF"))
            QVERIFY(QFile::exists(workPdf()));
    }

    void editSaveFaultsKeepTheStoredDocument_data()
    {
        QTest::addColumn<bool>("refuseUpdate");
        QTest::newRow("update refused") << true;
        QTest::newRow("old file cannot be swapped") << false;
    }

    // The same demand for an existing document: one row fails while the database is written, the
    // other at the file, and both must end with the old row, the old links and the old PDF.
    void editSaveFaultsKeepTheStoredDocument()
    {
        QFETCH(bool, refuseUpdate);
        const qint32 bills = newTag(QStringLiteral("Bills"));
        const qint32 link = storeDocument(QStringLiteral("before"), QDate(2010, 3, 15), {bills});
        const QString folder = month(QStringLiteral("0310"));
        const QString stored = folder + QStringLiteral("/031510120000_%1.pdf").arg(link);
        if (refuseUpdate) {
            db().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON scans BEGIN SELECT RAISE(ABORT, 'refused'); END"), {});
        } else {
            // A folder in the old file's place: the swap fails after the rows were written.
            QVERIFY(QFile::remove(stored));
            // The folder is given a subfolder because a file cannot be renamed over a folder that
            // has contents.
            QVERIFY(QDir().mkpath(stored + QStringLiteral("/inside")));
        }
        // Empty when a folder stands in the file's place, since it cannot be opened for reading.
        // The comparison after the save carries weight in the other row.
        const QByteArray storedBytes = contents(stored);
        program().scan_to_edit = link;
        frmScanNew w(&fake);
        QVERIFY(loadEditor(w));
        scan(w);
        typeTag(w, QStringLiteral("Medical"));
        control<QLineEdit>(w, "txtDescription")->setText(QStringLiteral("after"));

        w.cmdSave_Click();

        QCOMPARE(f->sink.reports.size(), 2);
        QVERIFY(f->sink.reports.at(0).contains(QStringLiteral("Procedure: save_me")));
        QCOMPARE(number(QStringLiteral("SELECT count(*) FROM scans WHERE description = 'before'")), 1);
        // The link to "Medical" must be gone again, although the tag itself was created when it
        // was typed.
        QCOMPARE(taggedOf(link), QList<qint32>{bills});
        QCOMPARE(contents(stored), storedBytes);
        // With the swap blocked, the folder in the file's place is not listed as a file. The empty
        // list then shows that no temporary or backup file was left.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                 refuseUpdate ? QStringList{QFileInfo(stored).fileName()} : QStringList());
        QVERIFY(w.state().have_scan);
        QVERIFY(QFile::exists(workPdf()));
    }
};

// Supplies main(), which runs the test slots on one ScanDialogTest. As the class with Q_OBJECT is
// defined in a source file, the moc output has to be included after it, or its meta-object code
// would be missing at link time.
QTEST_MAIN(ScanDialogTest)
#include "tst_frmscannew.moc"
