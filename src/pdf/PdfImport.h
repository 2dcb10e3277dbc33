#pragma once

#include "pdf/ImportError.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace filora {

// One file to bring in, and the password of a PDF that needs one.
struct ImportSource
{
    QString path;
    // Tried only on a PDF that does not open without one; empty for every other file.
    QString password;
};

// Brings PDFs and pictures into a working PDF, in the order given, as pages that stay as they
// were made:
// - a PDF's pages are copied with qpdf, no page re-encoded (its streams are kept as they are;
//   an encrypted PDF is stored decrypted, so its restrictions go with its encryption);
// - a JPEG goes in as it is: its bytes become the page's image, sized from its JFIF density, and
//   its EXIF orientation becomes the page's /Rotate. A mirrored orientation (2, 4, 5, 7), which
//   /Rotate cannot express, is drawn mirrored by the page's content, the bytes still untouched;
// - a PNG or a (multi-page) TIFF becomes pages as scanned pages do (PdfWriter): 1-bit pictures
//   as CCITT Group 4, grey and colour as JPEG, transparency flattened onto white.
// A picture without a resolution, or under 100 dpi, is scaled to fit an A4 page (portrait or
// landscape as the picture is), keeping its proportions.
// The kind of a file is told by its content, never by its name. A PDF that qpdf can read only by
// repairing it (a cut-off end, a broken cross-reference table) is refused as damaged: its repair
// may have lost pages without a word.
//
// The new document is built whole beside the working PDF and swapped in through StagedFile only
// then: on any failure the working PDF is exactly as it was, and the error names the file.
class PdfImport
{
public:
    enum class Mode {
        Replace, // the files' pages become the document
        Append,  // the files' pages follow the document's own (a missing document is started)
    };
    enum class Kind { Pdf, Jpeg, Png, Tiff, Unknown };

    // The kind of file by its first bytes; Unknown also for a file that cannot be read.
    static Kind kindOf(const QString &path);
    // Name patterns for a file chooser: the endings the supported kinds usually carry.
    static QStringList nameFilters();

    // Builds the working PDF at `workingPdf` from the sources and returns its page count.
    // Throws ImportError naming the first file that cannot be brought in (check its reason()
    // for NeedsPassword and WrongPassword, and call again with the password in that source),
    // and PdfError when the working PDF itself cannot be read or written.
    static int importFiles(const QString &workingPdf, const QList<ImportSource> &sources, Mode mode);
};

} // namespace filora
