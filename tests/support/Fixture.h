#pragma once

#include "settings/Settings.h"
#include "support/TestSeams.h"
#include "ui/common/Seams.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace filora {
class Archive;
}

namespace filora::test {

// A fresh world for one test: the seams replaced by recorders, the error reports recorded,
// the user's data folder (XDG_DATA_HOME) in a temporary folder with Filora's own folder in it,
// and empty settings over the real preferences file there; dates in the US English locale.
class Fixture
{
    // First: everything else lives in it.
    QTemporaryDir m_dir;

public:
    Fixture();
    ~Fixture();
    Fixture(const Fixture &) = delete;
    Fixture &operator=(const Fixture &) = delete;

    // The temporary folder everything of this test lives in.
    QString root() const { return m_dir.path(); }
    // Filora's own folder (preferences, working PDFs): <root>/xdg/Brenlow.
    QString ownFolder() const;
    // A new data folder made from the template database, stored as the data folder in the
    // settings and opened; the fixture keeps the archive.
    Archive &makeDataFolder(const QString &name = QStringLiteral("data"));
    // An existing data folder stored as the data folder in the settings and opened, the fixture
    // keeping the archive.
    Archive &openDataFolder(const QString &folder);
    // The archive makeDataFolder opened.
    Archive &archive() { return *m_archive; }
    // Closes the archive (before a test opens the folder its own way).
    void closeArchive();
    // The template database beside the test programs.
    static QString templatePath();
    // Reads the preferences file back as text.
    QString preferencesFileText() const;

    Seams seams() { return Seams{messages, desktop, picker, filePicker, windows}; }

    RecordingMessages messages;
    RecordingDesktop desktop;
    ScriptedFolderPicker picker;
    ScriptedFilePicker filePicker;
    RecordingWindows windows;
    RecordingSink sink;
    Settings settings;

private:
    std::unique_ptr<Archive> m_archive;
};

} // namespace filora::test
