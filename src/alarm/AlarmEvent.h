#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// What an alarm watches. The probe conditions compare a probe's value with its
// limits; NoReading is a probe that gave no value for some cycles in a row;
// PanelLost is a panel that gave no reply at all, or a port that failed.
enum class AlarmCondition
{
    HighHigh,
    High,
    Low,
    LowLow,
    NoReading,
    PanelLost
};

// The changes an alarm goes through, one journal line each.
enum class AlarmEventKind
{
    Active,
    Cleared,
    Acknowledged,
    Silenced
};

// Where an alarm stands, as the operator meets it.
enum class AlarmState
{
    Normal,
    ActiveUnacknowledged,
    ActiveAcknowledged,
    ClearedUnacknowledged
};

// One change of one alarm: what the journal keeps, the screen shows and the
// broker is told.
struct AlarmEvent
{
    QDateTime when;
    QString source; // "V01".."V04", or "Panel" for the panel's own alarm
    AlarmCondition condition = AlarmCondition::High;
    AlarmEventKind kind = AlarmEventKind::Active;
    std::optional<double> value; // the reading that changed it, when there was one
    std::optional<double> limit; // the limit it crossed, for the limit conditions

    bool operator==(const AlarmEvent &) const = default;
};

namespace AlarmText {

// The names the journal, the screen and the broker use: "HighHigh", "High",
// "Low", "LowLow", "No reading", "Panel lost"; "active", "cleared",
// "acknowledged", "silenced"; "active unacknowledged", "active acknowledged",
// "cleared unacknowledged", "normal".
QString condition(AlarmCondition condition);
QString kind(AlarmEventKind kind);
QString state(AlarmState state);
std::optional<AlarmCondition> parseCondition(const QString &text);
std::optional<AlarmEventKind> parseKind(const QString &text);

} // namespace AlarmText
