#pragma once

#include "scanner/ScanOffer.h"
#include "scanner/ScanSettings.h"

#include <QDialog>

#include <optional>

class QComboBox;

namespace filora {

// The choices before a scan: the device's source, the colour mode and the resolution.
class ScanSettingsDialog : public QDialog
{
    Q_OBJECT

public:
    ScanSettingsDialog(const QString &scannerName, const ScanOffer &offer, const ScanSettings &initial,
                       QWidget *parent = nullptr);

    ScanSettings settings() const;

    // Asks for the settings; nothing when the person cancels.
    static std::optional<ScanSettings> ask(QWidget *parent, const QString &scannerName, const ScanOffer &offer,
                                           const ScanSettings &initial);
    // Tests: the next ask() returns this at once, without showing the dialog (nothing = Cancel).
    static void setNextAnswer(const std::optional<ScanSettings> &answer);
    static void clearNextAnswer();

private:
    ScanOffer m_offer;
    ScanSettings m_initial;
    QComboBox *m_source;
    QComboBox *m_mode;
    QComboBox *m_resolution;
};

} // namespace filora
