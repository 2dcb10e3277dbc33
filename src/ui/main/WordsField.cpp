/*
 * Two paths lead to wordsChanged: the typing timer, which skips words equal to the last ones
 * searched, and Return, which searches even when they are the same. Both record m_searched before
 * the signal.
 */
#include "ui/main/WordsField.h"

namespace filora {

WordsField::WordsField(QWidget *parent)
    : QLineEdit(parent)
{
    setPlaceholderText(tr("Words on the page"));
    m_typing.setSingleShot(true);
    m_typing.setInterval(coalescedMs);
    connect(&m_typing, &QTimer::timeout, this, [this] {
        if (words() == m_searched)
            return;
        m_searched = words();
        emit wordsChanged();
    });
    // textEdited, not textChanged: restoring the stored words is no edit.
    connect(this, &QLineEdit::textEdited, this, &WordsField::onEdited);
    connect(this, &QLineEdit::returnPressed, this, &WordsField::onReturnPressed);
}

void WordsField::restoreWords(const QString &words)
{
    m_typing.stop();
    setText(words);
    m_searched = this->words();
}

void WordsField::onEdited()
{
    // Starting a running timer begins its interval again, so it fires only after a full pause in
    // the typing.
    m_typing.start();
}

void WordsField::onReturnPressed()
{
    m_typing.stop();
    m_searched = words();
    emit wordsChanged();
}

} // namespace filora
