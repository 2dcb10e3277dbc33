#include "ui/about/frmAbout.h"

#include "core/Guard.h"
#include "ui/common/DialogLook.h"
#include "ui/common/Program.h"
#include "ui/common/Shell.h"
#include "ui/common/Twips.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace filora {

namespace {

constexpr auto module = "frmAbout";

// Sets the object name, by which findChild() can reach the label, and changes only size and weight
// of the inherited font.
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

frmAbout::frmAbout(QWidget *parent)
    : QDialog(parent)
{
    buildControls();
    Form_Load();
}

void frmAbout::buildControls()
{
    // 5505 twips are about 3.8 inches, a twip being 1/1440 inch. The object name is set here,
    // before Form_Load() positions the window.
    fixDialog(this, QStringLiteral("frmAbout"), QStringLiteral("About ") + program().product_name, 5505, 5505);

    QFrame *panel = gradientPanel(this);
    panel->setObjectName(QStringLiteral("panel"));

    OsenXPLabel1 = addLabel(panel, "OsenXPLabel1", 12, true);
    OsenXPLabel1->setText(program().product_name);
    OsenXPLabel2 = addLabel(panel, "OsenXPLabel2", 9.75);
    OsenXPLabel2->setText(QStringLiteral("Document Management Software"));
    // This label, lblCopy and lblWarning stay empty until Form_Load() writes their texts.
    lblVersion = addLabel(panel, "lblVersion", 12);
    lblCopy = addLabel(panel, "lblCopy", 8.25);
    lblCopy->setWordWrap(true);
    lblWarning = addLabel(panel, "lblWarning", 9.75);
    lblWarning->setWordWrap(true);
    lblWarning->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    cmdOK = new QPushButton(QStringLiteral("OK"), panel);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    // Connecting by member pointer works for an ordinary method too, so cmdOK_Click() needs no
    // slots section.
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    auto *contents = new QVBoxLayout(panel);
    contents->setContentsMargins(twips::toPixels(300), twips::toPixels(300), twips::toPixels(300), twips::toPixels(240));
    contents->addWidget(OsenXPLabel1);
    contents->addWidget(OsenXPLabel2);
    contents->addSpacing(twips::toPixels(240));
    contents->addWidget(lblVersion);
    contents->addWidget(lblCopy);
    contents->addSpacing(twips::toPixels(240));
    // Only this row stretches, so extra height goes to the licence text and the rows above keep
    // their natural height.
    contents->addWidget(lblWarning, 1);
    contents->addLayout(buttons);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
}

void frmAbout::Form_Load()
{
    // The lambda captures by reference and uses the members directly. An exception from the first
    // step skips the texts below it. Calling the method again repeats the positioning and writes
    // the same texts over the old ones.
    handler(module, "Form_Load", [&] {
        GetScreenPosition(this, false);
        const QString &name = program().product_name;
        lblWarning->setText(name + QStringLiteral(
            " is free software under the MIT License: anyone may use, copy, change and pass it on, "
            "provided the copyright notice and the licence go with it.\n\n"
            "It comes \"as is\", without warranty of any kind. Its authors are not liable for any "
            "claim, damage or other liability that arises from its use."));
        lblCopy->setText(QStringLiteral("Copyright \u00a9 2026 The ") + name
                         + QStringLiteral(" developers. Released under the MIT License."));
        lblVersion->setText(QStringLiteral("Version " FILORA_VERSION));
    });
}

void frmAbout::cmdOK_Click()
{
    // accept() hides the dialog and ends a running exec() with the result Accepted.
    handler(module, "cmdOK_Click", [&] { accept(); });
}

} // namespace filora
