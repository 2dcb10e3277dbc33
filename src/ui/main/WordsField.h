#pragma once

#include <QLineEdit>
#include <QTimer>

namespace filora {

// The field of words the results are searched for in the documents' text. It searches as the
// user types, but not at every key: wordsChanged comes once the typing pauses (coalescedMs), or
// at once on Return, so that a quick typist runs one search, not one per letter.
class WordsField : public QLineEdit
{
    Q_OBJECT

public:
    static constexpr int coalescedMs = 150;

    explicit WordsField(QWidget *parent = nullptr);

    // The words as they are searched for: without the blanks around them.
    QString words() const { return text().trimmed(); }
    // Shows stored words without a search.
    void restoreWords(const QString &words);

signals:
    void wordsChanged();

private:
    void onEdited();
    void onReturnPressed();

    QTimer m_typing;
    // The words of the last wordsChanged: a change of blanks only searches nothing anew.
    QString m_searched;
};

} // namespace filora
