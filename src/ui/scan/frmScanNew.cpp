/*
 * Runs the dialog that files a scanned PDF with a date, a description and tags, or edits one
 * already stored. Form_Load blanks the controls and, when scan_to_edit names a document, starts a
 * timer whose tick loads it through fill_me. Scanning writes to one working PDF and sets
 * have_scan; that flag, doc_link and doc_fname in m_state decide what the buttons offer and which
 * save path runs. Saving validates first, then copies the working PDF beside its final place and
 * renames it inside the database transaction that changes the rows. One popup menu serves the
 * scanner, view and tag choices, and the key of the clicked item tells them apart.
 */
#include "ui/scan/frmScanNew.h"

#include "core/Clock.h"
#include "core/DateNumber.h"
#include "core/Failure.h"
#include "core/Guard.h"
#include "scanner/Scanner.h"
#include "store/Database.h"
#include "store/Recordset.h"
#include "store/Utilities.h"
#include "ui/common/Desktop.h"
#include "ui/common/DialogLook.h"
#include "ui/common/Messages.h"
#include "ui/common/PopupMenu.h"
#include "ui/common/Program.h"
#include "ui/common/Shell.h"
#include "ui/common/StoredFiles.h"
#include "ui/common/Twips.h"
#include "ui/document/ScanRunner.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>

