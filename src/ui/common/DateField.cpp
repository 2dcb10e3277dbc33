#include "ui/common/DateField.h"

#include "ui/common/LocaleDate.h"

namespace filora {

DateField::DateField(QWidget *parent)
    : QDateEdit(parent)
{
    setDisplayFormat(localeDateFormat(locale()));
    setCalendarPopup(true);
}

bool DateField::focusNextPrevChild(bool next)
{
    // QDateTimeEdit would move between the day, month and year first.
    return QWidget::focusNextPrevChild(next);
}

} // namespace filora
