/*
 * Rations repaints by remembering when the last one was made, on a millisecond clock. Callers ask
 * due() before painting and call restart() after painting unasked.
 */
#include "platform/repaintthrottle.h"

#include <QElapsedTimer>

#include <memory>

RepaintThrottle::RepaintThrottle(Clock clock, Start start) : m_clock(std::move(clock))
{
    if (!m_clock) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        m_clock = [timer] { return timer->elapsed(); };
    }
    // Start::Due backdates the last showing by one interval, so the first due() already passes.
    m_last = m_clock() - (start == Start::Due ? Interval : 0);
}

bool RepaintThrottle::due()
{
    const qint64 now = m_clock();
    if (now - m_last < Interval) {
        return false;
    }
    m_last = now;
    return true;
}

void RepaintThrottle::restart()
{
    m_last = m_clock();
}
