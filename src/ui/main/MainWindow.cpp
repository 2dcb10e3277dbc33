#include "ui/main/MainWindow.h"

#include "core/Clock.h"
#include "core/Failure.h"
#include "core/Guard.h"
#include "core/Product.h"
#include "pdf/PdfImport.h"
#include "ui/common/DateField.h"
#include "ui/common/Desktop.h"
#include "ui/common/DialogLook.h"
#include "ui/common/FilePicker.h"
#include "ui/common/FolderPicker.h"
#include "ui/common/LocaleDate.h"
#include "ui/common/Messages.h"
#include "ui/common/PopupMenu.h"
#include "ui/common/ShortList.h"
#include "ui/common/TagPicker.h"
#include "ui/common/Twips.h"
#include "ui/common/Windows.h"
#include "ui/main/BackupProgress.h"
#include "ui/main/BulkActions.h"
#include "ui/main/DeleteQuestion.h"
#include "ui/main/DocumentExporter.h"
#include "ui/main/ElidedLabel.h"
#include "ui/main/FileDrop.h"
#include "ui/main/LinkLabel.h"
#include "ui/main/PreviewPane.h"
#include "ui/main/ResultSelection.h"
#include "ui/main/ResultsModel.h"
#include "ui/main/ResultsView.h"
#include "ui/main/SnippetDelegate.h"
#include "ui/main/ServerStatus.h"
#include "ui/main/TagMatchChoice.h"
#include "ui/main/TextArrivals.h"
#include "ui/main/TextReadingStatus.h"
#include "ui/main/TitledFrame.h"
#include "ui/main/WordsField.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <utility>

namespace filora {

// What a check of the archive on the worker thread hands back to the window.
struct ArchiveCheckRun
{
    // Stays at its default when the run failed, so failure must be looked at first.
    ArchiveCheck found;
    // A failure on the worker, raised again on the window's thread under the standard error report.
    std::exception_ptr failure;
};

namespace {

// Labels of the error report.
constexpr auto module = "frmMain";
constexpr auto toolbarProcedure = "TB1_ButtonClick";
constexpr auto menuProcedure = "Dmnu_ItemClick";

// Sizes on the window, in twips.
constexpr double toolbarHeight = 420;
constexpr double filterWidth = 3285;
// Around the frames and between them.
constexpr double belowToolbar = 15;
constexpr double windowMargin = 60;
constexpr double frameGap = 75;
constexpr double tagRowHeight = 300;
constexpr double iconColumnWidth = 300;
// The preview pane's width until the user drags it, and the least it keeps.
constexpr double previewWidth = 3000;
constexpr double previewMinimumWidth = 1500;
// The picker's width in characters of the font: room for its hint "Enter or Select".
constexpr int pickerCharacters = 12;
// Opening more documents than this at once asks first.
constexpr int openedWithoutAsking = 5;

// TagColumnCount is the number of columns for the table's constructor, not a column; new columns
// go before it.
enum TagColumn { IconColumn, NameColumn, TagColumnCount };

// The results' columns the user sizes, in the order their widths are stored.
constexpr std::array sizedResultsColumns{ResultsModel::DateColumn, ResultsModel::FileNameColumn};
// Stored column widths are pixels at 96 dpi, as many twips each.
constexpr double twipsPerStoredPixel = 15;

// Repaints after a change of the lists, without taking user input in the middle of a handler.
void letPendingEventsRun()
{
    // Timers, queued calls and paints are still delivered here, so rows and indexes read before
    // the call may be out of date after it.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// A stored date the picker can show; none when there is none or it lies outside the picker's range.
std::optional<QDate> pickable(const std::optional<QDate> &date, const QDateEdit *picker)
{
    // A date outside the picker's range gives none instead of the nearest date, so each caller
    // picks its own way out: restoreFilter falls back to today or six months earlier, and
    // widenFilterFor switches to all dates.
    if (!date || !date->isValid() || *date < picker->minimumDate() || *date > picker->maximumDate())
        return std::nullopt;
    return date;
}

ArchiveCheckRun checkArchive(Archive &archive, const QString &dataFolder, const std::atomic<bool> *stop)
{
    ArchiveCheckRun run;
    try {
        archive.removeAbandonedFiles();
        run.found = Archive::check(dataFolder, stop);
    } catch (...) {
        run.failure = std::current_exception();
    }
    return run;
}

// One line of the list of documents without their PDF: date, description and file name.
QString missingPdfLine(const Document &document)
{
    // Parts that are missing are left out together with their dash: a document with neither date
    // nor description gives its file name alone.
    QStringList parts;
    if (document.date.isValid())
        parts << QLocale().toString(document.date, QLocale::ShortFormat);
    if (!document.description.isEmpty())
        parts << document.description;
    parts << document.fileName;
    return parts.join(QStringLiteral(" - "));
}

// A filed document as the status bar names it: "Gas bill" (06/18/2026, 3 pages, tags: Bills, Home).
QString filedLine(const FiledDocument &filed)
{
    QStringList details;
    if (filed.date.isValid())
        details << shownDate(filed.date);
    if (filed.pages)
        details << MainWindow::tr("%n page(s)", nullptr, *filed.pages);
    if (!filed.tags.isEmpty())
        details << MainWindow::tr("tag(s): %1", nullptr, int(filed.tags.size()))
                       .arg(filed.tags.join(MainWindow::tr(", ", "between the names in a list")));
    if (details.isEmpty())
        return MainWindow::tr("\"%1\"", "a filed document's description").arg(filed.description);
    return MainWindow::tr("\"%1\" (%2)", "a filed document's description and its details")
        .arg(filed.description, details.join(MainWindow::tr(", ", "between the names in a list")));
}

QString filedText(const QList<FiledDocument> &filed)
{
    if (filed.size() == 1)
        return MainWindow::tr("Filed %1").arg(filedLine(filed.last()));
    return MainWindow::tr("Filed %n documents; the last: %1", nullptr, int(filed.size())).arg(filedLine(filed.last()));
}

// Shows the wait cursor for as long as the object lives. Qt stacks override cursors, so each set
// needs one restore, which the destructor gives on every way out of the scope. Copying is ruled
// out because a copy would restore a second time.
class BusyPointer
{
public:
    BusyPointer() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QGuiApplication::restoreOverrideCursor(); }
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;
};

} // namespace

MainWindow::MainWindow(Archive &archive, Settings &settings, const Seams &seams, QWidget *parent)
    : QMainWindow(parent)
    , m_archive(archive)
    , m_settings(settings)
    , m_seams(seams)
{
    // The name is the key of the window's stored settings.
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QLatin1String(productName));
    setAutoFillBackground(true);
    // The toolbar is the program's only way to its commands: it must not be hidden.
    setContextMenuPolicy(Qt::NoContextMenu);
    resize(twips::toPixels(10455), twips::toPixels(7110));

    m_removeIcon = QIcon(removePixmap());
    buildToolbar();
    auto *central = new QWidget(this);
    setCentralWidget(central);
    auto *frames = new QHBoxLayout(central);
    const int margin = twips::toPixels(windowMargin);
    frames->setContentsMargins(margin, twips::toPixels(belowToolbar), margin, margin);
    frames->setSpacing(twips::toPixels(frameGap));
    buildFilter(central);
    buildResults(central);
    buildPreview(central);
    frames->addWidget(m_filterFrame);
    frames->addWidget(m_resultsSplitter, 1);

    m_maintenanceMenu = new PopupMenu(this);
    m_maintenanceMenu->setObjectName(QStringLiteral("maintenanceMenu"));
    m_ocrLanguagesMenu = new PopupMenu(m_maintenanceMenu);
    m_ocrLanguagesMenu->setObjectName(QStringLiteral("ocrLanguagesMenu"));
    m_helpMenu = new PopupMenu(this);
    m_helpMenu->setObjectName(QStringLiteral("helpMenu"));

    m_check = new QFutureWatcher<ArchiveCheckRun>(this);
    connect(m_check, &QFutureWatcherBase::finished, this, &MainWindow::onArchiveChecked);

    setTabOrder(m_allDates, m_from);
    setTabOrder(m_from, m_to);
    setTabOrder(m_to, m_addAll);
    setTabOrder(m_addAll, m_tagPicker);
    setTabOrder(m_tagPicker, m_addTag);
    setTabOrder(m_addTag, m_tagMatch);
    setTabOrder(m_tagMatch, m_tagList);
    setTabOrder(m_tagList, m_wordsField);
    setTabOrder(m_wordsField, m_resultsView);
    m_tagPicker->setFocus();

    buildStatusBar();
    // Once every control is there: drops on any of them bring files in.
    connect(new FileDrop(this), &FileDrop::dropped, this, &MainWindow::onFilesDropped);
    openOnArchive();
}

MainWindow::~MainWindow()
{
    // closeEvent waits as well, but a window can be destroyed without having been closed.
    stopArchiveCheck();
}

