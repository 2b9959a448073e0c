/*
 * Maps the alarm enums to the fixed names the journal, screen and broker use, and maps those names
 * back, by searching three constant tables one entry at a time in either direction. Conditions and
 * kinds can be parsed back; states can only be written.
 */
#include "alarm/AlarmEvent.h"

#include <array>
#include <utility>

namespace {

// Each name must be unique within its table, because parse returns the first entry that matches.
constexpr std::array<std::pair<AlarmCondition, const char *>, 6> ConditionNames{{
    {AlarmCondition::HighHigh, "HighHigh"},
    {AlarmCondition::High, "High"},
    {AlarmCondition::Low, "Low"},
    {AlarmCondition::LowLow, "LowLow"},
    {AlarmCondition::NoReading, "No reading"},
    {AlarmCondition::PanelLost, "Panel lost"},
}};

constexpr std::array<std::pair<AlarmEventKind, const char *>, 4> KindNames{{
    {AlarmEventKind::Active, "active"},
    {AlarmEventKind::Cleared, "cleared"},
    {AlarmEventKind::Acknowledged, "acknowledged"},
    {AlarmEventKind::Silenced, "silenced"},
}};

constexpr std::array<std::pair<AlarmState, const char *>, 4> StateNames{{
    {AlarmState::Normal, "normal"},
    {AlarmState::ActiveUnacknowledged, "active unacknowledged"},
    {AlarmState::ActiveAcknowledged, "active acknowledged"},
    {AlarmState::ClearedUnacknowledged, "cleared unacknowledged"},
}};

// A value missing from the table gives an empty string.
template <typename Names, typename Value> QString nameOf(const Names &names, Value value)
{
    for (const auto &[v, name] : names) {
        if (v == value)
            return QString::fromLatin1(name);
    }
    return {};
}

// The match is exact and case-sensitive, so "high" or "No Reading" gives nullopt. The result type
// is taken from the table's first column.
template <typename Names>
auto parse(const Names &names, const QString &text)
    -> std::optional<typename Names::value_type::first_type>
{
    for (const auto &[v, name] : names) {
        if (text == QLatin1String(name))
            return v;
    }
    return std::nullopt;
}

} // namespace

namespace AlarmText {

QString condition(AlarmCondition condition)
{
    return nameOf(ConditionNames, condition);
}

QString kind(AlarmEventKind kind)
{
    return nameOf(KindNames, kind);
}

QString state(AlarmState state)
{
    return nameOf(StateNames, state);
}

std::optional<AlarmCondition> parseCondition(const QString &text)
{
    return parse(ConditionNames, text);
}

std::optional<AlarmEventKind> parseKind(const QString &text)
{
    return parse(KindNames, text);
}

} // namespace AlarmText
