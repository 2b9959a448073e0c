/*
 * Checks the graph axis helpers: how many records one label may span, which records of a
 * clock-time axis get a label, round value ranges around the data, round time places between two
 * minutes of day, and the printf form of value labels. Each test runs a table of exact cases.
 * Where a rule must hold for any input, a sweep checks the bound itself instead of exact numbers.
 */
#include "graph/AxisTicks.h"
#include "support/QtPrinters.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

TEST(AxisTicksStride, RoundStepsThatKeepLabelsApart)
{
    struct Case
    {
        int records;
        int maxLabels;
        int stride;
    };
    // Each case gives records, labels that fit, and the stride expected. For example, 280 records
    // with room for 20 take stride 15, which gives 19 labels. Stride 14 would also fit 20, so the
    // stride is a round step and not merely the smallest that fits. With room for 0 labels, the
    // stride is all 10 records.
    const Case cases[] = {
        {0, 20, 1},      {20, 20, 1},    {21, 20, 2},        {280, 20, 15},
        {4800, 20, 240}, {4800, 7, 720}, {100000, 20, 5040}, {10, 0, 10},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AxisTicks::stride(c.records, c.maxLabels), c.stride)
            << c.records << " records, " << c.maxLabels << " labels";

    // Whatever the size, the labels fit.
    for (int records : {1, 7, 59, 61, 288, 1440, 4801, 8640, 86400, 1000000})
        for (int room : {1, 2, 5, 13, 40}) {
            const int s = AxisTicks::stride(records, room);
            // Ceiling division counts the labels a stride yields. For example, 61 records at
            // stride 10 give 7 labels, which must not exceed the room.
            EXPECT_LE((records + s - 1) / s, room) << records << " " << room;
        }
}

// Minutes of day of n records `every` seconds apart from hh:mm.
QList<int> times(int n, int every, int hh, int mm)
{
    QList<int> out;
    for (int r = 0; r < n; ++r)
        out << (hh * 60 + mm + r * every / 60) % 1440;
    return out;
}

TEST(AxisTicksLabelled, LabelsFallOnRoundTimesAndKeepApart)
{
    struct Case
    {
        const char *what;
        QList<int> minutes;
        int room;
        QList<int> expected;
    };
    QList<int> gap = times(10, 60, 8, 0);  // 08:00..08:09
    gap += times(10, 60, 12, 0);           // then 12:00..12:09 after a pause
    QList<int> mixed = {-1, -1, 600, 601}; // texts that are not times, then 10:00, 10:01
    const Case cases[] = {
        {"10 s day from 08:00: hourly",
         times(4800, 10, 8, 0),
         20,
         {0, 360, 720, 1080, 1440, 1800, 2160, 2520, 2880, 3240, 3600, 3960, 4320, 4680}},
        {"300 s day from midnight: two-hourly",
         times(280, 300, 0, 0),
         20,
         {0, 24, 48, 72, 96, 120, 144, 168, 192, 216, 240, 264}},
        {"a start off the step gets no label", times(6, 60, 8, 3), 2, {2}},
        {"crossing midnight", times(4, 300, 23, 50), 4, {0, 1, 2, 3}},
        {"a pause cannot crowd two labels", gap, 2, {0, 10}},
        {"no time at all: every stride records", {-1, -1, -1, -1, -1}, 2, {0, 3}},
        {"times among other texts", mixed, 4, {2, 3}},
        {"nothing shown", {}, 5, {}},
    };
    for (const Case &c : cases) {
        // The result is record indices, not minutes. For example, the 10 s day from 08:00 labels
        // every 360 records, one each hour.
        const QList<int> got = AxisTicks::labelled(c.minutes, c.room);
        EXPECT_EQ(got, c.expected) << c.what;
        // However the labels are chosen, they never exceed the room given.
        EXPECT_LE(got.size(), c.room) << c.what;
    }
}

TEST(AxisTicksNiceRange, RoundEndsAroundTheData)
{
    struct Case
    {
        double low, high;
        double min, max;
        int ticks;
    };
    // Each case gives the data's low and high, the expected min and max, and the tick count. A
    // flat 22 gets 21 to 23 with 5 ticks, so even a single value has a span.
    const Case cases[] = {
        {2.1, 57.3, 0, 60, 4},
        {21.5, 25, 21, 25, 5},
        {-4.2, 3.9, -6, 4, 6},
        {0, 1, 0, 1, 6},
        {22, 22, 21, 23, 5},
        {1e-3, 3.4e38, 0, 4e38, 5},
        {-273.15, -200, -280, -200, 5},
    };
    for (const Case &c : cases) {
        const AxisTicks::Range r = AxisTicks::niceRange(c.low, c.high);
        EXPECT_DOUBLE_EQ(r.min, c.min) << c.low << " " << c.high;
        EXPECT_DOUBLE_EQ(r.max, c.max) << c.low << " " << c.high;
        EXPECT_EQ(r.ticks, c.ticks) << c.low << " " << c.high;
    }
}