void MainWindow::buildToolbar()
{
    struct Command
    {
        const char *text;
        const char *objectName;
        const char *themeIcon;
        QStyle::StandardPixmap fallback;
        const char *tooltip;
        bool iconOnly;
        QKeySequence shortcut;
        void (MainWindow::*slot)();
        bool separatorAfter;
        QAction **kept; // the commands whose menu opens below their button, the preview's toggle, Edit
    };
    const Command commands[] = {
        {QT_TR_NOOP("New"), "newAction", "document-new", QStyle::SP_FileIcon, QT_TR_NOOP("New Scan"), false,
         QKeySequence(Qt::ALT | Qt::Key_N), &MainWindow::onNewTriggered, false, nullptr},
        {QT_TR_NOOP("Import\u2026"), "importAction", "document-import", QStyle::SP_ArrowDown,
         QT_TR_NOOP("Import PDFs and pictures as a new document"), false, QKeySequence(Qt::ALT | Qt::Key_I),
         &MainWindow::onImportTriggered, false, nullptr},
        {QT_TR_NOOP("Edit"), "editAction", "document-properties", QStyle::SP_FileDialogDetailedView,
         QT_TR_NOOP("Edit Scan"), false, QKeySequence(Qt::ALT | Qt::Key_E), &MainWindow::onEditTriggered, false,
         &m_editAction},
        {QT_TR_NOOP("Delete"), "deleteAction", "edit-delete", QStyle::SP_TrashIcon, QT_TR_NOOP("Delete Scan"), false,
         QKeySequence(Qt::ALT | Qt::Key_D), &MainWindow::onDeleteTriggered, true, nullptr},
        {QT_TR_NOOP("Locate File"), "locateAction", "system-file-manager", QStyle::SP_DirOpenIcon, nullptr, false,
         QKeySequence(Qt::ALT | Qt::Key_L), &MainWindow::onLocateTriggered, false, nullptr},
        {QT_TR_NOOP("Open File"), "openAction", "document-open", QStyle::SP_DialogOpenButton,
         QT_TR_NOOP("Open in its associated application"), false, QKeySequence(Qt::ALT | Qt::Key_O),
         &MainWindow::onOpenTriggered, false, nullptr},
        {QT_TR_NOOP("Preview"), "previewAction", "document-preview", QStyle::SP_FileDialogInfoView,
         QT_TR_NOOP("Show or hide the first page of the selected document"), false, QKeySequence(Qt::ALT | Qt::Key_P),
         &MainWindow::onPreviewToggled, true, &m_previewAction},
        {QT_TR_NOOP("Maintenance"), "maintenanceAction", "preferences-system", QStyle::SP_FileDialogContentsView,
         nullptr, false, QKeySequence(Qt::ALT | Qt::Key_M), &MainWindow::onMaintenanceTriggered, true,
         &m_maintenanceAction},
        {QT_TR_NOOP("Help"), "helpAction", "help-browser", QStyle::SP_DialogHelpButton, nullptr, true,
         QKeySequence::HelpContents, &MainWindow::onHelpTriggered, false, &m_helpAction},
        {QT_TR_NOOP("Exit"), "exitAction", "application-exit", QStyle::SP_DialogCloseButton, nullptr, true,
         QKeySequence(Qt::ALT | Qt::Key_X), &MainWindow::onExitTriggered, false, nullptr},
    };

    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("toolbar"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    // As designed, or taller when a larger font needs it.
    m_toolbar->setMinimumHeight(twips::toPixels(toolbarHeight));
    m_toolbar->setIconSize(QSize(16, 16));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    addToolBar(Qt::TopToolBarArea, m_toolbar);

    for (const Command &command : commands) {
        // Building the style's icon loads its pixmaps, which costs at start-up: only when the theme has none.
        const QString themeIcon = QLatin1String(command.themeIcon);
        QAction *action = m_toolbar->addAction(QIcon::hasThemeIcon(themeIcon) ? QIcon::fromTheme(themeIcon)
                                                                              : style()->standardIcon(command.fallback),
                                               tr(command.text));
        action->setObjectName(QLatin1String(command.objectName));
        if (command.tooltip)
            action->setToolTip(tr(command.tooltip));
        action->setShortcut(command.shortcut);
        connect(action, &QAction::triggered, this, command.slot);
        if (command.kept)
            *command.kept = action;
        if (command.iconOnly) {
            if (auto *tool = qobject_cast<QToolButton *>(m_toolbar->widgetForAction(action)))
                tool->setToolButtonStyle(Qt::ToolButtonIconOnly);
        }
        if (command.separatorAfter)
            m_toolbar->addSeparator();
    }
}

void MainWindow::buildFilter(QWidget *central)
{
    m_filterFrame = new TitledFrame(tr("Filter"), central);
    m_filterFrame->setObjectName(QStringLiteral("filterFrame"));
    // The designed width, wider only when a large font needs more; the results take the rest.
    m_filterFrame->setMinimumWidth(twips::toPixels(filterWidth));
    m_filterFrame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto *filter = new QGridLayout(m_filterFrame);
    // The dates keep their own width in the column after the labels.
    filter->setColumnStretch(2, 1);

    m_allDates = new QCheckBox(tr("&All Dates"), m_filterFrame);
    m_allDates->setObjectName(QStringLiteral("allDates"));
    connect(m_allDates, &QCheckBox::toggled, this, &MainWindow::onAllDatesToggled);
    // Only as wide as its box and caption, where a click toggles it.
    filter->addWidget(m_allDates, 0, 0, 1, 3, Qt::AlignLeft);

    auto *fromLabel = new QLabel(tr("&From:"), m_filterFrame);
    fromLabel->setObjectName(QStringLiteral("fromLabel"));
    const QDate today = clock::today();
    m_from = new DateField(m_filterFrame);
    m_from->setObjectName(QStringLiteral("fromDate"));
    m_from->setDate(today);
    fromLabel->setBuddy(m_from);
    filter->addWidget(fromLabel, 1, 0);
    filter->addWidget(m_from, 1, 1);

    auto *toLabel = new QLabel(tr("&To:"), m_filterFrame);
    toLabel->setObjectName(QStringLiteral("toLabel"));
    m_to = new DateField(m_filterFrame);
    m_to->setObjectName(QStringLiteral("toDate"));
    m_to->setDate(today);
    toLabel->setBuddy(m_to);
    filter->addWidget(toLabel, 2, 0);
    filter->addWidget(m_to, 2, 1);
    connect(m_from, &QDateEdit::dateChanged, this, &MainWindow::onFromDateChanged);
    connect(m_to, &QDateEdit::dateChanged, this, &MainWindow::onToDateChanged);

    auto *tagsLabel = new QLabel(tr("Ta&gs:"), m_filterFrame);
    tagsLabel->setObjectName(QStringLiteral("tagsLabel"));
    m_addAll = new LinkLabel(tr("Add All"), m_filterFrame);
    m_addAll->setObjectName(QStringLiteral("addAllLink"));
    connect(m_addAll, &LinkLabel::clicked, this, &MainWindow::onAddAllClicked);
    auto *tagsRow = new QHBoxLayout;
    tagsRow->addWidget(tagsLabel);
    tagsRow->addWidget(m_addAll);
    tagsRow->addStretch(1);
    filter->addLayout(tagsRow, 3, 0, 1, 3);

    m_tagPicker = new TagPicker(m_filterFrame);
    m_tagPicker->setObjectName(QStringLiteral("tagPicker"));
    // Its width follows the font, not the tags' names: a long name must not widen the filter.
    m_tagPicker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_tagPicker->setMinimumContentsLength(pickerCharacters);
    connect(m_tagPicker, &TagPicker::addRequested, this, &MainWindow::onAddTagRequested);
    tagsLabel->setBuddy(m_tagPicker);
    m_addTag = new QToolButton(m_filterFrame);
    m_addTag->setObjectName(QStringLiteral("addTagButton"));
    m_addTag->setIcon(addIcon());
    m_addTag->setToolTip(tr("Add the tag to the filter"));
    m_addTag->setAccessibleName(tr("Add tag"));
    m_tagPicker->setAddButton(m_addTag);
    auto *pickerRow = new QHBoxLayout;
    pickerRow->addWidget(m_tagPicker, 1);
    pickerRow->addWidget(m_addTag);
    filter->addLayout(pickerRow, 4, 0, 1, 3);

    auto *matchLabel = new QLabel(tr("Matc&h:"), m_filterFrame);
    matchLabel->setObjectName(QStringLiteral("tagMatchLabel"));
    m_tagMatch = new TagMatchChoice(m_filterFrame);
    m_tagMatch->setObjectName(QStringLiteral("tagMatch"));
    matchLabel->setBuddy(m_tagMatch);
    connect(m_tagMatch, &TagMatchChoice::matchChanged, this, &MainWindow::onTagMatchChanged);
    auto *matchRow = new QHBoxLayout;
    matchRow->addWidget(matchLabel);
    matchRow->addWidget(m_tagMatch, 1);
    filter->addLayout(matchRow, 5, 0, 1, 3);

    m_tagList = new QTableWidget(0, TagColumnCount, m_filterFrame);
    m_tagList->setObjectName(QStringLiteral("tagList"));
    m_tagList->setAccessibleName(tr("Tags of the search"));
    // The list takes the filter's width and height; it asks for no width of its own.
    m_tagList->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    m_tagList->horizontalHeader()->hide();
    m_tagList->verticalHeader()->hide();
    m_tagList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The designed rows, taller when a large font needs it.
    m_tagList->verticalHeader()->setDefaultSectionSize(
        std::max(twips::toPixels(tagRowHeight), m_tagList->fontMetrics().height() + 4));
    m_tagList->setColumnWidth(IconColumn, twips::toPixels(iconColumnWidth));
    m_tagList->horizontalHeader()->setStretchLastSection(true);
    m_tagList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tagList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tagList->setTabKeyNavigation(false);
    m_tagList->setIconSize(QSize(16, 16));
    m_tagList->installEventFilter(this);
    connect(m_tagList, &QTableWidget::cellClicked, this, &MainWindow::onTagListClicked);
    filter->addWidget(m_tagList, 6, 0, 1, 3);
    filter->setRowStretch(6, 1);
}

void MainWindow::buildResults(QWidget *central)
{
    m_resultsFrame = new TitledFrame(tr("Results"), central);
    m_resultsFrame->setObjectName(QStringLiteral("resultsFrame"));
    auto *results = new QVBoxLayout(m_resultsFrame);

    // Alt+R: the main window's other keys leave it free.
    auto *wordsLabel = new QLabel(tr("Wo&rds:"), m_resultsFrame);
    wordsLabel->setObjectName(QStringLiteral("wordsLabel"));
    m_wordsField = new WordsField(m_resultsFrame);
    m_wordsField->setObjectName(QStringLiteral("wordsField"));
    m_wordsField->setAccessibleName(tr("Words on the page"));
    m_wordsField->setToolTip(tr("Find the documents whose text holds all these words"));
    wordsLabel->setBuddy(m_wordsField);
    connect(m_wordsField, &WordsField::wordsChanged, this, &MainWindow::onWordsChanged);
    if (const QString off = m_archive.textSearchOff(); !off.isEmpty()) {
        m_wordsField->setEnabled(false);
        m_wordsField->setToolTip(off);
    }
    auto *wordsRow = new QHBoxLayout;
    wordsRow->addWidget(wordsLabel);
    wordsRow->addWidget(m_wordsField, 1);
    results->addLayout(wordsRow);

    m_results = new ResultsModel(m_archive, this);
    m_resultsView = new ResultsView(m_resultsFrame);
    m_resultsView->setObjectName(QStringLiteral("resultsView"));
    m_resultsView->setAccessibleName(tr("Documents found"));
    m_resultsView->setModel(m_results);
    m_resultsView->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Shift, Ctrl and Ctrl+A select several: Edit takes one, the other actions take them all.
    m_resultsView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_resultsView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_resultsView->setTabKeyNavigation(false);
    m_resultsView->setWordWrap(false);
    m_resultsView->verticalHeader()->hide();
    // Uniform rows: the view never measures a hundred thousand of them.
    m_resultsView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_resultsView->verticalHeader()->setDefaultSectionSize(m_resultsView->fontMetrics().height() + 6);
    m_resultsView->horizontalHeader()->setHighlightSections(false);
    m_resultsView->setColumnHidden(ResultsModel::FolderColumn, true);
    m_resultsView->setColumnHidden(ResultsModel::IdColumn, true);
    // The words around the matches, beside the description, only after a search by words.
    m_resultsView->setItemDelegateForColumn(ResultsModel::TextColumn, new SnippetDelegate(m_resultsView));
    m_resultsView->horizontalHeader()->moveSection(ResultsModel::TextColumn, ResultsModel::DescriptionColumn + 1);
    m_resultsView->setColumnHidden(ResultsModel::TextColumn, true);
    restoreResultsColumns();
    m_resultsView->installEventFilter(this);
    results->addWidget(m_resultsView);
    m_exporter = new DocumentExporter(this, m_archive, m_seams, m_resultsView, m_results);
    connect(m_resultsView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::onResultSelectionChanged);
    connect(m_resultsView, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            onResultActivated();
    });
    auto *bulk = new BulkActions(m_archive, m_seams.messages, *m_resultsView, *m_results, *this);
    m_bulkActions = bulk;
    bulk->setDocumentActions({findChild<QAction *>(QStringLiteral("openAction")),
                              findChild<QAction *>(QStringLiteral("locateAction")), m_editAction,
                              findChild<QAction *>(QStringLiteral("deleteAction"))});
    connect(bulk, &BulkActions::changed, this, [this] {
        letPendingEventsRun();
        runSearch();
    });
    connect(bulk, &BulkActions::reported, this, [this](const QString &summary) {
        m_showFiledButton->hide();
        m_statusText->setFullText(summary);
    });
}

