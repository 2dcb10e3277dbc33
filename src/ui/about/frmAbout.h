#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace filora {

// The about window: what the program is, which version runs, and its licence terms.
class frmAbout : public QDialog
{
    Q_OBJECT

public:
    explicit frmAbout(QWidget *parent = nullptr);

    void Form_Load();
    void cmdOK_Click();

private:
    void buildControls();

    QLabel *OsenXPLabel1 = nullptr;
    QLabel *OsenXPLabel2 = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblCopy = nullptr;
    QLabel *lblWarning = nullptr;
    QPushButton *cmdOK = nullptr;
};

} // namespace filora
