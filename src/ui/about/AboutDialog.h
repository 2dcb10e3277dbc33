#pragma once

#include "ui/common/Seams.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace filora {

class Settings;

// The about window: what the program is, which version runs, and its licence terms.
class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    // The seams are those every window gets; the about window has nothing to ask of them.
    explicit AboutDialog(Settings &settings, const Seams &seams, QWidget *parent = nullptr);

private slots:
    void onOkClicked();

private:
    void buildControls();
    void load(Settings &settings);

    QLabel *m_productLabel = nullptr;
    QLabel *m_kindLabel = nullptr;
    QLabel *m_versionLabel = nullptr;
    QLabel *m_copyrightLabel = nullptr;
    QLabel *m_licenceLabel = nullptr;
    QPushButton *m_okButton = nullptr;
};

} // namespace filora
