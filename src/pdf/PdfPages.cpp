#include "pdf/PdfPages.h"

#include "core/StagedFile.h"
#include "pdf/QpdfFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <functional>
#include <memory>
#include <vector>

namespace filora {

namespace {

QString unreadable(const QString &why)
{
    return QCoreApplication::translate("filora::PdfPages", "The document's pages cannot be read: %1.").arg(why);
}

QString damagedDocument(const QString &why)
{
    return QCoreApplication::translate("filora::PdfPages",
                                       "The document's PDF is damaged (%1); its pages cannot be changed.")
        .arg(why);
}

// The working PDF opened, changed by `change` and written back; qpdf reads the file as it was
// opened while the new one is written beside it.
void changePages(const QString &pdf, const std::function<void(QPDFPageDocumentHelper &, std::vector<QPDFPageObjectHelper> &)> &change)
{
    std::unique_ptr<QPDF> document;
    try {
        document = QpdfFile::openFile(pdf);
        QPDFPageDocumentHelper helper(*document);
        std::vector<QPDFPageObjectHelper> pages = helper.getAllPages();
        change(helper, pages);
    } catch (const PdfError &) {
        throw;
    } catch (const std::exception &e) {
        throw PdfError(unreadable(QString::fromStdString(e.what())));
    }
    // A PDF that qpdf could read only by repairing it may have lost pages on the way: it is not
    // written back, so that the change never makes a damaged document worse.
    QpdfFile::save(*document, pdf, QByteArray::fromStdString(document->getPDFVersion()), [&document] {
        if (const QString warning = QpdfFile::firstWarning(*document); !warning.isEmpty())
            throw PdfError(damagedDocument(warning));
    });
}

void checkPage(const std::vector<QPDFPageObjectHelper> &pages, int page)
{
    if (page < 0 || size_t(page) >= pages.size())
        throw PdfError(QCoreApplication::translate("filora::PdfPages", "The document has no page %1.").arg(page + 1));
}

} // namespace

int PdfPages::pageCount(const QString &pdf)
{
    if (!QFileInfo::exists(pdf))
        return 0;
    try {
        return int(QpdfFile::openFile(pdf)->getAllPages().size());
    } catch (const PdfError &) {
        throw;
    } catch (const std::exception &e) {
        throw PdfError(unreadable(QString::fromStdString(e.what())));
    }
}

void PdfPages::rotate(const QString &pdf, int page, int quarterTurns)
{
    changePages(pdf, [page, quarterTurns](QPDFPageDocumentHelper &, std::vector<QPDFPageObjectHelper> &pages) {
        checkPage(pages, page);
        // qpdf adds to the page's own (or inherited) /Rotate and keeps it within 0 to 270.
        pages[size_t(page)].rotatePage(quarterTurns * 90, true);
    });
}

void PdfPages::move(const QString &pdf, int from, int to)
{
    changePages(pdf, [from, to](QPDFPageDocumentHelper &helper, std::vector<QPDFPageObjectHelper> &pages) {
        checkPage(pages, from);
        checkPage(pages, to);
        if (from == to)
            return;
        QPDFPageObjectHelper moved = pages[size_t(from)];
        helper.removePage(moved);
        pages.erase(pages.begin() + from);
        // `to` counts the pages as they will be, so the page goes before the one now there, or last.
        if (size_t(to) == pages.size())
            helper.addPage(moved, false);
        else
            helper.addPageAt(moved, true, pages[size_t(to)]);
    });
}

void PdfPages::remove(const QString &pdf, int page)
{
    changePages(pdf, [page](QPDFPageDocumentHelper &helper, std::vector<QPDFPageObjectHelper> &pages) {
        checkPage(pages, page);
        if (pages.size() == 1)
            throw PdfError(
                QCoreApplication::translate("filora::PdfPages", "The only page of a document cannot be deleted."));
        helper.removePage(pages[size_t(page)]);
    });
}

void PdfPages::copy(const QString &from, const QString &to)
{
    QString error;
    if (!writeFileSafely(to, [&from](QIODevice &device, QString *copyError) { return copyInto(from, device, copyError); }, &error))
        throw PdfError(error);
}

} // namespace filora
