/*
 * Drives AlarmEngine through scripted cycles and checks the events each call gives, the alarms
 * left open and whether the sound is on. A Case lists Steps; run() turns each Step into one engine
 * call carrying V01's reading, and text() renders events and summaries as one comparable string.
 * runCases() also replays the collected events into a fresh engine through restore(), checking
 * that the journal alone rebuilds the same state. Times are whole seconds after Start, and every
 * event must carry the time of the call that gave it.
 */
#include "alarm/AlarmEngine.h"
#include "support/QtPrinters.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Every step time is whole seconds after this fixed moment, so summaries can print since and
// cleared as plain offsets.
const QDateTime Start(QDate(2026, 12, 14), QTime(8, 0));
// NaN and the infinities are replies without a usable value; the cases expect them to count like a
// missing value.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

QDateTime at(int seconds)
{
    return Start.addSecs(seconds);
}

// V01 watched with high=80 and low=5, and whatever a case adds.
class Settings
{
public:
    // Only probe 0 (V01) is filled here; probe() dereferences that optional, so every setter
    // depends on this constructor having run first.
    Settings()
    {
        m_s.probes[0] = AlarmSettings::Probe{};
        probe().high = 80;
        probe().low = 5;
    }
    // Each setter assigns through the comma operator and returns *this, so a case can chain
    // Settings().highHigh(90).latch().
    Settings &high(std::optional<double> v) { return probe().high = v, *this; }
    Settings &low(std::optional<double> v) { return probe().low = v, *this; }
    Settings &highHigh(double v) { return probe().highHigh = v, *this; }
    Settings &lowLow(double v) { return probe().lowLow = v, *this; }
    Settings &deadband(double v) { return probe().deadband = v, *this; }
    Settings &delay(double v) { return probe().delay = v, *this; }
    Settings &lost(int v) { return probe().lost = v, *this; }
    Settings &latch() { return probe().latch = true, *this; }
    // Replaces the whole panel setting; the arguments follow Panel's member order: lost cycles,
    // on-delay, latch.
    Settings &panel(int lost, double delay = 0, bool latch = false)
    {
        m_s.panel = AlarmSettings::Panel{lost, delay, latch};
        return *this;
    }
    // Lets a Settings chain stand wherever AlarmSettings is expected, as in Case and the
    // AlarmEngine constructor.
    operator AlarmSettings() const { return m_s; }

private:
    AlarmSettings::Probe &probe() { return *m_s.probes[0]; }
    AlarmSettings m_s;
};

// Each act maps to exactly one engine call in run().
enum class Act
{
    Read,
    Silent,
    PortFailed,
    Acknowledge,
    AcknowledgeAll,
    Silence
};

// One call on the engine, at a time in seconds from the start, and the
// events it must give ("V01 High active 85; ...").
struct Step
{
    int at;
    Act act;
    // With Act::Read, nullopt is a reply in which V01 has no value, which is how gap() differs
    // from read().
    std::optional<float> v01; // Read: V01's value; none: not given
    // Expected events as text() renders them, joined by "; " in the order the engine gives them;
    // empty means none.
    const char *events;
    // Read only for Act::Acknowledge; the other helpers leave it empty.
    const char *target = ""; // Acknowledge: "V01 High"
};

Step read(int t, float v01, const char *events = "")
{
    return {t, Act::Read, v01, events};
}
// A reply in which V01 has no value, unlike silent(), which is a cycle with no reply at all.
Step gap(int t, const char *events = "")
{
    return {t, Act::Read, std::nullopt, events};
}
Step silent(int t, const char *events = "")
{
    return {t, Act::Silent, std::nullopt, events};
}
Step portFailed(int t, const char *events = "")
{
    return {t, Act::PortFailed, std::nullopt, events};
}
Step ack(int t, const char *target, const char *events = "")
{
    return {t, Act::Acknowledge, std::nullopt, events, target};
}
Step ackAll(int t, const char *events = "")
{
    return {t, Act::AcknowledgeAll, std::nullopt, events};
}
Step silence(int t, const char *events = "")
{
    return {t, Act::Silence, std::nullopt, events};
}

// Renders source, condition, kind and, when present, the value; QString::number keeps six
// significant digits, so 23.2f prints 23.2. The limit is left out here and checked on its own
// further down.
QString text(const AlarmEvent &e)
{
    QString t = e.source + QLatin1Char(' ') + AlarmText::condition(e.condition) + QLatin1Char(' ') +
                AlarmText::kind(e.kind);
    if (e.value)
        t += QLatin1Char(' ') + QString::number(*e.value);
    return t;
}

