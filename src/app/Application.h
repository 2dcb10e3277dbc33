#pragma once

#include "settings/Settings.h"
#include "ui/common/Seams.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace filora {

class Archive;

// The program's long-lived state: the settings, the open archive and the seams, handed to
// every window the program makes. No window reaches for them any other way.
class Application
{
public:
    // Filora's own folder: "Brenlow" under the user's data folder (XDG_DATA_HOME).
    static QString ownFolder();

    explicit Application(const Seams &seams);
    ~Application();
    Application(const Application &) = delete;
    Application &operator=(const Application &) = delete;

    // The start-up sequence: the crash guard, Filora's folder and preferences, the working
    // files of programs that died (their scans kept, the user told once an archive is open),
    // then the archive of the stored data folder and the main window, or the data-location
    // dialog when there is no data folder or it cannot be opened. Runs again after a data
    // folder was chosen.
    void start();

    Settings &settings() { return m_settings; }
    const Seams &seams() const { return m_seams; }
    // The open archive; null while none is open.
    Archive *archive() { return m_archive.get(); }
    // The template a new data folder's database is made from: beside the executable, or in
    // the share folder of an installed program.
    QString templateDatabase() const;
    void setTemplateDatabase(const QString &path) { m_templateOverride = path; }

private:
    // Opens the stored data folder's archive; false, with the reason for the user in
    // *problem (empty when no data folder is stored), when it cannot.
    bool openArchive(QString *problem);
    // Tells the user where the scans of a program that died were kept, once.
    void reportRecoveredScans();

    Seams m_seams;
    QString m_folder;
    Settings m_settings;
    std::unique_ptr<Archive> m_archive;
    QString m_templateOverride;
    // Scans kept at a start and not yet reported: the report waits for an open archive.
    QStringList m_recoveredScans;
};

} // namespace filora
