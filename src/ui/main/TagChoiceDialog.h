#pragma once

#include "archive/Archive.h"

#include <QDialog>
#include <QList>
#include <QString>

namespace filora {

class TagPicker;

// Asks for one tag, typed or picked from the archive's tags: Enter or OK takes it.
class TagChoiceDialog : public QDialog
{
    Q_OBJECT

public:
    TagChoiceDialog(const QString &title, const QString &prompt, const QList<Tag> &tags, QWidget *parent = nullptr);

    // The name as typed or picked, without the spaces around it.
    QString tagName() const;

private:
    void takeName();

    TagPicker *m_picker = nullptr;
};

} // namespace filora
