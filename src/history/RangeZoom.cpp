/*
 * Works out the range after wheel steps. The day count is scaled by StepFactor per step; zooming
 * out grows it by at least one day; the result is clamped to 1..MaxDays, or to the current count
 * if larger. The start moves so the pointer keeps its day.
 */
#include "history/RangeZoom.h"

#include <algorithm>
#include <cmath>

std::pair<QDate, QDate> RangeZoom::zoomed(const QDate &from, const QDate &to, double fraction,
                                          int steps)
{
    const QDate first = std::min(from, to);
    const qint64 days = std::min(from, to).daysTo(std::max(from, to)) + 1;
    if (steps == 0)
        return {first, first.addDays(days - 1)};
    const double scaled = double(days) * std::pow(StepFactor, -double(steps));
    qint64 shown = std::llround(scaled);
    if (steps < 0)
        shown = std::max(shown, days + 1);
    shown = std::clamp<qint64>(shown, 1, std::max<qint64>(MaxDays, days));
    // The day under the pointer keeps its place across the plot.
    const double at = std::clamp(fraction, 0.0, 1.0);
    // For example, 10 days zoomed in one step gives llround(6.67) = 7; with fraction 0.5 the start
    // moves llround(5 − 3.5) = 2 days.
    const QDate start = first.addDays(std::llround(at * double(days) - at * double(shown)));
    return {start, start.addDays(shown - 1)};
}
