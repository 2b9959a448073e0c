#include "history/RangeLines.h"

#include "HistoryDays.h"
#include "history/SummaryCache.h"
#include "support/ManualClock.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

namespace {

using HistoryDays::Reading;

const QDate First(2024, 12, 1);

// Four days of 10 s readings: the second day has no file, the third a known
// lowest and highest reading and a silent panel from 10:00 to 11:59, the
// fourth goes on past its midnight for half an hour (into the day after the
// range).
class RangeLinesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (int d : {0, 2, 3}) {
            std::vector<Reading> readings =
                HistoryDays::day(10, HistoryDays::wave, 0, d == 3 ? 24 * 3600 + 1800 : 24 * 3600);
            if (d == 2) {
                std::erase_if(readings, [](const Reading &r) {
                    return r.second >= 10 * 3600 && r.second < 12 * 3600;
                });
                readings[100].tenths[1] = -555; // 00:16:40
                readings[7000].tenths[1] = 999; // after the silence
            }
            ASSERT_TRUE(HistoryDays::write(cache.dayFilePath(First.addDays(d)),
                                           HistoryDays::lines(readings)));
        }
    }

    RangeLines::Days days()
    {
        return [this](const QDate &date, DaySummary::Detail detail) {
            return cache.day(date, detail);
        };
    }

    // Column c's numbers the plain way: every minute of its time, from the
    // day file of that day and what the day before placed past its midnight.
    DaySummary::Slot byMinutes(const RangeLines::Result &result, int columns, int c)
    {
        const auto [first, end] = RangeLines::columnMinutes(result.minutes, columns, c);
        DaySummary::Slot out{};
        for (qint64 t = first; t < end; ++t) {
            const QDate date = result.from.addDays(t / 1440);
            const int m = int(t % 1440);
            if (const auto s = cache.day(date))
                DaySummary::add(out, s->minute(m));
            if (const auto before = cache.day(date.addDays(-1));
                before && before->minuteCount() > 1440 + m)
                DaySummary::add(out, before->minute(1440 + m));
        }
        return out;
    }

    QTemporaryDir dir;
    ManualClock clock{QDateTime(QDate(2025, 6, 1), QTime(12, 0))};
    SummaryCache cache{dir.path(), clock};
};

// Columns a day wide, an hour wide, and widths that cut through hours and
// minutes: every column holds exactly the readings of its minutes.
TEST_F(RangeLinesTest, EveryColumnHoldsExactlyItsMinutes)
{
    for (const int columns : {1, 4, 5, 7, 96, 113, 1500, 5760, 9000}) {
        SCOPED_TRACE(columns);
        const RangeLines::Result result =
            RangeLines::make(days(), First, First.addDays(4), columns);
        ASSERT_EQ(result.minutes, 5 * 1440);
        ASSERT_EQ(int(result.columns.size()), columns);
        for (int c = 0; c < columns; ++c) {
            const DaySummary::Slot expected = byMinutes(result, columns, c);
            ASSERT_EQ(result.columns[size_t(c)], expected) << "column " << c;
            ASSERT_EQ(result.gaps[size_t(c)], DaySummary::isEmpty(expected)) << "column " << c;
        }
    }
}

