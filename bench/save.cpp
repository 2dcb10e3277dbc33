// Saving a new document through the real document dialog: a 2 MB working PDF and three tags,
// into a copy of an archive's database, beside the bare copy of the same file. With "server",
// also into the same archive migrated onto a PostgreSQL server of its own that syncs every
// commit to the disk, each save there beside one into the SQLite copy.
// filora-bench-save <cache folder> <documents> [server]
#include "Archive.h"
#include "Measure.h"
#include "Pdf.h"
#include "ServerArchive.h"

#include "archive/Archive.h"
#include "core/Clock.h"
#include "core/StagedFile.h"
#include "scanner/Scanner.h"
#include "store/Database.h"
#include "support/Fixture.h"
#include "ui/common/PopupMenu.h"
#include "ui/document/DocumentDialog.h"
#include "ui/document/ScanSettingsDialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QToolButton>

#include <algorithm>
#include <cstdio>

using namespace filora;
using namespace filora::bench;

namespace {

// The row's label at the end of main says "2 MB" in words of its own, so a new size here needs a
// new label there.
constexpr qsizetype pdfBytes = 2 * 1024 * 1024;

// Its one page is the prepared PDF: the figure is the saving, not the scanning. It answers
// every request at once.
class FileScanner : public Scanner
{
public:
    // Takes its own QByteArray, as main still needs the same bytes for the reference file.
    explicit FileScanner(QByteArray pdf)
        : m_pdf(std::move(pdf))
    {
    }
    void discover() override { emit devicesFound(devices()); }
    bool hasDiscovered() const override { return true; }
    QList<ScannerDevice> devices() const override
    {
        return {ScannerDevice{QStringLiteral("file:0"), QStringLiteral("Flatbed")}};
    }
    void openDevice(const QString &name) override { emit deviceOpened(name, ScanOffer()); }
    // The count has to agree with pageCount(): one page for every scan, whatever the settings.
    void startScan(const ScanSettings &) override { emit scanFinished(1); }
    void cancelScan() override {}
    int pageCount() const override { return 1; }
    // A short write makes the lambda return false, so a partly written PDF counts as a failure.
    bool writePdf(const QString &path, QString *error) override
    {
        return writeFileSafely(
            path, [this](QIODevice &device, QString *) { return device.write(m_pdf) == m_pdf.size(); }, error);
    }

private:
    QByteArray m_pdf;
};

// Searches all descendants by object name and type. A miss ends the program, so callers use the
// result without a null check.
template <class T>
T *control(const QWidget &window, const char *name)
{
    T *found = window.findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("the document dialog lacks %s", name);
    return found;
}

// A new document dated within the archive, with three of its tags and a scan in the working PDF.
void prepare(DocumentDialog &w, int run)
{
    control<QDateEdit>(w, "dateEdit")->setDate(lastDate().addDays(-run));
    control<QLineEdit>(w, "descriptionEdit")->setText(QStringLiteral("Benchmark document %1").arg(run));
    for (const int rank : {1, 20, 300}) {
        control<QComboBox>(w, "tagPicker")->setEditText(tagDescription(rank));
        control<QToolButton>(w, "addTagButton")->click();
    }
    control<QToolButton>(w, "scanButton")->click();
    auto *menu = control<PopupMenu>(w, "popupMenu");
    menu->hide();
    // The first device, below the menu's title.
    const QList<QAction *> items = menu->actions();
    const auto device = std::find_if(items.cbegin(), items.cend(),
                                     [](const QAction *item) { return !item->isSeparator() && item->isEnabled(); });
    if (device == items.cend())
        qFatal("the scanner menu lists no device");
    ScanSettingsDialog::setNextAnswer(ScanSettings());
    (*device)->trigger();
    if (!w.hasScan())
        qFatal("the scan left no working PDF");
}

// Gives -1 when the query returns no row. Two failed counts cannot pass for success in main, as -1
// is not -1 + 16.
qint64 scanCount(Database &db)
{
    QSqlQuery query = db.prepare(QStringLiteral("SELECT count(*) FROM scans"), {});
    return query.next() ? query.value(0).toLongLong() : -1;
}

// An archive the saves go into, and their milliseconds.
struct Desk
{
    std::unique_ptr<Archive> archive;
    qint64 before = 0;
    std::vector<double> saves;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    const bool onServer = arguments.size() == 4 && arguments.last() == QLatin1String("server");
    if (onServer)
        arguments.removeLast();
    const std::optional<FigureArchive> found =
        figureArchive(arguments, 3, "filora-bench-save <cache folder> <documents> [server]");
    if (!found)
        return 2;
    const auto &[spec, archive] = *found;

