#include "graph/GrafLines.h"

#include "graph/LineSummary.h"

#include <algorithm>
#include <limits>

GrafLines GrafLines::of(const GrafData &table, int shown, int columns, int labelRoom)
{
    shown = std::clamp(shown, 0, table.slotCount());
    const int records = std::min(shown, table.recordCount());

    // Each line thinned from the table's summary, which a growing day keeps
    // up to date a record at a time, so a new reading costs the same however
    // long the day is. Values that were not numbers are left out of the
    // line. Thinning keeps each column's lowest and highest value, so the
    // thinned lines span the same values as the whole ones.
    GrafLines out;
    const LineSummary &summary = table.summary();
    double low = std::numeric_limits<double>::max();
    double high = std::numeric_limits<double>::lowest();
    for (int k = 0; k < GrafData::ValueColumns; ++k) {
        out.lines[size_t(k)] = summary.line(table, k, records, columns);
        for (const QPointF &p : out.lines[size_t(k)]) {
            low = std::min(low, p.y());
            high = std::max(high, p.y());
        }
    }
    out.values = low <= high ? AxisTicks::niceRange(low, high) : AxisTicks::niceRange(0, 1);
    out.labelled = labelledRecords(table, shown, labelRoom);
    return out;
}

QList<int> GrafLines::labelledRecords(const GrafData &table, int shown, int labelRoom)
{
    shown = std::clamp(shown, 0, table.slotCount());
    const int records = std::min(shown, table.recordCount());
    return AxisTicks::labelled(table.summary().timeChanges(records), shown, labelRoom);
}
