#pragma once

#include <QByteArray>
#include <QImage>
#include <QStringList>

namespace filora::test {

// Lines of text printed in black on a white page of `width` x `height` pixels at 300 dpi, in
// DejaVu Sans at 12 points, as a scanner sees a letter. Needs a QGuiApplication.
QImage printedPage(const QStringList &lines, int width = 2480, int height = 900);
// The lines printed on a sheet and photographed: a colour JPEG at about 200 dpi of the sheet a
// little turned on a darker table, lit unevenly from one side, as a phone's camera saves it.
QByteArray photographedPage(const QStringList &lines);
// The photograph brought in as the document dialog imports a picture: its page is the JPEG as it is.
QByteArray photographedPdf(const QStringList &lines);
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
