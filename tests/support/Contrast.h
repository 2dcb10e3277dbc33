#pragma once

// Contrast of text against its background as WCAG measures it, on a grabbed image, and the
// light and dark palettes the windows are tried under.

#include "ui/common/DialogLook.h"

#include <QApplication>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QPalette>
#include <QRect>
#include <QWidget>

#include <algorithm>

namespace filora::test {

using filora::contrastRatio;

// The text in `area` of `image` against its background: the background is the colour most of the
// area's pixels have, the text the pixel that stands out most from it.
inline double textContrast(const QImage &image, const QRect &area)
{
    const QRect inside = area.intersected(image.rect());
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y)];
    }
    if (counts.isEmpty())
        return 0;
    QRgb background = counts.constBegin().key();
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        if (it.value() > counts.value(background))
            background = it.key();
    }
    double best = 1;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        best = std::max(best, contrastRatio(QColor(it.key()), QColor(background)));
    return best;
}

// The contrast of the text that `widget` shows in `area` (its own coordinates) on the grabbed `window`.
inline double textContrast(const QImage &window, const QWidget *top, const QWidget *widget, const QRect &area)
{
    return textContrast(window, QRect(widget->mapTo(top, area.topLeft()), area.size()));
}

// The same on a fresh grab of the widget's window.
inline double textContrast(const QWidget *widget, const QRect &area)
{
    QWidget *top = widget->window();
    return textContrast(top->grab().toImage(), top, widget, area);
}

// A dark desktop theme: light text on dark window and base colours.
inline QPalette darkPalette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(53, 53, 53));
    dark.setColor(QPalette::WindowText, QColor(238, 238, 236));
    dark.setColor(QPalette::Base, QColor(45, 45, 45));
    dark.setColor(QPalette::AlternateBase, QColor(60, 60, 60));
    dark.setColor(QPalette::Text, QColor(238, 238, 236));
    dark.setColor(QPalette::Button, QColor(64, 64, 64));
    dark.setColor(QPalette::ButtonText, QColor(238, 238, 236));
    dark.setColor(QPalette::Highlight, QColor(21, 83, 158));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::Link, QColor(143, 188, 255));
    dark.setColor(QPalette::ToolTipBase, QColor(30, 30, 30));
    dark.setColor(QPalette::ToolTipText, QColor(238, 238, 236));
    dark.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
    dark.setColor(QPalette::Light, QColor(90, 90, 90));
    dark.setColor(QPalette::Midlight, QColor(75, 75, 75));
    dark.setColor(QPalette::Mid, QColor(40, 40, 40));
    dark.setColor(QPalette::Dark, QColor(30, 30, 30));
    dark.setColor(QPalette::Shadow, Qt::black);
    return dark;
}

// A light desktop theme, set explicitly so that it does not depend on the platform's own.
inline QPalette lightPalette()
{
    QPalette light(QColor(239, 239, 239), QColor(239, 239, 239));
    light.setColor(QPalette::WindowText, Qt::black);
    light.setColor(QPalette::Text, Qt::black);
    light.setColor(QPalette::ButtonText, Qt::black);
    light.setColor(QPalette::Base, Qt::white);
    light.setColor(QPalette::Highlight, QColor(48, 140, 198));
    light.setColor(QPalette::HighlightedText, Qt::white);
    light.setColor(QPalette::Link, QColor(0, 0, 255));
    return light;
}

// Sets a palette on the whole application for as long as it lives, then puts the former one back.
class ApplicationPalette
{
public:
    explicit ApplicationPalette(const QPalette &palette)
        : m_former(QApplication::palette())
    {
        QApplication::setPalette(palette);
    }
    ~ApplicationPalette() { QApplication::setPalette(m_former); }
    ApplicationPalette(const ApplicationPalette &) = delete;
    ApplicationPalette &operator=(const ApplicationPalette &) = delete;

private:
    const QPalette m_former;
};

// Whether two colours tell apart at a glance: one channel differs by a sixth of its range or more.
inline bool plainlyDifferent(const QColor &a, const QColor &b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())})
        >= 40;
}

} // namespace filora::test
