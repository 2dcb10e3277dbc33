#pragma once

#include <QDateEdit>

namespace filora {

// A date with a calendar to pick from. Tab and Shift+Tab leave the field, as they leave every
// other control; the parts of the date are reached with the arrow keys or by typing on.
class DateField : public QDateEdit
{
    Q_OBJECT

public:
    explicit DateField(QWidget *parent = nullptr);

protected:
    bool focusNextPrevChild(bool next) override;
};

} // namespace filora