// An empty list joins to an empty string, matching a step's default events of "".
QString text(const AlarmEngine::Events &events)
{
    QStringList list;
    for (const AlarmEvent &e : events)
        list << text(e);
    return list.join(QStringLiteral("; "));
}

// Falls through to an empty name only for a value outside the four states.
QString stateName(AlarmState state)
{
    switch (state) {
    case AlarmState::Normal:
        return QStringLiteral("Normal");
    case AlarmState::ActiveUnacknowledged:
        return QStringLiteral("ActiveUnacknowledged");
    case AlarmState::ActiveAcknowledged:
        return QStringLiteral("ActiveAcknowledged");
    case AlarmState::ClearedUnacknowledged:
        return QStringLiteral("ClearedUnacknowledged");
    }
    return {};
}

// "V01 High ActiveUnacknowledged since 10", with " cleared 20" once cleared.
QString text(const AlarmSummary &a)
{
    // since and cleared print as seconds after Start; cleared is added only when the summary holds
    // a valid time for it.
    QString t = a.source + QLatin1Char(' ') + AlarmText::condition(a.condition) + QLatin1Char(' ') +
                stateName(a.state) + QStringLiteral(" since %1").arg(Start.secsTo(a.since));
    if (a.cleared.isValid())
        t += QStringLiteral(" cleared %1").arg(Start.secsTo(a.cleared));
    return t;
}

QString text(const std::vector<AlarmSummary> &alarms)
{
    QStringList list;
    for (const AlarmSummary &a : alarms)
        list << text(a);
    return list.join(QStringLiteral("; "));
}

// Performs one step at its time. A read gives only V01 a value; the other three probes are always
// marked as having none.
AlarmEngine::Events run(AlarmEngine &engine, const Step &step)
{
    const QDateTime now = at(step.at);
    switch (step.act) {
    case Act::Read:
        return engine.evaluate(now, {step.v01.value_or(0), 0, 0, 0},
                               {step.v01.has_value(), false, false, false});
    case Act::Silent:
        return engine.panelSilent(now);
    case Act::PortFailed:
        return engine.portFailed(now);
    case Act::Acknowledge: {
        const QString target = QString::fromUtf8(step.target);
        // Split at the first space: "Panel Panel lost" is source Panel with condition text "Panel
        // lost". value() requires a known condition name; an unknown one throws and fails the
        // test.
        const qsizetype space = target.indexOf(QLatin1Char(' '));
        return engine.acknowledge(target.left(space),
                                  AlarmText::parseCondition(target.mid(space + 1)).value(), now);
    }
    case Act::AcknowledgeAll:
        return engine.acknowledgeAll(now);
    case Act::Silence:
        return engine.silence(now);
    }
    // Reached only for an Act value outside the enum; gives no events.
    return {};
}

struct Case
{
    const char *name;
    AlarmSettings settings;
    std::vector<Step> steps;
    // Compared with text(engine.alarms()) after the last step, and again after the restore.
    const char *alarms; // every alarm not Normal at the end
    bool sound;         // whether the sound is on at the end
};

// Runs each case step by step; then a second engine restored from the
// events the first one gave must stand where the first one stands.
void runCases(const std::vector<Case> &cases)
{
    // Each case gets a fresh engine, so no state passes from one case to the next.
    for (const Case &c : cases) {
        AlarmEngine engine(c.settings);
        std::vector<AlarmEvent> journal;
        for (const Step &step : c.steps) {
            const AlarmEngine::Events events = run(engine, step);
            EXPECT_EQ(text(events), QString::fromUtf8(step.events))
                << c.name << ", at " << step.at << " s";
            // Every event must carry the time of the call that gave it, not an earlier reading's
            // time.
            for (const AlarmEvent &e : events)
                EXPECT_EQ(e.when, at(step.at)) << c.name;
            // The journal keeps all events in the order given, as the replay below needs.
            journal.insert(journal.end(), events.begin(), events.end());
        }
        EXPECT_EQ(text(engine.alarms()), QString::fromUtf8(c.alarms)) << c.name;
        EXPECT_EQ(engine.soundOn(), c.sound) << c.name;

        // Built from the same settings and fed only the journal; matching alarms and sound shows
        // the events hold all the state the summaries and the sound depend on.
        AlarmEngine restored(c.settings);
        restored.restore(journal);
        EXPECT_EQ(text(restored.alarms()), QString::fromUtf8(c.alarms)) << c.name << ", restored";
        EXPECT_EQ(restored.soundOn(), c.sound) << c.name << ", restored";
    }
}

