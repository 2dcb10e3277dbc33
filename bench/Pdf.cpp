/*
 * Builds a PDF by hand: first the bodies of its objects, then the file around them with a
 * cross-reference table of their byte offsets. Objects are numbered by their place in the list,
 * and the references between them are written as fixed numbers, so the order in which they are
 * added matters. The noise comes from a fixed seed, so the same size gives the same bytes every
 * time.
 */
#include "Pdf.h"

#include <QList>
#include <QRandomGenerator>

#include <cmath>

namespace filora::bench {

QByteArray makePdf(qsizetype payloadBytes)
{
    QList<QByteArray> objects;
    const bool withImage = payloadBytes > 0;
    // The image is the smallest square with at least the wanted bytes: 1000000 gives a side of
    // 1000, and 1000001 gives 1001 and thus 1002001 bytes.
    const int side = withImage ? static_cast<int>(std::ceil(std::sqrt(static_cast<double>(payloadBytes)))) : 0;
    // An image fills a unit square in PDF, so the matrix scales it to the whole page of 595 by 842
    // points.
    const QByteArray content = withImage ? QByteArrayLiteral("q 595 0 0 842 0 0 cm /Im1 Do Q") : QByteArray();

    objects << QByteArrayLiteral("<< /Type /Catalog /Pages 2 0 R >>");
    objects << QByteArrayLiteral("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    objects << QByteArrayLiteral("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R")
            + (withImage ? QByteArrayLiteral(" /Resources << /XObject << /Im1 5 0 R >> >>") : QByteArray())
            + QByteArrayLiteral(" >>");
    objects << "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream";
    if (withImage) {
        QByteArray pixels(static_cast<qsizetype>(side) * side, Qt::Uninitialized);
        QRandomGenerator noise(20241231);
        for (char &pixel : pixels)
            pixel = static_cast<char>(noise.bounded(256));
        objects << "<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(side) + " /Height "
                + QByteArray::number(side) + " /ColorSpace /DeviceGray /BitsPerComponent 8 /Length "
                + QByteArray::number(pixels.size()) + " >>\nstream\n" + pixels + "\nendstream";
    }

    // The comment line of bytes above 127 marks the file as binary for tools that would otherwise
    // treat it as text.
    QByteArray pdf = QByteArrayLiteral("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // The offset must be taken before the object is appended, as it names the object's first
        // byte.
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // Entry 0 is the head of the list of free objects, so the count is one more than the objects:
    // 6 with an image, 5 without.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes, since readers jump to one by its number: ten digits, a
    // space, five digits, a space, the letter, a space and the line break.
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace filora::bench
