#pragma once

#include <QByteArray>

namespace filora {

// A number as PDF writes it: at most three decimals, no trailing zeros. Within src/pdf only.
inline QByteArray pdfNumber(double value)
{
    QByteArray text = QByteArray::number(value, 'f', 3);
    while (text.endsWith('0'))
        text.chop(1);
    if (text.endsWith('.'))
        text.chop(1);
    return text;
}

} // namespace filora
