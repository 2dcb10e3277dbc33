#pragma once

#include <QMenu>

namespace filora {

// A popup menu in the program's own look (white, grey margin, orange selection, grey item
// texts), rebuilt before each showing: an optional grey title line, then items whose
// QAction::triggered the window connects to its own slots.
class PopupMenu : public QMenu
{
    Q_OBJECT

public:
    explicit PopupMenu(QWidget *parent);

    // Empties the menu; a title becomes a disabled first line with a separator under it.
    void reset(const QString &title = {});
    // Appends an item showing `text` as it is (an ampersand is no access key). A `key` makes the
    // first letter of the text that matches it the item's access key, underlined; a letter in the
    // key's own case is preferred.
    QAction *addItem(const QString &text, QChar key = {});
    // Appends an item that opens `submenu`, its text and key as for addItem().
    QAction *addSubmenu(PopupMenu *submenu, const QString &text, QChar key = {});
    // Appends a checkable item.
    QAction *addChoice(const QString &text, bool checked, QChar key = {});
    // The same for the program's own commands, whose caption marks its access key with an
    // ampersand ("&Tag Maintenance"), as each language places it.
    QAction *addCommand(const QString &caption);
    QAction *addCommandSubmenu(PopupMenu *submenu, const QString &caption);
    QAction *addCommandChoice(const QString &caption, bool checked);
    // The colour an item's text is drawn in; invalid when none.
    static QColor itemColour(const QAction *action);

    // Shows the menu under a button, or at the mouse pointer, without waiting for the choice.
    void showBelow(const QWidget *anchor);
    void showAtPointer();
};

} // namespace filora
