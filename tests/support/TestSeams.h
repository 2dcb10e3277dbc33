#pragma once

#include "core/Guard.h"
#include "ui/common/Desktop.h"
#include "ui/common/FilePicker.h"
#include "ui/common/FolderPicker.h"
#include "ui/common/Messages.h"
#include "ui/common/Windows.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace filora::test {

// Keeps every message box and answers it from a script (Ok, or No for a question, when the
// script is empty). `onShow` lets a test act while the box is "open". Password questions are
// kept apart and answered from `passwords` (none, a skip, when it is empty).
class RecordingMessages : public Messages
{
public:
    struct Shown
    {
        Icon icon;
        QString title;
        QString text;
        Buttons buttons;
        // The choices of choose(), none for the other boxes.
        QStringList choices = {};
    };
    QList<Shown> shown;
    QQueue<Answer> answers;
    std::function<void(const Shown &)> onShow;
    QStringList passwordQuestions;
    QQueue<std::optional<QString>> passwords;
    // The answers to choose(); none left is a cancel.
    QQueue<std::optional<int>> choices;

    Answer show(QWidget *parent, Icon icon, const QString &title, const QString &text, Buttons buttons) override;
    std::optional<QString> askPassword(QWidget *parent, const QString &title, const QString &text) override;
    std::optional<int> choose(QWidget *parent, const QString &title, const QString &text,
                              const QStringList &choices) override;
    QStringList texts() const;
    void clear() { shown.clear(); }
};

// Keeps every request (the files shown, one list per request); with `fails` set, the desktop
// answers each as one it could not do.
class RecordingDesktop : public Desktop
{
public:
    QList<QUrl> urls;
    QStringList openedFiles;
    QList<QStringList> shownFiles;
    bool fails = false;

    bool openUrl(const QUrl &url) override
    {
        urls << url;
        return !fails;
    }
    bool openFile(const QString &path) override
    {
        openedFiles << path;
        return !fails;
    }
    bool showInFileManager(const QStringList &paths) override
    {
        shownFiles << paths;
        return !fails;
    }
};

class ScriptedFolderPicker : public FolderPicker
{
public:
    QQueue<QString> answers; // an empty text is a cancelled picker
    QStringList titles;

    QString pickFolder(QWidget *parent, const QString &title) override;
};

// Answers each request for files with the next list of `answers` (an empty list, or none left,
// is a cancelled chooser) and keeps what it was asked.
class ScriptedFilePicker : public FilePicker
{
public:
    QQueue<QStringList> answers;
    QStringList titles;
    QList<QStringList> nameFilters;

    QStringList pickFiles(QWidget *parent, const QString &title, const QStringList &filters) override;
};

// Records which windows were asked for (by their names: "MainWindow", "DataLocationDialog",
// "DocumentDialog", "TagsDialog", "ArchiveCheckWindow", "AboutDialog", "restart"); optional actions run the real ones.
// showDocument returns what `onDocument` returns: what the test's dialog filed; nothing without it.
// showTagMaintenance likewise returns the merges `onTagMaintenance` returns.
class RecordingWindows : public Windows
{
public:
    QStringList calls;
    QStringList dataLocationProblems;
    QList<DocumentRequest> documentRequests;
    std::function<void()> onRestart;
    std::function<void()> onMainWindow;
    std::function<void(const QString &)> onDataLocation;
    std::function<QList<FiledDocument>(QWidget *, const DocumentRequest &)> onDocument;
    std::function<QList<TagMerge>(QWidget *)> onTagMaintenance;
    std::function<void(QWidget *)> onArchiveCheck;
    std::function<void(QWidget *)> onAbout;

    void restart() override;
    void showMainWindow() override;
    void showDataLocation(const QString &problem) override;
    QList<FiledDocument> showDocument(QWidget *parent, const DocumentRequest &request) override;
    QList<TagMerge> showTagMaintenance(QWidget *parent) override;
    void showArchiveCheck(QWidget *parent) override;
    void showAbout(QWidget *parent) override;
};

// Keeps the error reports instead of showing them, and the end of the program instead of ending it.
class RecordingSink : public ReportSink
{
public:
    QStringList reports;
    QStringList lastMessages;

    void report(const QString &text) override { reports << text; }
    void endProgram(const QString &text) override { lastMessages << text; }
};

} // namespace filora::test
