#include "graph/AxisTicks.h"

#include <algorithm>
#include <cmath>

QList<int> AxisTicks::labelled(const QList<int> &minutes, int maxLabels)
{
    // The time can enter a new step only where it changes: one pass over the
    // records keeps those places (and the first time), and the steps are
    // tried on them alone.
    QList<TimeChange> changes;
    int previous = -1;
    for (int r = 0; r < int(minutes.size()); ++r) {
        const int m = minutes[r];
        if (m < 0 || m == previous)
            continue;
        changes.append({r, m, previous});
        previous = m;
    }
    return labelled(std::span<const TimeChange>(changes.constData(), size_t(changes.size())),
                    int(minutes.size()), maxLabels);
}

QList<int> AxisTicks::labelled(std::span<const TimeChange> changes, int records, int maxLabels)
{
    maxLabels = std::max(maxLabels, 1);
    const int n = records;
    QList<int> out;
    if (n == 0)
        return out;

    // The first time counts only when it sits on a step itself.
    auto crosses = [](const TimeChange &c, int step) {
        return c.previous < 0 ? c.minute % step == 0 : c.minute / step != c.previous / step;
    };

    static constexpr int steps[] = {1, 2, 5, 10, 15, 20, 30, 60, 120, 180, 240, 360, 720, 1440};
    QList<int> candidates;
    for (int step : steps) {
        // A step with more crossings than labels is given up at once.
        int count = 0;
        for (const TimeChange &c : changes)
            if (crosses(c, step) && ++count > maxLabels)
                break;
        if (count > 0 && count <= maxLabels) {
            for (const TimeChange &c : changes)
                if (crosses(c, step))
                    candidates.append(c.record);
            break;
        }
    }
    if (candidates.isEmpty()) {
        const int s = stride(n, maxLabels);
        for (int r = 0; r < n; r += s)
            candidates.append(r);
    }

    // Labels stand at least records / maxLabels apart: maxLabels of them fit.
    for (int r : candidates) {
        if (!out.isEmpty() && qint64(r - out.back()) * maxLabels < n)
            continue;
        out.append(r);
    }
    return out;
}

QList<double> AxisTicks::roundTimes(double from, double to, int maxLabels)
{
    maxLabels = std::max(maxLabels, 1);
    QList<double> out;
    if (!(from <= to) || !std::isfinite(from) || !std::isfinite(to))
        return out;
    const auto count = [&](double step) {
        return std::floor(to / step) - std::ceil(from / step) + 1;
    };
    static constexpr double steps[] = {1, 2, 5, 10, 15, 20, 30, 60, 120, 180, 240, 360, 720, 1440};
    // The finest step with labels that fit; when the next coarser step
    // already has none in the range, every so many of the finer step's.
    double step = 0;
    double finer = 0;
    const auto tryStep = [&](double s) { // false: go on to a coarser step
        const double n = count(s);
        if (n > maxLabels) {
            finer = s;
            return false;
        }
        if (n >= 1 || finer == 0)
            step = s;
        return true;
    };
    bool decided = false;
    for (double s : steps)
        if ((decided = tryStep(s)))
            break;
    for (double days = 2; !decided; ++days) // many days: whole days
        decided = tryStep(1440 * days);
    double every = 1;
    if (step == 0) {
        step = finer;
        every = std::ceil(count(finer) / maxLabels);
    }
    int i = 0;
    for (double t = std::ceil(from / step) * step; t <= to; t += step, ++i)
        if (i % int(every) == 0)
            out.append(t);
    return out;
}

QString AxisTicks::timeText(double place)
{
    const int minute = int(std::lround(place)) % 1440;
    return QStringLiteral("%1:%2")
        .arg(minute / 60, 2, 10, QLatin1Char('0'))
        .arg(minute % 60, 2, 10, QLatin1Char('0'));
}

int AxisTicks::stride(int records, int maxLabels)
{
    maxLabels = std::max(maxLabels, 1);
    if (records <= maxLabels)
        return 1;
    // Labels sit on records 0, s, 2s ...: ceil(records / s) of them.
    auto fits = [&](long long s) { return (records + s - 1) / s <= maxLabels; };
    static constexpr int round[] = {1,  2,  3,   5,   6,   10,  12,  15,  20,  30,
                                    60, 90, 120, 180, 240, 300, 360, 480, 600, 720};
    for (int s : round)
        if (fits(s))
            return s;
    long long s = 720;
    while (!fits(s))
        s += 720;
    return int(s);
}

namespace {
// 1, 2, 5 or 10 times the power of ten at or below x: rounded up, or to the
// nearest of them.
double roundStep(double x, bool up)
{
    const double power = std::pow(10.0, std::floor(std::log10(x)));
    const double q = x / power;
    double r = 10;
    if (up)
        r = q <= 1 ? 1 : q <= 2 ? 2 : q <= 5 ? 5 : 10;
    else
        r = q < 1.5 ? 1 : q < 3 ? 2 : q < 7 ? 5 : 10;
    return r * power;
}
} // namespace

AxisTicks::Range AxisTicks::niceRange(double low, double high, int ticks)
{
    if (!(low < high) || !std::isfinite(high - low)) {
        const double mid = std::isfinite(low) ? low : 0;
        // One either side; for a value so large that one is lost in rounding,
        // a millionth of it, so that the ends still differ.
        const double half = std::max(1.0, std::abs(mid) * 1e-6);
        low = mid - half;
        high = mid + half;
    }
    ticks = std::max(ticks, 2);
    const double step = roundStep(roundStep(high - low, true) / (ticks - 1), false);
    Range range;
    range.min = std::floor(low / step) * step;
    range.max = std::ceil(high / step) * step;
    range.ticks = int(std::lround((range.max - range.min) / step)) + 1;
    return range;
}

QString AxisTicks::ValueFormat::printfFormat() const
{
    return QStringLiteral("%.%1%2").arg(decimals).arg(QLatin1Char(form));
}

QString AxisTicks::ValueFormat::text(double value) const
{
    return QString::asprintf(printfFormat().toLatin1().constData(), value);
}

AxisTicks::ValueFormat AxisTicks::valueFormat(const Range &range)
{
    ValueFormat fixed;
    const int ticks = std::max(range.ticks, 2);
    const double step = (range.max - range.min) / (ticks - 1);
    if (!(step > 0) || !std::isfinite(step) || !std::isfinite(range.min))
        return fixed;
    // The ticks as the axis places them.
    const auto tick = [&](int i) { return range.min + i * (range.max - range.min) / (ticks - 1); };
    const auto widest = [&](const ValueFormat &format) {
        qsizetype width = 0;
        for (int i = 0; i < ticks; ++i)
            width = std::max(width, format.text(tick(i)).size());
        return width;
    };
    // One decimal finer than the step, as the axis writes its labels by
    // itself.
    fixed.decimals = std::max(int(-std::floor(std::log10(step))), 0) + 1;
    const qsizetype fixedWidth = widest(fixed);
    if (fixedWidth <= MaxFixedLabel)
        return fixed;
    // Digits down to the step's power of ten: ticks a step apart never read
    // alike, and a step of 1, 2 or 5 times a power of ten shows exactly.
    double largest = 0;
    for (int i = 0; i < ticks; ++i)
        largest = std::max(largest, std::abs(tick(i)));
    const int digits = int(std::floor(std::log10(largest)) - std::floor(std::log10(step)));
    const ValueFormat exponent{'e', std::clamp(digits, 1, 16)};
    return widest(exponent) < fixedWidth ? exponent : fixed;
}
