/*
 * Lets the user file a new document or edit a stored one: its pages, date, description and tags.
 * Scans, imports and page changes gather in one working PDF, which counts only while m_hasScan is
 * set; until then the stored or unfiled PDF is the one shown. m_workingFromFile tells whether the
 * working PDF began as a copy of that PDF, and save() uses it to choose how the archive takes the
 * result. Long file jobs go through work(), which marks the dialog busy so that dropped files wait
 * in a queue. Code that changes the document, the scan or the unfiled PDF calls updateScanPanel()
 * afterwards, which brings the title, labels and page strip into line.
 */
#include "ui/document/DocumentDialog.h"

#include "core/Clock.h"
#include "core/FileDigest.h"
#include "core/Guard.h"
#include "core/Product.h"
#include "pdf/ImportError.h"
#include "pdf/PdfPages.h"
#include "scanner/Scanner.h"
#include "settings/Settings.h"
#include "ui/common/DateField.h"
#include "ui/common/Desktop.h"
#include "ui/common/DialogLook.h"
#include "ui/common/FilePicker.h"
#include "ui/common/LocaleDate.h"
#include "ui/common/Messages.h"
#include "ui/common/PopupMenu.h"
#include "ui/common/TagPicker.h"
#include "ui/common/Twips.h"
#include "ui/common/WindowPlacement.h"
#include "ui/document/BackgroundWork.h"
#include "ui/document/PageStrip.h"
#include "ui/document/ScanRunner.h"

#include <QAction>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTableWidget>
#include <QScopeGuard>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <utility>

namespace filora {

namespace {

// Labels of the error report.
constexpr auto module = "frmScanNew";
constexpr auto loadProcedure = "Form_Load";
constexpr auto loadDocumentProcedure = "fill_me";
constexpr auto clearProcedure = "clr_me";
constexpr auto scanPanelProcedure = "enb_me";
constexpr auto pickerProcedure = "pop_me";
constexpr auto addTagProcedure = "cmdAdd_Click";
constexpr auto pickerKeyProcedure = "cmbTags_KeyDown";
constexpr auto tagListProcedure = "fg1_Click";
constexpr auto menuProcedure = "Dmnu_ItemClick";
constexpr auto saveOptionsProcedure = "cmdDrop_Click";
constexpr auto scanButtonProcedure = "cmdScan_Click";
constexpr auto scanProcedure = "scan_file";
constexpr auto removeScanProcedure = "del_tmpfile";
constexpr auto viewProcedure = "cmdView_Click";
constexpr auto viewChoiceProcedure = "mnu_pdf";
constexpr auto validateProcedure = "validate_save";
constexpr auto saveProcedure = "save_me";
constexpr auto saveButtonProcedure = "cmdSave_Click";
constexpr auto saveAndNewProcedure = "cmdSave2_Click";
constexpr auto cancelProcedure = "cmdCancel_Click";
constexpr auto helpProcedure = "cmdHelp_Click";
constexpr auto unloadProcedure = "Form_QueryUnload";
constexpr auto importButtonProcedure = "onImportClicked";
constexpr auto importProcedure = "importFiles";
constexpr auto addPagesProcedure = "onAddPagesToggled";
constexpr auto dropProcedure = "dropEvent";
constexpr auto pagesProcedure = "changePages";
constexpr auto stripProcedure = "showPages";

// A tag's id is kept under this role on the item in the name column, where tagRow() and
// listedTags() read it back. The item in the icon column carries no id.
constexpr int tagIdRole = Qt::UserRole;
constexpr int iconColumn = 0;
constexpr int nameColumn = 1;

constexpr double designedWidth = 7620;
constexpr double designedHeight = 7920;

// The caption of a new document; the question about a document deleted meanwhile keeps it too.
QString newTitle()
{
    return DocumentDialog::tr("New Scan");
}

QString replaceRefusedText()
{
    return DocumentDialog::tr("Cannot replace the old scanned document with your new one. "
                              "Please ensure that the old scanned document is not open.");
}

// Keys of the commands whose captions have no access key, or no caption at all.
QKeySequence scanKey()
{
    return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
}

QKeySequence viewKey()
{
    return QKeySequence(Qt::CTRL | Qt::Key_O);
}

// Goes into the tooltip only. The key itself comes from the ampersand in the button's caption
// "&Import…", so the two have to name the same letter.
QKeySequence importKey()
{
    return QKeySequence(Qt::ALT | Qt::Key_I);
}

QKeySequence saveOptionsKey()
{
    return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N);
}

// A tooltip that names the command's key, as "Scan (Ctrl+Shift+S)".
QString withKey(const QString &text, const QKeySequence &key)
{
    return QStringLiteral("%1 (%2)").arg(text, key.toString(QKeySequence::NativeText));
}

// The local files a drag carries, in its order; none when anything in it is not a local file of
// a kind the import takes (a folder, a web address, text).
QStringList importableFiles(const QMimeData *data)
{
    if (!data->hasUrls())
        return {};
    QStringList files;
    const QList<QUrl> urls = data->urls();
    for (const QUrl &url : urls) {
        const QString path = url.toLocalFile();
        if (!url.isLocalFile() || !QFileInfo(path).isFile() || PdfImport::kindOf(path) == PdfImport::Kind::Unknown)
            return {};
        files << QDir::toNativeSeparators(path);
    }
    return files;
}

QString pagesText(int pages)
{
    return DocumentDialog::tr("%n page(s)", nullptr, pages);
}

// The stored PDF can be swapped for a new one: its folder takes a new file, and an old file
// there is not write-protected.
bool canReplace(const QString &stored)
{
    // What does not exist yet cannot refuse: a missing folder or a missing file passes, and only
    // one that is there and not writable gives false. The folder is tested first, because a new
    // file has to be created in it even when the old one could be overwritten.
    const QFileInfo folder(QFileInfo(stored).absolutePath());
    if (folder.exists() && !folder.isWritable())
        return false;
    const QFileInfo file(stored);
    return !file.exists() || file.isWritable();
}

} // namespace

DocumentDialog::DocumentDialog(Archive &archive, Settings &settings, const Seams &seams, Scanner &scanner,
                               const QString &ownFolder, const DocumentRequest &request, QWidget *parent)
    : QDialog(parent)
    , m_archive(archive)
    , m_settings(settings)
    , m_seams(seams)
    , m_scanner(scanner)
    , m_ownFolder(ownFolder)
    , m_workingPdf(ownFolder)
    , m_removeIcon(removePixmap())
{
    // The object name is the key the window's place is stored under.
    // The designed size, taller by the strip of pages.
    fixDialog(this, QStringLiteral("frmScanNew"), newTitle(), designedWidth, designedHeight);
    buildControls();
    handler(module, loadProcedure, [&] {
        restorePosition(this, m_settings);
        m_addPagesBox->setChecked(m_settings.addPages());
        // The order matters from here on. loadRequest() looks tags up in the picker, so the picker
        // is filled first, and clearDocument() resets the date, the tags and the unfiled PDF, so
        // it has to run before the request fills them in.
        refreshPicker();
        clearDocument();
        loadRequest(request);
        // Connected before discover() is called, so that the answer of a search started here
        // cannot be missed.
        connect(&m_scanner, &Scanner::devicesFound, this, &DocumentDialog::onDevicesFound);
        // A scanner plugged in since an empty discovery is found now.
        if (!m_scanner.hasDiscovered() || m_scanner.devices().isEmpty())
            m_scanner.discover();
        // Sets the button and label for what is known now. If the search is still running, the
        // scan button stays enabled and devicesFound brings the dialog here again.
        showScannerState();
        m_descriptionEdit->setFocus();
    });
}

