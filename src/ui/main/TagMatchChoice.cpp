/*
 * Stores each TagMatch value as the data of its item and translates both ways through that data,
 * so match() and setMatch() depend neither on the order of the items nor on their translated
 * texts.
 */
#include "ui/main/TagMatchChoice.h"

namespace filora {

TagMatchChoice::TagMatchChoice(QWidget *parent)
    : QComboBox(parent)
{
    addItem(tr("any of these tags"), static_cast<int>(TagMatch::Any));
    addItem(tr("all of these tags"), static_cast<int>(TagMatch::All));
    addItem(tr("none of these tags"), static_cast<int>(TagMatch::None));
    setToolTip(tr("Which documents the tags below find, within the dates"));
    connect(this, &QComboBox::currentIndexChanged, this, [this] { emit matchChanged(match()); });
}

TagMatch TagMatchChoice::match() const
{
    return static_cast<TagMatch>(currentData().toInt());
}

void TagMatchChoice::setMatch(TagMatch match)
{
    setCurrentIndex(findData(static_cast<int>(match)));
}

} // namespace filora
