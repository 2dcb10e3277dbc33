#pragma once

#include <QMenu>

namespace filora {

// A window's popup menu, rebuilt from scratch before each showing by p_popMenu and
// add_pop_menu. Items are numbered from 1 in the order they were added, separators included;
// the chosen item's number arrives through itemClicked, and its key is menuKey(number).
// Drawn in the program's own menu look (white, grey margin, orange selection, item colours).
class PopupMenu : public QMenu
{
    Q_OBJECT

public:
    explicit PopupMenu(QWidget *parent);

    int itemCount() const { return static_cast<int>(actions().size()); }
    // Item n (from 1); null when there is none.
    QAction *item(int n) const;
    void setItemChecked(int n, bool checked);
    // The colour an item's text was given; invalid when none.
    QColor itemColour(int n) const;
    // Shows the menu at the mouse pointer without waiting for the choice.
    void showAtPointer();

signals:
    void itemClicked(int number);
};

// Empties and styles the menu and gives it a fresh key table of menu_capacity + 1 entries.
void p_popMenu(PopupMenu &menu);
// Appends an item (kind 0) or a separator (kind 1) and records the item's key. An item number
// beyond menu_capacity is a failure. Colour "Grey" gives grey text.
void add_pop_menu(PopupMenu &menu, int kind, int level, const QString &caption, const QString &key, bool enabled,
                  const QString &colour);
// The key of item n of the menu on the screen; empty for separators and unknown numbers.
QString menuKey(int n);

} // namespace filora
