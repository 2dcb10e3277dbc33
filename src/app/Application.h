#pragma once

#include "settings/Settings.h"
#include "ui/common/Seams.h"

#include <QString>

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
    // files of programs that died, then the archive of the stored data folder and the main
    // window, or the data-location dialog when there is no data folder or it cannot be
    // opened. Runs again after a data folder was chosen.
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

    Seams m_seams;
    QString m_folder;
    Settings m_settings;
    std::unique_ptr<Archive> m_archive;
    QString m_templateOverride;
};

} // namespace filora
