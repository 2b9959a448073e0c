#include "graph/GrafLines.h"

#include <algorithm>
#include <limits>

int GrafLines::recordsShown(const GrafData &table, int shown)
{
    return std::min(std::clamp(shown, 0, table.slotCount()), table.recordCount());
}

std::pair<double, double> GrafLines::span(const GrafData &table, int records)
{
    if (records <= 0)
        return {0, 1};
    // The earliest and latest reading: after the clock was set back, the
    // last reading need not be the latest.
    const auto [from, to] = table.summary().extent(records);
    // A single reading (or one minute's) in the middle of a short span.
    if (to - from < 1)
        return {from - 1, std::max(to, from) + 1};
    return {from, to};
}

GrafLines GrafLines::of(const GrafData &table, int shown, int columns, int labelRoom,
                        double periodMinutes)
{
    const int records = recordsShown(table, shown);
    const LineSummary &summary = table.summary();

    // Each line thinned from the table's summary, which a growing day keeps
    // up to date a record at a time, so a new reading costs the same however
    // long the day is. Values that were not numbers are left out of the
    // line. Thinning keeps each column's lowest and highest value, so the
    // thinned lines span the same values as the whole ones.
    GrafLines out;
    double gap = 0;
    if (summary.hasTimes()) {
        // A day sampled more slowly before the period was last changed keeps
        // its earlier readings joined: the day's usual step when it is longer.
        const double period = std::max(periodMinutes, summary.medianStep(records));
        if (period > 0)
            gap = std::max(3 * period, period + 1);
    }
    double low = std::numeric_limits<double>::max();
    double high = std::numeric_limits<double>::lowest();
    const std::vector<int> breaks = summary.breaks(records, gap);
    for (int k = 0; k < GrafData::ValueColumns; ++k) {
        out.lines[size_t(k)] = summary.line(table.records(), k, records, columns, breaks);
        for (const QPointF &p : out.lines[size_t(k)].points) {
            low = std::min(low, p.y());
            high = std::max(high, p.y());
        }
    }
    out.values = low <= high ? AxisTicks::niceRange(low, high) : AxisTicks::niceRange(0, 1);
    out.valueLabels = AxisTicks::valueFormat(out.values);
    std::tie(out.from, out.to) = span(table, records);
    out.labels = labelsOf(table, shown, labelRoom);
    return out;
}

QList<GrafLines::Label> GrafLines::labelsOf(const GrafData &table, int shown, int labelRoom)
{
    const int records = recordsShown(table, shown);
    QList<Label> out;
    if (records == 0)
        return out;
    const LineSummary &summary = table.summary();
    if (summary.hasTimes()) {
        // Round times, only between the first and last reading shown.
        const auto [from, to] = summary.extent(records);
        for (double place : AxisTicks::roundTimes(from, to, labelRoom))
            out.append({place, AxisTicks::timeText(place)});
        return out;
    }
    // Texts that are not times: every so many records, with their texts.
    for (int r : AxisTicks::labelled(summary.timeChanges(records), records, labelRoom))
        out.append({summary.placeOf(r, records), table.timeText(r)});
    return out;
}
