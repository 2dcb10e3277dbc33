#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

class QWidget;

namespace filora {

class Messages;

// What the program asks of the desktop: web pages, files opened with their program, files
// shown selected in the file manager. Each says whether the desktop did it. Tests record the
// requests.
class Desktop
{
public:
    virtual ~Desktop() = default;
    virtual bool openUrl(const QUrl &url) = 0;
    virtual bool openFile(const QString &path) = 0;
    // All in one request, so that the file manager shows them selected together. False when
    // neither the file manager nor a program for the files' folders could show them.
    virtual bool showInFileManager(const QStringList &paths) = 0;
};

class SystemDesktop : public Desktop
{
public:
    bool openUrl(const QUrl &url) override;
    bool openFile(const QString &path) override;
    bool showInFileManager(const QStringList &paths) override;
};

// Tells the person that openFile() failed for a PDF, naming the file.
void sayCannotOpenPdf(Messages &messages, QWidget *parent, const QString &path);
// Tells the person that showInFileManager() failed, naming the files.
void sayCannotShowFiles(Messages &messages, QWidget *parent, const QStringList &paths);

} // namespace filora
