#include "ui/common/FolderPicker.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace filora {

QString DialogFolderPicker::pickFolder(QWidget *parent, const QString &prompt)
{
    const QString start = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    const QString chosen = QFileDialog::getExistingDirectory(parent, prompt, start, QFileDialog::ShowDirsOnly);
    return chosen.isEmpty() ? QString() : QDir::toNativeSeparators(chosen);
}

} // namespace filora
