// Makes the screenshots of every window: a small demo archive, the program's start-up run on it
// with the real seams except message boxes, then each window opened over it in turn and grabbed
// from the screen with the frame a window manager gives it. Run under an X server with a window
// manager, once for each theme and screen size (scripts/screenshot).
//   filora-screenshot <output folder> <theme name>
// writes <window>-<theme name>-<width>x<height>.png for main, document-new, document-edit, tags,
// data-location and about.
#include "app/AppWindows.h"
#include "app/Application.h"
#include "app/ReadableLinks.h"
#include "archive/Archive.h"
#include "core/Clock.h"
#include "pdf/PdfWriter.h"
#include "scanner/SaneScanner.h"
#include "settings/Settings.h"
#include "ui/about/AboutDialog.h"
#include "ui/check/ArchiveCheckWindow.h"
#include "ui/common/Desktop.h"
#include "ui/common/FilePicker.h"
#include "ui/common/FolderPicker.h"
#include "ui/common/Messages.h"
#include "ui/common/Seams.h"
#include "ui/document/DocumentDialog.h"
#include "ui/location/DataLocationDialog.h"
#include "ui/main/MainWindow.h"
#include "ui/tags/TagsDialog.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

using namespace filora;

namespace {

struct Demo
{
    const char *date;
    const char *description;
    QStringList tags;
};

// One blank A4 page at 30 dpi: the demo needs real PDFs, not their look.
void writeBlankPdf(const QString &path)
{
    PageImage page;
    page.width = 248;
    page.height = 351;
    page.bytesPerLine = page.width;
    page.dpi = 30;
    page.pixels = QByteArray(page.bytesPerLine * page.height, '\xff');
    PdfWriter writer;
    writer.addPage(page);
    writer.save(path);
}

void report(const Problem &problem)
{
    std::fprintf(stderr, "filora-screenshot: %s\n", qPrintable(problem.message));
}

constexpr auto editedDescription = "Dentist's invoice (O'Brien practice)";

struct DemoArchive
{
    QHash<QString, TagId> tags;
    // The document the edit screenshot shows.
    DocumentId shown;
};

// The demo archive, filed through the archive as the program files: each document named as if
// filed at noon on its date.
std::optional<DemoArchive> makeArchive(const QString &folder, const QString &templatePath,
                                                 const QString &scratch)
{
    QDir().mkpath(folder);
    if (const Outcome<void> created = Archive::create(folder, templatePath); !created) {
        report(created.problem());
        return std::nullopt;
    }
    const std::unique_ptr<Archive> archive = Archive::open(folder);
    DemoArchive demo;
    QHash<QString, TagId> &tags = demo.tags;
    for (const char *name : {"Bills", "Car", "House", "Insurance", "Medical", "Taxes"}) {
        const Outcome<Tag> tag = archive->addTag(QString::fromLatin1(name));
        if (!tag) {
            report(tag.problem());
            return std::nullopt;
        }
        tags.insert(tag->name, tag->id);
    }
    const QList<Demo> documents{
        {"2026-07-03", "Electricity bill, second quarter", {"Bills", "House"}},
        {"2026-07-21", "Car insurance renewal", {"Car", "Insurance"}},
        {"2026-08-02", editedDescription, {"Medical", "Bills"}},
        {"2026-08-30", "Council tax 2026/27", {"Taxes", "House"}},
        {"2026-09-14", "Garage service and MOT", {"Car", "Bills"}},
        {"2026-10-05", "Home insurance schedule", {"House", "Insurance"}},
        {"2026-10-28", "Income tax return receipt", {"Taxes"}},
        {"2026-11-11", "Prescription receipts", {"Medical"}},
        {"2026-12-01", "Water bill", {"Bills", "House"}},
    };
    const QString pdf = QDir(scratch).filePath(QStringLiteral("scan.pdf"));
    writeBlankPdf(pdf);
    for (const Demo &d : documents) {
        const QDate date = QDate::fromString(QString::fromLatin1(d.date), Qt::ISODate);
        QList<TagId> carried;
        for (const QString &name : d.tags)
            carried << tags.value(name);
        clock::setFixed(QDateTime(date, QTime(12, 0)));
        const Outcome<DocumentId> filed =
            archive->fileDocument(DocumentDraft{date, QString::fromUtf8(d.description), carried, pdf});
        clock::setFixed(QDateTime());
        if (!filed) {
            report(filed.problem());
            return std::nullopt;
        }
        if (QLatin1String(d.description) == QLatin1String(editedDescription))
            demo.shown = *filed;
    }
    return demo;
}

// The filter the window opens with: three tags over the second half of 2026.
bool writePreferences(const QString &ownFolder, const QString &dataFolder, const QHash<QString, TagId> &tags)
{
    Settings settings(ownFolder);
    settings.setDataFolder(dataFolder);
    SavedFilter filter;
    filter.from = QDate(2026, 6, 18);
    filter.to = QDate(2026, 12, 18);
    filter.tags = {tags.value(QStringLiteral("Bills")), tags.value(QStringLiteral("House")),
                   tags.value(QStringLiteral("Medical"))};
    settings.setFilter(filter, tags.values());
    QString error;
    if (!settings.save(&error)) {
        std::fprintf(stderr, "filora-screenshot: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

// Message boxes would stop the run: each is told on the standard error and answered Ok or No.
class LoggedMessages : public Messages
{
public:
    Answer show(QWidget *, Icon, const QString &title, const QString &text, Buttons buttons) override
    {
        std::fprintf(stderr, "filora-screenshot: message \"%s\": %s\n", qPrintable(title), qPrintable(text));
        return buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
    }
    std::optional<QString> askPassword(QWidget *, const QString &title, const QString &text) override
    {
        std::fprintf(stderr, "filora-screenshot: password \"%s\": %s\n", qPrintable(title), qPrintable(text));
        return std::nullopt;
    }    std::optional<int> choose(QWidget *, const QString &title, const QString &text, const QStringList &) override
    {
        std::fprintf(stderr, "filora-screenshot: choice \"%s\": %s\n", qPrintable(title), qPrintable(text));
        return std::nullopt;
    }
};

// Runs the event loop until `done` holds or `milliseconds` have passed; whether it holds.
bool waitUntil(const std::function<bool()> &done, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Runs the event loop for `milliseconds`: time for the window manager to draw a frame and for the
// window to paint what it filled in after showing.
void settle(int milliseconds)
{
    waitUntil([] { return false; }, milliseconds);
}

// Shows `window` and grabs it with its frame from the screen; the whole screen when `wholeScreen`.
QImage shoot(QWidget *window, bool wholeScreen)
{
    if (!window->isVisible())
        window->show();
    window->raise();
    window->activateWindow();
    if (!waitUntil([window] { return window->windowHandle() && window->windowHandle()->isExposed(); }, 10000))
        return {};
    // Without a window manager there is no frame to wait for.
    waitUntil([window] { return window->frameGeometry() != window->geometry(); }, 2000);
    settle(wholeScreen ? 1500 : 600);
    QScreen *screen = window->screen();
    const QRect area = wholeScreen ? screen->geometry() : window->frameGeometry();
    return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

bool save(const QImage &image, const QString &path)
{
    if (image.isNull())
        return false;
    // PNG at its strongest compression, without an alpha channel.
    return image.convertToFormat(QImage::Format_RGB888).save(path, "PNG", 0);
}

// A folder made empty for the demo and removed at the end.
class DemoHome
{
public:
    explicit DemoHome(const QString &path)
        : m_dir(path)
    {
        m_dir.removeRecursively();
        QDir().mkpath(path);
    }
    ~DemoHome() { m_dir.removeRecursively(); }
    DemoHome(const DemoHome &) = delete;
    DemoHome &operator=(const DemoHome &) = delete;
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QDir m_dir;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: filora-screenshot <output folder> <theme name>\n");
        return 2;
    }
    // The program's own folder and the demo data live in a folder of their own, at the same
    // place every time: the data-location window shows the path.
    const DemoHome home(QDir::temp().filePath(QStringLiteral("filora-demo")));
    qputenv("XDG_DATA_HOME", QDir(home.path()).filePath(QStringLiteral("xdg")).toLocal8Bit());
    const QString runtime = QDir(home.path()).filePath(QStringLiteral("run"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Filora"));
    const QString output = QString::fromLocal8Bit(argv[1]);
    const QString theme = QString::fromLocal8Bit(argv[2]);
    const QString dataFolder = home.filePath(QStringLiteral("Filing"));
    const QString ownFolder = Application::ownFolder();
    const QString templatePath = QCoreApplication::applicationDirPath() + QStringLiteral("/dbm.mdb");
    std::optional<DemoArchive> demo;
    try {
        demo = makeArchive(dataFolder, templatePath, home.path());
        QDir().mkpath(ownFolder);
        if (!demo || !writePreferences(ownFolder, dataFolder, demo->tags))
            return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "filora-screenshot: %s\n", e.what());
        return 1;
    }

    const ReadableLinks readableLinks;
    SaneScanner scanner;
    scanner.discover();
    LoggedMessages messages;
    SystemDesktop desktop;
    DialogFolderPicker folderPicker;
    DialogFilePicker filePicker;
    AppWindows windows(scanner);
    Application application(Seams{messages, desktop, folderPicker, filePicker, windows});
    windows.setApplication(&application);
    application.setTemplateDatabase(templatePath);
    application.start();
    MainWindow *main = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<MainWindow *>(widget))
            main = window;
    }
    if (!main || !application.archive()) {
        std::fprintf(stderr, "filora-screenshot: the main window did not open on the demo archive\n");
        return 1;
    }
    // Every dialog is shown over the main window as the program shows it, but without waiting in it.
    Archive &archive = *application.archive();
    Settings &settings = application.settings();
    const Seams &seams = application.seams();
    const QSize size = main->screen()->size();
    const auto shot = [&](const char *window, QWidget *widget, bool wholeScreen = false) {
        const QString path = QDir(output).filePath(QStringLiteral("%1-%2-%3x%4.png")
                                                       .arg(QLatin1String(window), theme)
                                                       .arg(size.width())
                                                       .arg(size.height()));
        const bool saved = save(shoot(widget, wholeScreen), path);
        if (!saved)
            std::fprintf(stderr, "filora-screenshot: cannot write %s\n", qPrintable(path));
        if (widget != main)
            widget->close();
        return saved;
    };
    bool ok = shot("main", main, true);
    {
        DocumentDialog dialog(archive, settings, seams, scanner, ownFolder, DocumentRequest{}, main);
        ok = shot("document-new", &dialog) && ok;
    }
    {
        DocumentDialog dialog(archive, settings, seams, scanner, ownFolder, DocumentRequest{demo->shown, {}}, main);
        ok = shot("document-edit", &dialog) && ok;
    }
    {
        TagsDialog dialog(archive, settings, seams, main);
        ok = shot("tags", &dialog) && ok;
    }
    {
        // With the findings of the check it runs as it opens.
        ArchiveCheckWindow dialog(archive, settings, seams, main);
        QEventLoop checked;
        QObject::connect(&dialog, &ArchiveCheckWindow::checkFinished, &checked, &QEventLoop::quit);
        checked.exec();
        ok = shot("check", &dialog) && ok;
    }
    {
        DataLocationDialog dialog(settings, seams, templatePath, QString());
        ok = shot("data-location", &dialog) && ok;
    }
    {
        AboutDialog dialog(settings, seams, main);
        ok = shot("about", &dialog) && ok;
    }
    main->close();
    return ok ? 0 : 1;
}