// Builds the widgets and connects them; it runs once, before the constructor loads anything, so
// the slots and loading code can count on the member pointers being set. The object names are
// fixed identifiers, apart from the translated captions.
void DocumentDialog::buildControls()
{
    auto *root = new QVBoxLayout(this);
    auto *panels = new QHBoxLayout;
    root->addLayout(panels, 1);

    auto *scanPanel = new QFrame(this);
    scanPanel->setObjectName(QStringLiteral("scanPanel"));
    scanPanel->setFrameShape(QFrame::StyledPanel);
    // The designed width, wider when the font needs it.
    scanPanel->setMinimumWidth(twips::toPixels(1560));
    scanPanel->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    auto *scanLayout = new QVBoxLayout(scanPanel);
    m_scanLabel = new QLabel(scanPanel);
    m_scanLabel->setObjectName(QStringLiteral("scanLabel"));
    m_scanLabel->setAlignment(Qt::AlignCenter);
    m_scanLabel->setWordWrap(true);
    QFont bold = m_scanLabel->font();
    bold.setBold(true);
    m_scanLabel->setFont(bold);
    m_pagesLabel = new QLabel(scanPanel);
    m_pagesLabel->setObjectName(QStringLiteral("pagesLabel"));
    m_pagesLabel->setAlignment(Qt::AlignCenter);
    // Both picture buttons show an icon without a caption, so the tip serves twice: with the key
    // added as the tooltip, and bare as the name a screen reader speaks.
    const auto pictureButton = [scanPanel](const QString &name, const QString &tip, const QKeySequence &key,
                                           const QIcon &icon) {
        auto *button = new QToolButton(scanPanel);
        button->setObjectName(name);
        button->setToolTip(withKey(tip, key));
        button->setAccessibleName(tip);
        button->setShortcut(key);
        button->setIcon(icon);
        button->setIconSize(QSize(48, 48));
        button->setMinimumSize(twips::toPixels(1080), twips::toPixels(1080));
        return button;
    };
    m_scanButton
        = pictureButton(QStringLiteral("scanButton"), tr("Scan"), scanKey(),
                        QIcon::fromTheme(QStringLiteral("scanner"), style()->standardIcon(QStyle::SP_ComputerIcon)));
    m_viewButton = pictureButton(
        QStringLiteral("viewButton"), tr("View PDF File"), viewKey(),
        QIcon::fromTheme(QStringLiteral("document-preview"), style()->standardIcon(QStyle::SP_FileDialogContentsView)));
    m_importButton = new QPushButton(tr("&Import…"), scanPanel);
    m_importButton->setObjectName(QStringLiteral("importButton"));
    m_importButton->setToolTip(withKey(tr("Import PDFs and pictures"), importKey()));
    m_addPagesBox = new QCheckBox(tr("&Add pages"), scanPanel);
    m_addPagesBox->setObjectName(QStringLiteral("addPagesBox"));
    m_addPagesBox->setToolTip(tr("A scan or an import adds its pages at the end; when not ticked, it "
                                 "replaces the document's pages"));
    scanLayout->addWidget(m_scanLabel);
    scanLayout->addWidget(m_pagesLabel);
    scanLayout->addWidget(m_scanButton, 0, Qt::AlignHCenter);
    scanLayout->addWidget(m_importButton, 0, Qt::AlignHCenter);
    scanLayout->addWidget(m_addPagesBox, 0, Qt::AlignHCenter);
    scanLayout->addSpacing(twips::toPixels(240));
    scanLayout->addWidget(m_viewButton, 0, Qt::AlignHCenter);
    scanLayout->addStretch();
    // A minimum of its own would hide what its controls need at a large font.
    scanPanel->setMinimumWidth(std::max(twips::toPixels(1560), scanPanel->minimumSizeHint().width()));
    panels->addWidget(scanPanel);

    auto *fieldsPanel = new QFrame(this);
    fieldsPanel->setObjectName(QStringLiteral("fieldsPanel"));
    fieldsPanel->setFrameShape(QFrame::StyledPanel);
    auto *fields = new QGridLayout(fieldsPanel);
    const auto fieldLabel = [fieldsPanel](const QString &name, const QString &text) {
        auto *label = new QLabel(text, fieldsPanel);
        label->setObjectName(name);
        return label;
    };
    QLabel *dateLabel = fieldLabel(QStringLiteral("dateLabel"), tr("&Date"));
    m_dateEdit = new DateField(fieldsPanel);
    m_dateEdit->setObjectName(QStringLiteral("dateEdit"));
    dateLabel->setBuddy(m_dateEdit);
    QLabel *descriptionLabel = fieldLabel(QStringLiteral("descriptionLabel"), tr("D&escription"));
    m_descriptionEdit = new QLineEdit(fieldsPanel);
    m_descriptionEdit->setObjectName(QStringLiteral("descriptionEdit"));
    // QLineEdit stops at 32767 characters by default. A longer stored description would be cut
    // when loaded, and the cut text would then be written back on saving.
    m_descriptionEdit->setMaxLength(std::numeric_limits<int>::max());
    descriptionLabel->setBuddy(m_descriptionEdit);
    QLabel *tagsLabel = fieldLabel(QStringLiteral("tagsLabel"), tr("&Tags"));
    m_tagPicker = new TagPicker(fieldsPanel);
    m_tagPicker->setObjectName(QStringLiteral("tagPicker"));
    m_tagPicker->view()->setMinimumWidth(twips::toPixels(2700));
    tagsLabel->setBuddy(m_tagPicker);
    m_addTagButton = new QToolButton(fieldsPanel);
    m_addTagButton->setObjectName(QStringLiteral("addTagButton"));
    m_addTagButton->setIcon(addIcon());
    m_addTagButton->setToolTip(tr("Add the tag"));
    m_addTagButton->setAccessibleName(tr("Add the tag"));
    auto *tagEntry = new QHBoxLayout;
    tagEntry->addWidget(m_tagPicker, 1);
    tagEntry->addWidget(m_addTagButton);
    m_tagList = new QTableWidget(0, 2, fieldsPanel);
    m_tagList->setObjectName(QStringLiteral("tagList"));
    m_tagList->setAccessibleName(tr("Tags of this document"));
    m_tagList->horizontalHeader()->hide();
    m_tagList->verticalHeader()->hide();
    m_tagList->horizontalHeader()->setStretchLastSection(false);
    m_tagList->horizontalHeader()->setSectionResizeMode(nameColumn, QHeaderView::Stretch);
    m_tagList->setColumnWidth(iconColumn, twips::toPixels(300));
    m_tagList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tagList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tagList->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tab leaves the list for the next control in the tab order instead of walking through its
    // cells.
    m_tagList->setTabKeyNavigation(false);
    // Lets eventFilter() see the Delete key, which removes the current row.
    m_tagList->installEventFilter(this);
    fields->addWidget(dateLabel, 0, 0);
    fields->addWidget(m_dateEdit, 0, 1, Qt::AlignLeft);
    fields->addWidget(descriptionLabel, 1, 0);
    fields->addWidget(m_descriptionEdit, 1, 1);
    fields->addWidget(tagsLabel, 2, 0);
    fields->addLayout(tagEntry, 2, 1);
    fields->addWidget(m_tagList, 3, 1);
    fields->setRowStretch(3, 1);
    panels->addWidget(fieldsPanel, 1);

    m_pageStrip = new PageStrip(this);
    m_pageStrip->setObjectName(QStringLiteral("pageStrip"));
    m_pageStrip->setAccessibleName(tr("Pages of this document"));
    m_pageStrip->setToolTip(tr("R turns a page right, Shift+R left; Ctrl+Left and Ctrl+Right move it; "
                               "Delete deletes it"));
    root->addWidget(m_pageStrip);

    auto *buttons = new QHBoxLayout;
    const auto pushButton = [this](const QString &name, const QString &caption) {
        auto *button = new QPushButton(caption, this);
        button->setObjectName(name);
        return button;
    };
    m_helpButton = pushButton(QStringLiteral("helpButton"), tr("Help"));
    m_helpButton->setToolTip(withKey(tr("Help"), QKeySequence::HelpContents));
    m_cancelButton = pushButton(QStringLiteral("cancelButton"), tr("&Cancel"));
    m_saveButton = pushButton(QStringLiteral("saveButton"), tr("&Save"));
    m_saveButton->setDefault(true);
    // The doubled ampersand shows as one and the single one marks the access key: the button reads
    // "Save & New" and answers to Alt+N.
    m_saveAndNewButton = pushButton(QStringLiteral("saveAndNewButton"), tr("Save && &New"));
    m_saveOptionsButton = new QToolButton(this);
    m_saveOptionsButton->setObjectName(QStringLiteral("saveOptionsButton"));
    m_saveOptionsButton->setArrowType(Qt::DownArrow);
    m_saveOptionsButton->setToolTip(withKey(tr("Tags after Save & New"), saveOptionsKey()));
    m_saveOptionsButton->setAccessibleName(tr("Tags after Save & New"));
    m_saveOptionsButton->setShortcut(saveOptionsKey());
    m_saveOptionsButton->setMinimumWidth(twips::toPixels(255));
    m_saveOptionsButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    auto *saveNew = new QHBoxLayout;
    saveNew->setSpacing(0);
    saveNew->addWidget(m_saveAndNewButton);
    saveNew->addWidget(m_saveOptionsButton);
    buttons->addWidget(m_helpButton);
    buttons->addStretch();
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_saveButton);
    buttons->addLayout(saveNew);
    root->addLayout(buttons);

    m_menu = new PopupMenu(this);
    m_menu->setObjectName(QStringLiteral("popupMenu"));

    // Qt puts the second widget of a pair right after the first, so each pair starts with the
    // widget the one before ended on. A new control has to be linked in at its place in this
    // chain, not added at the end.
    setTabOrder(m_scanButton, m_importButton);
    setTabOrder(m_importButton, m_addPagesBox);
    setTabOrder(m_addPagesBox, m_viewButton);
    setTabOrder(m_viewButton, m_dateEdit);
    setTabOrder(m_dateEdit, m_descriptionEdit);
    setTabOrder(m_descriptionEdit, m_tagPicker);
    setTabOrder(m_tagPicker, m_addTagButton);
    setTabOrder(m_addTagButton, m_tagList);
    setTabOrder(m_tagList, m_pageStrip);
    setTabOrder(m_pageStrip, m_helpButton);
    setTabOrder(m_helpButton, m_cancelButton);
    setTabOrder(m_cancelButton, m_saveButton);
    setTabOrder(m_saveButton, m_saveAndNewButton);
    setTabOrder(m_saveAndNewButton, m_saveOptionsButton);

    auto *help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, &DocumentDialog::onHelpRequested);
    connect(m_scanButton, &QToolButton::clicked, this, &DocumentDialog::onScanClicked);
    connect(m_importButton, &QPushButton::clicked, this, &DocumentDialog::onImportClicked);
    connect(m_addPagesBox, &QCheckBox::toggled, this, &DocumentDialog::onAddPagesToggled);
    connect(m_pageStrip, &PageStrip::rotateLeftRequested, this, &DocumentDialog::onRotateLeftRequested);
    connect(m_pageStrip, &PageStrip::rotateRightRequested, this, &DocumentDialog::onRotateRightRequested);
    connect(m_pageStrip, &PageStrip::moveRequested, this, &DocumentDialog::onMoveRequested);
    connect(m_pageStrip, &PageStrip::deleteRequested, this, &DocumentDialog::onDeleteRequested);
    // After setPdf() the strip's rows may come in later, so the page to select is kept in
    // m_pageToSelect until the strip has reached it. With 3 wanted, an insertion that brings the
    // count to 2 does nothing and one that brings it to 4 selects the page. Setting the member
    // back to -1 makes this happen once, so later insertions leave the user's own choice alone.
    connect(m_pageStrip->model(), &QAbstractItemModel::rowsInserted, this, [this] {
        if (m_pageToSelect >= 0 && m_pageToSelect < m_pageStrip->pageCount())
            m_pageStrip->setCurrentPage(std::exchange(m_pageToSelect, -1));
    });
    connect(m_viewButton, &QToolButton::clicked, this, &DocumentDialog::onViewClicked);
    m_tagPicker->setAddButton(m_addTagButton);
    connect(m_tagPicker, &TagPicker::addRequested, this, &DocumentDialog::onAddTagRequested);
    connect(m_tagList, &QTableWidget::cellClicked, this, &DocumentDialog::onTagListClicked);
    connect(m_saveOptionsButton, &QToolButton::clicked, this, &DocumentDialog::onSaveOptionsClicked);
    connect(m_helpButton, &QPushButton::clicked, this, &DocumentDialog::onHelpRequested);
    connect(m_cancelButton, &QPushButton::clicked, this, &DocumentDialog::onCancelClicked);
    connect(m_saveButton, &QPushButton::clicked, this, &DocumentDialog::onSaveClicked);
    connect(m_saveAndNewButton, &QPushButton::clicked, this, &DocumentDialog::onSaveAndNewClicked);
    // Files dropped anywhere on the dialog are imported, on a text field too.
    setAcceptDrops(true);
    // The search goes through child widgets too, so it also finds line edits that sit inside other
    // fields. It has to come after the fields are built, as one added later would get no filter.
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        edit->installEventFilter(this);
    fitDialog(this);
}