// Without latch a cleared alarm returns to normal whether or not it was acknowledged; with latch a
// cleared unacknowledged one waits for the operator. Repeated or unknown acknowledgements give no
// events, and events list conditions as HighHigh, High, Low, LowLow. The limit case relies on
// float widening: 23.1f is 23.1000004 as a double and -0.3f is -0.3000000119, both just past their
// limits, yet nothing is raised.
TEST(AlarmEngine, EveryTransitionOfALimitAlarm)
{
    runCases({
        {"raised and cleared, never acknowledged: back to normal without latch",
         Settings(),
         {read(0, 50), read(10, 85, "V01 High active 85"), read(20, 86),
          read(30, 70, "V01 High cleared 70")},
         "",
         false},
        {"active, still unacknowledged",
         Settings(),
         {read(0, 85, "V01 High active 85"), read(10, 90)},
         "V01 High ActiveUnacknowledged since 0",
         true},
        {"acknowledged while active, then cleared",
         Settings(),
         {read(0, 85, "V01 High active 85"), ack(5, "V01 High", "V01 High acknowledged"),
          read(10, 85)},
         "V01 High ActiveAcknowledged since 0",
         false},
        {"acknowledged, then cleared: normal",
         Settings().latch(),
         {read(0, 85, "V01 High active 85"), ack(5, "V01 High", "V01 High acknowledged"),
          read(10, 70, "V01 High cleared 70")},
         "",
         false},
        {"latched: cleared, it waits for the operator",
         Settings().latch(),
         {read(0, 85, "V01 High active 85"), read(10, 70, "V01 High cleared 70"), read(20, 60)},
         "V01 High ClearedUnacknowledged since 0 cleared 10",
         true},
        {"latched, cleared, then acknowledged: normal",
         Settings().latch(),
         {read(0, 85, "V01 High active 85"), read(10, 70, "V01 High cleared 70"),
          ack(20, "V01 High", "V01 High acknowledged")},
         "",
         false},
        {"latched, cleared, raised again: a new alarm",
         Settings().latch(),
         {read(0, 85, "V01 High active 85"), read(10, 70, "V01 High cleared 70"),
          read(20, 81, "V01 High active 81")},
         "V01 High ActiveUnacknowledged since 20",
         true},
        {"an alarm acknowledged once gives one event; a normal one none",
         Settings(),
         {ack(0, "V01 High"), read(5, 85, "V01 High active 85"),
          ack(10, "V01 High", "V01 High acknowledged"), ack(11, "V01 High"), ack(12, "V01 Low")},
         "V01 High ActiveAcknowledged since 5",
         false},
        {"low and lowlow, high and highhigh: each its own alarm",
         Settings().highHigh(90).lowLow(0),
         {read(0, 4, "V01 Low active 4"), read(10, -1, "V01 LowLow active -1"),
          read(20, 50, "V01 Low cleared 50; V01 LowLow cleared 50"),
          read(30, 95, "V01 HighHigh active 95; V01 High active 95"),
          read(40, 85, "V01 HighHigh cleared 85")},
         "V01 High ActiveUnacknowledged since 30",
         true},
        {"a reading of the limit itself is not past it, in single precision too",
         Settings().high(23.1).low(-0.3),
         {read(0, 23.1f), read(10, -0.3f), read(20, 23.2f, "V01 High active 23.2")},
         "V01 High ActiveUnacknowledged since 20",
         true},
        {"an acknowledgement for a source or condition not watched changes nothing",
         Settings().high(std::nullopt),
         {read(0, 4, "V01 Low active 4"), ack(5, "V01 High"), ack(6, "V02 Low"),
          ack(7, "Panel Panel lost")},
         "V01 Low ActiveUnacknowledged since 0",
         true},
    });
}

// With high 80 and deadband 2 the alarm clears only at 78 or below, so 79.5 and 78.5 hold it; with
// low 5 it clears at 7, not 6.9. Readings between a limit and its clearing point raise nothing,
// and 80 itself is not past 80. In the third case -1 clears High, being below 80 - 1.5 = 78.5.
TEST(AlarmEngine, DeadbandHoldsTheAlarmUntilWellInside)
{
    runCases({
        {"high: clears only at high - deadband",
         Settings().deadband(2),
         {read(0, 85, "V01 High active 85"), read(10, 79.5f), read(20, 81), read(30, 78.5f),
          read(40, 78, "V01 High cleared 78")},
         "",
         false},
        {"low: clears only at low + deadband",
         Settings().deadband(2),
         {read(0, 4, "V01 Low active 4"), read(10, 6.9f), read(20, 7, "V01 Low cleared 7")},
         "",
         false},
        {"highhigh and lowlow too",
         Settings().highHigh(90).lowLow(0).deadband(1.5),
         {read(0, 91, "V01 HighHigh active 91; V01 High active 91"), read(10, 88.6f),
          read(20, 88.5f, "V01 HighHigh cleared 88.5"),
          read(30, -1, "V01 High cleared -1; V01 Low active -1; V01 LowLow active -1"),
          read(40, 1.4f), read(50, 1.5f, "V01 LowLow cleared 1.5")},
         "V01 Low ActiveUnacknowledged since 30",
         true},
        {"inside the band nothing is raised either",
         Settings().deadband(2),
         {read(0, 79), read(10, 6), read(20, 80)},
         "",
         false},
    });
}

