#pragma once

#include "archive/Archive.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace filora {

// What the document dialog is opened for: a new document, a stored one to change, or a PDF
// found under scanned_files that no document names, to be filed where it lies.
struct DocumentRequest
{
    std::optional<DocumentId> edit;
    QString unfiledPdf;
    // For a new document: files (PDFs, pictures) imported as its pages as the dialog opens, in
    // this order, and the tags it starts with (those of the document filed before it, when a
    // queue of documents keeps them).
    QStringList importFiles = {};
    QList<TagId> tags = {};
};

// What one save of the document dialog filed, as the dialog saved it.
struct FiledDocument
{
    DocumentId id = 0;
    QDate date;
    QString description;
    // Known when the dialog scanned them; none when a change kept the stored PDF, or for a
    // PDF filed where it lies.
    std::optional<int> pages;
    QStringList tags;
};

// A tag merged into another in the tag maintenance window: `merged` is gone, its documents carry `kept`.
struct TagMerge
{
    TagId merged = 0;
    TagId kept = 0;
};

// How one window opens another. The program makes the real windows; tests substitute a
// recorder. Keeps each window's library free of the others.
class Windows
{
public:
    virtual ~Windows() = default;
    // The start-up sequence again, after a data folder was chosen.
    virtual void restart() = 0;
    // Modeless windows: the main window over the open archive, and the data-location dialog,
    // which shows `problem` (why the stored data folder could not be opened) when not empty.
    virtual void showMainWindow() = 0;
    virtual void showDataLocation(const QString &problem) = 0;
    // Modal windows; each returns when the window has closed. showDocument returns what was
    // filed while it was open, in the order of the saves ("Save & New" saves and stays open).
    virtual QList<FiledDocument> showDocument(QWidget *parent, const DocumentRequest &request) = 0;
    // Returns the merges made while it was open, each naming the tag that finally kept the documents.
    virtual QList<TagMerge> showTagMaintenance(QWidget *parent) = 0;
    virtual void showArchiveCheck(QWidget *parent) = 0;
    virtual void showAbout(QWidget *parent) = 0;
};

} // namespace filora
