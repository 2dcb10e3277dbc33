/*
 * Brings the program to either an open archive with its main window or the dialog that asks for a
 * data folder. start() runs its steps in a fixed order: own folder, settings, leftovers of dead
 * processes, then openArchive(), whose *problem text decides whether a message comes before the
 * dialog. Recovered scans gather in m_recoveredScans until an archive is open. The sequence can
 * run again on the same object, so it begins by dropping the archive an earlier run opened.
 */
#include "app/Application.h"

#include "archive/Archive.h"
#include "archive/ServerPointer.h"
#include "archive/WorkingPdf.h"
#include "core/CrashGuard.h"
#include "core/Failure.h"
#include "core/Guard.h"
#include "core/Product.h"
#include "core/StagedFile.h"
#include "store/Database.h"
#include "ui/common/Messages.h"
#include "ui/common/Windows.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace filora {

namespace {

// Labels of the error report.
constexpr auto module = "Module1";

QString cannotFindText()
{
    return QCoreApplication::translate("filora::Application",
                                       "%1 cannot find or open your database file. If the file resides on a network "
                                       "drive please ensure that you are connected to that network drive.")
        .arg(QLatin1String(productName));
}

// What the user is told about a preferences file that was not read; empty when there is nothing to say.
QString loadProblemText(const Settings &settings, Settings::LoadResult loaded)
{
    switch (loaded) {
    case Settings::LoadResult::Damaged:
        return QCoreApplication::translate("filora::Application",
                                           "Your preferences file could not be read (%1). Filora starts with fresh "
                                           "settings; the old file was kept as %2.")
            .arg(settings.loadProblem(), QDir::toNativeSeparators(settings.damagedCopy()));
    case Settings::LoadResult::Unreadable:
        return QCoreApplication::translate("filora::Application",
                                           "Your preferences file cannot be read (%1). Filora uses fresh settings for "
                                           "now and leaves the file as it is.")
            .arg(settings.loadProblem());
    // These results need no message. start() saves settings after Missing and Empty, so the next
    // start finds a file to read.
    case Settings::LoadResult::Missing:
    case Settings::LoadResult::Read:
    case Settings::LoadResult::Empty:
        break;
    }
    return {};
}

} // namespace

QString Application::ownFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        fail(513, QCoreApplication::translate("filora::Application", "The folder path could not be detected"),
             QStringLiteral("SpecialFolder"));
    return QDir::cleanPath(data) + QStringLiteral("/Brenlow");
}

// Members are initialised in the order the class declares them, so m_folder is ready when
// m_settings takes it. Swapping the declarations would hand over a string not yet built.
Application::Application(const Seams &seams)
    : m_seams(seams)
    , m_folder(ownFolder())
    , m_settings(m_folder)
{
}

// Defaulted here and not in the header, because the unique_ptr can delete an Archive only where
// that type is complete.
Application::~Application() = default;

void Application::start()
{
    guarded(module, "Main", [&] {
        crashGuard::install();
        // The user's data folder itself may be missing for a new user, so the whole path is made.
        if (!QFileInfo(m_folder).isDir() && !QDir().mkpath(m_folder))
            fail(75, QCoreApplication::translate("filora::Application", "Path/File access error"),
                 QStringLiteral("Main"));
        const Settings::LoadResult loaded = m_settings.load();
        // A file left where it is may hold the real settings: this run keeps them in memory only.
        if (loaded != Settings::LoadResult::Read && loaded != Settings::LoadResult::Unreadable)
            m_settings.save();
        if (const QString problem = loadProblemText(m_settings, loaded); !problem.isEmpty())
            m_seams.messages.show(nullptr, Messages::Icon::Information, QLatin1String(productName), problem,
                                  Messages::Buttons::Ok);
        removeStagedFilesOfDeadOwners(m_folder);
        m_recoveredScans += WorkingPdf::recoverAbandoned(m_folder);
        // The archive of an earlier run is closed before another is opened. Its destructor waits
        // for its background reading and hashing to end.
        m_archive.reset();
        QString problem;
        if (openArchive(&problem)) {
            m_seams.windows.showMainWindow();
            reportRecoveredScans();
            return;
        }
        // An empty text means that no data folder is stored: the dialog then opens without a
        // message before it.
        if (!problem.isEmpty())
            m_seams.messages.show(nullptr, Messages::Icon::None, QLatin1String(productName), problem,
                                  Messages::Buttons::Ok);
        m_seams.windows.showDataLocation(problem);
    });
}

bool Application::openArchive(QString *problem)
{
    problem->clear();
    const QString folder = m_settings.dataFolder();
    if (folder.isEmpty())
        return false;
    // Tested before opening, so a folder without an archive gives the plain "cannot find" text and
    // not an engine error.
    if (!ServerPointer::holdsArchive(folder)) {
        *problem = cannotFindText();
        return false;
    }
    try {
        m_archive = Archive::open(folder);
        return true;
    } catch (const Failure &f) {
        *problem = f.number() == Database::cannotOpenNumber
            ? cannotFindText()
            : QCoreApplication::translate("filora::Application", "Error %1: %2")
                  .arg(QString::number(f.number()), f.description());
        return false;
    }
}

void Application::reportRecoveredScans()
{
    if (m_recoveredScans.isEmpty())
        return;
    // One scan is named by its own path. Several are given as a count and the folder that holds
    // them.
    const QString text = m_recoveredScans.size() == 1
        ? QCoreApplication::translate("filora::Application",
                                      "%1 kept a scan that was not saved when it last ended unexpectedly: %2")
              .arg(QLatin1String(productName), QDir::toNativeSeparators(m_recoveredScans.first()))
        : QCoreApplication::translate("filora::Application",
                                      "%1 kept %n scans that were not saved when it last ended unexpectedly, in %2",
                                      nullptr, int(m_recoveredScans.size()))
              .arg(QLatin1String(productName), QDir::toNativeSeparators(WorkingPdf::recoveredFolder(m_folder)));
    // The text is already built, so the list can be emptied first. A later start then reports just
    // the scans it recovers itself.
    m_recoveredScans.clear();
    m_seams.messages.show(nullptr, Messages::Icon::Information, QLatin1String(productName), text,
                          Messages::Buttons::Ok);
}

// Looks in order at the override, the executable's folder and the installed share folder. When
// neither file exists the path beside the executable comes back, so a caller may get a path with
// no file behind it.
QString Application::templateDatabase() const
{
    if (!m_templateOverride.isEmpty())
        return m_templateOverride;
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/dbm.mdb");
    if (QFileInfo(beside).isFile())
        return beside;
    const QString shared =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/filora/dbm.mdb"));
    return QFileInfo(shared).isFile() ? shared : beside;
}

} // namespace filora