// Any valued reading inside the limit restarts the wait: in the second case 70 at 20 s resets it,
// 85 at 30 s starts it again, and at 60 s the alarm is raised with since 60. The delay is judged
// by timestamps, so 29 s is short and 30 s enough. Missing values and NaN neither restart nor
// complete the wait; clearing never waits.
TEST(AlarmEngine, OnDelayNeedsTheConditionAtEveryReadingForTheWholeDelay)
{
    runCases({
        {"a spike shorter than the delay raises nothing",
         Settings().delay(30),
         {read(0, 85), read(10, 95), read(20, 70), read(30, 50), read(100, 50)},
         "",
         false},
        {"a reading inside starts the wait again",
         Settings().delay(30),
         {read(0, 85), read(10, 85), read(20, 70), read(30, 85), read(50, 85),
          read(60, 85, "V01 High active 85")},
         "V01 High ActiveUnacknowledged since 60",
         true},
        {"measured with the readings' times, however many there are",
         Settings().delay(30),
         {read(0, 2), read(29, 2), read(30, 2, "V01 Low active 2")},
         "V01 Low ActiveUnacknowledged since 30",
         true},
        {"readings without a value do not break the wait",
         Settings().delay(30),
         {read(0, 85), gap(10), read(20, NaN), read(30, 85, "V01 High active 85")},
         "V01 High ActiveUnacknowledged since 30",
         true},
        {"a delay of 0 raises at the first reading",
         Settings(),
         {read(0, 85, "V01 High active 85")},
         "V01 High ActiveUnacknowledged since 0",
         true},
        {"the clearing does not wait",
         Settings().delay(30),
         {read(0, 85), read(30, 85, "V01 High active 85"), read(31, 50, "V01 High cleared 50")},
         "",
         false},
    });
}

// An alarm back no later than its delay after clearing is the same alarm: cleared at 40 s and back
// at 70 s, it keeps since 30 and its acknowledgement, though an active event is still given. Back
// at 71 s it is new and needs its own on-delay, so it is raised at 101 s. Silencing carries over
// the same way.
TEST(AlarmEngine, AnAlarmBackWithinItsDelayIsTheSameAlarm)
{
    runCases({
        {"back at once, keeping its since and its acknowledgement",
         Settings().delay(30),
         {read(0, 85), read(30, 85, "V01 High active 85"),
          ack(35, "V01 High", "V01 High acknowledged"), read(40, 70, "V01 High cleared 70"),
          read(70, 85, "V01 High active 85")},
         "V01 High ActiveAcknowledged since 30",
         false},
        {"unacknowledged and silenced, it stays silenced",
         Settings().delay(30).latch(),
         {read(0, 85), read(30, 85, "V01 High active 85"), silence(32, "V01 High silenced"),
          read(40, 70, "V01 High cleared 70"), read(50, 86, "V01 High active 86")},
         "V01 High ActiveUnacknowledged since 30",
         false},
        {"later than the delay: a new alarm after its own on-delay",
         Settings().delay(30),
         {read(0, 85), read(30, 85, "V01 High active 85"),
          ack(35, "V01 High", "V01 High acknowledged"), read(40, 70, "V01 High cleared 70"),
          read(71, 85), read(101, 85, "V01 High active 85")},
         "V01 High ActiveUnacknowledged since 101",
         true},
        {"with no delay every raise is a new alarm",
         Settings(),
         {read(0, 85, "V01 High active 85"), ack(1, "V01 High", "V01 High acknowledged"),
          read(2, 70, "V01 High cleared 70"), read(3, 85, "V01 High active 85")},
         "V01 High ActiveUnacknowledged since 3",
         true},
    });
}

