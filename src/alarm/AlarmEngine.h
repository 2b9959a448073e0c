#pragma once

#include "alarm/AlarmEvent.h"
#include "alarm/AlarmSettings.h"
#include "alarm/AlarmSummary.h"

#include <QDateTime>
#include <QString>
#include <array>
#include <optional>
#include <vector>

// The alarms of the four probes and of the panel, cycle by cycle. Pure logic:
// it is told each cycle's reading (or that none came) and the operator's
// actions, and tells back the events they caused; it reads no file, starts
// no timer and asks no clock: every time comes with the call.
//
// Each alarm is in one of the states the operator meets:
//
//   Normal --------- condition held `delay` s ---------> ActiveUnacknowledged
//   ActiveUnacknowledged --- acknowledged ------------> ActiveAcknowledged
//   ActiveUnacknowledged --- cleared, latch=false ----> Normal
//   ActiveUnacknowledged --- cleared, latch=true -----> ClearedUnacknowledged
//   ActiveAcknowledged ----- cleared -----------------> Normal
//   ClearedUnacknowledged -- acknowledged ------------> Normal
//   ClearedUnacknowledged -- condition held `delay` s -> ActiveUnacknowledged
//
// So an alarm without latch goes back to Normal when it clears, acknowledged
// or not; only a latched one waits for the operator after it clears.
//
// The conditions, per probe: High when value > high, HighHigh when value >
// highhigh, Low when value < low, LowLow when value < lowlow (High and
// HighHigh are two alarms, both active past highhigh). An active High
// clears once value <= high - deadband (HighHigh likewise); an active Low
// once value >= low + deadband. Values are compared as the panel gives them,
// in single precision, so a reading of exactly the limit is not past it.
// A NaN or infinite value, or none, neither raises nor clears a limit alarm,
// and does not break an on-delay: no data is no news.
//
// On-delay: a condition must hold at every reading for `delay` seconds,
// measured with the readings' times, before its alarm is active; a reading
// inside the limit starts the wait again. With delay 0 the first reading
// past the limit raises it.
//
// An alarm whose condition comes back within `delay` seconds of its
// clearing is the same alarm going on, not a new one: it is active again at
// once (it has served its on-delay), keeps its first `since`, and keeps its
// acknowledgement and its silence (an acknowledged one comes back as
// ActiveAcknowledged and does not sound). It gives one Active event, as any
// activation does; the journal tells it from a new alarm by the same rule
// (see restore()).
//
// No reading: a probe with `lost` > 0 that gave no value (or a NaN or
// infinite one) for `lost` replies in a row; it clears at the probe's next
// value. Panel lost: `lost` cycles in a row without any reply, or at once
// on a failed port; it clears at the next reply. Cycles without a reply
// are the panel's alarm alone: they neither count towards a probe's No
// reading nor touch its limit alarms. `delay` and `latch` apply to these
// alarms as to the limit alarms.
//
// Silencing stops the sound only and acknowledges nothing: the sound is on
// while any alarm is unacknowledged (ActiveUnacknowledged or
// ClearedUnacknowledged) and not silenced, and a new alarm after a silence
// sounds again.
//
// Events come in a fixed order within one call: the panel first, then the
// probes V01..V04, each HighHigh, High, Low, LowLow, No reading.
class AlarmEngine
{
public:
    using Events = std::vector<AlarmEvent>;

    explicit AlarmEngine(const AlarmSettings &settings = {});

    const AlarmSettings &settings() const { return m_settings; }
    // New settings while running: the alarms of conditions still set keep
    // their state (under the new limits from the next reading on); the
    // others are dropped, with a Cleared event for each that was active.
    Events setSettings(const AlarmSettings &settings, const QDateTime &now);

    // Takes up, at a start, the alarms a day's journal leaves active or
    // unacknowledged, replaying its events (in the order written) through the
    // same states; events of conditions not set now are passed over. Every
    // alarm starts from Normal first. Nothing is given back: the journal
    // already holds these events.
    void restore(const std::vector<AlarmEvent> &journalOfTheDay);

