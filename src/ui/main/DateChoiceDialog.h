#pragma once

#include <QDate>
#include <QDialog>
#include <QString>

namespace filora {

class DateField;

// Asks for one date, in the date field of the other windows.
class DateChoiceDialog : public QDialog
{
    Q_OBJECT

public:
    DateChoiceDialog(const QString &title, const QString &prompt, const QDate &date, QWidget *parent = nullptr);

    QDate date() const;

private:
    DateField *m_field = nullptr;
};

} // namespace filora
