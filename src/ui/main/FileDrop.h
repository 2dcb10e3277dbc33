#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class QMimeData;
class QWidget;

namespace filora {

class Messages;

// What a drop or the file chooser brings in, vetted: the files Filora imports, in the order
// given, a folder's files at its place in natural order (sub-folders included), and what was
// left out. Vetted in two steps, so that a huge folder can be asked about before each of its
// files is read: listing the items, then reading the kinds of the files found in folders.
struct IncomingFiles
{
    // Folders holding more files than this are asked about before their files are read.
    static constexpr qsizetype manyFiles = 1000;

    // The files to import, told by their content (once the folders' files are read).
    QStringList files;
    // Dropped items that are not taken, each with why ("notes.txt: not a PDF, JPEG, PNG or TIFF file").
    QStringList leftOut;
    // How many of the files were dropped as files, not found in a folder.
    qsizetype looseFiles = 0;
    // The folders among the items, by name; their hidden files and folders, and their files of other kinds.
    QStringList folders;
    int hiddenInFolders = 0;
    int otherKindsInFolders = 0;

    // Lists the items in their order, reading the kinds of the files dropped as files; files in
    // folders are found without following links to folders, and not read yet.
    static IncomingFiles list(const QList<QUrl> &items);
    // How many files found in folders are still to be read.
    qsizetype unread() const { return m_unread.size(); }
    // Reads the kinds of the files found in folders, leaving out those of other kinds.
    void readKinds();

    // The message naming what was left out, a few names at most; empty when nothing was.
    QString leftOutText() const;
    // Whether each file is to become a document of its own: Yes, No (one document of all), Cancel.
    QString eachQuestion() const;
    // Why nothing is imported from the folders dropped.
    QString noFilesText() const;
    // Whether to look through the files of folders holding more than manyFiles.
    QString manyFilesQuestion() const;

private:
    // The one folder by its name ("Invoices"), or several by their number ("the 2 folders").
    QString foldersNamed() const;

    // Where the files still to be read are in `files`, in ascending order.
    QList<qsizetype> m_unread;
};

// What to file of the items brought in, once the user was told what was left out and asked
// what needs asking.
struct ImportPlan
{
    QStringList files;
    // One document for each file, in turn; otherwise one document of them all.
    bool eachItsOwn = false;

    // Vets the items (IncomingFiles) and asks, on `parent`: before reading the files of a huge
    // folder, and, when folders are among the items, whether each file becomes its own
    // document. None when nothing is to be imported: nothing usable, or the user cancelled.
    static std::optional<ImportPlan> ask(const QList<QUrl> &items, Messages &messages, QWidget *parent);
};

// Takes file drops on a window and on every control in it that takes drops of its own (the
// text fields, which would otherwise take the files' names as text). A drag is accepted when it
// brings a local folder or a file Filora imports, and refused as it enters otherwise, so the
// pointer says no. The drop's items are handed on once the drop has ended.
class FileDrop : public QObject
{
    Q_OBJECT

public:
    // Watches `window` and the controls it holds now.
    explicit FileDrop(QWidget *window);

    // True when the drag brings a local folder or a supported file; reads files only until one is.
    static bool bringsFiles(const QMimeData *data);

signals:
    // The dropped items (local files and folders, and any others for the message on what was left out).
    void dropped(const QList<QUrl> &items);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Whether the drag under way brings files, as found when it entered.
    bool m_bringsFiles = false;
};

} // namespace filora
