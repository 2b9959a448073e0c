/*
 * Tracks each alarm as one slot: the panel-lost slot plus, for each probe, one slot per condition.
 * configure() turns settings into each slot's trip and reset thresholds, delay and latch without
 * touching its state. evaluate() runs on a panel reply and drives the probe slots through step(),
 * while panelSilent() and portFailed() drive the panel slot when a cycle gets no reply. step()
 * holds a condition pending until its delay passes; activate() and clear() then change the state
 * and append the events the caller receives. restore() replays the day's journal through the same
 * methods with no events, so state can be rebuilt after a restart.
 */
#include "alarm/AlarmEngine.h"

#include "core/InvariantNumber.h"
#include "core/QuotedRecordWriter.h"

#include <cmath>
#include <limits>

namespace {

bool isActive(AlarmState state)
{
    return state == AlarmState::ActiveUnacknowledged || state == AlarmState::ActiveAcknowledged;
}

bool isUnacknowledged(AlarmState state)
{
    return state == AlarmState::ActiveUnacknowledged || state == AlarmState::ClearedUnacknowledged;
}

// A reading as the panel gave it: the number its text reads as, not the
// single-precision value's long tail (23.1, not 23.100000381).
std::optional<double> readingValue(float value)
{
    // Round trip through text: 23.1f formats as "23.1", which reads back as the double 23.1, so
    // events and summaries carry the number the panel sent.
    return InvariantNumber::read(QStringView(QuotedRecordWriter::formatSingle(value)));
}

// Counts on without ever wrapping round.
void countOn(int &cycles)
{
    // Saturation keeps a very long silence counting as lost, since these counts are compared with
    // >= against the lost setting.
    if (cycles < std::numeric_limits<int>::max())
        ++cycles;
}

} // namespace

AlarmEngine::AlarmEngine(const AlarmSettings &settings)
{
    configure(settings);
}

int AlarmEngine::slotOf(int probe, AlarmCondition condition)
{
    // Example: probe 1 with condition value c gives 1 + ProbeConditions + c; sourceOf and
    // conditionOf invert this with (slot - 1) / ProbeConditions and (slot - 1) % ProbeConditions.
    return 1 + probe * ProbeConditions + int(condition);
}

std::optional<int> AlarmEngine::slotOf(const QString &source, AlarmCondition condition) const
{
    // PanelLost belongs only to the panel source, and a source that is neither the panel nor a
    // probe yields no slot, so acknowledge() and restore() ignore it.
    if (condition == AlarmCondition::PanelLost) {
        if (source == AlarmSource::panel())
            return PanelSlot;
        return std::nullopt;
    }
    if (const std::optional<int> probe = AlarmSource::probeIndex(source))
        return slotOf(*probe, condition);
    return std::nullopt;
}

QString AlarmEngine::sourceOf(int slot)
{
    return slot == PanelSlot ? AlarmSource::panel()
                             : AlarmSource::probe((slot - 1) / ProbeConditions);
}

AlarmCondition AlarmEngine::conditionOf(int slot)
{
    return slot == PanelSlot ? AlarmCondition::PanelLost
                             : AlarmCondition((slot - 1) % ProbeConditions);
}

void AlarmEngine::configure(const AlarmSettings &settings)
{
    m_settings = settings;
    const auto delayMs = [](double seconds) { return qint64(std::llround(seconds * 1000)); };
    for (int slot = 0; slot < SlotCount; ++slot) {
        Slot &s = m_slots[size_t(slot)];
        // Every slot starts unconfigured on each call; a slot whose settings are gone keeps its
        // old delay and latch, but step() skips it.
        s.configured = false;
        if (slot == PanelSlot) {
            if (const std::optional<AlarmSettings::Panel> &panel = settings.panel) {
                s.configured = panel->lost > 0;
                s.delayMs = delayMs(panel->delay);
                s.latch = panel->latch;
            }
            continue;
        }
        const std::optional<AlarmSettings::Probe> &probe =
            settings.probes[size_t((slot - 1) / ProbeConditions)];
        if (!probe)
            continue;
        s.delayMs = delayMs(probe->delay);
        s.latch = probe->latch;
        std::optional<double> limit;
        switch (conditionOf(slot)) {
        case AlarmCondition::HighHigh:
            limit = probe->highHigh;
            break;
        case AlarmCondition::High:
            limit = probe->high;
            break;
        case AlarmCondition::Low:
            limit = probe->low;
            break;
        case AlarmCondition::LowLow:
            limit = probe->lowLow;
            break;
        case AlarmCondition::NoReading:
            // NoReading has no limit: it is on when lost is positive, and its thresholds are left
            // as they were.
            s.configured = probe->lost > 0;
            continue;
        case AlarmCondition::PanelLost:
            continue;
        }
        if (!limit)
            continue;
        s.configured = true;
        s.upward = conditionOf(slot) == AlarmCondition::HighHigh ||
                   conditionOf(slot) == AlarmCondition::High;
        s.limit = *limit;
        // The readings come in single precision: the limits are compared in
        // it too, so that 23.1 read from the panel is not above high=23.1.
        s.trip = float(*limit);
        // The reset point sits the deadband inside the limit: high 80 with deadband 2 trips above
        // 80 and clears at 78 or below; low 10 with deadband 1 trips below 10 and clears at 11 or
        // above.
        s.reset = float(s.upward ? *limit - probe->deadband : *limit + probe->deadband);
    }
}

