#include "ui/common/PopupMenu.h"

#include "core/Failure.h"
#include "core/Guard.h"
#include "ui/common/Program.h"

#include <QColor>
#include <QCursor>

namespace filora {

namespace {
constexpr auto colourProperty = "filoraTextColour";
}

PopupMenu::PopupMenu(QWidget *parent)
    : QMenu(parent)
{
    connect(this, &QMenu::triggered, this, [this](QAction *action) {
        const int number = static_cast<int>(actions().indexOf(action)) + 1;
        if (number > 0)
            emit itemClicked(number);
    });
}

QAction *PopupMenu::item(int n) const
{
    const QList<QAction *> all = actions();
    return n >= 1 && n <= all.size() ? all.at(n - 1) : nullptr;
}

void PopupMenu::setItemChecked(int n, bool checked)
{
    if (QAction *action = item(n)) {
        action->setCheckable(true);
        action->setChecked(checked);
    }
}

QColor PopupMenu::itemColour(int n) const
{
    const QAction *action = item(n);
    return action ? action->property(colourProperty).value<QColor>() : QColor();
}

void PopupMenu::showAtPointer()
{
    popup(QCursor::pos());
}

void p_popMenu(PopupMenu &menu)
{
    guarded("Utilities", "p_popMenu", [&] {
        Program &p = program();
        p.menu_keys = QStringList(p.menu_capacity + 1);
        menu.clear();
    });
}

void add_pop_menu(PopupMenu &menu, int kind, int level, const QString &caption, const QString &key, bool enabled,
                  const QString &colour)
{
    Q_UNUSED(level); // every item of the program is a top-level item
    guarded("Utilities", "add_pop_menu", [&] {
        Program &p = program();
        if (kind == 1) {
            menu.addSeparator();
            return;
        }
        const int n = menu.itemCount() + 1;
        if (n > p.menu_capacity || n >= p.menu_keys.size())
            fail(9, QStringLiteral("Subscript out of range"), QStringLiteral("add_pop_menu"));
        QAction *action = menu.addAction(caption);
        p.menu_keys[n] = key;
        action->setEnabled(enabled);
        if (colour == QLatin1String("Grey"))
            action->setProperty(colourProperty, QColor(128, 128, 128));
        else if (!colour.isEmpty())
            action->setProperty(colourProperty, QColor::fromString(colour));
    });
}

QString menuKey(int n)
{
    const QStringList &keys = program().menu_keys;
    return n >= 0 && n < keys.size() ? keys.at(n) : QString();
}

} // namespace filora