    test::Fixture fixture;
    // A copy: the cached archive stays as generated.
    const QString data = QDir(fixture.root()).filePath(QStringLiteral("data"));
    // The archive's database is the template of the copy, which is written safely like any new one.
    if (!QDir().mkpath(QDir(data).filePath(QLatin1String(Archive::pdfFolderName)))
        || !Archive::create(data, QDir(dataFolder(archive)).filePath(QLatin1String(Archive::databaseFileName))))
        qFatal("cannot copy the archive's database");
    fixture.settings.setDataFolder(data);
    std::vector<Desk> desks;
    desks.push_back(Desk{Archive::open(data), 0, {}});
    if (onServer) {
        const QString office = QDir(fixture.root()).filePath(QStringLiteral("office"));
        if (!migrateToServer(archive, office) || !syncServerCommits(office))
            return 1;
        desks.push_back(Desk{Archive::open(office), 0, {}});
    }

    const QByteArray pdf = makePdf(pdfBytes);
    FileScanner scanner(pdf);
    const QString source = QDir(fixture.root()).filePath(QStringLiteral("source.pdf"));
    {
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
            qFatal("cannot write the source PDF");
    }

    for (Desk &desk : desks)
        desk.before = scanCount(desk.archive->database());
    constexpr int runs = 15;
    std::vector<double> reference;
    bool saved = true;
    for (int run = 0; run <= runs; ++run) {
        clock::setFixed(QDateTime(lastDate(), QTime(12, 0, run)));
        for (Desk &desk : desks) {
            DocumentDialog w(*desk.archive, fixture.settings, fixture.seams(), scanner, fixture.ownFolder(), {},
                             nullptr);
            prepare(w, run);
            auto *saveAndNew = control<QPushButton>(w, "saveAndNewButton");
            const double save = elapsedMs([&] { saveAndNew->click(); });
            saved = w.hasSaved() && saved;
            // The first run only warms the caches.
            if (run > 0)
                desk.saves.push_back(save);
        }
        const QString copyPath = QDir(fixture.root()).filePath(QStringLiteral("copy%1.pdf").arg(run));
        const double bare = elapsedMs([&] { saved = QFile::copy(source, copyPath) && saved; });
        if (run > 0)
            reference.push_back(bare);
    }
    clock::setFixed(QDateTime());

    bool complete = saved && fixture.sink.reports.isEmpty() && fixture.messages.shown.isEmpty();
    for (Desk &desk : desks)
        complete = complete && scanCount(desk.archive->database()) == desk.before + runs + 1;
    if (!complete) {
        std::fprintf(stderr, "a save failed:\n%s\n%s\n", qPrintable(fixture.sink.reports.join(QLatin1Char('\n'))),
                     qPrintable(fixture.messages.texts().join(QLatin1Char('\n'))));
        return 1;
    }
    const double sqliteMs = median(desks.front().saves);
    const double referenceMs = median(reference);
    const QString what = QStringLiteral("save a new document, 2 MB PDF, 3 tags, %1 docs").arg(spec.documents);
    emitRow(what, ms(sqliteMs), ms(referenceMs), ratioText(sqliteMs / referenceMs), QStringLiteral("-"), std::nullopt);
    if (onServer) {
        const double serverMs = median(desks.back().saves);
        emitRow(QStringLiteral("server: ") + what + QStringLiteral(", server vs SQLite"), ms(serverMs), ms(sqliteMs),
                ratioText(serverMs / sqliteMs), QStringLiteral("-"), std::nullopt);
    }
    return 0;
}
