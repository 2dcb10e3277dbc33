#include "ui/common/TagPicker.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>

namespace filora {

TagPicker::TagPicker(QWidget *parent)
    : QComboBox(parent)
{
    setEditable(true); // brings a case-blind type-ahead completer over the list
    // A typed tag is added on request, never inserted into the list by the combo box itself.
    setInsertPolicy(QComboBox::NoInsert);
    lineEdit()->setPlaceholderText(tr("Enter or Select"));
    // The completer hands Enter to the line edit directly, past the combo box.
    lineEdit()->installEventFilter(this);
}

void TagPicker::setTags(const QList<Tag> &tags)
{
    clear();
    for (const Tag &tag : tags)
        addItem(tag.name, tag.id);
    clearText();
}

void TagPicker::setAddButton(QAbstractButton *button)
{
    connect(button, &QAbstractButton::clicked, this, [this] { emit addRequested(Trigger::Button); });
}

void TagPicker::clearText()
{
    setCurrentIndex(-1);
    clearEditText();
}

void TagPicker::keyPressEvent(QKeyEvent *event)
{
    if (!takeEnter(event))
        QComboBox::keyPressEvent(event);
}

bool TagPicker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit() && event->type() == QEvent::KeyPress && takeEnter(static_cast<QKeyEvent *>(event)))
        return true;
    return QComboBox::eventFilter(watched, event);
}

// Enter asks to add the text and is accepted, so it never reaches a dialog's default button.
bool TagPicker::takeEnter(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    event->accept();
    emit addRequested(Trigger::Key);
    return true;
}

} // namespace filora
