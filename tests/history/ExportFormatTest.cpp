// Labels that other programs would misread unless quoted or escaped: each
// read back by an independent reader gives the label again.
#include "history/ExportCsv.h"
#include "history/ExportText.h"
#include "history/InfluxLine.h"
#include "history/ReadingMoments.h"

#include <gtest/gtest.h>

namespace {

// One awkward label, with the CSV field and the line protocol tag value it must become.
struct Label
{
    const char *name;
    QString text;
    const char *csv;    // the field as written
    const char *influx; // the tag value as written
};

// CSV quotes a field holding a comma, quote or line end and doubles its quotes; line protocol puts
// a backslash before each space, comma, '=' and backslash, and turns CR and LF into escaped
// spaces.
const Label Labels[] = {
    {"plain", QStringLiteral("Oven"), "Oven", "Oven"},
    {"spaces", QStringLiteral("Kiln top"), "Kiln top", "Kiln\\ top"},
    {"comma", QStringLiteral("a,b"), "\"a,b\"", "a\\,b"},
    {"quotes", QStringLiteral("say \"hi\""), "\"say \"\"hi\"\"\"", "say\\ \"hi\""},
    {"equals", QStringLiteral("x=1"), "x=1", "x\\=1"},
    {"line end", QStringLiteral("two\r\nlines"), "\"two\r\nlines\"", "two\\ \\ lines"},
    {"backslash at the end", QStringLiteral("C:\\"), "C:\\", "C:\\\\"},
    {"not ASCII", QStringLiteral("Peć °C"), "Peć °C", "Peć\\ °C"},
};

TEST(ExportLabels, AreQuotedOrEscapedAndReadBack)
{
    for (const Label &label : Labels) {
        SCOPED_TRACE(label.name);
        EXPECT_EQ(ExportCsv::field(label.text), QByteArray(label.csv));
        EXPECT_EQ(InfluxLine::escapeTag(label.text), QByteArray(label.influx));

        // As the header's second column, read back whole.
        const QByteArray header =
            ExportCsv::header({label.text, QString(), QStringLiteral("z"), QString()});
        const QList<QStringList> records = ExportText::csvRecords(header);
        ASSERT_EQ(records.size(), 1);
        EXPECT_EQ(records[0],
                  (QStringList{QStringLiteral("time"), label.text, QStringLiteral("V02"),
                               QStringLiteral("z"), QStringLiteral("V04")}));

        // As the panel tag of a line, read back whole (a line end cannot be
        // in a tag: it reads as a space).
        GrafData table;
        // Mask 0b1001 marks the first and fourth values as present, so only V01 and V04 become
        // fields; 1e30 is written as 1e+30.
        table.appendRecord(table.addTime(QStringLiteral("14:05")), {21.5f, 0, 0, 1e30f}, 0b1001);
        QByteArray line;
        // The moment's seconds and nanoseconds make the timestamp: 1797166800 * 10^9 + 500; the
        // offset plays no part in it.
        ASSERT_TRUE(InfluxLine::appendLine(line, InfluxLine::prefix(label.text),
                                           {1797166800, 500, 3600}, table, 0));
        ASSERT_TRUE(line.endsWith('\n'));
        // The trailing '\n' is dropped so the parser sees a single line.
        const ExportText::InfluxPoint point = ExportText::influxPoint(line.chopped(1));
        ASSERT_TRUE(point.ok) << line.toStdString();
        ASSERT_EQ(point.tags.size(), 1);
        QString expected = label.text;
        expected.replace(QLatin1Char('\r'), QLatin1Char(' '))
            .replace(QLatin1Char('\n'), QLatin1Char(' '));
        EXPECT_EQ(point.tags[0].second, expected);
        EXPECT_EQ(point.fields, (QList<std::pair<QString, QString>>{
                                    {QStringLiteral("V01"), QStringLiteral("21.5")},
                                    {QStringLiteral("V04"), QStringLiteral("1e+30")}}));
        EXPECT_EQ(point.timestamp, QStringLiteral("1797166800000000500"));
    }
}

TEST(ExportLabels, AnEmptyPanelLabelGivesNoTag)
{
    // An empty label adds no panel tag, leaving the measurement name alone.
    EXPECT_EQ(InfluxLine::prefix({}), QByteArray("quenovars"));
    EXPECT_EQ(InfluxLine::prefix(QStringLiteral("P 1")), QByteArray("quenovars,panel=P\\ 1"));
}

TEST(InfluxLines, LeaveOutWhatLineProtocolCannotHold)
{
    GrafData table;
    const int time = table.addTime(QStringLiteral("00:00"));
    const float inf = std::numeric_limits<float>::infinity();
    // Mask 0 gives no field, so appendLine returns false and appends nothing.
    table.appendRecord(time, {0, 0, 0, 0}, 0);            // no value at all
    table.appendRecord(time, {inf, -0.0f, 0, 0}, 0b0011); // infinity left out, -0 is 0
    // Once infinity is dropped no field is left, so this record also gives no line, and out keeps
    // only record 1.
    table.appendRecord(time, {inf, 0, 0, 0}, 0b0001);     // only infinity: no line
    QByteArray out;
    EXPECT_FALSE(InfluxLine::appendLine(out, "m", {0, 0, 0}, table, 0));
    EXPECT_TRUE(InfluxLine::appendLine(out, "m", {0, 0, 0}, table, 1));
    EXPECT_FALSE(InfluxLine::appendLine(out, "m", {0, 0, 0}, table, 2));
    EXPECT_EQ(out, QByteArray("m V02=0 0\n"));
}

TEST(ReadingTimes, AreWrittenAsIsoWithTheirOffset)
{
    struct Case
    {
        ReadingMoments::Moment moment;
        const char *text;
    };
    // Each moment is UTC seconds, nanoseconds and an offset in seconds; 1792889999 + 7200 reads
    // 02:59:59, and one second later at +3600 reads 02:00:00 again, the hour that repeats.
    // Milliseconds appear only when nonzero.
    const Case cases[] = {
        {{1797167100, 0, 3600}, "2026-12-13T14:05:00+01:00"},
        {{1797167100, 250'000'000, 3600}, "2026-12-13T14:05:00.250+01:00"},
        {{1792889999, 0, 7200}, "2026-10-25T02:59:59+02:00"},
        {{1792890000, 0, 3600}, "2026-10-25T02:00:00+01:00"},
        {{1797167100, 0, -(3 * 3600 + 1800)}, "2026-12-13T09:35:00-03:30"},
        {{-1, 0, 0}, "1969-12-31T23:59:59+00:00"},
    };
    for (const Case &c : cases) {
        QByteArray text;
        ReadingMoments::appendIso(text, c.moment);
        EXPECT_EQ(text, QByteArray(c.text));
    }
}

} // namespace
