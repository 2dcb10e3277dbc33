/*
 * Moves link colours towards white or black until they reach a contrast of 4.5. The constructor
 * adjusts the application's palette once and then filters the application's events, so that each
 * palette change runs apply again. The computing is in readable, which touches nothing outside its
 * argument; apply compares its result with the current palette and sets it only when they differ.
 */
#include "app/ReadableLinks.h"

#include "ui/common/DialogLook.h"

#include <QApplication>
#include <QEvent>

#include <algorithm>

namespace filora {

namespace {

constexpr double readableContrast = 4.5;

} // namespace

ReadableLinks::ReadableLinks(QObject *parent)
    : QObject(parent)
{
    apply();
    qApp->installEventFilter(this);
}

QPalette ReadableLinks::readable(const QPalette &palette)
{
    QPalette adjusted = palette;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const QColor window = palette.color(group, QPalette::Window);
        const QColor base = palette.color(group, QPalette::Base);
        // Lightness runs from 0 to 255, so 128 parts dark windows from light ones.
        const QColor towards = window.lightness() < 128 ? QColor(Qt::white) : QColor(Qt::black);
        for (const QPalette::ColorRole role : {QPalette::Link, QPalette::LinkVisited}) {
            const QColor link = palette.color(group, role);
            const auto contrast = [&](const QColor &colour) {
                // The lower of the two contrasts counts, because a link has to be readable on both
                // backgrounds.
                return std::min(contrastRatio(colour, window), contrastRatio(colour, base));
            };
            if (contrast(link) >= readableContrast)
                continue;
            // In twentieths of the way, to keep as much of the link's own colour as the contrast allows.
            QColor moved = link;
            // Each step mixes from the link's first colour, not from the last result: step 5 asks
            // for 0.25 of the way. Step 20 is kept even if the contrast still falls short.
            for (int step = 1; step <= 20 && contrast(moved) < readableContrast; ++step)
                moved = mixColours(link, towards, step / 20.0);
            adjusted.setColor(group, role, moved);
        }
    }
    return adjusted;
}

bool ReadableLinks::eventFilter(QObject *watched, QEvent *event)
{
    // A filter on the application object sees the events of other objects too, hence the test of
    // watched.
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        apply();
    return QObject::eventFilter(watched, event);
}

void ReadableLinks::apply()
{
    const QPalette current = QApplication::palette();
    const QPalette adjusted = readable(current);
    // Setting it changes the palette again; the second time there is nothing left to adjust.
    if (adjusted != current)
        QApplication::setPalette(adjusted);
}

} // namespace filora
