#include "graph/GrafLines.h"

#include <algorithm>
#include <cmath>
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
                        double periodMinutes, const View &view, const ChartMarks &marks)
{
    const int records = recordsShown(table, shown);
    const LineSummary &summary = table.summary();
    const auto whole = span(table, records);
    if (view) {
        // As many columns across the whole span as the plot has across the
        // stretch shown; short lines come back whole long before the cap.
        const double scale = (whole.second - whole.first) / (view->second - view->first);
        constexpr double MostColumns = 1 << 22;
        columns = int(std::clamp(columns * scale, double(columns), MostColumns));
    }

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
    // A limit is drawn where the operator can see how near the readings come.
    if (records > 0)
        for (const ChartMarks::Limit &limit : marks.limits)
            if (std::isfinite(limit.value)) {
                low = std::min(low, limit.value);
                high = std::max(high, limit.value);
            }
    out.values = low <= high ? AxisTicks::niceRange(low, high) : AxisTicks::niceRange(0, 1);
    out.valueLabels = AxisTicks::valueFormat(out.values);
    std::tie(out.from, out.to) = view ? *view : whole;
    if (view)
        for (LineSummary::Line &line : out.lines)
            line = within(line, view->first, view->second);
    out.labels = labelsOf(table, shown, labelRoom, view);
    return out;
}

QList<GrafLines::Label> GrafLines::labelsOf(const GrafData &table, int shown, int labelRoom,
                                            const View &view)
{
    const int records = recordsShown(table, shown);
    QList<Label> out;
    if (records == 0)
        return out;
    const LineSummary &summary = table.summary();
    if (summary.hasTimes()) {
        // Round times, only between the first and last reading shown.
        const auto [from, to] = view ? *view : summary.extent(records);
        for (double place : AxisTicks::roundTimes(from, to, labelRoom))
            out.append({place, AxisTicks::timeText(place)});
        return out;
    }
    // Texts that are not times: every so many records, with their texts;
    // closer together in a stretch, so that it holds as many.
    const auto [from, to] = span(table, records);
    const int room =
        view
            ? int(std::min(labelRoom * (to - from) / (view->second - view->first), double(records)))
            : labelRoom;
    for (int r : AxisTicks::labelled(summary.timeChanges(records), records, room)) {
        const double place = summary.placeOf(r, records);
        if (!view || (place >= view->first && place <= view->second))
            out.append({place, table.timeText(r)});
    }
    return out;
}

LineSummary::Line GrafLines::within(const LineSummary::Line &line, double from, double to)
{
    LineSummary::Line out;
    const qsizetype runs = line.runStarts.size();
    for (qsizetype i = 0; i < runs; ++i) {
        const qsizetype start = line.runStarts[i];
        const qsizetype end = i + 1 < runs ? line.runStarts[i + 1] : line.points.size();
        // A piece of line from p to q shows when it reaches into the stretch;
        // places rise along a run, so what is kept of a run is one stretch.
        const auto shows = [&](qsizetype p, qsizetype q) {
            return line.points[p].x() <= to && line.points[q].x() >= from;
        };
        bool open = false;
        for (qsizetype p = start; p < end; ++p) {
            const bool keep =
                shows(p, p) || (p + 1 < end && shows(p, p + 1)) || (p > start && shows(p - 1, p));
            if (keep && !open)
                out.runStarts.append(out.points.size());
            if (keep)
                out.points.append(line.points[p]);
            open = keep;
        }
    }
    return out;
}
