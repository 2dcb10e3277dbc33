#pragma once

// What the window tests share beyond the layout check: the fonts and screens a window is tried
// at, and the path the Tab key takes through a window.

#include <QFont>
#include <QRect>
#include <QSize>
#include <QStringList>

class QWidget;

namespace filora::test {

// Adds the rows a window's layout is tried at: columns "fontScale" (qreal, of the desktop's
// font) and "screen" (QSize, the smallest screen the window must fit at that font).
void addFontAndScreenRows();

// The application's font at `scale` times its point size while it lives; the font before after.
class ScaledApplicationFont
{
public:
    explicit ScaledApplicationFont(qreal scale);
    ~ScaledApplicationFont();
    ScaledApplicationFont(const ScaledApplicationFont &) = delete;
    ScaledApplicationFont &operator=(const ScaledApplicationFont &) = delete;

private:
    const QFont m_before;
};

// Where `control` lies in `window`'s coordinates, to compare controls of different parents.
QRect placeIn(const QWidget *window, const QWidget *control);

// Word-wrapped labels given less height than their text needs at their width: lines cut off at
// the bottom, which the layout check cannot see because such a label's minimum is one line.
QStringList cutWrappedTexts(const QWidget *window);

// The object names of the focus widgets as Tab, sent to the focus widget as a keyboard sends
// it, goes from the current focus widget all the way round to it again (it comes last). Stops
// after `limit` presses when the path never comes back.
QStringList tabCycle(int limit = 40);

} // namespace filora::test
