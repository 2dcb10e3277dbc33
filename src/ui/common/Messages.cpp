/*
 * Puts questions and notices into Qt boxes and turns the button pressed into an answer. error()
 * and ask() are fixed forms of the virtual show(), so they reach whichever subclass is in use.
 * show(), choose() and askPassword() each build their box on the stack and run it modally, so they
 * return only once it has closed. Texts are set as plain text, so angle brackets in a file name
 * are shown and not read as markup.
 */
#include "ui/common/Messages.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace filora {

void Messages::error(QWidget *parent, const QString &text)
{
    show(parent, Icon::Information, QCoreApplication::translate("filora::Messages", "Error"), text, Buttons::Ok);
}

bool Messages::ask(QWidget *parent, const QString &title, const QString &text)
{
    return show(parent, Icon::Question, title, text, Buttons::YesNo) == Answer::Yes;
}

Messages::Answer BoxMessages::show(QWidget *parent, Icon icon, const QString &title, const QString &text,
                                   Buttons buttons)
{
    QMessageBox box(parent);
    switch (icon) {
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
    }
    box.setWindowTitle(title);
    box.setTextFormat(Qt::PlainText);
    box.setText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    if (buttons == Buttons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Enter alone must not confirm, so No is the default. Escape also ends as No, since
        // anything but Yes is taken for it.
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
    }
    if (buttons == Buttons::YesNoCancel) {
        // Escape and closing the box cancel.
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        switch (box.exec()) {
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        default: return Answer::Cancel;
        }
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return Answer::Ok;
}

std::optional<int> BoxMessages::choose(QWidget *parent, const QString &title, const QString &text,
                                       const QStringList &choices)
{
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(title);
    box.setTextFormat(Qt::PlainText);
    box.setText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    QList<QAbstractButton *> buttons;
    for (const QString &choice : choices)
        buttons << box.addButton(choice, QMessageBox::AcceptRole);
    // Named outright because the choices are custom buttons; Escape and closing the box then count
    // as Cancel.
    box.setEscapeButton(box.addButton(QMessageBox::Cancel));
    if (!buttons.isEmpty())
        box.setDefaultButton(qobject_cast<QPushButton *>(buttons.first()));
    box.exec();
    // The list holds the buttons in the order of `choices`, so the second of three gives 1. Cancel
    // was never put in it and gives -1.
    const qsizetype chosen = buttons.indexOf(box.clickedButton());
    if (chosen < 0)
        return std::nullopt;
    return int(chosen);
}

std::optional<QString> BoxMessages::askPassword(QWidget *parent, const QString &title, const QString &text)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    // Set before the loop, which can only reach a label that exists.
    dialog.setLabelText(text);
    // A file name in the text is no markup.
    for (QLabel *label : dialog.findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    dialog.setTextEchoMode(QLineEdit::Password);
    dialog.setOkButtonText(QCoreApplication::translate("filora::Messages", "&Open"));
    dialog.setCancelButtonText(QCoreApplication::translate("filora::Messages", "S&kip"));
    // An empty password that was accepted comes back as an empty text, distinct from none.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

} // namespace filora
