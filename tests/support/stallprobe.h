#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// Watches the GUI thread: a fast timer whose longest gap between ticks is how long the
// event loop was blocked. Start it before the work, read longestGapMs() after.
class StallProbe : public QObject {
public:
    explicit StallProbe(int tickMs = 10) {
        m_timer.setInterval(tickMs);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.elapsed();
            if (now - m_last > m_longest)
                m_longest = now - m_last;
            m_last = now;
        });
    }
    void start() {
        m_longest = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    // Longest time between two ticks (or since the last tick, while running).
    qint64 longestGapMs() const {
        const qint64 open = m_timer.isActive() ? m_clock.elapsed() - m_last : 0;
        return qMax(m_longest, open);
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};
