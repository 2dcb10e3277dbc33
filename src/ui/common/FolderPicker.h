#pragma once

#include <QString>

class QWidget;

namespace filora {

// Asks the user for a folder; an empty text when cancelled. The caller's `title` says what the
// folder is for. Tests give scripted answers.
class FolderPicker
{
public:
    virtual ~FolderPicker() = default;
    virtual QString pickFolder(QWidget *parent, const QString &title) = 0;
};

class DialogFolderPicker : public FolderPicker
{
public:
    QString pickFolder(QWidget *parent, const QString &title) override;
};

} // namespace filora
