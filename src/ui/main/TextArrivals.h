#pragma once

#include <QObject>
#include <QTimer>

namespace filora {

// Tells when text the background reading took may change the results of a search by words: once
// text arrives, refreshDue comes a little later, and text arriving meanwhile waits for the same
// one, so that a reading of many documents refreshes the results at most once every gapMs.
class TextArrivals : public QObject
{
    Q_OBJECT

public:
    static constexpr int gapMs = 1000;

    explicit TextArrivals(QObject *parent = nullptr);

    // Text of one or more documents was taken.
    void textRead();

signals:
    void refreshDue();

private:
    QTimer m_gap;
};

} // namespace filora
