/*
 * Tests the JSON a ReadingMessage gives subscribers. It covers the exact bytes of a four-value
 * reading with its seq, null for values not given in their cycle, and the time's UTC offset.
 * Numbers must be written as QuotedRecordWriter::formatSingle writes them, and labels with quotes,
 * control characters, non-Latin text or markup must survive a parse. The helpers build one fixed
 * reading and parse JSON, counting a parse error as a test failure.
 */
#include "mqtt/ReadingMessage.h"
#include "core/QuotedRecordWriter.h"

#include "support/QtPrinters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

QDateTime at(int offsetSeconds)
{
    // QTimeZone(int) is a fixed offset in seconds, so at(3600) gives 14:05:10+01:00 and at(-19800)
    // gives -05:30.
    return QDateTime(QDate(2026, 12, 13), QTime(14, 5, 10), QTimeZone(offsetSeconds));
}

ReadingMessage example()
{
    ReadingMessage m;
    m.time = at(3600);
    m.values = {23.5f, 24.1f, 0.0f, 22.75f};
    m.labels = {QStringLiteral("Naziv1"), QStringLiteral("Naziv2"), QStringLiteral("Naziv3"),
                QStringLiteral("Naziv4")};
    m.panel = QStringLiteral("Line 3");
    return m;
}

QJsonObject parse(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json.constData();
    return doc.object();
}

TEST(ReadingMessage, TheReadingAsSubscribersGetIt)
{
    // Members come in the order time, values, labels, panel, then seq, and the 0.0f value is
    // written as a bare 0.
    EXPECT_EQ(example().json(17),
              QByteArray(R"({"time":"2026-12-13T14:05:10+01:00","values":[23.5,24.1,0,22.75],)"
                         R"("labels":["Naziv1","Naziv2","Naziv3","Naziv4"],"panel":"Line 3",)"
                         R"("seq":17})"));
}

TEST(ReadingMessage, AValueNotGivenInItsCycleIsNull)
{
    // The panel still holds an old value for V01 and V03; they were not
    // given in this cycle.
    const ReadingMessage m = ReadingMessage::fromReading(
        at(3600), {21.0f, 24.1f, 19.0f, 22.75f}, {false, true, false, true}, example().labels,
        QStringLiteral("Line 3"));
    EXPECT_EQ(m.labels, example().labels);
    EXPECT_EQ(m.panel, QStringLiteral("Line 3"));
    EXPECT_EQ(m.time, at(3600));
    // The mask {false, true, false, true} marks which values were given, so V01 and V03 become
    // null although 21.0 and 19.0 were passed.
    const QJsonArray values = parse(m.json(1)).value(QStringLiteral("values")).toArray();
    ASSERT_EQ(values.size(), 4);
    EXPECT_TRUE(values[0].isNull());
    // The comparison is done as float, because the double read back for 24.1f need not equal the
    // literal 24.1.
    EXPECT_EQ(float(values[1].toDouble()), 24.1f);
    EXPECT_TRUE(values[2].isNull());
    EXPECT_DOUBLE_EQ(values[3].toDouble(), 22.75);
}

TEST(ReadingMessage, TheTimeCarriesItsOffsetFromUtc)
{
    const struct
    {
        int offset;
        const char *text;
    } cases[] = {
        {3600, "2026-12-13T14:05:10+01:00"},
        {0, "2026-12-13T14:05:10+00:00"},
        {-(5 * 3600 + 30 * 60), "2026-12-13T14:05:10-05:30"},
        {13 * 3600 + 45 * 60, "2026-12-13T14:05:10+13:45"},
    };
    for (const auto &c : cases) {
        ReadingMessage m = example();
        m.time = at(c.offset);
        EXPECT_EQ(parse(m.json(1)).value(QStringLiteral("time")).toString(),
                  QString::fromLatin1(c.text));
    }
}

// Each value reads back as the same single-precision number the day's log
// holds, in the same text.
TEST(ReadingMessage, ValuesAreWrittenAsTheDayLogWritesThem)
{
    // The cases include a value near the float's largest magnitude, one that needs an exponent,
    // negative zero, and 0.1, which has no exact binary form.
    const float values[] = {24.1f, -273.15f, 1e-7f, 3.4e38f, -0.0f, 100.0f, 0.1f, -4.0f};
    for (const float value : values) {
        ReadingMessage m = example();
        m.values = {value, value, value, value};
        const QByteArray json = m.json(1);
        const QByteArray text = QuotedRecordWriter::formatSingle(value).toLatin1();
        // Two values are checked side by side, so the text must match formatSingle exactly, not
        // merely parse to the same number.
        EXPECT_TRUE(json.contains("\"values\":[" + text + ',' + text)) << json.constData();
        const QJsonArray back = parse(json).value(QStringLiteral("values")).toArray();
        EXPECT_EQ(float(back[0].toDouble()), value) << json.constData();
    }
}

TEST(ReadingMessage, LabelsOfAnyKindComeBackAsTyped)
{
    const QString labels[] = {
        QStringLiteral("quote \" and backslash \\"),
        QStringLiteral("tab\tnew line\nreturn\r"),
        QString(QChar(1)) + QStringLiteral("bell") + QChar(7) + QChar(0x1f),
        QStringLiteral("Temperatur °C ü ž 温度 🌡"),
        QStringLiteral("</script><b>not markup</b>"),
        QString(),
    };
    for (const QString &label : labels) {
        ReadingMessage m = example();
        m.labels[1] = label;
        m.panel = label;
        const QJsonObject back = parse(m.json(2));
        EXPECT_EQ(back.value(QStringLiteral("labels")).toArray()[1].toString(), label);
        EXPECT_EQ(back.value(QStringLiteral("panel")).toString(), label);
        // The seq still reads back as 2, so the awkward labels have not damaged the members after
        // them.
        EXPECT_EQ(back.value(QStringLiteral("seq")).toInteger(), 2);
    }
}

} // namespace