void MainWindow::buildPreview(QWidget *central)
{
    m_resultsSplitter = new QSplitter(Qt::Horizontal, central);
    m_resultsSplitter->setObjectName(QStringLiteral("resultsSplitter"));
    // A drag of the handle cannot squeeze the preview away; it is hidden only through its toolbar
    // command, whose check mark then tells the truth.
    m_resultsSplitter->setChildrenCollapsible(false);
    m_resultsSplitter->setHandleWidth(twips::toPixels(frameGap));
    m_preview = new PreviewPane(m_resultsSplitter);
    m_preview->setObjectName(QStringLiteral("previewPane"));
    m_preview->setMinimumWidth(twips::toPixels(previewMinimumWidth));
    // Adding the frame moves it from the central widget into the splitter. The results become item
    // 0 and the preview item 1, the numbers used for the stretch factors and the sizes below.
    m_resultsSplitter->addWidget(m_resultsFrame);
    m_resultsSplitter->addWidget(m_preview);
    // The pane keeps its width; the results take what the window gains or loses.
    m_resultsSplitter->setStretchFactor(0, 1);
    m_resultsSplitter->setStretchFactor(1, 0);
    const std::optional<int> stored = m_settings.previewWidth();
    // A stored width of 240 gives 240 * 15 = 3600 twips; with none stored, the 3000 twips of
    // previewWidth apply, which equal a stored 200.
    m_resultsSplitter->setSizes(
        {QWIDGETSIZE_MAX, twips::toPixels(stored ? *stored * twipsPerStoredPixel : previewWidth)});
    // Only the user's drags are kept, in the stored pixels of the results' columns.
    connect(m_resultsSplitter, &QSplitter::splitterMoved, this, [this] {
        // The reverse of the conversion above: a pane 3600 twips wide is stored as 240. It is
        // rounded, as cutting off the fraction could make the pane a little narrower each time.
        m_settings.setPreviewWidth(
            static_cast<int>(std::lround(twips::fromPixels(m_preview->width()) / twipsPerStoredPixel)));
    });

    // The action's slot is connected to triggered, which setChecked does not emit. The pane's
    // visibility is therefore set here by hand, and the stored setting is not written back.
    m_previewAction->setCheckable(true);
    m_previewAction->setChecked(m_settings.previewShown());
    m_preview->setVisible(m_previewAction->isChecked());
    // A new search drops the selection without a change of it.
    connect(m_results, &QAbstractItemModel::modelReset, this,
            [this] { handler(module, "fgR_AfterRowColChange", [&] { previewSelection(); }); });
}

int MainWindow::fittingWidth(int column) const
{
    // Measured on typical values, never on the rows: a million of them must list at once. Dates
    // on the 28th of every month, as month names differ in width.
    QStringList typical;
    if (column == ResultsModel::DateColumn) {
        for (int month = 1; month <= 12; ++month)
            typical << QLocale().toString(QDate(2026, month, 28), QLocale::ShortFormat);
    } else {
        typical << QStringLiteral("121826143005_1234567.pdf");
    }
    // In fractions of a pixel, as the view lays texts out: a text a fraction wider than its
    // rounded width is elided ("18.06.26" of the same width in every row).
    const QFontMetricsF metrics(m_resultsView->font());
    int widest = 0;
    for (const QString &text : typical)
        widest = std::max(widest, static_cast<int>(std::ceil(metrics.horizontalAdvance(text))));
    // The item's text margins on both sides, as the style draws them, and the grid line.
    const int textMargin = m_resultsView->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_resultsView) + 1;
    const int margins = 2 * textMargin + 1;
    return std::max(m_resultsView->horizontalHeader()->sectionSizeHint(column), widest + margins);
}

