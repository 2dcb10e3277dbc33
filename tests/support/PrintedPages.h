#pragma once

#include <QByteArray>
#include <QImage>
#include <QStringList>

namespace filora::test {

// Lines of text printed in black on a white page of `width` x `height` pixels at 300 dpi, in
// DejaVu Sans at 12 points, as a scanner sees a letter. Needs a QGuiApplication.
QImage printedPage(const QStringList &lines, int width = 2480, int height = 900);
// A page of soft colour without any text: a photograph's gradients.
QImage pictureWithoutText();
// Pages as a grey scan filed by Filora: one JPEG image per page, no text layer.
QByteArray scannedPdf(const QList<QImage> &pages);
// A PDF whose page holds the lines as text (a text layer), as office programs write them.
QByteArray textLayerPdf(const QStringList &lines);
// A PDF whose page shows a line of printable ASCII in large type, but whose text layer maps every
// character to a private-use one: a text layer written with a wrong encoding.
QByteArray garbledTextLayerPdf(const QByteArray &line);

} // namespace filora::test
