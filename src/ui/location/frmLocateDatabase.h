#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace filora {

// The data-location dialog: creates a new data folder from the template database, or points
// to an existing one, stores it as dblocation and runs the start-up sequence again.
// Modeless; whenever it is shown it is the program's only window.
class frmLocateDatabase : public QDialog
{
    Q_OBJECT

public:
    explicit frmLocateDatabase(QWidget *parent = nullptr);

    void Form_Load();
    void cmdBrowse1_Click();
    void cmdBrowse2_Click();
    void cmdSave_Click();
    void cmdCancel_Click();
    void cmdHelp_Click();
    // Creates location/folder name, one level. False, after its message, when the location is
    // missing or the folder exists already.
    bool create_folder();

    // Escape and the title bar's close button cancel, as cmdCancel does.
    void reject() override;

private:
    void buildControls();
    QString explanatoryText() const;
    QString browse();

    QLabel *pic1Title = nullptr;
    QLabel *pic1Description = nullptr;
    QRadioButton *opt1 = nullptr;
    QLineEdit *txtLocation = nullptr;
    QPushButton *cmdBrowse1 = nullptr;
    QLineEdit *txtFolder = nullptr;
    QRadioButton *opt2 = nullptr;
    QLineEdit *txtLocation2 = nullptr;
    QPushButton *cmdBrowse2 = nullptr;
    QPushButton *cmdHelp = nullptr;
    QPushButton *cmdSave = nullptr;
    QPushButton *cmdCancel = nullptr;
};

} // namespace filora
