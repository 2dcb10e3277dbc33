#include "pdf/PdfMerge.h"

#include "pdf/QpdfFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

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

// Opened PDFs whose pages were added to one document: copied pages read their streams from
// their source when that document is written, so the sources stay open until then.
using Sources = std::vector<std::unique_ptr<QPDF>>;

// Adds the pages of the PDF at `path` to `into`, keeping its source in `sources`; how many pages
// it added. Throws PdfError when the file cannot be read or parsed.
size_t appendPages(QPDF &into, const QString &path, Sources &sources)
{
    try {
        std::unique_ptr<QPDF> source = QpdfFile::openFile(path);
        QPDFPageDocumentHelper pages(into);
        const std::vector<QPDFPageObjectHelper> added = QPDFPageDocumentHelper(*source).getAllPages();
        for (const QPDFPageObjectHelper &page : added)
            pages.addPage(page, false);
        sources.push_back(std::move(source));
        return added.size();
    } catch (const PdfError &) {
        throw;
    } catch (const std::exception &e) {
        throw PdfError(QCoreApplication::translate("filora::PdfMerge", "\"%1\" cannot be read as a PDF: %2.")
                           .arg(QDir::toNativeSeparators(path), QString::fromStdString(e.what())));
    }
}

std::unique_ptr<QPDF> emptyDocument()
{
    auto pdf = std::make_unique<QPDF>();
    pdf->emptyPDF();
    return pdf;
}

// The document written as the next temporary PDF in `staging`; its path.
QString staged(QPDF &pdf, const QTemporaryDir &staging, int *written)
{
    const QString path = staging.filePath(QStringLiteral("%1.pdf").arg(++*written));
    QpdfFile::save(pdf, path, "1.4");
    return path;
}

// The PDFs at `paths` merged, a group of at most PdfMerge::openAtOnce at a time, into temporary
// PDFs in `staging`; their paths.
QStringList mergedInGroups(const QStringList &paths, const QTemporaryDir &staging, int *written)
{
    QStringList groups;
    for (qsizetype first = 0; first < paths.size(); first += PdfMerge::openAtOnce) {
        std::unique_ptr<QPDF> group = emptyDocument();
        Sources sources;
        for (const QString &path : paths.mid(first, PdfMerge::openAtOnce))
            appendPages(*group, path, sources);
        groups << staged(*group, staging, written);
    }
    return groups;
}

} // namespace

std::optional<std::vector<size_t>> PdfMerge::merge(const std::vector<MergePart> &parts, const QString &target,
                                                   const std::function<bool(int done)> &progress)
{
    const bool grouped = parts.size() > openAtOnce;
    std::unique_ptr<QTemporaryDir> staging;
    if (grouped) {
        staging = std::make_unique<QTemporaryDir>(QFileInfo(target).absoluteDir().filePath(QStringLiteral(".merging-XXXXXX")));
        if (!staging->isValid())
            throw PdfError(QCoreApplication::translate("filora::PdfMerge", "No temporary folder can be made beside \"%1\": %2.")
                               .arg(QDir::toNativeSeparators(target), staging->errorString()));
    }
    std::vector<size_t> unreadable;
    // The page (from 0) each part begins on, and its page count.
    std::vector<std::pair<size_t, size_t>> placement;
    size_t pageCount = 0;
    int written = 0;
    QStringList groups;
    std::unique_ptr<QPDF> merged = emptyDocument();
    Sources sources;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (grouped && i % openAtOnce == 0 && i > 0) {
            groups << staged(*merged, *staging, &written);
            merged = emptyDocument();
            sources.clear();
        }
        size_t added = 0;
        try {
            added = appendPages(*merged, parts[i].path, sources);
        } catch (const PdfError &) {
            unreadable.push_back(i);
        }
        placement.emplace_back(pageCount, added);
        pageCount += added;
        if (progress && !progress(static_cast<int>(i + 1)))
            return std::nullopt;
    }
    if (unreadable.size() == parts.size())
        return unreadable;
    if (grouped) {
        groups << staged(*merged, *staging, &written);
        sources.clear();
        while (groups.size() > static_cast<qsizetype>(openAtOnce))
            groups = mergedInGroups(groups, *staging, &written);
        merged = emptyDocument();
        for (const QString &group : std::as_const(groups))
            appendPages(*merged, group, sources);
    }
    const std::vector<QPDFObjectHandle> pages = merged->getAllPages();
    std::vector<QPDFObjectHandle> items;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (placement[i].second > 0)
            items.push_back(outlineItem(*merged, parts[i].title, pages.at(placement[i].first)));
    }
    QPDFObjectHandle root = merged->getRoot();
    root.replaceKey("/Outlines", outlineOf(*merged, items));
    root.replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
    QpdfFile::save(*merged, target, "1.4");
    return unreadable;
}

} // namespace filora
