/*
 * Builds the broker's JSON payloads by joining text. field() writes each member from a name and an
 * already encoded JSON fragment, and number() narrows an optional reading or limit to single
 * precision first. alarms() writes the summaries that are not Normal as an array, and event()
 * writes one change as an object.
 */
#include "alarm/AlarmMessage.h"

#include "core/ClockFormats.h"
#include "core/JsonText.h"

namespace {

// A reading or a limit as a subscriber gets it: the single-precision number
// the panel gave, or null.
QByteArray number(const std::optional<double> &value)
{
    // A missing value is passed on as nullopt, which becomes null in the payload.
    return JsonText::single(value ? std::optional<float>(static_cast<float>(*value))
                                  : std::nullopt);
}

// The name goes in unescaped, so it must be a plain literal without quotes or backslashes.
QByteArray field(const char *name, const QByteArray &json)
{
    return '"' + QByteArray(name) + "\":" + json;
}

} // namespace

QByteArray AlarmMessage::alarms(const std::vector<AlarmSummary> &alarms)
{
    QByteArray out = "[";
    for (const AlarmSummary &alarm : alarms) {
        if (alarm.state == AlarmState::Normal)
            continue;
        // A size above one means an object already follows the opening bracket, so commas go only
        // between objects. If every alarm is Normal, the result stays "[]".
        if (out.size() > 1)
            out += ',';
        out += '{' + field("source", JsonText::string(alarm.source)) + ',' +
               field("condition", JsonText::string(AlarmText::condition(alarm.condition))) + ',' +
               field("state", JsonText::string(AlarmText::state(alarm.state))) + ',' +
               field("since", JsonText::string(ClockFormats::withOffset(alarm.since))) + ',' +
               field("value", number(alarm.value)) + ',' + field("limit", number(alarm.limit)) +
               '}';
    }
    out += ']';
    return out;
}

QByteArray AlarmMessage::event(const AlarmEvent &event)
{
    return '{' + field("time", JsonText::string(ClockFormats::withOffset(event.when))) + ',' +
           field("source", JsonText::string(event.source)) + ',' +
           field("condition", JsonText::string(AlarmText::condition(event.condition))) + ',' +
           field("event", JsonText::string(AlarmText::kind(event.kind))) + ',' +
           field("value", number(event.value)) + ',' + field("limit", number(event.limit)) + '}';
}
