#include "history/DaySummary.h"

#include "HistoryDays.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using HistoryDays::Reading;

class DaySummaryTest : public ::testing::Test
{
protected:
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    // The summary must hold, minute by minute, exactly what the readings
    // give; hours and the day follow the same minutes.
    static void expectHolds(const DaySummary &summary, const std::vector<Reading> &readings)
    {
        const std::vector<DaySummary::Slot> minutes = HistoryDays::expectedMinutes(readings);
        ASSERT_EQ(summary.minuteCount(), int(minutes.size()));
        std::array<DaySummary::Slot, DaySummary::MaxHours> hours{};
        DaySummary::Slot own{};
        DaySummary::Slot next{};
        for (size_t m = 0; m < minutes.size(); ++m) {
            ASSERT_EQ(summary.minute(int(m)), minutes[m]) << "minute " << m;
            DaySummary::add(hours[m / 60], minutes[m]);
            DaySummary::add(m < 1440 ? own : next, minutes[m]);
        }
        for (int h = 0; h < DaySummary::MaxHours; ++h)
            EXPECT_EQ(summary.hour(h), hours[size_t(h)]) << "hour " << h;
        EXPECT_EQ(summary.ownDay(), own);
        EXPECT_EQ(summary.nextDay(), next);
        EXPECT_EQ(summary.records(), qint64(readings.size()));
    }

    QTemporaryDir dir;
};

// A day of 10 s readings with one known lowest and highest reading per
// probe, probe 4 silent from 10:00 to 11:59 and probe 1 missing in every
// seventh reading.
TEST_F(DaySummaryTest, KnownExtremesAndAGapAreExactPerMinuteHourAndDay)
{
    std::vector<Reading> readings = HistoryDays::day(10, [](int k, int s) -> std::optional<int> {
        if (k == 3 && s >= 10 * 3600 && s < 12 * 3600)
            return std::nullopt;
        if (k == 0 && (s / 10) % 7 == 3)
            return std::nullopt;
        return HistoryDays::wave(k, s);
    });
    const int lowAt = (4 * 3600 + 5 * 60 + 20) / 10; // 04:05:20
    const int highAt = (13 * 3600 + 37 * 60) / 10;   // 13:37:00
    for (size_t k = 0; k < 4; ++k) {
        readings[size_t(lowAt)].tenths[k] = -993;
        readings[size_t(highAt)].tenths[k] = 1257;
    }
    ASSERT_TRUE(HistoryDays::write(path("241203.txt"), HistoryDays::lines(readings)));

    DaySummary summary;
    ASSERT_TRUE(summary.update(path("241203.txt")).ok);
    expectHolds(summary, readings);

    const DaySummary::Slot day = summary.day();
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(day[k].min, -99.3f);
        EXPECT_EQ(day[k].max, 125.7f);
        EXPECT_EQ(summary.minute(4 * 60 + 5)[k].min, -99.3f);
        EXPECT_EQ(summary.hour(13)[k].max, 125.7f);
    }
    EXPECT_EQ(day[3].count, 8640u - 720u);
    EXPECT_TRUE(summary.hour(10)[3].isEmpty());
    EXPECT_TRUE(summary.hour(11)[3].isEmpty());
    EXPECT_EQ(summary.hour(10)[2].count, 360u);
    EXPECT_EQ(summary.minute(0)[0].count, 6u - 1u); // the reading at 00:00:30 lacks probe 1
}

// Times as the day chart places them: a clock set back lays the repeated
// hour over the first one, the same minutes; a file that runs on past
// midnight goes on into the next day's minutes.
TEST_F(DaySummaryTest, RepeatedHourSharesItsMinutesAndPastMidnightGoesOn)
{
    const struct
    {
        const char *name;
        std::vector<std::pair<int, int>> stretches; // seconds [from, to) in the order written
    } cases[] = {
        {"clock set back at 03:00", {{0, 3 * 3600}, {2 * 3600, 4 * 3600}}},
        {"corrected by five minutes", {{0, 3600}, {3300, 7200}}},
        {"past midnight", {{22 * 3600, 24 * 3600 + 90 * 60}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Reading> readings;
        for (const auto &[from, to] : c.stretches) {
            const auto part = HistoryDays::day(30, HistoryDays::wave, from, to);
            readings.insert(readings.end(), part.begin(), part.end());
        }
        ASSERT_TRUE(HistoryDays::write(path("day.txt"), HistoryDays::lines(readings)));
        DaySummary summary;
        ASSERT_TRUE(summary.update(path("day.txt")).ok);
        expectHolds(summary, readings);
    }
}

// Today's file grows by a few records at a time, also within the minute
// of its last record; the summary that takes in only the new lines is the
// one made from the whole file, and a file put in its place is read anew.
TEST_F(DaySummaryTest, GrowingFileEqualsOneReadWhole)
{
    const std::vector<Reading> readings = HistoryDays::day(10, HistoryDays::wave, 0, 3 * 3600);
    const QString today = path("today.txt");
    DaySummary growing;
    growing.keepTable(true);
    size_t written = 0;
    for (const size_t upTo :
         {size_t(1), size_t(4), size_t(6), size_t(7), size_t(500), size_t(501), readings.size()}) {
        ASSERT_TRUE(HistoryDays::write(
            today,
            HistoryDays::lines(std::vector<Reading>(readings.begin() + qsizetype(written),
                                                    readings.begin() + qsizetype(upTo))),
            written > 0));
        written = upTo;
        ASSERT_TRUE(growing.update(today).ok);
        DaySummary whole;
        ASSERT_TRUE(whole.update(today).ok);
        ASSERT_EQ(growing, whole) << written << " records";
        expectHolds(growing,
                    std::vector<Reading>(readings.begin(), readings.begin() + qsizetype(written)));
    }

    const std::vector<Reading> other = HistoryDays::day(60, HistoryDays::wave, 3600, 2 * 3600);
    ASSERT_TRUE(HistoryDays::write(today, HistoryDays::lines(other)));
    ASSERT_TRUE(growing.update(today).ok);
    expectHolds(growing, other);
}

TEST_F(DaySummaryTest, NoReadingsGiveAnEmptySummaryAndTheReason)
{
    ASSERT_TRUE(HistoryDays::write(path("empty.txt"), ""));
    ASSERT_TRUE(HistoryDays::write(path("words.txt"), "\"12:00\",a,b,c,d\r\n"));
    for (const char *name : {"missing.txt", "empty.txt", "words.txt"}) {
        SCOPED_TRACE(name);
        DaySummary summary;
        const Outcome read = summary.update(path(name));
        EXPECT_FALSE(read.ok);
        EXPECT_FALSE(read.reason.isEmpty());
        EXPECT_TRUE(DaySummary::isEmpty(summary.day()));
        EXPECT_EQ(summary.records(), 0);
    }
}

} // namespace
