/*
 * Drives the document dialog from outside, as a user would, and checks what ends up on screen, in
 * the database and on disk. Before each test row init() builds a new fixture with a data folder, a
 * fake scanner and a fixed clock, and cleanup() takes them down in reverse. A test opens a dialog
 * through dialog() or editor(), fills it with helpers that find controls by object name, clicks or
 * presses keys, then compares the dialog with the archive's rows and the PDF bytes. Answers for
 * the file picker, messages and scan settings must be queued before the action that asks for them.
 */
#include "pdf/PdfInspect.h"

#include "archive/Archive.h"
#include "core/Clock.h"
#include "core/DateNumber.h"
#include "core/FileDigest.h"
#include "core/StagedFile.h"
#include "pdf/PdfPages.h"
#include "scanner/SaneScanner.h"
#include "scanner/Scanner.h"
#include "store/Database.h"
#include "support/Contrast.h"
#include "support/FileDrag.h"
#include "support/Fixture.h"
#include "support/LayoutCheck.h"
#include "support/SamplePdf.h"
#include "support/SmallDisk.h"
#include "support/WindowCheck.h"
#include "ui/common/PopupMenu.h"
#include "ui/common/Twips.h"
#include "ui/document/DocumentDialog.h"
#include "ui/document/PageStrip.h"
#include "ui/document/ScanSettingsDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QRegularExpression>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <memory>
#include <optional>
#include <sys/mount.h>
#include <unistd.h>

using namespace filora;

namespace {

// A scanner whose pages are a small real file, with the faults SANE cannot be told to make.
// It answers every request at once; `discoveryPending` holds the list back until deliver().
class FakeScanner : public Scanner
{
public:
    // Becomes the first half of each device name and is written into the fake PDF, so two scanners
    // with different names leave files that can be told apart by content.
    QString name = QStringLiteral("fake");
    // Each entry turns into one device when deliver() runs. Changing the list later has no effect
    // on the devices until the next discovery delivers it.
    QStringList sources{QStringLiteral("Flatbed")};
    // Read at the moment a device is opened, so a test may change it after the dialog exists.
    // False answers the opening with a fixed "busy" reason instead of an offer.
    bool usable = true;
    // The number of pages the next scan yields. Zero is a scan that finishes normally with nothing
    // to write, which is different from one that fails.
    int pages = 1;
    // Set but empty would still count as an error, because startScan() asks whether the optional
    // holds a value and not whether its text is empty.
    std::optional<QString> acquireError;
    std::optional<QString> writeError;
    // Counts the scans that got past acquireError, including those of zero pages. The number goes
    // into the fake PDF, so a second scan from the same source has other bytes than the first:
    // "scan 1" against "scan 2".
    int acquisitions = 0;
    // Counts the requests and not the answers, so a test can see whether a dialog started a
    // discovery of its own or took the list already found.
    int discoveries = 0;
    bool discoveryPending = false;
    // Writes real pages (the others' tests need only a file that names the scan).
    bool realPdf = false;

    // The sources as the discovery under way finds them.
    void deliver()
    {
        // The hold is lifted together with the answer, so a discover() that follows is answered at
        // once unless the test sets the flag again.
        discoveryPending = false;
        // Flag and list are both complete before the signal goes out, because a receiver may ask
        // hasDiscovered() or devices() from inside its slot.
        m_discovered = true;
        m_listed.clear();
        // The device name joins scanner and source, as in "fake:Flatbed", while the plain source
        // is the label for people. std::as_const keeps the loop from detaching the shared list.
        for (const QString &source : std::as_const(sources))
            m_listed << ScannerDevice{name + QLatin1Char(':') + source, source};
        emit devicesFound(m_listed);
    }

    // With discoveryPending set, the request is only counted and the caller gets no signal until
    // the test calls deliver(). Otherwise the signal arrives before this call returns.
    void discover() override
    {
        ++discoveries;
        if (!discoveryPending)
            deliver();
    }
    bool hasDiscovered() const override { return m_discovered; }
    QList<ScannerDevice> devices() const override { return m_listed; }
    // Remembers the position of the device in the list, which writePdf() later puts into the file.
    // With two sources the second one is 1, and a name that is not listed leaves -1. The position
    // is kept even when the device then turns out to be unusable.
    void openDevice(const QString &device) override
    {
        m_selected = -1;
        for (qsizetype k = 0; k < m_listed.size(); ++k)
            if (m_listed.at(k).name == device)
                m_selected = static_cast<int>(k);
        if (usable)
            emit deviceOpened(device, ScanOffer());
        else
            emit deviceUnavailable(device, QStringLiteral("Scanner is busy."));
    }
    // Runs the whole scan before returning. The page count is set to zero first, so after a failed
    // scan pageCount() does not still show the pages of the one before it.
    void startScan(const ScanSettings &) override
    {
        m_acquired = 0;
        if (acquireError) {
            emit scanFailed(*acquireError);
            return;
        }
        ++acquisitions;
        m_acquired = pages;
        emit scanFinished(m_acquired);
    }
    // Nothing can be under way here: startScan() has already sent its finish or its failure by the
    // time somebody could cancel.
    void cancelScan() override {}
    int pageCount() const override { return m_acquired; }
    // The faults come first: a writeError returns before a file is touched. After that realPdf
    // chooses between pages that PDF tools can count and a short text that only names the scan,
    // its source and its page count.
    bool writePdf(const QString &path, QString *error) override
    {
        if (writeError) {
            *error = *writeError;
            return false;
        }
        if (realPdf) {
            test::writeSamplePdf(path, m_acquired);
            return true;
        }
        // arg() replaces only a percent sign followed by a digit, so the percent signs of the PDF
        // header, comment and end mark pass through unchanged. The default scanner's first scan of
        // one page gives the line "%% fake scan 1 of source 0, 1 pages"; tests search for parts of
        // that wording, so keep both in step.
        const QByteArray pdf = QStringLiteral("%PDF-1.4\n%% %1 scan %2 of source %3, %4 pages\n%%EOF\n")
                                   .arg(name)
                                   .arg(acquisitions)
                                   .arg(m_selected)
                                   .arg(m_acquired)
                                   .toUtf8();
        // A write that takes fewer bytes than offered is reported as a failure, so a half-written
        // file does not count as a scan.
        return writeFileSafely(
            path, [&pdf](QIODevice &device, QString *) { return device.write(pdf) == pdf.size(); }, error);
    }

private:
    // Stays true once a list was delivered, even an empty one. Whether a scanner was found has to
    // be read from the list.
    bool m_discovered = false;
    QList<ScannerDevice> m_listed;
    // Index into m_listed, or -1 while no listed device has been opened.
    int m_selected = -1;
    // Pages of the last scan, as pageCount() reports them; zero before the first scan and after a
    // failed one.
    int m_acquired = 0;
};

// A file that is missing or cannot be opened gives an empty array, and so does a folder. Two
// missing files therefore compare equal, which is why tests that compare bytes often check first
// that the scan is not empty or differs from the stored file.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY2 and QCOMPARE leave only this helper when they fail. The failure is recorded for the
// test, but the calling test function goes on with its next line.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Finds a control by object name at whatever depth below the window. A control of another type
// counts as missing too. A miss ends the whole test program instead of returning null, so callers
// use the result without a check, and renaming a control in the dialog means changing its name
// here.
template <class T>
T *control(const QWidget &window, const char *name)
{
    T *found = window.findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// These getters look the control up on each call instead of keeping a pointer, so they work for
// whichever dialog is passed in, also when two are open at once.
QLineEdit *descriptionEdit(const QWidget &w) { return control<QLineEdit>(w, "descriptionEdit"); }
QDateEdit *dateEdit(const QWidget &w) { return control<QDateEdit>(w, "dateEdit"); }
QComboBox *tagPicker(const QWidget &w) { return control<QComboBox>(w, "tagPicker"); }
QTableWidget *tagList(const QWidget &w) { return control<QTableWidget>(w, "tagList"); }
QLabel *scanLabel(const QWidget &w) { return control<QLabel>(w, "scanLabel"); }
QToolButton *scanButton(const QWidget &w) { return control<QToolButton>(w, "scanButton"); }
QToolButton *viewButton(const QWidget &w) { return control<QToolButton>(w, "viewButton"); }
PopupMenu *popupMenu(const QWidget &w) { return control<PopupMenu>(w, "popupMenu"); }

// Goes through the common base class, so it serves push buttons, tool buttons and check boxes
// alike. As with QAbstractButton::click() in general, a disabled button does nothing, and the
// connected slots have run when the call returns. It needs neither focus nor a visible window.
void click(const QWidget &w, const char *button)
{
    control<QAbstractButton>(w, button)->click();
}

// Reads the tag names from column 1 in row order; column 0 holds the icon that removes the tag.
// The order matters, since a saved document keeps its tags in it.
QStringList listedTags(const QWidget &w)
{
    QStringList tags;
    for (int row = 0; row < tagList(w)->rowCount(); ++row)
        tags << tagList(w)->item(row, 1)->text();
    return tags;
}

// Counts a child as well: an editable combo box or a date edit passes the focus to the line edit
// inside it. It asks the window and not the application, so the answer holds even when the window
// is not the active one.
bool focusIn(const QWidget &window, const char *name)
{
    const QWidget *wanted = control<QWidget>(window, name);
    const QWidget *focus = window.focusWidget();
    return focus && (focus == wanted || wanted->isAncestorOf(focus));
}

// The menu's items below its grey title and the separator.
QList<QAction *> menuItems(const QWidget &w)
{
    // A menu of four actions leaves two items, so index 0 in the tests is the first thing a user
    // can choose. A menu that has not been filled gives an empty list.
    QList<QAction *> items = popupMenu(w)->actions();
    return items.mid(2);
}

// Empty for a menu that was never filled, so a comparison then fails with a readable difference
// instead of reading past the end of the list.
QString menuTitle(const QWidget &w)
{
    const QList<QAction *> all = popupMenu(w)->actions();
    return all.isEmpty() ? QString() : all.first()->text();
}

// Chooses a menu item as a click does: the menu closes, then the item acts.
void choose(const QWidget &w, int item)
{
    // Refuses to act on a menu that is not open or has too few items. Without these checks
    // trigger() would run the command behind a menu the user could not have seen, and the test
    // would pass for the wrong reason.
    PopupMenu *menu = popupMenu(w);
    QVERIFY(menu->isVisible());
    const QList<QAction *> items = menuItems(w);
    QVERIFY(item < items.size());
    menu->hide();
    items.at(item)->trigger();
}

// As a keyboard sends it: to the widget that has the focus.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The application's focus widget is null while none of its windows is active. A test that
    // presses keys must therefore go through showDialog() first.
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);
    QTest::keyClick(focus, key, modifiers);
}

