/*
 * Runs the main window: tags and dates on the left form a filter, and the documents that match it
 * are listed on the right. A change of the filter by the user ends in fill_me, which reads the
 * filter back from the widgets, searches, fills the results and stores the filter in the
 * preferences. The tag table is thus the filter's only state, with each tag's link in a hidden
 * column. The toolbar and the popup menus reach the other windows through program(), where
 * scan_to_edit carries the document meant. At the start the picker must be filled before the
 * filter is restored, and the filter before the first search.
 */
#include "ui/main/frmMain.h"

#include "core/Clock.h"
#include "core/DateNumber.h"
#include "core/Failure.h"
#include "core/Guard.h"
#include "store/Recordset.h"
#include "store/Search.h"
#include "store/Utilities.h"
#include "ui/common/Desktop.h"
#include "ui/common/DialogLook.h"
#include "ui/common/Messages.h"
#include "ui/common/PopupMenu.h"
#include "ui/common/Program.h"
#include "ui/common/StoredFiles.h"
#include "ui/common/Twips.h"
#include "ui/common/Windows.h"
#include "ui/main/LinkLabel.h"
#include "ui/main/ResultsModel.h"
#include "ui/main/TitledFrame.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace filora {

namespace {

constexpr auto module = "frmMain";

// Places on the window, in twips.
constexpr double toolbarHeight = 420;
// Measured from the top of the toolbar: placeOnWindow takes its 420 off, so the frames start 15
// twips down the central widget.
constexpr double frameTop = 435;
// These two are measured inside their frames. Form_Resize subtracts them again, so the tables'
// tops and heights stay in step.
constexpr double fgLTop = 2250;
constexpr double fgRTop = 225;
constexpr double tagRowHeight = 300;
constexpr double iconColumnWidth = 300;

// Columns of fgL. LinkColumn is hidden and holds the tag's link as text; searching, saving and
// shading all go by it and not by the name.
enum TagColumn { IconColumn, NameColumn, LinkColumn };

// Marks, behind the remove icon, the tags that the selected document carries.
const QColor shadedIcon(240, 240, 250);

// The preference behind a double click: Edit, Open or Locate, where empty counts as Edit.
const QString doubleClickKey = QStringLiteral("DoubleClick");

// Places a child of a frame; the frames themselves sit below the toolbar.
void placeOnWindow(QWidget *widget, double left, double top, double width, double height)
{
    twips::place(widget, left, top - toolbarHeight, width, height);
}

// Places a control that shows a text; it grows to its text when the desktop's font is larger
// than the one the places were measured with, so that no caption is cut off.
void placeText(QWidget *widget, double left, double top, double width, double height, const QString &widest = {})
{
    twips::place(widget, left, top, width, height);
    QSize needed = widget->sizeHint();
    // For a caption that changes later, the room is taken for its widest text from the start.
    if (!widest.isEmpty())
        needed.setWidth(std::max(needed.width(), widget->fontMetrics().horizontalAdvance(widest) + 4));
    // Only ever grows: a text that needs less keeps the measured place.
    widget->resize(widget->size().expandedTo(needed));
}

// A very small window makes the differences in Form_Resize negative; they become 0 here.
int pixels(double value)
{
    return twips::toPixels(std::max(0.0, value));
}

// Repaints after a change of the lists, without taking user input in the middle of a handler.
void letPendingEventsRun()
{
    // Timers and posted events do run in here, so callers finish their changes to the lists before
    // calling it.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// A stored date number, or none when it is missing, below 10 or out of the pickers' range.
std::optional<QDate> storedDate(const QString &text, const QDateEdit *picker)
{
    const double number = leadingNumber(text);
    // Tested before the cast below, which has no defined result for a number too large for qint64.
    if (number < 10 || number > static_cast<double>(dateNumber(picker->maximumDate())))
        return std::nullopt;
    // A fraction of a day is dropped: 45000.75 gives the same date as 45000.
    const QDate date = dateFromNumber(static_cast<qint64>(std::floor(number)));
    if (!date.isValid() || date < picker->minimumDate())
        return std::nullopt;
    return date;
}

// Shows the wait pointer for as long as the object lives, early returns and exceptions included.
// Qt stacks override pointers, so each set needs exactly one restore; a copy would restore twice,
// hence no copying.
class BusyPointer
{
public:
    BusyPointer() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QGuiApplication::restoreOverrideCursor(); }
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;
};

} // namespace

// Builds all widgets first and loads the data last, since Form_Load fills the tables, the picker
// and the date fields.
frmMain::frmMain(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(program().product_name);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(224, 224, 224));
    setPalette(grey);
    setAutoFillBackground(true);
    // The toolbar is the program's only way to its commands: it must not be hidden.
    setContextMenuPolicy(Qt::NoContextMenu);
    // The window is still hidden, so Qt sends the resize event only before showing it. Form_Resize
    // needs both frames and both tables, which do not exist yet at this point.
    resize(twips::toPixels(10455), twips::toPixels(7110));

    // Needed before Form_Load, whose restored tags put this icon in their rows.
    m_removeIcon = QIcon(removePixmap());
    buildToolbar();
    auto *central = new QWidget(this);
    setCentralWidget(central);
    buildFilter(central);
    buildResults(central);

    Dmnu = new PopupMenu(this);
    Dmnu->setObjectName(QStringLiteral("Dmnu"));
    connect(Dmnu, &PopupMenu::itemClicked, this, &frmMain::Dmnu_ItemClick);

    setTabOrder(chkDates, dtFrom);
    setTabOrder(dtFrom, dtTo);
    setTabOrder(dtTo, Label1);
    setTabOrder(Label1, cmbTags);
    setTabOrder(cmbTags, cmdAdd);
    setTabOrder(cmdAdd, fgL);
    setTabOrder(fgL, fgR);
    cmbTags->setFocus();

    Form_Load();
}

