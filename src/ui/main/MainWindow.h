#pragma once

#include "archive/Archive.h"
#include "settings/Settings.h"
#include "ui/common/Seams.h"
#include "ui/common/TagPicker.h"
#include "ui/common/Windows.h"

#include <QFutureWatcher>
#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QLabel;
class QPushButton;
class QSplitter;
class QTableWidget;
class QToolBar;
class QToolButton;

namespace filora {

class BulkActions;

class DateField;
class DocumentExporter;
class ElidedLabel;
class LinkLabel;
class PopupMenu;
class PreviewPane;
class ResultSelection;
class ResultsModel;
class ResultsView;
class TextReadingStatus;
class TitledFrame;
class TagMatchChoice;
class WordsField;
struct ArchiveCheckRun;

// The main window: the filter of tags and dates, the documents it finds and the actions on
// them. Opens on the archive with the filter kept from the last run, searched as the window
// first shows so that its first frame already lists the results; a failing search is
// reported and leaves the list empty, so the window is always there to reach Maintenance.
// Once its first frame is painted, it checks the archive on a worker thread and offers what it finds.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // The archive and the settings must outlive the window.
    MainWindow(Archive &archive, Settings &settings, const Seams &seams, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Searches the archive for the filter as it stands and stores the filter. With words, the
    // results come a moment later, from a worker; a later search drops an earlier one's.
    void runSearch();
    // The filter kept from the last run is searched when the window is first shown.
    void setVisible(bool visible) override;

signals:
    // A check of the archive has ended and its findings have been dealt with.
    void archiveCheckFinished();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    // The toolbar.
    void onNewTriggered();
    void onImportTriggered();
    void onEditTriggered();
    void onDeleteTriggered();
    void onLocateTriggered();
    void onOpenTriggered();
    void onPreviewToggled();
    void onMaintenanceTriggered();
    void onHelpTriggered();
    void onExitTriggered();

    // The menus.
    void onTagMaintenanceChosen();
    void onCheckArchiveChosen();
    void onReadTextAgainChosen();
    void onOcrLanguageChosen(const QString &language);
    void onBackUpChosen();
    void onBackUpNowClicked();
    void onDataLocationChosen();
    void onOnlineHelpChosen();
    void onSupportChosen();
    void onAboutChosen();

    // The filter and the results.
    void onAddTagRequested(TagPicker::Trigger trigger);
    void onAddTagClicked();
    void onTagListClicked(int row, int column);
    void onAddAllClicked();
    void onAllDatesToggled();
    void onFromDateChanged();
    void onToDateChanged();
    void onWordsChanged();
    void onTagMatchChanged();
    void onResultSelectionChanged();
    void onResultActivated();

    void onFilesDropped(const QList<QUrl> &items);
    void onArchiveChecked();
    void onShowFiledClicked();

private:
    void buildToolbar();
    void buildFilter(QWidget *central);
    void buildResults(QWidget *central);
    // The results and the preview pane beside them, in a splitter whose handle the user drags.
    void buildPreview(QWidget *central);
    void buildMaintenanceMenu();
    // The installed OCR languages, those chosen ticked, and the packages missing for the others.
    void buildOcrLanguagesMenu();
    // The preferences' OCR languages, or the default ones when none are chosen.
    QStringList chosenOcrLanguages() const;
    void buildHelpMenu();
    void buildStatusBar();

    void openOnArchive();
    void chooseDoubleClickAction(DoubleClickAction action);
    // The width that shows a whole typical value and the caption of a results column.
    int fittingWidth(int column) const;
    // The user's widths of the date and file name columns, or widths that fit them; the
    // description takes the rest. Widths the user drags are kept in the settings.
    void restoreResultsColumns();

    void loadTags();
    void pruneTagList(const QList<TagMerge> &merges);
    void appendTagRow(const Tag &tag);
    // Shows `tag` in the filter's row `row`, with its remove icon.
    void fillTagRow(int row, const Tag &tag);
    int listedRow(const QString &name) const;
    TagId listedTag(int row) const;
    void unshadeTagIcons();
    void addTypedTag();
    void shadeTagsOfSelection();
    // Shows the selected document's first page in the preview pane, when the pane is shown.
    void previewSelection();
    void restoreFilter();
    void storeFilter();
    // Searches words on the worker, or at once (on this thread); shows the results anew, or
    // keeping the selected document and the scroll position (a refresh).
    enum class Words { Later, AtOnce };
    enum class View { Anew, Kept };
    void search(Words when, View view);
    void showFoundByWords(SearchResult result, const QString &words, View view);
    // Runs a search; a failure is reported and leaves the list empty.
    void searching(const std::function<void()> &search);
    QList<TagId> pickableTags() const;

    ResultSelection resultSelection() const;
    // The first selected row.
    std::optional<int> selectedRow() const;
    std::optional<DocumentId> selectedId() const;
    // The selected row's document; none when no row is selected, or, after telling the user,
    // when another program deleted it.
    std::optional<Document> selectedDocument();
    // The selected rows' documents in their order; one as selectedDocument() gives it, of several
    // those another program deleted left out.
    QList<Document> selectedDocuments();
    // The stored PDF of a document; none, after telling the user why, when the archive refuses it.
    std::optional<QString> pdfOf(const Document &document);
    // Opens the document dialog on a new document, and afterwards shows what it filed.
    QList<FiledDocument> newDocument(const DocumentRequest &request = {});
    // Files (and folders of files) brought in by a drop or the file chooser: one new document of
    // them all, or, when a folder is among them and the user wants it, one of each in turn.
    void importItems(const QList<QUrl> &items);
    // The queue of one document per file; each starts with the tags of the one filed before it
    // when the tags are to be kept. A file not filed asks whether to go on with the next.
    void importEach(const QStringList &files);
    QList<TagId> tagIdsOf(const FiledDocument &filed);
    void editDocument();
    void openDocument();
    void locateDocument();
    void deleteDocument();
    void refreshAfterDialog();
    // Says in the status bar what the document dialog filed, and selects the last one filed;
    // when the filter does not show it, offers to change the filter so that it does.
    void reportFiled(const QList<FiledDocument> &filed);
    // Backs up into `target`, asking for a folder when it is empty, and says how it went.
    void backUp(QString target);
    void showBackupReminder();
    // Selects the document in the results and scrolls to it; false when the results lack it.
    bool selectResultOf(DocumentId id);
    // Changes the filter as little as shows the document: one of its tags added, the dates widened.
    void widenFilterFor(const Document &document, const QStringList &tagNames);

    // Starts the check at opening on a worker thread; it says only what it finds.
    void startArchiveCheck();
    // Lets a running check end and drops its findings: the archive must not be used after the window.
    void stopArchiveCheck();
    void offerUnfiledPdfs(const QStringList &pdfs);
    void listMissingPdfs(const QList<Document> &documents);

    Archive &m_archive;
    Settings &m_settings;
    Seams m_seams;

    QToolBar *m_toolbar = nullptr;
    QAction *m_editAction = nullptr;
    // Its undo is forgotten once the window's own Edit or Delete changes documents.
    BulkActions *m_bulkActions = nullptr;
    QAction *m_maintenanceAction = nullptr;
    QAction *m_helpAction = nullptr;
    QAction *m_previewAction = nullptr;
    TitledFrame *m_filterFrame = nullptr;
    TitledFrame *m_resultsFrame = nullptr;
    QCheckBox *m_allDates = nullptr;
    DateField *m_from = nullptr;
    DateField *m_to = nullptr;
    LinkLabel *m_addAll = nullptr;
    TagPicker *m_tagPicker = nullptr;
    QToolButton *m_addTag = nullptr;
    QTableWidget *m_tagList = nullptr;
    TagMatchChoice *m_tagMatch = nullptr;
    WordsField *m_wordsField = nullptr;
    ResultsView *m_resultsView = nullptr;
    QSplitter *m_resultsSplitter = nullptr;
    PreviewPane *m_preview = nullptr;
    PopupMenu *m_maintenanceMenu = nullptr;
    PopupMenu *m_ocrLanguagesMenu = nullptr;
    PopupMenu *m_helpMenu = nullptr;
    ElidedLabel *m_statusText = nullptr;
    QPushButton *m_showFiledButton = nullptr;
    TextReadingStatus *m_textReading = nullptr;
    // When the last backup was made, and after 30 days without one the offer to make it.
    QLabel *m_backupStatus = nullptr;
    QPushButton *m_backUpNowButton = nullptr;
    // The document last filed, while the filter does not show it.
    std::optional<FiledDocument> m_unshownFiled;

    ResultsModel *m_results = nullptr;
    DocumentExporter *m_exporter = nullptr;
    QIcon m_removeIcon;

    QFutureWatcher<ArchiveCheckRun> *m_check = nullptr;
    // Set when the window stops the running check: its wait for another program's write ends.
    std::shared_ptr<std::atomic<bool>> m_checkStop = std::make_shared<std::atomic<bool>>(false);
    bool m_paintedOnce = false;
    // The filter restored at opening is searched when the window first shows.
    bool m_firstSearchPending = false;
    // Counts the searches run, so that a search by words answered after a later one is dropped.
    quint64 m_searches = 0;
    // The filter as the preferences hold it, once read or stored.
    std::optional<SavedFilter> m_storedFilter;
    QList<TagId> m_storedTags;
    // The picker's tags, in its order, as last loaded.
    QList<TagId> m_pickableTags;
};

} // namespace filora