namespace filora {

namespace {

constexpr auto module = "frmScanNew";
// The key number that eventFilter hands to cmbTags_KeyDown for both Return and Enter; it is not a
// Qt::Key value.
constexpr int enterKeyCode = 13;
constexpr qint32 fileNotFoundNumber = 53;
constexpr qint32 fileAccessNumber = 75;

// Converts a Qt path for std::filesystem, which replaceStored needs for its rename.
// QFile::encodeName gives the name in the encoding Qt uses for file names.
std::filesystem::path nativePath(const QString &path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The stored PDF can be swapped for a new one: its folder takes a new file, and an old file
// there is not write-protected.
bool canReplace(const QString &stored)
{
    // A folder that does not exist yet passes this check, because saveEditedDocument creates it
    // before it copies anything there.
    const QFileInfo folder(QFileInfo(stored).absolutePath());
    if (folder.exists() && !folder.isWritable())
        return false;
    const QFileInfo file(stored);
    // A stored file that has gone missing counts as replaceable, so a re-scan can put a PDF back
    // under that name.
    return !file.exists() || file.isWritable();
}

// The working PDF copied beside its stored place under a temporary name, so that the stored
// name only ever holds a complete file. Removed again unless it was moved into place.
class StagedPdf
{
public:
    // Makes the copy at once, so an unreadable source or a full disk shows up before the caller
    // has touched a row. The target's folder must already exist, since QFile::copy creates none.
    StagedPdf(const QString &source, const QString &target)
        : m_target(target)
        , m_staged(target + QStringLiteral(".part"))
    {
        QFile::remove(m_staged); // left behind by a save that was cut short
        if (!QFileInfo(source).isFile())
            fail(fileNotFoundNumber, QStringLiteral("File not found: %1").arg(shown(source)));
        // QFile::copy refuses an existing target, so the leftover has to be removed before this
        // line.
        if (!QFile::copy(source, m_staged))
            fail(fileAccessNumber, QStringLiteral("Path/File access error: cannot copy %1 to %2")
                                       .arg(shown(source), shown(m_staged)));
    }
    // Also runs while an exception unwinds a save, which is how a failed save loses its temporary
    // copy. Once the file has been placed, the temporary name no longer exists and there is
    // nothing to remove.
    ~StagedPdf()
    {
        if (!m_placed)
            QFile::remove(m_staged);
    }
    // A copy of this object would delete the same temporary file a second time, possibly before
    // the first had placed it.
    StagedPdf(const StagedPdf &) = delete;
    StagedPdf &operator=(const StagedPdf &) = delete;

    // A new document's file: never overwrites a file of the same name.
    void placeNew()
    {
        if (!QFile::rename(m_staged, m_target))
            fail(fileAccessNumber, QStringLiteral("Path/File access error: cannot create %1").arg(shown(m_target)));
        m_placed = true;
    }

    // A re-scanned document's file. rename() swaps the new file in with one step, so the
    // stored name holds the old file or the new one, never none; QFile::rename would refuse
    // an existing target and force a gap between removing the old file and renaming.
    void replaceStored()
    {
        std::error_code error;
        // Both names lie in the same folder and so on one file system, which a rename in one step
        // depends on. The error_code form reports failure without throwing, so the failure leaves
        // through fail() with the number used for the other file errors.
        std::filesystem::rename(nativePath(m_staged), nativePath(m_target), error);
        if (error)
            fail(fileAccessNumber, QStringLiteral("Path/File access error: cannot replace %1 (%2)")
                                       .arg(shown(m_target), QString::fromStdString(error.message())));
        m_placed = true;
    }

private:
    QString m_target;
    // The target name with ".part" added: "x.pdf" is staged as "x.pdf.part" in the same folder.
    QString m_staged;
    // Set only after a rename has succeeded; until then the destructor owns the temporary file and
    // deletes it.
    bool m_placed = false;
};

// Source names come from the scanner; an ampersand in one is text, not an access key.
QString menuText(const QString &text)
{
    // Works on a copy, so the caller's text keeps its single ampersands: "A & B" goes to the menu
    // as "A && B" and is displayed as "A & B".
    return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

// The order matters: Form_Load fills and focuses widgets that buildControls creates, and relies on
// the signals connected there.
frmScanNew::frmScanNew(Scanner *scanner, QWidget *parent)
    : QDialog(parent)
    , m_scanner(scanner)
{
    fixDialog(this, QStringLiteral("frmScanNew"), QStringLiteral("New Scan"), 7620, 6150);
    buildControls();
    Form_Load();
}

// Creates each widget, lays them out and connects their signals. No data is read here; Form_Load
// does that afterwards. The widgets are owned by the dialog or one of its frames, so Qt deletes
// them with it.
void frmScanNew::buildControls()
{
    auto *root = new QVBoxLayout(this);
    auto *panels = new QHBoxLayout;
    root->addLayout(panels, 1);

    OsenXPPicture1 = new QFrame(this);
    OsenXPPicture1->setObjectName(QStringLiteral("OsenXPPicture1"));
    OsenXPPicture1->setFrameShape(QFrame::StyledPanel);
    OsenXPPicture1->setFixedWidth(twips::toPixels(1560));
    auto *scanPanel = new QVBoxLayout(OsenXPPicture1);
    lblScan = new QLabel(OsenXPPicture1);
    lblScan->setObjectName(QStringLiteral("lblScan"));
    lblScan->setAlignment(Qt::AlignCenter);
    QFont bold = lblScan->font();
    bold.setBold(true);
    lblScan->setFont(bold);
    const auto pictureButton = [this](const QString &name, const QString &tip, const QIcon &icon) {
        auto *button = new QToolButton(OsenXPPicture1);
        button->setObjectName(name);
        button->setToolTip(tip);
        button->setAccessibleName(tip);
        button->setIcon(icon);
        button->setIconSize(QSize(48, 48));
        button->setFixedSize(twips::toPixels(1080), twips::toPixels(1080));
        return button;
    };
    cmdScan = pictureButton(QStringLiteral("cmdScan"), QStringLiteral("Scan"),
                            QIcon::fromTheme(QStringLiteral("scanner"), style()->standardIcon(QStyle::SP_ComputerIcon)));
    cmdView = pictureButton(
        QStringLiteral("cmdView"), QStringLiteral("View PDF File"),
        QIcon::fromTheme(QStringLiteral("document-preview"), style()->standardIcon(QStyle::SP_FileDialogContentsView)));
    // Stays hidden and only holds the remove icon, which appendTagRow takes from here for each row
    // of the tag list.
    Picture1 = new QLabel(OsenXPPicture1);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setPixmap(removePixmap());
    Picture1->hide();
    scanPanel->addWidget(lblScan);
    scanPanel->addWidget(cmdScan, 0, Qt::AlignHCenter);
    scanPanel->addSpacing(twips::toPixels(240));
    scanPanel->addWidget(cmdView, 0, Qt::AlignHCenter);
    scanPanel->addStretch();
    panels->addWidget(OsenXPPicture1);

    OsenXPPicture2 = new QFrame(this);
    OsenXPPicture2->setObjectName(QStringLiteral("OsenXPPicture2"));
    OsenXPPicture2->setFrameShape(QFrame::StyledPanel);
    auto *fields = new QGridLayout(OsenXPPicture2);
    const auto fieldLabel = [this](const QString &name, const QString &text) {
        auto *label = new QLabel(text, OsenXPPicture2);
        label->setObjectName(name);
        return label;
    };
    OsenXPLabel4 = fieldLabel(QStringLiteral("OsenXPLabel4"), QStringLiteral("&Date"));
    dt = new QDateEdit(OsenXPPicture2);
    dt->setObjectName(QStringLiteral("dt"));
    dt->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    dt->setCalendarPopup(true);
    OsenXPLabel4->setBuddy(dt);
    OsenXPLabel5 = fieldLabel(QStringLiteral("OsenXPLabel5"), QStringLiteral("D&escription"));
    txtDescription = new QLineEdit(OsenXPPicture2);
    txtDescription->setObjectName(QStringLiteral("txtDescription"));
    // Lifts QLineEdit's default limit of 32767 characters, so a long stored description is not cut
    // when fill_me loads it.
    txtDescription->setMaxLength(std::numeric_limits<int>::max());
    OsenXPLabel5->setBuddy(txtDescription);
    OsenXPLabel6 = fieldLabel(QStringLiteral("OsenXPLabel6"), QStringLiteral("&Tags"));
    cmbTags = new QComboBox(OsenXPPicture2);
    cmbTags->setObjectName(QStringLiteral("cmbTags"));
    cmbTags->setEditable(true); // brings a case-blind type-ahead completer over the list
    // Text typed by the user does not become an entry by itself. A new tag enters the list only
    // through cmdAdd_Click, which gets a link for it and reloads the list.
    cmbTags->setInsertPolicy(QComboBox::NoInsert);
    // Column 0 is the description shown to the user and column 1 the tag's link as text. fill_me
    // looks tags up by column 1, cmdAdd_Click by column 0.
    m_tagModel = new QStandardItemModel(0, 2, this);
    m_tagModel->setHorizontalHeaderLabels({QStringLiteral("Description"), QStringLiteral("Code")});
    cmbTags->setModel(m_tagModel);
    cmbTags->setModelColumn(0);
    cmbTags->view()->setMinimumWidth(twips::toPixels(2700));
    cmbTags->lineEdit()->setPlaceholderText(QStringLiteral("Enter or Select"));
    // In an editable combo box the keys go to its line edit, so the filter has to sit there to
    // catch Enter.
    cmbTags->lineEdit()->installEventFilter(this);
    OsenXPLabel6->setBuddy(cmbTags);
    cmdAdd = new QToolButton(OsenXPPicture2);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    cmdAdd->setIcon(addIcon());
    cmdAdd->setToolTip(QStringLiteral("Add the tag"));
    cmdAdd->setAccessibleName(QStringLiteral("Add the tag"));
    auto *tagEntry = new QHBoxLayout;
    tagEntry->addWidget(cmbTags, 1);
    tagEntry->addWidget(cmdAdd);
    // One row per assigned tag: the remove icon in column 0, the description in column 1 and the
    // tag's link in hidden column 2. The rows are the only record of the chosen tags until a save
    // reads them.
    fg1 = new QTableWidget(0, 3, OsenXPPicture2);
    fg1->setObjectName(QStringLiteral("fg1"));
    fg1->horizontalHeader()->hide();
    fg1->verticalHeader()->hide();
    fg1->horizontalHeader()->setStretchLastSection(false);
    fg1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    fg1->setColumnWidth(0, twips::toPixels(300));
    fg1->setColumnHidden(2, true);
    fg1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fg1->setSelectionMode(QAbstractItemView::SingleSelection);
    fg1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tab then leaves the table for the next control instead of walking through its cells.
    fg1->setTabKeyNavigation(false);
    fg1->installEventFilter(this);
    fields->addWidget(OsenXPLabel4, 0, 0);
    fields->addWidget(dt, 0, 1, Qt::AlignLeft);
    fields->addWidget(OsenXPLabel5, 1, 0);
    fields->addWidget(txtDescription, 1, 1);
    fields->addWidget(OsenXPLabel6, 2, 0);
    fields->addLayout(tagEntry, 2, 1);
    fields->addWidget(fg1, 3, 1);
    fields->setRowStretch(3, 1);
    panels->addWidget(OsenXPPicture2, 1);

    auto *buttons = new QHBoxLayout;
    const auto pushButton = [this](const QString &name, const QString &caption) {
        auto *button = new QPushButton(caption, this);
        button->setObjectName(name);
        return button;
    };
    cmdHelp = pushButton(QStringLiteral("cmdHelp"), QStringLiteral("Help"));
    cmdCancel = pushButton(QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));
    cmdSave = pushButton(QStringLiteral("cmdSave"), QStringLiteral("&Save"));
    // Enter therefore saves from most controls; eventFilter keeps the Enter that adds a tag from
    // getting this far.
    cmdSave->setDefault(true);
    cmdSave2 = pushButton(QStringLiteral("cmdSave2"), QStringLiteral("Save && &New"));
    cmdDrop = new QToolButton(this);
    cmdDrop->setObjectName(QStringLiteral("cmdDrop"));
    cmdDrop->setArrowType(Qt::DownArrow);
    cmdDrop->setToolTip(QStringLiteral("Tags after Save & New"));
    cmdDrop->setAccessibleName(QStringLiteral("Tags after Save & New"));
    cmdDrop->setFixedWidth(twips::toPixels(255));
    cmdDrop->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    auto *saveNew = new QHBoxLayout;
    // Without a gap the two buttons look like one button with a drop-down part.
    saveNew->setSpacing(0);
    saveNew->addWidget(cmdSave2);
    saveNew->addWidget(cmdDrop);
    buttons->addWidget(cmdHelp);
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdSave);
    buttons->addLayout(saveNew);
    root->addLayout(buttons);

    Dmnu = new PopupMenu(this);
    Dmnu->setObjectName(QStringLiteral("Dmnu"));
    // Repeats every 100 ms once started, so Timer1_Timer stops it on the first tick to load the
    // document just once.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);

    // Each call places its second widget right after its first, so the calls have to follow the
    // chain from cmdScan to cmdHelp.
    QWidget::setTabOrder(cmdScan, cmdView);
    QWidget::setTabOrder(cmdView, dt);
    QWidget::setTabOrder(dt, txtDescription);
    QWidget::setTabOrder(txtDescription, cmbTags);
    QWidget::setTabOrder(cmbTags, cmdAdd);
    QWidget::setTabOrder(cmdAdd, fg1);
    QWidget::setTabOrder(fg1, cmdSave);
    QWidget::setTabOrder(cmdSave, cmdSave2);
    QWidget::setTabOrder(cmdSave2, cmdDrop);
    QWidget::setTabOrder(cmdDrop, cmdCancel);
    QWidget::setTabOrder(cmdCancel, cmdHelp);

    auto *help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, &frmScanNew::cmdHelp_Click);
    connect(cmdScan, &QToolButton::clicked, this, &frmScanNew::cmdScan_Click);
    connect(cmdView, &QToolButton::clicked, this, &frmScanNew::cmdView_Click);
    connect(cmdAdd, &QToolButton::clicked, this, &frmScanNew::cmdAdd_Click);
    // The signal also carries the row and column, but fg1_Click takes no arguments and reads the
    // table's current cell instead.
    connect(fg1, &QTableWidget::cellClicked, this, &frmScanNew::fg1_Click);
    connect(cmdDrop, &QToolButton::clicked, this, &frmScanNew::cmdDrop_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &frmScanNew::cmdHelp_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmScanNew::cmdCancel_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmScanNew::cmdSave_Click);
    connect(cmdSave2, &QPushButton::clicked, this, &frmScanNew::cmdSave2_Click);
    connect(Dmnu, &PopupMenu::itemClicked, this, &frmScanNew::Dmnu_ItemClick);
    connect(Timer1, &QTimer::timeout, this, &frmScanNew::Timer1_Timer);
}

// Prepares the dialog for a new document. The path of the working PDF must be set before clr_me,
// which deletes the file at that path, and pop_me must fill the picker before the timer lets
// fill_me look tags up in it.
void frmScanNew::Form_Load()
{
    handler(module, "Form_Load", [&] {
        GetScreenPosition(this, false);
        m_state.retain_tags = false;
        m_state.work_pdf = program().app_data_folder + QStringLiteral("/current_scan.pdf");
        pop_me();
        clr_me();
        // A leading 1 in the preference turns tag keeping on; any other value leaves it off.
        // setRetainTags writes the same entry as "1" or "0".
        if (leadingNumber(program().prefs.root().childText(QStringLiteral("retaintags"))) == 1)
            m_state.retain_tags = true;
        // Loading waits for a timer tick, so it happens after the constructor has returned and
        // events are being processed.
        if (program().scan_to_edit > 0)
            Timer1->start();
        if (m_scanner) {
            // Connected before discover() is called, so that the result of that discovery cannot
            // be missed.
            connect(m_scanner, &Scanner::devicesFound, this, &frmScanNew::showScannerState);
            // A scanner plugged in since an empty discovery is found now.
            if (!m_scanner->hasDiscovered() || m_scanner->devices().isEmpty())
                m_scanner->discover();
        }
        // Needed even without a new discovery: devices found earlier may send no further signal,
        // and without a scanner none can come.
        showScannerState();
        txtDescription->setFocus();
    });
}

void frmScanNew::Timer1_Timer()
{
    handler(module, "Timer1_Timer", [&] {
        Timer1->stop();
        fill_me();
    });
}

// Loads the document named by scan_to_edit over the blank state left by clr_me. Setting doc_link
// is what later turns a save into an edit.
void frmScanNew::fill_me()
{
    guarded(module, "fill_me", [&] {
        const qint32 link = program().scan_to_edit;
        if (link < 1)
            return;
        Database &db = program().database();
        {
            // The inner block ends this recordset's life before the tags are read.
            Recordset scan = db.openRecordset(sql::scanByLink, {link});
            // When no row has this link, doc_link stays 0 and the dialog remains as it is for a
            // new document.
            if (scan.eof())
                return;
            dt->setDate(dateFromNumber(scan.field(QStringLiteral("Date")).toLongLong()));
            txtDescription->setText(scan.text(QStringLiteral("Description")));
            m_state.doc_fname = scan.text(QStringLiteral("fName"));
            m_state.doc_location = scan.text(QStringLiteral("location"));
            m_state.doc_link = scan.field(QStringLiteral("link")).toInt();
        }
        // Nothing has been scanned for this document yet, so a save without a re-scan leaves its
        // PDF alone.
        m_state.have_scan = false;
        fg1->setRowCount(0);
        Recordset tagged = db.openRecordset(sql::taggedOfScan, {m_state.doc_link});
        for (; !tagged.eof(); tagged.moveNext()) {
            const QString tag = tagged.text(QStringLiteral("Tag"));
            // The stored row gives only the tag's code; the description comes from the picker
            // entry with the same code. With an entry "Invoice" under 7, a stored 7 appears as
            // "Invoice".
            for (int entry = 0; entry < m_tagModel->rowCount(); ++entry) {
                if (m_tagModel->item(entry, 1)->text() == tag) {
                    appendTagRow(m_tagModel->item(entry, 0)->text(), tag);
                    break;
                }
            }
        }
        if (fg1->rowCount() > 0)
            fg1->setCurrentCell(0, 1);
        fg1->setColumnWidth(0, twips::toPixels(300));
        enb_me();
        txtDescription->setFocus();
        txtDescription->selectAll();
    });
}

// Returns the dialog to a blank new document, both at the start and after a successful save. With
// doc_link back at 0, the next save creates a document, even if the last one changed an existing
// document.
void frmScanNew::clr_me()
{
    guarded(module, "clr_me", [&] {
        txtDescription->clear();
        m_state.doc_fname.clear();
        m_state.doc_location.clear();
        m_state.doc_link = 0;
        // Reset here as well because del_tmpfile leaves the flag unchanged when the file cannot be
        // deleted.
        m_state.have_scan = false;
        del_tmpfile();
        clearPicker();
        dt->setDate(clock::today());
        if (!m_state.retain_tags)
            fg1->setRowCount(0);
        // Comes last, since it derives the label and the View button from the fields cleared
        // above.
        enb_me();
    });
}

// Must be called after each change of have_scan or doc_fname, as nothing else updates these two
// controls to match.
void frmScanNew::enb_me()
{
    guarded(module, "enb_me", [&] {
        const bool scanned = m_state.have_scan || !m_state.doc_fname.isEmpty();
        lblScan->setText(scanned ? QStringLiteral("Re-Scan") : QStringLiteral("Scan"));
        cmdView->setEnabled(scanned);
    });
}

// Rebuilds the picker from the database, so a tag just created gets its place in the query's
// order. The model takes ownership of the items.
void frmScanNew::pop_me()
{
    guarded(module, "pop_me", [&] {
        m_tagModel->removeRows(0, m_tagModel->rowCount());
        const Recordset tags = program().database().openRecordset(sql::pickerTags);
        for (const QVariantList &row : tags.rows()) {
            auto *link = new QStandardItem(row.at(1).toString());
            link->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_tagModel->appendRow({new QStandardItem(row.at(0).toString()), link});
        }
        // A combo box may select the first entry by itself when an empty list is filled, which
        // would look like the user's choice.
        clearPicker();
    });
}

// Both calls are needed: with the index already at -1, typed text that matches no entry would
// otherwise remain.
void frmScanNew::clearPicker()
{
    cmbTags->setCurrentIndex(-1);
    cmbTags->clearEditText();
}

// Adds the row without looking for duplicates; cmdAdd_Click does that before calling. All three
// cells must be filled, because listedTagLinks and cmdAdd_Click read their items without testing
// for null.
void frmScanNew::appendTagRow(const QString &description, const QString &link)
{
    const int row = fg1->rowCount();
    fg1->insertRow(row);
    fg1->setItem(row, 0, new QTableWidgetItem(QIcon(Picture1->pixmap()), QString()));
    fg1->setItem(row, 1, new QTableWidgetItem(description));
    fg1->setItem(row, 2, new QTableWidgetItem(link));
}

// Gives the links in the order of the rows, as text; the save methods turn them into numbers.
QStringList frmScanNew::listedTagLinks() const
{
    QStringList links;
    for (int row = 0; row < fg1->rowCount(); ++row)
        links << fg1->item(row, 2)->text();
    return links;
}

// Assigns the picked or typed tag to the document. A tag already in the list is only selected, a
// known one is added from the picker, and an unknown one is created first. The document's own rows
// change only when it is saved.
void frmScanNew::cmdAdd_Click()
{
    handler(module, "cmdAdd_Click", [&] {
        // As in the main window's filter: blanks around a typed tag are no part of it.
        const QString text = cmbTags->currentText().trimmed();
        if (text.isEmpty()) {
            program().messages->error(this, QStringLiteral("Please or select a valid tag in the drop down list."));
            cmbTags->setFocus();
            return;
        }
        for (int row = 0; row < fg1->rowCount(); ++row) {
            // Ignores case like the picker search below, so with "Invoice" listed, typing
            // "invoice" selects that row and adds none.
            if (fg1->item(row, 1)->text().compare(text, Qt::CaseInsensitive) == 0) {
                fg1->setCurrentCell(row, 1);
                fg1->scrollToItem(fg1->item(row, 1));
                clearPicker();
                cmbTags->setFocus();
                return;
            }
        }
        // The picker's type-ahead is case-blind, so a text names an entry whatever its case.
        const int entry = cmbTags->findText(text, Qt::MatchFixedString);
        if (entry < 0) {
            // addTag works on the database at once, outside the transaction of a save, so
            // cancelling the dialog does not take the new tag back.
            appendTagRow(text, QString::number(addTag(program().database(), text)));
            pop_me();
        } else {
            // Uses the picker's spelling rather than the typed one, so the list shows the tag as
            // it is stored.
            appendTagRow(m_tagModel->item(entry, 0)->text(), m_tagModel->item(entry, 1)->text());
        }
        // Column 1 is made current, not column 0, because fg1_Click treats a current cell in
        // column 0 as a request to remove the row.
        fg1->setCurrentCell(0, 1);
        fg1->setColumnWidth(0, twips::toPixels(300));
        clearPicker();
        cmbTags->setFocus();
    });
}

void frmScanNew::cmbTags_KeyDown(int keyCode)
{
    handler(module, "cmbTags_KeyDown", [&] {
        if (keyCode == enterKeyCode)
            cmdAdd_Click();
    });
}

// Removes the current row when its icon column is current; a click on the description only
// selects. The stored tag row is deleted later, when saveEditedDocument finds the link no longer
// listed.
void frmScanNew::fg1_Click()
{
    handler(module, "fg1_Click", [&] {
        if (fg1->rowCount() > 0 && fg1->currentRow() >= 0 && fg1->currentColumn() == 0) {
            fg1->removeRow(fg1->currentRow());
            cmbTags->setFocus();
        }
    });
}

// Returning true ends the handling of a key here; everything else goes on to QDialog.
bool frmScanNew::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter in the picker adds the tag; it must not reach the dialog's default button.
        if (watched == cmbTags->lineEdit() && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            cmbTags_KeyDown(enterKeyCode);
            return true;
        }
        // The keyboard's way of clicking a row's remove icon.
        if (watched == fg1 && key == Qt::Key_Delete && fg1->currentRow() >= 0) {
            // Moves to the icon column first, since fg1_Click ignores any other column.
            fg1->setCurrentCell(fg1->currentRow(), 0);
            fg1_Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmScanNew::showMenuBelow(QWidget *button)
{
    // The point (0, height) is the button's lower left corner, so the menu opens directly beneath
    // it.
    Dmnu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

// Refills the shared menu and shows which tag setting is active.
void frmScanNew::cmdDrop_Click()
{
    handler(module, "cmdDrop_Click", [&] {
        const QString grey = QStringLiteral("Grey");
        program().menu_capacity = 20;
        p_popMenu(*Dmnu);
        add_pop_menu(*Dmnu, 0, 0, QStringLiteral("After you click 'Save && New...'"), QStringLiteral("mnuAddFile"),
                     false, grey);
        add_pop_menu(*Dmnu, 1, 0, QString(), QString(), true, grey);
        add_pop_menu(*Dmnu, 0, 0, QStringLiteral("Keep the previous tags"), QStringLiteral("mnurtagson"), true, grey);
        add_pop_menu(*Dmnu, 0, 0, QStringLiteral("Clear all tags"), QStringLiteral("mnurtagsoff"), true, grey);
        // Positions count from 1 in the order of adding: the caption is 1, the separator 2, "Keep
        // the previous tags" 3 and "Clear all tags" 4. An item added above them would shift both
        // numbers.
        Dmnu->setItemChecked(3, m_state.retain_tags);
        Dmnu->setItemChecked(4, !m_state.retain_tags);
        showMenuBelow(cmdDrop);
    });
}

// Changes the stored preference and the running dialog together, so the choice holds for the next
// "Save && New" and for later dialogs.
void frmScanNew::setRetainTags(bool retain)
{
    program().prefs.root().setChildText(QStringLiteral("retaintags"), retain ? QStringLiteral("1") : QStringLiteral("0"));
    m_state.retain_tags = retain;
    save_localXML();
}

// Receives the clicks of all menus shown through Dmnu. It acts on the item's key, because the same
// position means something different in each menu.
void frmScanNew::Dmnu_ItemClick(int index)
{
    handler(module, "Dmnu_ItemClick", [&] {
        const QString key = menuKey(index);
        if (key == QLatin1String("mnuPDFOld"))
            openStoredPdf();
        else if (key == QLatin1String("mnuPDFNew"))
            program().desktop->openFile(m_state.work_pdf);
        else if (key == QLatin1String("mnurtagson"))
            setRetainTags(true);
        else if (key == QLatin1String("mnurtagsoff"))
            setRetainTags(false);
        else if (key.left(7) == QLatin1String("mnuScan"))
            scan_file(static_cast<int>(leadingNumber(key.mid(7))), m_state.work_pdf);
    });
}

void frmScanNew::showScannerState()
{
    // Before the first discovery has finished the answer is still open, so the button stays
    // enabled; a null scanner counts as none at once.
    const bool none = !m_scanner || (m_scanner->hasDiscovered() && m_scanner->devices().isEmpty());
    const QString text = none ? QStringLiteral("No scanner found") : QStringLiteral("Scan");
    cmdScan->setEnabled(!none);
    cmdScan->setText(text);
    cmdScan->setToolTip(text);
    cmdScan->setAccessibleName(text);
    if (m_scanner && m_scanner->hasDiscovered() && m_scanMenuPending) {
        // Cleared before the click is repeated, so one early click opens the menu only once. If no
        // scanner was found, the click is dropped.
        m_scanMenuPending = false;
        if (!none)
            cmdScan_Click();
    }
}

// Offers the known scanners in a menu; the scan itself starts from Dmnu_ItemClick. Before the
// first discovery is done, the click is only remembered and showScannerState repeats it.
void frmScanNew::cmdScan_Click()
{
    handler(module, "cmdScan_Click", [&] {
        if (!m_scanner)
            return;
        if (!m_scanner->hasDiscovered()) {
            m_scanMenuPending = true;
            return;
        }
        const QList<ScannerDevice> devices = m_scanner->devices();
        const auto count = static_cast<int>(devices.size());
        const QString grey = QStringLiteral("Grey");
        // Leaves room for the caption and separator besides the devices: 2 scanners give a
        // capacity of 22.
        program().menu_capacity = count + 20;
        p_popMenu(*Dmnu);
        add_pop_menu(*Dmnu, 0, 0, QStringLiteral("Select which scanner"), QStringLiteral("mnuAddFile"), false, grey);
        add_pop_menu(*Dmnu, 1, 0, QString(), QString(), true, grey);
        for (int k = 0; k < count; ++k)
            add_pop_menu(*Dmnu, 0, 0, menuText(devices.at(k).label), QStringLiteral("mnuScan") + QString::number(k),
                         true, grey);
        showMenuBelow(cmdScan);
    });
}

// Scans from the device at this index into target and records whether a new scan exists. The
// caller's string is changed if it lacks the ".pdf" ending, so m_state.work_pdf keeps naming the
// file actually written.
void frmScanNew::scan_file(int source, QString &target)
{
    guarded(module, "scan_file", [&] {
        // The index comes from a menu built earlier, and the device list may have become shorter
        // since then.
        if (!m_scanner || source < 0 || source >= m_scanner->devices().size())
            return;
        if (!target.endsWith(QLatin1String(".pdf")))
            target += QStringLiteral(".pdf");
        const ScannerDevice device = m_scanner->devices().at(source);
        const ScanRunner::Result result = ScanRunner(*m_scanner, program().prefs.root(), this).run(device, target);
        if (result.outcome == ScanRunner::Outcome::Unavailable)
            return;
        if (result.outcome == ScanRunner::Outcome::Failed) {
            program().messages->show(this, Messages::Icon::None, program().product_name, result.message,
                                     Messages::Buttons::Ok);
            return;
        }
        // Only a written file sets the flag. Other outcomes leave it as it was, so an earlier scan
        // still counts.
        if (result.outcome == ScanRunner::Outcome::Written)
            m_state.have_scan = true;
        enb_me();
    });
}

// A file that does not exist counts as deleted. The flag is cleared only once the file is gone.
void frmScanNew::del_tmpfile()
{
    guarded(module, "del_tmpfile", [&] {
        // A file still held open (a viewer) stays; the next opening of the dialog deletes it.
        if (QFileInfo::exists(m_state.work_pdf) && !QFile::remove(m_state.work_pdf))
            return;
        m_state.have_scan = false;
    });
}

std::optional<QString> frmScanNew::storedPdf() const
{
    return storedPdfPath(program().data_folder, m_state.doc_location, m_state.doc_fname);
}

// The path is worked out anew at each call; if the stored names give none, the user gets a message
// instead.
void frmScanNew::openStoredPdf()
{
    if (const std::optional<QString> stored = storedPdf())
        program().desktop->openFile(*stored);
    else
        program().messages->error(this, unusableStoredPdfText());
}

// Opens the only PDF there is, or asks through mnu_pdf when both a stored one and a new scan
// exist. With neither, nothing happens, and enb_me has disabled the button anyway.
void frmScanNew::cmdView_Click()
{
    handler(module, "cmdView_Click", [&] {
        const bool stored = !m_state.doc_fname.isEmpty();
        if (!stored && m_state.have_scan)
            program().desktop->openFile(m_state.work_pdf);
        else if (stored && !m_state.have_scan)
            openStoredPdf();
        else if (stored)
            mnu_pdf();
    });
}

void frmScanNew::mnu_pdf()
{
    guarded(module, "mnu_pdf", [&] {
        const QString grey = QStringLiteral("Grey");
        program().menu_capacity = 20;
        p_popMenu(*Dmnu);
        add_pop_menu(*Dmnu, 0, 0, QStringLiteral("Which document do you want to open ?"), QStringLiteral("mnuAddFile"),
                     false, grey);
        add_pop_menu(*Dmnu, 1, 0, QString(), QString(), true, grey);
        add_pop_menu(*Dmnu, 0, 0, QStringLiteral("My new scan"), QStringLiteral("mnuPDFNew"), true, grey);
        add_pop_menu(*Dmnu, 0, 0, QStringLiteral("The scan on file."), QStringLiteral("mnuPDFOld"), true, grey);
        showMenuBelow(cmdView);
    });
}

// Stops at the first failed check, shows its message and, for the description and the tags, moves
// the focus to the control concerned. It changes no file and no row.
bool frmScanNew::validate_save()
{
    return guarded(module, "validate_save", [&] {
        Messages &messages = *program().messages;
        if (txtDescription->text().isEmpty()) {
            messages.error(this, QStringLiteral("Please enter a valid description."));
            txtDescription->setFocus();
            return false;
        }
        if (fg1->rowCount() == 0) {
            messages.error(this, QStringLiteral("You need to assign at least 1 tag."));
            cmbTags->setFocus();
            return false;
        }
        // Only a new document needs a scan; an edited one may be saved with its stored PDF
        // unchanged.
        if (m_state.doc_link < 1 && !m_state.have_scan) {
            messages.error(this, QStringLiteral("You have no scanned document."));
            return false;
        }
        if (m_state.doc_link > 0 && m_state.have_scan) {
            // The old PDF stays until the new one replaces it; here only its replacing is checked.
            const std::optional<QString> stored = storedPdf();
            if (!stored) {
                messages.error(this, unusableStoredPdfText());
                return false;
            }
            if (!canReplace(*stored)) {
                messages.error(this, QStringLiteral("Cannot replace the old scanned document with your new one. "
                                                    "Please ensure that the old scanned document is not open."));
                return false;
            }
        }
        return true;
    });
}

// Returns true only after the chosen save method has finished, and the callers clear the dialog
// only then, so a refused save keeps what the user entered.
bool frmScanNew::save_me()
{
    return guarded(module, "save_me", [&] {
        if (!validate_save())
            return false;
        if (m_state.doc_link > 0)
            saveEditedDocument();
        else
            saveNewDocument();
        return true;
    });
}

// The file goes under a temporary name first; the rows and the renaming into place share one
// transaction. A failure before the commit leaves no row and no file under the stored name,
// and a retry takes a new number and a new name.
void frmScanNew::saveNewDocument()
{
    Program &p = program();
    Database &db = p.database();
    // The number goes into both the rows and the file name, so it is needed before either is made.
    const qint32 link = getNewLink(db);
    // Link 42 saved on March 5, 2024 at 14:07:09 becomes "030524140709_42.pdf".
    const QString fname =
        clock::now().toString(QStringLiteral("MMddyyHHmmss")) + QLatin1Char('_') + QString::number(link) + QStringLiteral(".pdf");
    const QDate date = dt->date();
    // The folder follows the date chosen in the dialog, not today's: any day in March 2024 gives
    // "0324".
    const QString location = date.toString(QStringLiteral("MM")) + date.toString(QStringLiteral("yy"));
    // The names are made here, so they are always plain.
    const QString target = storedPdfPath(p.data_folder, location, fname).value();
    // Has to come before the staging, which copies into this folder.
    ensureFolder(QFileInfo(target).path());
    StagedPdf pdf(m_state.work_pdf, target);
    // Declared after pdf and so destroyed before it: on a failure the transaction ends first, then
    // the temporary file is removed.
    Database::Transaction transaction(db);
    db.execute(sql::insertScan, {link, txtDescription->text(), dateNumber(date), fname, location});
    for (const QString &tag : listedTagLinks())
        db.execute(sql::insertTagged, {link, tag.toInt()});
    // Done after the inserts, so a rejected row leaves no file under the final name.
    pdf.placeNew();
    try {
        transaction.commit();
    } catch (...) {
        // After placeNew the StagedPdf no longer cleans up, so a failed commit has to remove the
        // file here.
        QFile::remove(target); // no row names it
        throw;
    }
}

// The new PDF waits beside the old one; the rows change in one transaction, and the old file
// is swapped for the new one just before the commit, so a failure leaves the stored document
// as it was. Only a failing commit after the swap leaves the new PDF with the old rows.
void frmScanNew::saveEditedDocument()
{
    Database &db = program().database();
    const qint32 link = m_state.doc_link;
    // Stays empty without a new scan; then only the rows change and the stored PDF is not touched.
    std::optional<StagedPdf> pdf;
    if (m_state.have_scan) {
        const QString stored = storedPdf().value(); // validate_save has refused names that are not plain
        ensureFolder(QFileInfo(stored).path());
        pdf.emplace(m_state.work_pdf, stored);
    }
    Database::Transaction transaction(db);
    // The file name and location are not among the values passed, so moving the date from March to
    // April leaves the PDF in its "0324" folder.
    db.execute(sql::updateScan, {txtDescription->text(), dateNumber(dt->date()), link});
    const QStringList listed = listedTagLinks();
    // Only differences are written. With tags 3 and 5 stored and 5 and 8 listed, this loop deletes
    // 3, and the next one keeps 5 and inserts 8.
    Recordset before = db.openRecordset(sql::taggedOfScan, {link});
    for (; !before.eof(); before.moveNext()) {
        if (!listed.contains(before.text(QStringLiteral("Tag"))))
            before.deleteCurrent();
    }
    // Opened again after the deletions, so it holds just the tags that stayed.
    Recordset kept = db.openRecordset(sql::taggedOfScan, {link});
    for (const QString &tag : listed) {
        if (kept.recordCount() == 0 || !kept.findFirst(QStringLiteral("tag"), tag.toInt()))
            db.execute(sql::insertTagged, {link, tag.toInt()});
    }
    // Placed after all row changes, so an error in any of them leaves the old PDF in place.
    if (pdf)
        pdf->replaceStored();
    transaction.commit();
}

// Clears before closing, which deletes the working PDF, its content now being stored. If the save
// is refused, the dialog stays open.
void frmScanNew::cmdSave_Click()
{
    handler(module, "cmdSave_Click", [&] {
        if (save_me()) {
            clr_me();
            accept();
        }
    });
}

// Keeps the dialog open for another document. clr_me empties the tag list or leaves it, as the
// drop-down setting says.
void frmScanNew::cmdSave2_Click()
{
    handler(module, "cmdSave2_Click", [&] {
        if (save_me()) {
            clr_me();
            txtDescription->setFocus();
        }
    });
}

void frmScanNew::cmdCancel_Click()
{
    handler(module, "cmdCancel_Click", [&] { reject(); });
}

void frmScanNew::cmdHelp_Click()
{
    handler(module, "cmdHelp_Click",
            [&] { program().desktop->openUrl(program().webPage(QStringLiteral("/help/index.html"))); });
}

// Remembers the window's position and discards a scan that was not saved. After a successful save
// have_scan is already false.
void frmScanNew::Form_QueryUnload()
{
    handler(module, "Form_QueryUnload", [&] {
        SetScreenPosition(this);
        if (m_state.have_scan)
            del_tmpfile();
    });
}

// The flag lets the closing work run once even if done() is called again. Stopping the timer keeps
// a pending load from running in a closed dialog, and the position is stored before QDialog::done
// hides the window.
void frmScanNew::done(int result)
{
    if (!m_unloaded) {
        m_unloaded = true;
        Timer1->stop();
        Form_QueryUnload();
    }
    QDialog::done(result);
}

} // namespace filora
