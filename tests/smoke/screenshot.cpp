// Makes the README's screenshot: a small demo archive, the real program started on it, and the
// screen grabbed once the main window has searched. Run under an X server (scripts/screenshot).
//   filora-screenshot <filora executable> <output.png>
#include "archive/Archive.h"
#include "core/Clock.h"
#include "pdf/PdfWriter.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <exception>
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

// The demo archive, filed through the archive as the program files: each document named as if
// filed at noon on its date. Returns the tags by name.
std::optional<QHash<QString, TagId>> makeArchive(const QString &folder, const QString &templatePath,
                                                 const QString &scratch)
{
    QDir().mkpath(folder);
    if (const Outcome<void> created = Archive::create(folder, templatePath); !created) {
        report(created.problem());
        return std::nullopt;
    }
    const std::unique_ptr<Archive> archive = Archive::open(folder);
    QHash<QString, TagId> tags;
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
        {"2026-08-02", "Dentist's invoice (O'Brien practice)", {"Medical", "Bills"}},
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
    }
    return tags;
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

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: filora-screenshot <filora> <output.png>\n");
        return 2;
    }
    const QString exe = QString::fromLocal8Bit(argv[1]);
    const QString output = QString::fromLocal8Bit(argv[2]);
    QTemporaryDir home;
    const QString dataFolder = home.filePath(QStringLiteral("Filing"));
    const QString ownFolder = home.filePath(QStringLiteral("xdg/Brenlow"));
    try {
        const std::optional<QHash<QString, TagId>> tags =
            makeArchive(dataFolder, QFileInfo(exe).absolutePath() + QStringLiteral("/dbm.mdb"), home.path());
        QDir().mkpath(ownFolder);
        if (!tags || !writePreferences(ownFolder, dataFolder, *tags))
            return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "filora-screenshot: %s\n", e.what());
        return 1;
    }

    QProcess filora;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("xdg")));
    env.insert(QStringLiteral("HOME"), home.path());
    filora.setProcessEnvironment(env);
    filora.start(exe, {});
    if (!filora.waitForStarted(10000)) {
        std::fprintf(stderr, "filora-screenshot: cannot start %s\n", argv[1]);
        return 1;
    }
    // The window maps, maximises and searches within a moment; give it time to paint.
    QThread::sleep(4);
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    filora.kill();
    filora.waitForFinished(5000);
    // Without a window manager nothing maximises the window: keep only what it covers.
    QRect covered;
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            if (qGray(screen.pixel(x, y)) != 0)
                covered |= QRect(x, y, 1, 1);
        }
    }
    if (screen.isNull() || covered.isEmpty() || !screen.copy(covered).save(output)) {
        std::fprintf(stderr, "filora-screenshot: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