// Makes one action per row of the table below. The name is the caption, the object name and the
// key that TB1_ButtonClick compares, so a change here needs the same change there.
void frmMain::buildToolbar()
{
    struct Button
    {
        const char *name;
        const char *themeIcon;
        QStyle::StandardPixmap fallback;
        const char *tooltip;
        bool iconOnly;
        QKeySequence shortcut;
        bool separatorAfter;
    };
    const Button buttons[] = {
        {"New", "document-new", QStyle::SP_FileIcon, "New Scan", false, QKeySequence(Qt::ALT | Qt::Key_N), false},
        {"Edit", "document-properties", QStyle::SP_FileDialogDetailedView, "Edit Scan", false,
         QKeySequence(Qt::ALT | Qt::Key_E), false},
        {"Delete", "edit-delete", QStyle::SP_TrashIcon, "Delete Scan", false, QKeySequence(Qt::ALT | Qt::Key_D), true},
        {"Locate File", "system-file-manager", QStyle::SP_DirOpenIcon, nullptr, false,
         QKeySequence(Qt::ALT | Qt::Key_L), false},
        {"Open File", "document-open", QStyle::SP_DialogOpenButton, "Open in it's associated windows application",
         false, QKeySequence(Qt::ALT | Qt::Key_O), true},
        {"Maintenance", "preferences-system", QStyle::SP_FileDialogContentsView, nullptr, false,
         QKeySequence(Qt::ALT | Qt::Key_M), true},
        {"Help", "help-browser", QStyle::SP_DialogHelpButton, nullptr, true, QKeySequence::HelpContents, false},
        {"Exit", "application-exit", QStyle::SP_DialogCloseButton, nullptr, true, QKeySequence(Qt::ALT | Qt::Key_X),
         false},
    };

    TB1 = new QToolBar(this);
    TB1->setObjectName(QStringLiteral("TB1"));
    TB1->setMovable(false);
    TB1->setFloatable(false);
    // The same height that placeOnWindow subtracts; the two must change together.
    TB1->setFixedHeight(twips::toPixels(toolbarHeight));
    TB1->setIconSize(QSize(16, 16));
    TB1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    addToolBar(Qt::TopToolBarArea, TB1);

    for (const Button &button : buttons) {
        const QString name = QLatin1String(button.name);
        // The style's own icon steps in where the desktop's theme lacks the named one.
        QAction *action = TB1->addAction(
            QIcon::fromTheme(QLatin1String(button.themeIcon), style()->standardIcon(button.fallback)), name);
        action->setObjectName(name);
        if (button.tooltip)
            action->setToolTip(QLatin1String(button.tooltip));
        action->setShortcut(button.shortcut);
        // The name is captured by value, as it ends with this turn of the loop.
        connect(action, &QAction::triggered, this, [this, name] { TB1_ButtonClick(name); });
        if (button.iconOnly) {
            // The toolbar creates the button while adding the action, so it can be looked up only
            // afterwards.
            if (auto *tool = qobject_cast<QToolButton *>(TB1->widgetForAction(action)))
                tool->setToolButtonStyle(Qt::ToolButtonIconOnly);
        }
        if (button.separatorAfter)
            TB1->addSeparator();
    }
}