void AlarmEngine::resetState(int slot)
{
    Slot &s = m_slots[size_t(slot)];
    // Runtime fields go back to a default Slot's values while the configuration just written by
    // configure() is carried over.
    Slot fresh;
    fresh.configured = s.configured;
    fresh.upward = s.upward;
    fresh.trip = s.trip;
    fresh.reset = s.reset;
    fresh.limit = s.limit;
    fresh.delayMs = s.delayMs;
    fresh.latch = s.latch;
    s = fresh;
}

AlarmEngine::Events AlarmEngine::setSettings(const AlarmSettings &settings, const QDateTime &now)
{
    // The configured flags are taken before configure() overwrites them, so only slots that go
    // from configured to unconfigured are ended.
    std::array<bool, SlotCount> was{};
    for (int slot = 0; slot < SlotCount; ++slot)
        was[size_t(slot)] = m_slots[size_t(slot)].configured;
    configure(settings);
    Events events;
    for (int slot = 0; slot < SlotCount; ++slot) {
        const Slot &s = m_slots[size_t(slot)];
        if (!was[size_t(slot)] || s.configured)
            continue;
        // Such an alarm is reported cleared without a reading and its state is wiped, so no
        // latched or unacknowledged remnant stays for a setting that no longer exists.
        if (isActive(s.state))
            events.push_back(event(slot, AlarmEventKind::Cleared, now, nullptr));
        resetState(slot);
    }
    for (size_t i = 0; i < m_missed.size(); ++i) {
        if (!settings.probes[i])
            m_missed[i] = 0;
    }
    return events;
}

void AlarmEngine::restore(const std::vector<AlarmEvent> &journalOfTheDay)
{
    // Starts from a blank state and replays the journal in order; the null events pointers mean
    // nothing is emitted again.
    for (int slot = 0; slot < SlotCount; ++slot)
        resetState(slot);
    m_missed.fill(0);
    m_silentCycles = 0;
    m_portFailed = false;
    for (const AlarmEvent &e : journalOfTheDay) {
        const std::optional<int> found = slotOf(e.source, e.condition);
        // Entries for alarms the current settings do not configure are skipped.
        if (!found || !m_slots[size_t(*found)].configured)
            continue;
        const int slot = *found;
        Slot &s = m_slots[size_t(slot)];
        // A journaled value is narrowed back to the float the engine works in; no value gives a
        // null reading.
        const float reading = e.value ? float(*e.value) : 0.0f;
        const float *value = e.value ? &reading : nullptr;
        const qint64 ms = e.when.toMSecsSinceEpoch();
        switch (e.kind) {
        case AlarmEventKind::Active:
            if (!isActive(s.state))
                activate(slot, s.clearedBefore && s.delayMs > 0 && ms - s.clearedAtMs <= s.delayMs,
                         e.when, value, nullptr);
            break;
        case AlarmEventKind::Cleared:
            if (isActive(s.state))
                clear(slot, ms, e.when, value, nullptr);
            break;
        case AlarmEventKind::Acknowledged:
            acknowledgeSlot(slot, e.when, nullptr);
            break;
        case AlarmEventKind::Silenced:
            if (isUnacknowledged(s.state))
                s.silenced = true;
            break;
        }
    }
}

AlarmEvent AlarmEngine::event(int slot, AlarmEventKind kind, const QDateTime &now,
                              const float *reading) const
{
    AlarmEvent e;
    e.when = now;
    e.source = sourceOf(slot);
    e.condition = conditionOf(slot);
    e.kind = kind;
    if (reading)
        e.value = readingValue(*reading);
    if (isLimit(slot))
        e.limit = m_slots[size_t(slot)].limit;
    return e;
}