// One column per day: each day's own numbers; the missing day a gap; the
// known extremes where they belong, the readings past the last midnight
// outside the range.
TEST_F(RangeLinesTest, DayColumnsAndTheMissingDay)
{
    const RangeLines::Result result = RangeLines::make(days(), First, First.addDays(3), 4);
    EXPECT_EQ(result.gaps, (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(result.columns[0], cache.day(First)->day());
    EXPECT_TRUE(DaySummary::isEmpty(result.columns[1]));
    EXPECT_EQ(result.columns[2], cache.day(First.addDays(2))->day());
    EXPECT_EQ(result.columns[2][1].min, -55.5f);
    EXPECT_EQ(result.columns[2][1].max, 99.9f);
    EXPECT_EQ(result.columns[3], cache.day(First.addDays(3))->ownDay());
    EXPECT_EQ(result.columns[3][0].count, 8640u);
    EXPECT_EQ(result.columns[2][0].count, 8640u - 720u);
    EXPECT_DOUBLE_EQ(result.columns[0][2].mean(), cache.day(First)->day()[2].sum / 8640.0);

    // The day after the range: only what the day before placed there.
    const RangeLines::Result after =
        RangeLines::make(days(), First.addDays(4), First.addDays(4), 48);
    for (int c = 0; c < 48; ++c)
        EXPECT_EQ(after.gaps[size_t(c)], c > 0) << c;
    EXPECT_EQ(after.columns[0][0].count, 180u);
    const RangeLines::Result wholeDay =
        RangeLines::make(days(), First.addDays(4), First.addDays(4), 1);
    EXPECT_EQ(wholeDay.columns[0], cache.day(First.addDays(3))->nextDay());
    EXPECT_EQ(wholeDay.columns[0][0].count, 180u);
}

// Half-hour columns over the silent morning of the third day: gaps exactly
// there, readings on either side.
TEST_F(RangeLinesTest, SilentHoursAreGaps)
{
    const QDate third = First.addDays(2);
    const RangeLines::Result result = RangeLines::make(days(), third, third, 48);
    for (int c = 0; c < 48; ++c)
        EXPECT_EQ(result.gaps[size_t(c)], c >= 20 && c < 24) << c;
    EXPECT_EQ(result.columns[0][1].min, -55.5f);
}

TEST(RangeLinesColumns, ColumnsShareOutTheMinutes)
{
    for (const auto &[minutes, columns] : std::vector<std::pair<qint64, int>>{
             {1440, 1}, {1440, 7}, {1440, 1440}, {525600, 1500}, {1440, 1500}, {2880, 4999}}) {
        SCOPED_TRACE(testing::Message() << minutes << " into " << columns);
        qint64 next = 0;
        for (int c = 0; c < columns; ++c) {
            const auto [first, end] = RangeLines::columnMinutes(minutes, columns, c);
            ASSERT_LT(first, end);
            ASSERT_LE(end, minutes);
            if (columns <= minutes) {
                ASSERT_EQ(first, next) << c; // side by side, none left out
                next = end;
            } else {
                ASSERT_EQ(end, first + 1); // the one minute under the column
                ASSERT_LE(first * columns, c * minutes);
                ASSERT_GT(end * columns, c * minutes);
            }
        }
        if (columns <= minutes) {
            EXPECT_EQ(next, minutes);
        }
    }
}

// Hours for a short range, dates for a long one; every label inside the
// plot, left to right.
TEST(RangeLinesLabels, HoursForShortRangesDatesForLongOnes)
{
    const RangeLines::Result day = RangeLines::make({}, First, First, 1000, 5);
    ASSERT_FALSE(day.labels.isEmpty());
    EXPECT_EQ(day.labels[0].text, QStringLiteral("01.12."));
    EXPECT_EQ(day.labels[1].text, QStringLiteral("06:00"));
    EXPECT_DOUBLE_EQ(day.labels[1].column, 250.0);

    const RangeLines::Result year =
        RangeLines::make({}, QDate(2024, 1, 1), QDate(2024, 12, 31), 1500);
    ASSERT_GE(year.labels.size(), 6);
    double last = -1;
    for (const RangeLines::Label &l : year.labels) {
        EXPECT_EQ(l.text.size(), 6) << qPrintable(l.text);
        EXPECT_TRUE(l.text.endsWith(QLatin1Char('.'))) << qPrintable(l.text);
        EXPECT_GT(l.column, last);
        EXPECT_LE(l.column, 1500);
        last = l.column;
    }
    EXPECT_EQ(RangeLines::make({}, QDate(2024, 12, 20), QDate(2025, 1, 10), 800).labels[0].text,
              QStringLiteral("20.12.24"));
    EXPECT_TRUE(std::all_of(year.gaps.begin(), year.gaps.end(), [](bool g) { return g; }));
}

} // namespace
