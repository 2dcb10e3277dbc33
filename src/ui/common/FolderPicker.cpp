/*
 * Opens Qt's folder dialog in the home folder, listing folders only, and returns the choice with
 * the platform's separators, or a null string when cancelled.
 */
#include "ui/common/FolderPicker.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace filora {

QString DialogFolderPicker::pickFolder(QWidget *parent, const QString &title)
{
    const QString start = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    const QString chosen = QFileDialog::getExistingDirectory(parent, title, start, QFileDialog::ShowDirsOnly);
    return chosen.isEmpty() ? QString() : QDir::toNativeSeparators(chosen);
}

} // namespace filora
