#include "core/ReadingScheduler.h"
#include "support/ManualClock.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <map>

namespace {

// Runs `ticks` ticks and returns, for each tick number (1-based) that did
// something, the request numbers sent (0 stands for the end of cycle).
std::map<int, int> run(ReadingScheduler &scheduler, int ticks)
{
    std::map<int, int> events;
    int tick = 0;
    QObject::connect(&scheduler, &ReadingScheduler::requestValue, &scheduler,
                     [&](int n) { events[tick] = n; });
    QObject::connect(&scheduler, &ReadingScheduler::endOfCycle, &scheduler,
                     [&](const QString &) { events[tick] = 0; });
    for (tick = 1; tick <= ticks; ++tick)
        scheduler.onTick();
    return events;
}

TEST(ReadingScheduler, CycleTimeline)
{
    struct Case
    {
        qint16 sTime;
        qint16 startCount;
        int ticks;
        std::map<int, int> expected;
    };
    const Case cases[] = {
        // 300: V01..V04 at 300..306, end at 308, the next V01 300 ticks later.
        {300, 0, 608, {{300, 1}, {302, 2}, {304, 3}, {306, 4}, {308, 0}, {608, 1}}},
        // 10 after LoadSettings (counter 5): first V01 five seconds later, then every 18 s.
        {10,
         5,
         41,
         {{5, 1},
          {7, 2},
          {9, 3},
          {11, 4},
          {13, 0},
          {23, 1},
          {25, 2},
          {27, 3},
          {29, 4},
          {31, 0},
          {41, 1}}},
        // 0 with Start: V01 never; V02..V04 at 2, 4, 6, reset at 8.
        {0, 0, 10, {{2, 2}, {4, 3}, {6, 4}, {8, 0}, {10, 2}}},
    };
    for (const Case &c : cases) {
        ManualClock clock;
        ReadingScheduler scheduler(clock);
        scheduler.setSTime(c.sTime);
        scheduler.setTimerCount(c.startCount);
        EXPECT_EQ(run(scheduler, c.ticks), c.expected) << "STime " << c.sTime;
    }
}

TEST(ReadingScheduler, CounterTextAndEndOfCycleTime)
{
    ManualClock clock(QDateTime(QDate(2024, 12, 3), QTime(23, 55, 40)));
    ReadingScheduler scheduler(clock);
    scheduler.setSTime(300);
    scheduler.setTimerCount(41);
    QSignalSpy text(&scheduler, &ReadingScheduler::counterTextChanged);
    scheduler.onTick();
    ASSERT_EQ(text.count(), 1);
    EXPECT_EQ(text.at(0).at(0).toString(), QStringLiteral("STime:300  Timer:42"));

    QSignalSpy end(&scheduler, &ReadingScheduler::endOfCycle);
    scheduler.setTimerCount(307);
    scheduler.onTick();
    ASSERT_EQ(end.count(), 1);
    EXPECT_EQ(end.at(0).at(0).toString(), QStringLiteral("23:55"));
    EXPECT_EQ(scheduler.TimerCount(), 0);
}

TEST(ReadingScheduler, StopThenStartContinuesTheCount)
{
    ManualClock clock;
    ReadingScheduler scheduler(clock);
    scheduler.setSTime(300);
    scheduler.start();
    EXPECT_TRUE(scheduler.isRunning());
    scheduler.onTick();
    scheduler.onTick();
    scheduler.stop();
    EXPECT_FALSE(scheduler.isRunning());
    scheduler.start();
    scheduler.onTick();
    EXPECT_EQ(scheduler.TimerCount(), 3);
}

TEST(ReadingScheduler, CounterNeverOverflows)
{
    ManualClock clock;
    // A counter left above the cycle end climbs to 32767 and starts again
    // from zero; the cycle then resumes.
    ReadingScheduler scheduler(clock);
    scheduler.setSTime(10);
    scheduler.setTimerCount(32766);
    auto events = run(scheduler, 12);
    EXPECT_EQ(scheduler.TimerCount(), 10);
    EXPECT_EQ(events, (std::map<int, int>{{12, 1}}));

    // A hand-edited STime near the top: V01 and V02 go out, the rest cannot
    // be reached, and the counter wraps instead of overflowing.
    ReadingScheduler high(clock);
    high.setSTime(32765);
    high.setTimerCount(32764);
    events = run(high, 5);
    EXPECT_EQ(events, (std::map<int, int>{{1, 1}, {3, 2}}));
    EXPECT_EQ(high.TimerCount(), 1);

    // STime 0 left running past the top: the wrap to zero asks for nothing.
    ReadingScheduler stopped(clock);
    stopped.setSTime(0);
    stopped.setTimerCount(32766);
    events = run(stopped, 4);
    EXPECT_EQ(events, (std::map<int, int>{{4, 2}}));
}

} // namespace