void frmMain::buildFilter(QWidget *central)
{
    frL = new TitledFrame(QStringLiteral("Filter"), central);
    frL->setObjectName(QStringLiteral("frL"));
    placeOnWindow(frL, 60, frameTop, 3285, 4965);

    chkDates = new QCheckBox(QStringLiteral("&All Dates"), frL);
    chkDates->setObjectName(QStringLiteral("chkDates"));
    placeText(chkDates, 330, 360, 990, 240);
    connect(chkDates, &QCheckBox::toggled, this, &frmMain::chkDates_Click);

    lblFrom = new QLabel(QStringLiteral("&From:"), frL);
    lblFrom->setObjectName(QStringLiteral("lblFrom"));
    placeText(lblFrom, 300, 720, 1380, 270);

    // A first value only: load_filter replaces it with the stored dates or the last six months.
    const QDate today = clock::today();
    dtFrom = new QDateEdit(today, frL);
    dtFrom->setObjectName(QStringLiteral("dtFrom"));
    twips::place(dtFrom, 1095, 720, 1440, 315);
    lblFrom->setBuddy(dtFrom);

    OsenXPLabel2 = new QLabel(QStringLiteral("&To:"), frL);
    OsenXPLabel2->setObjectName(QStringLiteral("OsenXPLabel2"));
    placeText(OsenXPLabel2, 300, 1125, 870, 255);

    dtTo = new QDateEdit(today, frL);
    dtTo->setObjectName(QStringLiteral("dtTo"));
    twips::place(dtTo, 1095, 1125, 1440, 315);
    OsenXPLabel2->setBuddy(dtTo);
    // Raised, since a label can reach under its picker: lblFrom ends at 300 + 1380 = 1680 twips,
    // while dtFrom starts at 1095.
    for (QDateEdit *picker : {dtFrom, dtTo}) {
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
        picker->raise();
    }
    // Connected after the pickers have their first dates, so building the window starts no search.
    connect(dtFrom, &QDateEdit::dateChanged, this, &frmMain::dtFrom_Change);
    connect(dtTo, &QDateEdit::dateChanged, this, &frmMain::dtTo_Change);

    OsenXPLabel3 = new QLabel(QStringLiteral("Ta&gs:"), frL);
    OsenXPLabel3->setObjectName(QStringLiteral("OsenXPLabel3"));
    placeText(OsenXPLabel3, 180, 1635, 495, 255);

    Label1 = new LinkLabel(QStringLiteral("Add All"), frL);
    Label1->setObjectName(QStringLiteral("Label1"));
    // Label1_Click switches the caption between Add All and Delete All, and the wider of them must
    // fit.
    placeText(Label1, 690, 1665, 690, 195, QStringLiteral("Delete All"));
    connect(Label1, &LinkLabel::clicked, this, &frmMain::Label1_Click);

    // The picker's tags: the description as the text, the link under Qt::UserRole.
    m_tagItems = new QStandardItemModel(0, 1, this);
    cmbTags = new QComboBox(frL);
    cmbTags->setObjectName(QStringLiteral("cmbTags"));
    cmbTags->setEditable(true);
    // A typed tag is added by Enter, never inserted into the list by the combo box itself.
    cmbTags->setInsertPolicy(QComboBox::NoInsert);
    cmbTags->setModel(m_tagItems);
    cmbTags->lineEdit()->setPlaceholderText(QStringLiteral("Enter or Select"));
    cmbTags->lineEdit()->installEventFilter(this);
    twips::place(cmbTags, 225, 1905, 2460, 315);
    OsenXPLabel3->setBuddy(cmbTags);

    cmdAdd = new QToolButton(frL);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    cmdAdd->setIcon(addIcon());
    cmdAdd->setToolTip(QStringLiteral("Add the tag to the filter"));
    cmdAdd->setAccessibleName(QStringLiteral("Add tag"));
    twips::place(cmdAdd, 2700, 1905, 330, 300);
    connect(cmdAdd, &QToolButton::clicked, this, &frmMain::cmdAdd_Click);

    fgL = new QTableWidget(0, 3, frL);
    fgL->setObjectName(QStringLiteral("fgL"));
    fgL->setAccessibleName(QStringLiteral("Tags of the search"));
    fgL->horizontalHeader()->hide();
    fgL->verticalHeader()->hide();
    fgL->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    fgL->verticalHeader()->setDefaultSectionSize(twips::toPixels(tagRowHeight));
    fgL->setColumnWidth(IconColumn, twips::toPixels(iconColumnWidth));
    fgL->setColumnWidth(NameColumn, twips::toPixels(960));
    fgL->horizontalHeader()->setStretchLastSection(true);
    fgL->setColumnHidden(LinkColumn, true);
    fgL->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fgL->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the table for the next control in the window's order instead of walking through
    // its cells.
    fgL->setTabKeyNavigation(false);
    fgL->setIconSize(QSize(16, 16));
    fgL->installEventFilter(this);
    twips::place(fgL, 225, fgLTop, 2790, 870);
    connect(fgL, &QTableWidget::cellClicked, this, &frmMain::fgL_Click);
}

void frmMain::buildResults(QWidget *central)
{
    frR = new TitledFrame(QStringLiteral("Results"), central);
    frR->setObjectName(QStringLiteral("frR"));
    placeOnWindow(frR, 3420, frameTop, 6525, 4965);

    m_results = new ResultsModel(this);
    fgR = new QTableView(frR);
    fgR->setObjectName(QStringLiteral("fgR"));
    fgR->setAccessibleName(QStringLiteral("Documents found"));
    // Setting a model gives the view a new selection model, so the connection to selectionChanged
    // below has to come after this.
    fgR->setModel(m_results);
    fgR->setSelectionBehavior(QAbstractItemView::SelectRows);
    fgR->setSelectionMode(QAbstractItemView::SingleSelection);
    fgR->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fgR->setTabKeyNavigation(false);
    fgR->setWordWrap(false);
    fgR->verticalHeader()->hide();
    // Uniform rows: the view never measures a hundred thousand of them.
    fgR->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    fgR->verticalHeader()->setDefaultSectionSize(fgR->fontMetrics().height() + 6);
    fgR->horizontalHeader()->setHighlightSections(false);
    fgR->setColumnWidth(ResultsModel::DateColumn, twips::toPixels(1380));
    fgR->setColumnWidth(ResultsModel::DescriptionColumn, twips::toPixels(6000));
    fgR->setColumnWidth(ResultsModel::FileNameColumn, twips::toPixels(960));
    fgR->setColumnHidden(ResultsModel::LocationColumn, true);
    fgR->setColumnHidden(ResultsModel::IdColumn, true);
    fgR->installEventFilter(this);
    twips::place(fgR, 90, fgRTop, 6180, 1680);
    connect(fgR->selectionModel(), &QItemSelectionModel::selectionChanged, this, &frmMain::fgR_AfterRowColChange);
    // The index only shows that a row was hit; fgR_DblClick works on the selected row, as it does
    // for Enter.
    connect(fgR, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            fgR_DblClick();
    });
}

