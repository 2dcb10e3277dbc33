#pragma once

#include "archive/OfficeArchive.h"
#include "ui/common/Seams.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace filora {

class Settings;

// The data-location dialog: makes a new data folder with a database from the template, points
// to an existing one, or points a shared folder at an office archive on a database server (made
// there when its database is empty), stores it as the data folder and runs the start-up sequence
// again. Modeless; whenever it is shown it is the program's only window. `problem` says why
// the stored data folder could not be opened; empty when there was none to open.
class DataLocationDialog : public QDialog
{
    Q_OBJECT

public:
    explicit DataLocationDialog(Settings &settings, const Seams &seams, const QString &templatePath,
                                const QString &problem, QWidget *parent = nullptr);

    // The longest location or folder name that may be typed.
    static constexpr int boxLength = 200;

    // Escape and the title bar's close button cancel, as the Cancel button does.
    void reject() override;

private slots:
    void onBrowseLocationClicked();
    void onBrowseExistingClicked();
    void onBrowseSharedFolderClicked();
    void onOkClicked();
    void onCancelClicked();
    void onHelpClicked();

private:
    void buildControls();
    void load();
    QString explanatoryText() const;
    // Asks for a folder under a title that says what it is for; empty when cancelled.
    QString browse(const QString &title);
    // Makes the new folder, one level, in the location typed. False, after its message, when
    // the location is missing or the folder exists already; a refusal of the file system is
    // reported and thrown.
    bool createFolder();
    // The new database in the new folder; false, after its message, when it cannot be made.
    bool createDatabase(const QString &folder);
    // Points the shared folder at the office archive the server's fields name, made there when
    // its database is empty; false, after its message, when a field is missing or the folder or
    // the server is refused.
    bool joinOfficeArchive(const QString &folder);
    // The question the joining of the office archive asks, as this dialog words it.
    QString questionText(OfficeArchive::Question question, const ServerAddress &server, const QString &folder,
                         const QString &detail) const;

    Settings &m_settings;
    const Seams m_seams;
    const QString m_templatePath;
    const QString m_problem;

    QLabel *m_titleLabel = nullptr;
    QLabel *m_descriptionLabel = nullptr;
    QRadioButton *m_newOption = nullptr;
    QLineEdit *m_locationEdit = nullptr;
    QPushButton *m_browseLocationButton = nullptr;
    QLineEdit *m_folderNameEdit = nullptr;
    QRadioButton *m_existingOption = nullptr;
    QLineEdit *m_existingEdit = nullptr;
    QPushButton *m_browseExistingButton = nullptr;
    QRadioButton *m_serverOption = nullptr;
    QLineEdit *m_hostEdit = nullptr;
    QLineEdit *m_portEdit = nullptr;
    QLineEdit *m_databaseEdit = nullptr;
    QLineEdit *m_userEdit = nullptr;
    QLineEdit *m_passwordEdit = nullptr;
    QLineEdit *m_sharedFolderEdit = nullptr;
    QPushButton *m_browseSharedFolderButton = nullptr;
    QPushButton *m_helpButton = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};

} // namespace filora
