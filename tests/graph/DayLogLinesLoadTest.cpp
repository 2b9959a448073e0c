// The loader takes the day log's own lines ("hh:mm" and four plain decimals,
// DayLogLine::read) a shorter way than any other line. Whichever way a line goes, its record
// must be the one the general rules give: the fields as RecordFields splits
// them, each value as the general number reader (readAny) reads it, the time
// as the table takes its text. Lines that look nearly like the day log's are
// the ones where the two ways could part.
#include "core/DayLogLineCases.h"
#include "core/InvariantNumber.h"
#include "core/RecordFields.h"
#include "graph/CAutoData4P.h"
#include "support/TempProgramFolder.h"

#include <QByteArray>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

// The record the general rules make of one line of a log (not its first
// line, and with its line end), as `table`'s next record; nothing for a blank
// line.
void appendAsGeneralRules(GrafData &table, QByteArrayView line)
{
    if (line.endsWith('\n'))
        line.chop(1);
    if (RecordFields::trimmed(line).isEmpty())
        return;
    QByteArrayView fields[RecordFields::InRecord];
    const int count = RecordFields::split(line, fields, RecordFields::InRecord);
    std::array<float, GrafData::ValueColumns> value{};
    unsigned present = 0;
    for (int c = 1; c < std::min(count, RecordFields::InRecord); ++c) {
        const std::optional<double> number = InvariantNumber::readAny(fields[c]);
        if (number && std::abs(*number) <= double(std::numeric_limits<float>::max())) {
            value[size_t(c - 1)] = float(*number);
            present |= 1u << (c - 1);
        }
    }
    table.appendRecord(table.addTime(QString::fromLatin1(fields[0])), value, present);
}

// A first line that is a record, so that the lines after it are read as
// records whatever they hold.
const QByteArray FirstLine = "\"00:00\",0,0,0,0\r\n";

// Checks a load of FirstLine and `lines`: every record as the general rules
// make it, values to the bit (a -0 stays -0); `what` names each line.
void expectGeneralRecords(const CAutoData4P::Result &result, const std::vector<QByteArray> &lines,
                          const std::vector<std::string> &what)
{
    ASSERT_FALSE(result.error) << qPrintable(result.error->describe());
    GrafData expected;
    appendAsGeneralRules(expected, FirstLine);
    std::vector<size_t> lineOf{0}; // the line of each expected record (0: FirstLine)
    for (size_t i = 0; i < lines.size(); ++i) {
        const int before = expected.recordCount();
        appendAsGeneralRules(expected, lines[i]);
        if (expected.recordCount() > before)
            lineOf.push_back(i + 1);
    }
    ASSERT_EQ(result.records, expected.recordCount());
    const GrafData &got = result.table;
    for (int r = 0; r < expected.recordCount(); ++r) {
        const size_t i = lineOf[size_t(r)];
        const std::string name = i == 0 ? "the first line" : what[i - 1];
        const std::string text = i == 0 ? FirstLine.toStdString() : lines[i - 1].toStdString();
        ASSERT_EQ(got.timeText(r), expected.timeText(r)) << name << ": " << text;
        ASSERT_EQ(got.minuteOfDay(r), expected.minuteOfDay(r)) << name << ": " << text;
        for (int k = 0; k < GrafData::ValueColumns; ++k) {
            ASSERT_EQ(got.hasValue(r, k), expected.hasValue(r, k))
                << name << ", value " << k + 1 << ": " << text;
            if (!expected.hasValue(r, k))
                continue;
            const float a = got.value(r, k);
            const float b = expected.value(r, k);
            ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0)
                << name << ", value " << k + 1 << ": " << a << " against " << b << ": " << text;
        }
    }
}

QByteArray joined(const std::vector<QByteArray> &lines)
{
    QByteArray bytes = FirstLine;
    for (const QByteArray &line : lines)
        bytes += line;
    return bytes;
}

TEST(DayLogLines, LinesNearlyLikeTheDayLogsGiveTheGeneralRecords)
{
    std::vector<QByteArray> lines;
    std::vector<std::string> what;
    for (const DayLogLineCases::Named &c : DayLogLineCases::nearlyLikeTheDayLogs()) {
        what.emplace_back(c.name);
        lines.emplace_back(c.line);
    }
    expectGeneralRecords(CAutoData4P().fromBytes(joined(lines), {}), lines, what);
}

// A file of day log lines changed at random is longer than the loader's
// pieces, so that lines are also cut where one piece ends and the next
// begins.
TEST(DayLogLines, ChangedDayLogLinesGiveTheGeneralRecordsAcrossPieces)
{
    const std::vector<QByteArray> lines = DayLogLineCases::changedDayLogLines(30'000, 20241203);
    std::vector<std::string> what;
    for (size_t i = 0; i < lines.size(); ++i)
        what.push_back("line " + std::to_string(i + 2));
    const QByteArray bytes = joined(lines);

    TempProgramFolder folder;
    folder.write(QStringLiteral("241203.txt"), bytes);
    const CAutoData4P::Result fromFile =
        CAutoData4P().GetGraf1(folder.file(QStringLiteral("241203.txt")), {});
    expectGeneralRecords(fromFile, lines, what);
    // Every line counted once, whichever way it went: the next load of the
    // grown file goes on from here.
    EXPECT_TRUE(fromFile.position.valid);
    EXPECT_EQ(fromFile.position.lines, int(lines.size()) + 1);
    EXPECT_EQ(fromFile.position.offset, bytes.size());
    EXPECT_GT(bytes.size(), qsizetype(1) << 19); // two pieces and more
    expectGeneralRecords(CAutoData4P().fromBytes(bytes, {}), lines, what);
}

} // namespace
