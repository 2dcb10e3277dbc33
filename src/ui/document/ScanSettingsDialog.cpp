/*
 * Lets the person pick source, colour mode and resolution from what a device offers, and returns
 * the picks as ScanSettings. The combo boxes are filled in the order of the offer's lists, so a
 * row number is also the index into the matching list, and settings() reads the choice back that
 * way. ask() wraps the modal run, unless an answer has been left in nextAnswer(), which it uses up
 * instead.
 */
#include "ui/document/ScanSettingsDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace filora {

namespace {

// Two levels, because "no answer prepared" and "the prepared answer is Cancel" must differ: the
// outer optional says whether an answer waits, the inner one is empty for Cancel.
std::optional<std::optional<ScanSettings>> &nextAnswer()
{
    static std::optional<std::optional<ScanSettings>> answer;
    return answer;
}

QComboBox *addChoice(QFormLayout *form, const QString &name, const QString &label)
{
    // The parent widget is known only once the form sits in the dialog's layout, so the
    // constructor adds the form before it calls this.
    auto *box = new QComboBox(form->parentWidget());
    box->setObjectName(name + QStringLiteral("Box"));
    auto *caption = new QLabel(label, form->parentWidget());
    caption->setObjectName(name + QStringLiteral("Label"));
    // The buddy makes the caption's access key move the focus to the box.
    caption->setBuddy(box);
    form->addRow(caption, box);
    return box;
}

// The item for `index`, the first when the value is not among the choices.
void choose(QComboBox *box, qsizetype index)
{
    box->setCurrentIndex(index < 0 ? 0 : static_cast<int>(index));
}

} // namespace

ScanSettingsDialog::ScanSettingsDialog(const QString &scannerName, const ScanOffer &offer,
                                       const ScanSettings &initial, QWidget *parent)
    : QDialog(parent)
    , m_offer(offer)
    , m_initial(fitted(initial, offer))
{
    setObjectName(QStringLiteral("ScanSettingsDialog"));
    setWindowTitle(tr("Scan settings"));

    auto *layout = new QVBoxLayout(this);
    auto *device = new QLabel(scannerName, this);
    device->setObjectName(QStringLiteral("scannerLabel"));
    layout->addWidget(device);

    auto *form = new QFormLayout;
    layout->addLayout(form);
    m_source = addChoice(form, QStringLiteral("source"), tr("S&ource:"));
    m_mode = addChoice(form, QStringLiteral("mode"), tr("Colour &mode:"));
    m_resolution = addChoice(form, QStringLiteral("resolution"), tr("&Resolution:"));

    // Adding, sorting or leaving out rows here would break settings(), which looks up
    // m_offer.sources by row. The same holds for the modes and resolutions below.
    for (const QString &source : m_offer.sources)
        m_source->addItem(source);
    choose(m_source, m_offer.sources.indexOf(m_initial.source));
    for (const ScanMode mode : m_offer.modes)
        m_mode->addItem(modeText(mode));
    choose(m_mode, m_offer.modes.indexOf(m_initial.mode));
    for (const int resolution : m_offer.resolutions)
        m_resolution->addItem(tr("%1 dpi").arg(resolution));
    choose(m_resolution, m_offer.resolutions.indexOf(m_initial.resolution));
    // A device without a choice scans as it is set.
    m_source->setEnabled(!m_offer.sources.isEmpty());
    m_mode->setEnabled(!m_offer.modes.isEmpty());
    m_resolution->setEnabled(!m_offer.resolutions.isEmpty());

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *scan = buttons->addButton(tr("&Scan"), QDialogButtonBox::AcceptRole);
    scan->setObjectName(QStringLiteral("scanButton"));
    scan->setDefault(true);
    QPushButton *cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    m_source->setFocus();
}

ScanSettings ScanSettingsDialog::settings() const
{
    // Starting from m_initial keeps its value for whatever the device offers no list for. Those
    // boxes are empty with a current index of -1, and a lookup would replace the value with a
    // default-constructed one.
    ScanSettings chosen = m_initial;
    if (!m_offer.sources.isEmpty())
        chosen.source = m_offer.sources.value(m_source->currentIndex());
    if (!m_offer.modes.isEmpty())
        chosen.mode = m_offer.modes.value(m_mode->currentIndex());
    if (!m_offer.resolutions.isEmpty())
        chosen.resolution = m_offer.resolutions.value(m_resolution->currentIndex());
    return chosen;
}

std::optional<ScanSettings> ScanSettingsDialog::ask(QWidget *parent, const QString &scannerName,
                                                    const ScanOffer &offer, const ScanSettings &initial)
{
    if (nextAnswer()) {
        // Copied before the reset, which destroys the stored answer. After it the following ask()
        // shows the dialog again.
        const std::optional<ScanSettings> answer = *nextAnswer();
        nextAnswer().reset();
        return answer;
    }
    ScanSettingsDialog dialog(scannerName, offer, initial, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.settings();
}

void ScanSettingsDialog::setNextAnswer(const std::optional<ScanSettings> &answer)
{
    // The outer optional is filled even when `answer` is empty, so a prepared Cancel still counts
    // as waiting.
    nextAnswer().emplace(answer);
}

void ScanSettingsDialog::clearNextAnswer()
{
    nextAnswer().reset();
}

} // namespace filora
