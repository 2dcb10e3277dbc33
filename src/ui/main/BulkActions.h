#pragma once

#include "archive/BulkChange.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class QAction;
class QMenu;
class QPoint;
class QTableView;
class QWidget;

namespace filora {

class Messages;
class ResultsModel;

// The changes to every selected result at once: add a tag, remove a tag, set the date, and
// undo the last of them. Each is an action with its key on the window, and in the results
// list's context menu after the actions on documents. What a change did is told in a summary;
// documents it had to leave alone are named in a message.
class BulkActions : public QObject
{
    Q_OBJECT

public:
    // The archive, the messages, the list and its model must outlive the actions.
    BulkActions(Archive &archive, Messages &messages, QTableView &view, ResultsModel &results, QWidget &window);

    // The context menu shows these first.
    void setDocumentActions(const QList<QAction *> &actions);
    // Nothing to undo any more: the documents were changed since another way.
    void forgetLastChange();

signals:
    // The archive changed: the search is to run again.
    void changed();
    void reported(const QString &summary);

private slots:
    void onAddTagTriggered();
    void onRemoveTagTriggered();
    void onSetDateTriggered();
    void onUndoTriggered();
    void onContextMenuRequested(const QPoint &place);
    void onSelectionChanged();

private:
    QAction *addAction(const char *objectName, const QString &text, const QKeySequence &shortcut,
                       void (BulkActions::*slot)());
    QList<DocumentId> selectedIds() const;
    // The name of a tag, typed or picked from the tags offered; none when cancelled.
    std::optional<QString> askForTagName(const QString &title, const QString &prompt, const QList<Tag> &offered);
    // Takes a change's outcome: its undo, the summary, a message for the documents left alone.
    void finish(const Outcome<BulkChange> &outcome, const QString &summary);

    Archive &m_archive;
    Messages &m_messages;
    QTableView &m_view;
    ResultsModel &m_results;
    QWidget &m_window;
    QAction *m_addTag = nullptr;
    QAction *m_removeTag = nullptr;
    QAction *m_setDate = nullptr;
    QAction *m_undo = nullptr;
    QMenu *m_menu = nullptr;
    QList<QAction *> m_documentActions;
    // The last change, while it can be undone.
    std::optional<BulkUndo> m_lastChange;
};

} // namespace filora
