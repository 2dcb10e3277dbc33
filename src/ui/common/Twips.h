#pragma once

#include <QRect>

class QWidget;

namespace filora::twips {

// Window geometry is given in twips, 1440 to the inch: 15 to the pixel at 96 dpi, scaled by
// the primary screen's logical dpi.
double perPixel();
int toPixels(double twips);
double fromPixels(int pixels);

// A rectangle given in twips (left, top, width, height), in pixels.
QRect rect(double left, double top, double width, double height);
// Places and sizes a widget by twips.
void place(QWidget *widget, double left, double top, double width, double height);

} // namespace filora::twips
