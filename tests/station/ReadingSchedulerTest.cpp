#include "station/ReadingScheduler.h"
#include "support/ManualClock.h"

#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace {

// Runs `ticks` ticks and returns, for each tick number (1-based) that did
// something, the request numbers sent (0 stands for the end of cycle).
// `beforeTick`, when given, runs before each tick with its number.
std::map<int, int> run(ReadingScheduler &scheduler, int ticks,
                       const std::function<void(int)> &beforeTick = {})
{
    std::map<int, int> events;
    int tick = 0;
    QObject::connect(&scheduler, &ReadingScheduler::requestValue, &scheduler,
                     [&](int n) { events[tick] = n; });
    QObject::connect(&scheduler, &ReadingScheduler::endOfCycle, &scheduler,
                     [&](const QString &) { events[tick] = 0; });
    for (tick = 1; tick <= ticks; ++tick) {
        if (beforeTick)
            beforeTick(tick);
        scheduler.onTick();
    }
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

TEST(ReadingScheduler, WallClockJumpsLeaveThePaceAlone)
{
    // Ticks come from a monotonic timer; the wall clock only names the end of
    // cycle. It moves one second a tick, plus a jump before some ticks.
    struct Case
    {
        const char *name;
        QDateTime start;
        std::map<int, qint64> jumps; // tick -> seconds
        const char *endText;         // the clock at tick 18
    };
    const QDate dec3(2024, 12, 3);
    const Case cases[] = {
        {"back an hour", {dec3, QTime(9, 7)}, {{3, -3600}}, "08:07"},
        {"forward a day", {dec3, QTime(9, 7)}, {{3, 86400}}, "09:07"},
        {"back across midnight", {dec3.addDays(1), QTime(0, 0)}, {{3, -120}}, "23:58"},
        {"back and forth",
         {dec3, QTime(9, 7)},
         {{2, -3600}, {9, 86400}, {17, -7200}, {25, 3600}},
         "06:07"},
    };
    // STime 10 from zero: V01 at 10, V02..V04 two ticks apart, end at 18.
    const std::map<int, int> pace{{10, 1}, {12, 2}, {14, 3}, {16, 4}, {18, 0}, {28, 1}, {30, 2}};
    for (const Case &c : cases) {
        ManualClock clock(c.start);
        ReadingScheduler scheduler(clock);
        scheduler.setSTime(10);
        QSignalSpy end(&scheduler, &ReadingScheduler::endOfCycle);
        const auto events = run(scheduler, 30, [&](int tick) {
            const auto jump = c.jumps.find(tick);
            clock.advanceSeconds(1 + (jump != c.jumps.end() ? jump->second : 0));
        });
        EXPECT_EQ(events, pace) << c.name;
        ASSERT_EQ(end.count(), 1) << c.name;
        EXPECT_EQ(end.at(0).at(0).toString(), QLatin1String(c.endText)) << c.name;
    }
}

// "Read now" starts a cycle at once, paced as any other, unless one is under
// way or sampling does not run.
TEST(ReadingScheduler, ReadNowStartsACycleAtOnceUnlessOneIsUnderWay)
{
    struct Case
    {
        const char *name;
        qint16 sTime;
        qint16 count;
        bool running;
        bool starts;
    };
    const Case cases[] = {
        {"counting towards V01", 300, 42, true, true},
        {"just after a cycle's end", 300, 0, true, true},
        {"the counter past the cycle's end", 10, 500, true, true},
        {"V01 asked", 300, 300, true, false},
        {"V04 asked", 300, 306, true, false},
        {"the tick before the end", 300, 307, true, false},
        {"sampling stopped", 300, 42, false, false},
        {"no sampling time", 0, 42, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock;
        ReadingScheduler scheduler(clock);
        scheduler.setSTime(c.sTime);
        scheduler.setTimerCount(c.count);
        if (c.running)
            scheduler.start();
        QSignalSpy requests(&scheduler, &ReadingScheduler::requestValue);

        EXPECT_EQ(scheduler.readNow(), c.starts);
        if (!c.starts) {
            EXPECT_EQ(requests.size(), 0);
            EXPECT_EQ(scheduler.TimerCount(), c.count);
            continue;
        }
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests.first().at(0).toInt(), 1);
        EXPECT_TRUE(scheduler.cycleUnderWay());
        EXPECT_FALSE(scheduler.readNow()) << "pressed again during the cycle";
        const int t = c.sTime;
        EXPECT_EQ(run(scheduler, t + 8),
                  (std::map<int, int>{{2, 2}, {4, 3}, {6, 4}, {8, 0}, {t + 8, 1}}));
    }
}

} // namespace
