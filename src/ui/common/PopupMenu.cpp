/*
 * Fills popup menus and paints them in their own colours. The add functions end in addCommand() or
 * addCommandSubmenu(), which store a text colour on the action as a dynamic property; MenuLook
 * finds the action again while painting and reads the colour back. The panel is painted first,
 * then each item lays its own background and margin over it and leaves text and check mark to the
 * base style.
 */
#include "ui/common/PopupMenu.h"


#include <QColor>
#include <QCursor>
#include <QLinearGradient>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>

namespace filora {

namespace {

// Written when an item is added and read when it is painted; an action without this property
// yields an invalid colour and keeps the palette's text colour.
constexpr auto colourProperty = "filoraTextColour";

// The menus' look: a white menu with a light grey margin down its left side, the item under
// the pointer light orange with a navy border, and each item's own text colour. The base style
// still draws texts, check marks and separators, so keyboard use and check marks are its own.
class MenuLook : public QProxyStyle
{
public:
    static QColor menuBack() { return QColor(255, 255, 255); }
    static QColor marginBack() { return QColor(250, 250, 250); }
    static QColor marginBackTo() { return QColor(240, 240, 240); }
    static QColor selectBack() { return QColor(255, 238, 194); }
    static QColor selectBorder() { return QColor(0, 0, 128); }
    static QColor frame() { return QColor(134, 134, 134); }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        if (element == PE_PanelMenu) {
            painter->fillRect(option->rect, menuBack());
            // Only the left, top and bottom edges of this rectangle matter, as paintMargin() works
            // out the right edge itself; hence the width of 0.
            const int inset = pixelMetric(PM_MenuPanelWidth, option, widget);
            paintMargin(painter, QRect(option->rect.left() + inset, option->rect.top() + inset, 0,
                                       option->rect.height() - 2 * inset),
                        option, widget);
            return;
        }
        if (element == PE_FrameMenu) {
            painter->save();
            painter->setPen(frame());
            // An outline drawn with a one-pixel pen reaches one pixel beyond the rectangle's width
            // and height, so both are reduced by one to stay inside the menu.
            painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
            painter->restore();
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        // The panel already shows through the menu's empty parts and margins.
        if (element == CE_MenuEmptyArea || element == CE_MenuHMargin || element == CE_MenuVMargin)
            return;
        const auto *menuItem = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        if (element != CE_MenuItem || !menuItem) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        // The option passed in is const; state and palette are changed on this copy.
        QStyleOptionMenuItem item(*menuItem);
        const bool selected = (item.state & State_Selected) && (item.state & State_Enabled)
            && item.menuItemType != QStyleOptionMenuItem::Separator;
        painter->save();
        painter->fillRect(item.rect, menuBack());
        paintMargin(painter, item.rect, option, widget);
        if (selected) {
            // For an item 100 wide starting at 0 the fill covers x 1 to 98. The border rectangle
            // is one narrower and lower, so its lines fall on the outermost pixels of the fill, at
            // 1 and 98.
            painter->fillRect(item.rect.adjusted(1, 0, -1, 0), selectBack());
            painter->setPen(selectBorder());
            painter->drawRect(item.rect.adjusted(1, 0, -2, -1));
        }
        painter->restore();

        // The base style draws no highlight of its own, and no background over ours.
        item.state &= ~State_Selected;
        for (const QPalette::ColorRole role : {QPalette::Button, QPalette::Window})
            item.palette.setBrush(role, Qt::transparent);
        const QColor colour = itemColour(item.rect, widget);
        // An item that is selected or disabled keeps the palette's text colour.
        if (colour.isValid() && !selected && (item.state & State_Enabled)) {
            for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
                item.palette.setColor(role, colour);
        }
        QProxyStyle::drawControl(element, &item, painter, widget);
    }

private:
    // The margin runs from `area`'s left edge to the right edge of the check-mark column.
    void paintMargin(QPainter *painter, const QRect &area, const QStyleOption *option, const QWidget *widget) const
    {
        const int inset = pixelMetric(PM_MenuPanelWidth, option, widget);
        // Measured from the menu's left edge and not from `area`, so the panel and every item end
        // the margin at the same x. With a panel width of 1, a horizontal margin of 2 and icons of
        // 16 this is 27, and the last pixel painted is 26.
        const int right = inset + pixelMetric(PM_MenuHMargin, option, widget)
            + pixelMetric(PM_SmallIconSize, option, widget) + 8;
        const QRect margin(QPoint(area.left(), area.top()), QPoint(right - 1, area.bottom()));
        // An area that starts to the right of the margin has nothing to paint.
        if (margin.width() <= 0)
            return;
        // Runs in the menu's coordinates, so the shades of neighbouring items and the panel line
        // up.
        QLinearGradient gradient(inset, 0, right, 0);
        gradient.setColorAt(0, marginBack());
        gradient.setColorAt(1, marginBackTo());
        painter->fillRect(margin, gradient);
    }

