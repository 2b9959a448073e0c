#pragma once

#include <QList>
#include <QStringView>

// Which records of the chart carry a time label, so that labels fall on round
// times and never overlap however many records the chart shows.
namespace AxisTicks {

// The records to label, given each record's minute of day (-1 when its text
// is not a time) and room for at most `maxLabels` labels. Labels go where
// the time crosses a round step (1, 2, 5, 10, 15, 20, 30 minutes, 1, 2, 3,
// 4, 6, 12 hours, a day), the finest step that fits; a gap in the records
// cannot push two labels closer than records / maxLabels. Texts that are not
// times are labelled every stride() records instead.
QList<int> labelled(const QList<int> &minutes, int maxLabels);

// The smallest round step (1, 2, 3, 5, 6, 10, 12, 15, 20, 30, 60 ...
// records) that puts at most `maxLabels` labels on `records` records.
int stride(int records, int maxLabels);

// A value axis from `low` to `high` widened to round ends, with its number
// of ticks (about `ticks`, each step 1, 2 or 5 times a power of ten).
struct Range
{
    double min = 0;
    double max = 1;
    int ticks = 2;
};
Range niceRange(double low, double high, int ticks = 5);

} // namespace AxisTicks
