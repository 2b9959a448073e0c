/*
 * Turns the reading moments of one stretch into a total of normal steps and their count. of()
 * drops steps that go back or are holes; add() merges stretches, and the step is their mean.
 */
#include "history/LoggedStep.h"

#include <algorithm>

namespace {
// A step longer than this many usual spacings is a hole in the log.
constexpr qint64 HoleSpacings = 3;
constexpr qint64 NanosecondsPerSecond = 1'000'000'000;
} // namespace

LoggedStep LoggedStep::of(const std::vector<qint64> &moments)
{
    std::vector<qint64> steps;
    steps.reserve(moments.size());
    for (size_t i = 1; i < moments.size(); ++i)
        if (moments[i] > moments[i - 1])
            steps.push_back(moments[i] - moments[i - 1]);
    LoggedStep step;
    if (steps.empty())
        return step;
    std::vector<qint64> sorted = steps;
    // For an even count this is the upper middle step, e.g. index 2 of 4.
    const auto middle = sorted.begin() + std::ptrdiff_t(sorted.size() / 2);
    std::nth_element(sorted.begin(), middle, sorted.end());
    const qint64 usual = *middle;
    for (const qint64 s : steps)
        if (s <= HoleSpacings * usual) {
            step.m_total += s;
            ++step.m_steps;
        }
    return step;
}

void LoggedStep::add(const LoggedStep &other)
{
    m_total += other.m_total;
    m_steps += other.m_steps;
}

qint64 LoggedStep::seconds() const
{
    // Rounds half up: 1.5 s gives 2.
    return (nanoseconds() + NanosecondsPerSecond / 2) / NanosecondsPerSecond;
}