// Uses show() and not exec(), so the test keeps control while the dialog is open. Waiting for the
// active window matters because key presses go to the application's focus widget.
void showDialog(QDialog &w)
{
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

// Takes the right to write to a file or folder away while it lives: its permissions, or for
// root, who writes whatever they say, a read-only view of it mounted over it.
class WriteProtection
{
public:
    // Picks the way by the effective user. Neither way is certain to work: changing permissions
    // may be refused, and mounting may be forbidden inside a container. The result is therefore
    // kept for isActive(), and a test must check it before it relies on the protection.
    explicit WriteProtection(const QString &path)
        : m_path(path)
        , m_native(QFile::encodeName(path))
        , m_permissions(QFile::permissions(path))
    {
        // For an ordinary user dropping the write bits is enough. On a folder this stops files
        // from being created, renamed or removed in it; on a file it stops opening it for writing.
        if (::geteuid() != 0) {
            m_active = QFile::setPermissions(path, m_permissions & ~(QFile::WriteOwner | QFile::WriteUser
                                                                   | QFile::WriteGroup | QFile::WriteOther));
            return;
        }
        // First the path is mounted over itself, which gives it a mount of its own. Only such a
        // mount can be made read-only without touching the rest of the file system.
        if (::mount(m_native.constData(), m_native.constData(), nullptr, MS_BIND, nullptr) != 0)
            return;
        // Set before the second mount call, so the destructor removes the first mount even when
        // turning it read-only fails.
        m_mounted = true;
        // Linux ignores the read-only flag when a bind mount is first made; it takes this second
        // call with MS_REMOUNT to apply it.
        m_active = ::mount(nullptr, m_native.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    }
    // Undoes exactly what the constructor achieved. The mount is tested first, because m_active
    // can be true in both cases while the permissions were changed only without a mount.
    // MNT_DETACH takes the mount away even if something still has a file open below it.
    ~WriteProtection()
    {
        if (m_mounted)
            ::umount2(m_native.constData(), MNT_DETACH);
        else if (m_active)
            QFile::setPermissions(m_path, m_permissions);
    }
    // A copy would undo the protection a second time, and the first of the two to go would end it
    // while the other still claims to be active.
    WriteProtection(const WriteProtection &) = delete;
    WriteProtection &operator=(const WriteProtection &) = delete;
    // False means the path can still be written, and a test that went on would then blame the
    // dialog for a save that rightly worked.
    bool isActive() const { return m_active; }

private:
    QString m_path;
    // The path in the bytes the system calls take. It is kept as a member because the destructor
    // needs the same bytes for the unmount.
    QByteArray m_native;
    // The permissions as they were before the change, so the destructor restores them exactly and
    // does not just add write bits back.
    QFile::Permissions m_permissions;
    bool m_mounted = false;
    bool m_active = false;
};

// The dialog's size at the desktop's usual font: the original form's, taller by the strip of pages.
QSize designedSize()
{
    // A twip is 1/1440 of an inch, so the form is 5.5 inches high and a little under 5.3 wide.
    // Going through toPixels() keeps the comparison free of a fixed pixel count.
    return QSize(twips::toPixels(7620), twips::toPixels(7920));
}

// The rectangle of a control, found by its name, in the window's coordinates.
QRect placeIn(const QWidget &window, const char *name)
{
    return test::placeIn(&window, control<QWidget>(window, name));
}

// `left` ends before `right` begins, and the two share a line.
bool leftOfOnALine(const QRect &left, const QRect &right)
{
    // QRect::right() is the last column inside the rectangle, so two controls that touch, one
    // ending at 9 and the next starting at 10, still pass. The shared line is judged by the middle
    // of the right one: with the left from 10 to 30, a right one centred on 20 passes and one
    // centred on 31 does not.
    return left.right() < right.left() && left.top() <= right.center().y() && right.center().y() <= left.bottom();
}

// Ways of closing the dialog, as the user has them.
enum class Closing { CancelButton, Escape, CloseBox };

// Who holds the second dialog in the tests of the working PDF.
enum class Second { SameProgram, ProgramOfTheSameUser, ProgramOfAnotherUser };

} // namespace

// Lets the test table carry the enum as a column and QFETCH read it back. The macro has to stand
// at global scope, outside the anonymous namespace that holds the enums.
Q_DECLARE_METATYPE(Closing)
Q_DECLARE_METATYPE(Second)

class tst_Document : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<test::Fixture> f;
    // Shared by the dialogs one test opens through dialog(), as one program shares its scanner.
    // The test that needs two scanners makes the second one itself.
    std::unique_ptr<FakeScanner> fake;
    // The data folder in use. month() builds its paths from it, so a test that moves the archive
    // elsewhere has to assign it again.
    QString data;

    Archive &archive() { return f->archive(); }
    Database &db() { return archive().database(); }
    // The location is month and two-digit year of the document's date: a document dated 15 March
    // 2010 lies in "0310". The path is only put together; the folder need not exist.
    QString month(const QString &location) const { return data + QStringLiteral("/scanned_files/") + location; }

    // Builds the dialog without showing it. Much can be tested that way, since clicks and text
    // setters work on a hidden dialog; keys, mouse positions and visibility need showDialog() as
    // well.
    std::unique_ptr<DocumentDialog> dialog(const DocumentRequest &request = {})
    {
        return std::make_unique<DocumentDialog>(archive(), f->settings, f->seams(), *fake, f->ownFolder(), request,
                                                nullptr);
    }
    // The second member of the request, the path of an unfiled PDF, stays empty: the dialog opens
    // on a record.
    std::unique_ptr<DocumentDialog> editor(DocumentId id) { return dialog(DocumentRequest{id, {}}); }

    // Ends the program on failure because QVERIFY cannot be used here: it leaves by a plain
    // return, which a function with a result does not allow. The other helpers that return a value
    // do the same.
    TagId newTag(const QString &name)
    {
        const Outcome<Tag> tag = archive().addTag(name);
        if (!tag)
            qFatal("cannot add the tag %s", qPrintable(name));
        return tag->id;
    }

    // A stored document with its rows and its PDF, filed on 2 April 2010 at 09:05:07.
    DocumentId storeDocument(const QString &description, const QDate &date, const QList<TagId> &tags)
    {
        // The description is written into the file, so two stored documents differ in bytes and a
        // test can tell whose PDF it is looking at. The source is removed afterwards, which leaves
        // the copy in the archive as the only one and the name free for the next call.
        const QString source = QDir(f->root()).filePath(QStringLiteral("stored.pdf"));
        writeFile(source, "%PDF-1.4\n% the stored scan of " + description.toUtf8() + "\n%%EOF\n");
        const Outcome<DocumentId> filed = archive().fileDocument(DocumentDraft{date, description, tags, source});
        if (!filed)
            qFatal("cannot file %s: %s", qPrintable(description), qPrintable(filed.problem().message));
        QFile::remove(source);
        return *filed;
    }

    // Empty when the record does not exist. The path itself is taken without a check, so call this
    // only for rows whose folder and file name the archive accepts.
    QString storedPdf(DocumentId id)
    {
        const std::optional<Document> stored = archive().document(id);
        return stored ? *archive().pdfPath(*stored) : QString();
    }

    // Reads the first column of the first row. No row gives -1, while an SQL NULL gives 0:
    // max(link) over an empty table does return one row, holding NULL, so it ends up as 0.
    qint64 number(const QString &query, const QVariantList &values = {})
    {
        QSqlQuery q = db().prepare(query, values);
        return q.next() ? q.value(0).toLongLong() : -1;
    }

    // Sorted by tag number, so this shows which tags a document has but not the order they were
    // given in. Tests that care about the order ask archive().tagsOf() instead.
    QList<TagId> taggedOf(DocumentId scan)
    {
        QList<TagId> tags;
        QSqlQuery q = db().prepare(QStringLiteral("SELECT tag FROM tagged WHERE scan = ? ORDER BY tag"), {scan});
        while (q.next())
            tags << q.value(0).toInt();
        return tags;
    }

    // In ascending record number, so first() is the document filed earliest as long as numbers are
    // handed out upwards. Several tests rely on this to find the first and the second save.
    QList<DocumentId> documents()
    {
        QList<DocumentId> ids;
        QSqlQuery q = db().prepare(QStringLiteral("SELECT link FROM scans ORDER BY link"), {});
        while (q.next())
            ids << q.value(0).toInt();
        return ids;
    }

    // The record number the next document or tag gets.
    qint32 nextLink()
    {
        // The counter alone is not enough, since rows may have been inserted past it. With the
        // counter at 5 and a highest document of 7 the next number is 8; with the counter at 9 it
        // is 9. On an empty table the second value is 1.
        return static_cast<qint32>(std::max(number(QStringLiteral("SELECT newlink FROM comp")),
                                            number(QStringLiteral("SELECT max(link) FROM scans")) + 1));
    }

    // Does the three steps of a scan: button, source, settings. The settings answer is set first
    // because choosing the source is what asks for it. With the fake scanner the scan is over when
    // this returns, so the caller can check the result at once.
    static void scan(QWidget &w, int source = 0)
    {
        ScanSettingsDialog::setNextAnswer(ScanSettings());
        scanButton(w)->click();
        choose(w, source);
    }

    // Sets the text and presses the Add button, so it needs no focus and no active window. What
    // happens when a user types and presses Enter has a test of its own.
    static void typeTag(QWidget &w, const QString &text)
    {
        tagPicker(w)->setEditText(text);
        click(w, "addTagButton");
    }

    // A new document ready to be saved: dated 15 March 2010, tagged, scanned.
    static void prepareNew(QWidget &w, const QString &description, const QStringList &tags)
    {
        // March on purpose: the fixed clock stands in April, so a folder named after the
        // document's date, "0310", cannot be mistaken for one named after today. Tags that do not
        // exist yet are created by typing them. The scan comes from the first source.
        dateEdit(w)->setDate(QDate(2010, 3, 15));
        descriptionEdit(w)->setText(description);
        for (const QString &tag : tags)
            typeTag(w, tag);
        scan(w);
    }

    // A real file for the import, in a folder of its own: a PDF of `pages` A4 pages, portrait.
    QString samplePdf(const QString &name, int pages)
    {
        // Kept in a folder of its own, so imported files lie apart from the data folder and from
        // the file names that tests create directly in the fixture's root.
        const QString path = QDir(f->root()).filePath(QStringLiteral("files/") + name);
        test::writeSamplePdf(path, pages);
        return path;
    }

    // A picture without a resolution, landscape, so that its page tells it apart from an A4
    // page of a sample PDF.
    QString samplePicture(const QString &name, const char *format)
    {
        // QImage::save() does not create folders, hence the mkpath. At 300 by 200 the picture is
        // wider than high, so orientations() shows its page as "L" next to the "P" of a sample
        // page.
        const QString path = QDir(f->root()).filePath(QStringLiteral("files/") + name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage picture(300, 200, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        if (!picture.save(path, format))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // The files a stored document was made of, filed through a dialog of its own.
    DocumentId fileThroughDialog(const QStringList &files, const QString &description)
    {
        // Goes through the dialog and not through the archive, because only an import records
        // which source files a document came from, which the duplicate test needs. The date is
        // left alone, so the document carries the fixed clock's date. The tag is "Bills".
        f->filePicker.answers.enqueue(files);
        const auto w = dialog();
        w->show();
        click(*w, "importButton");
        descriptionEdit(*w)->setText(description);
        typeTag(*w, QStringLiteral("Bills"));
        click(*w, "saveButton");
        // A refused save leaves the list empty, and first() on an empty list would then be
        // invalid. Stopping here also names the document that failed.
        if (w->filed().size() != 1)
            qFatal("%s was not filed", qPrintable(description));
        return w->filed().first().id;
    }

    // Each page's orientation in the PDF, 'P' portrait or 'L' landscape, in page order.
    static QString orientations(const QString &pdf)
    {
        // Judges by the size of the paper alone. A picture followed by two sample pages gives
        // "LPP"; a square page would count as portrait.
        QString pages;
        for (const QSizeF &size : test::pdfPageSizes(pdf))
            pages += size.width() > size.height() ? QLatin1Char('L') : QLatin1Char('P');
        return pages;
    }

    // Tab from where the focus is until the strip of pages has it.
    static void tabToStrip(QWidget &w)
    {
        // Stops after 30 presses, more than the tab stops of the dialog, so a strip that cannot be
        // reached fails the test instead of hanging it. Needs an active window, since press()
        // does.
        for (int pressed = 0; pressed < 30 && !focusIn(w, "pageStrip"); ++pressed)
            press(Qt::Key_Tab);
        QVERIFY(focusIn(w, "pageStrip"));
    }

    static PageStrip *pageStrip(const QWidget &w) { return control<PageStrip>(w, "pageStrip"); }
    // The text as it stands, such as "1 page" or "3 pages", and empty when the dialog has no count
    // to show.
    static QString pagesShown(const QWidget &w) { return control<QLabel>(w, "pagesLabel")->text(); }

private slots:
    void initTestCase()
    {
        // Before SANE first starts: the test backend only, from the scanner tests' folder.
        qputenv("SANE_CONFIG_DIR", FILORA_SANE_CONFIG_DIR);
    }

    // Qt Test calls a slot named like a test with "_data" at the end to fill its table, then runs
    // the test once per row. The column names must match the names in QFETCH exactly.
    void theme_textsReadable_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::newRow("light") << test::lightPalette();
        QTest::newRow("dark") << test::darkPalette();
    }

    void theme_textsReadable()
    {
        QFETCH(QPalette, palette);
        // Made before the dialog, so the controls are created under the palette being tested, and
        // kept until the end of the test.
        const test::ApplicationPalette theme(palette);
        const auto d = dialog();
        d->show();
        // Waits only until the window is drawn. The contrast is measured on painted pixels and
        // does not depend on the window being active.
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        for (const char *name : {"dateLabel", "descriptionLabel", "tagsLabel", "scanLabel"}) {
            // Searched directly and not through control(), so a missing label fails this row and
            // names the label instead of ending the program.
            const auto *label = d->findChild<QLabel *>(QLatin1String(name));
            QVERIFY2(label, name);
            QVERIFY2(test::textContrast(label, label->contentsRect()) >= 4.5, name);
        }
    }

    void init()
    {
        // Runs before each row and not just once per test function, so rows cannot see each
        // other's documents, settings or messages. The data functions run earlier still and must
        // not use the fixture.
        f = std::make_unique<test::Fixture>();
        data = f->makeDataFolder().dataFolder();
        // mkdir() returns false for a folder that exists, so this also makes sure the fixture
        // starts without one. A test that needs the folder missing removes it again.
        QVERIFY(QDir(data).mkdir(QStringLiteral("scanned_files")));
        fake = std::make_unique<FakeScanner>();
        // The date is what a new dialog proposes, and date and time together go into the names of
        // filed PDFs: 2 April 2010 at 09:05:07 becomes "040210090507". Without a fixed clock no
        // test could name the file it expects.
        clock::setFixed(QDateTime(QDate(2010, 4, 2), QTime(9, 5, 7)));
    }

    void cleanup()
    {
        // The prepared answer and the clock belong to the program and not to the fixture, so they
        // would outlive it. An answer left behind by a test that failed early would otherwise be
        // taken by the next one.
        ScanSettingsDialog::clearNextAnswer();
        clock::setFixed(QDateTime());
        // The scanner goes before the fixture, the reverse of init().
        fake.reset();
        f.reset();
    }

    void opensClearedForNewDocument()
    {
        // Created in the reverse of alphabetical order, so the picker shows them as expected below
        // only if it sorts them by name.
        newTag(QStringLiteral("Taxes"));
        newTag(QStringLiteral("Bills"));
        const auto w = dialog();
        // The dialog has already decided where its working PDF will lie, but the file appears only
        // with the first pages. Tests use its existence as the sign that pages are held.
        QVERIFY(!QFile::exists(w->workingPdfPath()));
        QCOMPARE(QFileInfo(w->workingPdfPath()).absolutePath(), f->ownFolder());
        QCOMPARE(w->objectName(), QStringLiteral("frmScanNew"));
        QCOMPARE(w->windowTitle(), QStringLiteral("New Scan"));
        QCOMPARE(w->size(), designedSize());
        // Equal limits mean the user cannot resize the window, which goes with the missing
        // minimize and maximize buttons.
        QCOMPARE(w->minimumSize(), w->maximumSize());
        QVERIFY(!(w->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(dateEdit(*w)->date(), QDate(2010, 4, 2));
        QCOMPARE(dateEdit(*w)->displayFormat(), QStringLiteral("MM/dd/yyyy"));
        QVERIFY(descriptionEdit(*w)->text().isEmpty());
        QVERIFY(listedTags(*w).isEmpty());
        QCOMPARE(scanLabel(*w)->text(), QStringLiteral("Scan"));
        QVERIFY(!viewButton(*w)->isEnabled());
        QVERIFY(scanButton(*w)->isEnabled());
        QCOMPARE(scanButton(*w)->toolTip(), QStringLiteral("Scan (Ctrl+Shift+S)"));
        QCOMPARE(viewButton(*w)->toolTip(), QStringLiteral("View PDF File (Ctrl+O)"));
        QCOMPARE(scanButton(*w)->accessibleName(), QStringLiteral("Scan"));
        QCOMPARE(viewButton(*w)->accessibleName(), QStringLiteral("View PDF File"));
        QCOMPARE(control<QPushButton>(*w, "saveButton")->text(), QStringLiteral("&Save"));
        // In a button text a doubled ampersand shows one, and a single one marks the access key:
        // the button reads "Save & New" and answers to Alt+N.
        QCOMPARE(control<QPushButton>(*w, "saveAndNewButton")->text(), QStringLiteral("Save && &New"));
        QCOMPARE(control<QPushButton>(*w, "cancelButton")->text(), QStringLiteral("&Cancel"));
        QCOMPARE(control<QPushButton>(*w, "helpButton")->text(), QStringLiteral("Help"));
        QCOMPARE(control<QPushButton>(*w, "helpButton")->toolTip(), QStringLiteral("Help (F1)"));
        QCOMPARE(control<QToolButton>(*w, "saveOptionsButton")->toolTip(),
                 QStringLiteral("Tags after Save & New (Ctrl+Shift+N)"));
        QCOMPARE(control<QToolButton>(*w, "saveOptionsButton")->accessibleName(),
                 QStringLiteral("Tags after Save & New"));
        QCOMPARE(control<QToolButton>(*w, "addTagButton")->toolTip(), QStringLiteral("Add the tag"));
        QComboBox *picker = tagPicker(*w);
        QCOMPARE(picker->count(), 2);
        QCOMPARE(picker->itemText(0), QStringLiteral("Bills"));
        QCOMPARE(picker->itemText(1), QStringLiteral("Taxes"));
        QVERIFY(picker->currentText().isEmpty());
        QCOMPARE(picker->lineEdit()->placeholderText(), QStringLiteral("Enter or Select"));
        // A new dialog reports three separate things: no record being edited, no pages of its own,
        // nothing saved yet. The tests below change them independently of each other.
        QVERIFY(!w->editedDocument());
        QVERIFY(!w->hasScan());
        QVERIFY(!w->hasSaved());
    }

    void titleNamesNewOrEdit_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("saveAndNew");
        QTest::addColumn<QString>("title");
        QTest::newRow("new document") << false << false << QStringLiteral("New Scan");
        QTest::newRow("stored document") << true << false << QStringLiteral("Edit Scan");
        QTest::newRow("stored document, Save & New") << true << true << QStringLiteral("New Scan");
    }

    void titleNamesNewOrEdit()
    {
        QFETCH(bool, edit);
        QFETCH(bool, saveAndNew);
        QFETCH(QString, title);
        const TagId bills = newTag(QStringLiteral("Bills"));
        const auto w = edit ? editor(storeDocument(QStringLiteral("before"), QDate(2010, 3, 15), {bills})) : dialog();
        // The object name stays the same for new and stored documents, although the title changes.
        // It is the key under which the window's position is kept in the settings.
        QCOMPARE(w->objectName(), QStringLiteral("frmScanNew"));
        if (saveAndNew) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Edit Scan"));
            click(*w, "saveAndNewButton");
            // Save & New turns the dialog from editing a record to entering a new one, so the
            // title has to follow while the window stays open.
            QVERIFY(w->hasSaved());
        }
        QCOMPARE(w->windowTitle(), title);
    }

    void accessKeysReachTheFields_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("field");
        QTest::newRow("Alt+D, the date") << int(Qt::Key_D) << "dateEdit";
        QTest::newRow("Alt+E, the description") << int(Qt::Key_E) << "descriptionEdit";
        QTest::newRow("Alt+T, the tags") << int(Qt::Key_T) << "tagPicker";
    }

    void accessKeysReachTheFields()
    {
        QFETCH(int, key);
        QFETCH(QString, field);
        const auto w = dialog();
        showDialog(*w);
        // The dialog opens with the focus in the description, so Alt+E would pass there without
        // doing anything. Starting from a button makes each row prove a real move.
        control<QWidget>(*w, "saveButton")->setFocus();

        press(static_cast<Qt::Key>(key), Qt::AltModifier);

        QTRY_VERIFY(focusIn(*w, qPrintable(field)));
    }

    void layoutAtEveryFont_data()
    {
        test::addFontAndScreenRows();
    }

    void layoutAtEveryFont()
    {
        QFETCH(qreal, fontScale);
        QFETCH(QSize, screen);
        // Set before the dialog is built, so its layout is worked out with the scaled font from
        // the start.
        const test::ScaledApplicationFont font(fontScale);
        // Ten pages make the count label a longer text than one page would, and after the scan all
        // parts of the scan panel are in use when the layout is measured.
        fake->pages = 10;
        const TagId bills = newTag(QStringLiteral("Bills"));
        const auto w = editor(storeDocument(QStringLiteral("A description long enough to fill the field"),
                                            QDate(2010, 12, 28), {bills}));
        showDialog(*w);
        scan(*w);
        QCOMPARE(control<QLabel>(*w, "pagesLabel")->text(), QStringLiteral("10 pages"));

        const QStringList problems = test::layoutProblems(w.get());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        // The dialog keeps its designed size while that holds everything, and fits the screen.
        if (fontScale == 1.0)
            QCOMPARE(w->size(), designedSize());
        // A large font may make the dialog grow beyond its designed size, but not beyond the
        // screen of the row.
        QVERIFY(w->width() <= screen.width() && w->height() <= screen.height());

        const QRect scanPanel = placeIn(*w, "scanPanel");
        const QRect fieldsPanel = placeIn(*w, "fieldsPanel");
        // From here on the checks compare edges of rectangles in the window's own coordinates.
        // They fix the order of the controls and some least widths, not exact positions, so the
        // same checks hold at each font size.
        QVERIFY(scanPanel.right() < fieldsPanel.left());
        QVERIFY(scanPanel.width() >= twips::toPixels(1560));
        QVERIFY(placeIn(*w, "scanLabel").bottom() < placeIn(*w, "pagesLabel").top());
        QVERIFY(placeIn(*w, "pagesLabel").bottom() < placeIn(*w, "scanButton").top());
        // Import and the choice of adding pages beside the scan button, the View button below them.
        QVERIFY(placeIn(*w, "scanButton").bottom() < placeIn(*w, "importButton").top());
        QVERIFY(placeIn(*w, "importButton").bottom() < placeIn(*w, "addPagesBox").top());
        QVERIFY(placeIn(*w, "addPagesBox").bottom() < placeIn(*w, "viewButton").top());
        // The pages across the dialog below both panels.
        const QRect strip = placeIn(*w, "pageStrip");
        // Compared with the lower of the two panels, since either may be the taller one depending
        // on the font.
        QVERIFY(strip.top() > std::max(scanPanel.bottom(), fieldsPanel.bottom()));
        QVERIFY(strip.left() <= scanPanel.left() && strip.right() >= fieldsPanel.right());
        for (const char *button : {"scanButton", "viewButton"})
            QVERIFY(placeIn(*w, button).width() >= twips::toPixels(1080));
        QVERIFY(leftOfOnALine(placeIn(*w, "dateLabel"), placeIn(*w, "dateEdit")));
        QVERIFY(leftOfOnALine(placeIn(*w, "descriptionLabel"), placeIn(*w, "descriptionEdit")));
        QVERIFY(leftOfOnALine(placeIn(*w, "tagsLabel"), placeIn(*w, "tagPicker")));
        QVERIFY(leftOfOnALine(placeIn(*w, "tagPicker"), placeIn(*w, "addTagButton")));
        QVERIFY(placeIn(*w, "dateEdit").bottom() < placeIn(*w, "descriptionEdit").top());
        QVERIFY(placeIn(*w, "descriptionEdit").bottom() < placeIn(*w, "tagPicker").top());
        QVERIFY(placeIn(*w, "tagPicker").bottom() < placeIn(*w, "tagList").top());
        // The buttons in one row below both panels, in their order.
        const QStringList row{"helpButton", "cancelButton", "saveButton", "saveAndNewButton", "saveOptionsButton"};
        // Each button is compared with the one before it, so the chain proves the whole order from
        // left to right. The first has no neighbour and is checked only for lying below the strip.
        for (qsizetype k = 0; k < row.size(); ++k) {
            const QRect button = placeIn(*w, qPrintable(row.at(k)));
            QVERIFY2(button.top() > strip.bottom(), qPrintable(row.at(k)));
            if (k > 0)
                QVERIFY2(leftOfOnALine(placeIn(*w, qPrintable(row.at(k - 1))), button), qPrintable(row.at(k)));
        }
    }

    void tabOrderFollowsTheRows_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QStringList>("order"); // from the description, where the dialog opens, round
        // Lists the stops after the description, and the description itself comes last because the
        // walk ends where it began. That makes 14 stops for a new document and 15 for a stored
        // one, whose View button is enabled.
        const QStringList before{"tagPicker",  "addTagButton",     "tagList",           "pageStrip",
                                 "helpButton", "cancelButton",     "saveButton",        "saveAndNewButton",
                                 "saveOptionsButton", "scanButton", "importButton",     "addPagesBox"};
        // Nothing to view yet: Tab passes the disabled View button by.
        QTest::newRow("new document") << false << before + QStringList{"dateEdit", "descriptionEdit"};
        QTest::newRow("stored document") << true << before + QStringList{"viewButton", "dateEdit", "descriptionEdit"};
    }

    void tabOrderFollowsTheRows()
    {
        QFETCH(bool, stored);
        QFETCH(QStringList, order);
        const TagId bills = newTag(QStringLiteral("Bills"));
        const auto w = stored ? editor(storeDocument(QStringLiteral("stored"), QDate(2010, 3, 15), {bills})) : dialog();
        showDialog(*w);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        // The expected lists are written from this starting point. If the dialog opened with
        // another control focused, the same circle would come out shifted and fail.
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("descriptionEdit"));

        QCOMPARE(test::tabCycle(), order);

        // Shift+Tab back the same way round, a walk test::tabCycle() does not take.
        QStringList backward;
        // Each stop is put in front of the earlier ones, which turns the backward walk into
        // forward order. For an order A B C D, starting on D, the presses reach C, B, A and D, and
        // the list ends up as D A B C: the last stop followed by the others. That is the value
        // compared below.
        for (qsizetype k = 0; k < order.size(); ++k) {
            press(Qt::Key_Backtab, Qt::ShiftModifier);
            backward.prepend(QApplication::focusWidget()->objectName());
        }
        QCOMPARE(backward, QStringList{order.last()} + order.first(order.size() - 1));
    }

    void commandKeys_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("focus");
        // Each command is paired with four places for the focus, which gives 36 rows. A field such
        // as the date edit or the tag table handles keys itself and could swallow a shortcut, so
        // trying one field would not be enough.
        const struct
        {
            const char *command;
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
        } commands[] = {
            {"scan", Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier},
            {"view", Qt::Key_O, Qt::ControlModifier},
            {"help", Qt::Key_F1, Qt::NoModifier},
            {"cancel", Qt::Key_C, Qt::AltModifier},
            {"save", Qt::Key_S, Qt::AltModifier},
            {"save and new", Qt::Key_N, Qt::AltModifier},
            {"save options", Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier},
            {"import", Qt::Key_I, Qt::AltModifier},
            {"add pages", Qt::Key_A, Qt::AltModifier},
        };
        for (const auto &command : commands) {
            for (const char *focus : {"descriptionEdit", "dateEdit", "tagPicker", "tagList"}) {
                // Key and modifiers are stored as plain integers because the columns were declared
                // as int; the test casts them back.
                QTest::addRow("%s, in %s", command.command, focus)
                    << command.command << int(command.key) << int(command.modifiers) << focus;
            }
        }
    }

    void commandKeys()
    {
        QFETCH(QString, command);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, focus);
        const auto w = dialog();
        showDialog(*w);
        // A complete document, so none of the commands is held back for lack of content: Save can
        // file it, View has a PDF, Cancel has a scan to ask about.
        prepareNew(*w, QStringLiteral("keyed"), {QStringLiteral("Bills")});
        QVERIFY(w->hasScan());
        // The scan has opened and closed a menu, which can take the activation with it. Keys need
        // the dialog to be the active window again.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        control<QWidget>(*w, qPrintable(focus))->setFocus();
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), focus);
        // Only Cancel asks a question here. For the other commands the answer stays in the queue,
        // and the check near the end makes sure that no message appeared.
        f->messages.answers.enqueue(Messages::Answer::Yes);

        press(static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));

        // Each branch looks for the one visible effect of its command. The QTRY forms run the
        // event loop while they wait, so a command that acts through the event queue is seen too.
        if (command == QLatin1String("scan")) {
            QTRY_VERIFY(popupMenu(*w)->isVisible());
            QCOMPARE(menuTitle(*w), QStringLiteral("Select which scanner"));
        } else if (command == QLatin1String("view")) {
            QTRY_COMPARE(f->desktop.openedFiles, QStringList{w->workingPdfPath()});
        } else if (command == QLatin1String("help")) {
            QTRY_COMPARE(f->desktop.urls, QList<QUrl>{f->settings.webPage(QStringLiteral("/help/index.html"))});
        } else if (command == QLatin1String("cancel")) {
            QTRY_VERIFY(!w->isVisible());
            QCOMPARE(w->result(), int(QDialog::Rejected));
            QCOMPARE(f->messages.texts(), QStringList{QStringLiteral("Discard the scanned page?")});
            QVERIFY(documents().isEmpty());
        } else if (command == QLatin1String("save")) {
            QTRY_VERIFY(!w->isVisible());
            QCOMPARE(w->result(), int(QDialog::Accepted));
            QCOMPARE(documents().size(), 1);
        } else if (command == QLatin1String("save and new")) {
            QTRY_COMPARE(documents().size(), 1);
            QVERIFY(w->isVisible());
            QVERIFY(descriptionEdit(*w)->text().isEmpty());
        } else if (command == QLatin1String("import")) {
            QTRY_COMPARE(f->filePicker.titles, QStringList{QStringLiteral("Import PDFs and pictures")});
        } else if (command == QLatin1String("add pages")) {
            QTRY_VERIFY(control<QCheckBox>(*w, "addPagesBox")->isChecked());
            QVERIFY(f->settings.addPages());
        } else {
            QTRY_VERIFY(popupMenu(*w)->isVisible());
            QCOMPARE(menuTitle(*w), QStringLiteral("After you click 'Save && New...'"));
        }
        // These last checks rule out side effects: no file picker, no message and no filed
        // document, except for the command that is meant to cause it. Alt+S and Ctrl+Shift+S are
        // close enough to be confused, for example.
        if (command != QLatin1String("import"))
            QVERIFY(f->filePicker.titles.isEmpty());
        if (command != QLatin1String("cancel"))
            QVERIFY(f->messages.shown.isEmpty());
        // The key ran its own command and no other.
        if (command != QLatin1String("save") && command != QLatin1String("save and new"))
            QVERIFY(documents().isEmpty());
    }

    void accessKeysAreUnique()
    {
        const auto w = dialog();
        QStringList keys;
        const auto keep = [&keys](const QString &text) {
            // Gives "Alt+S" for "&Save" and an empty sequence for a text without a marked letter,
            // so unmarked controls drop out. The doubled ampersand in "Save && &New" is passed
            // over and N is found.
            const QKeySequence key = QKeySequence::mnemonic(text);
            if (!key.isEmpty())
                keys << key.toString();
        };
        for (const QAbstractButton *button : w->findChildren<QAbstractButton *>())
            keep(button->text());
        for (const QLabel *label : w->findChildren<QLabel *>())
            keep(label->text());
        // Two known keys are looked for first. If the search found no texts at all, the comparison
        // of sizes below would pass with nothing tested.
        QVERIFY(keys.contains(QStringLiteral("Alt+I")));
        QVERIFY(keys.contains(QStringLiteral("Alt+A")));
        QStringList unique = keys;
        unique.removeDuplicates();
        // Two controls with the same letter would make the list shorter once duplicates are
        // removed. Qt then only moves between the two instead of pressing either, so neither key
        // would work.
        QCOMPARE(keys.size(), unique.size());
    }

    void scanButtonNeedsASource_data()
    {
        QTest::addColumn<int>("sources");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("no source") << 0 << false;
        QTest::newRow("one source") << 1 << true;
        QTest::newRow("two sources") << 2 << true;
    }

    void scanButtonNeedsASource()
    {
        QFETCH(int, sources);
        QFETCH(bool, enabled);
        // The list has to be set before the dialog is built, since the dialog asks for devices
        // while it is being built and the fake answers at once.
        fake->sources.clear();
        for (int k = 0; k < sources; ++k)
            fake->sources << QStringLiteral("Source %1").arg(k);
        const auto w = dialog();
        QCOMPARE(scanButton(*w)->isEnabled(), enabled);
    }

    void scanButtonWhileDiscovering()
    {
        fake->discoveryPending = true;
        const auto w = dialog();
        // The dialog asked for the devices and stays usable while they are looked for.
        QCOMPARE(fake->discoveries, 1);
        QToolButton *button = scanButton(*w);
        QVERIFY(button->isEnabled());
        QCOMPARE(button->toolTip(), QStringLiteral("Scan (Ctrl+Shift+S)"));
        PopupMenu *menu = popupMenu(*w);
        // Nothing can be shown yet, but the click is not lost: the dialog keeps it and opens the
        // menu itself when the list arrives.
        button->click();
        QVERIFY(!menu->isVisible());

        // A click meanwhile shows the menu as soon as the devices are known.
        fake->deliver();
        QVERIFY(menu->isVisible());
        QCOMPARE(menuTitle(*w), QStringLiteral("Select which scanner"));
        QCOMPARE(menuItems(*w).size(), 1);
        QCOMPARE(menuItems(*w).first()->text(), QStringLiteral("Flatbed"));
        menu->hide();
        QVERIFY(button->isEnabled());

        // A dialog opened later takes the devices found.
        const auto again = dialog();
        // Still one request: the second dialog found the scanner's list filled and did not start
        // another search.
        QCOMPARE(fake->discoveries, 1);
        QVERIFY(scanButton(*again)->isEnabled());
    }

    void noScannerFound()
    {
        fake->sources.clear();
        fake->discoveryPending = true;
        const auto w = dialog();
        // This click waits for the list as in the test before. When the list comes back empty, the
        // wait has to end without an empty menu appearing.
        scanButton(*w)->click();
        fake->deliver();

        QToolButton *button = scanButton(*w);
        QVERIFY(!button->isEnabled());
        QCOMPARE(button->text(), QStringLiteral("No scanner found"));
        QCOMPARE(button->toolTip(), QStringLiteral("No scanner found"));
        QCOMPARE(button->accessibleName(), QStringLiteral("No scanner found"));
        // The button shows only its icon; the label above it says it in words.
        QCOMPARE(w->findChild<QLabel *>(QStringLiteral("scanLabel"))->text(), QStringLiteral("No scanner found"));
        QVERIFY(!popupMenu(*w)->isVisible());

        // The next dialog looks again, and a scanner plugged in since is found.
        fake->sources = {QStringLiteral("Flatbed")};
        // An empty list is not taken as final: a new dialog searches again, which the second
        // request proves. deliver() has cleared the pending flag, so this search is answered at
        // once.
        const auto again = dialog();
        QCOMPARE(fake->discoveries, 2);
        QVERIFY(scanButton(*again)->isEnabled());
        QCOMPARE(scanButton(*again)->accessibleName(), QStringLiteral("Scan"));
        // The first dialog hears of it too.
        QVERIFY(button->isEnabled());
        QCOMPARE(button->toolTip(), QStringLiteral("Scan (Ctrl+Shift+S)"));
    }

    void loadsStoredDocument()
    {
        const TagId bills = newTag(QStringLiteral("Bills"));
        const TagId taxes = newTag(QStringLiteral("Taxes"));
        const TagId gone = newTag(QStringLiteral("Gone"));
        const DocumentId id =
            storeDocument(QStringLiteral("O'Brien's invoice"), QDate(2010, 3, 15), {taxes, gone, bills});
        // Deletes the tag behind the archive's back and leaves the document's link to it in place.
        // That is the state another tool can leave in the database, and the dialog has to open on
        // it without a message.
        db().execute(QStringLiteral("DELETE FROM tags WHERE link = ?"), {gone});
        const auto w = editor(id);
        showDialog(*w);
        QCOMPARE(w->editedDocument(), std::optional<DocumentId>(id));
        QLineEdit *description = descriptionEdit(*w);
        QCOMPARE(description->text(), QStringLiteral("O'Brien's invoice"));
        // The whole description is selected, so typing replaces it at once.
        QCOMPARE(description->selectedText(), description->text());
        QVERIFY(focusIn(*w, "descriptionEdit"));
        QCOMPARE(dateEdit(*w)->date(), QDate(2010, 3, 15));
        // In the order they were given; a tag that is gone is left out.
        QCOMPARE(listedTags(*w), (QStringList{QStringLiteral("Taxes"), QStringLiteral("Bills")}));
        QCOMPARE(tagList(*w)->currentRow(), 0);
        QCOMPARE(tagList(*w)->currentColumn(), 1);
        QCOMPARE(scanLabel(*w)->text(), QStringLiteral("Re-Scan"));
        QVERIFY(viewButton(*w)->isEnabled());
        QVERIFY(!w->hasScan());
        QVERIFY(f->messages.shown.isEmpty());
    }

    void unknownDocumentOpensAsNew()
    {
        // No record has this number. The dialog falls back to a new document silently: no message
        // for the user and no error report.
        const auto w = editor(9999);
        showDialog(*w);
        QVERIFY(!w->editedDocument());
        QVERIFY(descriptionEdit(*w)->text().isEmpty());
        QCOMPARE(scanLabel(*w)->text(), QStringLiteral("Scan"));
        QVERIFY(f->messages.shown.isEmpty());
        QVERIFY(f->sink.reports.isEmpty());
    }

    void scanPanel_data()
    {
        QTest::addColumn<QString>("opened"); // "new", "edit" or "unfiled"
        QTest::addColumn<bool>("scanned");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("viewEnabled");
        QTest::addColumn<QString>("pages"); // the count below the label; empty when none is shown
        QTest::newRow("new, no scan") << "new" << false << "Scan" << false << QString();
        QTest::newRow("new, scanned") << "new" << true << "Re-Scan" << true << "1 page";
        // The stored PDF kept: the dialog has no count of its own to show.
        QTest::newRow("edit") << "edit" << false << "Re-Scan" << true << QString();
        QTest::newRow("edit, re-scanned") << "edit" << true << "Re-Scan" << true << "1 page";
        QTest::newRow("unfiled PDF") << "unfiled" << false << "Re-Scan" << true << QString();
        QTest::newRow("unfiled PDF, re-scanned") << "unfiled" << true << "Re-Scan" << true << "1 page";
    }

    // Covers how the scan panel depends on where the PDF comes from. A PDF that exists already,
    // stored or unfiled, is enough for "Re-Scan" and for View, but only pages the dialog took in
    // itself give a count and make hasScan() true.
    void scanPanel()
    {
        QFETCH(QString, opened);
        QFETCH(bool, scanned);
        QFETCH(QString, label);
        QFETCH(bool, viewEnabled);
        QFETCH(QString, pages);
        DocumentRequest request;
        if (opened == QLatin1String("edit"))
            request.edit = storeDocument(QStringLiteral("stored"), QDate(2010, 3, 15), {newTag("Bills")});
        // An unfiled PDF is a file that lies in a month folder without a record that names it.
        if (opened == QLatin1String("unfiled")) {
            QVERIFY(QDir().mkpath(month(QStringLiteral("0310"))));
            request.unfiledPdf = month(QStringLiteral("0310")) + QStringLiteral("/found.pdf");
            writeFile(request.unfiledPdf, "%PDF-1.4\n% found\n%%EOF\n");
        }
        const auto w = dialog(request);
        showDialog(*w);
        if (scanned)
            scan(*w);
        QCOMPARE(w->hasScan(), scanned);
        QCOMPARE(scanLabel(*w)->text(), label);
        QCOMPARE(viewButton(*w)->isEnabled(), viewEnabled);
        const QLabel *count = control<QLabel>(*w, "pagesLabel");
        QCOMPARE(count->text(), pages);
        // A label without text must also be hidden and not just empty. isVisible() is true only
        // while the window is shown, hence showDialog() above.
        QCOMPARE(count->isVisible(), !pages.isEmpty());
    }

    void addTag_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<bool>("created");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QString() << QStringList{"Bills"} << false
                               << "Please enter or select a valid tag in the drop down list.";
        QTest::newRow("blanks only") << "   " << QStringList{"Bills"} << false
                                     << "Please enter or select a valid tag in the drop down list.";
        QTest::newRow("listed, other case") << "bILLS" << QStringList{"Bills"} << false << QString();
        QTest::newRow("existing, blanks around") << "  Taxes " << QStringList{"Bills", "Taxes"} << false << QString();
        QTest::newRow("existing tag") << "Taxes" << QStringList{"Bills", "Taxes"} << false << QString();
        QTest::newRow("existing, other case") << "taxes" << QStringList{"Bills", "Taxes"} << false << QString();
        // Typed with a combining accent: the picker compares it unlike, the archive folds it alike.
        QTest::newRow("existing, folded alike")
            << QStringLiteral("CAFE\u0301") << QStringList{"Bills", "Café"} << false << QString();
        QTest::newRow("new tag") << "Medical" << QStringList{"Bills", "Medical"} << true << QString();
        QTest::newRow("new, apostrophe and umlaut")
            << "O'Brien – Ärzte" << QStringList{"Bills", "O'Brien – Ärzte"} << true << QString();
    }

    // Bills is on the list before the tested text is typed, so the rows can show that a tag is not
    // listed twice. Blanks around the text and upper or lower case do not make a new tag; the
    // stored spelling is what appears in the list.
    void addTag()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, listed);
        QFETCH(bool, created);
        QFETCH(QString, message);
        newTag(QStringLiteral("Bills"));
        newTag(QStringLiteral("Taxes"));
        newTag(QStringLiteral("Café"));
        const auto w = dialog();
        typeTag(*w, QStringLiteral("Bills"));
        // Read after the first tag was added and just before the tested one, so it is the number a
        // newly created tag must get.
        const qint32 next = nextLink();

        typeTag(*w, typed);

        QCOMPARE(listedTags(*w), listed);
        QCOMPARE(f->messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        // Three tags exist from the start; a fourth may appear only when the row says that one is
        // created.
        QCOMPARE(archive().tags().size(), created ? 4 : 3);
        QComboBox *picker = tagPicker(*w);
        // A refused text stays in the picker to be mended; an added one is cleared.
        QCOMPARE(picker->currentText(), message.isEmpty() ? QString() : typed);
        QVERIFY(focusIn(*w, "tagPicker"));
        if (created) {
            // A created tag has to show up in three places: in the database under the expected
            // number, in the picker, and in the list. The second row carries the record number
            // under Qt::UserRole in the cell of the name.
            QCOMPARE(number(QStringLiteral("SELECT link FROM tags WHERE Description = ?"), {typed}), next);
            QVERIFY(picker->findText(typed) >= 0);
            QCOMPARE(tagList(*w)->item(1, 1)->data(Qt::UserRole).toInt(), next);
        }
        // Typing a tag that is listed already does not add it, but selects its row so the user
        // sees where it is.
        if (typed.compare(QLatin1String("bills"), Qt::CaseInsensitive) == 0)
            QCOMPARE(tagList(*w)->currentRow(), 0);
    }

    void tagAddedByAnotherProgramIsReused()
    {
        const auto w = dialog();
        // Another program makes the tag after the picker was filled.
        const std::unique_ptr<Archive> other = Archive::open(data);
        const Tag medical = *other->addTag(QStringLiteral("Medical"));
        QCOMPARE(tagPicker(*w)->findText(QStringLiteral("Medical")), -1);

        // Typed in lower case. The picker does not know the tag, so it is the archive that has to
        // recognise it; creating a second one would leave two tags differing only in case.
        typeTag(*w, QStringLiteral("medical"));

        QCOMPARE(listedTags(*w), QStringList{QStringLiteral("Medical")});
        QCOMPARE(tagList(*w)->item(0, 1)->data(Qt::UserRole).toInt(), medical.id);
        QCOMPARE(archive().tags().size(), 1);
        QVERIFY(tagPicker(*w)->findText(QStringLiteral("Medical")) >= 0);
    }

    void enterInThePickerAddsWithoutSaving_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("typed");
        QTest::newRow("Return, a listed tag") << int(Qt::Key_Return) << int(Qt::NoModifier) << "Bills";
        QTest::newRow("keypad Enter, a new tag") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "Medical";
    }

    // Typed and pressed as a keyboard does, into the focus widget: the tag is added and the
    // dialog's default button (Save) does not file the document.
    void enterInThePickerAddsWithoutSaving()
    {
        // Return and the keypad's Enter are different keys in Qt, and a handler for one does not
        // see the other, so each has a row.
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, typed);
        newTag(QStringLiteral("Bills"));
        const auto w = dialog();
        showDialog(*w);
        // A description but no scan: if the key also pressed Save, the dialog would complain about
        // what is missing. The absence of a message therefore proves that Save was not pressed.
        descriptionEdit(*w)->setText(QStringLiteral("ready"));
        tagPicker(*w)->setFocus();
        QVERIFY(focusIn(*w, "tagPicker"));
        QTest::keyClicks(QApplication::focusWidget(), typed);

        press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        QCOMPARE(listedTags(*w), QStringList{typed});
        QVERIFY(f->messages.shown.isEmpty()); // the default button (Save) was not pressed
        QVERIFY(documents().isEmpty());
        QVERIFY(w->isVisible());
        QCOMPARE(tagPicker(*w)->currentText(), QString());
        QVERIFY(focusIn(*w, "tagPicker"));
    }

    void newTagStaysAfterCancel()
    {
        const auto w = dialog();
        showDialog(*w);
        typeTag(*w, QStringLiteral("Medical"));
        click(*w, "cancelButton");
        QVERIFY(!w->isVisible());
        // A new tag is written to the archive when it is added and not when the document is saved,
        // so Cancel does not take it back.
        QCOMPARE(number(QStringLiteral("SELECT count(*) FROM tags WHERE Description = 'Medical'")), 1);
        QVERIFY(documents().isEmpty());
    }

    void removesATagByItsIcon()
    {
        const auto w = dialog();
        showDialog(*w);
        typeTag(*w, QStringLiteral("Bills"));
        typeTag(*w, QStringLiteral("Taxes"));
        QTableWidget *grid = tagList(*w);
        const auto clickCell = [grid](int row, int column) {
            // visualItemRect() gives the place of the cell in the table's viewport, so the click
            // has to go to the viewport and not to the table itself.
            const QPoint centre = grid->visualItemRect(grid->item(row, column)).center();
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre);
        };
        // A click on the name must leave the list alone; only the icon in the first column
        // removes. Afterwards the focus goes to the picker, ready for another tag.
        clickCell(0, 1);
        QCOMPARE(listedTags(*w), (QStringList{QStringLiteral("Bills"), QStringLiteral("Taxes")}));
        clickCell(0, 0);
        QCOMPARE(listedTags(*w), QStringList{QStringLiteral("Taxes")});
        QVERIFY(focusIn(*w, "tagPicker"));
    }

    void deleteKeyRemovesTheCurrentTag()
    {
        const auto w = dialog();
        showDialog(*w);
        typeTag(*w, QStringLiteral("Bills"));
        typeTag(*w, QStringLiteral("Taxes"));
        QTableWidget *grid = tagList(*w);
        grid->setFocus();
        // Row 1 is Taxes. Choosing the second row shows that the key removes the current row and
        // not simply the first.
        grid->setCurrentCell(1, 1);

        press(Qt::Key_Delete);

        QCOMPARE(listedTags(*w), QStringList{QStringLiteral("Bills")});
        QVERIFY(focusIn(*w, "tagPicker"));
        // Removing a tag has moved the focus to the picker, so the table needs it back before
        // Delete is pressed again. The last tag can be removed as well; a missing tag matters only
        // when saving.
        grid->setFocus();
        grid->setCurrentCell(0, 1);
        press(Qt::Key_Delete);
        QVERIFY(listedTags(*w).isEmpty());
        QVERIFY(w->isVisible());
    }

    void tagChoiceIsStoredAtOnce()
    {
        {
            // The dialog lives only inside this block and is never saved or accepted. The choice
            // must be in the settings and in the preferences file even so.
            const auto w = dialog();
            click(*w, "saveOptionsButton");
            PopupMenu *menu = popupMenu(*w);
            QVERIFY(menu->isVisible());
            QCOMPARE(menu->actions().size(), 4);
            QCOMPARE(menuTitle(*w), QStringLiteral("After you click 'Save && New...'"));
            QVERIFY(!menu->actions().at(0)->isEnabled());
            QVERIFY(menu->actions().at(1)->isSeparator());
            const QList<QAction *> items = menuItems(*w);
            QCOMPARE(items.at(0)->text(), QStringLiteral("Keep the previous tags"));
            QCOMPARE(items.at(1)->text(), QStringLiteral("Clear all tags"));
            // Out of the box the tags are cleared, and the two items behave as a pair of which one
            // is checked.
            QVERIFY(!items.at(0)->isChecked());
            QVERIFY(items.at(1)->isChecked());
            choose(*w, 0);
            QVERIFY(f->settings.retainTags());
            QVERIFY(f->preferencesFileText().contains(QStringLiteral("<retaintags>1</retaintags>")));
        }
        const auto again = dialog();
        // A new dialog reads the choice back from the settings; the check mark moving to the first
        // item shows that it was kept.
        click(*again, "saveOptionsButton");
        QVERIFY(menuItems(*again).at(0)->isChecked());
        QVERIFY(!menuItems(*again).at(1)->isChecked());
        choose(*again, 1);
        QVERIFY(!f->settings.retainTags());
        QVERIFY(f->preferencesFileText().contains(QStringLiteral("<retaintags>0</retaintags>")));
    }

    // The stored text is taken as a number, and only the value 1 means that tags are kept. "1.0"
    // is therefore true, while 2, an empty text, a word or a missing entry count as false.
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
        // Null and empty are two different rows: the null string leaves the setting out
        // altogether, the empty one stores it without a value.
        if (!stored.isNull())
            f->settings.setValue(Settings::Key::RetainTags, stored);
        const auto w = dialog();
        click(*w, "saveOptionsButton");
        QCOMPARE(menuItems(*w).at(0)->isChecked(), retain);
        QCOMPARE(menuItems(*w).at(1)->isChecked(), !retain);
        popupMenu(*w)->hide();
        // And Save & New does as the menu shows.
        prepareNew(*w, QStringLiteral("first"), {QStringLiteral("Bills")});
        click(*w, "saveAndNewButton");
        QCOMPARE(documents().size(), 1);
        QCOMPARE(listedTags(*w), retain ? QStringList{QStringLiteral("Bills")} : QStringList());
    }

    void validation_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("tagged");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // The checks run in a fixed order and stop at the first that fails: description, then tag,
        // then scan. With nothing entered only the description is complained about. A description
        // of blanks passes, which is why the third row reaches the tag check.
        QTest::newRow("nothing entered") << "" << false << "Please enter a valid description." << "descriptionEdit";
        QTest::newRow("no description") << "" << true << "Please enter a valid description." << "descriptionEdit";
        QTest::newRow("blanks, no tag") << "   " << false << "You need to assign at least 1 tag." << "tagPicker";
        QTest::newRow("no scan") << "invoice" << true << "You have no scanned document." << "dateEdit";
    }

    void validation()
    {
        QFETCH(QString, description);
        QFETCH(bool, tagged);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        const auto w = dialog();
        showDialog(*w);
        descriptionEdit(*w)->setText(description);
        if (tagged)
            typeTag(*w, QStringLiteral("Bills"));
        dateEdit(*w)->setFocus(); // where the focus stays when a check moves none
        click(*w, "saveButton");
        // One message and no more, although a row may lack several things. The fields keep what
        // was typed, so the user can add what is missing and save again.
        QCOMPARE(f->messages.texts(), QStringList{message});
        QCOMPARE(f->messages.shown.first().icon, Messages::Icon::Information);
        QCOMPARE(f->messages.shown.first().title, QStringLiteral("Error"));
        QVERIFY(focusIn(*w, focus.toLatin1().constData()));
        QVERIFY(w->isVisible());
        QCOMPARE(descriptionEdit(*w)->text(), description);
        QVERIFY(documents().isEmpty());
        QVERIFY(!w->hasSaved());
    }

    void savesNewDocument()
    {
        const TagId bills = newTag(QStringLiteral("Bills"));
        const TagId taxes = newTag(QStringLiteral("Taxes"));
        // Puts the record counter at a known value after the tags took their numbers, so the
        // document must get 77 and its file name can be written out in full.
        db().execute(sql::advanceCounter, {77});
        const auto w = dialog();
        showDialog(*w);
        prepareNew(*w, QStringLiteral("O'Brien's invoice"), {QStringLiteral("Taxes"), QStringLiteral("Bills")});
        const QByteArray scanned = contents(w->workingPdfPath());
        QVERIFY(!scanned.isEmpty());
        // The month folder does not exist yet; saving has to create it.
        QVERIFY(!QFileInfo::exists(month(QStringLiteral("0310"))));

        click(*w, "saveButton");

        QVERIFY(f->messages.shown.isEmpty());
        QVERIFY(f->sink.reports.isEmpty());
        QVERIFY(!w->isVisible());
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QVERIFY(w->hasSaved());
        const std::optional<Document> filed = archive().document(77);
        QVERIFY(filed);
        QCOMPARE(filed->description, QStringLiteral("O'Brien's invoice"));
        QCOMPARE(filed->date, QDate(2010, 3, 15));
        // The name joins the moment of filing and the record number: 04/02/10, 09:05:07 and 77
        // give "040210090507_77.pdf". The folder comes from the document's own date, 15 March
        // 2010, and is "0310".
        QCOMPARE(filed->fileName, QStringLiteral("040210090507_77.pdf"));
        QCOMPARE(filed->folder, QStringLiteral("0310"));
        // In the order typed, Taxes before Bills, although Bills has the lower number.
        QCOMPARE(archive().tagsOf(77), (QList<TagId>{taxes, bills}));
        QCOMPARE(contents(month(QStringLiteral("0310")) + QStringLiteral("/040210090507_77.pdf")), scanned);
        // Hidden files are listed too, so a temporary file left behind by the copying would show
        // up here. The working PDF is gone as well: its content now belongs to the archive.
        QCOMPARE(QDir(month(QStringLiteral("0310"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("040210090507_77.pdf")});
        QVERIFY(!QFile::exists(w->workingPdfPath()));
    }

    void descriptionRoundTrip_data()
    {
        QTest::addColumn<QString>("description");
        QTest::newRow("apostrophes") << "O'Brien's 'final' invoice";
        QTest::newRow("non-ASCII") << "Rechnung für Zahnärztin – 東京";
        QTest::newRow("blanks only") << "   ";
        QTest::newRow("10 000 characters") << QString(10000, QLatin1Char('x'));
    }

    void descriptionRoundTrip()
    {
        QFETCH(QString, description);
        {
            // The first dialog is closed and destroyed before the document is opened again, so the
            // text compared below must have come from the database.
            const auto w = dialog();
            showDialog(*w);
            prepareNew(*w, description, {QStringLiteral("Bills")});
            QCOMPARE(descriptionEdit(*w)->text(), description);
            click(*w, "saveButton");
            QVERIFY(!w->isVisible());
        }
        QCOMPARE(documents().size(), 1);
        const auto w = editor(documents().first());
        QCOMPARE(w->editedDocument(), std::optional<DocumentId>(documents().first()));
        QCOMPARE(descriptionEdit(*w)->text(), description);
    }

    void saveAndNew_data()
    {
        QTest::addColumn<bool>("retain");
        QTest::newRow("keep the previous tags") << true;
        QTest::newRow("clear all tags") << false;
    }

    void saveAndNew()
    {
        QFETCH(bool, retain);
        f->settings.setRetainTags(retain);
        const auto w = dialog();
        showDialog(*w);
        prepareNew(*w, QStringLiteral("first"), {QStringLiteral("Bills"), QStringLiteral("Taxes")});

        click(*w, "saveAndNewButton");

        QVERIFY(w->isVisible());
        QVERIFY(w->hasSaved());
        QCOMPARE(documents().size(), 1);
        const DocumentId first = documents().first();
        QCOMPARE(taggedOf(first).size(), 2);
        QVERIFY(descriptionEdit(*w)->text().isEmpty());
        QVERIFY(focusIn(*w, "descriptionEdit"));
        // The date goes back to today, here the fixed clock's, and does not stay at the March date
        // of the document just saved.
        QCOMPARE(dateEdit(*w)->date(), QDate(2010, 4, 2));
        QCOMPARE(scanLabel(*w)->text(), QStringLiteral("Scan"));
        QVERIFY(!w->hasScan());
        // The next document starts without pages; without this the scan just filed could be filed
        // a second time.
        QVERIFY(!QFile::exists(w->workingPdfPath()));
        QCOMPARE(listedTags(*w), retain ? (QStringList{"Bills", "Taxes"}) : QStringList());

        // The dialog stays for the next document, and a Cancel then still reports the save.
        if (retain) {
            descriptionEdit(*w)->setText(QStringLiteral("second"));
            scan(*w);
            click(*w, "saveAndNewButton");
            QVERIFY(f->messages.shown.isEmpty());
            QCOMPARE(documents().size(), 2);
            // The tags left in the list are real ones: the second document gets the same tags
            // stored without their being typed again.
            QCOMPARE(taggedOf(documents().at(1)), taggedOf(first));
        }
        click(*w, "cancelButton");
        // The result says only how the dialog was closed last. A caller that wants to know whether
        // something was filed must ask hasSaved() or filed(), which survive the Cancel.
        QCOMPARE(w->result(), int(QDialog::Rejected));
        QVERIFY(w->hasSaved());
        const QList<FiledDocument> filed = w->filed();
        QCOMPARE(filed.size(), documents().size());
        for (qsizetype k = 0; k < filed.size(); ++k) {
            // The entries stand in the order of saving, one for each document, so the k-th entry
            // belongs to the k-th record number.
            QCOMPARE(filed.at(k).id, documents().at(k));
            QCOMPARE(filed.at(k).description, k == 0 ? QStringLiteral("first") : QStringLiteral("second"));
            QCOMPARE(filed.at(k).tags, (QStringList{"Bills", "Taxes"}));
        }
    }

    void filedSaysWhatEachSaveFiled_data()
    {
        QTest::addColumn<QString>("opened"); // "new", "edit" or "unfiled"
        QTest::addColumn<bool>("scanned");
        QTest::addColumn<bool>("pagesKnown");
        QTest::newRow("new scan") << "new" << true << true;
        QTest::newRow("stored document, its PDF kept") << "edit" << false << false;
        QTest::newRow("stored document re-scanned") << "edit" << true << true;
        QTest::newRow("unfiled PDF") << "unfiled" << false << false;
        QTest::newRow("unfiled PDF re-scanned") << "unfiled" << true << true;
    }

    void filedSaysWhatEachSaveFiled()
    {
        QFETCH(QString, opened);
        QFETCH(bool, scanned);
        QFETCH(bool, pagesKnown);
        // Three pages, so a count that really came from the scan cannot be mistaken for a default
        // of one.
        fake->pages = 3;
        DocumentRequest request;
        if (opened == QLatin1String("edit")) {
            request.edit = storeDocument(QStringLiteral("before"), QDate(2009, 1, 2), {newTag("Home")});
        } else if (opened == QLatin1String("unfiled")) {
            QVERIFY(QDir().mkpath(month(QStringLiteral("0310"))));
            request.unfiledPdf = month(QStringLiteral("0310")) + QStringLiteral("/found.pdf");
            writeFile(request.unfiledPdf, "%PDF-1.4\n% found\n%%EOF\n");
        }
        const auto w = dialog(request);
        showDialog(*w);
        dateEdit(*w)->setDate(QDate(2010, 3, 15));
        descriptionEdit(*w)->setText(QStringLiteral("Electricity bill"));
        typeTag(*w, QStringLiteral("Bills"));
        typeTag(*w, QStringLiteral("Home"));
        if (scanned)
            scan(*w);
        // A save refused files nothing.
        descriptionEdit(*w)->clear();
        click(*w, "saveButton");
        QCOMPARE(f->messages.shown.size(), 1);
        QVERIFY(w->filed().isEmpty());
        descriptionEdit(*w)->setText(QStringLiteral("Electricity bill"));

        click(*w, "saveButton");

        QVERIFY(!w->isVisible());
        QCOMPARE(documents().size(), 1);
        QCOMPARE(w->filed().size(), 1);
        const FiledDocument filed = w->filed().first();
        QCOMPARE(filed.id, documents().first());
        QCOMPARE(filed.date, QDate(2010, 3, 15));
        QCOMPARE(filed.description, QStringLiteral("Electricity bill"));
        // A number is given only when the dialog made the pages itself. For a PDF that was already
        // there it stays empty and does not turn into zero.
        QCOMPARE(filed.pages, pagesKnown ? std::optional<int>(3) : std::nullopt);
        // The stored document already has Home, so typing it again adds nothing and it keeps its
        // place before Bills. For the others the order is that of typing.
        const QStringList tags = opened == QLatin1String("edit") ? QStringList{"Home", "Bills"}
                                                                 : QStringList{"Bills", "Home"};
        QCOMPARE(filed.tags, tags);
    }

    void editSwapsTags()
    {
        const TagId bills = newTag(QStringLiteral("Bills"));
        const TagId taxes = newTag(QStringLiteral("Taxes"));
        const TagId medical = newTag(QStringLiteral("Medical"));
        const DocumentId id = storeDocument(QStringLiteral("before"), QDate(2010, 3, 15), {bills, taxes});
        const Document before = *archive().document(id);
        const QString stored = storedPdf(id);
        const QByteArray storedBytes = contents(stored);
        const auto w = editor(id);
        showDialog(*w);
        QTableWidget *grid = tagList(*w);
        // The row is looked up by name, so the test does not depend on how the list is ordered.
        const int billsRow = static_cast<int>(listedTags(*w).indexOf(QStringLiteral("Bills")));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(billsRow, 0)).center());
        typeTag(*w, QStringLiteral("Medical"));
        QCOMPARE(listedTags(*w), (QStringList{QStringLiteral("Taxes"), QStringLiteral("Medical")}));
        descriptionEdit(*w)->setText(QStringLiteral("after"));

        click(*w, "saveButton");

        QVERIFY(!w->isVisible());
        QVERIFY(w->hasSaved());
        QCOMPARE(archive().tagsOf(id), (QList<TagId>{taxes, medical}));
        const Document after = *archive().document(id);
        QCOMPARE(after.description, QStringLiteral("after"));
        // Editing fields and tags must not touch the file: folder, name and bytes stay, and no
        // second record appears.
        QCOMPARE(after.folder, before.folder);
        QCOMPARE(after.fileName, before.fileName);
        QCOMPARE(contents(stored), storedBytes);
        QCOMPARE(documents(), QList<DocumentId>{id});
    }

    void editMovesDateButNotThePdf()
    {
        const DocumentId id = storeDocument(QStringLiteral("March"), QDate(2010, 3, 15), {newTag("Bills")});
        const QString stored = storedPdf(id);
        const auto w = editor(id);
        // April would mean the folder "0410". The folder is chosen once, when a document is filed;
        // a later change of the date changes only the record, so the path stays valid.
        dateEdit(*w)->setDate(QDate(2010, 4, 20));
        click(*w, "saveButton");
        QCOMPARE(archive().document(id)->date, QDate(2010, 4, 20));
        QCOMPARE(storedPdf(id), stored);
        QVERIFY(QFile::exists(stored));
        QVERIFY(!QFileInfo::exists(month(QStringLiteral("0410"))));
    }

    void editDropsATagThatNoLongerExists()
    {
        const TagId bills = newTag(QStringLiteral("Bills"));
        const TagId gone = newTag(QStringLiteral("Gone"));
        const DocumentId id = storeDocument(QStringLiteral("doc"), QDate(2010, 3, 15), {bills, gone});
        db().execute(QStringLiteral("DELETE FROM tags WHERE link = ?"), {gone});
        const auto w = editor(id);
        // Saving without changes is enough to clear the dangling link: the dialog writes back the
        // tags it lists, and the deleted one was left out on loading.
        click(*w, "saveButton");
        QVERIFY(f->messages.shown.isEmpty());
        QCOMPARE(taggedOf(id), QList<TagId>{bills});
    }

    void rescanReplacesStoredPdf_data()
    {
        QTest::addColumn<bool>("storedMissing");
        QTest::newRow("stored PDF present") << false;
        QTest::newRow("stored PDF lost: the re-scan restores it") << true;
    }

    void rescanReplacesStoredPdf()
    {
        QFETCH(bool, storedMissing);
        const DocumentId id = storeDocument(QStringLiteral("doc"), QDate(2010, 3, 15), {newTag("Bills")});
        const QString stored = storedPdf(id);
        if (storedMissing)
            QVERIFY(QFile::remove(stored));
        const auto w = editor(id);
        scan(*w);
        const QByteArray scanned = contents(w->workingPdfPath());
        // Guards the comparison after the save: were the two the same, it would pass even if
        // nothing had been replaced. With the stored file removed, contents() gives an empty array
        // here.
        QVERIFY(scanned != contents(stored));

        click(*w, "saveButton");

        QVERIFY(f->messages.shown.isEmpty());
        // The new scan takes the old file's name, so the record needs no change to find it. The
        // folder holds that one file afterwards, with no backup or temporary copy beside it.
        QCOMPARE(contents(stored), scanned);
        QCOMPARE(QDir(month(QStringLiteral("0310"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(stored).fileName()});
        QVERIFY(!QFile::exists(w->workingPdfPath()));
    }

    void replacingNeedsAWritableStoredPdf_data()
    {
        QTest::addColumn<bool>("protectFolder");
        // Under ordinary permissions a file can be replaced by a rename when only its folder is
        // writable. The second row shows that a stored PDF which is itself read-only is still not
        // replaced.
        QTest::newRow("month folder not writable") << true;
        QTest::newRow("stored PDF not writable") << false;
    }

    void replacingNeedsAWritableStoredPdf()
    {
        QFETCH(bool, protectFolder);
        const DocumentId id = storeDocument(QStringLiteral("before"), QDate(2010, 3, 15), {newTag("Bills")});
        const QString stored = storedPdf(id);
        const QByteArray storedBytes = contents(stored);
        const auto w = editor(id);
        showDialog(*w);
        scan(*w);
        descriptionEdit(*w)->setText(QStringLiteral("after"));
        {
            // The protection lasts only for this block, so the save meets it and the folder is
            // back to normal before the files are compared and the fixture is removed.
            const WriteProtection protection(protectFolder ? QFileInfo(stored).absolutePath() : stored);
            QVERIFY2(protection.isActive(), "cannot take the right to write away");

            click(*w, "saveButton");
        }

        QCOMPARE(f->messages.texts(), QStringList{QStringLiteral("Cannot replace the old scanned document with your "
                                                                 "new one. Please ensure that the old scanned "
                                                                 "document is not open.")});
        QVERIFY(w->isVisible());
        // A refused replacement must not be half done: the file, the record's description and the
        // scan in hand are all as they were, so the user can try again.
        QCOMPARE(contents(stored), storedBytes);
        QCOMPARE(archive().document(id)->description, QStringLiteral("before"));
        QVERIFY(w->hasScan());
        QVERIFY(QFile::exists(w->workingPdfPath()));
    }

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

    void storedNamesStayInsideTheDataFolder()
    {
        QFETCH(QString, location);
        QFETCH(QString, fname);
        const DocumentId id = storeDocument(QStringLiteral("before"), QDate(2010, 3, 15), {newTag("Bills")});
        // Written straight into the table, since the archive would not give out such names itself.
        // A database edited elsewhere may hold them, and they are used to build a path.
        db().execute(QStringLiteral("UPDATE scans SET location = ?, fname = ? WHERE link = ?"), {location, fname, id});
        // The rows with "db.mdb" would lead to the database itself. Its bytes are kept to show
        // after the save that no scan was written over it and no record was changed.
        const QByteArray database = contents(QDir(data).filePath(QStringLiteral("db.mdb")));
        const auto w = editor(id);
        showDialog(*w);
        const QString refused = QStringLiteral("The PDF file of this document cannot be used: its folder or file name "
                                               "in the database is not a plain name.");

        click(*w, "viewButton");
        QCOMPARE(f->messages.texts(), QStringList{refused});
        QVERIFY(f->desktop.openedFiles.isEmpty());

        // Clears the message of the View button, so the list below holds only what the save says.
        f->messages.clear();
        scan(*w);
        descriptionEdit(*w)->setText(QStringLiteral("after"));
        click(*w, "saveButton");
        QCOMPARE(f->messages.texts(), QStringList{refused});
        QVERIFY(w->isVisible());
        QCOMPARE(archive().document(id)->description, QStringLiteral("before"));
        QCOMPARE(contents(QDir(data).filePath(QStringLiteral("db.mdb"))), database);
        QVERIFY(f->sink.reports.isEmpty());
    }

    void monthFolderLinkedOutsideIsRefused_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::newRow("new document") << false;
        QTest::newRow("re-scanned document") << true;
    }

    void monthFolderLinkedOutsideIsRefused()
    {
        QFETCH(bool, edit);
        const TagId bills = newTag(QStringLiteral("Bills"));
        std::optional<DocumentId> id;
        if (edit)
            id = storeDocument(QStringLiteral("before"), QDate(2010, 3, 15), {bills});
        // The month folder of the document's date leads outside the data folder.
        const QString outside = QDir(f->root()).filePath(QStringLiteral("outside"));
        if (edit)
            QVERIFY(QDir().rename(month(QStringLiteral("0310")), outside));
        else
            QVERIFY(QDir().mkpath(outside));
        // The first argument is what the link points to, the second is where the link is made.
        QVERIFY(QFile::link(outside, month(QStringLiteral("0310"))));
        const QStringList outsideBefore = QDir(outside).entryList(QDir::Files | QDir::Hidden);
        // Empty for a new document, for which contents() then gives an empty array; the comparison
        // at the end is made only when editing.
        const QString storedOutside = edit ? outside + QLatin1Char('/') + outsideBefore.first() : QString();
        const QByteArray storedBefore = contents(storedOutside);
        const auto w = dialog(DocumentRequest{id, {}});
        showDialog(*w);
        if (edit)
            scan(*w);
        else
            prepareNew(*w, QStringLiteral("invoice"), {QStringLiteral("Bills")});
        descriptionEdit(*w)->setText(QStringLiteral("invoice"));

        click(*w, "saveButton");

        QCOMPARE(f->messages.shown.size(), 1);
        QVERIFY2(f->messages.texts().first().contains(QStringLiteral("outside the data folder")),
                 qPrintable(f->messages.texts().first()));
        QVERIFY(w->isVisible());
        QVERIFY(!w->hasSaved());
        QCOMPARE(descriptionEdit(*w)->text(), QStringLiteral("invoice"));
        QCOMPARE(listedTags(*w), QStringList{QStringLiteral("Bills")});
        QVERIFY(QFile::exists(w->workingPdfPath()));
        // The listing must match in both cases: the scan may not be written through the link, not
        // even as a temporary file.
        QCOMPARE(QDir(outside).entryList(QDir::Files | QDir::Hidden), outsideBefore);
        if (edit) {
            QCOMPARE(contents(storedOutside), storedBefore);
            QCOMPARE(archive().document(*id)->description, QStringLiteral("before"));
        } else {
            QVERIFY(documents().isEmpty());
        }
        QVERIFY(f->sink.reports.isEmpty());
    }

    void fullDiskWhileSaving()
    {
        test::SmallDisk disk(2048);
        if (!disk.isMounted())
            QSKIP("a small disk needs root");
        // Moves the archive to the small disk, and data along with it so that month() and the
        // listings look there. Mounting the disk needs rights an ordinary user lacks, so the test
        // is skipped without them.
        data = f->makeDataFolder(disk.path() + QStringLiteral("/data")).dataFolder();
        newTag(QStringLiteral("Bills"));
        const auto w = dialog();
        showDialog(*w);
        prepareNew(*w, QStringLiteral("invoice"), {QStringLiteral("Bills")});
        const QByteArray scanned = contents(w->workingPdfPath());
        // Filled only now, when tag, fields and scan are in place, so saving is the step that runs
        // out of room and not the preparation.
        disk.fill();

        click(*w, "saveButton");

        QCOMPARE(f->messages.shown.size(), 1);
        QCOMPARE(f->messages.shown.first().title, QStringLiteral("Error"));
        const QString full = f->messages.texts().first();
        QVERIFY2(full.contains(QStringLiteral("space")), qPrintable(full));
        QVERIFY(f->sink.reports.isEmpty());
        QVERIFY(w->isVisible());
        QCOMPARE(descriptionEdit(*w)->text(), QStringLiteral("invoice"));
        QCOMPARE(listedTags(*w), QStringList{QStringLiteral("Bills")});
        QCOMPARE(dateEdit(*w)->date(), QDate(2010, 3, 15));
        QVERIFY(w->hasScan());
        QCOMPARE(contents(w->workingPdfPath()), scanned);
        QVERIFY(documents().isEmpty());
        // No half-filed document: no record, no link to a tag and no file in the month folder,
        // while the dialog still holds what was entered.
        QCOMPARE(number(QStringLiteral("SELECT count(*) FROM tagged")), 0);
        QVERIFY(QDir(month(QStringLiteral("0310"))).entryList(QDir::Files | QDir::Hidden).isEmpty());

        // With room again the same content is saved.
        disk.unfill();
        click(*w, "saveButton");
        // Still the one message from the first attempt, so the second save went through without a
        // word.
        QCOMPARE(f->messages.shown.size(), 1);
        QVERIFY(!w->isVisible());
        QCOMPARE(documents().size(), 1);
        QCOMPARE(contents(storedPdf(documents().first())), scanned);
    }

    void editingADocumentDeletedMeanwhile_data()
    {
        QTest::addColumn<bool>("rescanned");
        QTest::addColumn<bool>("fileAsNew");
        QTest::newRow("fields and tags changed, kept open") << false << false;
        QTest::newRow("re-scanned, kept open") << true << false;
        QTest::newRow("fields and tags changed, filed as new") << false << true;
        QTest::newRow("re-scanned, filed as new") << true << true;
    }

    void editingADocumentDeletedMeanwhile()
    {
        QFETCH(bool, rescanned);
        QFETCH(bool, fileAsNew);
        const TagId bills = newTag(QStringLiteral("Bills"));
        const DocumentId id = storeDocument(QStringLiteral("before"), QDate(2010, 3, 15), {bills});
        const QString stored = storedPdf(id);
        const QByteArray storedBytes = contents(stored);
        const auto w = editor(id);
        showDialog(*w);
        // Another program deletes the document while the dialog is open.
        QVERIFY(Archive::open(data)->deleteDocument(id).ok());
        const QString working = w->workingPdfPath();
        QByteArray scanned;
        if (rescanned) {
            scan(*w);
            scanned = contents(working);
        }
        typeTag(*w, QStringLiteral("Medical"));
        descriptionEdit(*w)->setText(QStringLiteral("after"));
        if (fileAsNew)
            f->messages.answers.enqueue(Messages::Answer::Yes);
        // Records whether the working PDF is there at the moment the question is shown. Had the
        // save removed or moved it before asking, a "No" would leave the user without the scan.
        bool workingWhileAsked = false;
        f->messages.onShow = [&](const test::RecordingMessages::Shown &) { workingWhileAsked = QFile::exists(working); };

        click(*w, "saveButton");

        QCOMPARE(f->messages.shown.size(), 1);
        const test::RecordingMessages::Shown question = f->messages.shown.first();
        QCOMPARE(question.icon, Messages::Icon::Question);
        QCOMPARE(question.buttons, Messages::Buttons::YesNo);
        QCOMPARE(question.title, QStringLiteral("New Scan"));
        QCOMPARE(question.text, QStringLiteral("This document is no longer in the archive; another program may have "
                                               "deleted it. Do you want to file it as a new document?"));
        QCOMPARE(workingWhileAsked, rescanned);
        QVERIFY(f->sink.reports.isEmpty());
        QCOMPARE(contents(stored), storedBytes);
        QVERIFY(taggedOf(id).isEmpty());
        const QStringList monthFiles = QDir(month(QStringLiteral("0310"))).entryList(QDir::Files | QDir::Hidden);
        // Declining changes nothing: the dialog still edits the old number, with its fields, tags
        // and scan, and the month folder holds only the old PDF.
        if (!fileAsNew) {
            QVERIFY(w->isVisible());
            QVERIFY(!w->hasSaved());
            QVERIFY(w->filed().isEmpty());
            QCOMPARE(w->editedDocument(), std::optional<DocumentId>(id));
            QCOMPARE(descriptionEdit(*w)->text(), QStringLiteral("after"));
            QCOMPARE(listedTags(*w), (QStringList{QStringLiteral("Bills"), QStringLiteral("Medical")}));
            QCOMPARE(w->hasScan(), rescanned);
            QCOMPARE(QFile::exists(working), rescanned);
            if (rescanned)
                QCOMPARE(contents(working), scanned);
            QVERIFY(documents().isEmpty());
            QCOMPARE(monthFiles, QStringList{QFileInfo(stored).fileName()});
            return;
        }
        QVERIFY(!w->isVisible());
        QVERIFY(w->hasSaved());
        QVERIFY(!QFile::exists(working));
        QCOMPARE(documents().size(), 1);
        const DocumentId filed = documents().first();
        // The old number is not used again, so references to the deleted document do not suddenly
        // lead to another one.
        QVERIFY(filed != id);
        QCOMPARE(w->filed().size(), 1);
        QCOMPARE(w->filed().first().id, filed);
        // As with other saves, the number of pages is known only after a scan in this dialog.
        QCOMPARE(w->filed().first().pages, rescanned ? std::optional<int>(fake->pages) : std::nullopt);
        const std::optional<Document> document = archive().document(filed);
        QVERIFY(document);
        QCOMPARE(document->description, QStringLiteral("after"));
        QCOMPARE(document->date, QDate(2010, 3, 15));
        const QList<Tag> tags = archive().tags();
        QCOMPARE(tags.size(), 2);
        QCOMPARE(tags.at(1).name, QStringLiteral("Medical"));
        // Medical was made after Bills, so it has the higher number.
        QCOMPARE(taggedOf(filed), (QList<TagId>{bills, tags.at(1).id}));
        const QString filedPdf = storedPdf(filed);
        QVERIFY(filedPdf != stored);
        // Without a new scan the old PDF is what gets filed, as a copy under a new name. The
        // original stays where it was, which makes two files in the month folder.
        QCOMPARE(contents(filedPdf), rescanned ? scanned : storedBytes);
        QCOMPARE(monthFiles.size(), 2);
    }

    void fileDeletedAsNewWithoutAnyPdf()
    {
        const TagId bills = newTag(QStringLiteral("Bills"));
        const DocumentId id = storeDocument(QStringLiteral("before"), QDate(2010, 3, 15), {bills});
        const QString stored = storedPdf(id);
        const auto w = editor(id);
        showDialog(*w);
        // Another program deletes the document and then its PDF.
        QVERIFY(Archive::open(data)->deleteDocument(id).ok());
        // With the record and the PDF both gone and no new scan, there is nothing left to file,
        // even though the user agrees to file it as new.
        QVERIFY(QFile::remove(stored));
        descriptionEdit(*w)->setText(QStringLiteral("after"));
        f->messages.answers.enqueue(Messages::Answer::Yes);

        click(*w, "saveButton");

        QCOMPARE(f->messages.texts(),
                 (QStringList{QStringLiteral("This document is no longer in the archive; another program may have "
                                             "deleted it. Do you want to file it as a new document?"),
                              QStringLiteral("You have no scanned document.")}));
        QVERIFY(f->sink.reports.isEmpty());
        QVERIFY(w->isVisible());
        // Agreeing has already turned the dialog into one for a new document, although the save
        // then failed for lack of a scan.
        QVERIFY(!w->editedDocument());
        QCOMPARE(descriptionEdit(*w)->text(), QStringLiteral("after"));
        QVERIFY(documents().isEmpty());

        // The dialog holds a new document now: with a scan it is filed without asking again.
        scan(*w);
        const QByteArray scanned = contents(w->workingPdfPath());
        click(*w, "saveButton");
        QCOMPARE(f->messages.shown.size(), 2);
        QVERIFY(!w->isVisible());
        QCOMPARE(documents().size(), 1);
        QCOMPARE(archive().document(documents().first())->description, QStringLiteral("after"));
        QCOMPARE(contents(storedPdf(documents().first())), scanned);
    }

    void viewOpensThePdf_data()
    {
        QTest::addColumn<QString>("opened"); // "new", "edit" or "unfiled"
        QTest::addColumn<bool>("scanned");
        QTest::addColumn<int>("choice"); // the item of the choice menu, -1 when none is asked
        QTest::addColumn<bool>("opensWorking");
        QTest::addColumn<bool>("desktopFails"); // no program on the desktop opens PDFs
        // Runs the six cases twice, with and without a program for PDFs, because a failing desktop
        // must be reported whichever way the file was chosen.
        for (const bool fails : {false, true}) {
            const char *desktop = fails ? ", no program for PDFs" : "";
            QTest::addRow("new scan%s", desktop) << "new" << true << -1 << true << fails;
            QTest::addRow("stored document%s", desktop) << "edit" << false << -1 << false << fails;
            QTest::addRow("re-scanned, my new scan%s", desktop) << "edit" << true << 0 << true << fails;
            QTest::addRow("re-scanned, the scan on file%s", desktop) << "edit" << true << 1 << false << fails;
            QTest::addRow("unfiled PDF%s", desktop) << "unfiled" << false << -1 << false << fails;
            QTest::addRow("unfiled PDF re-scanned, the scan on file%s", desktop)
                << "unfiled" << true << 1 << false << fails;
        }
    }

    void viewOpensThePdf()
    {
        QFETCH(QString, opened);
        QFETCH(bool, scanned);
        QFETCH(int, choice);
        QFETCH(bool, opensWorking);
        QFETCH(bool, desktopFails);
        f->desktop.fails = desktopFails;
        DocumentRequest request;
        QString onFile;
        if (opened == QLatin1String("edit")) {
            request.edit = storeDocument(QStringLiteral("doc"), QDate(2010, 3, 15), {newTag("Bills")});
            onFile = storedPdf(*request.edit);
        } else if (opened == QLatin1String("unfiled")) {
            QVERIFY(QDir().mkpath(month(QStringLiteral("0310"))));
            request.unfiledPdf = onFile = month(QStringLiteral("0310")) + QStringLiteral("/found.pdf");
            writeFile(onFile, "%PDF-1.4\n% found\n%%EOF\n");
        }
        const auto w = dialog(request);
        if (scanned)
            scan(*w);

        click(*w, "viewButton");

        // With a PDF on file and a new scan as well, the dialog cannot know which one is meant and
        // asks by menu. Nothing may be opened before the choice is made.
        if (choice >= 0) {
            QVERIFY(f->desktop.openedFiles.isEmpty());
            QCOMPARE(popupMenu(*w)->actions().size(), 4);
            QCOMPARE(menuTitle(*w), QStringLiteral("Which document do you want to open ?"));
            QVERIFY(!popupMenu(*w)->actions().first()->isEnabled());
            QCOMPARE(menuItems(*w).at(0)->text(), QStringLiteral("My new scan"));
            QCOMPARE(menuItems(*w).at(1)->text(), QStringLiteral("The scan on file."));
            choose(*w, choice);
        }
        const QString pdf = opensWorking ? w->workingPdfPath() : onFile;
        // The desktop records the attempt even when it is told to fail, so the right path is
        // checked in both cases.
        QCOMPARE(f->desktop.openedFiles, QStringList{pdf});
        if (!desktopFails) {
            QVERIFY(f->messages.shown.isEmpty());
            return;
        }
        QCOMPARE(f->messages.shown.size(), 1);
        QCOMPARE(f->messages.shown.first().buttons, Messages::Buttons::Ok);
        QCOMPARE(f->messages.shown.first().text, QStringLiteral("No program on this computer could open the PDF "
                                                                "file:\r\n")
                                                     + QDir::toNativeSeparators(pdf));
    }

    void scanMenuListsSources()
    {
        // The second name holds an ampersand. In a menu text it would vanish and mark the next
        // character as a key, so the dialog has to double it.
        fake->sources = {QStringLiteral("Flatbed"), QStringLiteral("Feeder & Duplex")};
        const auto w = dialog();
        click(*w, "scanButton");
        PopupMenu *menu = popupMenu(*w);
        QVERIFY(menu->isVisible());
        QCOMPARE(menu->actions().size(), 4);
        QCOMPARE(menuTitle(*w), QStringLiteral("Select which scanner"));
        QVERIFY(!menu->actions().at(0)->isEnabled());
        QVERIFY(menu->actions().at(1)->isSeparator());
        // A device's ampersand is shown, not taken as an access key.
        QCOMPARE(menuItems(*w).at(0)->text(), QStringLiteral("Flatbed"));
        QCOMPARE(menuItems(*w).at(1)->text(), QStringLiteral("Feeder && Duplex"));
        ScanSettingsDialog::setNextAnswer(ScanSettings());
        choose(*w, 1);
        // The fake writes the index of the opened device into the file, so this proves that the
        // second item really leads to the second device.
        QVERIFY(contents(w->workingPdfPath()).contains("of source 1"));
    }

    void scanFile_data()
    {
        QTest::addColumn<bool>("usable");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("acquireError");
        QTest::addColumn<QString>("writeError");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QString>("message");
        QTest::newRow("three pages") << true << 3 << QString() << QString() << true << QString();
        // A scan without pages is no error: no message appears, no file is written, and the panel
        // stays as it was.
        QTest::newRow("no page") << true << 0 << QString() << QString() << false << QString();
        QTest::newRow("source not usable") << false << 1 << QString() << QString() << false
                                           << "The scanner \"Flatbed\" cannot be opened: Scanner is busy.";
        QTest::newRow("acquisition fails") << true << 1 << "Document feeder jammed." << QString() << false
                                           << "Document feeder jammed.";
        QTest::newRow("writing fails") << true << 1 << QString() << "No space left on device." << false
                                       << "No space left on device.";
    }

    void scanFile()
    {
        QFETCH(bool, usable);
        QFETCH(int, pages);
        QFETCH(QString, acquireError);
        QFETCH(QString, writeError);
        QFETCH(bool, written);
        QFETCH(QString, message);
        const auto w = dialog();
        // Set after the dialog was built: the fake reads these values only when a scan runs, and
        // the devices have been found by then.
        fake->usable = usable;
        fake->pages = pages;
        // The optional is left unset for an empty text. An optional holding an empty string would
        // make the fake fail with a message without words.
        if (!acquireError.isEmpty())
            fake->acquireError = acquireError;
        if (!writeError.isEmpty())
            fake->writeError = writeError;

        scan(*w);

        QCOMPARE(QFile::exists(w->workingPdfPath()), written);
        QCOMPARE(w->hasScan(), written);
        QCOMPARE(scanLabel(*w)->text(), written ? QStringLiteral("Re-Scan") : QStringLiteral("Scan"));
        // The only row that writes a file has three pages, so the plural is right here; "1 page"
        // is checked elsewhere.
        QCOMPARE(control<QLabel>(*w, "pagesLabel")->text(), written ? QStringLiteral("%1 pages").arg(pages) : QString());
        QCOMPARE(f->messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (!message.isEmpty()) {
            QCOMPARE(f->messages.shown.first().icon, Messages::Icon::None);
            QCOMPARE(f->messages.shown.first().title, QStringLiteral("Filora"));
            QCOMPARE(f->messages.shown.first().buttons, Messages::Buttons::Ok);
        }
        if (written)
            QVERIFY(contents(w->workingPdfPath()).contains("3 pages"));
        QVERIFY(f->sink.reports.isEmpty());
    }

    void scanningAgainReplacesTheWorkingPdf()
    {
        const auto w = dialog();
        scan(*w);
        const QByteArray first = contents(w->workingPdfPath());
        // No pages the second time, so the working PDF must not be replaced or removed; the count
        // has to go on describing the file that was kept.
        fake->pages = 0;
        scan(*w);
        QCOMPARE(contents(w->workingPdfPath()), first); // a scan without pages keeps the earlier one
        QVERIFY(w->hasScan());
        QCOMPARE(control<QLabel>(*w, "pagesLabel")->text(), QStringLiteral("1 page"));
        fake->pages = 2;
        scan(*w);
        QVERIFY(contents(w->workingPdfPath()) != first);
        QVERIFY(w->hasScan());
        QCOMPARE(control<QLabel>(*w, "pagesLabel")->text(), QStringLiteral("2 pages"));
    }

    void scanWithTheTestBackend_data()
    {
        QTest::addColumn<bool>("twice"); // a second scan, its page added to the first
        QTest::newRow("one scan") << false;
        QTest::newRow("a second scan adding its page") << true;
    }

    void scanWithTheTestBackend()
    {
        QFETCH(bool, twice);
        // Declared before the dialog, so the dialog, which holds a reference to it, is destroyed
        // first.
        SaneScanner sane;
        if (!test::haveTool(QStringLiteral("pdfinfo")))
            QSKIP("poppler-utils are needed");
        // The dialog opens while the devices are still looked for; a click then waits for them.
        DocumentDialog w(archive(), f->settings, f->seams(), sane, f->ownFolder(), {}, nullptr);
        showDialog(w);
        QVERIFY(scanButton(w)->isEnabled());
        scanButton(w)->click();
        // Ends when the menu opens or when the search is over, since with no device found the menu
        // never comes. The long limit allows for a slow search.
        QTRY_VERIFY_WITH_TIMEOUT(popupMenu(w)->isVisible() || sane.hasDiscovered(), 60000);
        if (sane.devices().isEmpty())
            QSKIP("SANE's test backend (libsane1) is needed");
        QTRY_VERIFY(popupMenu(w)->isVisible());
        QCOMPARE(menuItems(w).first()->text(), QStringLiteral("Noname frontend-tester (test:0)"));
        const ScanSettings chosen{QStringLiteral("Flatbed"), ScanMode::Grey, 75};
        ScanSettingsDialog::setNextAnswer(chosen);
        choose(w, 0);
        QVERIFY(w.hasScan());
        QCOMPARE(test::pdfPageCount(w.workingPdfPath()), 1);
        QCOMPARE(control<QLabel>(w, "pagesLabel")->text(), QStringLiteral("1 page"));
        // The settings are remembered under the device's name, so each scanner keeps its own.
        QCOMPARE(rememberedScanSettings(f->settings.document().root(), QStringLiteral("test:0")), chosen);
        const int pages = twice ? 2 : 1;
        if (twice) {
            // With the box checked, the second scan goes behind the first instead of replacing it,
            // which gives two pages.
            click(w, "addPagesBox");
            scanButton(w)->click();
            QTRY_VERIFY(popupMenu(w)->isVisible());
            ScanSettingsDialog::setNextAnswer(chosen);
            choose(w, 0);
            QCOMPARE(test::pdfPageCount(w.workingPdfPath()), 2);
            QCOMPARE(control<QLabel>(w, "pagesLabel")->text(), QStringLiteral("2 pages"));
        }

        descriptionEdit(w)->setText(QStringLiteral("scanned"));
        typeTag(w, QStringLiteral("Bills"));
        click(w, "saveButton");

        QVERIFY(f->messages.shown.isEmpty());
        QCOMPARE(documents().size(), 1);
        QCOMPARE(test::pdfPageCount(storedPdf(documents().first())), pages);
        QVERIFY(!QFile::exists(w.workingPdfPath()));
    }

    void workingPdfIsTheDialogsOwn_data()
    {
        QTest::addColumn<Second>("second");
        QTest::newRow("two dialogs of one program") << Second::SameProgram;
        QTest::newRow("two programs of one user") << Second::ProgramOfTheSameUser;
        QTest::newRow("two programs of two users") << Second::ProgramOfAnotherUser;
    }

    void workingPdfIsTheDialogsOwn()
    {
        QFETCH(Second, second);
        newTag(QStringLiteral("Bills"));
        fake->name = QStringLiteral("first");
        FakeScanner otherScanner;
        otherScanner.name = QStringLiteral("second");
        // Declared before the second dialog on purpose: it uses their settings and archive, and
        // local variables are destroyed in reverse order.
        std::optional<test::Fixture> otherUser;
        std::unique_ptr<Archive> otherArchive;
        if (second == Second::ProgramOfAnotherUser)
            otherUser.emplace();
        // Two programs have one archive object each on the same folder. Two dialogs of one program
        // share the object.
        if (second != Second::SameProgram)
            otherArchive = Archive::open(data);
        Archive &secondArchive = otherArchive ? *otherArchive : archive();
        test::Fixture &secondWorld = otherUser ? *otherUser : *f;
        const QString secondFolder = otherUser ? otherUser->ownFolder() : f->ownFolder();

        const auto a = dialog();
        DocumentDialog b(secondArchive, secondWorld.settings, secondWorld.seams(), otherScanner, secondFolder, {},
                         nullptr);
        // The paths have to differ even when both dialogs use the same folder, otherwise the
        // second scan would overwrite the first.
        QVERIFY(a->workingPdfPath() != b.workingPdfPath());
        prepareNew(*a, QStringLiteral("first document"), {QStringLiteral("Bills")});
        prepareNew(b, QStringLiteral("second document"), {QStringLiteral("Bills")});
        const QByteArray firstScan = contents(a->workingPdfPath());
        const QByteArray secondScan = contents(b.workingPdfPath());
        QVERIFY(firstScan.contains("first scan"));
        QVERIFY(secondScan.contains("second scan"));

        click(*a, "saveButton");
        // Saving and closing the first takes nothing of the second.
        QCOMPARE(contents(b.workingPdfPath()), secondScan);
        click(b, "saveButton");

        QVERIFY(f->messages.shown.isEmpty());
        QVERIFY(secondWorld.messages.shown.isEmpty());
        const QList<DocumentId> filed = documents();
        // Both were filed in the same archive and at the same fixed time, so it is the record
        // number in the name that keeps the two files apart.
        QCOMPARE(filed.size(), 2);
        QCOMPARE(archive().document(filed.at(0))->description, QStringLiteral("first document"));
        QCOMPARE(contents(storedPdf(filed.at(0))), firstScan);
        QCOMPARE(archive().document(filed.at(1))->description, QStringLiteral("second document"));
        QCOMPARE(contents(storedPdf(filed.at(1))), secondScan);
        QVERIFY(!QFile::exists(a->workingPdfPath()));
        QVERIFY(!QFile::exists(b.workingPdfPath()));
    }

    void unfiledPdfIsFiledInPlace_data()
    {
        QTest::addColumn<QString>("how"); // "cancel", "save", "save and new", "re-scanned", "page deleted"
        QTest::newRow("cancelled") << "cancel";
        QTest::newRow("saved") << "save";
        QTest::newRow("saved with Save & New") << "save and new";
        QTest::newRow("re-scanned and saved") << "re-scanned";
        QTest::newRow("a page deleted and saved") << "page deleted";
    }

    void unfiledPdfIsFiledInPlace()
    {
        QFETCH(QString, how);
        const TagId bills = newTag(QStringLiteral("Bills"));
        QVERIFY(QDir().mkpath(month(QStringLiteral("0310"))));
        const QString unfiled = month(QStringLiteral("0310")) + QStringLiteral("/found.pdf");
        const bool pageDeleted = how == QLatin1String("page deleted");
        QByteArray bytes = "%PDF-1.4\n% found in the archive\n%%EOF\n";
        // Deleting a page needs a PDF that can really be taken apart. For the other rows a few
        // bytes are enough, since the file is only filed or left alone.
        if (pageDeleted)
            bytes = contents(samplePdf(QStringLiteral("two.pdf"), 2));
        writeFile(unfiled, bytes);
        const auto w = dialog(DocumentRequest{std::nullopt, unfiled});
        showDialog(*w);
        QVERIFY(!w->editedDocument());
        descriptionEdit(*w)->setText(QStringLiteral("found"));
        typeTag(*w, QStringLiteral("Bills"));
        if (how == QLatin1String("re-scanned"))
            scan(*w);
        if (pageDeleted) {
            // The strip fills after the dialog has opened, so the test waits for it before sending
            // keys.
            QTRY_COMPARE(pageStrip(*w)->pageCount(), 2);
            tabToStrip(*w);
            press(Qt::Key_Home);
            press(Qt::Key_Delete);
            QTRY_COMPARE(pageStrip(*w)->pageCount(), 1);
        }

        if (how == QLatin1String("cancel"))
            click(*w, "cancelButton");
        else
            click(*w, how == QLatin1String("save and new") ? "saveAndNewButton" : "saveButton");

        // No question even for Cancel: the pages were there before the dialog, so closing it loses
        // nothing.
        QVERIFY(f->messages.shown.isEmpty());
        // The edited pages replace the found PDF where it lies; otherwise it stays as it was.
        if (pageDeleted)
            QCOMPARE(PdfPages::pageCount(unfiled), 1);
        else
            QCOMPARE(contents(unfiled), bytes);
        QVERIFY(!QFile::exists(w->workingPdfPath()));
        if (how == QLatin1String("cancel")) {
            QVERIFY(documents().isEmpty());
            QVERIFY(!w->hasSaved());
            return;
        }
        QVERIFY(w->hasSaved());
        QCOMPARE(documents().size(), 1);
        const Document filed = *archive().document(documents().first());
        QCOMPARE(filed.description, QStringLiteral("found"));
        QCOMPARE(archive().tagsOf(filed.id), QList<TagId>{bills});
        if (how == QLatin1String("re-scanned")) {
            // The scan is the document; the PDF found stays where it is, still unfiled.
            QVERIFY(filed.fileName != QLatin1String("found.pdf"));
            QVERIFY(Archive::check(data).unfiledPdfs.contains(QFileInfo(unfiled).canonicalFilePath()));
            return;
        }
        QCOMPARE(filed.folder, QStringLiteral("0310"));
        // The file is taken into the archive under the name it has, in the folder it lies in; no
        // copy with a time stamp is made.
        QCOMPARE(filed.fileName, QStringLiteral("found.pdf"));
        QCOMPARE(QDir(month(QStringLiteral("0310"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("found.pdf")});
        if (how == QLatin1String("save and new")) {
            // The next document is a new one; closing the dialog leaves the filed PDF alone.
            QVERIFY(w->isVisible());
            QCOMPARE(scanLabel(*w)->text(), QStringLiteral("Scan"));
            QVERIFY(!viewButton(*w)->isEnabled());
            click(*w, "cancelButton");
            QCOMPARE(contents(unfiled), bytes);
        }
    }

    void closing_data()
    {
        QTest::addColumn<Closing>("how");
        QTest::addColumn<int>("pages"); // scanned and not saved; 0 when nothing was scanned
        QTest::addColumn<bool>("saved"); // filed with Save & New before closing
        QTest::addColumn<QString>("question"); // empty when the dialog closes without asking
        QTest::addColumn<bool>("discard"); // the answer
        const QList<std::pair<const char *, Closing>> ways{
            {"Cancel", Closing::CancelButton}, {"Escape", Closing::Escape}, {"close box", Closing::CloseBox}};
        for (const auto &[name, how] : ways) {
            QTest::addRow("%s, nothing scanned", name) << how << 0 << false << QString() << true;
            QTest::addRow("%s, scan saved", name) << how << 1 << true << QString() << true;
            QTest::addRow("%s, ten pages, discarded", name)
                << how << 10 << false << QStringLiteral("Discard the 10 scanned pages?") << true;
            QTest::addRow("%s, ten pages, kept", name)
                << how << 10 << false << QStringLiteral("Discard the 10 scanned pages?") << false;
            QTest::addRow("%s, one page, discarded", name)
                << how << 1 << false << QStringLiteral("Discard the scanned page?") << true;
            QTest::addRow("%s, one page, kept", name)
                << how << 1 << false << QStringLiteral("Discard the scanned page?") << false;
        }
    }

    void closing()
    {
        QFETCH(Closing, how);
        QFETCH(int, pages);
        QFETCH(bool, saved);
        QFETCH(QString, question);
        QFETCH(bool, discard);
        fake->pages = pages;
        const auto w = dialog();
        showDialog(*w);
        // Save & New files a document and leaves the dialog open, so it is closed here with
        // nothing scanned since.
        if (saved) {
            prepareNew(*w, QStringLiteral("filed"), {QStringLiteral("Taxes")});
            click(*w, "saveAndNewButton");
            QVERIFY(w->hasSaved());
        }
        if (pages > 0 && !saved)
            scan(*w);
        // Typed text and tags alone do not cause a question; the rows with nothing scanned close
        // at once although these are filled in. Only unsaved pages are asked about.
        descriptionEdit(*w)->setText(QStringLiteral("never saved"));
        typeTag(*w, QStringLiteral("Bills"));
        // Moves the window away from where it opened, so the position written on closing cannot be
        // the old one by chance.
        w->move(w->pos() + QPoint(40, 25));
        const QPoint place = w->pos();
        descriptionEdit(*w)->setFocus();
        const QByteArray scanned = contents(w->workingPdfPath());
        // Queued in each row, also where no question is expected; the comparison of the messages
        // shows whether it was used.
        f->messages.answers.enqueue(discard ? Messages::Answer::Yes : Messages::Answer::No);

        // The three ways have to end alike. The button gets a real mouse click, Escape goes to the
        // focused field as a key, and close() is what the close box of the window causes.
        switch (how) {
        case Closing::CancelButton: QTest::mouseClick(control<QPushButton>(*w, "cancelButton"), Qt::LeftButton); break;
        case Closing::Escape: press(Qt::Key_Escape); break;
        case Closing::CloseBox: w->close(); break;
        }

        QCOMPARE(f->messages.texts(), question.isEmpty() ? QStringList() : QStringList{question});
        if (!question.isEmpty()) {
            QCOMPARE(f->messages.shown.first().buttons, Messages::Buttons::YesNo);
            QCOMPARE(f->messages.shown.first().title, QStringLiteral("Filora"));
        }
        QCOMPARE(w->hasSaved(), saved);
        QCOMPARE(documents().size(), saved ? 1 : 0);
        if (!discard) {
            // Everything stays as it was, to be saved or closed later.
            QVERIFY(w->isVisible());
            QVERIFY(w->hasScan());
            QCOMPARE(contents(w->workingPdfPath()), scanned);
            QCOMPARE(descriptionEdit(*w)->text(), QStringLiteral("never saved"));
            QCOMPARE(listedTags(*w), QStringList{QStringLiteral("Bills")});
            QCOMPARE(scanLabel(*w)->text(), QStringLiteral("Re-Scan"));
            QCOMPARE(control<QLabel>(*w, "pagesLabel")->text(),
                     pages == 1 ? QStringLiteral("1 page") : QStringLiteral("%1 pages").arg(pages));
            return;
        }
        QVERIFY(!w->isVisible());
        QCOMPARE(w->result(), int(QDialog::Rejected));
        QVERIFY(!QFile::exists(w->workingPdfPath()));
        // Positions are stored in twips, so the pixels of the window are converted before they are
        // compared. They are stored although the dialog was cancelled.
        QCOMPARE(leadingNumber(f->settings.windowSetting(QStringLiteral("frmScanNew"), QStringLiteral("Left"))),
                 twips::fromPixels(place.x()));
        QCOMPARE(leadingNumber(f->settings.windowSetting(QStringLiteral("frmScanNew"), QStringLiteral("Top"))),
                 twips::fromPixels(place.y()));
        // Filed documents leave one link, to Taxes. Bills was put on the list after the save and
        // must not have reached the database.
        QCOMPARE(number(QStringLiteral("SELECT count(*) FROM tagged")), saved ? 1 : 0);
    }

    void help_data()
    {
        QTest::addColumn<bool>("key");
        QTest::newRow("Help button") << false;
        QTest::newRow("F1") << true;
    }

    void help()
    {
        QFETCH(bool, key);
        const auto w = dialog();
        showDialog(*w);
        if (key)
            press(Qt::Key_F1);
        else
            QTest::mouseClick(control<QPushButton>(*w, "helpButton"), Qt::LeftButton);
        QCOMPARE(f->desktop.urls, QList<QUrl>{f->settings.webPage(QStringLiteral("/help/index.html"))});
        QVERIFY(w->isVisible());
    }

    void numberTakenByAnotherRowIsSkipped()
    {
        const auto w = dialog();
        prepareNew(*w, QStringLiteral("invoice"), {QStringLiteral("Bills")});
        // Another tool inserted a row under the counter's next number without advancing it.
        const qint64 counter = number(QStringLiteral("SELECT newlink FROM comp"));
        db().execute(sql::insertScan,
                     {counter, QStringLiteral("in the way"), 0, QStringLiteral("x.pdf"), QStringLiteral("0101")});

        click(*w, "saveButton");

        QVERIFY(f->messages.shown.isEmpty());
        QVERIFY(f->sink.reports.isEmpty());
        const auto taken = static_cast<DocumentId>(counter);
        QCOMPARE(documents(), (QList<DocumentId>{taken, taken + 1}));
        QCOMPARE(archive().document(taken + 1)->description, QStringLiteral("invoice"));
    }

    // Each fault strikes at another step of filing, and after each one the archive must look as if
    // the save had never been tried. Only the engine's refusal is an internal error that is
    // reported; the others are told to the user.
    void newSaveFaultsLeaveNoPartialDocument_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("reported"); // an error report; otherwise a message for the user
        QTest::newRow("tagged insert refused by the engine") << "trigger" << true;
        QTest::newRow("file name taken") << "name taken" << false;
        QTest::newRow("working PDF vanished") << "no working PDF" << false;
        QTest::newRow("month folder cannot be created") << "no folder" << false;
    }

    void newSaveFaultsLeaveNoPartialDocument()
    {
        QFETCH(QString, fault);
        QFETCH(bool, reported);
        const auto w = dialog();
        showDialog(*w);
        prepareNew(*w, QStringLiteral("invoice"), {QStringLiteral("Bills")});
        const QString folder = month(QStringLiteral("0310"));
        // The file name the save is going to choose, worked out from the fixed clock and the next
        // number. It lets the test put a folder of that name in the way beforehand, and a folder
        // does not appear in the listing of files further down.
        const QString fname = QStringLiteral("040210090507_%1.pdf").arg(nextLink());
        if (fault == QLatin1String("trigger"))
            db().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON tagged "
                                        "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
                         {});
        else if (fault == QLatin1String("name taken"))
            QVERIFY(QDir().mkpath(folder + QLatin1Char('/') + fname));
        else if (fault == QLatin1String("no working PDF"))
            QVERIFY(QFile::remove(w->workingPdfPath()));
        else if (fault == QLatin1String("no folder")) {
            // rmdir() works only on an empty folder, which it still is here. A plain file of the
            // same name then keeps the month folder from being created below it.
            QVERIFY(QDir(data).rmdir(QStringLiteral("scanned_files")));
            writeFile(data + QStringLiteral("/scanned_files"), "not a folder");
        }

        click(*w, "saveButton");

        if (reported) {
            // Two reports for one fault: the inner procedure reports first and the click handler
            // that called it second.
            QCOMPARE(f->sink.reports.size(), 2);
            QVERIFY(f->sink.reports.at(0).contains(QStringLiteral("Procedure: save_me")));
            QVERIFY(f->sink.reports.at(1).contains(QStringLiteral("Procedure: cmdSave_Click")));
            QVERIFY(f->messages.shown.isEmpty());
        } else {
            QVERIFY(f->sink.reports.isEmpty());
            QCOMPARE(f->messages.shown.size(), 1);
            QCOMPARE(f->messages.shown.first().title, QStringLiteral("Error"));
            QVERIFY(!f->messages.texts().first().isEmpty());
        }
        QVERIFY(documents().isEmpty());
        QCOMPARE(number(QStringLiteral("SELECT count(*) FROM tagged")), 0);
        QVERIFY(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
        QVERIFY(w->isVisible());
        QVERIFY(!w->hasSaved());
        QCOMPARE(descriptionEdit(*w)->text(), QStringLiteral("invoice"));
        QCOMPARE(listedTags(*w), QStringList{QStringLiteral("Bills")});
        // The scan is kept for another attempt, except where the fault was that the test removed
        // it.
        if (fault != QLatin1String("no working PDF"))
            QVERIFY(QFile::exists(w->workingPdfPath()));
    }

    void editSaveFaultsKeepTheStoredDocument_data()
    {
        QTest::addColumn<bool>("refuseUpdate"); // an error report; otherwise a message for the user
        QTest::newRow("update refused by the engine") << true;
        QTest::newRow("old file cannot be swapped") << false;
    }

    void editSaveFaultsKeepTheStoredDocument()
    {
        QFETCH(bool, refuseUpdate);
        const TagId bills = newTag(QStringLiteral("Bills"));
        const DocumentId id = storeDocument(QStringLiteral("before"), QDate(2010, 3, 15), {bills});
        const QString stored = storedPdf(id);
        const QString folder = QFileInfo(stored).absolutePath();
        // The first fault strikes while the record is written, the second only when the file is
        // swapped. The second is the harder one: the changes to the rows have to be taken back as
        // well.
        if (refuseUpdate) {
            db().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON scans "
                                        "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
                         {});
        } else {
            // A folder in the old file's place: the swap fails after the rows were written.
            QVERIFY(QFile::remove(stored));
            // The folder is given something inside, because an empty one might be removed or
            // replaced without an error.
            QVERIFY(QDir().mkpath(stored + QStringLiteral("/inside")));
        }
        // For the folder this is empty, since contents() cannot read one. The bytes are compared
        // in earnest only in the other case.
        const QByteArray storedBytes = contents(stored);
        const auto w = editor(id);
        showDialog(*w);
        scan(*w);
        typeTag(*w, QStringLiteral("Medical"));
        descriptionEdit(*w)->setText(QStringLiteral("after"));

        click(*w, "saveButton");

        if (refuseUpdate) {
            QCOMPARE(f->sink.reports.size(), 2);
            QVERIFY(f->sink.reports.at(0).contains(QStringLiteral("Procedure: save_me")));
        } else {
            QVERIFY(f->sink.reports.isEmpty());
            QCOMPARE(f->messages.shown.size(), 1);
        }
        QCOMPARE(archive().document(id)->description, QStringLiteral("before"));
        QCOMPARE(taggedOf(id), QList<TagId>{bills});
        QCOMPARE(contents(stored), storedBytes);
        // Folders are not counted, so with the folder in the way the list must be empty. A file in
        // it would be a leftover of the failed swap.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                 refuseUpdate ? QStringList{QFileInfo(stored).fileName()} : QStringList());
        QVERIFY(w->isVisible());
        QVERIFY(w->hasScan());
        QVERIFY(QFile::exists(w->workingPdfPath()));
    }

    void importsFilesAsPages_data()
    {
        QTest::addColumn<QString>("way"); // "key", "drop on <control>" or "request"
        QTest::newRow("the Import key") << "key";
        QTest::newRow("dropped on the description") << "drop on descriptionEdit";
        QTest::newRow("dropped on the pages") << "drop on pageStrip";
        QTest::newRow("dropped on the scan panel") << "drop on scanPanel";
        QTest::newRow("files of the request") << "request";
    }

    // Keys, drops and the request lead to the same import, so each must give the same pages in the
    // same order. The second file's name holds Cyrillic letters, quotes and a line break, which
    // must not disturb the import.
    void importsFilesAsPages()
    {
        QFETCH(QString, way);
        if (!test::haveTool(QStringLiteral("pdfinfo")))
            QSKIP("poppler-utils are needed");
        const TagId bills = newTag(QStringLiteral("Bills"));
        // The picture first: the pages keep the order the files were given in.
        const QStringList files{samplePicture(QStringLiteral("photo of a letter.jpg"), "JPG"),
                                samplePdf(QStringLiteral("Письмо \"draft\"\nline two.pdf"), 2)};
        DocumentRequest request;
        if (way == QLatin1String("request")) {
            // The request brings files and tags along, so the import begins without a click and
            // the dialog opens with the tag already listed.
            request.importFiles = files;
            request.tags = {bills};
        }
        const auto w = dialog(request);
        showDialog(*w);
        if (way == QLatin1String("key")) {
            f->filePicker.answers.enqueue(files);
            press(Qt::Key_I, Qt::AltModifier);
        } else if (way.startsWith(QLatin1String("drop on "))) {
            // "drop on " has eight characters, so mid(8) leaves the name of the control. Drops on
            // quite different controls must all reach the dialog.
            QVERIFY(test::dragOnto(*w, qPrintable(way.mid(8)), test::urlsOf(files)).dropAccepted);
        }

        // An import does its work beside the dialog, so the test waits for the pages instead of
        // expecting them at once.
        QTRY_VERIFY(w->hasScan());
        QCOMPARE(pagesShown(*w), QStringLiteral("3 pages"));
        QTRY_COMPARE(pageStrip(*w)->pageCount(), 3);
        // Three pages: the picture is the landscape one, followed by the two of the PDF. Another
        // order of the files would give "PPL".
        QCOMPARE(orientations(w->workingPdfPath()), QStringLiteral("LPP"));
        QVERIFY(f->messages.shown.isEmpty());
        if (way == QLatin1String("key")) {
            QCOMPARE(f->filePicker.nameFilters.size(), 1);
            QCOMPARE(f->filePicker.nameFilters.first(),
                     (QStringList{QStringLiteral("PDFs and pictures (*.pdf *.jpg *.jpeg *.png *.tif *.tiff)"),
                                  QStringLiteral("All files (*)")}));
        }
        // The request's tags are the new document's from the start.
        QCOMPARE(listedTags(*w), way == QLatin1String("request") ? QStringList{QStringLiteral("Bills")} : QStringList());

        descriptionEdit(*w)->setText(QStringLiteral("letter"));
        if (way != QLatin1String("request"))
            typeTag(*w, QStringLiteral("Bills"));
        click(*w, "saveButton");
        QVERIFY(f->messages.shown.isEmpty());
        QCOMPARE(w->filed().size(), 1);
        // Imported pages are counted like scanned ones, since the dialog put them together itself.
        QCOMPARE(w->filed().first().pages, std::optional<int>(3));
        const QString stored = storedPdf(w->filed().first().id);
        QCOMPARE(PdfPages::pageCount(stored), 3);
        QCOMPARE(orientations(stored), QStringLiteral("LPP"));
    }

    void addPagesOrReplace_data()
    {
        QTest::addColumn<QString>("second"); // how the second pages come: "import" or "scan"
        QTest::addColumn<bool>("add");
        QTest::addColumn<bool>("edit"); // onto a stored document of two pages instead of an import
        QTest::addColumn<int>("pages");
        QTest::newRow("import, replacing") << "import" << false << false << 1;
        QTest::newRow("import, adding") << "import" << true << false << 3;
        QTest::newRow("scan, replacing") << "scan" << false << false << 1;
        QTest::newRow("scan, adding") << "scan" << true << false << 3;
        QTest::newRow("scan onto a stored document, replacing") << "scan" << false << true << 1;
        QTest::newRow("scan onto a stored document, adding") << "scan" << true << true << 3;
        QTest::newRow("import onto a stored document, adding") << "import" << true << true << 3;
    }

    void addPagesOrReplace()
    {
        QFETCH(QString, second);
        QFETCH(bool, add);
        QFETCH(bool, edit);
        QFETCH(int, pages);
        if (!test::haveTool(QStringLiteral("pdfinfo")))
            QSKIP("poppler-utils are needed");
        // The pages are joined and counted here, so the scanner has to write a real PDF. Its page
        // is portrait like those of the sample files.
        fake->realPdf = true;
        // 0 for none: record numbers start at 1.
        const DocumentId stored =
            edit ? fileThroughDialog({samplePdf(QStringLiteral("stored.pdf"), 2)}, QStringLiteral("stored")) : 0;
        // Kept to show that adding pages to a stored document works on a copy and leaves the
        // stored file alone until Save.
        const QByteArray storedBefore = stored ? contents(storedPdf(stored)) : QByteArray();
        const auto w = stored ? editor(stored) : dialog();
        showDialog(*w);
        if (!stored) {
            f->filePicker.answers.enqueue({samplePdf(QStringLiteral("first.pdf"), 2)});
            press(Qt::Key_I, Qt::AltModifier);
            QTRY_COMPARE(pagesShown(*w), QStringLiteral("2 pages"));
        }
        auto *box = control<QCheckBox>(*w, "addPagesBox");
        QVERIFY(!box->isChecked());
        if (add)
            press(Qt::Key_A, Qt::AltModifier);
        QTRY_COMPARE(box->isChecked(), add);
        // The landscape page tells the new pages from the first ones.
        if (second == QLatin1String("import")) {
            f->filePicker.answers.enqueue({samplePicture(QStringLiteral("second.png"), "PNG")});
            press(Qt::Key_I, Qt::AltModifier);
        } else {
            scan(*w);
        }

        QTRY_COMPARE(pagesShown(*w), pages == 1 ? QStringLiteral("1 page") : QStringLiteral("%1 pages").arg(pages));
        QVERIFY(f->messages.shown.isEmpty());
        QTRY_COMPARE(pageStrip(*w)->pageCount(), pages);
        const QString added = second == QLatin1String("import") ? QStringLiteral("L") : QStringLiteral("P");
        // Two portrait pages come first. Adding the picture gives "PPL", replacing with it leaves
        // "L"; a scan gives "PPP" or "P".
        QCOMPARE(orientations(w->workingPdfPath()), add ? QStringLiteral("PP") + added : added);
        // Nothing stored changes before Save.
        if (stored)
            QCOMPARE(contents(storedPdf(stored)), storedBefore);

        descriptionEdit(*w)->setText(QStringLiteral("pages"));
        typeTag(*w, QStringLiteral("Bills"));
        click(*w, "saveButton");
        QVERIFY(f->messages.shown.isEmpty());
        QCOMPARE(PdfPages::pageCount(storedPdf(w->filed().first().id)), pages);
    }

    void addPagesIsRemembered()
    {
        {
            // Closed with Cancel, so the choice must have been written when the box was checked
            // and not when a document was saved.
            const auto w = dialog();
            showDialog(*w);
            QVERIFY(!control<QCheckBox>(*w, "addPagesBox")->isChecked());
            press(Qt::Key_A, Qt::AltModifier);
            QTRY_VERIFY(control<QCheckBox>(*w, "addPagesBox")->isChecked());
            click(*w, "cancelButton");
        }
        QVERIFY(f->preferencesFileText().contains(QLatin1String("<addpages>1</addpages>")));
        // A second settings object reads the file anew, which shows that the value can be read
        // back and is not just in the memory of the first.
        Settings reread(f->ownFolder());
        QCOMPARE(reread.load(), Settings::LoadResult::Read);
        QVERIFY(reread.addPages());
        const auto again = dialog();
        QVERIFY(control<QCheckBox>(*again, "addPagesBox")->isChecked());
        control<QCheckBox>(*again, "addPagesBox")->click();
        QVERIFY(f->preferencesFileText().contains(QLatin1String("<addpages>0</addpages>")));
    }

    void pageChanges_data()
    {
        QTest::addColumn<bool>("edit"); // a stored document's pages, or imported ones
        QTest::addColumn<bool>("save"); // or Cancel
        QTest::newRow("imported, cancelled") << false << false;
        QTest::newRow("imported, saved") << false << true;
        QTest::newRow("stored, cancelled") << true << false;
        QTest::newRow("stored, saved") << true << true;
    }

    void pageChanges()
    {
        QFETCH(bool, edit);
        QFETCH(bool, save);
        if (!test::haveTool(QStringLiteral("pdfinfo")))
            QSKIP("poppler-utils are needed");
        // Two portrait pages and a wide one at the end, so a move of the wide page can be seen in
        // the order of the orientations.
        const QStringList files{samplePdf(QStringLiteral("two.pdf"), 2), samplePicture(QStringLiteral("wide.jpg"), "JPG")};
        // 0 for none: record numbers start at 1.
        const DocumentId stored = edit ? fileThroughDialog(files, QStringLiteral("stored")) : 0;
        const QByteArray storedBefore = stored ? contents(storedPdf(stored)) : QByteArray();
        const auto w = stored ? editor(stored) : dialog();
        showDialog(*w);
        if (!stored) {
            f->filePicker.answers.enqueue(files);
            press(Qt::Key_I, Qt::AltModifier);
            QTRY_VERIFY(w->hasScan());
        }
        PageStrip *strip = pageStrip(*w);
        QTRY_COMPARE(strip->pageCount(), 3);
        tabToStrip(*w);

        // The wide page two places earlier, then the page after it turned, then the first deleted.
        press(Qt::Key_End);
        QCOMPARE(strip->currentPage(), 2);
        // The selection goes with the page; a stored document's strip shows the dialog's copy after
        // the first change, its pages drawn anew.
        press(Qt::Key_Left, Qt::ControlModifier);
        // The pages began as first, second, wide. One step left makes first, wide, second; the
        // next makes wide, first, second, which is the "LPP" checked below.
        QTRY_COMPARE(strip->currentPage(), 1);
        QCOMPARE(strip->pageCount(), 3);
        press(Qt::Key_Left, Qt::ControlModifier);
        QTRY_COMPARE(strip->currentPage(), 0);
        QCOMPARE(orientations(w->workingPdfPath()), QStringLiteral("LPP"));
        QVERIFY(w->hasScan());
        // Moves the selection to index 1, the former first page, which R then turns. Its picture
        // in the strip becoming wider than high is the sign that it was turned.
        press(Qt::Key_Right);
        press(Qt::Key_R);
        QTRY_VERIFY(strip->item(1)->icon().pixmap(PageStrip::thumbnailSize).width()
                    > strip->item(1)->icon().pixmap(PageStrip::thumbnailSize).height());
        // Index 0 is the wide page by now. Deleting it leaves the turned page first and the
        // unturned one second.
        press(Qt::Key_Home);
        press(Qt::Key_Delete);
        QTRY_COMPARE(strip->pageCount(), 2);
        QCOMPARE(pagesShown(*w), QStringLiteral("2 pages"));
        // Each change is written to the working PDF at once and not collected until Save.
        QCOMPARE(PdfPages::pageCount(w->workingPdfPath()), 2);
        QVERIFY(f->messages.shown.isEmpty());
        // The stored PDF stays as it was while the dialog changes its own copy.
        if (stored)
            QCOMPARE(contents(storedPdf(stored)), storedBefore);

        if (save) {
            if (!stored) {
                descriptionEdit(*w)->setText(QStringLiteral("arranged"));
                typeTag(*w, QStringLiteral("Bills"));
            }
            click(*w, "saveButton");
            QVERIFY(f->messages.shown.isEmpty());
            const QString filed = storedPdf(w->filed().first().id);
            QCOMPARE(PdfPages::pageCount(filed), 2);
            // The turned portrait page shows as landscape; its size is still that of its paper.
            QCOMPARE(orientations(filed), QStringLiteral("PP"));
            // Asks only for pages 1 and 2. The output names the rotation of each page, and the
            // turned one has to be page 1 with 90 degrees.
            const QString rotations = test::runTool(QStringLiteral("pdfinfo"),
                                                    {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                     QStringLiteral("2"), filed});
            QVERIFY2(rotations.contains(QRegularExpression(QStringLiteral("Page\\s+1 rot:\\s*90"))), qPrintable(rotations));
            return;
        }
        f->messages.answers.enqueue(Messages::Answer::Yes);
        click(*w, "cancelButton");
        QCOMPARE(f->messages.texts(), QStringList{QStringLiteral("Discard the 2 scanned pages?")});
        QVERIFY(!w->isVisible());
        QVERIFY(!QFile::exists(w->workingPdfPath()));
        // A stored document is still the only one after the Cancel; for imported pages nothing was
        // filed.
        QCOMPARE(documents().size(), stored ? 1 : 0);
        if (stored)
            QCOMPARE(contents(storedPdf(stored)), storedBefore);
    }

    void theOnlyPageStays()
    {
        f->filePicker.answers.enqueue({samplePdf(QStringLiteral("one.pdf"), 1)});
        const auto w = dialog();
        showDialog(*w);
        press(Qt::Key_I, Qt::AltModifier);
        QTRY_COMPARE(pageStrip(*w)->pageCount(), 1);
        const QByteArray before = contents(w->workingPdfPath());
        tabToStrip(*w);
        // A document without pages is not allowed, so the key gives a message instead. The file
        // must be untouched byte for byte, not just have the same number of pages.
        press(Qt::Key_Delete);
        QCOMPARE(f->messages.texts(), QStringList{QStringLiteral("The only page of a document cannot be deleted.")});
        QCOMPARE(contents(w->workingPdfPath()), before);
        QCOMPARE(pagesShown(*w), QStringLiteral("1 page"));
    }

    void badFileChangesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes"); // null: the file is not there
        QTest::newRow("empty PDF") << "empty.pdf" << QByteArray("");
        QTest::newRow("PDF cut short") << "cut short.pdf" << QByteArray("%PDF-1.4\n1 0 obj\n<< /Type /Catalog");
        QTest::newRow("text named as a PDF") << "notes \"draft\".pdf" << QByteArray("just some notes\n");
        QTest::newRow("gone since it was chosen") << "Rechnung März.pdf" << QByteArray();
        QTest::newRow("a line break in the name") << "first line\nsecond line.pdf" << QByteArray("%PDF-1.7\n%%EOF\n");
    }

    void badFileChangesNothing()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const QString bad = QDir(f->root()).filePath(name);
        // A null array means that no file is written at all, while an empty one that is not null
        // writes a file of zero bytes. They are two separate rows.
        if (!bytes.isNull())
            writeFile(bad, bytes);
        const QString good = samplePdf(QStringLiteral("good.pdf"), 2);
        const auto w = dialog();
        showDialog(*w);
        f->filePicker.answers.enqueue({good});
        press(Qt::Key_I, Qt::AltModifier);
        QTRY_COMPARE(pagesShown(*w), QStringLiteral("2 pages"));
        const QByteArray before = contents(w->workingPdfPath());

        // With a good file before it: nothing of either comes in.
        f->filePicker.answers.enqueue({samplePdf(QStringLiteral("another.pdf"), 1), bad});
        press(Qt::Key_I, Qt::AltModifier);

        QTRY_COMPARE(f->messages.shown.size(), 1);
        // The name has to appear as it is, with its quotes or line break, so the user can tell
        // which of the chosen files was meant.
        QVERIFY2(f->messages.texts().first().contains(name), qPrintable(f->messages.texts().first()));
        QCOMPARE(contents(w->workingPdfPath()), before);
        QCOMPARE(pagesShown(*w), QStringLiteral("2 pages"));
        QCOMPARE(pageStrip(*w)->pageCount(), 2);
        QVERIFY(f->sink.reports.isEmpty());
    }

    void passwordAskedFor_data()
    {
        QTest::addColumn<QList<std::optional<QString>>>("answers");
        QTest::addColumn<QStringList>("questions"); // "needs" or "wrong", in order
        QTest::addColumn<int>("pages");
        // An answer without a value stands for leaving the question without giving a password; the
        // import then goes on without that file.
        const std::optional<QString> skip;
        QTest::newRow("right password") << QList<std::optional<QString>>{QStringLiteral("Geheim")}
                                        << QStringList{"needs"} << 3;
        QTest::newRow("wrong, then right") << QList<std::optional<QString>>{QStringLiteral("geheim"), QStringLiteral("Geheim")}
                                           << QStringList{"needs", "wrong"} << 3;
        QTest::newRow("skipped") << QList<std::optional<QString>>{skip} << QStringList{"needs"} << 1;
        QTest::newRow("wrong, then skipped") << QList<std::optional<QString>>{QStringLiteral("nein"), skip}
                                             << QStringList{"needs", "wrong"} << 1;
    }

    void passwordAskedFor()
    {
        QFETCH(QList<std::optional<QString>>, answers);
        QFETCH(QStringList, questions);
        QFETCH(int, pages);
        if (!test::haveTool(QStringLiteral("qpdf")))
            QSKIP("qpdf is needed");
        const QString plain = samplePdf(QStringLiteral("plain.pdf"), 2);
        const QString locked = QDir(f->root()).filePath(QStringLiteral("locked statement.pdf"));
        int exitCode = -1;
        const QString out = test::runTool(QStringLiteral("qpdf"), {QStringLiteral("--encrypt"), QStringLiteral("Geheim"),
                                                                   QStringLiteral("owner"), QStringLiteral("256"),
                                                                   QStringLiteral("--"), plain, locked},
                                          &exitCode);
        // Checked right away, since a file that was not locked would be imported without a
        // question and the failure would then look like one of the dialog.
        QVERIFY2(exitCode == 0, qPrintable(out));
        // Answers are taken in order, one for each question, so a wrong password followed by a
        // right one gives two questions.
        for (const std::optional<QString> &answer : answers)
            f->messages.passwords.enqueue(answer);
        const auto w = dialog();
        showDialog(*w);
        // A cover of one page comes first, so something is imported even when the locked file is
        // skipped: 1 page then, and 1 + 2 = 3 when it is opened.
        f->filePicker.answers.enqueue({samplePdf(QStringLiteral("cover.pdf"), 1), locked});
        press(Qt::Key_I, Qt::AltModifier);

        QTRY_VERIFY(w->hasScan());
        QCOMPARE(f->messages.passwordQuestions.size(), questions.size());
        for (qsizetype k = 0; k < questions.size(); ++k) {
            const QString &asked = f->messages.passwordQuestions.at(k);
            QVERIFY2(asked.contains(QLatin1String("locked statement.pdf")), qPrintable(asked));
            // The second question must say that the password was not right, while the first must
            // not; otherwise the user could not tell why it is asked again.
            QCOMPARE(asked.contains(QLatin1String("not right")), questions.at(k) == QLatin1String("wrong"));
        }
        QCOMPARE(pagesShown(*w), pages == 1 ? QStringLiteral("1 page") : QStringLiteral("%1 pages").arg(pages));
        QCOMPARE(PdfPages::pageCount(w->workingPdfPath()), pages);
        QVERIFY(f->messages.shown.isEmpty());
        // The password is used and forgotten: in no file of the program's.
        click(*w, "cancelButton");
        QVERIFY(!f->preferencesFileText().contains(QLatin1String("Geheim")));
    }

    void duplicateAskedAbout_data()
    {
        QTest::addColumn<bool>("again"); // the answer: file it again
        QTest::addColumn<bool>("storedPdf"); // the stored PDF itself, or a file imported into it
        QTest::addColumn<bool>("requested"); // the files of the request, or chosen with Import
        QTest::newRow("imported file, skipped") << false << false << false;
        QTest::newRow("imported file, filed again") << true << false << false;
        QTest::newRow("stored PDF, skipped") << false << true << false;
        QTest::newRow("stored PDF, filed again") << true << true << false;
        QTest::newRow("requested file, skipped") << false << false << true;
        QTest::newRow("requested file, filed again") << true << false << true;
    }

    void duplicateAskedAbout()
    {
        QFETCH(bool, again);
        QFETCH(bool, storedPdf);
        QFETCH(bool, requested);
        const QString letter = samplePdf(QStringLiteral("letter.pdf"), 2);
        const DocumentId first = fileThroughDialog({letter}, QStringLiteral("Gas bill, March"));
        // The column of the table has the same name as the helper function, hence this-> to reach
        // the function.
        const QString file = storedPdf ? this->storedPdf(first) : letter;
        const QByteArray hash = fileSha256(file);
        // The archive knows a document both by the file it was imported from and by the PDF it
        // stored. Whichever of the two the row uses, it leads to this one document.
        QCOMPARE(archive().duplicatesOf(hash).size(), 1);

        // A file the archive has not seen. It is imported without a question in each row, so there
        // are always pages to save.
        const QString fresh = samplePicture(QStringLiteral("fresh.png"), "PNG");
        // Queued before the dialog is built, because the files of a request may be asked about
        // without another action of the test.
        f->messages.answers.enqueue(again ? Messages::Answer::Yes : Messages::Answer::No);
        DocumentRequest request;
        if (requested)
            request.importFiles = {file, fresh};
        const auto w = dialog(request);
        showDialog(*w);
        if (!requested) {
            f->filePicker.answers.enqueue({file, fresh});
            press(Qt::Key_I, Qt::AltModifier);
        }

        QTRY_VERIFY(w->hasScan());
        QCOMPARE(f->messages.shown.size(), 1);
        const test::RecordingMessages::Shown &asked = f->messages.shown.first();
        QCOMPARE(asked.buttons, Messages::Buttons::YesNo);
        QCOMPARE(asked.text, QStringLiteral("\"%1\" is already filed as \"Gas bill, March\" (04/02/2010). File it again?")
                                 .arg(QFileInfo(file).fileName()));
        // The known file has two pages and the new one has one: 3 when it is filed again and 1
        // when it is skipped.
        QCOMPARE(pagesShown(*w), again ? QStringLiteral("3 pages") : QStringLiteral("1 page"));

        descriptionEdit(*w)->setText(QStringLiteral("second"));
        typeTag(*w, QStringLiteral("Bills"));
        click(*w, "saveButton");
        QCOMPARE(w->filed().size(), 1);
        const DocumentId second = w->filed().first().id;
        // The files brought in are known by their hashes: the fresh one always, the other when filed again.
        QList<DocumentId> holding;
        for (const DuplicateDocument &found : archive().duplicatesOf(hash))
            holding << found.document.id;
        // Sorted because the test is about which documents hold the file and not about the order
        // they are listed in.
        std::sort(holding.begin(), holding.end());
        const QList<DocumentId> expected = again ? QList<DocumentId>{first, second} : QList<DocumentId>{first};
        QCOMPARE(holding, expected);
        const QList<DuplicateDocument> freshFound = archive().duplicatesOf(fileSha256(fresh));
        QCOMPARE(freshFound.size(), 1);
        QCOMPARE(freshFound.first().document.id, second);
        // The new document was made from this picture, so it is recognised by its source; the
        // stored PDF has other bytes than the picture.
        QCOMPARE(freshFound.first().match, DuplicateDocument::Match::Source);
    }

    void dropOfAThousandFiles()
    {
        const QString one = samplePdf(QStringLiteral("page.pdf"), 1);
        QStringList files;
        for (int k = 1; k <= 1000; ++k) {
            files << QDir(f->root()).filePath(QStringLiteral("many/page %1.pdf").arg(k));
            // The folder is made once, before the first copy; QFile::copy() does not create it.
            if (k == 1)
                QVERIFY(QDir().mkpath(QFileInfo(files.last()).absolutePath()));
            QVERIFY(QFile::copy(one, files.last()));
        }
        const auto w = dialog();
        showDialog(*w);
        QVERIFY(test::dragOnto(*w, "tagList", test::urlsOf(files)).dropAccepted);
        // A thousand files take longer than the usual wait allows, so the limit is raised to two
        // minutes.
        QTRY_VERIFY_WITH_TIMEOUT(w->hasScan(), 120000);
        QCOMPARE(pagesShown(*w), QStringLiteral("1000 pages"));
        QCOMPARE(PdfPages::pageCount(w->workingPdfPath()), 1000);
        QVERIFY(f->messages.shown.isEmpty());
    }

    // A drop while an import waits for its worker is refused, never a second import changing
    // the working PDF beside the first; once it is over, the next drop adds its pages.
    void dropDuringAnImport()
    {
        const QString first = samplePdf(QStringLiteral("first.pdf"), 2);
        const QString second = samplePdf(QStringLiteral("second.pdf"), 1);
        const auto w = dialog();
        showDialog(*w);
        // Switched on so that the drop after the import adds its page; without it the first two
        // pages would be replaced and the final count would not show both.
        click(*w, "addPagesBox");
        test::Drag during;
        f->filePicker.answers.enqueue({first});
        // Runs inside the import's wait for its worker.
        QTimer::singleShot(0, w.get(), [&] { during = test::dragOnto(*w, "tagList", test::urlsOf({second})); });
        // Returns when the import is over. The timer above has then fired inside it and filled in
        // the result of the early drop.
        click(*w, "importButton");
        QVERIFY(!during.enterAccepted);
        // Only the two pages of the first import: the refused drop has added nothing, not even
        // later. The next one is taken and makes it 2 + 1 = 3.
        QCOMPARE(PdfPages::pageCount(w->workingPdfPath()), 2);
        QVERIFY(test::dragOnto(*w, "tagList", test::urlsOf({second})).dropAccepted);
        QTRY_COMPARE(pagesShown(*w), QStringLiteral("3 pages"));
        QCOMPARE(PdfPages::pageCount(w->workingPdfPath()), 3);
        QVERIFY(f->messages.shown.isEmpty());
    }

    void dropsRefused_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::newRow("a web address") << QList<QUrl>{QUrl(QStringLiteral("https://example.org/letter.pdf"))};
        QTest::newRow("a folder") << QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("%ROOT%"))};
        QTest::newRow("a text file") << QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("%ROOT%/notes.txt"))};
        QTest::newRow("a PDF and a text file") << QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("%ROOT%/files/a.pdf")),
                                                              QUrl::fromLocalFile(QStringLiteral("%ROOT%/notes.txt"))};
        QTest::newRow("a file not there") << QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("%ROOT%/gone.pdf"))};
    }

    void dropsRefused()
    {
        QFETCH(QList<QUrl>, urls);
        // This PDF is valid, so the row that mixes it with a text file is refused because of the
        // text file: one unsuitable entry is enough to turn the whole drop away.
        samplePdf(QStringLiteral("a.pdf"), 1);
        writeFile(QDir(f->root()).filePath(QStringLiteral("notes.txt")), "not a page\n");
        // The table is filled before init() has made the fixture, so it cannot know the folder.
        // The placeholder is replaced here, and the web address is passed over because it is not a
        // local file.
        for (QUrl &url : urls) {
            if (url.isLocalFile())
                url = QUrl::fromLocalFile(url.toLocalFile().replace(QLatin1String("%ROOT%"), f->root()));
        }
        const auto w = dialog();
        showDialog(*w);
        // Refused already when the drag enters, so the pointer shows it before the user lets go.
        // The three targets check that no control takes the drop for itself.
        for (const char *target : {"descriptionEdit", "pageStrip", "scanPanel"})
            QVERIFY2(!test::dragOnto(*w, target, urls).enterAccepted, target);
        // Runs the events still waiting, so an import that had been started after all would have
        // its chance to show up in the checks below.
        QTest::qWait(0);
        QVERIFY(!w->hasScan());
        QVERIFY(f->messages.shown.isEmpty());
    }
};

// Creates the program's main() with a QApplication and runs the private slots as tests. The class
// is declared in this source file and not in a header, so the code moc generates for it has to be
// included after it.
QTEST_MAIN(tst_Document)
#include "tst_document.moc"
