#pragma once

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

    ReadingScheduler(const Clock &clock, QObject *parent = nullptr);

    // Sampling time in seconds, read at every tick.
    void setSTime(qint16 sTime) { m_sTime = sTime; }
    qint16 sTime() const { return m_sTime; }

    qint16 TimerCount = 0;
    QTimer MainTimer;

    // Timer menu commands; the counter is kept as it is.
    void start();
    void stop();
    bool isRunning() const { return MainTimer.isActive(); }

    // One tick of MainTimer; tests call it directly.
    void onTick();

signals:
    void requestValue(int valueNumber);
    void endOfCycle(const QString &hhmm);
    void counterTextChanged(const QString &text);

private:
    const Clock &m_clock;
    qint16 m_sTime = 0;
};
