/*
 * Builds a small modal form around one date field, which starts at the caller's date and is read
 * back after the dialog is accepted.
 */
#include "ui/main/DateChoiceDialog.h"

#include "ui/common/DateField.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace filora {

DateChoiceDialog::DateChoiceDialog(const QString &title, const QString &prompt, const QDate &date, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dateChoiceDialog"));
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(prompt, this);
    m_field = new DateField(this);
    m_field->setObjectName(QStringLiteral("dateChoice"));
    m_field->setDate(date);
    // An ampersand in the prompt, as in "&Date", makes its letter a shortcut that moves the focus
    // to the field.
    label->setBuddy(m_field);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(label);
    layout->addWidget(m_field);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    m_field->setFocus();
}

// Still readable after the dialog closes, as the field lives as long as the dialog object.
QDate DateChoiceDialog::date() const
{
    return m_field->date();
}

} // namespace filora
