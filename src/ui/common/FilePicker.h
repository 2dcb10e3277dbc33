#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace filora {

// Asks the user for files to open, several at a time; none when cancelled. `title` says what
// they are for, `nameFilters` ("PDF files and pictures (*.pdf *.jpg)") which names are offered.
// Tests give scripted answers.
class FilePicker
{
public:
    virtual ~FilePicker() = default;
    virtual QStringList pickFiles(QWidget *parent, const QString &title, const QStringList &nameFilters) = 0;
};

class DialogFilePicker : public FilePicker
{
public:
    QStringList pickFiles(QWidget *parent, const QString &title, const QStringList &nameFilters) override;
};

} // namespace filora
