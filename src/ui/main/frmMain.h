#pragma once

#include <QIcon>
#include <QMainWindow>
#include <QString>

#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QStandardItemModel;
class QTableView;
class QTableWidget;
class QToolBar;
class QToolButton;

namespace filora {

class LinkLabel;
class PopupMenu;
class ResultsModel;
class TitledFrame;
struct FoundScan;

// The main window: the filter of tags and dates, the documents it finds and the actions on them.
class frmMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit frmMain(QWidget *parent = nullptr);

    // The frame.
    void Form_Load();
    void Form_Resize();
    void Form_QueryUnload();
    void TB1_ButtonClick(const QString &name);
    void Dmnu_ItemClick(int n);
    void mnu_maintenance();
    void mnu_Help();

    // The search.
    void pop_me();
    void fill_me();
    void color_tags();
    void cmdAdd_Click();
    void cmbTags_KeyDown(int key);
    void fgL_Click(int row, int column);
    void Label1_Click();
    void chkDates_Click();
    void dtFrom_Change();
    void dtTo_Change();
    void fgR_AfterRowColChange();

    // The saved filter.
    void load_filter();
    void save_filter();

    // The document actions.
    void edit_scan();
    void open_scan();
    void locate_scan();
    void delete_scan();
    void fgR_DblClick();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildToolbar();
    void buildFilter(QWidget *central);
    void buildResults(QWidget *central);

    void newScan();
    void pruneTagList();
    void appendTagRow(const QString &description, qint32 link);
    int listedRow(const QString &description) const;
    void whitenTagIcons();
    void clearPicker();
    // The row of the selected result; none when nothing is selected.
    std::optional<int> selectedResult() const;
    // The stored PDF of a result; none, after telling the user, when its stored names could
    // lead outside the data folder.
    std::optional<QString> documentPath(const FoundScan &scan);

    QToolBar *TB1 = nullptr;
    TitledFrame *frL = nullptr;
    TitledFrame *frR = nullptr;
    QCheckBox *chkDates = nullptr;
    QLabel *lblFrom = nullptr;
    QDateEdit *dtFrom = nullptr;
    QLabel *OsenXPLabel2 = nullptr;
    QDateEdit *dtTo = nullptr;
    QLabel *OsenXPLabel3 = nullptr;
    LinkLabel *Label1 = nullptr;
    QComboBox *cmbTags = nullptr;
    QToolButton *cmdAdd = nullptr;
    QTableWidget *fgL = nullptr;
    QTableView *fgR = nullptr;
    PopupMenu *Dmnu = nullptr;

    QStandardItemModel *m_tagItems = nullptr;
    ResultsModel *m_results = nullptr;
    QIcon m_removeIcon;
};

} // namespace filora
