#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace filora {

// Every message box of the program goes through this seam; tests record and answer them.
class Messages
{
public:
    enum class Icon { None, Information, Question, Critical };
    enum class Buttons { Ok, YesNo, YesNoCancel };
    enum class Answer { Ok, Yes, No, Cancel };

    virtual ~Messages() = default;
    // Shows the message and waits for the answer. Texts are the program's own, line breaks
    // as "\r\n" where the program writes them so.
    virtual Answer show(QWidget *parent, Icon icon, const QString &title, const QString &text, Buttons buttons) = 0;
    // Asks for a password in a line that never shows what is typed; none when the user would
    // rather go on without (skipping what needs it). The answer is for the one use at hand:
    // callers neither keep nor log it.
    virtual std::optional<QString> askPassword(QWidget *parent, const QString &title, const QString &text) = 0;
    // A question with a button for each choice, the first the default, and Cancel; the place of
    // the choice taken, none when cancelled (Escape, closing the box).
    virtual std::optional<int> choose(QWidget *parent, const QString &title, const QString &text,
                                      const QStringList &choices) = 0;

    // An input problem: the information icon and the title "Error".
    void error(QWidget *parent, const QString &text);
    // A question with Yes and No; true for Yes.
    bool ask(QWidget *parent, const QString &title, const QString &text);
};

// The program's message boxes.
class BoxMessages : public Messages
{
public:
    Answer show(QWidget *parent, Icon icon, const QString &title, const QString &text, Buttons buttons) override;
    std::optional<QString> askPassword(QWidget *parent, const QString &title, const QString &text) override;
    std::optional<int> choose(QWidget *parent, const QString &title, const QString &text,
                              const QStringList &choices) override;
};

} // namespace filora
