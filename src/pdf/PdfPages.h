#pragma once

#include "pdf/PdfError.h"

#include <QString>

namespace filora {

// The pages of a working PDF, changed in place: every change is written beside the file
// through StagedFile and swapped in at once, lossless (a rotation sets the page's /Rotate,
// a move or delete changes only the page tree; no page is re-encoded). A failure throws
// PdfError and leaves the file as it was. Pages are counted from 0.
//
// Undo by Cancel: a dialog that must be able to return to the document as it was opened keeps
// a snapshot of it before its first change, `copy(working, snapshot)`, and on Cancel puts it
// back with `copy(snapshot, working)` (or removes the working file when there was none). The
// snapshot is an ordinary file the dialog owns, such as a second WorkingPdf.
class PdfPages
{
public:
    // The number of pages; 0 when the file does not exist. Throws PdfError for a file that
    // cannot be read as a PDF.
    static int pageCount(const QString &pdf);
    // Turns the page by a quarter turn clockwise (+1) or anticlockwise (-1), or any number of
    // them, as viewers show it.
    static void rotate(const QString &pdf, int page, int quarterTurns);
    // Moves the page to position `to` of the document as it is after the move.
    static void move(const QString &pdf, int from, int to);
    // Deletes the page. The last page cannot go: a document keeps at least one (throws PdfError);
    // to drop a whole document, remove its file.
    static void remove(const QString &pdf, int page);

    // Copies a whole file to `to` through StagedFile: `to` holds its old content or the new,
    // never part of either.
    static void copy(const QString &from, const QString &to);
};

} // namespace filora
