/*
 * Stands in for the program's dialogs, pickers and windows, so that tests run without a user. Each
 * call first records what it was asked, then takes its result from a queue or an optional callback
 * the test has set, and falls back to a fixed answer when there is none. Queues are used up in
 * call order, so a test must fill them in the order the questions come.
 */
#include "support/TestSeams.h"

namespace filora::test {

Messages::Answer RecordingMessages::show(QWidget *, Icon icon, const QString &title, const QString &text,
                                         Buttons buttons)
{
    shown << Shown{icon, title, text, buttons};
    if (onShow)
        onShow(shown.last());
    // Looked up after the callback, which can therefore still queue the answer to the very box it
    // is shown.
    if (!answers.isEmpty())
        return answers.dequeue();
    return buttons == Buttons::Ok ? Answer::Ok : Answer::No;
}

std::optional<int> RecordingMessages::choose(QWidget *, const QString &title, const QString &text,
                                            const QStringList &offered)
{
    // `offered` is named apart from the member `choices`, which holds the scripted answers. The
    // box is recorded among the others, so texts() includes it.
    shown << Shown{Icon::Question, title, text, Buttons::Ok, offered};
    if (onShow)
        onShow(shown.last());
    if (!choices.isEmpty())
        return choices.dequeue();
    return std::nullopt;
}

QStringList RecordingMessages::texts() const
{
    QStringList all;
    for (const Shown &s : shown)
        all << s.text;
    return all;
}

std::optional<QString> RecordingMessages::askPassword(QWidget *, const QString &, const QString &text)
{
    // Neither `shown` nor `onShow` is involved, so texts() leaves password questions out and
    // clear() keeps them.
    passwordQuestions << text;
    return passwords.isEmpty() ? std::nullopt : passwords.dequeue();
}

QStringList ScriptedFilePicker::pickFiles(QWidget *, const QString &title, const QStringList &filters)
{
    titles << title;
    // Appends the filters as one entry, even for a cancelled request, so entry i belongs to title
    // i.
    nameFilters << filters;
    return answers.isEmpty() ? QStringList() : answers.dequeue();
}

QString ScriptedFolderPicker::pickFolder(QWidget *, const QString &title)
{
    titles << title;
    return answers.isEmpty() ? QString() : answers.dequeue();
}

void RecordingWindows::restart()
{
    calls << QStringLiteral("restart");
    if (onRestart)
        onRestart();
}

void RecordingWindows::showMainWindow()
{
    // Recorded before the callback runs, so windows opened from within it follow in `calls`:
    // "MainWindow", then "AboutDialog".
    calls << QStringLiteral("MainWindow");
    if (onMainWindow)
        onMainWindow();
}

void RecordingWindows::showDataLocation(const QString &problem)
{
    calls << QStringLiteral("DataLocationDialog");
    dataLocationProblems << problem;
    if (onDataLocation)
        onDataLocation(problem);
}

QList<FiledDocument> RecordingWindows::showDocument(QWidget *parent, const DocumentRequest &request)
{
    calls << QStringLiteral("DocumentDialog");
    documentRequests << request;
    return onDocument ? onDocument(parent, request) : QList<FiledDocument>();
}

QList<TagMerge> RecordingWindows::showTagMaintenance(QWidget *parent)
{
    calls << QStringLiteral("TagsDialog");
    return onTagMaintenance ? onTagMaintenance(parent) : QList<TagMerge>();
}

void RecordingWindows::showArchiveCheck(QWidget *parent)
{
    calls << QStringLiteral("ArchiveCheckWindow");
    if (onArchiveCheck)
        onArchiveCheck(parent);
}

void RecordingWindows::showAbout(QWidget *parent)
{
    calls << QStringLiteral("AboutDialog");
    if (onAbout)
        onAbout(parent);
}

} // namespace filora::test
