/*
 * Shows the archive's tags in a list and lets the user add, rename, delete or merge them. One
 * window holds two pages, the list and an edit panel: showPanel switches between them, and
 * m_editedTag decides whether saveTag adds a tag or renames one. Changes go to the archive first,
 * and refreshList then rebuilds the whole table from it, so the table is only a view of what the
 * archive returned. User actions run inside handler(), the steps they share inside guarded(), both
 * given a procedure name for the error report.
 */
#include "ui/tags/TagsDialog.h"

#include "ui/tags/TagMergeDialog.h"

#include "core/Guard.h"
#include "settings/Settings.h"
#include "ui/common/DialogLook.h"
#include "ui/common/Messages.h"
#include "ui/common/Twips.h"
#include "ui/common/WindowPlacement.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QKeySequence>
#include <QLocale>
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

// Labels of the error report.
constexpr auto module = "frmTags";
constexpr auto loadProcedure = "Form_Load";
constexpr auto unloadProcedure = "Form_Unload";
constexpr auto toolBarProcedure = "TB1_ButtonClick";
constexpr auto doubleClickProcedure = "fg1_DblClick";
constexpr auto keyDownProcedure = "fg1_KeyDown";
constexpr auto saveProcedure = "cmdSave_Click";
constexpr auto saveAndNewProcedure = "cmdSaveNew_Click";
constexpr auto cancelProcedure = "cmdCancel_Click";
constexpr auto refreshProcedure = "fill_grid";
constexpr auto editProcedure = "fill_me";
constexpr auto saveTagProcedure = "save_me";
constexpr auto clearProcedure = "clr_box";
constexpr auto mergeProcedure = "merge_tags";

// The tag's id sits in the name column's item only; the count item carries none, so looking up a
// row's tag must go through the name column.
constexpr int idRole = Qt::UserRole;
constexpr int nameColumn = 0;
constexpr int countColumn = 1;

QString noSelectionText()
{
    return TagsDialog::tr("Please select valid record from the list below.");
}

QString missingText(TagId id)
{
    return TagsDialog::tr("Cannot find record: %1").arg(id);
}

QString newTagTitle()
{
    return TagsDialog::tr("Add New");
}

