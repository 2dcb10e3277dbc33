#pragma once

#include <QDialog>
#include <QString>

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

// The tag maintenance window: lists every tag, adds, renames and deletes tags. The list and
// the edit panel share one body and are never shown together.
class frmTags : public QDialog
{
    Q_OBJECT

public:
    explicit frmTags(QWidget *parent = nullptr);

    // The longest description a tag may be given here.
    static constexpr int descriptionLength = 15;

    void Form_Load();
    void Form_Unload();
    // `button` is the toolbar button's name: "New", "Edit" or "Delete".
    void TB1_ButtonClick(const QString &button);
    void fg1_DblClick();
    void fg1_KeyDown(int key);
    void cmdSave_Click();
    void cmdSaveNew_Click();
    void cmdCancel_Click();

    void fill_grid();
    void fill_me(const QString &link);
    bool save_me();
    void clr_box();

    // Every way of closing the window ends here.
    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildControls();
    void setEditMode(bool edit);
    bool isEditMode() const;
    // The tag row selected in the list; -1 when none.
    int selectedRow() const;
    void setFrameHeader(const QString &header);

    QToolBar *TB1 = nullptr;
    QAction *actNew = nullptr;
    QAction *actEdit = nullptr;
    QAction *actDelete = nullptr;
    QStackedWidget *body = nullptr;
    QTableWidget *fg1 = nullptr;
    QGroupBox *Frame1 = nullptr;
    QLabel *OsenXPLabel1 = nullptr;
    QLineEdit *txtDescription = nullptr;
    QPushButton *cmdSave = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdSaveNew = nullptr;
    QStatusBar *sb1 = nullptr;

    // The link of the tag in the edit panel; empty while a new tag is entered.
    QString edit_link;
};

} // namespace filora