void AlarmEngine::activate(int slot, bool sameAlarm, const QDateTime &now, const float *reading,
                           Events *events)
{
    Slot &s = m_slots[size_t(slot)];
    // A fresh alarm starts unacknowledged and unsilenced; a re-trip within the window keeps both,
    // so an acknowledged alarm returns as ActiveAcknowledged.
    if (!sameAlarm) {
        s.since = now;
        s.acknowledged = false;
        s.silenced = false;
    }
    s.state = s.acknowledged ? AlarmState::ActiveAcknowledged : AlarmState::ActiveUnacknowledged;
    s.pending = false;
    s.cleared = QDateTime();
    s.hasValue = reading != nullptr;
    if (reading)
        s.value = *reading;
    // Each activation gets the next number, which newest() uses to find the latest alarm.
    s.activation = ++m_activations;
    if (events)
        events->push_back(event(slot, AlarmEventKind::Active, now, reading));
}

void AlarmEngine::clear(int slot, qint64 ms, const QDateTime &now, const float *reading,
                        Events *events)
{
    Slot &s = m_slots[size_t(slot)];
    // A latched alarm not yet acknowledged stays listed as ClearedUnacknowledged; otherwise it
    // returns to Normal.
    s.state = !s.acknowledged && s.latch ? AlarmState::ClearedUnacknowledged : AlarmState::Normal;
    s.pending = false;
    s.clearedBefore = true;
    // The clear time opens the window in which a new trip resumes this alarm instead of starting
    // another.
    s.clearedAtMs = ms;
    s.cleared = now;
    if (reading) {
        s.value = *reading;
        s.hasValue = true;
    }
    if (events)
        events->push_back(event(slot, AlarmEventKind::Cleared, now, reading));
}

void AlarmEngine::step(int slot, bool holds, bool clears, qint64 ms, const QDateTime &now,
                       const float *reading, Events &events)
{
    Slot &s = m_slots[size_t(slot)];
    if (!s.configured)
        return;
    // While active only `clears` matters, so between the trip and reset thresholds the alarm stays
    // on.
    if (isActive(s.state)) {
        if (clears)
            clear(slot, ms, now, reading, &events);
        else if (reading)
            s.value = *reading;
        return;
    }
    // A latched, cleared alarm follows the live reading; a Normal one does not store it.
    if (reading && s.state != AlarmState::Normal)
        s.value = *reading;
    if (!holds) {
        // A call that does not hold drops the wait, so the delay needs the condition to hold on
        // every call until it passes.
        s.pending = false;
        return;
    }
    // A clock set back starts the wait again rather than stretching it.
    if (!s.pending || ms < s.pendingSinceMs) {
        s.pending = true;
        s.pendingSinceMs = ms;
        // Example: cleared at 10000 ms with delay 5000, holding again at 12000 gives 2000, within
        // 5000, so it reactivates at once as the same alarm.
        if (s.clearedBefore && s.delayMs > 0 && ms - s.clearedAtMs >= 0 &&
            ms - s.clearedAtMs <= s.delayMs) {
            activate(slot, true, now, reading, &events);
            return;
        }
    }
    // Example: delay 5000 and first hold at 1000: at 4000 it is still pending, at 6000 it
    // activates; a delay of 0 activates on the first hold.
    if (ms - s.pendingSinceMs >= s.delayMs)
        activate(slot, false, now, reading, &events);
}

AlarmEngine::Events AlarmEngine::evaluate(const QDateTime &now, const std::array<float, 4> &values,
                                          const std::array<bool, 4> &given)
{
    Events events;
    const qint64 ms = now.toMSecsSinceEpoch();
    // A reply: the panel is there.
    m_silentCycles = 0;
    m_portFailed = false;
    // With holds false and clears true, an active PanelLost clears and a pending one is dropped;
    // this is the only call that clears the panel alarm.
    step(PanelSlot, false, true, ms, now, nullptr, events);

    for (int probe = 0; probe < AlarmSource::ProbeCount; ++probe) {
        const std::optional<AlarmSettings::Probe> &settings = m_settings.probes[size_t(probe)];
        if (!settings)
            continue;
        const float value = values[size_t(probe)];
        // A probe counts as read only when its value was given and is finite; otherwise its limit
        // slots are not stepped and keep their state.
        const bool finite = given[size_t(probe)] && std::isfinite(value);
        int &missed = m_missed[size_t(probe)];
        if (finite) {
            missed = 0;
            for (int c = 0; c < 4; ++c) {
                const int slot = slotOf(probe, AlarmCondition(c));
                const Slot &s = m_slots[size_t(slot)];
                const bool holds = s.upward ? value > s.trip : value < s.trip;
                const bool clears = s.upward ? value <= s.reset : value >= s.reset;
                step(slot, holds, clears, ms, now, &value, events);
            }
        } else {
            countOn(missed);
        }
        // Example: with lost 3, the third call in a row without a finite value holds NoReading;
        // any finite value clears it.
        const bool lost = settings->lost > 0 && missed >= settings->lost;
        step(slotOf(probe, AlarmCondition::NoReading), lost, finite, ms, now,
             finite ? &value : nullptr, events);
    }
    return events;
}