// A name may hold an ampersand; it is shown, not taken as an access key.
QString shownAsTitle(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

TagsDialog::TagsDialog(Archive &archive, Settings &settings, const Seams &seams, QWidget *parent)
    : QDialog(parent)
    , m_archive(archive)
    , m_settings(settings)
    , m_seams(seams)
{
    buildControls();
    handler(module, loadProcedure, [&] {
        restorePosition(this, m_settings);
        showPanel(false);
        refreshList();
    });
}

void TagsDialog::buildControls()
{
    // The object name is the key the window's place is stored under.
    fixDialog(this, QStringLiteral("frmTags"), tr("Tag Maintenance"), 5370, 3495);

    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("toolBar"));
    m_toolBar->setMovable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const auto addAction = [this](const char *name, const QString &text, const QString &caption,
                                  QStyle::StandardPixmap icon) {
        QAction *action = m_toolBar->addAction(style()->standardIcon(icon), text);
        action->setObjectName(QLatin1String(name));
        // An icon text of its own keeps the ampersand, so the button gets its access key.
        action->setIconText(caption);
        return action;
    };
    m_newAction = addAction("newAction", tr("New"), tr("&New"), QStyle::SP_FileIcon);
    m_editAction = addAction("editAction", tr("Edit"), tr("&Edit"), QStyle::SP_FileDialogDetailedView);
    m_deleteAction = addAction("deleteAction", tr("Delete"), tr("&Delete"), QStyle::SP_TrashIcon);
    connect(m_newAction, &QAction::triggered, this, &TagsDialog::onNewTriggered);
    connect(m_editAction, &QAction::triggered, this, &TagsDialog::onEditTriggered);
    m_mergeAction = addAction("mergeAction", tr("Merge"), tr("&Merge"), QStyle::SP_ArrowRight);
    connect(m_deleteAction, &QAction::triggered, this, &TagsDialog::onDeleteTriggered);
    connect(m_mergeAction, &QAction::triggered, this, &TagsDialog::onMergeTriggered);

    m_tagList = new QTableWidget(0, 2, this);
    m_tagList->setObjectName(QStringLiteral("tagList"));
    m_tagList->setAccessibleName(tr("Tags"));
    m_tagList->setHorizontalHeaderLabels({tr("Description"), tr("Documents")});
    m_tagList->setColumnWidth(nameColumn, twips::toPixels(4005));
    m_tagList->verticalHeader()->hide();
    QHeaderView *header = m_tagList->horizontalHeader();
    header->setHighlightSections(false);
    header->setStretchLastSection(true);
    // A click on a column's header sorts by it, the counts first from the largest; a second click turns the order.
    header->setSectionsClickable(true);
    // Only the indicator is used. The table's own sorting stays off, since refreshList orders the
    // data itself and the count cells hold text, by which 10 would come before 9.
    header->setSortIndicatorShown(true);
    // In the order the user gave the list last; each change is kept for the next time.
    const TagListOrder stored = m_settings.tagListOrder();
    // Set before sortIndicatorChanged is connected below, so restoring the order neither writes it
    // back to the settings nor fills the list early.
    header->setSortIndicator(stored.byDocuments ? countColumn : nameColumn,
                             stored.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    // The header reads this role at the first click on the section and sortBy reads it for the
    // shortcut, so both start with the largest count.
    m_tagList->horizontalHeaderItem(countColumn)->setData(Qt::InitialSortOrderRole, Qt::DescendingOrder);
    // Header clicks and sortBy both arrive here. The selected id is read before refreshList drops
    // the rows, so the same tag is selected again wherever it now stands.
    connect(header, &QHeaderView::sortIndicatorChanged, this, [this](int column, Qt::SortOrder order) {
        m_settings.setTagListOrder(TagListOrder{column == countColumn, order == Qt::AscendingOrder});
        refreshList(selectedTag());
    });
    // The same from the keyboard.
    m_tagList->setContextMenuPolicy(Qt::ActionsContextMenu);
    const std::pair<int, QString> sortings[] = {{nameColumn, tr("Sort by name")}, {countColumn, tr("Sort by documents")}};
    for (const auto &[column, text] : sortings) {
        auto *sort = new QAction(text, m_tagList);
        // The key codes of the digits follow each other, so column 0 gets Ctrl+1 and column 1 gets
        // Ctrl+2.
        sort->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + column)));
        // The keys work only while the list has the focus, so they do nothing while a tag is being
        // edited.
        sort->setShortcutContext(Qt::WidgetShortcut);
        connect(sort, &QAction::triggered, this, [this, column] { sortBy(column); });
        m_tagList->addAction(sort);
    }
    m_tagList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tagList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tagList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tagList->setTabKeyNavigation(false);
    m_tagList->setTextElideMode(Qt::ElideMiddle);
    m_tagList->installEventFilter(this);
    connect(m_tagList, &QTableWidget::cellDoubleClicked, this, &TagsDialog::onTagDoubleClicked);

    m_panel = new QGroupBox(this);
    m_panel->setObjectName(QStringLiteral("editPanel"));
    // Titled from the start, so that the window is sized with the title's room.
    m_panel->setTitle(newTagTitle());
    m_nameLabel = new QLabel(tr("Description"), m_panel);
    m_nameLabel->setObjectName(QStringLiteral("nameLabel"));
    m_nameEdit = new QLineEdit(m_panel);
    m_nameEdit->setObjectName(QStringLiteral("nameEdit"));
    m_nameEdit->setMaxLength(nameLength);
    m_nameLabel->setBuddy(m_nameEdit);
    m_nameEdit->setToolTip(tr("At most 15 characters"));
    m_nameEdit->installEventFilter(this);
    m_lengthNote = new QLabel(tr("A tag name has at most 15 characters."), m_panel);
    m_lengthNote->setObjectName(QStringLiteral("lengthNote"));
    // Its room is kept while it is hidden: the window's size is fixed before it ever shows.
    QSizePolicy notePolicy = m_lengthNote->sizePolicy();
    notePolicy.setRetainSizeWhenHidden(true);
    m_lengthNote->setSizePolicy(notePolicy);
    m_lengthNote->hide();
    // The note goes once an edit leaves the name shorter than the field's current limit: with a
    // limit of 15, a text of 14 hides it and one of 15 keeps it. textEdited does not come for
    // setText, so filling the field from code leaves the note alone.
    connect(m_nameEdit, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (text.size() < m_nameEdit->maxLength())
            m_lengthNote->hide();
    });
    m_saveButton = new QPushButton(tr("&Save"), m_panel);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_saveButton->setDefault(true);
    m_saveAndNewButton = new QPushButton(tr("Save and &New"), m_panel);
    m_saveAndNewButton->setObjectName(QStringLiteral("saveAndNewButton"));
    m_cancelButton = new QPushButton(tr("&Cancel"), m_panel);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    connect(m_saveButton, &QPushButton::clicked, this, &TagsDialog::onSaveClicked);
    connect(m_saveAndNewButton, &QPushButton::clicked, this, &TagsDialog::onSaveAndNewClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &TagsDialog::onCancelClicked);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_saveButton);
    buttons->addWidget(m_saveAndNewButton);
    buttons->addWidget(m_cancelButton);
    auto *panelLayout = new QVBoxLayout(m_panel);
    panelLayout->addWidget(m_nameLabel);
    panelLayout->addWidget(m_nameEdit);
    panelLayout->addWidget(m_lengthNote);
    panelLayout->addStretch();
    panelLayout->addLayout(buttons);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("pages"));
    m_pages->addWidget(m_tagList);
    m_pages->addWidget(m_panel);

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("statusBar"));
    m_statusBar->setSizeGripEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_pages, 1);
    layout->addWidget(m_statusBar);

    setTabOrder(m_nameEdit, m_saveButton);
    setTabOrder(m_saveButton, m_saveAndNewButton);
    setTabOrder(m_saveAndNewButton, m_cancelButton);
    // Every command shows: with a large font the window grows rather than hide one behind the
    // toolbar's extension button.
    m_toolBar->setMinimumWidth(m_toolBar->sizeHint().width());
    fitDialog(this);
}

