/*
 * Turns alarm events and summaries into the operator's wording. Every form is built from what(),
 * which names the source and condition, and comparison(), which adds the reading against its limit
 * only for the four limit conditions. dayList and activePeriods both replay one day's events in
 * order, pairing each Active with the next Cleared of the same source and condition; an Active
 * while that alarm is already open, or a Cleared with none open, is skipped.
 */
#include "alarm/AlarmDescription.h"

#include "core/QuotedRecordWriter.h"

#include <QMap>
#include <algorithm>

namespace AlarmDescription {

QString number(std::optional<double> value)
{
    // Readings are single precision: their shortest text, not a double's
    // (81.2, not 81.19999694824219).
    return value ? QuotedRecordWriter::formatSingle(float(*value)) : QString();
}

namespace {

bool isAbove(AlarmCondition condition)
{
    return condition == AlarmCondition::HighHigh || condition == AlarmCondition::High;
}

bool isLimit(AlarmCondition condition)
{
    return condition != AlarmCondition::NoReading && condition != AlarmCondition::PanelLost;
}

// "V01 High", "V02 No reading", "Panel lost".
QString what(const QString &source, AlarmCondition condition)
{
    if (condition == AlarmCondition::PanelLost)
        return AlarmText::condition(condition);
    return source + QLatin1Char(' ') + AlarmText::condition(condition);
}

// " 81.2 > 80" for a limit alarm with both numbers; empty otherwise.
QString comparison(AlarmCondition condition, std::optional<double> value,
                   std::optional<double> limit)
{
    // NoReading and PanelLost have no limit, and a missing value or limit would leave half a
    // comparison, so each of these gives an empty text.
    if (!isLimit(condition) || !value || !limit)
        return {};
    return QStringLiteral(" %1 %2 %3")
        .arg(number(value), isAbove(condition) ? QStringLiteral(">") : QStringLiteral("<"),
             number(limit));
}

} // namespace

QString eventLine(const AlarmEvent &event)
{
    QString text = event.when.time().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  ") +
                   what(event.source, event.condition) + QLatin1Char(' ') +
                   AlarmText::kind(event.kind);
    // The reading is added only to Active and Cleared lines; Acknowledged and Silenced lines end
    // at the kind.
    if (event.kind == AlarmEventKind::Active || event.kind == AlarmEventKind::Cleared)
        text += comparison(event.condition, event.value, event.limit);
    return text;
}

QStringList dayList(const std::vector<AlarmEvent> &events)
{
    QStringList out;
    QMap<std::pair<QString, int>, qsizetype> open; // the entry of each alarm still active
    for (const AlarmEvent &event : events) {
        // Source and condition together key an alarm, so V01 High and V01 Low are tracked apart;
        // the stored index lets the later Cleared be appended to the entry its Active made.
        const std::pair key{event.source, int(event.condition)};
        if (event.kind == AlarmEventKind::Active && !open.contains(key)) {
            open.insert(key, out.size());
            out << event.when.time().toString(QStringLiteral("HH:mm")) + QLatin1Char(' ') +
                       what(event.source, event.condition) +
                       comparison(event.condition, event.value, event.limit);
        } else if (event.kind == AlarmEventKind::Cleared && open.contains(key)) {
            // take() removes the key, so a later Active of the same alarm opens a new entry.
            out[open.take(key)] +=
                QStringLiteral(", cleared ") + event.when.time().toString(QStringLiteral("HH:mm"));
        }
    }
    // Each index names its own entry, so the map's order does not matter here.
    for (qsizetype entry : open)
        out[entry] += QStringLiteral(", still active");
    return out;
}

QList<std::pair<QDateTime, QDateTime>> activePeriods(const std::vector<AlarmEvent> &events,
                                                     const QDateTime &end)
{
    QList<std::pair<QDateTime, QDateTime>> out;
    QMap<std::pair<QString, int>, QDateTime> open;
    for (const AlarmEvent &event : events) {
        const std::pair key{event.source, int(event.condition)};
        if (event.kind == AlarmEventKind::Active && !open.contains(key))
            open.insert(key, event.when);
        else if (event.kind == AlarmEventKind::Cleared && open.contains(key))
            out.append({open.take(key), event.when});
    }
    // Open periods come after all closed ones, in key order rather than time order; std::max keeps
    // a period from ending before it began when `end` is earlier than its start.
    for (const QDateTime &since : open)
        out.append({since, std::max(since, end)});
    return out;
}

QString line(const AlarmSummary &alarm)
{
    const auto time = [](const QDateTime &when) {
        return when.time().toString(QStringLiteral("HH:mm"));
    };
    QString text =
        what(alarm.source, alarm.condition) + comparison(alarm.condition, alarm.value, alarm.limit);
    if (alarm.since.isValid())
        text += QStringLiteral(" since ") + time(alarm.since);
    // Only a latched alarm that cleared and still waits for acknowledgement shows when it cleared.
    if (alarm.state == AlarmState::ClearedUnacknowledged && alarm.cleared.isValid())
        text += QStringLiteral(", cleared ") + time(alarm.cleared);
    return text;
}

} // namespace AlarmDescription
