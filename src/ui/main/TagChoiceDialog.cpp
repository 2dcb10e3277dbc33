/*
 * Builds a small modal-style form around a tag picker and closes it as accepted only with a usable
 * name. Enter in the picker and the OK button both lead to takeName, which tests the name that
 * tagName reads from the picker.
 */
#include "ui/main/TagChoiceDialog.h"

#include "ui/common/TagPicker.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace filora {

TagChoiceDialog::TagChoiceDialog(const QString &title, const QString &prompt, const QList<Tag> &tags,
                                 QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("tagChoiceDialog"));
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(prompt, this);
    m_picker = new TagPicker(this);
    m_picker->setObjectName(QStringLiteral("tagChoice"));
    m_picker->setTags(tags);
    label->setBuddy(m_picker);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(label);
    layout->addWidget(m_picker);
    layout->addWidget(buttons);
    // The picker keeps Enter from the default button: it asks for the tag itself.
    connect(m_picker, &TagPicker::addRequested, this, &TagChoiceDialog::takeName);
    // Not connected to accept() directly, which would let OK close the dialog without a name.
    connect(buttons, &QDialogButtonBox::accepted, this, &TagChoiceDialog::takeName);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    m_picker->setFocus();
}

QString TagChoiceDialog::tagName() const
{
    return m_picker->currentText().trimmed();
}

// With only spaces typed the trimmed name is empty and the dialog stays open; " tax " is accepted
// as "tax".
void TagChoiceDialog::takeName()
{
    if (!tagName().isEmpty())
        accept();
}

} // namespace filora
