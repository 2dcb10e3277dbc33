/*
 * Finds the machine-wide data folder, and keeps dialog windows where they were last by reading and
 * writing their places in the preferences of program(). Places are stored as text in twips under
 * the window's object name, so that name must be set before either placing method is called. Both
 * convert through the pixel scale of the primary screen.
 */
#include "ui/common/Shell.h"

#include "core/DateNumber.h"
#include "core/Failure.h"
#include "core/Guard.h"
#include "store/Utilities.h"
#include "ui/common/Program.h"
#include "ui/common/Twips.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QWidget>

#include <cmath>

namespace filora {

namespace {

QString positionText(double twipsValue)
{
    // Whole values are written without a decimal: 4500 gives "4500", 4507.5 gives "4507.5".
    if (twipsValue == std::floor(twipsValue))
        return QString::number(static_cast<qint64>(twipsValue));
    return QString::number(twipsValue, 'f', 1);
}

QSize screenSize()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize();
}

} // namespace

QString SpecialFolder(int folder)
{
    return guarded("Utilities", "SpecialFolder", [&] {
        QString path;
        // Any other folder number leaves path empty and ends in failure 513.
        if (folder == commonAppData) {
#ifdef Q_OS_WIN
            path = qEnvironmentVariable("ProgramData");
#else
            path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#endif
        }
        if (path.isEmpty())
            fail(513, QStringLiteral("The folder path could not be detected"), QStringLiteral("SpecialFolder"));
        return QDir::cleanPath(path);
    });
}

void GetScreenPosition(QWidget *window, bool)
{
    try {
        Program &p = program();
        const QString name = window->objectName();
        const QSize screen = screenSize();
        double top = 0;
        double left = 0;
        const QString storedTop = get_FormSettings(p.prefs, name, QStringLiteral("Top"));
        if (storedTop.isEmpty()) {
            // At 96 dpi a window 480 pixels high on a screen of 1080 gives (16200 - 7200) / 2 =
            // 4500 twips, which is 300 pixels from the top.
            top = (twips::fromPixels(screen.height()) - twips::fromPixels(window->height())) / 2;
            set_FormSettings(p.prefs, name, QStringLiteral("Top"), positionText(top));
        } else {
            top = leadingNumber(storedTop);
        }
        // Top is applied before Left is read, so a failure in between still leaves the window at
        // its stored height.
        window->move(window->x(), twips::toPixels(top));
        const QString storedLeft = get_FormSettings(p.prefs, name, QStringLiteral("Left"));
        if (storedLeft.isEmpty()) {
            left = (twips::fromPixels(screen.width()) - twips::fromPixels(window->width())) / 2;
            set_FormSettings(p.prefs, name, QStringLiteral("Left"), positionText(left));
        } else {
            left = leadingNumber(storedLeft);
        }
        window->move(twips::toPixels(left), twips::toPixels(top));
    } catch (...) {
        // A window that cannot be placed stays where it is.
    }
}

void SetScreenPosition(QWidget *window)
{
    try {
        Program &p = program();
        const QString name = window->objectName();
        set_FormSettings(p.prefs, name, QStringLiteral("Top"), positionText(twips::fromPixels(window->y())));
        set_FormSettings(p.prefs, name, QStringLiteral("Left"), positionText(twips::fromPixels(window->x())));
    } catch (...) {
        // Not stored: the window opens at its earlier place next time.
    }
}

} // namespace filora