void TagsDialog::done(int result)
{
    // accept, reject and the close box all end in done(), so the position is stored on each of
    // these ways out, and before the base call hides the window.
    handler(module, unloadProcedure, [&] { storePosition(this, m_settings); });
    QDialog::done(result);
}

// Only the way back to the list sets the focus here; the methods that open the panel focus the
// name field themselves.
void TagsDialog::showPanel(bool panel)
{
    m_pages->setCurrentWidget(panel ? static_cast<QWidget *>(m_panel) : static_cast<QWidget *>(m_tagList));
    // The toolbar acts on the list, which is hidden while a tag is being edited.
    m_toolBar->setEnabled(!panel);
    if (!panel)
        m_tagList->setFocus();
}

bool TagsDialog::isPanelShown() const
{
    return m_pages->currentWidget() == m_panel;
}

std::optional<TagId> TagsDialog::selectedTag() const
{
    const QModelIndexList rows = m_tagList->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return std::nullopt;
    return m_tagList->item(rows.first().row(), nameColumn)->data(idRole).value<TagId>();
}

// The toolbar's variant of selectedTag: it tells the user when nothing is selected, where a double
// click or Enter on the list stays silent.
std::optional<TagId> TagsDialog::chosenTag()
{
    const std::optional<TagId> id = selectedTag();
    if (!id)
        m_seams.messages.error(this, noSelectionText());
    return id;
}

// Shows the title with its ampersands doubled, and shortens it when the box would need more than
// the dialog's width. The frame's share is the needed width less that of the text; the second
// ampersands, added again after the cut, need room too. With a window of 350 pixels, a frame share
// of 20 and two ampersands of 9 each, the title is cut to 350 - 20 - 18 = 312.
void TagsDialog::setPanelTitle(const QString &title)
{
    const QString shown = shownAsTitle(title);
    m_panel->setTitle(shown);
    // Cleared first, or the tooltip of an earlier long title would stay on a short one.
    m_panel->setToolTip(QString());
    // The body spans the window, whose width is fixed: a longer title is cut in its middle and
    // shown whole in the tooltip.
    const int needed = m_panel->minimumSizeHint().width();
    if (needed <= width())
        return;
    const QFontMetrics metrics = m_panel->fontMetrics();
    const int frame = needed - metrics.horizontalAdvance(shown);
    const int doubled = static_cast<int>(title.count(QLatin1Char('&'))) * metrics.horizontalAdvance(QLatin1Char('&'));
    // The plain title is cut and its ampersands doubled afterwards; cutting the doubled text could
    // split a pair and leave a lone ampersand that is taken as an access key.
    m_panel->setTitle(shownAsTitle(metrics.elidedText(title, Qt::ElideMiddle, width() - frame - doubled)));
    m_panel->setToolTip(title);
}

// For an id the archive no longer knows: the list is out of date then, so it is filled again after
// the message.
void TagsDialog::reportMissing(TagId id)
{
    m_seams.messages.show(this, Messages::Icon::Critical, tr("Error"), missingText(id), Messages::Buttons::Ok);
    refreshList();
}

