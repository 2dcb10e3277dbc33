/*
 * Applies one tag or date change to all selected rows of the results list through the archive.
 * Each change handler takes the same course: read the document ids, ask in a modal dialog, call
 * the archive, and pass the outcome to finish(), which reports it, keeps the undo record and emits
 * the signals. That record is the state the handlers share. It is one change deep: finish()
 * replaces or drops it, and a successful undo uses it up.
 */
#include "ui/main/BulkActions.h"

#include "core/Clock.h"
#include "core/Guard.h"
#include "core/Product.h"
#include "ui/common/Messages.h"
#include "ui/common/ShortList.h"
#include "ui/main/DateChoiceDialog.h"
#include "ui/main/DocumentLine.h"
#include "ui/main/ResultSelection.h"
#include "ui/main/ResultsModel.h"
#include "ui/main/TagChoiceDialog.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QLocale>
#include <QMenu>
#include <QTableView>

#include <algorithm>

namespace filora {

namespace {

// Labels of the error report.
constexpr auto module = "frmMain";

} // namespace

BulkActions::BulkActions(Archive &archive, Messages &messages, QTableView &view, ResultsModel &results,
                         QWidget &window)
    : QObject(&window)
    , m_archive(archive)
    , m_messages(messages)
    , m_view(view)
    , m_results(results)
    , m_window(window)
{
    m_addTag = addAction("addTagToSelectedAction", tr("Add &Tag to Selected\u2026"), QKeySequence(Qt::CTRL | Qt::Key_T),
                         &BulkActions::onAddTagTriggered);
    m_removeTag = addAction("removeTagFromSelectedAction", tr("&Remove Tag from Selected\u2026"),
                            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T), &BulkActions::onRemoveTagTriggered);
    m_setDate = addAction("setDateOfSelectedAction", tr("Set &Date of Selected\u2026"),
                          QKeySequence(Qt::CTRL | Qt::Key_D), &BulkActions::onSetDateTriggered);
    m_undo = addAction("undoBulkChangeAction", tr("&Undo the Last Change"), QKeySequence::Undo,
                       &BulkActions::onUndoTriggered);
    m_menu = new QMenu(&m_view);
    m_menu->setObjectName(QStringLiteral("resultsMenu"));
    m_view.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&m_view, &QWidget::customContextMenuRequested, this, &BulkActions::onContextMenuRequested);
    // The view needs its model before this constructor runs, as the selection model comes with it.
    // Setting another model on the view later would bring a new selection model that this
    // connection does not follow.
    connect(m_view.selectionModel(), &QItemSelectionModel::selectionChanged, this, &BulkActions::onSelectionChanged);
    // A model reset clears the selection without a selectionChanged signal. Without this
    // connection the actions would stay enabled with no row selected.
    connect(&m_results, &QAbstractItemModel::modelReset, this, &BulkActions::onSelectionChanged);
    onSelectionChanged();
}

QAction *BulkActions::addAction(const char *objectName, const QString &text, const QKeySequence &shortcut,
                                void (BulkActions::*slot)())
{
    auto *action = new QAction(text, this);
    action->setObjectName(QLatin1String(objectName));
    action->setShortcut(shortcut);
    connect(action, &QAction::triggered, this, slot);
    // On the window, so that the keys work wherever its focus is.
    m_window.addAction(action);
    return action;
}

// Keeps the pointers only and takes no ownership, so the actions must live as long as the context
// menu can be opened.
void BulkActions::setDocumentActions(const QList<QAction *> &actions)
{
    m_documentActions = actions;
}

void BulkActions::onContextMenuRequested(const QPoint &place)
{
    // Filled afresh at each opening, so that a later setDocumentActions() takes effect. clear()
    // deletes only actions the menu itself owns, such as the separators; the ones added here
    // belong to other objects and survive.
    m_menu->clear();
    m_menu->addActions(m_documentActions);
    m_menu->addSeparator();
    m_menu->addActions({m_addTag, m_removeTag, m_setDate});
    m_menu->addSeparator();
    m_menu->addAction(m_undo);
    // A scroll area reports the place in coordinates of its viewport, not of the whole view with
    // its headers, hence the mapping through the viewport.
    m_menu->popup(m_view.viewport()->mapToGlobal(place));
}

