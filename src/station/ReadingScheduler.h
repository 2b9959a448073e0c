#pragma once

#include "core/SamplingPeriod.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>

class Clock;

// The one-second tick counter that paces a measurement cycle: V01 at STime,
// V02..V04 two seconds apart, the end of cycle at STime + 8, then from zero.
class ReadingScheduler : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds TickInterval{1000};
    // The end of cycle comes this many ticks after STime.
    static constexpr int CycleEnd = SamplingPeriod::CycleEnd;

    ReadingScheduler(const Clock &clock, QObject *parent = nullptr);

    // Sampling time in seconds, read at every tick.
    void setSTime(qint16 sTime) { m_sTime = sTime; }
    qint16 sTime() const { return m_sTime; }
    // Seconds from one reading to the next: the count up to STime and the
    // four requests to the end of the cycle; 0 when sampling is off.
    int periodSeconds() const { return periodOf(m_sTime); }
    static int periodOf(qint16 sTime) { return SamplingPeriod::of(sTime); }

    // The tick counter.
    qint16 TimerCount() const { return m_TimerCount; }
    void setTimerCount(qint16 count) { m_TimerCount = count; }
    const QTimer &MainTimer() const { return m_MainTimer; }

    // Timer menu commands; the counter is kept as it is.
    void start();
    void stop();
    bool isRunning() const { return m_MainTimer.isActive(); }
    // Settings applied: the counter set to `count` and the timer (re)started,
    // so the next tick comes a whole interval from now.
    void arm(qint16 count);

    // "Read now": while sampling runs and no cycle is under way (V01 asked,
    // its end not reached), a cycle starts at once: V01 now, the rest two
    // seconds apart as always, and the next cycle a whole period after it.
    // Returns whether it started one.
    bool readNow();
    // V01 has been asked and the cycle's end is still to come.
    bool cycleUnderWay() const;

    // One tick of MainTimer; tests call it directly.
    void onTick();

signals:
    void requestValue(int valueNumber);
    void endOfCycle(const QString &hhmm);
    void counterTextChanged(const QString &text);

private:
    const Clock &m_clock;
    qint16 m_sTime = 0;
    qint16 m_TimerCount = 0;
    QTimer m_MainTimer;
};
