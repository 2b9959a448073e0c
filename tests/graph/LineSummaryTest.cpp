#include "graph/LineSummary.h"
#include "graph/GrafData.h"
#include "graph/GrafLines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// A long day: a slow wave with noise, value k missing now and then (k + 1
// records in 97 lack it, none for V01), one spike per line at `spikeAt`.
GrafData longDay(int records, int spikeAt)
{
    GrafData table;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    for (int r = 0; r < records; ++r) {
        std::array<float, GrafData::ValueColumns> values{};
        unsigned present = 0;
        for (int k = 0; k < GrafData::ValueColumns; ++k) {
            values[size_t(k)] = float(20 + 10 * std::sin(r / 5000.0 + k)) + noise(random);
            if (r == spikeAt)
                values[size_t(k)] = k % 2 ? -300.0f : 300.0f;
            if (k == 0 || r % 97 > k)
                present |= 1u << k;
        }
        table.appendRecord((r / 6) % 1440, values, present);
    }
    return table;
}

// What any thinned line of the first `records` records must be: points of
// records having the value, in record order, at their places, with the
// line's first and last point, its lowest and highest value, and few enough
// points; one run when nothing breaks it.
void expectFaithful(const GrafData &table, const LineSummary &summary,
                    const LineSummary::Line &line, int k, int records, int columns,
                    const char *what)
{
    SCOPED_TRACE(what);
    int first = -1;
    int last = -1;
    float low = INFINITY;
    float high = -INFINITY;
    for (int r = 0; r < records; ++r) {
        if (!table.hasValue(r, k))
            continue;
        if (first < 0)
            first = r;
        last = r;
        low = std::min(low, table.value(r, k));
        high = std::max(high, table.value(r, k));
    }
    if (first < 0) {
        EXPECT_TRUE(line.points.isEmpty());
        return;
    }
    ASSERT_FALSE(line.points.isEmpty());
    EXPECT_EQ(line.runStarts, QList<qsizetype>({0}));
    EXPECT_LE(line.points.size(), 2 * columns + 4);
    EXPECT_EQ(line.points.front().x(), summary.placeOf(first, records));
    EXPECT_EQ(line.points.back().x(), summary.placeOf(last, records));
    double lineLow = INFINITY;
    double lineHigh = -INFINITY;
    int previous = -1;
    for (const QPointF &p : line.points) {
        const int r = summary.nearest(p.x(), records);
        ASSERT_EQ(summary.placeOf(r, records), p.x()) << "each point at a record's place";
        ASSERT_GT(r, previous) << "points in record order, each once";
        ASSERT_TRUE(table.hasValue(r, k)) << r;
        ASSERT_EQ(p.y(), table.value(r, k)) << r;
        lineLow = std::min(lineLow, p.y());
        lineHigh = std::max(lineHigh, p.y());
        previous = r;
    }
    EXPECT_EQ(lineLow, low);
    EXPECT_EQ(lineHigh, high);
}

bool holds(const LineSummary::Line &line, double x, double y)
{
    return line.points.contains(QPointF(x, y));
}

} // namespace