void BulkActions::onSelectionChanged()
{
    const bool selected = m_view.selectionModel()->hasSelection();
    m_addTag->setEnabled(selected);
    m_removeTag->setEnabled(selected);
    m_setDate->setEnabled(selected);
    m_undo->setEnabled(m_lastChange.has_value());
}

QList<DocumentId> BulkActions::selectedIds() const
{
    return ResultSelection(m_view.selectionModel()->selection()).ids(m_results);
}

// exec() runs an event loop of its own, so callers read the selected ids before they call this.
// The change then goes to the documents the prompt counted.
std::optional<QString> BulkActions::askForTagName(const QString &title, const QString &prompt,
                                                  const QList<Tag> &offered)
{
    TagChoiceDialog dialog(title, prompt, offered, &m_window);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.tagName();
}

void BulkActions::onAddTagTriggered()
{
    handler(module, "bulk_add_tag", [&] {
        const QList<DocumentId> ids = selectedIds();
        if (ids.isEmpty())
            return;
        const std::optional<QString> name =
            askForTagName(tr("Add a Tag"), tr("&Tag to add to %n document(s):", nullptr, int(ids.size())),
                          m_archive.tags());
        if (!name)
            return;
        const Outcome<BulkChange> done = m_archive.addTagNamedTo(ids, *name);
        // The summary reads the outcome's value, which exists only on success. After a problem an
        // empty string is passed, and finish() returns before using it. The number changed picks
        // the plural form, and the name is the one the archive returned, not the one typed.
        finish(done,
               done ? tr("Tag '%1' added to %n document(s).", nullptr, done->changed).arg(done->tag.name) : QString());
    });
}

void BulkActions::onRemoveTagTriggered()
{
    handler(module, "bulk_remove_tag", [&] {
        const QList<DocumentId> ids = selectedIds();
        if (ids.isEmpty())
            return;
        // Only tags found on the selected documents are offered. With none there is nothing to
        // choose, so a message takes the place of the dialog.
        const QList<Tag> carried = m_archive.tagsCarriedBy(ids);
        if (carried.isEmpty()) {
            m_messages.show(&m_window, Messages::Icon::Information, QLatin1String(productName),
                            tr("The selected documents carry no tag."), Messages::Buttons::Ok);
            return;
        }
        const std::optional<QString> name = askForTagName(
            tr("Remove a Tag"), tr("&Tag to remove from %n document(s):", nullptr, int(ids.size())), carried);
        if (!name)
            return;
        // The dialog gives back a name, but the archive removes by id. The search covers all tags,
        // not just the carried ones, and ignores case: "invoice" finds "Invoice". A tag that
        // exists but is on none of the documents therefore still goes to the archive; only an
        // unknown name ends in the error.
        const QList<Tag> tags = m_archive.tags();
        const auto tag = std::ranges::find_if(
            tags, [&](const Tag &listed) { return listed.name.toCaseFolded() == name->toCaseFolded(); });
        if (tag == tags.cend()) {
            m_messages.error(&m_window, tr("There is no tag called \"%1\".").arg(*name));
            return;
        }
        const Outcome<BulkChange> done = m_archive.removeTagFrom(ids, tag->id);
        finish(done,
               done ? tr("Tag '%1' removed from %n document(s).", nullptr, done->changed).arg(tag->name) : QString());
    });
}

