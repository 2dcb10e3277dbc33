#pragma once

#include "archive/Archive.h"
#include "archive/WorkingPdf.h"
#include "pdf/PdfImport.h"
#include "scanner/ScannerDevice.h"
#include "ui/common/Seams.h"
#include "ui/common/TagPicker.h"
#include "ui/common/Windows.h"

#include <QByteArray>
#include <QDialog>
#include <QIcon>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace filora {

class DateField;
class PageStrip;
class PopupMenu;
class Scanner;
class Settings;

// The modal window that captures a new document, changes a stored one or files a PDF found in
// the archive: its date, its description, its tags and its PDF. Scans and imports files (the
// Import button, files dropped on it, the files of the request) into a working PDF of its own in
// Filora's folder, replacing its pages or adding to them as the person chose; the archive
// decides what may be saved, and the window shows its answer.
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
    // The working PDF: the scans, imports and page changes of this dialog, and nothing else's.
    QString workingPdfPath() const { return m_workingPdf.path(); }
    // The working PDF holds a scan or an import not saved yet.
    bool hasScan() const { return m_hasScan; }

    // Every way of closing (Save, Cancel, Escape, the close box) ends here.
    void done(int result) override;
    // Cancel, Escape and the close box: a scan not saved is dropped only when the person agrees.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Local files of a kind the import takes are welcome; anything else is refused at once.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private slots:
    void onScanClicked();
    void onImportClicked();
    void onAddPagesToggled(bool add);
    void onRotateLeftRequested(int page);
    void onRotateRightRequested(int page);
    void onMoveRequested(int page, int to);
    void onDeleteRequested(int page);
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
    // Brings the files in as pages, in this order: a file already in the archive is asked about,
    // a PDF with a password asked for; the pages replace the document's or follow them as chosen.
    // A file that cannot be brought in is named in a message and nothing changes.
    void importFiles(const QStringList &paths);
    // importFiles now, or once the work under way is over: files dropped while the dialog waits
    // for a worker must not change the working PDF beside it.
    void importWhenFree(const QStringList &paths);
    // runInBackground, with drops refused meanwhile and the files that came waiting imported after.
    void work(const std::function<void()> &body);
    // The password of the PDF at `path`, asked for again after a wrong one; none to skip the file.
    std::optional<QString> askPassword(const QString &path, bool wrongBefore);
    // False when the person would rather not file the file again that `sha256` says is stored.
    bool mayImportAgain(const QString &path, const QByteArray &sha256);
    // Puts the sources' pages into the working PDF, replacing or following the document's own
    // (the stored PDF's, before this dialog changed it), and keeps the count. Throws ImportError
    // and PdfError with the working PDF as it was.
    void bringIn(const QList<ImportSource> &sources, PdfImport::Mode mode);
    // Scans and imports add their pages to the document.
    bool addsPages() const;
    // Makes the change on the working PDF at once (a copy of the stored PDF before this dialog
    // changed anything), then shows the pages; a change refused is said and leaves all as it was.
    // `select` is the page to be selected afterwards.
    void changePages(const std::function<void(const QString &)> &change, int select);
    // The strip shows the pages of the document as it would be saved now.
    void showPages();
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
    void saveSettings();
    // The scan button as the scanner's devices allow: "No scanner found" once a discovery found
    // none. A click while the first discovery runs shows the menu when the devices are known.
    void showScannerState();
    void showScannerMenu();

    Archive &m_archive;
    Settings &m_settings;
    const Seams m_seams;
    Scanner &m_scanner;
    const QString m_ownFolder;
    WorkingPdf m_workingPdf;

    std::optional<Document> m_edited;
    // A PDF under scanned_files that no document names, filed where it lies unless a scan replaces it.
    QString m_unfiledPdf;
    bool m_hasScan = false;
    // The working PDF began as a copy of the PDF on file (pages edited or added): saving it
    // replaces an unfiled PDF where it lies, where a scan replacing the pages is filed anew.
    bool m_workingFromFile = false;
    // The pages in the working PDF.
    int m_scannedPages = 0;
    // The SHA-256 of each file imported into the working PDF, recorded with the document.
    QList<QByteArray> m_sourceHashes;
    // The page to select once the strip shows the working PDF in place of the stored one; -1 for none.
    int m_pageToSelect = -1;
    // Files of the request, imported once the dialog shows.
    QStringList m_requestedImports;
    // A worker reads or writes the working PDF; files that came meanwhile wait their turn.
    bool m_working = false;
    QList<QStringList> m_waitingImports;
    QList<FiledDocument> m_filed;
    bool m_scanMenuPending = false;
    bool m_closed = false;
    QIcon m_removeIcon;

    QLabel *m_scanLabel = nullptr;
    QLabel *m_pagesLabel = nullptr;
    QToolButton *m_scanButton = nullptr;
    QPushButton *m_importButton = nullptr;
    QCheckBox *m_addPagesBox = nullptr;
    QToolButton *m_viewButton = nullptr;
    PageStrip *m_pageStrip = nullptr;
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
