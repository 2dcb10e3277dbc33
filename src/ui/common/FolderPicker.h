#pragma once

#include <QString>

class QWidget;

namespace filora {

// Asks the user for a folder; an empty text when cancelled. Tests give scripted answers.
class FolderPicker
{
public:
    virtual ~FolderPicker() = default;
    virtual QString pickFolder(QWidget *parent, const QString &prompt) = 0;
};

class DialogFolderPicker : public FolderPicker
{
public:
    QString pickFolder(QWidget *parent, const QString &prompt) override;
};

} // namespace filora
