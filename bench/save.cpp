// Saving a new document through the real scan dialog: a 2 MB working PDF and three tags, into a
// copy of an archive's database, beside the bare copy of the same file.
// filora-bench-save <cache folder> <documents>
#include "Archive.h"
#include "Measure.h"
#include "Pdf.h"

#include "core/Clock.h"
#include "core/StagedFile.h"
#include "scanner/Scanner.h"
#include "store/Database.h"
#include "support/Fixture.h"
#include "ui/common/PopupMenu.h"
#include "ui/common/Program.h"
#include "ui/document/ScanSettingsDialog.h"
#include "ui/scan/frmScanNew.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSqlQuery>

#include <cstdio>

using namespace filora;
using namespace filora::bench;

namespace {

constexpr qsizetype pdfBytes = 2 * 1024 * 1024;

// Its one page is the prepared PDF: the figure is the saving, not the scanning. It answers
// every request at once.
class FileScanner : public Scanner
{
public:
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
    void startScan(const ScanSettings &) override { emit scanFinished(1); }
    void cancelScan() override {}
    int pageCount() const override { return 1; }
    bool writePdf(const QString &path, QString *error) override
    {
        return writeFileSafely(
            path, [this](QIODevice &device, QString *) { return device.write(m_pdf) == m_pdf.size(); }, error);
    }

private:
    QByteArray m_pdf;
};

template <class T>
T *control(const QWidget &window, const char *name)
{
    T *found = window.findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("the scan dialog lacks %s", name);
    return found;
}

// A new document dated within the archive, with three of its tags and a scan in the working PDF.
void prepare(frmScanNew &w, int run)
{
    control<QDateEdit>(w, "dt")->setDate(lastDate().addDays(-run));
    control<QLineEdit>(w, "txtDescription")->setText(QStringLiteral("Benchmark document %1").arg(run));
    for (const int rank : {1, 20, 300}) {
        control<QComboBox>(w, "cmbTags")->setEditText(tagDescription(rank));
        w.cmdAdd_Click();
    }
    w.cmdScan_Click();
    control<PopupMenu>(w, "Dmnu")->hide();
    ScanSettingsDialog::setNextAnswer(ScanSettings());
    w.Dmnu_ItemClick(3); // the first source
}

qint64 scanCount(Database &db)
{
    QSqlQuery query = db.prepare(QStringLiteral("SELECT count(*) FROM scans"), {});
    return query.next() ? query.value(0).toLongLong() : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const std::optional<FigureArchive> found =
        figureArchive(QCoreApplication::arguments(), 3, "filora-bench-save <cache folder> <documents>");
    if (!found)
        return 2;
    const auto &[spec, archive] = *found;

    test::Fixture fixture;
    Program &p = program();
    // A copy: the cached archive stays as generated.
    p.data_folder = QDir(fixture.root()).filePath(QStringLiteral("data"));
    const QString path = QDir(p.data_folder).filePath(QStringLiteral("db.mdb"));
    if (!QDir().mkpath(QDir(p.data_folder).filePath(QStringLiteral("scanned_files")))
        || !QFile::copy(QDir(dataFolder(archive)).filePath(QStringLiteral("db.mdb")), path))
        qFatal("cannot copy the archive's database");
    p.prefs.root().setChildText(QStringLiteral("dblocation"), p.data_folder);
    p.db = std::make_unique<Database>();
    p.db->open(path);

    const QByteArray pdf = makePdf(pdfBytes);
    FileScanner scanner(pdf);
    const QString source = QDir(fixture.root()).filePath(QStringLiteral("source.pdf"));
    {
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
            qFatal("cannot write the source PDF");
    }

    const qint64 before = scanCount(*p.db);
    constexpr int runs = 15;
    std::vector<double> ours;
    std::vector<double> reference;
    bool saved = true;
    for (int run = 0; run <= runs; ++run) {
        clock::setFixed(QDateTime(lastDate(), QTime(12, 0, run)));
        p.scan_to_edit = -1;
        frmScanNew w(&scanner);
        prepare(w, run);
        const double save = elapsedMs([&] { saved = w.save_me() && saved; });
        const QString copy = QDir(fixture.root()).filePath(QStringLiteral("copy%1.pdf").arg(run));
        const double bare = elapsedMs([&] { saved = QFile::copy(source, copy) && saved; });
        // The first run only warms the caches.
        if (run > 0) {
            ours.push_back(save);
            reference.push_back(bare);
        }
    }
    clock::setFixed(QDateTime());

    const bool complete = saved && scanCount(*p.db) == before + runs + 1 && fixture.sink.reports.isEmpty()
        && fixture.messages.shown.isEmpty();
    if (!complete) {
        std::fprintf(stderr, "a save failed:\n%s\n", qPrintable(fixture.sink.reports.join(QLatin1Char('\n'))));
        return 1;
    }
    const double oursMs = median(ours);
    const double referenceMs = median(reference);
    emitRow(QStringLiteral("save a new document, 2 MB PDF, 3 tags, %1 docs").arg(spec.documents), ms(oursMs),
            ms(referenceMs), ratioText(oursMs / referenceMs), QStringLiteral("-"), std::nullopt);
    return 0;
}