void TagsDialog::onNewTriggered()
{
    handler(module, toolBarProcedure, [&] {
        showPanel(true);
        // Cancel leaves the id of the last edit in place, so it is dropped here; without an id
        // saveTag adds a tag instead of renaming one.
        m_editedTag.reset();
        clearPanel();
        m_nameEdit->setFocus();
    });
}

void TagsDialog::onEditTriggered()
{
    handler(module, toolBarProcedure, [&] {
        if (const std::optional<TagId> id = chosenTag())
            editTag(*id);
    });
}

void TagsDialog::onDeleteTriggered()
{
    handler(module, toolBarProcedure, [&] {
        const std::optional<TagId> id = chosenTag();
        if (!id)
            return;
        // Another program may have deleted or renamed it since the list was filled.
        const std::optional<Tag> tag = m_archive.tag(*id);
        if (!tag) {
            reportMissing(*id);
            return;
        }
        if (!m_seams.messages.ask(this, tr("Confirm"), tr("Are you sure you want to delete %1").arg(tag->name)))
            return;
        const Outcome<void> deleted = m_archive.deleteTag(*id);
        if (!deleted)
            m_seams.messages.error(this, deleted.problem().message);
        // Runs after a refused deletion as well, so the list shows what the archive holds now in
        // either case.
        refreshList();
    });
}

// Looks the chosen tag up in a fresh list of uses. That gives its document count for the question
// and, once it is taken out, the tags it may go into.
void TagsDialog::onMergeTriggered()
{
    handler(module, toolBarProcedure, [&] {
        const std::optional<TagId> id = chosenTag();
        if (!id)
            return;
        QList<TagUse> others = m_archive.tagUses();
        const auto merged = std::find_if(others.cbegin(), others.cend(), [&](const TagUse &use) { return use.tag.id == *id; });
        if (merged == others.cend()) {
            reportMissing(*id);
            return;
        }
        // Copied before the erase, which invalidates the iterator.
        const TagUse chosen = *merged;
        others.erase(merged);
        if (others.isEmpty()) {
            m_seams.messages.error(this, tr("There is no other tag to merge \"%1\" into.").arg(chosen.tag.name));
            return;
        }
        // open() returns at once, so the dialog lives on the heap and is deleted on closing. The
        // lambda holds a copy of the chosen tag, because this method's locals are gone when it
        // runs, and keptTag() is read before mergeInto puts its own question to the user.
        auto *question = new TagMergeDialog(chosen.tag, others, this);
        question->setAttribute(Qt::WA_DeleteOnClose);
        connect(question, &QDialog::accepted, this, [this, question, chosen] {
            mergeInto(chosen.tag, question->keptTag(), chosen.documents);
        });
        question->open();
    });
}

// The document count was taken when the merge dialog was opened and serves the question only; the
// archive works from the two ids.
void TagsDialog::mergeInto(const Tag &merged, const Tag &kept, int documents)
{
    handler(module, mergeProcedure, [&] {
        if (!m_seams.messages.ask(this, tr("Confirm"),
                                  tr("Merge the tag \"%1\" into \"%2\"? The %n document(s) carrying \"%1\" will carry "
                                     "\"%2\" instead, and \"%1\" will be gone.",
                                     nullptr, documents)
                                      .arg(merged.name, kept.name)))
            return;
        // The tag to keep comes first here, the other way round from this method's own parameters.
        const Outcome<void> done = m_archive.mergeTags(kept.id, merged.id);
        if (!done) {
            m_seams.messages.error(this, done.problem().message);
        } else {
            m_statusBar->showMessage(tr("\"%1\" was merged into \"%2\".").arg(merged.name, kept.name));
            // Earlier merges into the tag that has just gone are redirected, so a reader of
            // merges() need not follow chains: after 3 into 5 and then 5 into 8, the entries are 3
            // to 8 and 5 to 8.
            for (TagMerge &earlier : m_merges) {
                if (earlier.kept == merged.id)
                    earlier.kept = kept.id;
            }
            m_merges << TagMerge{merged.id, kept.id};
        }
        // Runs after a failed merge too; the kept tag is selected if the archive still has it.
        refreshList(kept.id);
        m_tagList->setFocus();
    });
}

QList<TagMerge> TagsDialog::merges() const
{
    return m_merges;
}

