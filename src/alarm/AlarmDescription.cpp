#include "alarm/AlarmDescription.h"

#include <charconv>
#include <cmath>

namespace AlarmDescription {

QString number(std::optional<double> value)
{
    if (!value)
        return {};
    if (!std::isfinite(*value))
        return QString::number(*value);
    // Readings are single precision: their shortest text, not a double's
    // (81.2, not 81.19999694824219).
    char text[32];
    const float single = float(*value);
    const bool isSingle = double(single) == *value;
    const auto written = isSingle ? std::to_chars(text, text + sizeof text, single)
                                  : std::to_chars(text, text + sizeof text, *value);
    return QString::fromLatin1(text, written.ptr - text);
}

QString state(AlarmState state)
{
    switch (state) {
    case AlarmState::Normal:
        return QStringLiteral("normal");
    case AlarmState::ActiveUnacknowledged:
        return QStringLiteral("active, unacknowledged");
    case AlarmState::ActiveAcknowledged:
        return QStringLiteral("active, acknowledged");
    case AlarmState::ClearedUnacknowledged:
        return QStringLiteral("cleared, unacknowledged");
    }
    return {};
}

QString line(const AlarmSummary &alarm)
{
    const auto time = [](const QDateTime &when) {
        return when.time().toString(QStringLiteral("HH:mm"));
    };
    QString text;
    switch (alarm.condition) {
    case AlarmCondition::PanelLost:
        text = AlarmText::condition(alarm.condition);
        break;
    case AlarmCondition::NoReading:
        text = alarm.source + QLatin1Char(' ') + AlarmText::condition(alarm.condition);
        break;
    case AlarmCondition::HighHigh:
    case AlarmCondition::High:
    case AlarmCondition::Low:
    case AlarmCondition::LowLow: {
        const bool above =
            alarm.condition == AlarmCondition::HighHigh || alarm.condition == AlarmCondition::High;
        text = alarm.source + QLatin1Char(' ') + AlarmText::condition(alarm.condition);
        if (alarm.value && alarm.limit)
            text += QStringLiteral(" %1 %2 %3")
                        .arg(number(alarm.value), above ? QStringLiteral(">") : QStringLiteral("<"),
                             number(alarm.limit));
        break;
    }
    }
    if (alarm.since.isValid())
        text += QStringLiteral(" since ") + time(alarm.since);
    if (alarm.state == AlarmState::ClearedUnacknowledged && alarm.cleared.isValid())
        text += QStringLiteral(", cleared ") + time(alarm.cleared);
    return text;
}

} // namespace AlarmDescription
