#pragma once

#include "pdf/PdfError.h"

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

namespace filora {

// A recognized word on a page image: its box, its line's baseline below the word's left edge
// and its line's height, in the image's pixels.
struct LayerWord
{
    QString text;
    QRect box;
    int baseline = 0;
    int lineHeight = 0;
};

// The words of one page, in reading order, as read from the page drawn into an image of
// `imageSize` pixels: its crop box, turned as the page's /Rotate says. When the page was read
// turned back by `turned` degrees (0, 90, 180, 270 clockwise), the words are in the pixels of
// that turned image.
struct PageWords
{
    int page = 0; // from 0
    QSize imageSize;
    int turned = 0;
    QList<LayerWord> words;
};

// An invisible text layer over scanned pages, so that any viewer finds, selects and copies the
// words: each word drawn in text render mode 3 at its box. Only the pages that are a picture as
// Filora writes them (one image, drawn by the page's only content stream, no fonts) are given
// one; a page with text of its own, or from any other program, stays as it is.
class TextLayer
{
public:
    // The PDF with a layer over each of `pages` that can carry one: every other object is kept,
    // and every stream copied as it is (a layered page gains one content stream and a font in its
    // resources). Empty when no page was given a layer. Throws PdfError for a PDF qpdf cannot read
    // or write.
    static QByteArray added(const QByteArray &pdf, const std::vector<PageWords> &pages);
};

} // namespace filora
