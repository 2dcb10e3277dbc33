/*
 * Lists the tags of the program's database and adds, renames and deletes them through recordsets.
 * Toolbar clicks arrive at TB1_ButtonClick by button name; Edit, a double click and Enter pass the
 * row's link text to fill_me, which loads the panel and sets edit_link. The save buttons call
 * save_me, which adds a record when edit_link is empty and otherwise changes the record with that
 * link; fill_grid then rereads the table. buildControls must run before Form_Load, which already
 * uses the grid and the stacked pages.
 */
#include "ui/tags/frmTags.h"

#include "core/DateNumber.h"
#include "core/Guard.h"
#include "store/Database.h"
#include "store/Recordset.h"
#include "store/Utilities.h"
#include "ui/common/DialogLook.h"
#include "ui/common/Messages.h"
#include "ui/common/Program.h"
#include "ui/common/Shell.h"
#include "ui/common/Twips.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace filora {

namespace {

constexpr auto module = "frmTags";
constexpr int descriptionColumn = 0;
// The record's key stands as text in a hidden column of its row; edits and deletes go by it, not
// by the description.
constexpr int linkColumn = 1;

QString noSelectionText()
{
    return QStringLiteral("Please select valid record from the list below.");
}

// A link given as text, read the way the list and the panel keep it.
qint64 linkValue(const QString &text)
{
    // Turns the text made by QString::number back into the key: "42" gives 42.
    return static_cast<qint64>(leadingNumber(text));
}

} // namespace

// Form_Load positions the window and fills the grid, so it can't run until the controls exist.
frmTags::frmTags(QWidget *parent)
    : QDialog(parent)
{
    buildControls();
    Form_Load();
}

// The controls are children of the window or of Frame1, so Qt deletes them with it and the member
// pointers own nothing.
void frmTags::buildControls()
{
    fixDialog(this, QStringLiteral("frmTags"), QStringLiteral("Tag Maintenance"), 5370, 3495);

    TB1 = new QToolBar(this);
    TB1->setObjectName(QStringLiteral("TB1"));
    TB1->setMovable(false);
    TB1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The name does three jobs: text of the action, object name, and the argument TB1_ButtonClick
    // compares. Changing it here without changing the comparison there makes the button do
    // nothing.
    const auto addButton = [this](const QString &name, const QString &caption, QStyle::StandardPixmap icon) {
        QAction *action = TB1->addAction(style()->standardIcon(icon), name);
        action->setObjectName(name);
        // An icon text of its own keeps the ampersand, so the button gets its access key.
        action->setIconText(caption);
        // The name is captured by value because the connection outlives this call.
        connect(action, &QAction::triggered, this, [this, name] { TB1_ButtonClick(name); });
        return action;
    };
    actNew = addButton(QStringLiteral("New"), QStringLiteral("&New"), QStyle::SP_FileIcon);
    actEdit = addButton(QStringLiteral("Edit"), QStringLiteral("&Edit"), QStyle::SP_FileDialogDetailedView);
    actDelete = addButton(QStringLiteral("Delete"), QStringLiteral("&Delete"), QStyle::SP_TrashIcon);

    fg1 = new QTableWidget(0, 2, this);
    fg1->setObjectName(QStringLiteral("fg1"));
    fg1->setHorizontalHeaderLabels({QStringLiteral("Description"), QStringLiteral("ID")});
    fg1->setColumnWidth(descriptionColumn, twips::toPixels(4005));
    // Hiding a column affects just the view; its items can still be read with item().
    fg1->setColumnHidden(linkColumn, true);
    fg1->verticalHeader()->hide();
    fg1->horizontalHeader()->setHighlightSections(false);
    fg1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Together with whole-row selection this allows one selected row at most, which selectedRow
    // relies on.
    fg1->setSelectionMode(QAbstractItemView::SingleSelection);
    fg1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fg1->setTabKeyNavigation(false);
    // The filter gets key presses before the grid, so Enter can open the tag instead of reaching
    // the dialog's default button.
    fg1->installEventFilter(this);
    connect(fg1, &QTableWidget::cellDoubleClicked, this, [this] { fg1_DblClick(); });

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    OsenXPLabel1 = new QLabel(QStringLiteral("Description"), Frame1);
    OsenXPLabel1->setObjectName(QStringLiteral("OsenXPLabel1"));
    txtDescription = new QLineEdit(Frame1);
    txtDescription->setObjectName(QStringLiteral("txtDescription"));
    txtDescription->setMaxLength(descriptionLength);
    OsenXPLabel1->setBuddy(txtDescription);
    cmdSave = new QPushButton(QStringLiteral("&Save"), Frame1);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    // Enter in the description field presses this button.
    cmdSave->setDefault(true);
    cmdSaveNew = new QPushButton(QStringLiteral("Save and &New"), Frame1);
    cmdSaveNew->setObjectName(QStringLiteral("cmdSaveNew"));
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), Frame1);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdSave, &QPushButton::clicked, this, &frmTags::cmdSave_Click);
    connect(cmdSaveNew, &QPushButton::clicked, this, &frmTags::cmdSaveNew_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmTags::cmdCancel_Click);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdSaveNew);
    buttons->addWidget(cmdCancel);
    auto *panel = new QVBoxLayout(Frame1);
    panel->addWidget(OsenXPLabel1);
    panel->addWidget(txtDescription);
    panel->addStretch();
    panel->addLayout(buttons);

    body = new QStackedWidget(this);
    body->setObjectName(QStringLiteral("body"));
    // The grid goes in first and is therefore the page shown at the start.
    body->addWidget(fg1);
    body->addWidget(Frame1);

    sb1 = new QStatusBar(this);
    sb1->setObjectName(QStringLiteral("sb1"));
    sb1->setSizeGripEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(TB1);
    layout->addWidget(body, 1);
    layout->addWidget(sb1);

    // The chain follows the panel from top to bottom and then left to right along its buttons.
    setTabOrder(txtDescription, cmdSave);
    setTabOrder(cmdSave, cmdSaveNew);
    setTabOrder(cmdSaveNew, cmdCancel);
}

