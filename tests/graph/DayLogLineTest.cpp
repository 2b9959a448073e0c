// The loader takes the day log's own lines ("hh:mm" and four plain decimals)
// a shorter way than any other line. Whichever way a line goes, its record
// must be the one the general rules give: the fields as RecordFields splits
// them, each value as the general number reader (readAny) reads it, the time
// as the table takes its text. Lines that look nearly like the day log's are
// the ones where the two ways could part.
#include "core/InvariantNumber.h"
#include "core/RecordFields.h"
#include "graph/CAutoData4P.h"
#include "support/TempProgramFolder.h"

#include <QByteArray>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <random>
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
    const std::pair<const char *, const char *> cases[] = {
        {"the day log's own line", "\"14:05\",23.5,24.1,-4,0.25\r\n"},
        {"LF only", "\"14:05\",23.5,24.1,-4,0.25\n"},
        {"unquoted time", "14:05,23.5,24.1,-4,0.25\r\n"},
        {"short number forms", "\"14:05\",.5,-.5,5.,-0\r\n"},
        {"fifteen digits", "\"14:05\",123456789012345,-0.00000000000001,99999999999999.9,1\r\n"},
        {"sixteen digits", "\"14:05\",1234567890123456,0.000000000000001,1,1\r\n"},
        {"digits beyond a 64-bit number", "\"14:05\",123456789012345678901234,1,1,1\r\n"},
        {"text in a number", "\"14:05\",23.5x,24,25,26\r\n"},
        {"exponents", "\"14:05\",1E-3,2e2,3D1,-2.5d-1\r\n"},
        {"plus sign", "\"14:05\",+3,4,5,6\r\n"},
        {"blanks around numbers", "\"14:05\", 23.5,24 ,\t25,26 \r\n"},
        {"two CRs", "\"14:05\",23.5,24,25,26\r\r\n"},
        {"CR inside the line", "\"14:05\",23.5,24\r,25,26\r\n"},
        {"quoted numbers", "\"14:05\",\"23.5\",24,25,\"26\"\r\n"},
        {"empty fields and lone signs", "\"14:05\",,-,.,-.\r\n"},
        {"two points", "\"14:05\",1.2.3,4,5,6\r\n"},
        {"nan and inf", "\"14:05\",nan,inf,-inf,1\r\n"},
        {"beyond a float", "\"14:05\",1E39,-1E39,3.4E38,1\r\n"},
        {"a fifth value", "\"14:05\",1,2,3,4,5\r\n"},
        {"three values", "\"14:05\",1,2,3\r\n"},
        {"text after the time's quote", "\"14:05\"x,1,2,3,4\r\n"},
        {"blank before the time", " \"14:05\",1,2,3,4\r\n"},
        {"time without its closing quote", "\"14:05,1,2,3,4\r\n"},
        {"one-digit hour", "\"9:05\",1,2,3,4\r\n"},
        {"the day log's line after it", "\"14:10\",1,2,3,4\r\n"},
        {"the one-digit hour again", "\"9:05\",1,2,3,4\r\n"},
        {"hour 24", "\"24:00\",1,2,3,4\r\n"},
        {"minute 60", "\"14:60\",1,2,3,4\r\n"},
        {"time with seconds", "\"14:05:10\",1,2,3,4\r\n"},
        {"semicolons", "\"14:05\";\"23.5\";\"24\";\"25\";\"26\"\r\n"},
        {"blank line", "   \r\n"},
        {"the day log's line last", "\"23:59\",-0.1,0.1,999.9,-999.9\r\n"},
    };
    std::vector<QByteArray> lines;
    std::vector<std::string> what;
    for (const auto &[name, line] : cases) {
        what.emplace_back(name);
        lines.emplace_back(line);
    }
    expectGeneralRecords(CAutoData4P().fromBytes(joined(lines), {}), lines, what);
}

// A day log line with random values, then changed at random a character or
// two: most lines stay the day log's, the rest are every kind of near miss.
// A file of them is longer than the loader's pieces, so that lines are also
// cut where one piece ends and the next begins.
TEST(DayLogLines, ChangedDayLogLinesGiveTheGeneralRecordsAcrossPieces)
{
    std::mt19937 random(20241203);
    auto below = [&](int n) { return int(random() % unsigned(n)); };
    auto number = [&] {
        std::string digits;
        for (int n = 1 + below(17); n > 0; --n)
            digits += char('0' + below(10));
        if (below(3) != 0)
            digits.insert(size_t(below(int(digits.size()) + 1)), ".");
        return (below(3) == 0 ? "-" : "") + digits;
    };
    static const char changes[] = "0123456789.-+eEdD\", \t\rx:";

    std::vector<QByteArray> lines;
    std::vector<std::string> what;
    for (int i = 0; i < 30'000; ++i) {
        char time[8];
        std::snprintf(time, sizeof time, "%02d:%02d", below(26), below(62));
        std::string line = below(8) == 0 ? time : std::string("\"") + time + "\"";
        for (int k = 0; k < GrafData::ValueColumns; ++k)
            line += "," + number();
        for (int n = below(4) == 0 ? 1 + below(2) : 0; n > 0; --n) {
            const size_t at = size_t(below(int(line.size()) + 1));
            const char c = changes[below(int(sizeof changes) - 1)];
            switch (below(3)) {
            case 0:
                line.insert(at, 1, c);
                break;
            case 1:
                if (at < line.size())
                    line[at] = c;
                break;
            default:
                if (at < line.size())
                    line.erase(at, 1);
            }
        }
        line += below(5) == 0 ? "\n" : "\r\n";
        what.push_back("line " + std::to_string(i + 2));
        lines.emplace_back(QByteArray::fromStdString(line));
    }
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
