#include "station/ReadingScheduler.h"

#include "core/Clock.h"
#include "core/ClockFormats.h"

#include <limits>

ReadingScheduler::ReadingScheduler(const Clock &clock, QObject *parent)
    : QObject(parent), m_clock(clock)
{
    m_MainTimer.setInterval(TickInterval);
    connect(&m_MainTimer, &QTimer::timeout, this, &ReadingScheduler::onTick);
}

void ReadingScheduler::start()
{
    if (!m_MainTimer.isActive())
        m_MainTimer.start();
}

void ReadingScheduler::arm(qint16 count)
{
    m_TimerCount = count;
    m_MainTimer.start();
}

void ReadingScheduler::stop()
{
    if (m_MainTimer.isActive())
        m_MainTimer.stop();
}

bool ReadingScheduler::cycleUnderWay() const
{
    const int t = m_sTime;
    return t > 0 && m_TimerCount >= t && m_TimerCount < t + CycleEnd;
}

bool ReadingScheduler::readNow()
{
    if (!isRunning() || m_sTime <= 0 || cycleUnderWay())
        return false;
    // The counter stands where the tick that asks for V01 leaves it, and the
    // next tick comes a whole interval from now, so V02 is two seconds away.
    m_TimerCount = m_sTime;
    m_MainTimer.start();
    emit counterTextChanged(QStringLiteral("STime:%1  Timer:%2").arg(m_sTime).arg(m_TimerCount));
    emit requestValue(1);
    return true;
}

void ReadingScheduler::onTick()
{
    const QString now = ClockFormats::hhmm(m_clock.now());

    // The counter is 16 bits. Left running above the cycle's end (STime saved
    // lower while the counter stood high) it would pass 32767; it starts
    // again from zero instead, so the cycle resumes when it climbs to STime.
    const bool wrapped = m_TimerCount == std::numeric_limits<qint16>::max();
    if (wrapped)
        m_TimerCount = 0;
    else
        ++m_TimerCount;

    emit counterTextChanged(QStringLiteral("STime:%1  Timer:%2").arg(m_sTime).arg(m_TimerCount));
    // The wrap itself is no step of a cycle (with STime 0 it would otherwise
    // ask for V01, which sampling time 0 never does).
    if (wrapped)
        return;

    // The sums are taken in full int width: a hand-edited STime near 32767
    // then simply never reaches its later steps instead of overflowing.
    const int t = m_sTime;
    const int count = m_TimerCount;
    if (count == t)
        emit requestValue(1);
    else if (count == t + 2)
        emit requestValue(2);
    else if (count == t + 4)
        emit requestValue(3);
    else if (count == t + 6)
        emit requestValue(4);
    else if (count == t + CycleEnd) {
        emit endOfCycle(now);
        m_TimerCount = 0;
    }
}