// The lines of a long day, summarised at once or a reading at a time, and
// read for fewer records than were summarised: each keeps what the chart
// needs of the whole line, and growing the day gives the same lines as
// reading it whole.
TEST(LineSummaryTable, LinesKeepTheWholeLinesShapeHoweverTheDayGrew)
{
    const int total = 150'000;
    const GrafData day = longDay(total, 123'457);
    LineSummary whole;
    whole.extend(day.records());

    struct Case
    {
        const char *what;
        int records;
        int columns;
    };
    const Case cases[] = {
        {"a short line, record by record", 900, 512},
        {"a line just long enough for blocks", 16'384, 512},
        {"blocks and records after the last block", 100'001, 1024},
        {"the spike in the records after the last block", 123'460, 1280},
        {"all of it", total, 1280},
        {"few columns", total, 3},
    };
    for (const Case &c : cases) {
        // The same day grown in steps of uneven length up to c.records.
        LineSummary grown;
        GrafData growing;
        int step = 1;
        for (int r = 0; r < c.records; ++r) {
            growing.appendRecord(
                day.timeIndex(r),
                {day.value(r, 0), day.value(r, 1), day.value(r, 2), day.value(r, 3)},
                (day.hasValue(r, 0) ? 1u : 0u) | (day.hasValue(r, 1) ? 2u : 0u) |
                    (day.hasValue(r, 2) ? 4u : 0u) | (day.hasValue(r, 3) ? 8u : 0u));
            if (r % step == 0 || r + 1 == c.records) {
                grown.extend(growing.records());
                step = step * 3 % 1013 + 1;
            }
        }
        for (int k = 0; k < GrafData::ValueColumns; ++k) {
            const LineSummary::Line line = whole.line(day.records(), k, c.records, c.columns);
            expectFaithful(day, whole, line, k, c.records, c.columns, c.what);
            const LineSummary::Line again = grown.line(growing.records(), k, c.records, c.columns);
            EXPECT_EQ(again.points, line.points) << c.what;
            EXPECT_EQ(again.runStarts, line.runStarts) << c.what;
        }
        if (c.records > 123'457) { // the spike is in every line
            for (int k = 0; k < GrafData::ValueColumns; ++k)
                EXPECT_TRUE(holds(whole.line(day.records(), k, c.records, c.columns),
                                  whole.placeOf(123'457, c.records), k % 2 ? -300.0 : 300.0))
                    << c.what << " V0" << k + 1;
        }
    }
}

// The places where the time changes, for the labels: each change once, in
// order, also when the day was summarised in pieces, and only those of the
// records asked for.
TEST(LineSummaryTable, TimeChangesOfTheRecordsAskedFor)
{
    GrafData day;
    const int minutes[] = {600, 600, 601, 601, 601, 603, -1, 604, 604, 0};
    LineSummary summary;
    for (int m : minutes) {
        day.appendRecord(m < 0 ? day.addTime(QStringLiteral("Time")) : m, {1, 2, 3, 4}, 0xF);
        summary.extend(day.records());
    }
    std::vector<std::array<int, 3>> got;
    for (const AxisTicks::TimeChange &c : summary.timeChanges(10))
        got.push_back({c.record, c.minute, c.previous});
    const std::vector<std::array<int, 3>> expected = {
        {0, 600, -1}, {2, 601, 600}, {5, 603, 601}, {7, 604, 603}, {9, 0, 604}};
    EXPECT_EQ(got, expected);
    EXPECT_EQ(summary.timeChanges(5).size(), 2u);
    EXPECT_EQ(summary.timeChanges(0).size(), 0u);
}

// Tables share their summary with their records: a copy that sees fewer
// records draws only those, and a changed value is never drawn as it was.
TEST(LineSummaryTable, CopiesShareTheSummaryAndAChangedValueIsSeen)
{
    GrafData day = longDay(70'000, 69'000);
    const GrafData earlier = day; // sees the first 70,000 records
    for (int r = 0; r < 1000; ++r)
        day.appendRecord(0, {1000, 1000, 1000, 1000}, 0xF);
    const LineSummary &summary = day.summary();
    EXPECT_EQ(summary.line(day.records(), 0, day.recordCount(), 512).points.back(),
              QPointF(summary.placeOf(70'999, 71'000), 1000));
    const LineSummary::Line before =
        earlier.summary().line(earlier.records(), 0, earlier.recordCount(), 512);
    EXPECT_EQ(before.points.back().x(), summary.placeOf(69'999, 70'000));
    EXPECT_NE(before.points.back().y(), 1000);

    GrafData changed = day;
    changed.setValue(35'000, 1, -1000);
    const double place = changed.summary().placeOf(35'000, changed.recordCount());
    EXPECT_TRUE(holds(changed.summary().line(changed.records(), 1, changed.recordCount(), 512),
                      place, -1000));
    EXPECT_FALSE(holds(day.summary().line(day.records(), 1, day.recordCount(), 512), place, -1000));
}

namespace {
GrafData timedDay(const QStringList &times)
{
    GrafData table;
    float v = 0;
    for (const QString &time : times) {
        v += 1;
        table.appendRecord(table.addTime(time), {v, -v, 2 * v, 0}, 0x7); // no V04
    }
    return table;
}
} // namespace

// Readings of a minute share it evenly, a reading without a time lies with
// the one before it, the day runs on past midnight, and only a step longer
// than the gap breaks the lines: each run keeps its first and last reading.
TEST(LineSummaryTimes, ReadingsLieAtTheirTimesAndOnlyGapsBreakTheLines)
{
    QStringList times;
    for (int i = 0; i < 6; ++i)
        times << QStringLiteral("06:00");
    for (int i = 0; i < 6; ++i)
        times << QStringLiteral("06:01");
    times << QStringLiteral("10:00") << QStringLiteral("10:00") << QStringLiteral("Time")
          << QStringLiteral("23:59") << QStringLiteral("00:00") << QStringLiteral("00:01");
    const GrafData day = timedDay(times);
    const int n = day.recordCount();
    LineSummary summary;
    summary.extend(day.records());

    const std::pair<int, double> places[] = {{0, 360},
                                             {1, 360 + 1 / 6.0},
                                             {6, 361},
                                             {11, 361 + 5 / 6.0},
                                             {12, 600},
                                             {13, 600 + 1 / 3.0},
                                             {14, 600 + 2 / 3.0},
                                             {15, 1439},
                                             {16, 1440},
                                             {17, 1441}};
    for (const auto &[r, place] : places) {
        EXPECT_DOUBLE_EQ(summary.placeOf(r, n), place) << r;
        EXPECT_EQ(summary.nearest(place + 0.01, n), r) << r;
    }
    // A day cut before its last minute is full spreads that minute's
    // readings over the minute as they are.
    EXPECT_DOUBLE_EQ(summary.placeOf(7, 8), 361.5);
    EXPECT_DOUBLE_EQ(summary.medianStep(n), 1 / 6.0);

    EXPECT_EQ(summary.breaks(n, 0), std::vector<int>());
    EXPECT_EQ(summary.breaks(n, 10), std::vector<int>({12, 15}));
    EXPECT_EQ(summary.breaks(12, 10), std::vector<int>());

    // Columns enough for every reading.
    const LineSummary::Line line =
        summary.line(day.records(), 0, n, 100'000, summary.breaks(n, 10));
    EXPECT_EQ(line.runStarts, QList<qsizetype>({0, 12, 15}));
    ASSERT_EQ(line.points.size(), n);
    EXPECT_EQ(line.points[11], QPointF(361 + 5 / 6.0, 12));
    EXPECT_EQ(line.points[12], QPointF(600, 13));
    // A line with no value at all has no run.
    EXPECT_TRUE(summary.line(day.records(), 3, n, 512, summary.breaks(n, 10)).runStarts.isEmpty());
}

// A file of many gaps breaks its lines only at the longest ones, as many as
// a chart can show apart.
TEST(LineSummaryTimes, ManyGapsKeepTheLongest)
{
    QStringList times;
    int minute = 0;
    for (int r = 0; r <= 300; ++r) {
        minute += 5 + r; // each gap a minute longer than the one before
        times << AxisTicks::timeText(minute);
    }
    const GrafData day = timedDay(times);
    LineSummary summary;
    summary.extend(day.records());
    std::vector<int> expected;
    for (int r = 301 - LineSummary::MaxBreaks; r <= 300; ++r)
        expected.push_back(r);
    EXPECT_EQ(summary.breaks(day.recordCount(), 4.5), expected);
}

// Where each reading lies when the time of day steps back. Up to twelve
// hours back is the clock set back (daylight saving time ending, a
// correction): the readings after it lie at their own times of the same day
// and the lines break there, never drawn backwards; more than twelve hours
// back is midnight passed. The usual step never counts a step back, the
// chart spans the earliest to the latest reading, and hovering finds a
// reading at the place asked for.
TEST(LineSummaryTimes, AStepBackIsTheClockSetBackUnlessMoreThanTwelveHours)
{
    struct Case
    {
        const char *what;
        QStringList times;
        std::vector<double> places;
        std::vector<int> setBacks; // breaks without gaps
        std::vector<int> breaks;   // with a gap of 15 minutes
        std::pair<double, double> extent;
        double medianStep;
    };
    const Case cases[] = {
        {"daylight saving time ends: 02:00 to 02:59 twice",
         {"02:50", "02:55", "02:59", "02:00", "02:05", "02:10"},
         {170, 175, 179, 120, 125, 130},
         {3},
         {3},
         {120, 179},
         5},
        {"a correction of one minute",
         {"10:04", "10:05", "10:04", "10:05", "10:06"},
         {604, 605, 604, 605, 606},
         {2},
         {2},
         {604, 606},
         1},
        {"midnight in a file of two days",
         {"23:58", "23:59", "00:00", "00:01"},
         {1438, 1439, 1440, 1441},
         {},
         {},
         {1438, 1441},
         1},
        {"23:59 to 00:05",
         {"23:50", "23:59", "00:05", "00:10"},
         {1430, 1439, 1445, 1450},
         {},
         {},
         {1430, 1450},
         6},
        {"daylight saving time starts: 02:00 to 02:59 missing",
         {"01:50", "01:55", "01:59", "03:00", "03:05"},
         {110, 115, 119, 180, 185},
         {},
         {3},
         {110, 185},
         5},
        {"back exactly twelve hours: the clock",
         {"14:00", "14:05", "02:05", "02:10"},
         {840, 845, 125, 130},
         {2},
         {2},
         {125, 845},
         5},
        {"back twelve hours and a minute: the next day",
         {"14:00", "14:06", "02:05", "02:10"},
         {840, 846, 1440 + 125, 1440 + 130},
         {},
         {2},
         {840, 1440 + 130},
         6},
        {"set back late in the day, then midnight",
         {"23:00", "22:30", "23:59", "00:01"},
         {1380, 1350, 1439, 1441},
         {1},
         {1, 2},
         {1350, 1441},
         2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const GrafData day = timedDay(c.times);
        const int n = day.recordCount();
        const LineSummary &summary = day.summary();
        std::vector<double> places;
        for (int r = 0; r < n; ++r)
            places.push_back(summary.placeOf(r, n));
        EXPECT_EQ(places, c.places);
        // Without the blocks of extremes (the day summaries), the same places.
        LineSummary placesOnly(LineSummary::Keeps::PlacesOnly);
        placesOnly.extend(day.records());
        for (int r = 0; r < n; ++r)
            EXPECT_EQ(placesOnly.placeOf(r, n), c.places[size_t(r)]) << r;
        EXPECT_EQ(summary.breaks(n, 0), c.setBacks);
        EXPECT_EQ(summary.breaks(n, 15), c.breaks);
        EXPECT_EQ(summary.extent(n), c.extent);
        EXPECT_DOUBLE_EQ(summary.medianStep(n), c.medianStep);
        for (int r = 0; r < n; ++r) {
            const int found = summary.nearest(c.places[size_t(r)] + 0.1, n);
            ASSERT_GE(found, 0);
            EXPECT_NEAR(summary.placeOf(found, n), c.places[size_t(r)], 1e-9) << r;
        }

        // As the chart draws it: every run rises, and the axis and its
        // labels hold every reading and only the day's span.
        const GrafLines drawn = GrafLines::of(day, n, 512, 12, 0);
        for (const LineSummary::Line &line : drawn.lines) {
            for (qsizetype run = 0; run < line.runStarts.size(); ++run) {
                const qsizetype end =
                    run + 1 < line.runStarts.size() ? line.runStarts[run + 1] : line.points.size();
                for (qsizetype i = line.runStarts[run] + 1; i < end; ++i)
                    EXPECT_GT(line.points[i].x(), line.points[i - 1].x()) << "point " << i;
            }
        }
        EXPECT_EQ(drawn.from, c.extent.first);
        EXPECT_EQ(drawn.to, c.extent.second);
        ASSERT_FALSE(drawn.labels.isEmpty());
        for (const GrafLines::Label &label : drawn.labels) {
            EXPECT_GE(label.place, drawn.from);
            EXPECT_LE(label.place, drawn.to);
        }
    }
}

// Long days whose clock was set back: each thinned line still rises within
// its runs, and the span and the nearest reading are those of all readings.
// A clock set back at every other minute (more steps back than a chart
// breaks its lines for) still gives finite lines and the right nearest.
TEST(LineSummaryTimes, LongDaysSetBackStaySane)
{
    struct Case
    {
        const char *what;
        int records;
        int setBackEvery; // records between steps back
        int setBackMinutes;
        bool runsRise;
    };
    const Case cases[] = {
        {"an hour back once, six readings a minute", 12'000, 7'000, 60, true},
        {"a minute back now and then", 30'000, 2'500, 1, true},
        {"a minute back at every other minute", 4'000, 12, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        GrafData day;
        int minute = 600;
        for (int r = 0; r < c.records; ++r) {
            if (r % 6 == 0 && r > 0)
                minute = r % c.setBackEvery < 6 ? minute - c.setBackMinutes : minute + 1;
            day.appendRecord((minute % 1440 + 1440) % 1440, {float(r % 97), 0, 0, 0}, 1u);
        }
        const int n = day.recordCount();
        const LineSummary &summary = day.summary();
        double low = INFINITY;
        double high = -INFINITY;
        for (int r = 0; r < n; ++r) {
            low = std::min(low, summary.placeOf(r, n));
            high = std::max(high, summary.placeOf(r, n));
        }
        EXPECT_EQ(summary.extent(n), std::make_pair(low, high));
        const double step = summary.medianStep(n);
        EXPECT_TRUE(step > 0 && step <= 1) << step;

        const std::vector<int> breaks = summary.breaks(n, 3);
        const LineSummary::Line line = summary.line(day.records(), 0, n, 512, breaks);
        ASSERT_FALSE(line.points.isEmpty());
        for (qsizetype run = 0; run < line.runStarts.size(); ++run) {
            const qsizetype end =
                run + 1 < line.runStarts.size() ? line.runStarts[run + 1] : line.points.size();
            for (qsizetype i = line.runStarts[run]; i < end; ++i) {
                ASSERT_TRUE(std::isfinite(line.points[i].x()) && std::isfinite(line.points[i].y()));
                ASSERT_GE(line.points[i].x(), low);
                ASSERT_LE(line.points[i].x(), high);
                if (c.runsRise && i > line.runStarts[run]) {
                    ASSERT_GT(line.points[i].x(), line.points[i - 1].x()) << "point " << i;
                }
            }
        }

        for (double place = low - 5; place <= high + 5; place += (high - low) / 37) {
            double best = INFINITY;
            for (int r = 0; r < n; ++r)
                best = std::min(best, std::abs(summary.placeOf(r, n) - place));
            const int found = summary.nearest(place, n);
            ASSERT_GE(found, 0);
            EXPECT_DOUBLE_EQ(std::abs(summary.placeOf(found, n) - place), best) << place;
        }
    }
}
