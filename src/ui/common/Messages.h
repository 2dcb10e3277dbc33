#pragma once

#include <QString>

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
};

} // namespace filora
