#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QPDF;

namespace filora {

// qpdf's documents opened from and saved to Filora's files. Within src/pdf only.
class QpdfFile
{
public:
    // Opens a PDF held in memory, which must outlive the document (qpdf reads its objects when
    // they are used), with qpdf's warnings kept in the document rather than printed; `name` is
    // what its messages call it. Throws what qpdf throws (QPDFExc, std::exception).
    static std::unique_ptr<QPDF> open(const QByteArray &bytes, const QString &name, const QString &password = {});
    // Opens the PDF file at `path`, read as qpdf needs its objects, so that a long document is
    // never held in memory whole; the file stays open with the document (a file replaced or
    // deleted meanwhile is still read as it was opened). Throws as above, and PdfError naming
    // the problem when the file cannot be opened.
    static std::unique_ptr<QPDF> openFile(const QString &path, const QString &password = {});
    // Writes the document to `target` through StagedFile, every stream copied as it is (no page
    // decoded or compressed again), as a PDF of at least `version` ("1.4"). `beforePlacing` runs once the whole file is written and before
    // it takes its place; whatever it throws keeps the old file and reaches the caller. A write
    // that fails throws PdfError.
    static void save(QPDF &pdf, const QString &target, const QByteArray &version,
                     const std::function<void()> &beforePlacing = {});
    // The first of the document's warnings, or empty when qpdf had nothing to say.
    static QString firstWarning(QPDF &pdf);
};

} // namespace filora
