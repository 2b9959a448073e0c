// What the alarms cost each sampling cycle: one reply with all four probes
// watched (every limit, a deadband, an on-delay, No reading and the panel),
// when nothing changes (the cycle of nearly every day) and when an alarm is
// raised or cleared at every reply.
#include "alarm/AlarmEngine.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

AlarmSettings everyProbeWatched(double delay)
{
    AlarmSettings settings;
    for (auto &probe : settings.probes) {
        AlarmSettings::Probe p;
        p.highHigh = 90;
        p.high = 80;
        p.low = 5;
        p.lowLow = 0;
        p.deadband = 1;
        p.delay = delay;
        p.lost = 3;
        p.latch = true;
        probe = p;
    }
    settings.panel = AlarmSettings::Panel{};
    return settings;
}

// The readings' times, one a second, made before the measuring starts: in
// local time as the program's clock gives them (argument 0), or in UTC
// (argument 1), which shows what the toolkit's local-time arithmetic costs
// of the whole.
std::vector<QDateTime> times(const benchmark::State &state, int count)
{
    std::vector<QDateTime> list;
    const QDateTime start(QDate(2026, 12, 14), QTime(8, 0),
                          state.range(0) == 0 ? Qt::LocalTime : Qt::UTC);
    for (int i = 0; i < count; ++i)
        list.push_back(start.addSecs(i));
    return list;
}

void BM_EvaluateNoChange(benchmark::State &state)
{
    AlarmEngine engine(everyProbeWatched(30));
    const std::vector<QDateTime> when = times(state, 4096);
    size_t n = 0;
    for (auto _ : state) {
        const float drift = float(n % 10) / 10.0f;
        AlarmEngine::Events events =
            engine.evaluate(when[n % when.size()], {21.5f + drift, 40 - drift, 12, 60 + drift},
                            {true, true, true, true});
        benchmark::DoNotOptimize(events);
        ++n;
    }
    if (!engine.alarms().empty())
        state.SkipWithError("an alarm was raised");
    state.counters["readings/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// V01 passes high=80 and falls back below the deadband in turn: one Active
// or Cleared event per reply (latched: a cleared alarm that passes the limit
// again is active again), the other three probes unchanged.
void BM_EvaluateWithChange(benchmark::State &state)
{
    AlarmEngine engine(everyProbeWatched(0));
    const std::vector<QDateTime> when = times(state, 4096);
    size_t n = 0;
    benchmark::IterationCount events = 0;
    for (auto _ : state) {
        const float v01 = n % 2 == 0 ? 85.0f : 70.0f;
        const QDateTime &now = when[n % when.size()];
        AlarmEngine::Events changed =
            engine.evaluate(now, {v01, 40, 12, 60}, {true, true, true, true});
        events += benchmark::IterationCount(changed.size());
        benchmark::DoNotOptimize(changed);
        ++n;
    }
    if (events != state.iterations())
        state.SkipWithError("not one event per reply");
    state.counters["readings/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_EvaluateNoChange)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_EvaluateWithChange)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

} // namespace
