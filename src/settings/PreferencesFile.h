#pragma once

#include "settings/PrefsElement.h"

#include <QByteArray>
#include <QDomDocument>
#include <QIODevice>
#include <QString>

namespace filora {

// The in-memory preferences document and the file it is read from and written to.
class PreferencesFile
{
public:
    static constexpr auto rootName = "Filora";
    static constexpr auto fileName = "Filora_Preferences.xml";
    // A damaged file is kept under its own name with this appended (and "-2", "-3", ... when taken).
    static constexpr auto damagedSuffix = ".damaged";
    // Larger or deeper files are refused before they are parsed: no real preferences come near.
    static constexpr qint64 maxFileSize = 16 * 1024 * 1024;
    static constexpr int maxDepth = 64;

    enum class Status {
        Missing, // no file
        Read,
        Empty,      // an empty file: nothing to keep, it stays
        Damaged,    // not XML, another root, too large or too deep: moved aside to a copy of its own
        Unreadable, // cannot be opened or read now, or a damaged file that could not be moved: left as it is
    };

    // Empties the document.
    void reset();
    // Reads the file into the document; any file not read leaves the document empty. A damaged
    // file is moved to the first free damagedPath(path, copy), never over an earlier copy, so
    // that the next save destroys neither. `reason` receives why the file was not read and
    // `keptAs` where a damaged file now lies.
    Status read(const QString &path, QString *reason = nullptr, QString *keptAs = nullptr);
    // read() for callers that only ask whether the file was taken.
    bool load(const QString &path) { return read(path) == Status::Read; }
    // Writes the whole document through a staged file: a failed write leaves the earlier file
    // intact and says why in `error`.
    bool save(const QString &path, QString *error = nullptr) const;
    // Writes the file's content into `device`. Refuses a document load() would not take back.
    bool write(QIODevice &device, QString *error = nullptr) const;
    // The file's content: an XML declaration and the document, indented by two.
    QByteArray toByteArray() const;

    // The name of the `copy`th damaged copy of `path`: "<path>.damaged", then "<path>.damaged-2", ...
    static QString damagedPath(const QString &path, int copy = 1);

    // Names the root element, creating it in an empty document.
    void setRootName(const QString &name);
    // The root element, created with the name "Filora" when the document is empty.
    PrefsElement root();
    // The root element for reading, never created: a null view when the document is empty.
    PrefsElement existingRoot() const;

    QString toString() const { return m_document.toString(2); }

private:
    QDomDocument m_document;
};

} // namespace filora