TEST(AxisTicksNiceRange, AFlatLineOfAnySizeGetsARealAxis)
{
    // A constant reading: the axis must still span it with round, distinct,
    // finite ends, however far from zero it lies.
    const double flats[] = {22, 0, -273.15, 1e15, 1e16, 1e20, 9.9e37, 3.4e38, -3.4e38, 1e-45};
    for (double value : flats) {
        // A flat reading gets low equal to high, so the axis must be widened on both sides without
        // overflowing to infinity near the largest values.
        const AxisTicks::Range r = AxisTicks::niceRange(value, value);
        EXPECT_TRUE(std::isfinite(r.min) && std::isfinite(r.max)) << value;
        EXPECT_LT(r.min, value) << value;
        EXPECT_GT(r.max, value) << value;
        EXPECT_GE(r.ticks, 2) << value;
        EXPECT_LE(r.ticks, 11) << value;
    }
}

// Labels of a time axis fall on the finest round time that fits, and only
// between the first and last reading; a span of days takes whole days.
TEST(AxisTicksTimes, RoundTimesInsideTheReadings)
{
    struct Case
    {
        const char *what;
        double from, to;
        int maxLabels;
        QList<double> places;
    };
    // Ten days is 14400 minutes. With room for 4 labels, the step is 4320 minutes, three whole
    // days. When from exceeds to, as in the last case, there are no places.
    const Case cases[] = {
        {"two hours, room for 10", 360, 480, 10, {360, 375, 390, 405, 420, 435, 450, 465, 480}},
        {"inside a minute", 360.5, 361.5, 5, {361}},
        {"a single reading", 607, 607, 3, {607}},
        {"between round times", 361, 364, 1, {362}},
        {"ten days, room for 4", 0, 14400, 4, {0, 4320, 8640, 12960}},
        {"nothing shown", 5, 4, 10, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AxisTicks::roundTimes(c.from, c.to, c.maxLabels), c.places) << c.what;
    // 1441 minutes wraps past a day and reads as 00:01.
    EXPECT_EQ(AxisTicks::timeText(1441), QStringLiteral("00:01"));
    EXPECT_EQ(AxisTicks::timeText(14 * 60 + 5), QStringLiteral("14:05"));
}

} // namespace

namespace {
// The value axis writes ordinary values in fixed form, one decimal finer
// than its step, and values whose fixed labels would be wider than eight
// characters in exponent form, with the digits the step needs, unless that
// is no shorter.
TEST(AxisTicksValueFormat, FixedForOrdinaryValuesExponentPastEightCharacters)
{
    struct Case
    {
        const char *what;
        AxisTicks::Range range;
        const char *format;
        QStringList labels; // of each tick
    };
    const Case cases[] = {
        {"temperatures", {20, 30, 6}, "%.1f", {"20.0", "22.0", "24.0", "26.0", "28.0", "30.0"}},
        {"half degrees", {20, 21, 3}, "%.2f", {"20.00", "20.50", "21.00"}},
        {"thousands below zero", {-1000, 1000, 3}, "%.1f", {"-1000.0", "0.0", "1000.0"}},
        {"small, still narrow", {0, 0.0001, 2}, "%.5f", {"0.00000", "0.00010"}},
        {"a reply of 3E38",
         {0, 4e38, 5},
         "%.1e",
         {"0.0e+00", "1.0e+38", "2.0e+38", "3.0e+38", "4.0e+38"}},
        {"millions", {1e6, 3e6, 3}, "%.1e", {"1.0e+06", "2.0e+06", "3.0e+06"}},
        {"tiny and negative", {-1.3e-5, -1.1e-5, 3}, "%.1e", {"-1.3e-05", "-1.2e-05", "-1.1e-05"}},
        {"a fine step: the digits it needs",
         {-1.2e-5, -1.1e-5, 6},
         "%.2e",
         {"-1.20e-05", "-1.18e-05", "-1.16e-05", "-1.14e-05", "-1.12e-05", "-1.10e-05"}},
        {"exponent no shorter: fixed",
         {1'000'000, 1'000'400, 5},
         "%.1f",
         {"1000000.0", "1000100.0", "1000200.0", "1000300.0", "1000400.0"}},
        {"no span", {5, 5, 2}, "%.1f", {"5.0", "5.0"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const AxisTicks::ValueFormat format = AxisTicks::valueFormat(c.range);
        EXPECT_EQ(format.printfFormat(), QLatin1String(c.format));
        QStringList labels;
        for (int i = 0; i < c.range.ticks; ++i)
            labels << format.text(c.range.min +
                                  i * (c.range.max - c.range.min) / (c.range.ticks - 1));
        EXPECT_EQ(labels, c.labels);
    }

    // A lone huge value: a narrow axis around it, its ticks still apart.
    const AxisTicks::Range around = AxisTicks::niceRange(3e38, 3e38);
    const AxisTicks::ValueFormat format = AxisTicks::valueFormat(around);
    EXPECT_EQ(format.form, 'e');
    QStringList labels;
    for (int i = 0; i < around.ticks; ++i)
        labels << format.text(around.min + i * (around.max - around.min) / (around.ticks - 1));
    // removeDuplicates returns how many labels it dropped, so 0 means every tick of the narrow
    // axis around 3e38 still writes a distinct text.
    EXPECT_EQ(labels.removeDuplicates(), 0) << labels.join(u' ').toStdString();
    for (const QString &label : labels)
        EXPECT_LE(label.size(), 12) << label.toStdString();
}
} // namespace