void BulkActions::onSetDateTriggered()
{
    handler(module, "bulk_set_date", [&] {
        const ResultSelection selection(m_view.selectionModel()->selection());
        if (selection.count() == 0)
            return;
        // firstRow() may be dereferenced because the count above is not zero. The first selected
        // document lends the dialog its date; today is used when that document cannot be had or
        // its date is not valid.
        const std::optional<Document> first = m_results.document(*selection.firstRow());
        const QDate shown = first && first->date.isValid() ? first->date : clock::today();
        // Taken before the dialog opens: a search may run again while it is open.
        const QList<DocumentId> ids = selection.ids(m_results);
        DateChoiceDialog dialog(tr("Set the Date"), tr("&Date of %n document(s):", nullptr, selection.count()), shown,
                                &m_window);
        if (dialog.exec() != QDialog::Accepted)
            return;
        const QDate date = dialog.date();
        const Outcome<BulkChange> done = m_archive.setDateOf(ids, date);
        finish(done, done ? tr("Date %1 set on %n document(s).", nullptr, done->changed)
                                .arg(QLocale().toString(date, QLocale::ShortFormat))
                          : QString());
    });
}

void BulkActions::finish(const Outcome<BulkChange> &outcome, const QString &summary)
{
    if (!outcome) {
        m_messages.error(&m_window, outcome.problem().message);
        return;
    }
    const BulkChange &change = *outcome;
    // The summary grows by a sentence for each count above zero. A tag put on 3 documents, with 1
    // unchanged and 1 gone, gives "Tag 'Tax' added to 3 document(s). 1 document(s) already as
    // asked. 1 document(s) no longer there."
    QStringList told{summary};
    if (change.unchanged > 0)
        told << tr("%n document(s) already as asked.", nullptr, change.unchanged);
    if (change.gone > 0)
        told << tr("%n document(s) no longer there.", nullptr, change.gone);
    // The undo is always of the latest change: one that changed nothing leaves nothing to undo.
    if (change.changed > 0) {
        m_lastChange = change.undo;
        m_undo->setEnabled(true);
    } else {
        forgetLastChange();
    }
    // Documents that kept their only tag have to be named, so they get a message besides the
    // summary: the sentences so far, a blank line, then one line per listed document.
    if (!change.refused.isEmpty()) {
        QStringList lines;
        for (const Document &document : change.refused)
            lines << documentLine(document);
        const QString text = told.join(QLatin1Char(' ')) + QStringLiteral("\r\n\r\n")
            + tr("%n document(s) kept the tag, as it is their only one:", nullptr, int(change.refused.size()))
            + QStringLiteral("\r\n") + shortList(lines).join(QStringLiteral("\r\n"));
        m_messages.show(&m_window, Messages::Icon::Information, QLatin1String(productName), text,
                        Messages::Buttons::Ok);
    }
    // The summary goes out even when nothing changed, while changed() needs at least one changed
    // document, so that a change without effect does not run the search again. The undo record is
    // already stored by now, so a listener that calls forgetLastChange() has the last word.
    emit reported(told.join(QLatin1Char(' ')));
    if (change.changed > 0)
        emit changed();
}

// Record and action are reset together, so that the action is not left enabled without a change to
// undo.
void BulkActions::forgetLastChange()
{
    m_lastChange.reset();
    m_undo->setEnabled(false);
}

void BulkActions::onUndoTriggered()
{
    handler(module, "bulk_undo", [&] {
        if (!m_lastChange)
            return;
        // After a problem the record is kept, so the same undo can be tried again.
        const Outcome<BulkUndone> undone = m_archive.undoBulkChange(*m_lastChange);
        if (!undone) {
            m_messages.error(&m_window, undone.problem().message);
            return;
        }
        // A success uses up the record even when some documents were kept or gone. There is no
        // redo, and a second undo does not reach an earlier change.
        forgetLastChange();
        QStringList told{tr("Last change undone on %n document(s).", nullptr, undone->restored)};
        if (undone->kept > 0)
            told << tr("%n document(s) changed since, kept as they are.", nullptr,
                       undone->kept);
        if (undone->gone > 0)
            told << tr("%n document(s) no longer there.", nullptr, undone->gone);
        emit reported(told.join(QLatin1Char(' ')));
        emit changed();
    });
}

} // namespace filora
