/*
 * Lists the given tags in a combo box in the order of m_others, so the current index is also the
 * chosen tag's position in that list. The dialog only collects the choice; the merge is left to
 * whoever connects to accepted and reads keptTag().
 */
#include "ui/tags/TagMergeDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace filora {

TagMergeDialog::TagMergeDialog(const Tag &merged, const QList<TagUse> &others, QWidget *parent)
    : QDialog(parent)
    , m_others(others)
{
    setObjectName(QStringLiteral("tagMergeDialog"));
    setWindowTitle(tr("Merge Tags"));
    // Ampersands in the name are doubled, so that only the one before "into" makes an access key,
    // which the buddy below turns into focus on the list.
    auto *label = new QLabel(tr("Merge the tag \"%1\" &into:").arg(QString(merged.name).replace(QLatin1Char('&'), QStringLiteral("&&"))), this);
    label->setObjectName(QStringLiteral("mergeLabel"));
    m_target = new QComboBox(this);
    m_target->setObjectName(QStringLiteral("mergeTarget"));
    for (const TagUse &use : others)
        m_target->addItem(tr("%1 (%n document(s))", nullptr, use.documents).arg(use.tag.name));
    label->setBuddy(m_target);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("mergeButtons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_target);
    layout->addStretch();
    layout->addWidget(buttons);
    m_target->setFocus();
}

Tag TagMergeDialog::keptTag() const
{
    return m_others.at(m_target->currentIndex()).tag;
}

} // namespace filora
