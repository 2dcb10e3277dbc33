#include "ui/common/DateField.h"

namespace filora {

DateField::DateField(QWidget *parent)
    : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    setCalendarPopup(true);
}

bool DateField::focusNextPrevChild(bool next)
{
    // QDateTimeEdit would move between the day, month and year first.
    return QWidget::focusNextPrevChild(next);
}

} // namespace filora