// With lost 3 the third reply in a row without a value raises the alarm, and the clearing event
// carries the value that ended it. Panel silences and port failures between such replies neither
// add to the count nor reset it, so gaps at 0, 10 and 50 s raise at 50 s.
TEST(AlarmEngine, NoReadingCountsRepliesWithoutAValue)
{
    runCases({
        {"lost cycles in a row, cleared by the next value",
         Settings().lost(3),
         {gap(0), gap(10), gap(20, "V01 No reading active"), gap(30),
          read(40, 50, "V01 No reading cleared 50")},
         "",
         false},
        {"a value between starts the count again",
         Settings().lost(3),
         {gap(0), gap(10), read(20, 50), gap(30), gap(40)},
         "",
         false},
        {"NaN and infinite values are no values",
         Settings().lost(3),
         {read(0, NaN), read(10, Inf), read(20, -Inf, "V01 No reading active")},
         "V01 No reading ActiveUnacknowledged since 20",
         true},
        {"cycles without any reply are the panel's, not the probe's",
         Settings().lost(3),
         {gap(0), gap(10), silent(20), portFailed(30), silent(40),
          gap(50, "V01 No reading active")},
         "V01 No reading ActiveUnacknowledged since 50",
         true},
        {"off with lost 0", Settings(), {gap(0), gap(10), gap(20), gap(30), gap(40)}, "", false},
        {"latched, it waits for the operator",
         Settings().lost(1).latch(),
         {gap(0, "V01 No reading active"), read(10, 50, "V01 No reading cleared 50")},
         "V01 No reading ClearedUnacknowledged since 0 cleared 10",
         true},
    });
}

// The panel alarm counts cycles with no reply at all; any reply, even one without a value, clears
// it, and a failed port raises it at once. With panel(2, 30) the count is reached at 10 s and the
// on-delay holds it until 40 s. In the probe case the reading at 50 s, 79.5, is above 80 - 1, so
// High stays active.
TEST(AlarmEngine, PanelLostAfterSilentCyclesOrAtOnceOnAFailedPort)
{
    runCases({
        {"lost cycles without a reply, cleared by the next reply",
         Settings().panel(3),
         {silent(0), silent(10), silent(20, "Panel Panel lost active"), silent(30),
          gap(40, "Panel Panel lost cleared")},
         "",
         false},
        {"a failed port at once",
         Settings().panel(3),
         {portFailed(0, "Panel Panel lost active"), portFailed(10),
          read(20, 50, "Panel Panel lost cleared")},
         "",
         false},
        {"a reply between starts the count again",
         Settings().panel(3),
         {silent(0), silent(10), read(20, 50), silent(30), silent(40)},
         "",
         false},
        {"the probe's alarms keep their state while the panel is lost",
         Settings().panel(2).deadband(1),
         {read(0, 85, "V01 High active 85"), silent(10), silent(20, "Panel Panel lost active"),
          silent(30), portFailed(40), read(50, 79.5f, "Panel Panel lost cleared")},
         "V01 High ActiveUnacknowledged since 0",
         true},
        {"its own on-delay",
         Settings().panel(2, 30),
         {silent(0), silent(10), silent(20), silent(30), silent(40, "Panel Panel lost active")},
         "Panel Panel lost ActiveUnacknowledged since 40",
         true},
        {"off with lost 0, a failed port too",
         Settings().panel(0),
         {silent(0), silent(10), silent(20), silent(30), portFailed(40)},
         "",
         false},
        {"latched",
         Settings().panel(1, 0, true),
         {silent(0, "Panel Panel lost active"), read(10, 50, "Panel Panel lost cleared")},
         "Panel Panel lost ClearedUnacknowledged since 0 cleared 10",
         true},
    });
}

// +Inf is above 80 and -Inf below 5, yet neither raises anything; NaN and -Inf after a HighHigh
// reading leave both alarms active.
TEST(AlarmEngine, NaNAndInfiniteValuesNeitherRaiseNorClear)
{
    runCases({
        {"they raise nothing",
         Settings(),
         {read(0, Inf), read(10, -Inf), read(20, NaN)},
         "",
         false},
        {"they clear nothing",
         Settings().highHigh(90),
         {read(0, 95, "V01 HighHigh active 95; V01 High active 95"), read(10, NaN), read(20, -Inf)},
         "V01 HighHigh ActiveUnacknowledged since 0; V01 High ActiveUnacknowledged since 0",
         true},
    });
}

