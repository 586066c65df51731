#pragma once

#include <QtGlobal>

#include <functional>

/// Long work shows its progress at most every 100 ms: often enough to be seen moving, seldom
/// enough that the work spends its time on the rows and not on painting. Shared by the progress
/// dialog, the import's report and the search window's deletion.
class RepaintThrottle
{
public:
    /// Milliseconds of a monotonic clock; tests replace it.
    using Clock = std::function<qint64()>;

    static constexpr qint64 Interval = 100;

    enum class Start
    {
        Waiting, ///< the first showing is due an interval after the start
        Due,     ///< the first showing is due at once
    };

    explicit RepaintThrottle(Clock clock = {}, Start start = Start::Waiting);

    /// True when the last showing is an interval old or older; the caller shows now, and that
    /// counts as the last showing.
    bool due();
    /// Counts a showing made now without asking (the end of the work, a question coming up).
    void restart();

private:
    Clock m_clock;
    qint64 m_last = 0;
};