    // One reply of the panel: values[i] is probe i's value when given[i].
    // Usually gives nothing, and then costs no allocation.
    Events evaluate(const QDateTime &now, const std::array<float, 4> &values,
                    const std::array<bool, 4> &given);
    // A cycle that brought no reply at all.
    Events panelSilent(const QDateTime &now);
    // A cycle in which the port failed (could not be opened, or went away).
    Events portFailed(const QDateTime &now);

    // The operator's actions. Acknowledging an alarm that waits for it gives
    // one Acknowledged event; any other alarm, nothing.
    Events acknowledge(const QString &source, AlarmCondition condition, const QDateTime &now);
    Events acknowledgeAll(const QDateTime &now);
    // One Silenced event per alarm that was sounding.
    Events silence(const QDateTime &now);

    // Whether the alarm sound should be on.
    bool soundOn() const;
    // Every alarm that is not Normal, in the order of the events.
    std::vector<AlarmSummary> alarms() const;
    // The alarm that became active last of those that are not Normal.
    std::optional<AlarmSummary> newest() const;

private:
    static constexpr int ProbeConditions = 5; // HighHigh, High, Low, LowLow, NoReading
    static constexpr int PanelSlot = 0;       // then each probe's five
    static constexpr int SlotCount = 1 + AlarmSource::ProbeCount * ProbeConditions;

    // One alarm: where it stands, and what it was set to watch.
    struct Slot
    {
        // Settings
        bool configured = false;
        bool upward = true; // past the limit is above it (High, HighHigh)
        float trip = 0;     // past this it is raised
        float reset = 0;    // back to this it clears
        double limit = 0;   // as the file holds it, for the events
        qint64 delayMs = 0;
        bool latch = false;

        // State
        AlarmState state = AlarmState::Normal;
        bool acknowledged = false; // this alarm, or the one it goes on from
        bool silenced = false;
        bool pending = false; // the condition holds, its on-delay runs
        qint64 pendingSinceMs = 0;
        bool clearedBefore = false; // clearedAtMs tells when
        qint64 clearedAtMs = 0;
        QDateTime since;
        QDateTime cleared;
        bool hasValue = false;
        float value = 0; // the latest reading that bore on it
        quint64 activation = 0;
    };

    void configure(const AlarmSettings &settings);
    static int slotOf(int probe, AlarmCondition condition);
    static QString sourceOf(int slot);
    static AlarmCondition conditionOf(int slot);
    static bool isLimit(int slot) { return slot != PanelSlot && (slot - 1) % ProbeConditions < 4; }
    std::optional<int> slotOf(const QString &source, AlarmCondition condition) const;

    // One cycle's news for one alarm: whether its condition holds, and
    // whether an active alarm is cleared.
    // `reading` is the value that bore on it, when there was one.
    void step(int slot, bool holds, bool clears, qint64 ms, const QDateTime &now,
              const float *reading, Events &events);
    // The state changes, told to `events` when given (a restore tells none).
    void activate(int slot, bool sameAlarm, const QDateTime &now, const float *reading,
                  Events *events);
    void clear(int slot, qint64 ms, const QDateTime &now, const float *reading, Events *events);
    void acknowledgeSlot(int slot, const QDateTime &now, Events *events);
    void resetState(int slot);
    Events panelCycle(const QDateTime &now);
    AlarmEvent event(int slot, AlarmEventKind kind, const QDateTime &now,
                     const float *reading) const;
    AlarmSummary summary(int slot) const;

    AlarmSettings m_settings;
    std::array<Slot, SlotCount> m_slots;
    std::array<int, AlarmSource::ProbeCount> m_missed{}; // replies in a row without a value
    int m_silentCycles = 0;
    bool m_portFailed = false;
    quint64 m_activations = 0;
};