// Silence gives one event per sounding alarm and leaves each unacknowledged, yet the sound is off
// once all are silenced; a second silence gives nothing. Acknowledged alarms neither sound nor get
// a silenced event. In the last case the unlatched panel alarm is already normal, so acknowledging
// all takes only the latched High and the active No reading.
TEST(AlarmEngine, SilenceStopsTheSoundAndAcknowledgesNothing)
{
    runCases({
        {"one Silenced per sounding alarm; all of them still unacknowledged",
         Settings().highHigh(90),
         {read(0, 95, "V01 HighHigh active 95; V01 High active 95"),
          silence(5, "V01 HighHigh silenced; V01 High silenced"), silence(6)},
         "V01 HighHigh ActiveUnacknowledged since 0; V01 High ActiveUnacknowledged since 0",
         false},
        {"a new alarm after a silence sounds again",
         Settings().highHigh(90),
         {read(0, 85, "V01 High active 85"), silence(5, "V01 High silenced"),
          read(10, 95, "V01 HighHigh active 95")},
         "V01 HighHigh ActiveUnacknowledged since 10; V01 High ActiveUnacknowledged since 0",
         true},
        {"an acknowledged alarm does not sound and is not silenced",
         Settings().highHigh(90),
         {read(0, 85, "V01 High active 85"), ack(2, "V01 High", "V01 High acknowledged"),
          read(10, 95, "V01 HighHigh active 95"), silence(12, "V01 HighHigh silenced")},
         "V01 HighHigh ActiveUnacknowledged since 10; V01 High ActiveAcknowledged since 0",
         false},
        {"a latched alarm that cleared unacknowledged sounds until silenced",
         Settings().latch(),
         {read(0, 85, "V01 High active 85"), read(10, 50, "V01 High cleared 50"),
          silence(12, "V01 High silenced")},
         "V01 High ClearedUnacknowledged since 0 cleared 10",
         false},
        {"acknowledging all takes every alarm that waits",
         Settings().latch().lost(2).panel(1),
         {read(0, 85, "V01 High active 85"), read(10, 50, "V01 High cleared 50"),
          silent(20, "Panel Panel lost active"), gap(30, "Panel Panel lost cleared"),
          gap(40, "V01 No reading active"),
          ackAll(50, "V01 High acknowledged; V01 No reading acknowledged"), ackAll(51)},
         "V01 No reading ActiveAcknowledged since 40",
         false},
    });
}

// The events the journal and the broker get carry the reading and the limit.
TEST(AlarmEngine, EventsCarryTheReadingAndTheLimit)
{
    // With lost 1 and panel 1, one valueless reply and one silent cycle each raise at once.
    AlarmEngine engine(Settings().highHigh(90).lowLow(-10.5).lost(1).panel(1));
    struct Expected
    {
        AlarmCondition condition;
        std::optional<double> value;
        std::optional<double> limit;
    };
    // Compares the count first, then condition, value and limit of each event in turn.
    const auto check = [](const AlarmEngine::Events &events,
                          const std::vector<Expected> &expected) {
        ASSERT_EQ(events.size(), expected.size()) << text(events).toStdString();
        for (size_t i = 0; i < events.size(); ++i) {
            EXPECT_EQ(events[i].condition, expected[i].condition) << text(events[i]).toStdString();
            EXPECT_EQ(events[i].value, expected[i].value) << text(events[i]).toStdString();
            EXPECT_EQ(events[i].limit, expected[i].limit) << text(events[i]).toStdString();
        }
    };
    check(engine.evaluate(at(0), {95.3f, 0, 0, 0}, {true, false, false, false}),
          {{AlarmCondition::HighHigh, 95.3, 90}, {AlarmCondition::High, 95.3, 80}});
    // -12.1 clears HighHigh and High and raises Low and LowLow; the clearing events carry the
    // clearing reading and their own limits.
    check(engine.evaluate(at(10), {-12.1f, 0, 0, 0}, {true, false, false, false}),
          {{AlarmCondition::HighHigh, -12.1, 90},
           {AlarmCondition::High, -12.1, 80},
           {AlarmCondition::Low, -12.1, 5},
           {AlarmCondition::LowLow, -12.1, -10.5}});
    // No reading and Panel lost have neither value nor limit.
    check(engine.evaluate(at(20), {0, 0, 0, 0}, {false, false, false, false}),
          {{AlarmCondition::NoReading, std::nullopt, std::nullopt}});
    check(engine.panelSilent(at(30)), {{AlarmCondition::PanelLost, std::nullopt, std::nullopt}});
    // An acknowledgement carries the limit but no reading.
    check(engine.acknowledge(QStringLiteral("V01"), AlarmCondition::Low, at(40)),
          {{AlarmCondition::Low, std::nullopt, 5}});

    // Panel lost, raised at 30 s, is the last to become active.
    const std::optional<AlarmSummary> newest = engine.newest();
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->source, QStringLiteral("Panel"));
    EXPECT_EQ(newest->condition, AlarmCondition::PanelLost);
    const std::vector<AlarmSummary> alarms = engine.alarms();
    // LowLow, Low, No reading and Panel lost are still active; HighHigh and High cleared at 10 s.
    ASSERT_EQ(alarms.size(), 4u);
    EXPECT_EQ(alarms[1].condition, AlarmCondition::Low);
    // The Low summary keeps the value and limit of the event that raised it.
    EXPECT_EQ(alarms[1].value, -12.1);
    EXPECT_EQ(alarms[1].limit, 5);
}

