/*
 * Converts between twips and pixels by the primary screen's logical dpi, read anew at each call.
 */
#include "ui/common/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace filora::twips {

double perPixel()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    // At 96 dpi this is 15, at 144 dpi 10; a missing screen or a dpi of 0 counts as 96.
    return 1440.0 / (dpi > 0 ? dpi : 96.0);
}

int toPixels(double value)
{
    // Rounds to the nearest: 100 twips at 96 dpi is 6.67, so 7 pixels.
    return static_cast<int>(std::lround(value / perPixel()));
}

double fromPixels(int pixels)
{
    return pixels * perPixel();
}

QRect rect(double left, double top, double width, double height)
{
    return QRect(toPixels(left), toPixels(top), toPixels(width), toPixels(height));
}

void place(QWidget *widget, double left, double top, double width, double height)
{
    widget->setGeometry(rect(left, top, width, height));
}

} // namespace filora::twips