// Starts from empty lists, makes sure the folders for scans exist, then fills the picker, restores
// the filter and searches. The order counts: load_filter picks its tags from the picker's items,
// and fill_me searches for the tags that load_filter has listed.
void frmMain::Form_Load()
{
    handler(module, "Form_Load", [&] {
        setWindowState(windowState() | Qt::WindowMaximized);
        fgL->setRowCount(0);
        m_results->setRows({});
        const QString dataFolder = program().data_folder;
        // Checked before a path is built, since a QDir of an empty path means the current folder.
        if (dataFolder.isEmpty())
            fail(76, QStringLiteral("Path not found"), QLatin1String(module));
        const QString scanned = QDir(dataFolder).filePath(QStringLiteral("scanned_files"));
        ensureFolder(scanned);
        // One folder per month: in March 2024 it is 0324.
        ensureFolder(QDir(scanned).filePath(clock::today().toString(QStringLiteral("MMyy"))));
        pop_me();
        load_filter();
        fill_me();
    });
}

void frmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

// Stretches both frames and their tables to the window, in twips; only frL keeps its width. A
// window of 10455 by 7110 with frL at 3285 gives frR a width of 10455 - 3285 - 330 = 6840 and fgR
// 6840 - 200 = 6640, while fgL becomes 7110 - (2250 + 435) - 800 = 3625 high.
void frmMain::Form_Resize()
{
    handler(module, "Form_Resize", [&] {
        // A minimized window has no useful size, and the layout from before is kept for its
        // return.
        if (isMinimized())
            return;
        const double height = twips::fromPixels(frameGeometry().height());
        const double width = twips::fromPixels(frameGeometry().width());
        const double frLWidth = twips::fromPixels(frL->width());
        const double frLHeight = std::max(0.0, height - 1050);
        const double frRWidth = std::max(0.0, width - frLWidth - 330);
        frL->resize(frL->width(), pixels(frLHeight));
        frR->setGeometry(frR->x(), frL->y(), pixels(frRWidth), frL->height());
        fgL->resize(pixels(frLWidth - 370), pixels(height - (fgLTop + frameTop) - 800));
        fgR->resize(pixels(frRWidth - 200), pixels(height - fgRTop - frameTop - 800));
    });
}

// The toolbar's Exit and the menu's Data Location come through here too, as both call close().
void frmMain::closeEvent(QCloseEvent *event)
{
    Form_QueryUnload();
    event->accept();
}

void frmMain::Form_QueryUnload()
{
    handler(module, "Form_QueryUnload", [&] { save_localXML(); });
}