// newest() follows activation order: each new alarm takes over, and once the later ones clear it
// falls back to the earlier High, then to none when nothing is active.
TEST(AlarmEngine, NewestIsTheLastToBecomeActive)
{
    AlarmEngine engine(Settings().highHigh(90).lost(1));
    EXPECT_FALSE(engine.newest());
    const auto read = [&engine](int t, std::optional<float> v) {
        engine.evaluate(at(t), {v.value_or(0), 0, 0, 0}, {v.has_value(), false, false, false});
    };
    read(0, 85);
    EXPECT_EQ(engine.newest()->condition, AlarmCondition::High);
    read(10, 95);
    EXPECT_EQ(engine.newest()->condition, AlarmCondition::HighHigh);
    read(20, std::nullopt);
    EXPECT_EQ(engine.newest()->condition, AlarmCondition::NoReading);
    read(30, 85); // No reading and HighHigh clear
    EXPECT_EQ(engine.newest()->condition, AlarmCondition::High);
    EXPECT_EQ(engine.newest()->value, 85);
    read(40, 50);
    EXPECT_FALSE(engine.newest());
}

TEST(AlarmEngine, NewSettingsKeepTheAlarmsStillWatchedAndDropTheOthers)
{
    AlarmEngine engine(Settings().highHigh(90).lost(1).panel(1));
    engine.evaluate(at(0), {95, 0, 0, 0}, {true, false, false, false});
    // High is acknowledged while HighHigh and the panel alarm stay unacknowledged before the
    // settings change.
    engine.acknowledge(QStringLiteral("V01"), AlarmCondition::High, at(1));
    engine.panelSilent(at(10));
    ASSERT_EQ(text(engine.alarms()),
              QStringLiteral("Panel Panel lost ActiveUnacknowledged since 10; "
                             "V01 HighHigh ActiveUnacknowledged since 0; "
                             "V01 High ActiveAcknowledged since 0"));

    // HighHigh and the panel no longer watched; High moved up.
    const AlarmEngine::Events dropped = engine.setSettings(Settings().high(92).lost(1), at(20));
    // Dropped alarms end with cleared events without a value; the acknowledged High remains, so
    // nothing sounds.
    EXPECT_EQ(text(dropped), QStringLiteral("Panel Panel lost cleared; V01 HighHigh cleared"));
    EXPECT_EQ(text(engine.alarms()), QStringLiteral("V01 High ActiveAcknowledged since 0"));
    EXPECT_FALSE(engine.soundOn());
    // The new limit counts from the next reading on.
    EXPECT_EQ(text(engine.evaluate(at(30), {91, 0, 0, 0}, {true, false, false, false})),
              QStringLiteral("V01 High cleared 91"));
    // A probe no longer watched at all starts afresh when watched again.
    engine.evaluate(at(40), {0, 0, 0, 0}, {false, false, false, false});
    AlarmSettings none;
    // Emptied settings clear the No reading alarm raised by the valueless reply at 40 s.
    EXPECT_EQ(text(engine.setSettings(none, at(50))), QStringLiteral("V01 No reading cleared"));
    EXPECT_TRUE(engine.alarms().empty());
    engine.setSettings(Settings().lost(2), at(60));
    // With lost 2 one valueless reply is not enough; had the reply at 40 s still counted, this
    // would be the second.
    EXPECT_EQ(text(engine.evaluate(at(70), {0, 0, 0, 0}, {false, false, false, false})), QString());
}

