#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <span>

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

// A record where the time changes: the labels can only go there.
struct TimeChange
{
    int record;
    int minute;
    int previous; // the minute before it; -1 for the first time
};
// The same, given only the places where the time changes (in record order)
// among `records` records: a long day has far fewer of them than records.
QList<int> labelled(std::span<const TimeChange> changes, int records, int maxLabels);

// Round times for the labels of a time axis from `from` to `to` (minutes,
// counted on past midnight for later days): every multiple of the finest
// step (1, 2, 5, 10, 15, 20, 30 minutes, 1, 2, 3, 4, 6, 12 hours, a day,
// then whole days) of which at most `maxLabels` fall in the range.
QList<double> roundTimes(double from, double to, int maxLabels);
// The time of day of such a place, "hh:mm".
QString timeText(double place);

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

// How the value axis writes its labels: fixed with as many decimals as the
// step between ticks needs ("23.5", as long as the widest label takes at most
// MaxFixedLabel characters), else in exponent form with the digits down to
// the step ("4.0e+38", "-1.25e-05") when that is shorter, which never
// squeezes the plot however large or small the values.
struct ValueFormat
{
    char form = 'f'; // 'f' fixed or 'e' exponent
    int decimals = 1;
    // The form as the chart's value axis takes it ("%.1f").
    QString printfFormat() const;
    QString text(double value) const;
};
inline constexpr int MaxFixedLabel = 8;
ValueFormat valueFormat(const Range &range);

} // namespace AxisTicks
