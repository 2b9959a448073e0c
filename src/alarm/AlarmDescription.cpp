#include "alarm/AlarmDescription.h"

#include "core/QuotedRecordWriter.h"

namespace AlarmDescription {

QString number(std::optional<double> value)
{
    // Readings are single precision: their shortest text, not a double's
    // (81.2, not 81.19999694824219).
    return value ? QuotedRecordWriter::formatSingle(float(*value)) : QString();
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
