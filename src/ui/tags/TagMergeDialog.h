#pragma once

#include "archive/Archive.h"

#include <QDialog>
#include <QList>

class QComboBox;

namespace filora {

// Asks which tag another one is to be merged into: the other tags in a list to choose from.
class TagMergeDialog : public QDialog
{
    Q_OBJECT

public:
    // `merged` is the tag that goes; `others` (at least one) the tags it may go into.
    TagMergeDialog(const Tag &merged, const QList<TagUse> &others, QWidget *parent = nullptr);

    // The tag chosen to keep.
    Tag keptTag() const;

private:
    QComboBox *m_target = nullptr;
    QList<TagUse> m_others;
};

} // namespace filora
