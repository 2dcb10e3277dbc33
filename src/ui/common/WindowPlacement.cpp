/*
 * Restores and stores the place of dialog windows through Settings, in twips rather than pixels.
 * The window's object name is part of the key, so it must be set before either call.
 * restorePosition() needs the window at its final size, since centring uses it.
 */
#include "ui/common/WindowPlacement.h"

#include "core/DateNumber.h"
#include "settings/Settings.h"
#include "ui/common/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace filora {

namespace {

const QString topSetting = QStringLiteral("Top");
const QString leftSetting = QStringLiteral("Left");

QString positionText(double twipsValue)
{
    if (twipsValue == std::floor(twipsValue))
        return QString::number(static_cast<qint64>(twipsValue));
    return QString::number(twipsValue, 'f', 1);
}

QSize screenSize()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize();
}

// The stored coordinate, or the centred one, which is stored at once.
double coordinate(Settings &settings, const QString &window, const QString &setting, int screenPixels,
                  int windowPixels)
{
    const QString stored = settings.windowSetting(window, setting);
    if (!stored.isEmpty())
        return leadingNumber(stored);
    // At 96 dpi a window 508 pixels wide on a screen of 1920 gives (28800 - 7620) / 2 = 10590
    // twips, stored as "10590".
    const double centred = (twips::fromPixels(screenPixels) - twips::fromPixels(windowPixels)) / 2;
    settings.setWindowSetting(window, setting, positionText(centred));
    return centred;
}

} // namespace

void restorePosition(QWidget *window, Settings &settings)
{
    const QString name = window->objectName();
    const QSize screen = screenSize();
    // Each coordinate is looked up on its own, so a missing Left is centred while a stored Top is
    // kept.
    const double top = coordinate(settings, name, topSetting, screen.height(), window->height());
    const double left = coordinate(settings, name, leftSetting, screen.width(), window->width());
    window->move(twips::toPixels(left), twips::toPixels(top));
}

void storePosition(const QWidget *window, Settings &settings)
{
    const QString name = window->objectName();
    settings.setWindowSetting(name, topSetting, positionText(twips::fromPixels(window->y())));
    settings.setWindowSetting(name, leftSetting, positionText(twips::fromPixels(window->x())));
}

} // namespace filora
