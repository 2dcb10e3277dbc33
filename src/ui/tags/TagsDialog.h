#pragma once

#include "archive/Archive.h"
#include "ui/common/Seams.h"
#include "ui/common/Windows.h"

#include <QDialog>
#include <QString>

#include <optional>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QStatusBar;
class QTableWidget;
class QToolBar;

namespace filora {

class Settings;

// The tag maintenance window: lists every tag of the archive with how many documents carry it,
// sorted by name or by that number (a click on the column's header, or Ctrl+1 and Ctrl+2 on the
// list, also in its context menu), adds, renames, deletes and merges tags.
// The list and the edit panel share one body and are never shown together. The archive
// decides what may be done; the window shows its answer.
class TagsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TagsDialog(Archive &archive, Settings &settings, const Seams &seams, QWidget *parent = nullptr);

    // The longest name that may be typed here.
    static constexpr int nameLength = 15;

    // The merges done so far; a tag merged into one that was merged later names the last.
    QList<TagMerge> merges() const;

    // Every way of closing the window ends here: its place is stored.
    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void onNewTriggered();
    void onEditTriggered();
    void onDeleteTriggered();
    void onMergeTriggered();
    void onTagDoubleClicked();
    void onSaveClicked();
    void onSaveAndNewClicked();
    void onCancelClicked();

private:
    void buildControls();
    void onEnterOnList();
    void showPanel(bool panel);
    bool isPanelShown() const;
    // Sorts the list by `column` as a click on its header does: its first order, then turned.
    void sortBy(int column);
    // Fills the list in the order the header shows, selecting `selected` when it is listed, else the first row.
    void refreshList(std::optional<TagId> selected = std::nullopt);
    // Merges the selected tag into the one chosen, once the user confirms.
    void mergeInto(const Tag &merged, const Tag &kept, int documents);
    // Opens the tag in the panel; a tag that is gone is reported and the list refreshed.
    void editTag(TagId id);
    // Adds or renames the tag in the panel; false, after its message, when the archive refused.
    bool saveTag();
    void clearPanel();
    void setPanelTitle(const QString &title);
    // The tag selected in the list; none when no row is.
    std::optional<TagId> selectedTag() const;
    // The same, after saying that one must be selected when none is.
    std::optional<TagId> chosenTag();
    void reportMissing(TagId id);
    // Shows the length note when inserting `inserted` into the name field will be cut short.
    void noteNameInput(const QString &inserted);

    Archive &m_archive;
    Settings &m_settings;
    const Seams m_seams;

    QToolBar *m_toolBar = nullptr;
    QAction *m_newAction = nullptr;
    QAction *m_editAction = nullptr;
    QAction *m_deleteAction = nullptr;
    QAction *m_mergeAction = nullptr;
    QStackedWidget *m_pages = nullptr;
    QTableWidget *m_tagList = nullptr;
    QGroupBox *m_panel = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    QLabel *m_lengthNote = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_saveAndNewButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QStatusBar *m_statusBar = nullptr;

    // The tag in the panel; none while a new tag is entered.
    std::optional<TagId> m_editedTag;
    QList<TagMerge> m_merges;
};

} // namespace filora
