#pragma once

#include "archive/Backup.h"

#include <QString>

#include <functional>

class QWidget;

namespace filora {

// What a progress dialog says: its object name, title, first label and the label for each step.
struct ProgressTexts
{
    QString objectName;
    QString title;
    QString label;
    std::function<QString(const CopyProgress &)> stepLabel;
};

// Runs `work` on a worker thread, while a window-modal progress dialog over `parent` shows its
// steps and offers "Cancel", after which the ProgressReport it is given returns false. Returns
// once the work has ended; whatever it throws on the worker is thrown here.
void runWithProgress(QWidget *parent, const ProgressTexts &texts, const std::function<void(const ProgressReport &)> &work);

} // namespace filora
