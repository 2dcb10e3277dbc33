/*
 * Opens Qt's file dialog in the home folder and returns the chosen paths with the platform's
 * separators. Cancelling gives an empty list, which the loop leaves as it is.
 */
#include "ui/common/FilePicker.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace filora {

QStringList DialogFilePicker::pickFiles(QWidget *parent, const QString &title, const QStringList &nameFilters)
{
    const QString start = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    QStringList chosen = QFileDialog::getOpenFileNames(parent, title, start, nameFilters.join(QStringLiteral(";;")));
    for (QString &path : chosen)
        path = QDir::toNativeSeparators(path);
    return chosen;
}

} // namespace filora
