/*
 * Works out a chart's columns over whole days from day summaries. `PlotDays` fetches the day
 * before FROM and each plotted day once, at the detail `detailFor` chooses. `make` walks each
 * column's minutes and takes the largest aligned piece that fits: a whole day, an hour or a
 * minute. Each piece adds the day's own file and whatever the previous file logged past its
 * midnight. Time labels come from `AxisTicks` round times.
 */
#include "history/RangeLines.h"

#include "graph/AxisTicks.h"

#include <algorithm>

namespace {

constexpr qint64 Day = DaySummary::MinutesPerDay;

// The summaries of the plot's days, index 0 the day before FROM.
class PlotDays
{
public:
    PlotDays(const RangeLines::Days &source, const QDate &from, qint64 count,
             DaySummary::Detail detail)
    {
        // There are count + 1 entries: `at(d + 1)` is day d's own file, and `at(d)` is the file
        // before it.
        m_days.reserve(size_t(count + 1));
        for (qint64 d = -1; d < count; ++d) {
            m_days.push_back(source ? source(from.addDays(d), detail) : nullptr);
            const DaySummary *s = m_days.back().get();
            // The spill flag is set only for a summary that exists, so `at(d)` is non-null
            // wherever `m_spills[d]` is true.
            m_spills.push_back(s && s->spills());
        }
    }

    // Adds the readings of whole day `d` (0 = FROM) to `to`: its own file's
    // day, and what the file before it placed past midnight.
    void addDay(qint64 d, DaySummary::Slot &to) const
    {
        if (const DaySummary *s = at(d + 1))
            DaySummary::add(to, s->ownDay());
        if (m_spills[size_t(d)])
            DaySummary::add(to, at(d)->nextDay());
    }
    void addHour(qint64 d, int h, DaySummary::Slot &to) const
    {
        if (const DaySummary *s = at(d + 1))
            DaySummary::add(to, s->hour(h));
        if (m_spills[size_t(d)])
            DaySummary::add(to, at(d)->hour(24 + h));
    }
    void addMinute(qint64 d, int m, DaySummary::Slot &to) const
    {
        if (const DaySummary *s = at(d + 1))
            DaySummary::add(to, s->minute(m));
        // A file's readings past midnight may cover only part of the next day; for example, with
        // 1500 minutes it holds only that day's minutes 0 to 59.
        if (m_spills[size_t(d)] && at(d)->minuteCount() > Day + m)
            DaySummary::add(to, at(d)->minute(int(Day) + m));
    }

private:
    const DaySummary *at(qint64 i) const { return m_days[size_t(i)].get(); }

    std::vector<std::shared_ptr<const DaySummary>> m_days;
    std::vector<bool> m_spills;
};

} // namespace

namespace {
// The piece a column's edges fall on: a day, an hour or a minute.
qint64 columnUnit(qint64 minutes, int columns)
{
    // For example, 7 days (10080 minutes) in 5 columns gives 10080 ≥ 7200, so the unit is days; in
    // 1000 columns 10080 < 60000, so the unit is minutes.
    if (minutes >= Day * columns)
        return Day;
    if (minutes >= 60 * qint64(columns))
        return 60;
    return 1;
}
} // namespace

std::pair<qint64, qint64> RangeLines::columnMinutes(qint64 minutes, int columns, int c)
{
    const qint64 unit = columnUnit(minutes, columns);
    const qint64 units = minutes / unit;
    // For 7 day units in 5 columns: column 0 covers day 0, column 1 day 1, and column 2 days 2 to
    // 3. The max with first + 1 gives each column at least one unit, so with more columns than
    // units, neighbouring columns repeat a unit.
    const qint64 first = units * c / columns;
    return {first * unit, std::max(units * (c + 1) / columns, first + 1) * unit};
}

DaySummary::Detail RangeLines::detailFor(qint64 minutes, int columns)
{
    // Columns are clamped to at least one, as in `make`, so the detail fetched agrees with the
    // columns walked.
    return columnUnit(minutes, std::max(columns, 1)) == 1 ? DaySummary::Detail::Minutes
                                                          : DaySummary::Detail::Hours;
}

RangeLines::Result RangeLines::make(const RangeLines::Days &source, QDate from, QDate to,
                                    int columns, int maxLabels)
{
    Result out;
    // An invalid date gives an empty Result with no columns.
    if (!from.isValid() || !to.isValid())
        return out;
    if (to < from)
        std::swap(from, to);
    columns = std::max(columns, 1);
    const qint64 dayCount = from.daysTo(to) + 1;
    out.from = from;
    out.to = to;
    out.minutes = dayCount * Day;
    out.columns.assign(size_t(columns), DaySummary::Slot{});
    out.gaps.assign(size_t(columns), true);

    const PlotDays days(source, from, dayCount, detailFor(out.minutes, columns));
    for (int c = 0; c < columns; ++c) {
        auto [t, end] = columnMinutes(out.minutes, columns, c);
        DaySummary::Slot &slot = out.columns[size_t(c)];
        while (t < end) {
            const qint64 d = t / Day;
            const int m = int(t % Day);
            // For example, the column [90, 200) takes minutes 90 to 119 one at a time, then the
            // hour from 120 to 179, then minutes 180 to 199.
            if (m == 0 && t + Day <= end) {
                days.addDay(d, slot);
                t += Day;
            } else if (m % 60 == 0 && t + 60 <= end) {
                days.addHour(d, m / 60, slot);
                t += 60;
            } else {
                days.addMinute(d, m, slot);
                ++t;
            }
        }
        out.gaps[size_t(c)] = DaySummary::isEmpty(slot);
    }

    // The year is shown only when the range crosses a year boundary.
    const bool years = from.year() != to.year();
    for (const double place : AxisTicks::roundTimes(0, double(out.minutes), maxLabels)) {
        const qint64 minute = qint64(place);
        Label label;
        // For example, minute 1440 of 10080 over 700 columns sits at column 100.
        label.column = place * columns / double(out.minutes);
        if (minute % Day == 0)
            label.text =
                from.addDays(minute / Day)
                    .toString(years ? QStringLiteral("dd.MM.yy") : QStringLiteral("dd.MM."));
        else
            label.text = AxisTicks::timeText(place);
        out.labels.append(label);
    }
    return out;
}
