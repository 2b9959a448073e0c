/*
 * Checks the JSON that AlarmMessage writes for subscribers. AlarmMessage::event turns one
 * AlarmEvent into an object of six keys, and AlarmMessage::alarms turns a list of AlarmSummary
 * into an array that leaves out alarms back in AlarmState::Normal. Each test first pins the exact
 * bytes of one typical message, then parses the output of a table of edge cases and compares it
 * field by field. Values JSON cannot carry (NaN, infinities, numbers beyond float range) are
 * expected as null.
 */
#include "alarm/AlarmMessage.h"

#include "support/QtPrinters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <limits>

namespace {

// A Berlin winter time, so the expected text carries the +01:00 offset.
const QDateTime At = QDateTime(QDate(2026, 12, 13), QTime(14, 5, 10), QTimeZone("Europe/Berlin"));
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

QJsonDocument parse(const QByteArray &json)
{
    // On a parse error the raw bytes go into the failure message; the null document still returned
    // yields an empty object, so later checks fail rather than crash.
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json.constData();
    return doc;
}

// A value or limit field: the number, or null for none.
void expectNumber(const QJsonValue &field, std::optional<double> expected)
{
    // No expected number means the key must still be there, holding null.
    if (!expected) {
        EXPECT_TRUE(field.isNull()) << field.toDouble();
        return;
    }
    // ASSERT here returns only from this helper, so the calling test goes on to its next field.
    ASSERT_TRUE(field.isDouble());
    // Compared at float precision: the message writes numbers as floats, so double(81.2f) comes
    // out as 81.2 and must match a double 81.2 read back.
    EXPECT_EQ(float(field.toDouble()), float(*expected));
}

TEST(AlarmMessage, AnEventAsSubscribersGetIt)
{
    // double(81.2f) is the float reading widened; the expected bytes show it written as 81.2, not
    // as the longer double digits.
    const AlarmEvent high{
        At, QStringLiteral("V01"), AlarmCondition::High, AlarmEventKind::Active, double(81.2f), 80};
    EXPECT_EQ(AlarmMessage::event(high),
              QByteArray(R"({"time":"2026-12-13T14:05:10+01:00","source":"V01",)"
                         R"("condition":"High","event":"active","value":81.2,"limit":80})"));

    // value and limit are what a subscriber parses back; nullopt means the key holds null.
    const struct
    {
        AlarmEvent event;
        const char *condition;
        const char *kind;
        std::optional<double> value; // as the subscriber reads it
        std::optional<double> limit;
    } cases[] = {
        {{At, QStringLiteral("Panel"), AlarmCondition::PanelLost, AlarmEventKind::Active, {}, {}},
         "Panel lost",
         "active",
         {},
         {}},
        {{At.addSecs(1),
          QStringLiteral("V02"),
          AlarmCondition::NoReading,
          AlarmEventKind::Acknowledged,
          {},
          {}},
         "No reading",
         "acknowledged",
         {},
         {}},
        {{At.addSecs(2), QStringLiteral("V03"), AlarmCondition::LowLow, AlarmEventKind::Cleared,
          -40.25, -40.5},
         "LowLow",
         "cleared",
         -40.25,
         -40.5},
        {{At.addSecs(3), QStringLiteral("V04"), AlarmCondition::HighHigh, AlarmEventKind::Silenced,
          NaN, Inf},
         "HighHigh",
         "silenced",
         {},
         {}},
        {{At.addSecs(4), QStringLiteral("V04"), AlarmCondition::Low, AlarmEventKind::Active, -Inf,
          1e39},
         "Low",
         "active",
         {},
         {}},
        // Never from the program's own sources, but still valid JSON.
        {{At.addSecs(5), QStringLiteral("a \"quoted\\\" source\n"), AlarmCondition::High,
          AlarmEventKind::Active, 3.4e38, 0},
         "High",
         "active",
         3.4e38,
         0},
    };
    // SCOPED_TRACE names the event kind, so a failure shows which row it came from.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        const QJsonObject o = parse(AlarmMessage::event(c.event)).object();
        // Six keys in every row, including those whose value and limit are null.
        EXPECT_EQ(o.size(), 6);
        // QDateTime equality compares instants, so the ISO text must round-trip to the same moment
        // whatever zone it is written in.
        EXPECT_EQ(QDateTime::fromString(o.value(QStringLiteral("time")).toString(), Qt::ISODate),
                  c.event.when);
        EXPECT_EQ(o.value(QStringLiteral("source")).toString(), c.event.source);
        EXPECT_EQ(o.value(QStringLiteral("condition")).toString(), QLatin1String(c.condition));
        EXPECT_EQ(o.value(QStringLiteral("event")).toString(), QLatin1String(c.kind));
        expectNumber(o.value(QStringLiteral("value")), c.value);
        expectNumber(o.value(QStringLiteral("limit")), c.limit);
    }
}

