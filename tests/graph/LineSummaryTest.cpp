#include "graph/LineSummary.h"
#include "graph/GrafData.h"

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
// records having the value, in record order, with the line's first and last
// point, its lowest and highest value, and few enough points.
void expectFaithful(const GrafData &table, const QList<QPointF> &line, int k, int records,
                    int columns, const char *what)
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
        EXPECT_TRUE(line.isEmpty());
        return;
    }
    ASSERT_FALSE(line.isEmpty());
    EXPECT_LE(line.size(), 2 * columns + 4);
    EXPECT_EQ(line.front().x(), first);
    EXPECT_EQ(line.back().x(), last);
    double lineLow = INFINITY;
    double lineHigh = -INFINITY;
    double previous = -1;
    for (const QPointF &p : line) {
        const int r = int(p.x());
        ASSERT_EQ(r, p.x());
        ASSERT_GT(r, previous) << "points in record order, each once";
        ASSERT_LT(r, records);
        ASSERT_TRUE(table.hasValue(r, k)) << r;
        ASSERT_EQ(p.y(), table.value(r, k)) << r;
        lineLow = std::min(lineLow, p.y());
        lineHigh = std::max(lineHigh, p.y());
        previous = r;
    }
    EXPECT_EQ(lineLow, low);
    EXPECT_EQ(lineHigh, high);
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
    whole.extend(day);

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
                grown.extend(growing);
                step = step * 3 % 1013 + 1;
            }
        }
        for (int k = 0; k < GrafData::ValueColumns; ++k) {
            const QList<QPointF> line = whole.line(day, k, c.records, c.columns);
            expectFaithful(day, line, k, c.records, c.columns, c.what);
            EXPECT_EQ(grown.line(growing, k, c.records, c.columns), line) << c.what;
        }
        if (c.records > 123'457) { // the spike is in every line
            for (int k = 0; k < GrafData::ValueColumns; ++k)
                EXPECT_TRUE(whole.line(day, k, c.records, c.columns)
                                .contains(QPointF(123'457, k % 2 ? -300.0 : 300.0)))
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
        summary.extend(day);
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
    EXPECT_EQ(day.summary().line(day, 0, day.recordCount(), 512).back(), QPointF(70'999, 1000));
    const QList<QPointF> before = earlier.summary().line(earlier, 0, earlier.recordCount(), 512);
    EXPECT_EQ(before.back().x(), 69'999);
    EXPECT_NE(before.back().y(), 1000);

    GrafData changed = day;
    changed.setValue(35'000, 1, -1000);
    const QList<QPointF> line = changed.summary().line(changed, 1, changed.recordCount(), 512);
    EXPECT_TRUE(line.contains(QPointF(35'000, -1000)));
    EXPECT_FALSE(
        day.summary().line(day, 1, day.recordCount(), 512).contains(QPointF(35'000, -1000)));
}