// Empty for a new document, and empty again once clearDocument() has run after a successful save.
std::optional<DocumentId> DocumentDialog::editedDocument() const
{
    if (!m_edited)
        return std::nullopt;
    return m_edited->id;
}

// Fills the cleared dialog from the request, in one of two ways. Without a document to edit it
// takes the unfiled PDF, the tags and the files to import; with one it loads that document's date,
// description and tags and ignores the rest of the request.
void DocumentDialog::loadRequest(const DocumentRequest &request)
{
    guarded(module, loadDocumentProcedure, [&] {
        if (!request.edit) {
            m_unfiledPdf = request.unfiledPdf;
            // Ids the picker does not know are passed over, and so is an id that already has a
            // row: a request for the tags 4, 9, 4 gives two rows at most.
            for (const TagId id : request.tags) {
                const int entry = m_tagPicker->findData(id);
                if (entry >= 0 && tagRow(id) < 0)
                    appendTagRow(Tag{id, m_tagPicker->itemText(entry)});
            }
            if (m_tagList->rowCount() > 0)
                m_tagList->setCurrentCell(0, nameColumn);
            // Only kept here. showEvent() starts the import, since it may have to ask about
            // duplicates or passwords.
            m_requestedImports = request.importFiles;
            updateScanPanel();
            return;
        }
        const std::optional<Document> stored = m_archive.document(*request.edit);
        // A document deleted before the dialog opened leaves m_edited unset, so the dialog stays
        // what clearDocument() made it: one for a new document.
        if (!stored)
            return;
        m_edited = stored;
        // Without a valid stored date the field keeps what clearDocument() put there, which is
        // today.
        if (stored->date.isValid())
            m_dateEdit->setDate(stored->date);
        m_descriptionEdit->setText(stored->description);
        m_tagList->setRowCount(0);
        const QList<TagId> carried = m_archive.tagsOf(stored->id);
        for (const TagId id : carried) {
            // The picker lists every tag, so one it lacks is gone.
            const int entry = m_tagPicker->findData(id);
            if (entry >= 0)
                appendTagRow(Tag{id, m_tagPicker->itemText(entry)});
        }
        if (m_tagList->rowCount() > 0)
            m_tagList->setCurrentCell(0, nameColumn);
        updateScanPanel();
        m_descriptionEdit->setFocus();
        m_descriptionEdit->selectAll();
    });
}