TEST(AlarmMessage, TheRetainedListHoldsTheAlarmsNotYetNormal)
{
    // An empty list still gives a valid JSON array.
    EXPECT_EQ(AlarmMessage::alarms({}), QByteArray("[]"));

    const std::vector<AlarmSummary> alarms = {
        {QStringLiteral("V01"),
         AlarmCondition::High,
         AlarmState::ActiveUnacknowledged,
         At,
         {},
         double(81.2f),
         80},
        {QStringLiteral("Panel"),
         AlarmCondition::PanelLost,
         AlarmState::ActiveAcknowledged,
         At.addSecs(-3600),
         {},
         {},
         {}},
        {QStringLiteral("V02"), AlarmCondition::LowLow, AlarmState::Normal, At, At.addSecs(5), 3,
         1},
        {QStringLiteral("V03"), AlarmCondition::NoReading, AlarmState::ClearedUnacknowledged,
         At.addDays(-1), At.addSecs(-60), NaN, Inf},
    };
    // The exact bytes are printed on failure.
    EXPECT_TRUE(AlarmMessage::alarms({alarms[0]}) ==
                QByteArray(R"([{"source":"V01","condition":"High","state":"active unacknowledged",)"
                           R"("since":"2026-12-13T14:05:10+01:00","value":81.2,"limit":80}])"))
        << AlarmMessage::alarms({alarms[0]}).constData();

    // Four summaries go in; the V02 one in AlarmState::Normal must not come out.
    const QJsonArray list = parse(AlarmMessage::alarms(alarms)).array();
    // The alarm back to normal is left out.
    ASSERT_EQ(list.size(), 3);
    // Holds references into alarms, which outlives this table.
    const struct
    {
        const AlarmSummary &alarm;
        const char *condition;
        const char *state;
        std::optional<double> value;
        std::optional<double> limit;
    } expected[] = {
        {alarms[0], "High", "active unacknowledged", 81.2, 80},
        {alarms[1], "Panel lost", "active acknowledged", {}, {}},
        {alarms[3], "No reading", "cleared unacknowledged", {}, {}},
    };
    // Output order follows input order with the Normal entry dropped, so row k of the array
    // matches row k here.
    for (qsizetype k = 0; k < list.size(); ++k) {
        SCOPED_TRACE(expected[k].state);
        const QJsonObject o = list[k].toObject();
        // Six keys only: the summary's second time (set for V02 and V03) is not written.
        EXPECT_EQ(o.size(), 6);
        EXPECT_EQ(o.value(QStringLiteral("source")).toString(), expected[k].alarm.source);
        EXPECT_EQ(o.value(QStringLiteral("condition")).toString(),
                  QLatin1String(expected[k].condition));
        EXPECT_EQ(o.value(QStringLiteral("state")).toString(), QLatin1String(expected[k].state));
        EXPECT_EQ(QDateTime::fromString(o.value(QStringLiteral("since")).toString(), Qt::ISODate),
                  expected[k].alarm.since);
        expectNumber(o.value(QStringLiteral("value")), expected[k].value);
        expectNumber(o.value(QStringLiteral("limit")), expected[k].limit);
    }
}

} // namespace
