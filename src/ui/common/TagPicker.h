#pragma once

#include "archive/Archive.h"

#include <QComboBox>
#include <QList>

class QAbstractButton;

namespace filora {

// The editable tag list of both windows: type a tag or pick one, then Enter or the add button asks for it.
class TagPicker : public QComboBox
{
    Q_OBJECT

public:
    enum class Trigger { Key, Button };
    Q_ENUM(Trigger)

    explicit TagPicker(QWidget *parent = nullptr);

    // Lists the tags by name, each with its id as the item's data.
    void setTags(const QList<Tag> &tags);
    // A click on the button asks to add the text, as Enter does.
    void setAddButton(QAbstractButton *button);
    // Empties the text and leaves no entry current.
    void clearText();

signals:
    void addRequested(TagPicker::Trigger trigger);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool takeEnter(QKeyEvent *event);
};

} // namespace filora
