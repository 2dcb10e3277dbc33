#pragma once

#include <QString>
#include <QUrl>

namespace filora {

// What the program asks of the desktop: web pages, files opened with their program, a file
// shown selected in the file manager. Tests record the requests.
class Desktop
{
public:
    virtual ~Desktop() = default;
    virtual void openUrl(const QUrl &url) = 0;
    virtual void openFile(const QString &path) = 0;
    virtual void showInFileManager(const QString &path) = 0;
};

class SystemDesktop : public Desktop
{
public:
    void openUrl(const QUrl &url) override;
    void openFile(const QString &path) override;
    void showInFileManager(const QString &path) override;
};

} // namespace filora
