#pragma once

#include "archive/Outcome.h"

#include <QList>
#include <QString>

namespace filora {

// The folders and files of one data folder, each found with links followed and refused when it
// lies outside the data folder, so that no name in the database and no link on disk leads a
// write or a stored PDF anywhere else.
class ArchiveFolder
{
public:
    // `root`: the data folder, already resolved.
    explicit ArchiveFolder(QString root);

    const QString &root() const { return m_root; }

    // One plain name: not empty, not "." or "..", no separator and no NUL.
    static bool isPlainName(const QString &name);
    // The sentence for a document whose folder or file name is not a plain name.
    static QString notPlainText();

    // The resolved path of `path` is the data folder or lies in it.
    bool holds(const QString &resolved) const;

    // scanned_files, resolved; created when `create` and missing.
    Outcome<QString> pdfFolder(bool create) const;
    // scanned_files/<location>, resolved; created one level at a time when `create` and missing.
    Outcome<QString> monthFolder(const QString &location, bool create) const;
    // scanned_files/<location>/<fileName>, resolved when it exists.
    Outcome<QString> storedFile(const QString &location, const QString &fileName, bool createFolder) const;

    // The month folders under scanned_files that lie inside the data folder: their names, as
    // the documents' rows give them, and their resolved paths.
    struct Month
    {
        QString name;
        QString path;
    };
    QList<Month> monthFolders() const;

private:
    // parent/name with links followed; refused when a link leads outside or nowhere. A name
    // that does not exist yet is kept as it is.
    Outcome<QString> step(const QString &parent, const QString &name) const;
    Outcome<QString> folder(const QString &parent, const QString &name, bool create) const;

    QString m_root;
};

} // namespace filora
