#include "support/TestSeams.h"

namespace filora::test {

Messages::Answer RecordingMessages::show(QWidget *, Icon icon, const QString &title, const QString &text,
                                         Buttons buttons)
{
    shown << Shown{icon, title, text, buttons};
    if (onShow)
        onShow(shown.last());
    if (!answers.isEmpty())
        return answers.dequeue();
    return buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
}

QStringList RecordingMessages::texts() const
{
    QStringList all;
    for (const Shown &s : shown)
        all << s.text;
    return all;
}

QString ScriptedFolderPicker::pickFolder(QWidget *, const QString &prompt)
{
    prompts << prompt;
    return answers.isEmpty() ? QString() : answers.dequeue();
}

void RecordingWindows::runMain()
{
    calls << QStringLiteral("runMain");
    if (onRunMain)
        onRunMain();
}

void RecordingWindows::showMainWindow()
{
    calls << QStringLiteral("frmMain");
    if (onMainWindow)
        onMainWindow();
}

void RecordingWindows::showLocateDatabase()
{
    calls << QStringLiteral("frmLocateDatabase");
    if (onLocateDatabase)
        onLocateDatabase();
}

void RecordingWindows::showScanNew(QWidget *parent)
{
    calls << QStringLiteral("frmScanNew");
    if (onScanNew)
        onScanNew(parent);
}

void RecordingWindows::showTags(QWidget *parent)
{
    calls << QStringLiteral("frmTags");
    if (onTags)
        onTags(parent);
}

void RecordingWindows::showAbout(QWidget *parent)
{
    calls << QStringLiteral("frmAbout");
    if (onAbout)
        onAbout(parent);
}

} // namespace filora::test
