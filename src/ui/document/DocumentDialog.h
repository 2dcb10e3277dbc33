#pragma once

#include "archive/Archive.h"
#include "archive/WorkingPdf.h"
#include "scanner/ScannerDevice.h"
#include "ui/common/Seams.h"
#include "ui/common/TagPicker.h"
#include "ui/common/Windows.h"

#include <QDialog>
#include <QIcon>
#include <QString>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace filora {

class DateField;
class PopupMenu;
class Scanner;
class Settings;

// The modal window that captures a new document, changes a stored one or files a PDF found in
// the archive: its date, its description, its tags and its PDF. Scans into a working PDF of its
// own in Filora's folder; the archive decides what may be saved, and the window shows its answer.
class DocumentDialog : public QDialog
{
    Q_OBJECT

public:
    // `ownFolder` is Filora's own folder, where the working PDF lies.
    DocumentDialog(Archive &archive, Settings &settings, const Seams &seams, Scanner &scanner,
                   const QString &ownFolder, const DocumentRequest &request, QWidget *parent = nullptr);

    // At least one document was saved since the dialog opened ("Save & New" saves and stays open).
    bool hasSaved() const { return !m_filed.isEmpty(); }
    // What each save since the dialog opened filed, in the order of the saves.
    QList<FiledDocument> filed() const { return m_filed; }
    // The stored document being changed; none while a new one is captured.
    std::optional<DocumentId> editedDocument() const;
    // The working PDF: the scans of this dialog, and nothing else's.
    QString workingPdfPath() const { return m_workingPdf.path(); }
    // The working PDF holds a scan not saved yet.
    bool hasScan() const { return m_hasScan; }

    // Every way of closing (Save, Cancel, Escape, the close box) ends here.
    void done(int result) override;
    // Cancel, Escape and the close box: a scan not saved is dropped only when the person agrees.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void onScanClicked();
    void onViewClicked();
    void onViewScanTriggered();
    void onViewStoredTriggered();
    void onAddTagRequested(TagPicker::Trigger trigger);
    void onAddTagClicked();
    void onTagListClicked(int row, int column);
    void onSaveOptionsClicked();
    void onKeepTagsTriggered();
    void onClearTagsTriggered();
    void onSaveClicked();
    void onSaveAndNewClicked();
    void onCancelClicked();
    void onHelpRequested();
    void onDevicesFound();

private:
    void buildControls();
    // Opens the document the request names; one that is gone leaves the dialog for a new one.
    void loadRequest(const DocumentRequest &request);
    // Empties the dialog for the next new document; the tags stay when the settings say so.
    void clearDocument();
    void updateScanPanel();
    void refreshPicker();
    void appendTagRow(const Tag &tag);
    // The row listing the tag; -1 when none does.
    int tagRow(TagId id) const;
    QList<TagId> listedTags() const;
    void removeTagRow();
    void scanFrom(const ScannerDevice &device);
    void removeWorkingPdf();
    // True when nothing scanned would be lost, or the person agrees to lose it.
    bool mayDiscardScan();
    void showViewChoice();
    void openStoredPdf();
    void openScan();
    // The PDF the document has on file: the edited document's, or the unfiled one.
    Outcome<QString> storedPdf();
    bool validateSave();
    bool save();
    // The edited document was deleted by another program: offers to file what the dialog holds
    // as a new document, and returns its number. None when declined (nothing changes) or refused
    // (the reason shown).
    std::optional<DocumentId> fileDeletedAsNew(DocumentDraft draft);
    // Keeps what a save filed, as the dialog shows it.
    void recordFiled(DocumentId id, const DocumentDraft &draft);
    void setRetainTags(bool retain);
    // The scan button as the scanner's devices allow: "No scanner found" once a discovery found
    // none. A click while the first discovery runs shows the menu when the devices are known.
    void showScannerState();
    void showScannerMenu();

    Archive &m_archive;
    Settings &m_settings;
    const Seams m_seams;
    Scanner &m_scanner;
    WorkingPdf m_workingPdf;

    std::optional<Document> m_edited;
    // A PDF under scanned_files that no document names, filed where it lies unless a scan replaces it.
    QString m_unfiledPdf;
    bool m_hasScan = false;
    // The pages of the scan in the working PDF.
    int m_scannedPages = 0;
    QList<FiledDocument> m_filed;
    bool m_scanMenuPending = false;
    bool m_closed = false;
    QIcon m_removeIcon;

    QLabel *m_scanLabel = nullptr;
    QLabel *m_pagesLabel = nullptr;
    QToolButton *m_scanButton = nullptr;
    QToolButton *m_viewButton = nullptr;
    PopupMenu *m_menu = nullptr;
    DateField *m_dateEdit = nullptr;
    QLineEdit *m_descriptionEdit = nullptr;
    TagPicker *m_tagPicker = nullptr;
    QToolButton *m_addTagButton = nullptr;
    QTableWidget *m_tagList = nullptr;
    QPushButton *m_helpButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_saveAndNewButton = nullptr;
    QToolButton *m_saveOptionsButton = nullptr;
};

} // namespace filora
