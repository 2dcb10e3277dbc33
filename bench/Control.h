#pragma once

#include <QWidget>

namespace filora::bench {

// A control of the window found by its object name; a benchmark without it cannot go on.
template <class Control>
Control *control(const QWidget &window, const char *name)
{
    auto *found = window.findChild<Control *>(QLatin1String(name));
    if (!found)
        qFatal("the main window lacks the control %s", name);
    return found;
}

} // namespace filora::bench
