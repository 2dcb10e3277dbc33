#pragma once

#include "core/TagMatch.h"

#include <QComboBox>

namespace filora {

// The choice of how the filter's tags find documents: any of them (the first item), all of
// them, or none of them.
class TagMatchChoice : public QComboBox
{
    Q_OBJECT

public:
    explicit TagMatchChoice(QWidget *parent = nullptr);

    TagMatch match() const;
    // Shows the match; matchChanged comes as for the user's choice.
    void setMatch(TagMatch match);

signals:
    void matchChanged(TagMatch match);
};

} // namespace filora
