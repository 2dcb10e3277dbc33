#include "pdf/PdfMerge.h"

#include "pdf/QpdfFile.h"

#include <QCoreApplication>
#include <QDir>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <exception>
#include <memory>

namespace filora {

namespace {

// The outline dictionary that lists `items` in order, each item linked to its neighbours.
QPDFObjectHandle outlineOf(QPDF &pdf, const std::vector<QPDFObjectHandle> &items)
{
    QPDFObjectHandle outlines = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    outlines.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
    outlines.replaceKey("/Count", QPDFObjectHandle::newInteger(static_cast<long long>(items.size())));
    if (items.empty())
        return outlines;
    outlines.replaceKey("/First", items.front());
    outlines.replaceKey("/Last", items.back());
    for (size_t i = 0; i < items.size(); ++i) {
        QPDFObjectHandle item = items[i];
        item.replaceKey("/Parent", outlines);
        if (i > 0)
            item.replaceKey("/Prev", items[i - 1]);
        if (i + 1 < items.size())
            item.replaceKey("/Next", items[i + 1]);
    }
    return outlines;
}

QPDFObjectHandle outlineItem(QPDF &pdf, const QString &title, const QPDFObjectHandle &page)
{
    QPDFObjectHandle item = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    item.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(title.toStdString()));
    QPDFObjectHandle destination = QPDFObjectHandle::newArray();
    destination.appendItem(page);
    destination.appendItem(QPDFObjectHandle::newName("/Fit"));
    item.replaceKey("/Dest", destination);
    return item;
}

} // namespace

bool PdfMerge::merge(const std::vector<MergePart> &parts, const QString &target, const std::function<bool(int done)> &progress)
{
    QPDF merged;
    merged.emptyPDF();
    QPDFPageDocumentHelper pages(merged);
    // Copied pages read their streams from their source when the merged file is written.
    std::vector<std::unique_ptr<QPDF>> sources;
    std::vector<QPDFObjectHandle> items;
    for (const MergePart &part : parts) {
        try {
            std::unique_ptr<QPDF> source = QpdfFile::openFile(part.path);
            const size_t first = merged.getAllPages().size();
            for (QPDFPageObjectHelper &page : QPDFPageDocumentHelper(*source).getAllPages())
                pages.addPage(page, false);
            if (merged.getAllPages().size() > first)
                items.push_back(outlineItem(merged, part.title, merged.getAllPages().at(first)));
            sources.push_back(std::move(source));
        } catch (const PdfError &) {
            throw;
        } catch (const std::exception &e) {
            throw PdfError(QCoreApplication::translate("filora::PdfMerge", "\"%1\" cannot be read as a PDF: %2.")
                               .arg(QDir::toNativeSeparators(part.path), QString::fromStdString(e.what())));
        }
        if (progress && !progress(static_cast<int>(sources.size())))
            return false;
    }
    QPDFObjectHandle root = merged.getRoot();
    root.replaceKey("/Outlines", outlineOf(merged, items));
    root.replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
    QpdfFile::save(merged, target, "1.4");
    return true;
}

} // namespace filora