// The day's journal as the journal reader gives it back, in the order written.
TEST(AlarmEngine, RestoreTakesUpWhatTheJournalLeftOpen)
{
    // Builds a journal entry from time, source, condition and kind only; value and limit keep
    // their defaults.
    const auto e = [](int t, const char *source, AlarmCondition condition, AlarmEventKind kind) {
        AlarmEvent event;
        event.when = at(t);
        event.source = QString::fromUtf8(source);
        event.condition = condition;
        event.kind = kind;
        return event;
    };
    using C = AlarmCondition;
    using K = AlarmEventKind;
    struct RestoreCase
    {
        const char *name;
        AlarmSettings settings;
        std::vector<AlarmEvent> journal;
        const char *alarms;
        bool sound;
    };
    // In the delay cases the alarm cleared at 20 s returns at 50 s (30 s later: the same alarm,
    // still acknowledged) or at 51 s (a new one). Entries for conditions or sources the settings
    // do not watch, such as HighHigh with no limit, V02, or the panel with lost 0, leave nothing
    // behind.
    const RestoreCase cases[] = {
        {"active",
         Settings(),
         {e(10, "V01", C::High, K::Active)},
         "V01 High ActiveUnacknowledged since 10",
         true},
        {"acknowledged",
         Settings(),
         {e(10, "V01", C::High, K::Active), e(20, "V01", C::High, K::Acknowledged)},
         "V01 High ActiveAcknowledged since 10",
         false},
        {"silenced",
         Settings(),
         {e(10, "V01", C::High, K::Active), e(20, "V01", C::High, K::Silenced)},
         "V01 High ActiveUnacknowledged since 10",
         false},
        {"cleared without latch",
         Settings(),
         {e(10, "V01", C::High, K::Active), e(20, "V01", C::High, K::Cleared)},
         "",
         false},
        {"cleared with latch",
         Settings().latch(),
         {e(10, "V01", C::Low, K::Active), e(20, "V01", C::Low, K::Cleared)},
         "V01 Low ClearedUnacknowledged since 10 cleared 20",
         true},
        {"back within the delay",
         Settings().delay(30),
         {e(10, "V01", C::High, K::Active), e(15, "V01", C::High, K::Acknowledged),
          e(20, "V01", C::High, K::Cleared), e(50, "V01", C::High, K::Active)},
         "V01 High ActiveAcknowledged since 10",
         false},
        {"back later than the delay",
         Settings().delay(30),
         {e(10, "V01", C::High, K::Active), e(15, "V01", C::High, K::Acknowledged),
          e(20, "V01", C::High, K::Cleared), e(51, "V01", C::High, K::Active)},
         "V01 High ActiveUnacknowledged since 51",
         true},
        {"conditions not watched now are passed over",
         Settings().panel(0),
         {e(10, "V01", C::HighHigh, K::Active), e(11, "V02", C::High, K::Active),
          e(12, "Panel", C::PanelLost, K::Active), e(13, "V01", C::NoReading, K::Active),
          e(14, "Panel", C::High, K::Active), e(15, "V9", C::High, K::Active)},
         "",
         false},
        {"the panel, with every kind in turn",
         Settings().panel(3, 0, true),
         {e(10, "Panel", C::PanelLost, K::Active), e(11, "Panel", C::PanelLost, K::Silenced),
          e(12, "Panel", C::PanelLost, K::Cleared), e(13, "Panel", C::PanelLost, K::Active)},
         "Panel Panel lost ActiveUnacknowledged since 13",
         true},
    };
    // Each case restores into a fresh engine built from its own settings.
    for (const RestoreCase &c : cases) {
        AlarmEngine engine(c.settings);
        engine.restore(c.journal);
        EXPECT_EQ(text(engine.alarms()), QString::fromUtf8(c.alarms)) << c.name;
        EXPECT_EQ(engine.soundOn(), c.sound) << c.name;
    }

    // Restored alarms go on as if never stopped: cleared by the next reading
    // inside, or by the next reply.
    AlarmEngine engine(Settings().panel(3));
    engine.evaluate(at(0), {85, 0, 0, 0}, {true, false, false, false});
    // The restored entries replace what the engine had: High's since becomes 10 s, not the 0 s of
    // the reading that raised it before.
    engine.restore({e(10, "V01", C::High, K::Active), e(12, "Panel", C::PanelLost, K::Active)});
    EXPECT_EQ(text(engine.alarms()),
              QStringLiteral("Panel Panel lost ActiveUnacknowledged since 12; "
                             "V01 High ActiveUnacknowledged since 10"));
    // One valued reply inside the limits clears both: any reply ends Panel lost, and 50 is inside
    // High's limit.
    EXPECT_EQ(text(engine.evaluate(at(100), {50, 0, 0, 0}, {true, false, false, false})),
              QStringLiteral("Panel Panel lost cleared; V01 High cleared 50"));
}

// The four probes are four sets of alarms: one probe's readings never touch
// another's.
TEST(AlarmEngine, EachProbeItsOwnAlarms)
{
    // V01 to V04 get high limits 10, 20, 30 and 40, each with lost 2.
    AlarmSettings settings;
    for (int i = 0; i < 4; ++i) {
        AlarmSettings::Probe p;
        p.high = 10.0 * (i + 1);
        p.lost = 2;
        settings.probes[size_t(i)] = p;
    }
    AlarmEngine engine(settings);
    // 15 passes only V01's limit of 10.
    EXPECT_EQ(text(engine.evaluate(at(0), {15, 15, 15, 15}, {true, true, true, true})),
              QStringLiteral("V01 High active 15"));
    EXPECT_EQ(text(engine.evaluate(at(10), {5, 45, 0, 0}, {true, true, false, false})),
              QStringLiteral("V01 High cleared 5; V02 High active 45"));
    // V03's second valueless reply raises its No reading, while V04's value of 35 resets its count
    // and stays under 40.
    EXPECT_EQ(text(engine.evaluate(at(20), {5, 45, 0, 35}, {true, true, false, true})),
              QStringLiteral("V03 No reading active"));
}

} // namespace
