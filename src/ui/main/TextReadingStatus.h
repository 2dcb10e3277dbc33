#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace filora {

class Archive;

// The status bar's line of the background reading of the documents' text, "Reading text: 1,204
// of 18,000", with the button that pauses and resumes it; hidden while nothing is left to read.
// It asks the archive how far the reading is a few times a second, and says when more text was taken.
class TextReadingStatus : public QWidget
{
    Q_OBJECT

public:
    static constexpr int pollMs = 500;

    // The archive must outlive the line.
    explicit TextReadingStatus(Archive &archive, QWidget *parent = nullptr);

    // Asks the archive now, not at the next tick.
    void refresh();

signals:
    // The text of more documents was taken since the last time asked.
    void textRead();

private:
    void onPauseClicked();

    Archive &m_archive;
    QLabel *m_text = nullptr;
    QPushButton *m_pause = nullptr;
    QTimer m_poll;
    qint64 m_done = 0;
};

} // namespace filora