void TagsDialog::onTagDoubleClicked()
{
    handler(module, doubleClickProcedure, [&] {
        if (const std::optional<TagId> id = selectedTag())
            editTag(*id);
    });
}

void TagsDialog::onEnterOnList()
{
    handler(module, keyDownProcedure, [&] {
        if (const std::optional<TagId> id = selectedTag())
            editTag(*id);
    });
}

bool TagsDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Enter on the list edits the selected tag rather than pressing the panel's default button.
    if (watched == m_tagList && event->type() == QEvent::KeyPress
        && isEnter(static_cast<QKeyEvent *>(event)->key())) {
        onEnterOnList();
        return true;
    }
    // The field cuts what goes past its limit without a sound; the note says why.
    if (watched == m_nameEdit && event->type() == QEvent::KeyPress) {
        // The filter runs before the field handles the key, so the note is worked out from what is
        // about to be inserted, and the event then goes on unchanged. Keys without printable text,
        // such as the arrows or Backspace, leave the note to the textEdited slot.
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Paste))
            noteNameInput(QGuiApplication::clipboard()->text());
        else if (!key->text().isEmpty() && key->text().at(0).isPrint())
            noteNameInput(key->text());
    }
    return QDialog::eventFilter(watched, event);
}

// Shows the note when the insertion would not fit and hides it when it would. Selected text counts
// as replaced: with a limit of 15, a full field with 4 characters selected keeps 11, so 4 more fit
// and 5 bring up the note.
void TagsDialog::noteNameInput(const QString &inserted)
{
    if (m_nameEdit->isReadOnly())
        return;
    const qsizetype kept = m_nameEdit->text().size() - m_nameEdit->selectedText().size();
    m_lengthNote->setVisible(kept + inserted.size() > m_nameEdit->maxLength());
}

void TagsDialog::keyPressEvent(QKeyEvent *event)
{
    // Escape leaves the panel as Cancel does; from the list it closes the window.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && isPanelShown()) {
        onCancelClicked();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TagsDialog::onSaveClicked()
{
    handler(module, saveProcedure, [&] {
        // When the name is refused, saveTag has already told the user why, and has either left the
        // panel open or gone back to the list itself.
        if (!saveTag())
            return;
        refreshList();
        showPanel(false);
    });
}

// Stays on the panel for the next tag. A successful saveTag has dropped m_editedTag, so even after
// an edit the next save adds a new tag.
void TagsDialog::onSaveAndNewClicked()
{
    handler(module, saveAndNewProcedure, [&] {
        if (!saveTag())
            return;
        refreshList();
        clearPanel();
        m_nameEdit->setFocus();
    });
}

// The typed text is not written anywhere; it stays in the hidden field until New or Edit clears
// the panel.
void TagsDialog::onCancelClicked()
{
    handler(module, cancelProcedure, [&] {
        showPanel(false);
        refreshList();
    });
}

// Does from the keyboard what a header click does: the column already sorted by turns its order,
// another one starts with its initial order, which is descending for the counts and ascending for
// the names, whose header holds no such role. Setting the indicator emits sortIndicatorChanged,
// and the slot connected to it stores the order and refills the list.
void TagsDialog::sortBy(int column)
{
    QHeaderView *header = m_tagList->horizontalHeader();
    const QVariant initial = m_tagList->horizontalHeaderItem(column)->data(Qt::InitialSortOrderRole);
    Qt::SortOrder order = initial.isValid() ? static_cast<Qt::SortOrder>(initial.toInt()) : Qt::AscendingOrder;
    if (header->sortIndicatorSection() == column)
        order = header->sortIndicatorOrder() == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    header->setSortIndicator(column, order);
}

// Rebuilds the table from the archive in the order the header shows. The given tag is selected
// again; when none is given or it is gone the first row is taken, and an empty list has no
// selection.
void TagsDialog::refreshList(std::optional<TagId> selected)
{
    guarded(module, refreshProcedure, [&] {
        // By name as the archive orders them; by count with ties in that order.
        QList<TagUse> tags = m_archive.tagUses();
        const QHeaderView *header = m_tagList->horizontalHeader();
        const bool ascending = header->sortIndicatorOrder() == Qt::AscendingOrder;
        // A stable sort in each direction keeps equal counts in name order: a with 2, b with 5 and
        // c with 2 give b, a, c when falling, where reversing the rising result would give b, c,
        // a.
        if (header->sortIndicatorSection() == countColumn)
            std::stable_sort(tags.begin(), tags.end(), [ascending](const TagUse &a, const TagUse &b) {
                // Both comparisons are strict, as the sort requires: equal counts must not compare
                // as less in either direction.
                return ascending ? a.documents < b.documents : a.documents > b.documents;
            });
        else if (!ascending)
            std::reverse(tags.begin(), tags.end());
        // Going to zero rows first drops the old items and the selection; the second call makes
        // empty rows for the loop to fill.
        m_tagList->setRowCount(0);
        m_tagList->setRowCount(static_cast<int>(tags.size()));
        // A name wider than its column is cut in its middle; the tooltip shows it whole.
        const int margin = 2 * (m_tagList->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_tagList) + 1);
        const int room = m_tagList->columnWidth(nameColumn) - margin;
        int selectedRow = 0;
        for (int row = 0; row < m_tagList->rowCount(); ++row) {
            const Tag &tag = tags[row].tag;
            auto *item = new QTableWidgetItem(tag.name);
            item->setData(idRole, tag.id);
            if (m_tagList->fontMetrics().horizontalAdvance(tag.name) > room)
                item->setToolTip(tag.name);
            m_tagList->setItem(row, nameColumn, item);
            auto *count = new QTableWidgetItem(locale().toString(tags[row].documents));
            count->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_tagList->setItem(row, countColumn, count);
            if (selected == tag.id)
                selectedRow = row;
        }
        if (m_tagList->rowCount() > 0)
            m_tagList->selectRow(selectedRow);
    });
}

