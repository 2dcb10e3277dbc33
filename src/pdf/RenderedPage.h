#pragma once

#include <QImage>
#include <QMetaType>
#include <QSize>
#include <QString>

namespace filora {

// One page as PageRenderer drew it, or why it could not.
struct RenderedPage
{
    enum class Problem {
        None,
        Missing,  // no file at the path
        Damaged,  // not a PDF, or one that cannot be read (truncated, empty)
        Locked,   // a PDF that needs a password to open
        NoSuchPage, // the document has fewer pages
    };

    quint64 ticket = 0;
    QString path;
    int page = 0;
    // The size asked for; the image fits into it with the page's proportions.
    QSize size;
    QImage image;
    // The document's pages; 0 when it could not be read.
    int pageCount = 0;
    Problem problem = Problem::None;

    bool isValid() const { return problem == Problem::None; }
};

} // namespace filora

Q_DECLARE_METATYPE(filora::RenderedPage)