// Returns the dialog to an empty new document, both when it is built and after a successful save.
// The tag rows stay when the setting says so, which is how Save & New carries tags over to the
// next document. The panel is updated last, because it reads the members reset above.
void DocumentDialog::clearDocument()
{
    guarded(module, clearProcedure, [&] {
        m_descriptionEdit->clear();
        m_edited.reset();
        m_unfiledPdf.clear();
        removeWorkingPdf();
        m_tagPicker->clearText();
        m_dateEdit->setDate(clock::today());
        if (!m_settings.retainTags())
            m_tagList->setRowCount(0);
        updateScanPanel();
    });
}

// Derives what the dialog shows from m_edited, m_unfiledPdf, m_hasScan and the scanner's state,
// keeping nothing of its own. Code that changes one of these has to call it, or the title, the
// View button and the page strip go on showing the document as it was before.
void DocumentDialog::updateScanPanel()
{
    setWindowTitle(m_edited ? tr("Edit Scan") : newTitle());
    guarded(module, scanPanelProcedure, [&] {
        const bool scanned = m_hasScan || m_edited || !m_unfiledPdf.isEmpty();
        // The button shows only its icon: the label says why it is disabled.
        const bool noScanner = m_scanner.hasDiscovered() && m_scanner.devices().isEmpty();
        // The missing scanner wins over the other captions: an edited document reads "Re-Scan"
        // while devices are there or still being looked for, but "No scanner found" once a
        // finished search brought none.
        m_scanLabel->setText(noScanner ? tr("No scanner found") : scanned ? tr("Re-Scan") : tr("Scan"));
        m_viewButton->setEnabled(scanned);
        // Only a scan of this dialog has a count to show; a stored PDF shows none.
        m_pagesLabel->setText(m_hasScan ? pagesText(m_scannedPages) : QString());
        m_pagesLabel->setVisible(m_hasScan);
    });
    showPages();
}

void DocumentDialog::refreshPicker()
{
    guarded(module, pickerProcedure, [&] {
        m_tagPicker->setTags(m_archive.tags());
    });
}

// Adds the row without looking whether the tag is listed already; onAddTagClicked() and the
// new-document branch of loadRequest() look first. The name item must be set for the row, as
// tagRow(), listedTags() and others use it without a null check.
void DocumentDialog::appendTagRow(const Tag &tag)
{
    const int row = m_tagList->rowCount();
    m_tagList->insertRow(row);
    m_tagList->setItem(row, iconColumn, new QTableWidgetItem(m_removeIcon, QString()));
    auto *name = new QTableWidgetItem(tag.name);
    name->setData(tagIdRole, tag.id);
    m_tagList->setItem(row, nameColumn, name);
}

// Gives -1 when no row carries the id, so callers test for a value of at least 0 and not for
// truth: row 0 is a valid hit.
int DocumentDialog::tagRow(TagId id) const
{
    for (int row = 0; row < m_tagList->rowCount(); ++row) {
        if (m_tagList->item(row, nameColumn)->data(tagIdRole).value<TagId>() == id)
            return row;
    }
    return -1;
}

QList<TagId> DocumentDialog::listedTags() const
{
    QList<TagId> tags;
    for (int row = 0; row < m_tagList->rowCount(); ++row)
        tags << m_tagList->item(row, nameColumn)->data(tagIdRole).value<TagId>();
    return tags;
}

// Both triggers end in onAddTagClicked(). A key press gets a handler of its own around it, so that
// it runs under the label of the key procedure as well.
void DocumentDialog::onAddTagRequested(TagPicker::Trigger trigger)
{
    if (trigger == TagPicker::Trigger::Key)
        handler(module, pickerKeyProcedure, [&] { onAddTagClicked(); });
    else
        onAddTagClicked();
}

// Looks for the typed text in three places, nearest first: the rows already listed, the picker's
// entries, then the archive, which creates the tag if it has none. Typing " invoice " while
// "Invoice" is listed just selects that row and clears the picker. When the archive refuses, the
// text stays in the picker to be corrected.
void DocumentDialog::onAddTagClicked()
{
    handler(module, addTagProcedure, [&] {
        // As in the main window's filter: blanks around a typed tag are no part of it.
        const QString text = m_tagPicker->currentText().trimmed();
        if (text.isEmpty()) {
            m_seams.messages.error(this, tr("Please enter or select a valid tag in the drop down list."));
            m_tagPicker->setFocus();
            return;
        }
        const auto showListed = [this](int row) {
            m_tagList->setCurrentCell(row, nameColumn);
            m_tagList->scrollToItem(m_tagList->item(row, nameColumn));
            m_tagPicker->clearText();
            m_tagPicker->setFocus();
        };
        for (int row = 0; row < m_tagList->rowCount(); ++row) {
            if (m_tagList->item(row, nameColumn)->text().compare(text, Qt::CaseInsensitive) == 0) {
                showListed(row);
                return;
            }
        }
        // The picker's type-ahead is case-blind, so a text names an entry whatever its case.
        const int entry = m_tagPicker->findText(text, Qt::MatchFixedString);
        // The entry's own id and spelling are taken, not what was typed: "invoice" adds the entry
        // "Invoice" without asking the archive.
        if (entry >= 0) {
            appendTagRow(Tag{m_tagPicker->itemData(entry).value<TagId>(), m_tagPicker->itemText(entry)});
        } else {
            const Outcome<Tag> found = m_archive.findOrAddTag(text);
            if (!found) {
                m_seams.messages.error(this, found.problem().message);
                m_tagPicker->setFocus();
                return;
            }
            // The archive folds names further than the picker compares them.
            if (const int row = tagRow(found->id); row >= 0) {
                showListed(row);
                return;
            }
            appendTagRow(*found);
            // The archive may just have created the tag, so the picker is read again to offer it
            // too.
            refreshPicker();
        }
        m_tagList->setCurrentCell(0, nameColumn);
        m_tagList->setColumnWidth(iconColumn, twips::toPixels(300));
        m_tagPicker->clearText();
        m_tagPicker->setFocus();
    });
}

void DocumentDialog::onTagListClicked(int, int column)
{
    if (column == iconColumn)
        removeTagRow();
}

// Shared by a click on the remove icon and the Delete key. A click makes its row current before
// cellClicked arrives, so the current row is the right one for both. The archive is not touched:
// the tag is gone from the document once save() sends the remaining rows.
void DocumentDialog::removeTagRow()
{
    handler(module, tagListProcedure, [&] {
        if (m_tagList->currentRow() < 0)
            return;
        m_tagList->removeRow(m_tagList->currentRow());
        m_tagPicker->setFocus();
    });
}

