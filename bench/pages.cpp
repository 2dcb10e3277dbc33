// The memory of the document dialog holding a long working document: the dialog opened with a
// 200-page PDF of 300 dpi scans to import, shown until its page strip has drawn every page,
// beside the same dialog with one such page. Run only when named: scripts/bench pages.
// filora-bench-pages
#include "Measure.h"
#include "TextPage.h"

#include "pdf/PdfImport.h"
#include "pdf/PdfWriter.h"
#include "scanner/Scanner.h"
#include "support/Fixture.h"
#include "ui/document/DocumentDialog.h"
#include "ui/document/PageStrip.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>

using namespace filora;
using namespace filora::bench;

namespace {

constexpr int longDocument = 200;

// The dialog only imports here: a scanner with no device.
class NoScanner : public Scanner
{
public:
    void discover() override { emit devicesFound({}); }
    bool hasDiscovered() const override { return true; }
    QList<ScannerDevice> devices() const override { return {}; }
    void openDevice(const QString &) override {}
    void startScan(const ScanSettings &) override {}
    void cancelScan() override {}
    int pageCount() const override { return 0; }
    bool writePdf(const QString &, QString *) override { return false; }
};

struct Held
{
    double peakAboveKiB = 0;
    double afterKiB = 0;
    int pages = 0;
};

// Opens the dialog on `pdf`, waits until its strip has drawn every page, and closes it.
Held holding(test::Fixture &fixture, Scanner &scanner, const QString &pdf)
{
    const long before = residentKiB();
    resetPeakResident();
    Held held;
    {
        DocumentRequest request;
        request.importFiles = {pdf};
        DocumentDialog dialog(fixture.archive(), fixture.settings, fixture.seams(), scanner, fixture.ownFolder(),
                              request, nullptr);
        auto *strip = dialog.findChild<PageStrip *>(QStringLiteral("pageStrip"));
        if (!strip)
            qFatal("the document dialog has no page strip");
        QEventLoop loop;
        QObject::connect(strip, &PageStrip::pagesReady, &loop, &QEventLoop::quit);
        QTimer::singleShot(600000, &loop, &QEventLoop::quit);
        dialog.show();
        loop.exec();
        held.pages = strip->pageCount();
        held.peakAboveKiB = static_cast<double>(peakResidentKiB() - before);
        held.afterKiB = static_cast<double>(residentKiB() - before);
        dialog.reject();
    }
    return held;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    test::Fixture fixture;
    fixture.makeDataFolder();
    NoScanner scanner;

    const QString onePage = QDir(fixture.root()).filePath(QStringLiteral("one page.pdf"));
    const QString manyPages = QDir(fixture.root()).filePath(QStringLiteral("200 pages.pdf"));
    PdfWriter writer;
    writer.addPage(scannedTextPage(textPage(), PageImage::Format::Grey8));
    writer.save(onePage);
    PdfImport::importFiles(manyPages, QList<ImportSource>(longDocument, ImportSource{onePage, {}}),
                           PdfImport::Mode::Replace);
    // Closing the dialog on an unsaved import asks first; the answer lets it go.
    fixture.messages.answers.enqueue(Messages::Answer::Yes);
    fixture.messages.answers.enqueue(Messages::Answer::Yes);

    // The first opening warms the fonts, the style and the renderer's thread.
    holding(fixture, scanner, onePage);
    fixture.messages.answers.enqueue(Messages::Answer::Yes);
    const Held one = holding(fixture, scanner, onePage);
    fixture.messages.answers.enqueue(Messages::Answer::Yes);
    const Held many = holding(fixture, scanner, manyPages);
    if (one.pages != 1 || many.pages != longDocument) {
        std::fprintf(stderr, "the dialog showed %d and %d pages, not 1 and %d\n", one.pages, many.pages, longDocument);
        return 1;
    }
    const QString figure = QStringLiteral("document dialog holding a %1-page working document (300 dpi grey)").arg(longDocument);
    emitRow(QStringLiteral("peak memory, ") + figure + QStringLiteral(" vs 1 page"), mebibytes(many.peakAboveKiB),
            mebibytes(one.peakAboveKiB), ratioText(one.peakAboveKiB > 0 ? many.peakAboveKiB / one.peakAboveKiB : 0),
            QStringLiteral("-"), std::nullopt);
    emitRow(QStringLiteral("memory held, ") + figure + QStringLiteral(" vs 1 page"), mebibytes(many.afterKiB),
            mebibytes(one.afterKiB), ratioText(one.afterKiB > 0 ? many.afterKiB / one.afterKiB : 0), QStringLiteral("-"),
            std::nullopt);
    return 0;
}
