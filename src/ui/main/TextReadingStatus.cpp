/*
 * Polls the archive on a timer and turns each answer into the label, the button and the widget's
 * visibility. The constructor, the timer and a click on the button all go through refresh(), which
 * also compares the count of read documents with the last one it saw.
 */
#include "ui/main/TextReadingStatus.h"

#include "archive/Archive.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include <utility>

namespace filora {

TextReadingStatus::TextReadingStatus(Archive &archive, QWidget *parent)
    : QWidget(parent)
    , m_archive(archive)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("textReadingText"));
    m_pause = new QPushButton(this);
    m_pause->setObjectName(QStringLiteral("textReadingPauseButton"));
    layout->addWidget(m_text);
    layout->addWidget(m_pause);
    connect(m_pause, &QPushButton::clicked, this, &TextReadingStatus::onPauseClicked);
    m_poll.setInterval(pollMs);
    connect(&m_poll, &QTimer::timeout, this, &TextReadingStatus::refresh);
    m_poll.start();
    refresh();
}

void TextReadingStatus::refresh()
{
    const TextProgress progress = m_archive.textProgress();
    // exchange stores the new count and yields the old one, so a rise from 3 to 5 emits textRead
    // once and a falling count only becomes the new base. The call from the constructor just sets
    // the base, as nobody can be connected yet.
    if (std::exchange(m_done, progress.done) < progress.done)
        emit textRead();
    if (progress.done >= progress.total) {
        hide();
        return;
    }
    const QLocale locale;
    m_text->setText((progress.paused ? tr("Reading text: %1 of %2 (paused)") : tr("Reading text: %1 of %2"))
                        .arg(locale.toString(progress.done), locale.toString(progress.total)));
    // Alt+U in both states, a key the main window leaves free.
    m_pause->setText(progress.paused ? tr("Res&ume") : tr("Pa&use"));
    m_pause->setToolTip(progress.paused ? tr("Go on reading the documents' text")
                                        : tr("Pause reading the documents' text"));
    show();
}

void TextReadingStatus::onPauseClicked()
{
    if (m_archive.textProgress().paused)
        m_archive.resumeTextReading();
    else
        m_archive.pauseTextReading();
    refresh();
}

} // namespace filora