bool DocumentDialog::eventFilter(QObject *watched, QEvent *event)
{
    // A text field would take a dragged file's name as text: the drag goes on to the dialog.
    if (event->type() == QEvent::DragEnter && qobject_cast<QLineEdit *>(watched)
        && static_cast<QDragEnterEvent *>(event)->mimeData()->hasUrls()) {
        // Ignoring the event is what makes Qt offer the drag to the parent widgets, up to the
        // dialog; returning true keeps the field from handling it and accepting it after all.
        // Dragged text without URLs does not come this way and can still be dropped into the
        // field.
        event->ignore();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // The keyboard's way of clicking a row's remove icon.
        if (watched == m_tagList && key == Qt::Key_Delete && m_tagList->currentRow() >= 0) {
            removeTagRow();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The same popup menu also serves the scanner list and the choice of PDF to view, so it is filled
// anew for each use. The stored setting decides which of the two choices is marked.
void DocumentDialog::onSaveOptionsClicked()
{
    handler(module, saveOptionsProcedure, [&] {
        const bool retain = m_settings.retainTags();
        m_menu->reset(tr("After you click 'Save & New...'"));
        connect(m_menu->addChoice(tr("Keep the previous tags"), retain), &QAction::triggered, this,
                &DocumentDialog::onKeepTagsTriggered);
        connect(m_menu->addChoice(tr("Clear all tags"), !retain), &QAction::triggered, this,
                &DocumentDialog::onClearTagsTriggered);
        m_menu->showBelow(m_saveOptionsButton);
    });
}

void DocumentDialog::onKeepTagsTriggered()
{
    handler(module, menuProcedure, [&] { setRetainTags(true); });
}

void DocumentDialog::onClearTagsTriggered()
{
    handler(module, menuProcedure, [&] { setRetainTags(false); });
}

// Written to the settings at once, but it takes effect at the next clearDocument(). If the file
// cannot be saved, the message appears and the new value still holds in memory.
void DocumentDialog::setRetainTags(bool retain)
{
    m_settings.setRetainTags(retain);
    saveSettings();
}

void DocumentDialog::saveSettings()
{
    QString error;
    if (!m_settings.save(&error))
        m_seams.messages.error(this, error);
}

void DocumentDialog::onAddPagesToggled(bool add)
{
    handler(module, addPagesProcedure, [&] {
        m_settings.setAddPages(add);
        saveSettings();
    });
}

bool DocumentDialog::addsPages() const
{
    return m_addPagesBox->isChecked();
}

// Picks the PDF for the strip: the working PDF once it counts, otherwise the stored or unfiled
// one. When the archive cannot give a path the strip is set to none without a message, since this
// runs with each panel update and the user did not ask for anything.
void DocumentDialog::showPages()
{
    guarded(module, stripProcedure, [&] {
        QString shown;
        if (m_hasScan) {
            shown = m_workingPdf.path();
        } else if (const Outcome<QString> stored = storedPdf(); stored) {
            shown = *stored;
        }
        // The working PDF keeps its path while its content changes, so an equal path does not mean
        // equal pages: the strip has to be refreshed then.
        if (shown != m_pageStrip->pdf())
            m_pageStrip->setPdf(shown);
        else
            m_pageStrip->refresh();
    });
}

void DocumentDialog::onRotateLeftRequested(int page)
{
    changePages([page](const QString &pdf) { PdfPages::rotate(pdf, page, -1); }, page);
}

void DocumentDialog::onRotateRightRequested(int page)
{
    changePages([page](const QString &pdf) { PdfPages::rotate(pdf, page, 1); }, page);
}

void DocumentDialog::onMoveRequested(int page, int to)
{
    changePages([page, to](const QString &pdf) { PdfPages::move(pdf, page, to); }, to);
}

void DocumentDialog::onDeleteRequested(int page)
{
    changePages([page](const QString &pdf) { PdfPages::remove(pdf, page); }, page);
}

// Applies one change to the working PDF. While the dialog has none of its own, the stored PDF is
// copied there first and the copy is changed, so the file in the archive stays as it is until the
// document is saved, and cancelling leaves it untouched. `select` is the page to make current when
// the strip switches to such a copy, counted from 0.
void DocumentDialog::changePages(const std::function<void(const QString &)> &change, int select)
{
    handler(module, pagesProcedure, [&] {
        const QString working = m_workingPdf.path();
        QString stored;
        if (!m_hasScan) {
            const Outcome<QString> onFile = storedPdf();
            if (!onFile) {
                m_seams.messages.error(this, onFile.problem().message);
                return;
            }
            stored = *onFile;
            if (stored.isEmpty())
                return;
        }
        try {
            int pages = 0;
            // The body runs on another thread, so it writes to local variables and leaves the
            // dialog's members alone. Capturing by reference works because work() returns only
            // when the body is over.
            work([&] {
                if (!stored.isEmpty())
                    PdfPages::copy(stored, working);
                change(working);
                pages = PdfPages::pageCount(working);
            });
            // Reached only when the change went through. After a PdfError the count and the flags
            // keep their old values, so a failed first change leaves the stored PDF as the one
            // shown.
            m_scannedPages = pages;
            m_hasScan = true;
            // The strip shows the copy from now on, its pages anew.
            if (!stored.isEmpty()) {
                m_workingFromFile = true;
                // Keeps the selection in range after a deletion: deleting the last of five pages
                // asks for page 4, but four are left, so min(4, 3) selects page 3, the new last
                // one.
                m_pageToSelect = std::min(select, pages - 1);
            }
        } catch (const PdfError &e) {
            // A copy of the stored PDF that could not be changed is nothing of this dialog's.
            if (!stored.isEmpty())
                m_workingPdf.remove();
            m_seams.messages.error(this, e.description());
        }
        updateScanPanel();
    });
}

void DocumentDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Taking the list leaves the member empty, so the files are imported at the first showing and
    // not again if the dialog is hidden and shown once more.
    const QStringList files = std::exchange(m_requestedImports, {});
    if (files.isEmpty())
        return;
    // Once the window is there for the questions the files may bring.
    QTimer::singleShot(0, this, [this, files] { handler(module, importProcedure, [&] { importWhenFree(files); }); });
}

void DocumentDialog::onImportClicked()
{
    handler(module, importButtonProcedure, [&] {
        // A file's kind is told by its content: any name may be chosen too.
        const QStringList filters{tr("PDFs and pictures (%1)").arg(PdfImport::nameFilters().join(QLatin1Char(' '))),
                                  tr("All files (*)")};
        const QStringList chosen = m_seams.filePicker.pickFiles(this, tr("Import PDFs and pictures"), filters);
        if (!chosen.isEmpty())
            importFiles(chosen);
    });
}

void DocumentDialog::dragEnterEvent(QDragEnterEvent *event)
{
    // A drag that arrives while a file job runs is refused at the border.
    if (m_working || importableFiles(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void DocumentDialog::dragMoveEvent(QDragMoveEvent *event)
{
    // The whole dialog takes the files wherever they are held, as its entry said.
    event->acceptProposedAction();
}

void DocumentDialog::dropEvent(QDropEvent *event)
{
    // Asked again, as a job may have started since the drag came in. The paths are read out here
    // and copied into the timer's function, because the drag's data cannot be counted on after
    // this event.
    const QStringList files = m_working ? QStringList() : importableFiles(event->mimeData());
    if (files.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The files are imported once the drop is over, so that the source of the drag is not kept
    // waiting on the questions they may bring.
    QTimer::singleShot(0, this, [this, files] { handler(module, dropProcedure, [&] { importWhenFree(files); }); });
}

// Called from timers, which may fire while a job is running, as the windows go on handling events
// meanwhile. Each batch is queued as a list of its own, so files dropped together are also
// imported together; merged batches would change what Replace mode replaces.
void DocumentDialog::importWhenFree(const QStringList &paths)
{
    if (m_working)
        m_waitingImports << paths;
    else
        importFiles(paths);
}

// Runs a file job in the background with m_working set, which keeps drops and queued imports from
// starting beside it. The body must not touch widgets, since it is not on their thread. What it
// throws reaches the caller, after the flag has been cleared.
void DocumentDialog::work(const std::function<void()> &body)
{
    m_working = true;
    const auto over = qScopeGuard([this] {
        m_working = false;
        // The scope guard runs on an exception too, so a failed job does not leave the queue
        // stuck. One batch is taken per round, and the end of its own work() arranges the next. If
        // a job is running when the timer fires, the batch stays queued and the end of that job
        // sets a new timer. The timer also keeps the import out of the guard itself, which may be
        // running while an exception passes through.
        if (!m_waitingImports.isEmpty())
            QTimer::singleShot(0, this, [this] {
                handler(module, dropProcedure, [&] {
                    if (!m_working && !m_waitingImports.isEmpty())
                        importFiles(m_waitingImports.takeFirst());
                });
            });
    });
    runInBackground(body);
}

// Imports in three steps: hash the files in the background, ask about those already filed, then
// import the rest, trying again as passwords come in. The questions stand between the background
// jobs because they need the window's thread. If the user declines all files, the loop is skipped
// and the document stays as it was.
void DocumentDialog::importFiles(const QStringList &paths)
{
    guarded(module, importProcedure, [&] {
        // Sized beforehand, so the job fills in each digest at the index of its path.
        QList<QByteArray> digests(paths.size());
        work([&] {
            for (qsizetype k = 0; k < paths.size(); ++k)
                digests[k] = fileSha256(paths.at(k));
        });
        QList<ImportSource> sources;
        QList<QByteArray> hashes;
        for (qsizetype k = 0; k < paths.size(); ++k) {
            // A file that cannot be read is named by the import, which refuses it.
            if (!digests.at(k).isEmpty() && !mayImportAgain(paths.at(k), digests.at(k)))
                continue;
            sources << ImportSource{paths.at(k), {}};
            // `hashes` runs parallel to `sources`, empty digests included; whoever removes an
            // entry from one has to remove the same index from the other.
            hashes << digests.at(k);
        }
        const PdfImport::Mode mode = addsPages() ? PdfImport::Mode::Append : PdfImport::Mode::Replace;
        // Each round imports the whole list again. A locked file ends the round, and its source
        // then either gains a password or leaves the list; success leaves the loop, and so does an
        // error that no password can mend.
        while (!sources.isEmpty()) {
            try {
                bringIn(sources, mode);
            } catch (const ImportError &e) {
                const bool wrong = e.reason() == ImportError::Reason::WrongPassword;
                if (!wrong && e.reason() != ImportError::Reason::NeedsPassword) {
                    m_seams.messages.error(this, e.description());
                    return;
                }
                // Finds the source the error names. The search stops at the last entry, so the
                // index is valid even if no path matches: with three sources it is 2 at most.
                qsizetype locked = 0;
                while (locked < sources.size() - 1 && sources.at(locked).path != e.file())
                    ++locked;
                const std::optional<QString> password = askPassword(e.file(), wrong);
                if (password) {
                    sources[locked].password = *password;
                } else {
                    sources.removeAt(locked);
                    hashes.removeAt(locked);
                }
                continue;
            } catch (const PdfError &e) {
                m_seams.messages.error(this, e.description());
                return;
            }
            // Empty digests were needed until now to keep the indexes in step; they are not
            // recorded.
            hashes.removeAll(QByteArray());
            // The hashes describe the files whose pages the working PDF holds: a replacing import
            // starts the list anew, an appending one adds to it. save() hands them to the archive,
            // which is where mayImportAgain() looks for them.
            if (mode == PdfImport::Mode::Replace)
                m_sourceHashes = hashes;
            else
                m_sourceHashes += hashes;
            break;
        }
        updateScanPanel();
    });
}

// No value means that the file is to be skipped, and importFiles() then drops it from its list. An
// empty password is still an answer and is tried.
std::optional<QString> DocumentDialog::askPassword(const QString &path, bool wrongBefore)
{
    const QString name = QFileInfo(path).fileName();
    return m_seams.messages.askPassword(
        this, QLatin1String(productName),
        wrongBefore
            ? tr("The password for \"%1\" is not right. Type it again, or skip the file.").arg(name)
            : tr("\"%1\" is protected by a password. Type the password to open it, or skip the file.").arg(name));
}

// True when the file is not filed yet or the user agrees to file it again. The question names the
// first match and counts the rest: with three matches it describes one and says that 2 more hold
// it.
bool DocumentDialog::mayImportAgain(const QString &path, const QByteArray &sha256)
{
    const QList<DuplicateDocument> stored = m_archive.duplicatesOf(sha256);
    if (stored.isEmpty())
        return true;
    const Document &first = stored.first().document;
    const QString date = first.date.isValid() ? shownDate(first.date) : tr("no date");
    // The three values go into one arg() call, which fills the places in a single pass. With
    // chained calls a file name containing "%2" would be taken for a place to fill.
    const QString text = stored.size() == 1
        ? tr("\"%1\" is already filed as \"%2\" (%3). File it again?")
              .arg(QFileInfo(path).fileName(), first.description, date)
        : tr("\"%1\" is already filed as \"%2\" (%3). %n more document(s) hold it too. File it again?", nullptr,
             int(stored.size() - 1))
              .arg(QFileInfo(path).fileName(), first.description, date);
    return m_seams.messages.ask(this, QLatin1String(productName), text);
}

// Puts the sources into the working PDF, after its pages or instead of them, and throws when that
// fails. The members are set after the job has succeeded, so a failed try leaves the flags as they
// were and importFiles() can call again with a password added.
void DocumentDialog::bringIn(const QList<ImportSource> &sources, PdfImport::Mode mode)
{
    // Before this dialog changed anything, the pages to add to are the stored document's.
    QString stored;
    if (mode == PdfImport::Mode::Append && !m_hasScan) {
        const Outcome<QString> onFile = storedPdf();
        if (!onFile)
            throw PdfError(onFile.problem().message);
        stored = *onFile;
    }
    const QString working = m_workingPdf.path();
    int pages = 0;
    bool fromStored = false;
    work([&] {
        // A stored PDF that is missing on disk is not an error here: without it there is nothing
        // to append to, and the import runs in Replace mode.
        fromStored = !stored.isEmpty() && QFileInfo(stored).isFile();
        if (fromStored)
            PdfPages::copy(stored, working);
        try {
            // With nothing of this dialog's in it, whatever the working PDF holds is no page to keep.
            pages = PdfImport::importFiles(working, sources,
                                           m_hasScan || fromStored ? mode : PdfImport::Mode::Replace);
        } catch (...) {
            // Takes the copy away again, as m_hasScan is still unset and the working PDF therefore
            // must not count. The next try copies the stored PDF afresh.
            if (fromStored)
                QFile::remove(working);
            throw;
        }
    });
    // True while the stored pages are still in the working PDF. Appending to a fresh copy sets it,
    // appending to pages already gathered here keeps the value it had, and a replacing import
    // clears it. It has to be computed before m_hasScan is set in the next line, since it reads
    // the old value.
    m_workingFromFile = fromStored || (m_hasScan && mode == PdfImport::Mode::Append && m_workingFromFile);
    m_hasScan = true;
    m_scannedPages = pages;
}

void DocumentDialog::onDevicesFound()
{
    showScannerState();
}

void DocumentDialog::showScannerState()
{
    const bool none = m_scanner.hasDiscovered() && m_scanner.devices().isEmpty();
    const QString text = none ? tr("No scanner found") : tr("Scan");
    // While the search for devices is still running the button stays usable; onScanClicked()
    // remembers a click made by then.
    m_scanButton->setEnabled(!none);
    m_scanButton->setText(text);
    // A button's new text takes its shortcut away.
    m_scanButton->setShortcut(scanKey());
    m_scanButton->setToolTip(none ? text : withKey(text, scanKey()));
    m_scanButton->setAccessibleName(text);
    updateScanPanel();
    // Makes good a click that came before the devices were known. The flag is cleared first, so
    // the menu opens once; if no scanner was found the click is dropped, as the label now says
    // why.
    if (m_scanner.hasDiscovered() && m_scanMenuPending) {
        m_scanMenuPending = false;
        if (!none)
            onScanClicked();
    }
}

void DocumentDialog::onScanClicked()
{
    handler(module, scanButtonProcedure, [&] {
        if (!m_scanner.hasDiscovered()) {
            m_scanMenuPending = true;
            return;
        }
        showScannerMenu();
    });
}

// The menu opens for a single scanner as well. Each entry's function holds its own copy of the
// device, as the list here is gone by the time an entry is chosen.
void DocumentDialog::showScannerMenu()
{
    m_menu->reset(tr("Select which scanner"));
    const QList<ScannerDevice> devices = m_scanner.devices();
    for (const ScannerDevice &device : devices) {
        connect(m_menu->addItem(device.label), &QAction::triggered, this,
                [this, device] { handler(module, menuProcedure, [&] { scanFrom(device); }); });
    }
    m_menu->showBelow(m_scanButton);
}

void DocumentDialog::scanFrom(const ScannerDevice &device)
{
    guarded(module, scanProcedure, [&] {
        // Pages added to a document are scanned apart first, then put after its own.
        const bool adding = addsPages() && (m_hasScan || m_edited || !m_unfiledPdf.isEmpty());
        // Has to live until bringIn() has read the pages from it, so it belongs to the function
        // and not to the branch. With the box ticked but no pages to add to, `adding` is false and
        // the scan goes straight into the working PDF.
        const WorkingPdf apart(m_ownFolder);
        const ScanRunner::Result result = ScanRunner(m_scanner, m_settings.document().root(), this)
                                              .run(device, adding ? apart.path() : m_workingPdf.path());
        switch (result.outcome) {
        case ScanRunner::Outcome::Written:
            if (!adding) {
                m_hasScan = true;
                m_workingFromFile = false;
                m_scannedPages = result.pages;
                // The hashes belonged to imported files whose pages this scan has replaced. When a
                // scan is added instead, those pages remain and so do their hashes.
                m_sourceHashes.clear();
                break;
            }
            try {
                bringIn({ImportSource{apart.path(), {}}}, PdfImport::Mode::Append);
            } catch (const PdfError &e) {
                m_seams.messages.error(this, e.description());
            }
            break;
        case ScanRunner::Outcome::Cancelled: break;
        case ScanRunner::Outcome::Unavailable:
            // The device's own answer alone would not say which scanner it is about.
            m_seams.messages.show(this, Messages::Icon::None, QLatin1String(productName),
                                  tr("The scanner \"%1\" cannot be opened: %2").arg(device.label, result.message),
                                  Messages::Buttons::Ok);
            break;
        case ScanRunner::Outcome::Failed:
            m_seams.messages.show(this, Messages::Icon::None, QLatin1String(productName), result.message,
                                  Messages::Buttons::Ok);
            break;
        }
        updateScanPanel();
    });
}

void DocumentDialog::removeWorkingPdf()
{
    guarded(module, removeScanProcedure, [&] {
        // A file a viewer still holds stays until the dialog goes; it is no scan of the next document.
        m_workingPdf.remove();
        // Clearing this flag is what makes the dialog forget the pages, even if the file is still
        // on disk: the strip turns to the stored PDF, and the next import or page change starts
        // over a leftover file instead of adding to it.
        m_hasScan = false;
        m_workingFromFile = false;
        m_scannedPages = 0;
        m_sourceHashes.clear();
    });
}

// Asks whenever the working PDF counts, so imported pages and changes to a stored PDF are covered
// as well as scans. After a successful save clearDocument() has unset the flag and there is
// nothing to ask.
bool DocumentDialog::mayDiscardScan()
{
    if (!m_hasScan)
        return true;
    return m_seams.messages.ask(this, QLatin1String(productName),
                                tr("Discard the %n scanned page(s)?", nullptr, m_scannedPages));
}

// The PDF the document had before this dialog changed it. There are two ways of having none: a
// failed outcome when the archive cannot give the path of an edited document, and a successful but
// empty path for a new document without an unfiled PDF. Callers have to allow for both.
Outcome<QString> DocumentDialog::storedPdf()
{
    if (m_edited)
        return m_archive.pdfPath(*m_edited);
    return m_unfiledPdf;
}

void DocumentDialog::openStoredPdf()
{
    const Outcome<QString> stored = storedPdf();
    if (!stored)
        m_seams.messages.error(this, stored.problem().message);
    else if (!m_seams.desktop.openFile(*stored))
        sayCannotOpenPdf(m_seams.messages, this, *stored);
}

void DocumentDialog::openScan()
{
    if (!m_seams.desktop.openFile(m_workingPdf.path()))
        sayCannotOpenPdf(m_seams.messages, this, m_workingPdf.path());
}

void DocumentDialog::onViewClicked()
{
    handler(module, viewProcedure, [&] {
        // Four cases: only new pages open the working PDF, only a PDF on file opens that, both
        // bring up a menu to choose from, and neither does nothing; the button is disabled then.
        const bool onFile = m_edited || !m_unfiledPdf.isEmpty();
        if (!onFile && m_hasScan)
            openScan();
        else if (onFile && !m_hasScan)
            openStoredPdf();
        else if (onFile)
            showViewChoice();
    });
}

void DocumentDialog::showViewChoice()
{
    guarded(module, viewChoiceProcedure, [&] {
        m_menu->reset(tr("Which document do you want to open ?"));
        connect(m_menu->addItem(tr("My new scan")), &QAction::triggered, this, &DocumentDialog::onViewScanTriggered);
        connect(m_menu->addItem(tr("The scan on file.")), &QAction::triggered, this,
                &DocumentDialog::onViewStoredTriggered);
        m_menu->showBelow(m_viewButton);
    });
}

void DocumentDialog::onViewScanTriggered()
{
    handler(module, menuProcedure, [&] { openScan(); });
}

void DocumentDialog::onViewStoredTriggered()
{
    handler(module, menuProcedure, [&] { openStoredPdf(); });
}

// Checks in order and stops at the first failure with its message, so the user hears of one thing
// at a time. Where a field is to blame the focus goes to it. Nothing is changed here, so save()
// can be tried again as often as needed.
bool DocumentDialog::validateSave()
{
    return guarded(module, validateProcedure, [&] {
        Messages &messages = m_seams.messages;
        if (m_descriptionEdit->text().isEmpty()) {
            messages.error(this, tr("Please enter a valid description."));
            m_descriptionEdit->setFocus();
            return false;
        }
        if (m_tagList->rowCount() == 0) {
            messages.error(this, tr("You need to assign at least 1 tag."));
            m_tagPicker->setFocus();
            return false;
        }
        if (!m_edited && m_unfiledPdf.isEmpty() && !m_hasScan) {
            messages.error(this, tr("You have no scanned document."));
            return false;
        }
        if (m_edited && m_hasScan) {
            // The old PDF stays until the new one replaces it; here only its replacing is checked.
            const Outcome<QString> stored = m_archive.pdfPath(*m_edited);
            if (!stored) {
                messages.error(this, stored.problem().message);
                return false;
            }
            if (!canReplace(*stored)) {
                messages.error(this, replaceRefusedText());
                return false;
            }
        }
        return true;
    });
}

// Hands the document to the archive by one of three ways: updating the edited one, adopting the
// unfiled PDF, or filing a new one. It gives true only when the archive accepted it. The fields
// are not cleared here; the callers do that on true, so on false everything stays for another try.
bool DocumentDialog::save()
{
    return guarded(module, saveProcedure, [&] {
        if (!validateSave())
            return false;
        // An empty PDF path tells that this dialog has no new pages. The last value is true for
        // pages brought in here alone and false for a changed copy of the PDF on file: rotating
        // one page of a stored document gives the working PDF's path with false.
        const DocumentDraft draft{m_dateEdit->date(), m_descriptionEdit->text(), listedTags(),
                                  m_hasScan ? m_workingPdf.path() : QString(), m_sourceHashes,
                                  m_hasScan && !m_workingFromFile};
        std::optional<Problem> refused;
        DocumentId saved = 0;
        if (m_edited) {
            saved = m_edited->id;
            if (const Outcome<void> updated = m_archive.updateDocument(m_edited->id, draft); !updated) {
                // A row still there was changed elsewhere, or lost a tag: that is no deletion.
                if (updated.problem().kind != Problem::Kind::NotFound || m_archive.document(m_edited->id)) {
                    refused = updated.problem();
                } else {
                    const std::optional<DocumentId> filedAsNew = fileDeletedAsNew(draft);
                    if (!filedAsNew)
                        return false;
                    saved = *filedAsNew;
                }
            }
        } else if (!m_unfiledPdf.isEmpty() && (!m_hasScan || m_workingFromFile)) {
            // Used while the unfiled PDF's own pages are still the document's, unchanged or
            // changed in a copy. If a scan or an import has replaced them, the working PDF is
            // filed as a new document instead and the unfiled one is not handed over.
            if (const Outcome<DocumentId> adopted = m_archive.adoptPdf(m_unfiledPdf, draft); !adopted)
                refused = adopted.problem();
            else
                saved = *adopted;
        } else if (const Outcome<DocumentId> filed = m_archive.fileDocument(draft); !filed) {
            refused = filed.problem();
        } else {
            saved = *filed;
        }
        if (refused) {
            // Everything typed stays, to be saved again once the cause is mended.
            m_seams.messages.error(this, refused->message);
            return false;
        }
        // Has to come before the callers' clearDocument(), because it reads the tag rows,
        // m_hasScan and the page count, which that call resets.
        recordFiled(saved, draft);
        return true;
    });
}

// Offers to file an edited document as new after its row has vanished from the archive. The draft
// is taken by value, since its PDF path may be filled in here. No value means that nothing was
// filed, be it declined or failed, and that the user has been told or asked already.
std::optional<DocumentId> DocumentDialog::fileDeletedAsNew(DocumentDraft draft)
{
    Messages &messages = m_seams.messages;
    if (!messages.ask(this, newTitle(),
                      tr("This document is no longer in the archive; another program may have deleted it. Do you "
                         "want to file it as a new document?")))
        return std::nullopt;
    // Copied before the reset, as it is needed to find the old PDF and perhaps to restore
    // m_edited. From the reset on the dialog counts as one for a new document, so with new pages
    // in hand a later Save files them directly, without asking again.
    const Document deleted = *m_edited;
    m_edited.reset();
    updateScanPanel();
    if (!m_hasScan) {
        // Deleting a document leaves its PDF on disk, so it can be filed again.
        const Outcome<QString> stored = m_archive.pdfPath(deleted);
        // Here m_edited stays unset: no PDF is left, so the next Save is stopped by validateSave()
        // until pages are scanned or imported.
        if (!stored || !QFileInfo(*stored).isFile()) {
            messages.error(this, tr("You have no scanned document."));
            return std::nullopt;
        }
        draft.pdf = *stored;
    }
    const Outcome<DocumentId> filed = m_archive.fileDocument(draft);
    if (filed)
        return *filed;
    if (!m_hasScan) {
        // The old PDF is the only one the dialog has: the next Save offers it again.
        m_edited = deleted;
        updateScanPanel();
    }
    messages.error(this, filed.problem().message);
    return std::nullopt;
}

// Notes what was filed, with the tags by name. The list grows by one entry per successful save, so
// after several rounds of Save & New it holds them all.
void DocumentDialog::recordFiled(DocumentId id, const DocumentDraft &draft)
{
    QStringList tags;
    for (int row = 0; row < m_tagList->rowCount(); ++row)
        tags << m_tagList->item(row, nameColumn)->text();
    // Only a scan of this dialog has a page count it knows.
    const std::optional<int> pages = m_hasScan ? std::optional<int>(m_scannedPages) : std::nullopt;
    m_filed << FiledDocument{id, draft.date, draft.description, pages, tags};
}

void DocumentDialog::onSaveClicked()
{
    handler(module, saveButtonProcedure, [&] {
        if (save()) {
            // Clearing first unsets m_hasScan and drops the working PDF, which has been filed by
            // now. If save() gave false the dialog stays open with what was typed.
            clearDocument();
            accept();
        }
    });
}

void DocumentDialog::onSaveAndNewClicked()
{
    handler(module, saveAndNewProcedure, [&] {
        if (save()) {
            // This also forgets the edited document, so the next save files a new one, even if the
            // dialog was opened to edit.
            clearDocument();
            m_descriptionEdit->setFocus();
        }
    });
}

void DocumentDialog::onCancelClicked()
{
    handler(module, cancelProcedure, [&] { reject(); });
}

void DocumentDialog::onHelpRequested()
{
    handler(module, helpProcedure,
            [&] { m_seams.desktop.openUrl(m_settings.webPage(QStringLiteral("/help/index.html"))); });
}

// Qt comes here for Esc and for the window's close button too, so the question about unsaved pages
// is asked on those ways out as well as for Cancel. Returning without the base call keeps the
// dialog open.
void DocumentDialog::reject()
{
    if (!m_closed && !mayDiscardScan())
        return;
    QDialog::reject();
}

void DocumentDialog::done(int result)
{
    // Accepting and rejecting both end here, and m_closed makes the clean-up happen once even if
    // the dialog is told to finish again. The position is stored before QDialog::done() hides the
    // window.
    if (!m_closed) {
        m_closed = true;
        handler(module, unloadProcedure, [&] {
            storePosition(this, m_settings);
            removeWorkingPdf();
        });
    }
    QDialog::done(result);
}

} // namespace filora
