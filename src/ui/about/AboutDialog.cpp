/*
 * Builds the about window and places it on screen. The constructor first makes the controls, whose
 * texts are all set at that point, and then lets load() restore the window's place. That order
 * matters, because the stored place is looked up by the object name given in buildControls().
 * Loading and the OK click both run inside handler(), with the labels below naming the procedure.
 */
#include "ui/about/AboutDialog.h"

#include "core/Guard.h"
#include "core/Product.h"
#include "ui/common/DialogLook.h"
#include "ui/common/Twips.h"
#include "ui/common/WindowPlacement.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace filora {

namespace {

// Labels of the error report.
constexpr auto module = "frmAbout";
// Passed to handler() together with the module label, so that an error report tells loading from
// the click on OK.
constexpr auto loadProcedure = "Form_Load";
constexpr auto okProcedure = "cmdOK_Click";

// Plain text is forced, so a text holding angle brackets is shown as written and not read as
// markup. The font is taken as a copy, changed and set back, which keeps the inherited family. The
// parent owns the label.
QLabel *addLabel(QWidget *parent, const char *name, qreal pointSize, bool bold = false)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

} // namespace

AboutDialog::AboutDialog(Settings &settings, const Seams &, QWidget *parent)
    : QDialog(parent)
{
    buildControls();
    load(settings);
}

void AboutDialog::buildControls()
{
    // The object name is the key the window's place is stored under.
    fixDialog(this, QStringLiteral("frmAbout"), tr("About %1").arg(QLatin1String(productName)), 5505, 5505);

    // The labels and the button are children of the panel, not of the dialog, so they are drawn on
    // top of it.
    QFrame *panel = gradientPanel(this);
    panel->setObjectName(QStringLiteral("panel"));

    m_productLabel = addLabel(panel, "productLabel", 12, true);
    m_productLabel->setText(QLatin1String(productName));
    m_kindLabel = addLabel(panel, "kindLabel", 9.75);
    m_kindLabel->setText(tr("Document Management Software"));
    m_versionLabel = addLabel(panel, "versionLabel", 12);
    m_versionLabel->setText(tr("Version %1").arg(QStringLiteral(FILORA_VERSION)));
    const QString name = QLatin1String(productName);
    m_copyrightLabel = addLabel(panel, "copyrightLabel", 8.25);
    m_copyrightLabel->setWordWrap(true);
    m_copyrightLabel->setText(tr("Copyright \u00a9 2026 The %1 developers. Released under the MIT License.").arg(name));
    m_licenceLabel = addLabel(panel, "licenceLabel", 9.75);
    m_licenceLabel->setWordWrap(true);
    m_licenceLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_licenceLabel->setText(
        tr("%1 is free software under the MIT License: anyone may use, copy, change and pass it on, provided the "
           "copyright notice and the licence go with it.\n\n"
           "It comes \"as is\", without warranty of any kind. Its authors are not liable for any claim, damage or "
           "other "
           "liability that arises from its use.")
            .arg(name));

    m_okButton = new QPushButton(tr("&OK"), panel);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    // Enter presses OK wherever the focus is among the labels.
    m_okButton->setDefault(true);
    connect(m_okButton, &QPushButton::clicked, this, &AboutDialog::onOkClicked);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    auto *contents = new QVBoxLayout(panel);
    // A twip is 1/1440 inch: at 96 dots per inch, 300 twips are 20 pixels and 240 are 16.
    contents->setContentsMargins(twips::toPixels(300), twips::toPixels(300), twips::toPixels(300), twips::toPixels(240));
    contents->addWidget(m_productLabel);
    contents->addWidget(m_kindLabel);
    contents->addSpacing(twips::toPixels(240));
    contents->addWidget(m_versionLabel);
    contents->addWidget(m_copyrightLabel);
    contents->addSpacing(twips::toPixels(240));
    contents->addWidget(m_licenceLabel, 1);
    contents->addLayout(buttons);

    auto *layout = new QVBoxLayout(this);
    // Without margins the panel fills the window to its edges.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    // Sized with its texts in place, so that a wrapped text gets the lines it needs.
    fitDialog(this);
}

void AboutDialog::load(Settings &settings)
{
    // The settings are needed only here, so the dialog keeps no reference to them.
    handler(module, loadProcedure, [&] { restorePosition(this, settings); });
}

void AboutDialog::onOkClicked()
{
    handler(module, okProcedure, [&] { accept(); });
}

} // namespace filora
