// The engine runs every sampling cycle for months: a cycle in which nothing
// changes must not touch the heap. Every allocation of this program is
// counted here.
#include "alarm/AlarmEngine.h"

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>

namespace {
std::atomic<long> allocations{0};
}

void *operator new(std::size_t size)
{
    ++allocations;
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void *p) noexcept
{
    std::free(p);
}

void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

TEST(AlarmEngineCost, NoAllocationWhileNothingChanges)
{
    AlarmSettings settings;
    for (auto &probe : settings.probes) {
        AlarmSettings::Probe p;
        p.highHigh = 90;
        p.high = 80;
        p.low = 5;
        p.lowLow = 0;
        p.deadband = 1;
        p.delay = 30;
        p.lost = 3;
        probe = p;
    }
    settings.panel = AlarmSettings::Panel{};
    AlarmEngine engine(settings);
    const QDateTime start(QDate(2026, 12, 14), QTime(8, 0));
    // An alarm that stays active, a probe without a value, a reading past a
    // limit within its on-delay, a silent cycle: still no change.
    engine.evaluate(start.addSecs(-30), {85, 20, 20, 20}, {true, true, true, true});
    ASSERT_EQ(engine.evaluate(start, {85, 20, 20, 20}, {true, true, true, true}).size(), 1u);

    const std::array<QDateTime, 4> times = {start.addSecs(2), start.addSecs(3), start.addSecs(4),
                                            start.addSecs(5)};
    const long before = allocations;
    const AlarmEngine::Events a =
        engine.evaluate(times[0], {85.5f, 20, 20, 20}, {true, true, true, true});
    const AlarmEngine::Events b =
        engine.evaluate(times[1], {86, 0, 95, 20}, {true, false, true, true});
    const AlarmEngine::Events c = engine.panelSilent(times[2]);
    const AlarmEngine::Events d =
        engine.evaluate(times[3], {84, 20, 96, 20}, {true, true, true, true});
    const bool sound = engine.soundOn();
    const long during = allocations - before;

    EXPECT_EQ(during, 0);
    EXPECT_TRUE(a.empty() && b.empty() && c.empty() && d.empty());
    EXPECT_TRUE(sound); // V01 High is still active and unacknowledged
}

} // namespace