// The grid is brought to the front before it is filled, and fill_grid then selects the first row.
void frmTags::Form_Load()
{
    handler(module, "Form_Load", [&] {
        GetScreenPosition(this, false);
        setEditMode(false);
        fill_grid();
    });
}

void frmTags::Form_Unload()
{
    handler(module, "Form_Unload", [&] { SetScreenPosition(this); });
}

// The position is saved before QDialog::done hides the window.
void frmTags::done(int result)
{
    Form_Unload();
    QDialog::done(result);
}

// Turning edit mode off also focuses the grid, so the arrow keys and Enter work there at once.
// Turning it on leaves the focus to the caller.
void frmTags::setEditMode(bool edit)
{
    // The casts give both branches the common type the conditional needs.
    body->setCurrentWidget(edit ? static_cast<QWidget *>(Frame1) : static_cast<QWidget *>(fg1));
    // The toolbar acts on the list, which is hidden while a tag is being edited.
    TB1->setEnabled(!edit);
    if (!edit)
        fg1->setFocus();
}

// Read from the page in front, so there is no second flag to keep in step.
bool frmTags::isEditMode() const
{
    return body->currentWidget() == Frame1;
}

// Gives -1 when no row is selected; callers test for it before they use the row, as item() has
// nothing to return for it.
int frmTags::selectedRow() const
{
    const QModelIndexList rows = fg1->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// The replacement is done on a copy, because replace changes its string in place: "R&D" is set as
// "R&&D" and drawn as "R&D".
void frmTags::setFrameHeader(const QString &header)
{
    // A description may hold an ampersand; it is shown, not taken as an access key.
    Frame1->setTitle(QString(header).replace(QLatin1Char('&'), QStringLiteral("&&")));
}

// Handles the three toolbar buttons in one place. New returns before the selection is looked at,
// since it needs none; Edit and Delete ask for a selected row first.
void frmTags::TB1_ButtonClick(const QString &button)
{
    handler(module, "TB1_ButtonClick", [&] {
        if (button == QLatin1String("New")) {
            setEditMode(true);
            // An empty edit_link tells save_me to add. A cancelled edit leaves its link behind, so
            // it has to be cleared here.
            edit_link.clear();
            clr_box();
            txtDescription->setFocus();
            return;
        }
        const int row = selectedRow();
        if (button == QLatin1String("Edit")) {
            if (row < 0) {
                program().messages->error(this, noSelectionText());
                return;
            }
            fill_me(fg1->item(row, linkColumn)->text());
            return;
        }
        if (button == QLatin1String("Delete")) {
            if (row < 0) {
                program().messages->error(this, noSelectionText());
                return;
            }
            const QString description = fg1->item(row, descriptionColumn)->text();
            if (!program().messages->ask(this, QStringLiteral("Confirm"),
                                         QStringLiteral("Are you sure you want to delete ") + description))
                return;
            // Taken from the grid before the transaction opens, so the lock is held for database
            // work alone.
            const qint64 link = linkValue(fg1->item(row, linkColumn)->text());
            Database &db = program().database();
            // Declared outside the block so that the answer outlives the transaction and the
            // message can wait until the lock is gone.
            bool inUse = false;
            {
                // The check and the delete hold the write lock together, so no document can
                // take the tag in between; the lock is let go before any message is shown.
                Database::Transaction transaction(db);
                inUse = !db.openRecordset(sql::taggedOfTag, {link}).eof();
                // A tag in use skips the commit, and the transaction ends with nothing written.
                if (!inUse) {
                    Recordset tag = db.openRecordset(sql::tagByLink, {link});
                    // No record means the tag has already gone. That isn't reported; fill_grid
                    // below simply drops its row.
                    if (!tag.eof())
                        tag.deleteCurrent();
                    transaction.commit();
                }
            }
            if (inUse) {
                program().messages->error(this, QStringLiteral("There are documents linked to this tag. Cannot delete."));
                return;
            }
            fill_grid();
        }
    });
}

// Works on the selected row, which the double click has just set, and does nothing without one.
void frmTags::fg1_DblClick()
{
    handler(module, "fg1_DblClick", [&] {
        const int row = selectedRow();
        if (row >= 0)
            fill_me(fg1->item(row, linkColumn)->text());
    });
}

// Tests the key itself as well, so a call with any other key has no effect.
void frmTags::fg1_KeyDown(int key)
{
    handler(module, "fg1_KeyDown", [&] {
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return;
        const int row = selectedRow();
        if (row >= 0)
            fill_me(fg1->item(row, linkColumn)->text());
    });
}

bool frmTags::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == fg1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            fg1_KeyDown(key);
            // True stops the event here. Passed on, Enter could also press the default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// QDialog answers Escape by rejecting the dialog, so in edit mode the key must not get that far.
void frmTags::keyPressEvent(QKeyEvent *event)
{
    // Escape leaves the panel as Cancel does; from the list it closes the window.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && isEditMode()) {
        cmdCancel_Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmTags::cmdSave_Click()
{
    handler(module, "cmdSave_Click", [&] {
        // After a false the panel stays open with its text, and save_me has already shown the
        // reason.
        if (!save_me())
            return;
        // Filled before the page changes, so the grid appears with the new description already in
        // it.
        fill_grid();
        setEditMode(false);
    });
}

// save_me has cleared edit_link by now, so the next save adds a record, even when this one changed
// an existing record.
void frmTags::cmdSaveNew_Click()
{
    handler(module, "cmdSaveNew_Click", [&] {
        if (!save_me())
            return;
        fill_grid();
        clr_box();
        txtDescription->setFocus();
    });
}

// Discards by leaving: the text and edit_link stay in place until New or Edit sets them again. The
// grid is reread, so changes made elsewhere show up.
void frmTags::cmdCancel_Click()
{
    handler(module, "cmdCancel_Click", [&] {
        setEditMode(false);
        fill_grid();
    });
}

void frmTags::fill_grid()
{
    guarded(module, "fill_grid", [&] {
        // Opened before the rows are cleared, so if the query throws, the old list is still there.
        Recordset rs = program().database().openRecordset(sql::tagsByDescription);
        fg1->setRowCount(0);
        for (; !rs.eof(); rs.moveNext()) {
            // The row count before the insertion is the index of the new row: with 3 rows,
            // numbered 0 to 2, the next goes in at 3. The grid thus keeps the order of the query.
            const int row = fg1->rowCount();
            fg1->insertRow(row);
            fg1->setItem(row, descriptionColumn, new QTableWidgetItem(rs.text(QStringLiteral("Description"))));
            fg1->setItem(row, linkColumn,
                         new QTableWidgetItem(QString::number(rs.field(QStringLiteral("link")).toLongLong())));
        }
        // Gives the toolbar and Enter a row to act on; an empty table leaves nothing selected and
        // selectedRow at -1.
        if (fg1->rowCount() > 0)
            fg1->selectRow(0);
    });
}

// Loads the record afresh by its link instead of trusting the grid's text, which may be out of
// date. When the record is gone, the message is shown and the grid stays in front.
void frmTags::fill_me(const QString &link)
{
    guarded(module, "fill_me", [&] {
        clr_box();
        const Recordset tag = program().database().openRecordset(sql::tagByLink, {linkValue(link)});
        if (tag.eof()) {
            program().messages->show(this, Messages::Icon::Critical, QStringLiteral("Error"),
                                     QStringLiteral("Cannot find record: ") + link, Messages::Buttons::Ok);
            return;
        }
        const QString description = tag.text(QStringLiteral("Description"));
        // A tag named elsewhere may be longer than may be typed here; it is shown whole, and
        // kept whole unless the user shortens it.
        txtDescription->setMaxLength(std::max(descriptionLength, static_cast<int>(description.size())));
        // Has to come after the limit is raised, since setText cuts to it: 20 characters need
        // max(15, 20) = 20, while a text of 10 keeps 15.
        txtDescription->setText(description);
        // Set once the record is known to exist; from here on save_me changes this record instead
        // of adding one.
        edit_link = QString::number(tag.field(QStringLiteral("link")).toLongLong());
        setEditMode(true);
        txtDescription->setFocus();
        txtDescription->selectAll();
        setFrameHeader(QStringLiteral("Editing ") + description);
    });
}

// Returns true after the record is written and the panel emptied. The refusals return false before
// anything is written and leave the text and edit_link for another try.
bool frmTags::save_me()
{
    return guarded(module, "save_me", [&] {
        const QString description = txtDescription->text();
        if (description.isEmpty()) {
            program().messages->error(this, QStringLiteral("Please enter a valid description"));
            txtDescription->setFocus();
            return false;
        }
        Database &db = program().database();
        if (edit_link.isEmpty()) {
            // The database compares descriptions without regard to letter case.
            const Recordset same = db.openRecordset(sql::tagByDescription, {description});
            if (!same.eof()) {
                program().messages->error(this, QStringLiteral("Another record called ") + description
                                                    + QStringLiteral(" already on file. Cannot create."));
                return false;
            }
        }
        Recordset tags = db.openRecordset(sql::tagsTable);
        qint64 link = 0;
        if (!edit_link.isEmpty()) {
            link = linkValue(edit_link);
            // Besides testing for the link, a hit makes its record the current one, which edit()
            // below then opens for change.
            if (!tags.findFirst(QStringLiteral("link"), link)) {
                program().messages->show(this, Messages::Icon::Critical, QStringLiteral("Cannot Update"),
                                         QStringLiteral("Cannot find record: ") + edit_link, Messages::Buttons::Ok);
                return false;
            }
            tags.edit();
        } else {
            tags.addNew();
            link = getNewLink(db);
        }
        // One path for both cases: a new record receives the link from getNewLink, an edited one
        // gets back the link it was found by.
        tags.setField(QStringLiteral("link"), link);
        tags.setField(QStringLiteral("Description"), description);
        tags.update();
        // Emptied after update(), so if the write throws, the typed description and edit_link are
        // still there.
        clr_box();
        edit_link.clear();
        return true;
    });
}

// Prepares the panel for a new tag but leaves edit_link to the caller: TB1_ButtonClick and save_me
// clear it, fill_me sets it.
void frmTags::clr_box()
{
    guarded(module, "clr_box", [&] {
        txtDescription->clear();
        // Brings back the normal limit after fill_me may have raised it for a long description.
        txtDescription->setMaxLength(descriptionLength);
        setFrameHeader(QStringLiteral("Add New"));
    });
}

} // namespace filora
