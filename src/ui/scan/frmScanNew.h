#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <optional>

class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableWidget;
class QTimer;
class QToolButton;

namespace filora {

class PopupMenu;
class Scanner;

// The modal window that captures a new document or changes a stored one: its date, its
// description, its tags and its PDF. Reads scan_to_edit and never changes it.
class frmScanNew : public QDialog
{
    Q_OBJECT

public:
    // What the dialog holds while it is open.
    struct State
    {
        qint32 doc_link = 0; // the stored document being edited; 0 for a new one
        QString doc_fname;
        QString doc_location;
        bool have_scan = false; // the working PDF holds an unsaved scan of this dialog
        bool retain_tags = false; // the tag list stays after "Save && New"
        QString work_pdf;
    };

    // Scans with `scanner`; none leaves the dialog without scanning.
    explicit frmScanNew(Scanner *scanner, QWidget *parent = nullptr);

    const State &state() const { return m_state; }

    // Event handlers.
    void Form_Load();
    void Timer1_Timer();
    void cmdAdd_Click();
    void cmbTags_KeyDown(int keyCode);
    void fg1_Click();
    void cmdDrop_Click();
    void Dmnu_ItemClick(int index);
    void cmdScan_Click();
    void cmdView_Click();
    void cmdSave_Click();
    void cmdSave2_Click();
    void cmdCancel_Click();
    void cmdHelp_Click();
    void Form_QueryUnload();

    // Procedures.
    void fill_me();
    void clr_me();
    void enb_me();
    void pop_me();
    void scan_file(int source, QString &target);
    void del_tmpfile();
    void mnu_pdf();
    bool validate_save();
    bool save_me();

    // Every way of closing (Save, Cancel, Escape, the close box) ends here.
    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void appendTagRow(const QString &description, const QString &link);
    QStringList listedTagLinks() const;
    void clearPicker();
    void showMenuBelow(QWidget *button);
    void setRetainTags(bool retain);
    // The stored PDF of the edited document; none when its database names are not plain.
    std::optional<QString> storedPdf() const;
    void openStoredPdf();
    void saveNewDocument();
    void saveEditedDocument();
    // The scan button as the scanner's devices allow: "No scanner found" once a discovery found
    // none. A click while the first discovery runs shows the menu when the devices are known.
    void showScannerState();

    Scanner *m_scanner;
    bool m_scanMenuPending = false;
    State m_state;
    bool m_unloaded = false;
    QStandardItemModel *m_tagModel = nullptr;

    QFrame *OsenXPPicture1 = nullptr;
    QLabel *lblScan = nullptr;
    QToolButton *cmdScan = nullptr;
    QToolButton *cmdView = nullptr;
    QLabel *Picture1 = nullptr;
    PopupMenu *Dmnu = nullptr;
    QFrame *OsenXPPicture2 = nullptr;
    QLabel *OsenXPLabel4 = nullptr;
    QDateEdit *dt = nullptr;
    QLabel *OsenXPLabel5 = nullptr;
    QLineEdit *txtDescription = nullptr;
    QLabel *OsenXPLabel6 = nullptr;
    QComboBox *cmbTags = nullptr;
    QToolButton *cmdAdd = nullptr;
    QTableWidget *fg1 = nullptr;
    QPushButton *cmdHelp = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdSave = nullptr;
    QPushButton *cmdSave2 = nullptr;
    QToolButton *cmdDrop = nullptr;
    QTimer *Timer1 = nullptr;
};

} // namespace filora