    static QColor itemColour(const QRect &itemRect, const QWidget *widget)
    {
        // The style option does not carry the action, so it is looked up by the middle of the
        // item's rectangle. A widget that is no menu gives an invalid colour.
        const auto *menu = qobject_cast<const QMenu *>(widget);
        const QAction *action = menu ? menu->actionAt(itemRect.center()) : nullptr;
        return action ? action->property(colourProperty).value<QColor>() : QColor();
    }
};

} // namespace

PopupMenu::PopupMenu(QWidget *parent)
    : QMenu(parent)
{
    // setStyle() takes no ownership; as a child of the menu the style is deleted with it.
    auto *look = new MenuLook;
    look->setParent(this);
    setStyle(look);
}

void PopupMenu::reset(const QString &title)
{
    // Deletes the actions the menu owns, so pointers kept from earlier add calls are no longer
    // valid afterwards.
    clear();
    if (title.isEmpty())
        return;
    QAction *heading = addItem(title);
    heading->setEnabled(false);
    heading->setProperty(colourProperty, QColor(128, 128, 128));
    addSeparator();
}

namespace {

// Texts come from scanners and tag names too: an ampersand is shown, not an access key.
QString itemText(const QString &text, QChar key)
{
    // Doubling comes first, so that the single ampersand inserted below is the only access-key
    // mark: "R&D" with the key D becomes "R&&&D", shown as R&D with the D underlined.
    QString shown = QString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
    // An ampersand as key would match one of the doubled ones and break the pair.
    if (!key.isNull() && key != QLatin1Char('&')) {
        // In "Tag text" the key t picks the second word, since its own case is tried first; the
        // key X finds the x only in the second search. A key that is not in the text leaves it
        // without an access key.
        qsizetype at = shown.indexOf(key);
        if (at < 0)
            at = shown.indexOf(key, 0, Qt::CaseInsensitive);
        if (at >= 0)
            shown.insert(at, QLatin1Char('&'));
    }
    return shown;
}

} // namespace

QAction *PopupMenu::addItem(const QString &text, QChar key)
{
    return addCommand(itemText(text, key));
}

QAction *PopupMenu::addSubmenu(PopupMenu *submenu, const QString &text, QChar key)
{
    return addCommandSubmenu(submenu, itemText(text, key));
}

QAction *PopupMenu::addChoice(const QString &text, bool checked, QChar key)
{
    return addCommandChoice(itemText(text, key), checked);
}

QAction *PopupMenu::addCommand(const QString &caption)
{
    QAction *action = addAction(caption);
    action->setProperty(colourProperty, QColor(128, 128, 128));
    return action;
}

QAction *PopupMenu::addCommandSubmenu(PopupMenu *submenu, const QString &caption)
{
    // The title is the text of the submenu's own action, which addMenu() returns; the colour is
    // therefore stored on the submenu's action. The submenu stays with its owner.
    submenu->setTitle(caption);
    QAction *action = addMenu(submenu);
    action->setProperty(colourProperty, QColor(128, 128, 128));
    return action;
}

QAction *PopupMenu::addCommandChoice(const QString &caption, bool checked)
{
    QAction *action = addCommand(caption);
    action->setCheckable(true);
    action->setChecked(checked);
    return action;
}

QColor PopupMenu::itemColour(const QAction *action)
{
    return action ? action->property(colourProperty).value<QColor>() : QColor();
}

void PopupMenu::showBelow(const QWidget *anchor)
{
    // The first row below the anchor: for a button 24 high, y is 24 while its last row is 23.
    popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

void PopupMenu::showAtPointer()
{
    popup(QCursor::pos());
}

} // namespace filora