// Reads the tag afresh by its id rather than taking the name from the list, and fills the panel
// before showing it. When the tag is gone, the list stays in view and m_editedTag keeps its value.
void TagsDialog::editTag(TagId id)
{
    guarded(module, editProcedure, [&] {
        clearPanel();
        const std::optional<Tag> tag = m_archive.tag(id);
        if (!tag) {
            reportMissing(id);
            return;
        }
        // A tag named elsewhere may be longer than may be typed here; it is shown whole, and
        // kept whole unless the user shortens it.
        m_nameEdit->setMaxLength(std::max(nameLength, static_cast<int>(tag->name.size())));
        // The limit has to be raised before this, or setText would cut a long name to the usual
        // length.
        m_nameEdit->setText(tag->name);
        m_editedTag = tag->id;
        showPanel(true);
        m_nameEdit->setFocus();
        m_nameEdit->selectAll();
        setPanelTitle(tr("Editing %1").arg(tag->name));
    });
}

// Adds or renames, depending on m_editedTag, and returns true once the archive has taken the name,
// with the panel cleared and no tag being edited. A refusal is shown to the user here and gives
// false, so callers need no message of their own.
bool TagsDialog::saveTag()
{
    return guarded(module, saveTagProcedure, [&] {
        const QString name = m_nameEdit->text();
        // Only an empty name is turned down here; any other goes to the archive, whose own message
        // is shown if it refuses.
        if (name.isEmpty()) {
            m_seams.messages.error(this, tr("Please enter a valid description"));
            m_nameEdit->setFocus();
            return false;
        }
        if (!m_editedTag) {
            const Outcome<Tag> added = m_archive.addTag(name);
            if (!added) {
                m_seams.messages.error(this, added.problem().message);
                return false;
            }
        } else if (const Outcome<void> renamed = m_archive.renameTag(*m_editedTag, name); !renamed) {
            const Problem &problem = renamed.problem();
            if (problem.kind != Problem::Kind::NotFound) {
                m_seams.messages.error(this, problem.message);
                return false;
            }
            // Deleted by another program meanwhile: there is nothing left to edit.
            m_seams.messages.show(this, Messages::Icon::Critical, tr("Cannot Update"), problem.message,
                                  Messages::Buttons::Ok);
            m_editedTag.reset();
            refreshList();
            showPanel(false);
            return false;
        }
        clearPanel();
        m_editedTag.reset();
        return true;
    });
}

// Puts the panel into its state for a new tag, including the usual length limit that editTag may
// have raised. It leaves m_editedTag alone, so callers set or drop that themselves.
void TagsDialog::clearPanel()
{
    guarded(module, clearProcedure, [&] {
        m_nameEdit->clear();
        m_nameEdit->setMaxLength(nameLength);
        // Clearing the field from code does not emit textEdited, so the slot that hides the note
        // would not run.
        m_lengthNote->hide();
        setPanelTitle(newTagTitle());
    });
}

} // namespace filora