void MainWindow::restoreResultsColumns()
{
    QHeaderView *header = m_resultsView->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(ResultsModel::DescriptionColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(ResultsModel::TextColumn, QHeaderView::Stretch);
    const QList<int> stored = m_settings.resultsColumns();
    for (std::size_t i = 0; i < sizedResultsColumns.size(); ++i) {
        const int column = sizedResultsColumns[i];
        const auto kept = static_cast<qsizetype>(i);
        m_resultsView->setColumnWidth(column, stored.isEmpty() ? fittingWidth(column)
                                                               : twips::toPixels(stored[kept] * twipsPerStoredPixel));
    }
    // In a narrow window the file name gives the description room, until the user sizes them.
    if (stored.isEmpty())
        m_resultsView->fitColumn(ResultsModel::FileNameColumn, fittingWidth(ResultsModel::FileNameColumn));
    // Connected once the window's own widths are set: only the user's widths are kept.
    connect(header, &QHeaderView::sectionResized, this, [this](int column) {
        if (m_resultsView->isFittingColumn()
            || std::find(sizedResultsColumns.begin(), sizedResultsColumns.end(), column) == sizedResultsColumns.end())
            return;
        QList<int> widths;
        for (const int sized : sizedResultsColumns) {
            const double twipsWide = twips::fromPixels(m_resultsView->columnWidth(sized));
            widths << static_cast<int>(std::lround(twipsWide / twipsPerStoredPixel));
        }
        m_settings.setResultsColumns(widths);
    });
}

void MainWindow::openOnArchive()
{
    // The size set in the constructor remains the one the window takes when it is no longer
    // maximised.
    setWindowState(windowState() | Qt::WindowMaximized);
    // A failure while opening is reported and the window opens all the same: ending the program
    // here would end it at every start, before Maintenance -> Data Location could be reached.
    try {
        // Each step needs the one before: loadTags fills the picker, and restoreFilter lists only
        // saved tags that it finds there. The pending search is noted last, so a failure in an
        // earlier step also leaves the first search out.
        guarded(module, "Form_Load", [&] {
            if (const Outcome<QString> month = m_archive.prepareMonthFolder(clock::today()); !month)
                fail(75, month.problem().message);
            loadTags();
            restoreFilter();
            // Searched once the window is on its way to the screen, see setVisible.
            m_firstSearchPending = true;
        });
    } catch (const Failure &) {
    }
}

void MainWindow::setVisible(bool visible)
{
    QMainWindow::setVisible(visible);
    if (!visible || !std::exchange(m_firstSearchPending, false))
        return;
    // The window system maps the window meanwhile; the first paint waits for the event loop,
    // so the first frame already lists the results and never an empty list before them: words
    // too are searched at once, not on the worker.
    search(Words::AtOnce, View::Anew);
}

void MainWindow::paintEvent(QPaintEvent *event)
{
    QMainWindow::paintEvent(event);
    if (std::exchange(m_paintedOnce, true))
        return;
    // The first check, the hashing of stored PDFs without a hash and the reading of documents'
    // text start once the first frame is on the screen: reading the whole archive beside the
    // window's first paint would delay it. A window closed before that starts none of them.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible())
            return;
        startArchiveCheck();
        m_archive.startPdfHashing();
        m_archive.startTextReading(m_settings.ocrLanguages());
    });
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Other changes of state, such as a new font or palette, leave the layout alone.
    if (event->type() != QEvent::WindowStateChange)
        return;
    // A minimised window keeps its controls' sizes whatever size the window system gives it,
    // and takes up its own size again once it is back.
    layout()->setEnabled(!isMinimized());
    if (!isMinimized()) {
        // The layout did not follow size changes while it was off. It is marked as outdated and
        // laid out at once, without waiting for the next event.
        layout()->invalidate();
        layout()->activate();
    }
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    stopArchiveCheck();
    // The filter is stored with each search; closing writes the whole file. The window closes
    // either way, but a file that could not be written is said, not hidden.
    handler(module, "Form_QueryUnload", [&] {
        QString error;
        if (!m_settings.save(&error))
            m_seams.messages.error(this, tr("Your settings could not be saved. %1").arg(error));
    });
    event->accept();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == m_resultsView && enter) {
        onResultActivated();
        return true;
    }
    if (watched == m_tagList && key == Qt::Key_Delete) {
        onTagListClicked(m_tagList->currentRow(), IconColumn);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// The toolbar.

void MainWindow::onNewTriggered()
{
    handler(module, toolbarProcedure, [&] { newDocument(); });
}

void MainWindow::onImportTriggered()
{
    handler(module, toolbarProcedure, [&] {
        const QString filter = tr("PDF files and pictures (%1)").arg(PdfImport::nameFilters().join(QLatin1Char(' ')));
        QList<QUrl> chosen;
        for (const QString &path : m_seams.filePicker.pickFiles(this, tr("Import"), {filter}))
            chosen << QUrl::fromLocalFile(path);
        if (!chosen.isEmpty())
            importItems(chosen);
    });
}

void MainWindow::onEditTriggered()
{
    handler(module, toolbarProcedure, [&] { editDocument(); });
}

void MainWindow::onDeleteTriggered()
{
    handler(module, toolbarProcedure, [&] { deleteDocument(); });
}

void MainWindow::onLocateTriggered()
{
    handler(module, toolbarProcedure, [&] { locateDocument(); });
}

void MainWindow::onOpenTriggered()
{
    handler(module, toolbarProcedure, [&] { openDocument(); });
}

void MainWindow::onPreviewToggled()
{
    handler(module, toolbarProcedure, [&] {
        const bool shown = m_previewAction->isChecked();
        m_settings.setPreviewShown(shown);
        m_preview->setVisible(shown);
        // While the pane is hidden, previewSelection returns at once and the pane falls behind the
        // selection. Showing it must therefore catch up; the call does nothing when the pane was
        // just hidden.
        previewSelection();
    });
}

void MainWindow::onMaintenanceTriggered()
{
    handler(module, toolbarProcedure, [&] {
        guarded(module, "mnu_maintenance", [&] {
            buildMaintenanceMenu();
            m_maintenanceMenu->showBelow(m_toolbar->widgetForAction(m_maintenanceAction));
        });
    });
}

void MainWindow::onHelpTriggered()
{
    handler(module, toolbarProcedure, [&] {
        guarded(module, "mnu_Help", [&] {
            buildHelpMenu();
            m_helpMenu->showBelow(m_toolbar->widgetForAction(m_helpAction));
        });
    });
}

void MainWindow::onExitTriggered()
{
    // Goes through closeEvent like the title bar's button, so the check is waited for and the
    // settings are saved.
    handler(module, toolbarProcedure, [&] { close(); });
}

// The menus, built afresh for each showing so that their check marks follow the settings.

void MainWindow::buildMaintenanceMenu()
{
    const std::optional<DoubleClickAction> chosen = m_settings.doubleClickAction();
    const DoubleClickAction doubleClick = chosen.value_or(DoubleClickAction::Edit);
    PopupMenu &menu = *m_maintenanceMenu;
    menu.reset(tr("When double clicking on a file..."));
    const struct
    {
        const char *caption;
        const char *objectName;
        DoubleClickAction action;
    } choices[] = {
        {QT_TR_NOOP(" -> &Edit Scan"), "doubleClickEditAction", DoubleClickAction::Edit},
        {QT_TR_NOOP(" -> &Open PDF"), "doubleClickOpenAction", DoubleClickAction::Open},
        {QT_TR_NOOP(" -> &Locate PDF"), "doubleClickLocateAction", DoubleClickAction::Locate},
    };
    for (const auto &choice : choices) {
        QAction *item = menu.addCommandChoice(tr(choice.caption), choice.action == doubleClick);
        item->setObjectName(QLatin1String(choice.objectName));
        const DoubleClickAction action = choice.action;
        connect(item, &QAction::triggered, this, [this, action] { chooseDoubleClickAction(action); });
    }
    menu.addSeparator();
    QAction *tags = menu.addCommand(tr("&Tag Maintenance"));
    tags->setObjectName(QStringLiteral("tagMaintenanceAction"));
    connect(tags, &QAction::triggered, this, &MainWindow::onTagMaintenanceChosen);
    QAction *check = menu.addCommand(tr("&Check Archive"));
    check->setObjectName(QStringLiteral("checkArchiveAction"));
    connect(check, &QAction::triggered, this, &MainWindow::onCheckArchiveChosen);
    QAction *backUp = menu.addCommand(tr("&Back up..."));
    backUp->setObjectName(QStringLiteral("backUpAction"));
    connect(backUp, &QAction::triggered, this, &MainWindow::onBackUpChosen);
    QAction *exportItem = menu.addItem(m_exporter->action()->text(), u'x');
    exportItem->setObjectName(QStringLiteral("exportMenuAction"));
    exportItem->setShortcut(m_exporter->action()->shortcut());
    connect(exportItem, &QAction::triggered, m_exporter, &DocumentExporter::start);
    menu.addSeparator();
    // The menu leads to Data Location: an archive that cannot count its unread texts still shows it.
    std::optional<qsizetype> unread;
    try {
        unread = m_archive.unreadTexts().size();
    } catch (const Failure &failure) {
        qWarning("The documents whose text was not read cannot be counted: %s", failure.what());
    }
    QAction *readAgain = menu.addCommand(unread.value_or(0) == 0
                                             ? tr("&Read Text Again")
                                             : tr("&Read Text Again (%1 not read)").arg(QLocale().toString(*unread)));
    readAgain->setObjectName(QStringLiteral("readTextAgainAction"));
    readAgain->setEnabled(unread != 0);
    connect(readAgain, &QAction::triggered, this, &MainWindow::onReadTextAgainChosen);
    buildOcrLanguagesMenu();
    menu.addCommandSubmenu(m_ocrLanguagesMenu, tr("OCR Lan&guages"))
        ->setObjectName(QStringLiteral("ocrLanguagesAction"));
    menu.addSeparator();
    QAction *location = menu.addCommand(tr("&Data Location"));
    location->setObjectName(QStringLiteral("dataLocationAction"));
    connect(location, &QAction::triggered, this, &MainWindow::onDataLocationChosen);
}

void MainWindow::buildOcrLanguagesMenu()
{
    PopupMenu &menu = *m_ocrLanguagesMenu;
    menu.reset();
    const QStringList chosen = chosenOcrLanguages();
    for (const QString &language : Archive::installedOcrLanguages()) {
        // The first character serves as the item's key, so a language's name must not be empty.
        QAction *item = menu.addChoice(language, chosen.contains(language), language.at(0));
        item->setObjectName(QStringLiteral("ocrLanguage_") + language);
        connect(item, &QAction::triggered, this, [this, language] { onOcrLanguageChosen(language); });
    }
    // The menu above offers only installed languages, so the note on chosen ones that are missing
    // stands apart. It is disabled because it informs and does nothing when chosen.
    if (const QString missing = Archive::missingOcrLanguages(chosen); !missing.isEmpty()) {
        menu.addSeparator();
        QAction *note = menu.addItem(missing);
        note->setObjectName(QStringLiteral("missingOcrLanguages"));
        note->setEnabled(false);
    }
}

void MainWindow::buildHelpMenu()
{
    PopupMenu &menu = *m_helpMenu;
    menu.reset();
    QAction *help = menu.addCommand(tr("&Online Help"));
    help->setObjectName(QStringLiteral("onlineHelpAction"));
    connect(help, &QAction::triggered, this, &MainWindow::onOnlineHelpChosen);
    QAction *support = menu.addCommand(tr("Get &Support"));
    support->setObjectName(QStringLiteral("supportAction"));
    connect(support, &QAction::triggered, this, &MainWindow::onSupportChosen);
    menu.addSeparator();
    QAction *about = menu.addCommand(tr("&About %1").arg(QLatin1String(productName)));
    about->setObjectName(QStringLiteral("aboutAction"));
    connect(about, &QAction::triggered, this, &MainWindow::onAboutChosen);
}

void MainWindow::chooseDoubleClickAction(DoubleClickAction action)
{
    handler(module, menuProcedure, [&] { m_settings.setDoubleClickAction(action); });
}

void MainWindow::onTagMaintenanceChosen()
{
    handler(module, menuProcedure, [&] {
        pruneTagList(m_seams.windows.showTagMaintenance(this));
    });
}

void MainWindow::onCheckArchiveChosen()
{
    handler(module, menuProcedure, [&] {
        m_seams.windows.showArchiveCheck(this);
        refreshAfterDialog();
    });
}

// An empty setting means the defaults. The menu and onOcrLanguageChosen both start from this list,
// so the first click changes the defaults that are shown checked and not an empty list.
QStringList MainWindow::chosenOcrLanguages() const
{
    const QStringList chosen = m_settings.ocrLanguages();
    return chosen.isEmpty() ? Archive::defaultOcrLanguages() : chosen;
}

void MainWindow::onReadTextAgainChosen()
{
    handler(module, menuProcedure, [&] {
        const Outcome<int> again = m_archive.readTextAgain(TextAgain::NotRead);
        if (!again) {
            m_seams.messages.error(this, again.problem().message);
            return;
        }
        m_statusText->setFullText(tr("The text of %Ln document(s) is read again.", nullptr, *again));
        m_textReading->refresh();
    });
}

void MainWindow::onOcrLanguageChosen(const QString &language)
{
    handler(module, menuProcedure, [&] {
        // A click turns a language on or off. With two chosen, a click on one leaves the other; a
        // click on that one would leave none, and the method returns before anything is stored or
        // started.
        QStringList chosen = chosenOcrLanguages();
        if (chosen.contains(language))
            chosen.removeAll(language);
        else
            chosen << language;
        // OCR needs a language: the last one stays chosen.
        if (chosen.isEmpty())
            return;
        m_settings.setOcrLanguages(chosen);
        // Started after the setting is stored, with the same list, so that this run and the next
        // start of the program use the same languages.
        m_archive.startTextReading(chosen);
    });
}

void MainWindow::onBackUpChosen()
{
    // The empty target makes backUp ask for a folder every time, so this is the way to change the
    // folder that the status bar's button uses.
    handler(module, menuProcedure, [&] { backUp({}); });
}

void MainWindow::onBackUpNowClicked()
{
    handler(module, "BackUpNow_Click", [&] { backUp(m_settings.backupTarget()); });
}

void MainWindow::backUp(QString target)
{
    if (target.isEmpty())
        target = m_seams.folderPicker.pickFolder(this, tr("Back up the archive into"));
    if (target.isEmpty())
        return;
    const Outcome<BackupReport> backup = backUpWithProgress(this, m_archive.dataFolder(), target);
    if (!backup) {
        m_seams.messages.show(this,
                              backup.problem().kind == Problem::Kind::Stopped ? Messages::Icon::Information
                                                                              : Messages::Icon::Critical,
                              QLatin1String(productName), backup.problem().message, Messages::Buttons::Ok);
        return;
    }
    m_settings.setLastBackup(clock::today(), target);
    showBackupReminder();
    QString text = tr("The archive is backed up in \"%1\": %2 documents, %3 PDFs copied, %4 already in the backup.")
                       .arg(QDir::toNativeSeparators(target))
                       .arg(backup->documents)
                       .arg(backup->copied.size())
                       .arg(backup->skipped);
    for (const FileProblem &problem : backup->problems)
        text += QStringLiteral("\r\n")
            + tr("Document %1 (%2): %3")
                  .arg(problem.document)
                  .arg(QDir::toNativeSeparators(problem.path), problem.message);
    m_seams.messages.show(this, backup->problems.isEmpty() ? Messages::Icon::Information : Messages::Icon::Critical,
                          QLatin1String(productName), text, Messages::Buttons::Ok);
}

void MainWindow::onDataLocationChosen()
{
    handler(module, menuProcedure, [&] {
        // Closing comes first: it waits for the check that reads the present data folder and saves
        // the settings, before the dialog can lead to another folder.
        close();
        m_seams.windows.showDataLocation({});
    });
}

void MainWindow::onOnlineHelpChosen()
{
    handler(module, menuProcedure,
            [&] { m_seams.desktop.openUrl(m_settings.webPage(QStringLiteral("/help/index.html"))); });
}

void MainWindow::onSupportChosen()
{
    handler(module, menuProcedure, [&] { m_seams.desktop.openUrl(m_settings.webPage(QStringLiteral("/support.asp"))); });
}

void MainWindow::onAboutChosen()
{
    handler(module, menuProcedure, [&] { m_seams.windows.showAbout(this); });
}

// After tag maintenance: a listed tag merged into another gives its row to the kept tag (which
// is listed once) and the search runs again, so that the documents it found stay found. Listed
// tags that no longer exist are dropped; without a merge the results stay as they were.
void MainWindow::pruneTagList(const QList<TagMerge> &merges)
{
    loadTags();
    QHash<TagId, QString> existing;
    for (int i = 0; i < m_tagPicker->count(); ++i)
        existing.insert(m_tagPicker->itemData(i, Qt::UserRole).toInt(), m_tagPicker->itemText(i));
    QHash<TagId, TagId> keptFor;
    for (const TagMerge &merge : merges)
        keptFor.insert(merge.merged, merge.kept);
    QSet<TagId> listed;
    for (int row = 0; row < m_tagList->rowCount(); ++row)
        listed.insert(listedTag(row));
    bool merged = false;
    for (int row = m_tagList->rowCount() - 1; row >= 0; --row) {
        const TagId id = listedTag(row);
        const auto kept = keptFor.constFind(id);
        if (kept == keptFor.cend()) {
            if (!existing.contains(id))
                m_tagList->removeRow(row);
            continue;
        }
        merged = true;
        listed.remove(id);
        if (existing.contains(*kept) && !listed.contains(*kept)) {
            fillTagRow(row, Tag{*kept, existing.value(*kept)});
            listed.insert(*kept);
        } else {
            m_tagList->removeRow(row);
        }
    }
    if (merged)
        runSearch();
}

// The filter.

void MainWindow::loadTags()
{
    guarded(module, "pop_me", [&] {
        m_tagPicker->setTags(m_archive.tags());
        // Taken at each load so that storeFilter can tell whether the set of tags has changed
        // since it last wrote the filter.
        m_pickableTags = pickableTags();
    });
}

// Ignores letter case, so a typed "bills" finds a listed "Bills"; -1 when the name is not listed.
int MainWindow::listedRow(const QString &name) const
{
    for (int row = 0; row < m_tagList->rowCount(); ++row) {
        if (m_tagList->item(row, NameColumn)->text().compare(name, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

// The id lies in the name column's item, where appendTagRow put it. The row must exist, as a
// missing item would be a null pointer.
TagId MainWindow::listedTag(int row) const
{
    return m_tagList->item(row, NameColumn)->data(Qt::UserRole).toInt();
}

void MainWindow::appendTagRow(const Tag &tag)
{
    const int row = m_tagList->rowCount();
    m_tagList->insertRow(row);
    fillTagRow(row, tag);
}

void MainWindow::fillTagRow(int row, const Tag &tag)
{
    auto *icon = new QTableWidgetItem(m_removeIcon, QString());
    icon->setFlags(Qt::ItemIsEnabled);
    icon->setToolTip(tr("Remove %1 from the filter").arg(tag.name));
    m_tagList->setItem(row, IconColumn, icon);
    auto *name = new QTableWidgetItem(tag.name);
    name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    name->setData(Qt::UserRole, tag.id);
    m_tagList->setItem(row, NameColumn, name);
}

void MainWindow::unshadeTagIcons()
{
    // An empty value removes the item's own background, and the list's normal colour shows again,
    // whatever the theme.
    for (int row = 0; row < m_tagList->rowCount(); ++row)
        m_tagList->item(row, IconColumn)->setData(Qt::BackgroundRole, QVariant());
}

void MainWindow::onAddTagRequested(TagPicker::Trigger trigger)
{
    // The key press gets a handler of its own around the click's, with its own label; the work is
    // the same both ways.
    if (trigger == TagPicker::Trigger::Key)
        handler(module, "cmbTags_KeyDown", [&] { onAddTagClicked(); });
    else
        onAddTagClicked();
}

void MainWindow::onAddTagClicked()
{
    handler(module, "cmdAdd_Click", [&] { addTypedTag(); });
}

void MainWindow::addTypedTag()
{
    const auto showListed = [this](int row) {
        m_tagList->setCurrentCell(row, NameColumn);
        m_tagList->scrollToItem(m_tagList->item(row, NameColumn));
        m_tagPicker->clearText();
        m_tagPicker->setFocus();
    };
    // Blanks around a tag are never meant; a text of blanks counts as empty.
    const QString typed = m_tagPicker->currentText().trimmed();
    if (typed.isEmpty()) {
        m_seams.messages.error(this, tr("Please enter or select a valid tag in the drop down list."));
        m_tagPicker->setFocus();
        return;
    }
    if (const int listed = listedRow(typed); listed >= 0) {
        showListed(listed);
        return;
    }
    const int picked = m_tagPicker->findText(typed, Qt::MatchFixedString);
    if (picked >= 0) {
        appendTagRow(Tag{m_tagPicker->itemData(picked, Qt::UserRole).toInt(), m_tagPicker->itemText(picked)});
    } else {
        const Outcome<Tag> tag = m_archive.findOrAddTag(typed);
        if (!tag) {
            m_seams.messages.error(this, tag.problem().message);
            m_tagPicker->setFocus();
            return;
        }
        loadTags();
        // Another program may have made the tag meanwhile, under a name that differs in case only.
        for (int row = 0; row < m_tagList->rowCount(); ++row) {
            if (listedTag(row) == tag->id) {
                showListed(row);
                return;
            }
        }
        appendTagRow(*tag);
    }
    m_tagList->setCurrentCell(0, NameColumn);
    m_tagPicker->clearText();
    m_tagPicker->setFocus();
    letPendingEventsRun();
    runSearch();
    unshadeTagIcons();
}

void MainWindow::onTagListClicked(int row, int column)
{
    handler(module, "fgL_Click", [&] {
        // The Delete key also comes this way and passes row -1 when no row is current. A click on
        // a tag's name only selects it; only the icon column removes.
        if (row < 0 || row >= m_tagList->rowCount() || column != IconColumn)
            return;
        m_tagList->removeRow(row);
        m_tagPicker->setFocus();
        letPendingEventsRun();
        runSearch();
    });
}

void MainWindow::onAddAllClicked()
{
    handler(module, "Label1_Click", [&] {
        if (m_addAll->text() == tr("Add All")) {
            // All tags first and one search after: a search per tag freezes the window on a large archive.
            QSet<TagId> listed;
            for (int row = 0; row < m_tagList->rowCount(); ++row)
                listed.insert(listedTag(row));
            for (int i = 0; i < m_tagPicker->count(); ++i) {
                const Tag tag{m_tagPicker->itemData(i, Qt::UserRole).toInt(), m_tagPicker->itemText(i)};
                if (tag.name.trimmed().isEmpty() || listed.contains(tag.id))
                    continue;
                appendTagRow(tag);
                listed.insert(tag.id);
            }
            if (m_tagList->rowCount() > 0)
                m_tagList->setCurrentCell(0, NameColumn);
            unshadeTagIcons();
            m_addAll->setText(tr("Delete All"));
        } else {
            m_tagList->setRowCount(0);
            m_addAll->setText(tr("Add All"));
        }
        m_tagPicker->clearText();
        m_tagPicker->setFocus();
        letPendingEventsRun();
        runSearch();
    });
}

void MainWindow::onAllDatesToggled()
{
    // The two dates keep their values while all dates are searched, so unticking the box returns
    // to the former range.
    handler(module, "chkDates_Click", [&] { runSearch(); });
}

void MainWindow::onFromDateChanged()
{
    handler(module, "dtFrom_Change", [&] { runSearch(); });
}

void MainWindow::onToDateChanged()
{
    handler(module, "dtTo_Change", [&] { runSearch(); });
}

void MainWindow::onWordsChanged()
{
    handler(module, "WordsField_Change", [&] { runSearch(); });
}

void MainWindow::onTagMatchChanged()
{
    handler(module, "TagMatch_Change", [&] { runSearch(); });
}

void MainWindow::onResultSelectionChanged()
{
    handler(module, "fgR_AfterRowColChange", [&] {
        m_editAction->setEnabled(resultSelection().count() <= 1);
        shadeTagsOfSelection();
        previewSelection();
    });
}

void MainWindow::runSearch()
{
    search(Words::Later, View::Anew);
}

void MainWindow::search(Words when, View view)
{
    const quint64 number = ++m_searches;
    searching([&] {
        const QString words = m_wordsField->words();
        m_resultsView->setColumnHidden(ResultsModel::TextColumn, words.isEmpty());
        // Words alone search every document; with neither tags nor words nothing is searched.
        if (m_tagList->rowCount() == 0 && words.isEmpty()) {
            m_results->setResult({});
            return;
        }
        QList<TagId> tags;
        tags.reserve(m_tagList->rowCount());
        for (int row = 0; row < m_tagList->rowCount(); ++row)
            tags << listedTag(row);
        std::optional<DateRange> dates;
        if (!m_allDates->isChecked())
            dates = DateRange{m_from->date(), m_to->date()};
        if (words.isEmpty() || when == Words::AtOnce) {
            m_results->setResult(m_archive.find(tags, dates, words, m_tagMatch->match()), words);
        } else {
            m_archive.findLater(tags, dates, words, m_tagMatch->match(),
                                [this, window = QPointer<MainWindow>(this), number, words, view](const auto &result) {
                if (window && number == m_searches)
                    searching([&] { showFoundByWords(result(), words, view); });
            });
        }
        storeFilter();
        unshadeTagIcons();
    });
}

void MainWindow::showFoundByWords(SearchResult result, const QString &words, View view)
{
    const std::optional<DocumentId> selected = selectedId();
    const int scrolled = m_resultsView->verticalScrollBar()->value();
    m_results->setResult(std::move(result), words);
    if (view == View::Anew)
        return;
    if (selected)
        selectResultOf(*selected);
    m_resultsView->verticalScrollBar()->setValue(scrolled);
}

void MainWindow::searching(const std::function<void()> &search)
{
    try {
        guarded(module, "fill_me", search);
    } catch (const Failure &) {
        // The report has been shown. A search that fails (a damaged page, a missing column) must
        // not end the program: it would fail again at every start, before the user could reach
        // Maintenance -> Data Location. The list stays empty and the window usable.
        m_results->setResult({});
    }
}

ResultSelection MainWindow::resultSelection() const
{
    return ResultSelection(m_resultsView->selectionModel()->selection());
}

std::optional<int> MainWindow::selectedRow() const
{
    return resultSelection().firstRow();
}

QList<Document> MainWindow::selectedDocuments()
{
    const ResultSelection selection = resultSelection();
    if (selection.count() == 1) {
        const std::optional<Document> only = selectedDocument();
        return only ? QList<Document>{*only} : QList<Document>();
    }
    QList<Document> documents;
    for (const int row : selection.rows()) {
        if (std::optional<Document> listed = m_results->document(row))
            documents << std::move(*listed);
    }
    return documents;
}

std::optional<DocumentId> MainWindow::selectedId() const
{
    const std::optional<int> row = selectedRow();
    if (!row)
        return std::nullopt;
    // The id comes from the list alone and is known even when the document was deleted since the
    // search. Callers that need its fields use selectedDocument, which checks.
    return m_results->idAt(*row);
}

// None either when no row is selected or when the document cannot be had; in the second case the
// message has already been shown, so callers simply stop.
std::optional<Document> MainWindow::selectedDocument()
{
    const std::optional<int> row = selectedRow();
    if (!row)
        return std::nullopt;
    if (std::optional<Document> listed = m_results->document(*row))
        return listed;
    // Deleted since the search: the archive names the problem.
    const Outcome<Document> stored = m_archive.storedDocument(m_results->idAt(*row));
    if (!stored) {
        m_seams.messages.error(this, stored.problem().message);
        return std::nullopt;
    }
    return *stored;
}

void MainWindow::shadeTagsOfSelection()
{
    guarded(module, "color_tags", [&] {
        if (m_tagList->rowCount() == 0)
            return;
        // The shading of the former selection goes first, so it also disappears when nothing is
        // selected now.
        unshadeTagIcons();
        const std::optional<DocumentId> selected = selectedId();
        if (!selected)
            return;
        // The list's own base colour tinted with the highlight: plain to see in light and dark themes.
        const QPalette colours = m_tagList->palette();
        const QColor shade = mixColours(colours.color(QPalette::Base), colours.color(QPalette::Highlight), 0.4);
        // Maps each listed tag to its row, so the list is walked once and not for every tag of the
        // document. Filled from the last row up, as insert replaces: were a tag listed twice, its
        // first row would be shaded.
        QHash<TagId, int> rowOfTag;
        for (int row = m_tagList->rowCount() - 1; row >= 0; --row)
            rowOfTag.insert(listedTag(row), row);
        for (const TagId tag : m_archive.tagsOf(*selected)) {
            const auto found = rowOfTag.constFind(tag);
            if (found != rowOfTag.cend())
                m_tagList->item(*found, IconColumn)->setBackground(shade);
        }
    });
}

void MainWindow::previewSelection()
{
    if (!m_previewAction->isChecked())
        return;
    const std::optional<int> row = selectedRow();
    if (!row) {
        m_preview->showNothing();
        return;
    }
    const std::optional<Document> document = m_results->document(*row);
    if (!document) {
        m_preview->showProblem(tr("This document is no longer in the archive."));
        return;
    }
    const Outcome<QString> path = m_archive.pdfPath(*document);
    if (!path) {
        m_preview->showProblem(path.problem().message);
        return;
    }
    m_preview->showPdf(*path);
}

void MainWindow::restoreFilter()
{
    guarded(module, "load_filter", [&] {
        const SavedFilter saved = m_settings.filter();
        m_storedFilter = saved;
        m_storedTags = m_pickableTags;
        {
            // Restoring is not a change of the filter: nothing is searched or stored on the way.
            const QSignalBlocker blockDates(m_allDates);
            const QSignalBlocker blockFrom(m_from);
            const QSignalBlocker blockTo(m_to);
            const QSignalBlocker blockMatch(m_tagMatch);
            const QDate today = clock::today();
            m_allDates->setChecked(saved.allDates);
            m_tagMatch->setMatch(saved.match);
            m_wordsField->restoreWords(saved.words);
            m_from->setDate(pickable(saved.from, m_from).value_or(today.addMonths(-6)));
            m_to->setDate(pickable(saved.to, m_to).value_or(today));
        }
        for (int i = 0; i < m_tagPicker->count(); ++i) {
            const TagId tag = m_tagPicker->itemData(i, Qt::UserRole).toInt();
            if (saved.tags.contains(tag))
                appendTagRow(Tag{tag, m_tagPicker->itemText(i)});
        }
        letPendingEventsRun();
        if (m_tagList->rowCount() > 0)
            m_tagList->setCurrentCell(0, NameColumn);
    });
}

QList<TagId> MainWindow::pickableTags() const
{
    // Keeps the picker's order, since storeFilter compares two such lists element by element.
    QList<TagId> tags;
    tags.reserve(m_tagPicker->count());
    for (int i = 0; i < m_tagPicker->count(); ++i)
        tags << m_tagPicker->itemData(i, Qt::UserRole).toInt();
    return tags;
}

void MainWindow::storeFilter()
{
    guarded(module, "save_filter", [&] {
        SavedFilter filter;
        filter.allDates = m_allDates->isChecked();
        filter.from = m_from->date();
        filter.to = m_to->date();
        filter.words = m_wordsField->words();
        filter.match = m_tagMatch->match();
        for (int row = 0; row < m_tagList->rowCount(); ++row)
            filter.tags.insert(listedTag(row));
        // Every search stores its filter; storing the same again would only rewrite each tag's
        // element. The picker's tags, kept since they were loaded, compare at once when unchanged.
        if (filter == m_storedFilter && m_pickableTags == m_storedTags)
            return;
        m_settings.setFilter(filter, m_pickableTags);
        m_storedFilter = filter;
        m_storedTags = m_pickableTags;
    });
}

// The document actions.

std::optional<QString> MainWindow::pdfOf(const Document &document)
{
    // Shows the problem itself, so callers that get none have nothing left to say. A path returned
    // here is not proof that the file is there, which locateDocument tests on its own.
    const Outcome<QString> path = m_archive.pdfPath(document);
    if (!path) {
        m_seams.messages.error(this, path.problem().message);
        return std::nullopt;
    }
    return *path;
}

void MainWindow::refreshAfterDialog()
{
    letPendingEventsRun();
    loadTags();
    // At once, words too: the filed or changed document is looked for among the results next.
    search(Words::AtOnce, View::Anew);
}

QList<FiledDocument> MainWindow::newDocument(const DocumentRequest &request)
{
    const QList<FiledDocument> filed = m_seams.windows.showDocument(this, request);
    // Must come before reportFiled, which looks for the new document among the results: without a
    // fresh search it would not be listed and would be reported as hidden by the filter.
    refreshAfterDialog();
    reportFiled(filed);
    return filed;
}

void MainWindow::onFilesDropped(const QList<QUrl> &items)
{
    handler(module, "Form_DragDrop", [&] { importItems(items); });
}

void MainWindow::importItems(const QList<QUrl> &items)
{
    guarded(module, "import_files", [&] {
        // None when the user cancelled or nothing was usable; ask has then shown whatever there
        // was to say.
        const std::optional<ImportPlan> plan = ImportPlan::ask(items, m_seams.messages, this);
        if (!plan)
            return;
        if (plan->eachItsOwn)
            importEach(plan->files);
        else
            newDocument(DocumentRequest{.edit = std::nullopt, .unfiledPdf = {}, .importFiles = plan->files});
    });
}

void MainWindow::importEach(const QStringList &files)
{
    QList<TagId> kept;
    for (qsizetype i = 0; i < files.size(); ++i) {
        // Read for each document: the dialog's arrow may change it on the way.
        const QList<TagId> tags = m_settings.retainTags() ? kept : QList<TagId>();
        const QList<FiledDocument> filed = newDocument(
            DocumentRequest{.edit = std::nullopt, .unfiledPdf = {}, .importFiles = {files.at(i)}, .tags = tags});
        if (!filed.isEmpty()) {
            kept = tagIdsOf(filed.last());
            continue;
        }
        const qsizetype next = files.size() - i - 1;
        if (next == 0)
            return;
        const QString question
            = tr("\"%1\" was not filed. Skip this file and go on with the next %Ln?", nullptr, int(next))
                  .arg(QFileInfo(files.at(i)).fileName());
        if (!m_seams.messages.ask(this, QLatin1String(productName), question))
            return;
    }
}

// A filed document carries names only, while a request needs ids. Names are matched with their
// case folded, and one that no longer exists is left out without a message.
QList<TagId> MainWindow::tagIdsOf(const FiledDocument &filed)
{
    QHash<QString, TagId> byName;
    for (const Tag &tag : m_archive.tags())
        byName.insert(tag.name.toCaseFolded(), tag.id);
    QList<TagId> ids;
    for (const QString &name : filed.tags) {
        if (const auto found = byName.constFind(name.toCaseFolded()); found != byName.cend())
            ids << *found;
    }
    return ids;
}

void MainWindow::editDocument()
{
    guarded(module, "edit_scan", [&] {
        const std::optional<DocumentId> selected = selectedId();
        if (!selected || resultSelection().count() > 1)
            return;
        const QList<FiledDocument> filed =
            m_seams.windows.showDocument(this, DocumentRequest{.edit = *selected, .unfiledPdf = {}});
        if (!filed.isEmpty())
            m_bulkActions->forgetLastChange();
        refreshAfterDialog();
        reportFiled(filed);
    });
}

void MainWindow::openDocument()
{
    guarded(module, "open_scan", [&] {
        // Taken before asking: a search may run again while the question is open.
        const QList<Document> documents = selectedDocuments();
        const int count = int(documents.size());
        if (count > openedWithoutAsking
            && !m_seams.messages.ask(this, QLatin1String(productName), tr("Open %n documents?", nullptr, count)))
            return;
        for (const Document &selected : documents) {
            const std::optional<QString> path = pdfOf(selected);
            if (!path)
                continue;
            // A desktop that cannot open one opens none: said once.
            if (!m_seams.desktop.openFile(*path)) {
                sayCannotOpenPdf(m_seams.messages, this, *path);
                return;
            }
        }
    });
}

void MainWindow::locateDocument()
{
    guarded(module, "locate_scan", [&] {
        const QList<Document> documents = selectedDocuments();
        if (documents.size() > openedWithoutAsking
            && !m_seams.messages.ask(this, QLatin1String(productName),
                                     tr("Show %n documents in the file manager?", nullptr, int(documents.size()))))
            return;
        QStringList found;
        QStringList missing;
        for (const Document &selected : documents) {
            if (const std::optional<QString> path = pdfOf(selected))
                (QFileInfo(*path).isFile() ? found : missing) << *path;
        }
        if (!missing.isEmpty()) {
            QStringList lines;
            for (const QString &path : std::as_const(missing))
                lines << tr("Cannot find file: %1").arg(QDir::toNativeSeparators(path));
            m_seams.messages.error(this, shortList(lines).join(QStringLiteral("\r\n")));
        }
        if (found.isEmpty())
            return;
        bool shown = false;
        {
            // The pointer is busy while the file manager answers, not while the person reads a message.
            const BusyPointer busy;
            shown = m_seams.desktop.showInFileManager(found);
        }
        if (!shown)
            sayCannotShowFiles(m_seams.messages, this, found);
    });
}

void MainWindow::deleteDocument()
{
    guarded(module, "delete_scan", [&] {
        const ResultSelection selection = resultSelection();
        if (selection.count() == 0)
            return;
        // One document is named, and must still be there; several are counted.
        std::optional<Document> only;
        if (selection.count() == 1) {
            only = selectedDocument();
            if (!only)
                return;
        }
        // The ids are taken before asking: a search may run again while the question is open.
        const QList<DocumentId> ids = only ? QList<DocumentId>{only->id} : selection.ids(*m_results);
        const std::optional<PdfFate> fate = askHowToDelete(m_seams.messages, this, selection.count(), only);
        if (!fate)
            return;
        const Outcome<DeletedDocuments> deleted = m_archive.deleteDocuments(ids, *fate);
        if (!deleted) {
            m_seams.messages.error(this, deleted.problem().message);
            return;
        }
        m_bulkActions->forgetLastChange();
        sayKeptPdfs(m_seams.messages, this, *deleted);
        letPendingEventsRun();
        search(Words::AtOnce, View::Anew);
    });
}

// What was filed, in the status bar.

void MainWindow::buildStatusBar()
{
    m_statusText = new ElidedLabel(statusBar());
    m_statusText->setObjectName(QStringLiteral("statusText"));
    m_showFiledButton = new QPushButton(tr("Sho&w it"), statusBar());
    m_showFiledButton->setObjectName(QStringLiteral("showFiledButton"));
    m_showFiledButton->setToolTip(tr("Change the filter to show the document"));
    m_showFiledButton->hide();
    statusBar()->addWidget(m_statusText, 1);
    statusBar()->addWidget(m_showFiledButton);
    m_textReading = new TextReadingStatus(m_archive, statusBar());
    m_textReading->setObjectName(QStringLiteral("textReadingStatus"));
    // A document read just now appears among the results of the words it holds.
    auto *arrivals = new TextArrivals(this);
    connect(m_textReading, &TextReadingStatus::textRead, arrivals, &TextArrivals::textRead);
    connect(arrivals, &TextArrivals::refreshDue, this, [this] {
        if (!m_wordsField->words().isEmpty())
            search(Words::Later, View::Kept);
    });
    statusBar()->addPermanentWidget(m_textReading);
    statusBar()->addPermanentWidget(new ServerStatus(m_archive, statusBar()));
    connect(m_showFiledButton, &QPushButton::clicked, this, &MainWindow::onShowFiledClicked);
    m_backupStatus = new QLabel(statusBar());
    m_backupStatus->setObjectName(QStringLiteral("backupStatus"));
    m_backUpNowButton = new QPushButton(tr("Back up now"), statusBar());
    m_backUpNowButton->setObjectName(QStringLiteral("backUpNowButton"));
    // Outside the window's tab cycle; from the keyboard, Maintenance -> Back up... does the same.
    m_backUpNowButton->setFocusPolicy(Qt::NoFocus);
    statusBar()->addPermanentWidget(m_backupStatus);
    statusBar()->addPermanentWidget(m_backUpNowButton);
    connect(m_backUpNowButton, &QPushButton::clicked, this, &MainWindow::onBackUpNowClicked);
    showBackupReminder();
}

// A reminder, never a nag: it says when the last backup was made, and only offers one after a
// month without; nothing runs unless the user asks.
void MainWindow::showBackupReminder()
{
    constexpr qint64 daysBeforeOffer = 30;
    const std::optional<QDate> last = m_settings.lastBackup();
    m_backupStatus->setText(last ? tr("Last backup: %1").arg(shownDate(*last)) : tr("No backup yet"));
    m_backupStatus->setToolTip(last ? QDir::toNativeSeparators(m_settings.backupTarget()) : QString());
    m_backUpNowButton->setToolTip(
        m_settings.backupTarget().isEmpty()
            ? tr("Back up the archive into a folder you choose")
            : tr("Back up the archive into %1").arg(QDir::toNativeSeparators(m_settings.backupTarget())));
    m_backUpNowButton->setVisible(!last || last->daysTo(clock::today()) > daysBeforeOffer);
}

void MainWindow::reportFiled(const QList<FiledDocument> &filed)
{
    if (filed.isEmpty())
        return;
    const FiledDocument &last = filed.last();
    if (selectResultOf(last.id)) {
        m_unshownFiled.reset();
        m_statusText->setFullText(filedText(filed));
        m_showFiledButton->hide();
        return;
    }
    m_unshownFiled = last;
    m_statusText->setFullText(tr("%1. The filter does not show it.").arg(filedText(filed)));
    m_showFiledButton->show();
}

bool MainWindow::selectResultOf(DocumentId id)
{
    const std::optional<int> row = m_results->rowOf(id);
    if (!row)
        return false;
    // Selecting the row also sets off onResultSelectionChanged, which shades the tags and loads
    // the preview.
    m_resultsView->selectRow(*row);
    m_resultsView->scrollTo(m_results->index(*row, ResultsModel::DescriptionColumn));
    return true;
}

void MainWindow::onShowFiledClicked()
{
    handler(module, "ShowFiled_Click", [&] {
        if (!m_unshownFiled)
            return;
        const FiledDocument filed = *std::exchange(m_unshownFiled, std::nullopt);
        m_showFiledButton->hide();
        const std::optional<Document> document = m_archive.document(filed.id);
        if (!document) {
            m_statusText->setFullText(tr("\"%1\" is no longer in the archive.").arg(filed.description));
            return;
        }
        widenFilterFor(*document, filed.tags);
        if (selectResultOf(document->id))
            m_resultsView->setFocus();
    });
}

void MainWindow::widenFilterFor(const Document &document, const QStringList &tagNames)
{
    // Adding one of its tags shows the document only when any of the tags finds it.
    {
        const QSignalBlocker blockMatch(m_tagMatch);
        m_tagMatch->setMatch(TagMatch::Any);
    }
    const QList<TagId> carried = m_archive.tagsOf(document.id);
    bool shownByTag = false;
    for (int row = 0; row < m_tagList->rowCount() && !shownByTag; ++row)
        shownByTag = carried.contains(listedTag(row));
    if (!shownByTag) {
        // The first of its tags as the dialog listed them; any it still carries when those changed since.
        std::optional<Tag> added;
        for (const QString &name : tagNames) {
            const int entry = m_tagPicker->findText(name, Qt::MatchFixedString);
            if (entry >= 0 && carried.contains(m_tagPicker->itemData(entry, Qt::UserRole).toInt())) {
                added = Tag{m_tagPicker->itemData(entry, Qt::UserRole).toInt(), m_tagPicker->itemText(entry)};
                break;
            }
        }
        for (int i = 0; i < m_tagPicker->count() && !added; ++i) {
            if (carried.contains(m_tagPicker->itemData(i, Qt::UserRole).toInt()))
                added = Tag{m_tagPicker->itemData(i, Qt::UserRole).toInt(), m_tagPicker->itemText(i)};
        }
        if (added)
            appendTagRow(*added);
    }
    if (!m_allDates->isChecked()) {
        // One search for the whole change, as after any other change of the filter.
        const QSignalBlocker blockDates(m_allDates);
        const QSignalBlocker blockFrom(m_from);
        const QSignalBlocker blockTo(m_to);
        if (const std::optional<QDate> date = pickable(document.date, m_from)) {
            if (*date < m_from->date())
                m_from->setDate(*date);
            if (*date > m_to->date())
                m_to->setDate(*date);
        } else {
            m_allDates->setChecked(true);
        }
    }
    letPendingEventsRun();
    search(Words::AtOnce, View::Anew);
}

void MainWindow::onResultActivated()
{
    handler(module, "fgR_DblClick", [&] {
        // Enter also arrives when no row is selected; there is nothing to act on then.
        if (!selectedId())
            return;
        switch (m_settings.doubleClickAction().value_or(DoubleClickAction::Edit)) {
        case DoubleClickAction::Edit:
            editDocument();
            break;
        case DoubleClickAction::Open:
            openDocument();
            break;
        case DoubleClickAction::Locate:
            locateDocument();
            break;
        }
    });
}

// The check of the archive.

void MainWindow::startArchiveCheck()
{
    if (m_check->isRunning())
        return;
    // Neither the check nor the removal of abandoned files needs a window: both run on a worker,
    // and the window goes on while they do.
    Archive *archive = &m_archive;
    const QString dataFolder = m_archive.dataFolder();
    m_checkStop = std::make_shared<std::atomic<bool>>(false);
    m_check->setFuture(QtConcurrent::run([archive, dataFolder, stop = m_checkStop] {
        return checkArchive(*archive, dataFolder, stop.get());
    }));
}

void MainWindow::stopArchiveCheck()
{
    // The worker uses the archive, which may go once the window has: it is stopped, then waited for.
    *m_checkStop = true;
    m_check->waitForFinished();
}

void MainWindow::onArchiveChecked()
{
    // Findings that arrive after the window closed are for nobody.
    if (isVisible()) {
        const ArchiveCheckRun run = m_check->result();
        // A check that fails is reported and ends nothing: it runs at every start.
        try {
            guarded(module, "CheckArchive", [&] {
                if (run.failure)
                    std::rethrow_exception(run.failure);
                if (!run.found.missingPdfs.isEmpty())
                    listMissingPdfs(run.found.missingPdfs);
                if (!run.found.unfiledPdfs.isEmpty())
                    offerUnfiledPdfs(run.found.unfiledPdfs);
            });
        } catch (const Failure &) {
        }
    }
    emit archiveCheckFinished();
}

void MainWindow::listMissingPdfs(const QList<Document> &documents)
{
    QString text = tr("The PDF files of these documents are missing:");
    for (const Document &document : documents)
        text += QStringLiteral("\r\n") + missingPdfLine(document);
    m_seams.messages.show(this, Messages::Icon::Information, QLatin1String(productName), text, Messages::Buttons::Ok);
}

void MainWindow::offerUnfiledPdfs(const QStringList &pdfs)
{
    const QString question
        = tr("%1 found %n PDF file(s) in the archive that no document names. Do you want to file them now?", nullptr,
             int(pdfs.size()))
              .arg(QLatin1String(productName));
    if (!m_seams.messages.ask(this, QLatin1String(productName), question))
        return;
    QList<FiledDocument> filed;
    for (const QString &pdf : pdfs)
        filed << m_seams.windows.showDocument(this, DocumentRequest{.edit = std::nullopt, .unfiledPdf = pdf});
    refreshAfterDialog();
    reportFiled(filed);
}

} // namespace filora
