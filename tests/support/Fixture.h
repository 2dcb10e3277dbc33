#pragma once

#include "support/TestSeams.h"

#include <QString>
#include <QTemporaryDir>

namespace filora::test {

// A fresh program for one test: the seams replaced by recorders, the error reports recorded,
// the system data folder (XDG_DATA_HOME) and the application-data folder in a temporary
// folder, an empty preferences document. Restores the program-wide state when it goes.
class Fixture
{
public:
    Fixture();
    ~Fixture();
    Fixture(const Fixture &) = delete;
    Fixture &operator=(const Fixture &) = delete;

    // The temporary folder everything of this test lives in.
    QString root() const { return m_dir.path(); }
    // A new data folder made from the template database, stored as dblocation and opened.
    QString makeDataFolder(const QString &name = QStringLiteral("data"));
    // The template database beside the test programs.
    static QString templatePath();
    // Reads the preferences file back as text.
    QString preferencesFileText() const;

    RecordingMessages messages;
    RecordingDesktop desktop;
    ScriptedFolderPicker picker;
    RecordingWindows windows;
    RecordingSink sink;

private:
    QTemporaryDir m_dir;
};

} // namespace filora::test
