#pragma once

#include "core/TagMatch.h"
#include "settings/PreferencesFile.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

namespace filora {

// What a double click on a result does.
enum class DoubleClickAction { Edit, Open, Locate };

// The filter the main window keeps for the next start.
struct SavedFilter
{
    bool allDates = false;
    std::optional<QDate> from; // none when never stored or unreadable
    std::optional<QDate> to;
    QSet<qint32> tags; // the tags ticked in the filter
    QString words = {}; // the words searched for in the documents' text; empty for none
    TagMatch match = TagMatch::Any; // how the tags are matched

    bool operator==(const SavedFilter &) const = default;
};

// How the tags window orders its list: by name or by the number of documents carrying each tag.
struct TagListOrder
{
    bool byDocuments = false;
    bool ascending = true;

    bool operator==(const TagListOrder &) const = default;
};

// The user's settings over the preferences file. Every element name lives in one table of
// keys and defaults (Settings.cpp); callers never spell an element name.
class Settings
{
public:
    enum class Key {
        DataFolder,  // dblocation
        HelpHost,    // helphost, default "https://filora.example.org"
        DoubleClick, // DoubleClick: "Edit", "Open" or "Locate"
        RetainTags,  // retaintags: "1" or "0"
        AllDates,    // chkDates: "1" or "0"
        FilterFrom,  // dtFrom: a date number
        FilterTo,    // dtTo: a date number
        FilterWords, // filterWords: the words of the text search, as typed
        FilterMatch, // filterMatch: how the filter matches its tags, "any", "all" or "none"; default "any"
        ResultsColumns, // resultsColumns: the results' date and file name widths, "90,180"
        AddPages,    // addpages: "1" when a scan or an import adds its pages to the document, "0" when it replaces it
        PreviewShown,   // previewPane: "1" or "0", default "1"
        PreviewWidth,   // previewWidth: the preview pane's width, "240"
        OcrLanguages,   // ocrlanguages: Tesseract's names joined by "+", "deu+eng"; empty for the default
        LastBackup,     // lastBackup: the date number of the last backup made from the window
        BackupTarget,   // backupTarget: the folder it went into
        TagsOrder,      // tagsOrder: the tags window's order, "name ascending" (the default), "name descending",
                        // "documents descending" or "documents ascending"
    };

    // How reading the file went.
    enum class LoadResult {
        Missing, // no file yet: a first run
        Read,
        Empty,      // an empty file, as a crash of an earlier version left it: settings start empty
        Damaged,    // not XML, too large or too deep: moved to damagedCopy(), settings start empty
        Unreadable, // cannot be read now, or could not be moved aside: left as it is, settings start empty
    };

    // The preferences file in `folder` (Filora_Preferences.xml).
    explicit Settings(const QString &folder);

    // The root element that keeps `key`, and what a missing or empty one stands for.
    static QString elementName(Key key);
    static QString defaultValue(Key key);

    const QString &path() const { return m_path; }
    LoadResult load();
    // Why the last load() did not read the file (Damaged, Unreadable); empty otherwise.
    const QString &loadProblem() const { return m_loadProblem; }
    // Where the last load() kept a damaged file; empty unless Damaged.
    const QString &damagedCopy() const { return m_damagedCopy; }
    // Writes the whole file safely; on failure the previous file stays whole.
    bool save(QString *error = nullptr) const;

    QString value(Key key) const; // the default when the element is missing or empty
    void setValue(Key key, const QString &value);

    QString dataFolder() const { return value(Key::DataFolder); }
    void setDataFolder(const QString &folder) { setValue(Key::DataFolder, folder); }
    // The page at `path` ("/help/index.html") of the help host; a host without a scheme gets https.
    QUrl webPage(const QString &path) const;
    std::optional<DoubleClickAction> doubleClickAction() const; // none when not chosen yet
    void setDoubleClickAction(DoubleClickAction action);
    bool retainTags() const;
    void setRetainTags(bool retain);
    // A scan or an import in the document dialog adds its pages at the end instead of replacing
    // the document's.
    bool addPages() const;
    void setAddPages(bool add);

    // The saved filter: tags as <tagprofiles><filoraloadfilter><Tag<id>>1|0</…>, the words of the
    // text search as <filterWords>, how the tags are matched as <filterMatch> (any other text
    // stands for "any").
    SavedFilter filter() const;
    // Stores the filter; `knownTags` are all tags of the archive, each stored as ticked or not.
    void setFilter(const SavedFilter &filter, const QList<qint32> &knownTags);

    // The widths of the results' date and file name columns, in pixels at scale 1; empty when
    // none are stored or the stored text is not two positive widths.
    QList<int> resultsColumns() const;
    void setResultsColumns(const QList<int> &widths);

    // Whether the main window shows the preview pane, and the width the user gave it (pixels at
    // scale 1; none when none is stored or the stored text is no positive width).
    bool previewShown() const;
    void setPreviewShown(bool shown);
    std::optional<int> previewWidth() const;
    void setPreviewWidth(int width);

    // The languages chosen for OCR, Tesseract's names; empty for the default (the installed
    // languages that match the user's, then English: Archive::defaultOcrLanguages()).
    QStringList ocrLanguages() const;
    void setOcrLanguages(const QStringList &languages);

    // The day of the last backup made from the windows and the folder it went into; none (and an
    // empty folder) before the first.
    std::optional<QDate> lastBackup() const;
    QString backupTarget() const;
    void setLastBackup(const QDate &day, const QString &target);

    // The order the user last gave the tags window's list; by name, ascending, when none is
    // stored or the stored text is none of the four. Stored only once the user changes it, so
    // the file stays as earlier versions wrote it until then.
    TagListOrder tagListOrder() const;
    void setTagListOrder(const TagListOrder &order);

    // A window's stored position setting, element <window><setting> ("frmMainTop"); empty when none.
    QString windowSetting(const QString &window, const QString &setting) const;
    void setWindowSetting(const QString &window, const QString &setting, const QString &value);

    // The document itself, for the structured elements kept by their own modules (scanners).
    PreferencesFile &document() { return m_file; }
    const PreferencesFile &document() const { return m_file; }

private:
    QString m_path;
    PreferencesFile m_file;
    QString m_loadProblem;
    QString m_damagedCopy;
};

} // namespace filora