// Gives Enter and Delete their meaning in the watched controls. Returning true ends the key's way,
// so the control does not act on it as well; other keys go on as usual.
bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == cmbTags->lineEdit()) {
        // Sees each key, but only Enter is kept from the line edit, so typing works as before.
        cmbTags_KeyDown(key);
        return enter;
    }
    if (watched == fgR && enter) {
        fgR_DblClick();
        return true;
    }
    if (watched == fgL && key == Qt::Key_Delete) {
        // Delete acts like a click on the row's remove icon. With no current row the number is -1,
        // which fgL_Click ignores.
        fgL_Click(fgL->currentRow(), IconColumn);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::TB1_ButtonClick(const QString &name)
{
    handler(module, "TB1_ButtonClick", [&] {
        if (name == QLatin1String("New"))
            newScan();
        else if (name == QLatin1String("Edit"))
            edit_scan();
        else if (name == QLatin1String("Delete"))
            delete_scan();
        else if (name == QLatin1String("Locate File"))
            locate_scan();
        else if (name == QLatin1String("Open File"))
            open_scan();
        else if (name == QLatin1String("Maintenance"))
            mnu_maintenance();
        else if (name == QLatin1String("Help"))
            mnu_Help();
        else if (name == QLatin1String("Exit"))
            close();
    });
}

void frmMain::newScan()
{
    // Where edit_scan puts a document's link, -1 stands for a new one; both use the same window.
    program().scan_to_edit = -1;
    program().windows->showScanNew(this);
    letPendingEventsRun();
    // Tags may have been added in that window, and fill_me saves the filter by the picker's items,
    // so the picker is read first.
    pop_me();
    fill_me();
}

// Fills the shared popup menu anew at each call and ticks the current double click action. The
// entries' keys, not their places, tell Dmnu_ItemClick what was chosen.
void frmMain::mnu_maintenance()
{
    guarded(module, "mnu_maintenance", [&] {
        const QString doubleClick = program().prefs.root().findOrAddChild(doubleClickKey).text();
        const QString grey = QStringLiteral("Grey");
        program().menu_capacity = 20;
        p_popMenu(*Dmnu);
        add_pop_menu(*Dmnu, 0, 1, QStringLiteral("When double clicking on a file..."), QStringLiteral("mnuAddFile"),
                     false, grey);
        add_pop_menu(*Dmnu, 0, 1, QStringLiteral(" -> Edit Scan"), QStringLiteral("mnuDoubleClickEdit"), true, grey);
        add_pop_menu(*Dmnu, 0, 1, QStringLiteral(" -> Open PDF"), QStringLiteral("mnuDoubleClickOpen"), true, grey);
        add_pop_menu(*Dmnu, 0, 1, QStringLiteral(" -> Locate PDF"), QStringLiteral("mnuDoubleClickLocate"), true,
                     grey);
        add_pop_menu(*Dmnu, 1, 1, QString(), QString(), true, QString());
        add_pop_menu(*Dmnu, 0, 1, QStringLiteral("Tag Maintenance"), QStringLiteral("mnuTags"), true, grey);
        add_pop_menu(*Dmnu, 1, 1, QString(), QString(), true, QString());
        add_pop_menu(*Dmnu, 0, 1, QStringLiteral("Data Location"), QStringLiteral("mnuData"), true, grey);
        // Places count from 1 and the heading is the first, so Edit, Open and Locate are 2, 3 and
        // 4; an entry added above them shifts these numbers. With no preference stored Edit is
        // ticked, as fgR_DblClick treats it.
        Dmnu->setItemChecked(2, doubleClick.isEmpty() || doubleClick == QLatin1String("Edit"));
        Dmnu->setItemChecked(3, doubleClick == QLatin1String("Open"));
        Dmnu->setItemChecked(4, doubleClick == QLatin1String("Locate"));
        Dmnu->showAtPointer();
    });
}

void frmMain::mnu_Help()
{
    guarded(module, "mnu_Help", [&] {
        const QString grey = QStringLiteral("Grey");
        program().menu_capacity = 10;
        // The same menu object as for maintenance, so its earlier entries are replaced before it
        // is shown.
        p_popMenu(*Dmnu);
        add_pop_menu(*Dmnu, 0, 1, QStringLiteral("Online Help"), QStringLiteral("mnuHelp"), true, grey);
        add_pop_menu(*Dmnu, 0, 1, QStringLiteral("Get Support"), QStringLiteral("mnuSupport"), true, grey);
        add_pop_menu(*Dmnu, 1, 1, QString(), QString(), true, QString());
        add_pop_menu(*Dmnu, 0, 1, QStringLiteral("About ") + program().product_name, QStringLiteral("mnuAbout"), true,
                     grey);
        Dmnu->showAtPointer();
    });
}

// Serves both menus by turning the place clicked into its key. A key not named here does nothing.
void frmMain::Dmnu_ItemClick(int n)
{
    handler(module, "Dmnu_ItemClick", [&] {
        Program &p = program();
        const QString key = menuKey(n);
        if (key == QLatin1String("mnuData")) {
            // Closes first, so that Form_QueryUnload has run before another data location can be
            // chosen.
            close();
            p.windows->showLocateDatabase();
        } else if (key == QLatin1String("mnuHelp")) {
            p.desktop->openUrl(p.webPage(QStringLiteral("/help/index.html")));
        } else if (key == QLatin1String("mnuSupport")) {
            p.desktop->openUrl(p.webPage(QStringLiteral("/support.asp")));
        } else if (key == QLatin1String("mnuAbout")) {
            p.windows->showAbout(this);
        } else if (key == QLatin1String("mnuTags")) {
            p.windows->showTags(this);
            // Tags in the filter may have been deleted in the window just shown.
            pruneTagList();
        } else if (key == QLatin1String("mnuDoubleClickEdit")) {
            p.prefs.root().setChildText(doubleClickKey, QStringLiteral("Edit"));
        } else if (key == QLatin1String("mnuDoubleClickOpen")) {
            p.prefs.root().setChildText(doubleClickKey, QStringLiteral("Open"));
        } else if (key == QLatin1String("mnuDoubleClickLocate")) {
            p.prefs.root().setChildText(doubleClickKey, QStringLiteral("Locate"));
        }
    });
}

// After tag maintenance: drop the listed tags that no longer exist. The results stay as they were.
void frmMain::pruneTagList()
{
    pop_me();
    Recordset tags = program().database().openRecordset(sql::allTags);
    QSet<QString> existing;
    for (; !tags.eof(); tags.moveNext())
        existing.insert(QString::number(tags.field(QStringLiteral("link")).toLongLong()));
    // From the last row up, since removing a row moves those below it: going down, the row after a
    // removed one would be skipped.
    for (int row = fgL->rowCount() - 1; row >= 0; --row) {
        // Both sides pass through a number, so the same link written differently still matches.
        if (!existing.contains(QString::number(fgL->item(row, LinkColumn)->text().toLongLong())))
            fgL->removeRow(row);
    }
}

// Reads the picker's tags again from the database and leaves the picker with nothing chosen. The
// new items are complete before the old ones go, so a failure while reading leaves the list as it
// was.
void frmMain::pop_me()
{
    guarded(module, "pop_me", [&] {
        Recordset tags = program().database().openRecordset(sql::pickerTags);
        QList<QStandardItem *> items;
        items.reserve(tags.recordCount());
        for (; !tags.eof(); tags.moveNext()) {
            auto *item = new QStandardItem(tags.text(QStringLiteral("Description")));
            item->setData(tags.field(QStringLiteral("Link")).toInt(), Qt::UserRole);
            items << item;
        }
        m_tagItems->removeRows(0, m_tagItems->rowCount());
        m_tagItems->invisibleRootItem()->appendRows(items);
        // A combo box can choose its first item by itself when an empty list is filled.
        clearPicker();
    });
}

void frmMain::clearPicker()
{
    cmbTags->setCurrentIndex(-1);
    // Needed besides the index: a typed text that matches no item has the index -1 already and
    // would stay.
    cmbTags->clearEditText();
}

// Finds a tag in the filter whatever its case, or gives -1. Blanks count, so the caller trims the
// text first.
int frmMain::listedRow(const QString &description) const
{
    for (int row = 0; row < fgL->rowCount(); ++row) {
        if (fgL->item(row, NameColumn)->text().compare(description, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

// Adds a row without looking for a duplicate; callers do that. All three cells get an item, which
// lets the other methods use item() without a check for null.
void frmMain::appendTagRow(const QString &description, qint32 link)
{
    const int row = fgL->rowCount();
    fgL->insertRow(row);
    auto *icon = new QTableWidgetItem(m_removeIcon, QString());
    icon->setFlags(Qt::ItemIsEnabled);
    icon->setBackground(Qt::white);
    icon->setToolTip(QStringLiteral("Remove ") + description + QStringLiteral(" from the filter"));
    fgL->setItem(row, IconColumn, icon);
    auto *name = new QTableWidgetItem(description);
    name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    fgL->setItem(row, NameColumn, name);
    auto *linkItem = new QTableWidgetItem(QString::number(link));
    linkItem->setFlags(Qt::ItemIsEnabled);
    fgL->setItem(row, LinkColumn, linkItem);
}

void frmMain::whitenTagIcons()
{
    for (int row = 0; row < fgL->rowCount(); ++row)
        fgL->item(row, IconColumn)->setBackground(Qt::white);
}

// Puts the typed or chosen tag into the filter and searches. A tag already listed is only shown, a
// known one is taken from the picker, and an unknown one is first stored in the database.
void frmMain::cmdAdd_Click()
{
    handler(module, "cmdAdd_Click", [&] {
        // Blanks around a tag are never meant; a text of blanks counts as empty.
        const QString typed = cmbTags->currentText().trimmed();
        if (typed.isEmpty()) {
            program().messages->error(this, QStringLiteral("Please or select a valid tag in the drop down list."));
            cmbTags->setFocus();
            return;
        }
        // The filter does not change here, so there is no search.
        if (const int listed = listedRow(typed); listed >= 0) {
            fgL->setCurrentCell(listed, NameColumn);
            fgL->scrollToItem(fgL->item(listed, NameColumn));
            clearPicker();
            cmbTags->setFocus();
            return;
        }
        // This match ignores case: typing invoice finds Invoice and creates no second tag.
        const int picked = cmbTags->findText(typed, Qt::MatchFixedString);
        if (picked < 0) {
            // The tag is stored before the row is added, so a failure leaves no row without a
            // link. The picker is read again because save_filter, called from fill_me, writes only
            // tags found there.
            appendTagRow(typed, addTag(program().database(), typed));
            pop_me();
        } else {
            // Takes the picker's spelling, not the typed one.
            appendTagRow(cmbTags->itemText(picked), cmbTags->itemData(picked, Qt::UserRole).toInt());
        }
        fgL->setCurrentCell(0, NameColumn);
        clearPicker();
        cmbTags->setFocus();
        // Paints the new row before the search holds up the window.
        letPendingEventsRun();
        fill_me();
        whitenTagIcons();
    });
}

void frmMain::cmbTags_KeyDown(int key)
{
    handler(module, "cmbTags_KeyDown", [&] {
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            cmdAdd_Click();
    });
}

void frmMain::fgL_Click(int row, int column)
{
    handler(module, "fgL_Click", [&] {
        // Only the icon removes a tag; a click on its name just selects it. Row -1 comes from the
        // Delete key with no current row.
        if (fgL->rowCount() == 0 || row < 0 || row >= fgL->rowCount() || column != IconColumn)
            return;
        fgL->removeRow(row);
        cmbTags->setFocus();
        letPendingEventsRun();
        fill_me();
    });
}

// The caption is the state: it says what the next click does, and it switches even when no tag was
// left to add.
void frmMain::Label1_Click()
{
    handler(module, "Label1_Click", [&] {
        if (Label1->text() == QLatin1String("Add All")) {
            // All tags first and one search after: a search per tag freezes the window on a large archive.
            QSet<QString> listed;
            for (int row = 0; row < fgL->rowCount(); ++row)
                listed.insert(fgL->item(row, NameColumn)->text().toCaseFolded());
            for (int i = 0; i < cmbTags->count(); ++i) {
                const QString description = cmbTags->itemText(i);
                // Compared without case and outer blanks: with Bills listed, an item bills is
                // passed over.
                const QString folded = description.trimmed().toCaseFolded();
                if (folded.isEmpty() || listed.contains(folded))
                    continue;
                appendTagRow(description, cmbTags->itemData(i, Qt::UserRole).toInt());
                // Also keeps out a second item of the same name in the picker itself.
                listed.insert(folded);
            }
            if (fgL->rowCount() > 0)
                fgL->setCurrentCell(0, NameColumn);
            whitenTagIcons();
            Label1->setText(QStringLiteral("Delete All"));
        } else {
            fgL->setRowCount(0);
            Label1->setText(QStringLiteral("Add All"));
        }
        clearPicker();
        cmbTags->setFocus();
        letPendingEventsRun();
        fill_me();
    });
}

// Like the two date handlers below, it passes nothing on: fill_me reads the box and both dates
// itself.
void frmMain::chkDates_Click()
{
    handler(module, "chkDates_Click", [&] { fill_me(); });
}

void frmMain::dtFrom_Change()
{
    handler(module, "dtFrom_Change", [&] { fill_me(); });
}

void frmMain::dtTo_Change()
{
    handler(module, "dtTo_Change", [&] { fill_me(); });
}

void frmMain::fgR_AfterRowColChange()
{
    handler(module, "fgR_AfterRowColChange", [&] { color_tags(); });
}

// Searches with the filter as the widgets show it now and replaces the results. The filter is
// stored only after the search has succeeded, so one that fails is not saved.
void frmMain::fill_me()
{
    guarded(module, "fill_me", [&] {
        // Without tags the results are emptied, not widened to all documents, and the stored
        // filter stays untouched.
        if (fgL->rowCount() == 0) {
            m_results->setRows({});
            return;
        }
        QList<qint32> tags;
        tags.reserve(fgL->rowCount());
        for (int row = 0; row < fgL->rowCount(); ++row)
            tags << fgL->item(row, LinkColumn)->text().toInt();
        // Left empty when All Dates is ticked, which sends the search no date range at all.
        std::optional<DateRange> dates;
        if (!chkDates->isChecked())
            dates = DateRange{dateNumber(dtFrom->date()), dateNumber(dtTo->date())};
        m_results->setRows(searchScans(program().database(), tags, dates));
        save_filter();
        // The shading belonged to the document selected before this search.
        whitenTagIcons();
    });
}

// The selected row's number in the model, or none. The table selects whole rows, one at a time, so
// the first is the only one.
std::optional<int> frmMain::selectedResult() const
{
    const QModelIndexList rows = fgR->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first().row();
}

// Shades the icons of those filter tags that the selected document carries. With links 3, 7 and 9
// listed and a document tagged 7 and 12, only the second row is shaded; 12 is not in the filter
// and is passed over.
void frmMain::color_tags()
{
    guarded(module, "color_tags", [&] {
        if (fgL->rowCount() == 0)
            return;
        // Before the early return, so that losing the selection also removes the shading.
        whitenTagIcons();
        const std::optional<int> selected = selectedResult();
        if (!selected)
            return;
        QHash<QString, int> rowOfLink;
        // Going up lets the topmost row win if a link is listed twice, as a later insert replaces
        // an earlier one.
        for (int row = fgL->rowCount() - 1; row >= 0; --row)
            rowOfLink.insert(fgL->item(row, LinkColumn)->text(), row);
        Recordset tagged = program().database().openRecordset(sql::taggedOfScan, {m_results->row(*selected).link});
        for (; !tagged.eof(); tagged.moveNext()) {
            const auto found = rowOfLink.constFind(tagged.text(QStringLiteral("Tag")));
            if (found != rowOfLink.cend())
                fgL->item(*found, IconColumn)->setBackground(shadedIcon);
        }
    });
}

// Restores the dates and tags that save_filter wrote, without searching; Form_Load does that
// afterwards. It appends to the tag table and so expects it to be empty.
void frmMain::load_filter()
{
    guarded(module, "load_filter", [&] {
        PrefsElement root = program().prefs.root();
        {
            // Restoring is not a change of the filter: nothing is searched or stored on the way.
            const QSignalBlocker blockDates(chkDates);
            const QSignalBlocker blockFrom(dtFrom);
            const QSignalBlocker blockTo(dtTo);
            const QDate today = clock::today();
            // Only a stored 1 ticks the box; a missing value leaves the dates in force.
            chkDates->setChecked(leadingNumber(root.childText(QStringLiteral("chkDates"))) == 1);
            // Without a usable date the range starts six months back. Qt keeps to the month's
            // length: from 31 August 2023 it goes to 28 February.
            dtFrom->setDate(storedDate(root.childText(QStringLiteral("dtFrom")), dtFrom).value_or(today.addMonths(-6)));
            dtTo->setDate(storedDate(root.childText(QStringLiteral("dtTo")), dtTo).value_or(today));
        }
        PrefsElement filter =
            root.findOrAddChild(QStringLiteral("tagprofiles")).findOrAddChild(QStringLiteral("filoraloadfilter"));
        QHash<QString, QString> stored;
        for (const PrefsElement &element : filter.childElements()) {
            // The first element of a name wins, as in save_filter, so both work on the same one.
            if (!stored.contains(element.name()))
                stored.insert(element.name(), element.text());
        }
        // Goes through the picker, not the stored elements, so a stored tag that the picker no
        // longer offers is ignored. Link 12 is listed when the element Tag12 holds 1.
        for (int i = 0; i < cmbTags->count(); ++i) {
            const qint32 link = cmbTags->itemData(i, Qt::UserRole).toInt();
            if (stored.value(QStringLiteral("Tag") + QString::number(link)) == QLatin1String("1"))
                appendTagRow(cmbTags->itemText(i), link);
        }
        letPendingEventsRun();
        if (fgL->rowCount() > 0)
            fgL->setCurrentCell(0, NameColumn);
    });
}

// Writes the box, both dates as numbers, and a 1 or 0 for each tag in the picker. The zeros
// matter: without them a tag taken out of the filter would be back at the next start.
void frmMain::save_filter()
{
    guarded(module, "save_filter", [&] {
        PrefsElement root = program().prefs.root();
        root.setChildText(QStringLiteral("chkDates"), chkDates->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        root.setChildText(QStringLiteral("dtFrom"), QString::number(dateNumber(dtFrom->date())));
        root.setChildText(QStringLiteral("dtTo"), QString::number(dateNumber(dtTo->date())));
        PrefsElement filter =
            root.findOrAddChild(QStringLiteral("tagprofiles")).findOrAddChild(QStringLiteral("filoraloadfilter"));
        QHash<QString, PrefsElement> elements;
        for (const PrefsElement &element : filter.childElements()) {
            if (!elements.contains(element.name()))
                elements.insert(element.name(), element);
        }
        QSet<QString> listed;
        for (int row = 0; row < fgL->rowCount(); ++row)
            listed.insert(fgL->item(row, LinkColumn)->text());
        for (int i = 0; i < cmbTags->count(); ++i) {
            const QString link = QString::number(cmbTags->itemData(i, Qt::UserRole).toInt());
            const QString name = QStringLiteral("Tag") + link;
            auto found = elements.find(name);
            // A tag seen for the first time gets its element here; the others are overwritten in
            // place.
            if (found == elements.end())
                found = elements.insert(name, filter.addChild(name));
            found->setText(listed.contains(link) ? QStringLiteral("1") : QStringLiteral("0"));
        }
    });
}

// Gives the path of the document's PDF, or none after telling the user why. Callers then simply
// stop, without a second message.
std::optional<QString> frmMain::documentPath(const FoundScan &scan)
{
    std::optional<QString> path = storedPdfPath(program().data_folder, scan.location, scan.fname);
    if (!path)
        program().messages->error(this, unusableStoredPdfText());
    return path;
}

void frmMain::edit_scan()
{
    guarded(module, "edit_scan", [&] {
        const std::optional<int> selected = selectedResult();
        if (!selected)
            return;
        // The window shown next takes the document from here, so this must be set before it opens.
        program().scan_to_edit = m_results->row(*selected).link;
        program().windows->showScanNew(this);
        letPendingEventsRun();
        pop_me();
        fill_me();
    });
}

void frmMain::open_scan()
{
    guarded(module, "open_scan", [&] {
        const std::optional<int> selected = selectedResult();
        if (!selected)
            return;
        if (const std::optional<QString> path = documentPath(m_results->row(*selected)))
            program().desktop->openFile(*path);
    });
}

void frmMain::locate_scan()
{
    guarded(module, "locate_scan", [&] {
        const std::optional<int> selected = selectedResult();
        if (!selected)
            return;
        const std::optional<QString> path = documentPath(m_results->row(*selected));
        if (!path)
            return;
        if (!QFileInfo(*path).isFile()) {
            program().messages->error(this, QStringLiteral("Cannot find file: ") + QDir::toNativeSeparators(*path));
            return;
        }
        // Set only after the checks, so the wait pointer does not lie over an error message; it
        // ends with this block.
        const BusyPointer busy;
        program().desktop->showInFileManager(*path);
    });
}

// Deletes the selected document's row and its tag rows after a confirmation, then searches again.
// Nothing here touches the PDF file.
void frmMain::delete_scan()
{
    guarded(module, "delete_scan", [&] {
        const std::optional<int> selected = selectedResult();
        if (!selected)
            return;
        Program &p = program();
        // Kept as a value, because the row can stand for another document once the results are
        // replaced.
        const qint32 link = m_results->row(*selected).link;
        p.scan_to_edit = link;
        if (!p.messages->ask(this, QStringLiteral("IMPORTANT !"),
                             QStringLiteral("Are you sure you want to continue? There is NO UNDO !")))
            return;
        {
            // The block ends the transaction before fill_me reads the same database.
            Database &db = p.database();
            // Both rows or neither: a half-done delete would leave the document's tags behind.
            Database::Transaction transaction(db);
            db.execute(sql::deleteScan, {link});
            db.execute(sql::deleteTaggedOfScan, {link});
            transaction.commit();
        }
        letPendingEventsRun();
        fill_me();
    });
}

// Does what the preference says with the selected document, for a double click and for Enter
// alike. A stored text other than the three known ones does nothing.
void frmMain::fgR_DblClick()
{
    handler(module, "fgR_DblClick", [&] {
        if (!selectedResult())
            return;
        const QString action = program().prefs.root().childText(doubleClickKey);
        if (action.isEmpty() || action == QLatin1String("Edit"))
            edit_scan();
        else if (action == QLatin1String("Open"))
            open_scan();
        else if (action == QLatin1String("Locate"))
            locate_scan();
    });
}

} // namespace filora