AlarmEngine::Events AlarmEngine::panelCycle(const QDateTime &now)
{
    Events events;
    countOn(m_silentCycles);
    // A failed port counts as lost at once; otherwise lost needs that many silent cycles in a row,
    // which the next reply resets.
    const bool lost = m_settings.panel && m_settings.panel->lost > 0 &&
                      (m_portFailed || m_silentCycles >= m_settings.panel->lost);
    step(PanelSlot, lost, false, now.toMSecsSinceEpoch(), now, nullptr, events);
    return events;
}

AlarmEngine::Events AlarmEngine::panelSilent(const QDateTime &now)
{
    return panelCycle(now);
}

AlarmEngine::Events AlarmEngine::portFailed(const QDateTime &now)
{
    // The flag stays set until a reply reaches evaluate(), so every later silent cycle also
    // reports the panel lost.
    m_portFailed = true;
    return panelCycle(now);
}

void AlarmEngine::acknowledgeSlot(int slot, const QDateTime &now, Events *events)
{
    Slot &s = m_slots[size_t(slot)];
    // Only the two unacknowledged states change; any other state gives no event.
    if (s.state == AlarmState::ActiveUnacknowledged)
        s.state = AlarmState::ActiveAcknowledged;
    else if (s.state == AlarmState::ClearedUnacknowledged)
        s.state = AlarmState::Normal;
    else
        return;
    // The flag outlives the clear, so a re-trip inside the window comes back acknowledged.
    s.acknowledged = true;
    if (events)
        events->push_back(event(slot, AlarmEventKind::Acknowledged, now, nullptr));
}

AlarmEngine::Events AlarmEngine::acknowledge(const QString &source, AlarmCondition condition,
                                             const QDateTime &now)
{
    Events events;
    if (const std::optional<int> slot = slotOf(source, condition))
        acknowledgeSlot(*slot, now, &events);
    return events;
}

AlarmEngine::Events AlarmEngine::acknowledgeAll(const QDateTime &now)
{
    Events events;
    for (int slot = 0; slot < SlotCount; ++slot)
        acknowledgeSlot(slot, now, &events);
    return events;
}

AlarmEngine::Events AlarmEngine::silence(const QDateTime &now)
{
    Events events;
    for (int slot = 0; slot < SlotCount; ++slot) {
        Slot &s = m_slots[size_t(slot)];
        // One event per newly silenced alarm; already silenced or acknowledged ones are left
        // alone.
        if (!isUnacknowledged(s.state) || s.silenced)
            continue;
        s.silenced = true;
        events.push_back(event(slot, AlarmEventKind::Silenced, now, nullptr));
    }
    return events;
}

bool AlarmEngine::soundOn() const
{
    for (const Slot &s : m_slots) {
        if (isUnacknowledged(s.state) && !s.silenced)
            return true;
    }
    return false;
}

AlarmSummary AlarmEngine::summary(int slot) const
{
    const Slot &s = m_slots[size_t(slot)];
    AlarmSummary a;
    a.source = sourceOf(slot);
    a.condition = conditionOf(slot);
    a.state = s.state;
    a.since = s.since;
    if (!isActive(s.state))
        a.cleared = s.cleared;
    if (s.hasValue)
        a.value = readingValue(s.value);
    if (isLimit(slot))
        a.limit = s.limit;
    return a;
}

std::vector<AlarmSummary> AlarmEngine::alarms() const
{
    std::vector<AlarmSummary> list;
    for (int slot = 0; slot < SlotCount; ++slot) {
        if (m_slots[size_t(slot)].state != AlarmState::Normal)
            list.push_back(summary(slot));
    }
    return list;
}

std::optional<AlarmSummary> AlarmEngine::newest() const
{
    std::optional<int> newest;
    for (int slot = 0; slot < SlotCount; ++slot) {
        const Slot &s = m_slots[size_t(slot)];
        // The highest activation number marks the most recently activated alarm among those not
        // Normal, a latched cleared one included.
        if (s.state != AlarmState::Normal &&
            (!newest || s.activation > m_slots[size_t(*newest)].activation))
            newest = slot;
    }
    if (!newest)
        return std::nullopt;
    return summary(*newest);
}
