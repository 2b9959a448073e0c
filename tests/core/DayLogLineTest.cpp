// The day log's line: the bytes written for a reading, and the short way the
// loader reads such a line back, which must give what the general rules give
// (the fields as RecordFields splits them, each value as the general number
// reader readAny reads it, the time as the table keeps it) or leave the line
// to them.
#include "core/DayLogLine.h"
#include "core/DayLogLineCases.h"
#include "core/InvariantNumber.h"
#include "core/RecordFields.h"

#include <QByteArray>
#include <QDateTime>
#include <array>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <random>

namespace {

const QDateTime Dec3At0905(QDate(2024, 12, 3), QTime(9, 5, 0));

// Reads `line` (one line with its line end) the short way; nothing when the
// line is left to the general rules.
std::optional<DayLogLine::Record> readShort(const QByteArray &line)
{
    DayLogLine::Record record;
    const char *end = line.constData() + line.size();
    const char *next = DayLogLine::read(line.constData(), end, record);
    if (!next)
        return std::nullopt;
    EXPECT_EQ(next, end) << "the next line starts right after this one: " << line.constData();
    return record;
}

bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A line the short way took gives the record the general rules give: five
// fields, the time as the table keeps it, each value to the bit (a -0 stays
// -0) and within a float.
void expectGeneralRecord(const QByteArray &line, const DayLogLine::Record &record)
{
    QByteArrayView text(line);
    if (text.endsWith('\n'))
        text.chop(1);
    QByteArrayView fields[RecordFields::InRecord + 1];
    ASSERT_EQ(RecordFields::split(text, fields, int(std::size(fields))), RecordFields::InRecord)
        << line.constData();
    EXPECT_EQ(DayLogLine::minuteOf(QString::fromLatin1(fields[0])), record.minute)
        << line.constData();
    for (int k = 0; k < DayLogLine::Values; ++k) {
        const std::optional<double> number = InvariantNumber::readAny(fields[k + 1]);
        ASSERT_TRUE(number) << "value " << k + 1 << ": " << line.constData();
        ASSERT_LE(std::abs(*number), double(std::numeric_limits<float>::max()));
        EXPECT_TRUE(sameBits(float(*number), record.value[size_t(k)]))
            << "value " << k + 1 << ": " << record.value[size_t(k)] << " against " << float(*number)
            << ": " << line.constData();
    }
}

TEST(DayLogLine, RecordBytesForTypicalAndExtremeValues)
{
    struct Case
    {
        std::array<float, 4> temp;
        const char *line;
    };
    const Case cases[] = {
        {{23.5f, 24.1f, 0, 22.75f}, "\"09:05\",23.5,24.1,0,22.75\r\n"},
        {{-4, 1e-3f, 3.4e38f, -0.0f}, "\"09:05\",-4,0.001,3.4E+38,0\r\n"},
        {{100, -273.15f, 0.1f, 1e-7f}, "\"09:05\",100,-273.15,0.1,1E-07\r\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DayLogLine::write(c.temp, Dec3At0905), QByteArray(c.line));
}

// What the day log writes comes back the short way as the very floats it was
// given, at the minute it was written; only values written with an exponent
// leave the line to the general rules, which give the same.
TEST(DayLogLine, WrittenLinesReadBackToTheirFloats)
{
    std::mt19937 random(20241203);
    std::uniform_real_distribution<float> probe(-300.0f, 1500.0f);
    std::uniform_int_distribution<int> tenths(-3000, 15000);
    std::uniform_int_distribution<int> minuteOfDay(0, 24 * 60 - 1);
    for (int i = 0; i < 20'000; ++i) {
        std::array<float, 4> values{};
        for (float &v : values)
            v = i % 2 == 0 ? probe(random) : float(tenths(random)) / 10;
        const int minute = minuteOfDay(random);
        const QDateTime at(QDate(2024, 12, 3), QTime(minute / 60, minute % 60, 59));
        const QByteArray line = DayLogLine::write(values, at);
        const std::optional<DayLogLine::Record> record = readShort(line);
        ASSERT_TRUE(record) << line.constData();
        EXPECT_EQ(record->minute, minute) << line.constData();
        for (size_t k = 0; k < values.size(); ++k)
            ASSERT_TRUE(sameBits(record->value[k], values[k]))
                << record->value[k] << " against " << values[k] << ": " << line.constData();
        expectGeneralRecord(line, *record);
    }

    const QByteArray withExponent = DayLogLine::write({1, 2, 3.4e38f, 4}, Dec3At0905);
    EXPECT_FALSE(readShort(withExponent)) << withExponent.constData();
}

TEST(DayLogLine, LinesNearlyLikeTheDayLogsAreTakenOnlyInItsShape)
{
    for (const DayLogLineCases::Named &c : DayLogLineCases::nearlyLikeTheDayLogs()) {
        SCOPED_TRACE(c.name);
        const std::optional<DayLogLine::Record> record = readShort(c.line);
        EXPECT_EQ(record.has_value(), c.dayLogShape);
        if (record)
            expectGeneralRecord(c.line, *record);
    }
}

TEST(DayLogLine, ChangedDayLogLinesTakenTheShortWayGiveTheGeneralRecord)
{
    int taken = 0;
    const std::vector<QByteArray> lines = DayLogLineCases::changedDayLogLines(30'000, 20241203);
    for (const QByteArray &line : lines) {
        if (const std::optional<DayLogLine::Record> record = readShort(line)) {
            ++taken;
            expectGeneralRecord(line, *record);
            if (testing::Test::HasFatalFailure())
                return;
        }
    }
    // Both ways are tried: most lines are the day log's, many are not.
    EXPECT_GT(taken, int(lines.size()) / 10);
    EXPECT_LT(taken, int(lines.size()) * 9 / 10);
}

TEST(DayLogLine, OnlyTheDayLogsTimeShapeIsKeptAsAMinute)
{
    const std::pair<const char *, int> cases[] = {
        {"00:00", 0},  {"09:05", 545}, {"23:59", 1439}, {"9:05", -1},
        {" 9:05", -1}, {"09:05 ", -1}, {"24:00", -1},   {"09:60", -1},
        {"0a:05", -1}, {"09-05", -1},  {"", -1},        {"09:05:10", -1},
    };
    for (const auto &[text, minute] : cases)
        EXPECT_EQ(DayLogLine::minuteOf(QString::fromLatin1(text)), minute) << text;
}

} // namespace
