/*
 * Collapses bursts of calls into one delayed signal.
 */
#include "ui/main/TextArrivals.h"

namespace filora {

TextArrivals::TextArrivals(QObject *parent)
    : QObject(parent)
{
    m_gap.setSingleShot(true);
    m_gap.setInterval(gapMs);
    connect(&m_gap, &QTimer::timeout, this, &TextArrivals::refreshDue);
}

void TextArrivals::textRead()
{
    // Restarting a running timer would postpone refreshDue for as long as text keeps arriving.
    if (!m_gap.isActive())
        m_gap.start();
}

} // namespace filora
