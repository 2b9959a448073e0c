#include "mqtt/MqttState.h"
#include "mqtt/MqttBackoff.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using std::chrono::seconds;

TEST(MqttBackoff, OneSecondDoublingToAMinuteAndBackAfterAConnection)
{
    MqttBackoff backoff;
    std::vector<long> waits;
    for (int i = 0; i < 9; ++i)
        waits.push_back(long(backoff.next().count()));
    EXPECT_EQ(waits, (std::vector<long>{1, 2, 4, 8, 16, 32, 60, 60, 60}));
    backoff.reset();
    EXPECT_EQ(backoff.next(), seconds(1));
    EXPECT_EQ(backoff.next(), seconds(2));
}

const QDateTime Morning(QDate(2024, 12, 3), QTime(9, 7, 30));

TEST(MqttState, OneShortLineForEachStateOfTheLink)
{
    struct Case
    {
        const char *name;
        MqttState::Link link;
        QString reason;
        qint64 waiting;
        QString text;
    };
    const QString refused = QStringLiteral("b:1883 refused the connection");
    const Case cases[] = {
        {"first try", MqttState::Link::Connecting, {}, 0, "MQTT: connecting to b:1883"},
        {"up", MqttState::Link::Connected, {}, 0, "MQTT: connected"},
        {"up, sending what waited",
         MqttState::Link::Connected,
         {},
         1200,
         "MQTT: connected, 1200 waiting"},
        {"down", MqttState::Link::Down, refused, 42,
         "MQTT: down since 09:07, 42 waiting: b:1883 refused the connection"},
        {"down, nothing waiting", MqttState::Link::Down, refused, 0,
         "MQTT: down since 09:07: b:1883 refused the connection"},
        // Readings go on; the broker's refusal of the status is told.
        {"up, the status refused", MqttState::Link::Connected,
         "\"online\" refused by the broker: not authorized, topic p/status", 0,
         "MQTT: connected: \"online\" refused by the broker: not authorized, topic p/status"},
    };
    for (const Case &c : cases) {
        MqttState state(QStringLiteral("b:1883"));
        state.setLink(c.link, c.reason, Morning);
        state.setCounts(c.waiting, 0);
        EXPECT_EQ(state.text(Morning.addSecs(600)), c.text) << c.name;
    }
}

TEST(MqttState, DownSinceTheFirstFailureWithItsDateOnALaterDay)
{
    MqttState state(QStringLiteral("b:1883"));
    state.setLink(MqttState::Link::Connected, {}, Morning);
    state.setLink(MqttState::Link::Down, QStringLiteral("lost"), Morning);
    // Further failed tries keep the moment it went down, with the latest reason.
    state.setLink(MqttState::Link::Down, QStringLiteral("refused"), Morning.addSecs(3600));
    EXPECT_EQ(state.text(Morning.addSecs(7200)), QStringLiteral("MQTT: down since 09:07: refused"));
    EXPECT_EQ(state.text(Morning.addDays(1)),
              QStringLiteral("MQTT: down since 03.12.2024 09:07: refused"));
    // Up again, and down again later: a new moment.
    state.setLink(MqttState::Link::Connected, {}, Morning.addSecs(7200));
    state.setLink(MqttState::Link::Down, QStringLiteral("lost"), Morning.addSecs(9000));
    EXPECT_EQ(state.text(Morning.addSecs(9000)), QStringLiteral("MQTT: down since 11:37: lost"));
}

// A broker that lets the logger in and closes the connection at once (another
// client with the same id) is one outage, not a new one at every try.
TEST(MqttState, ConnectionsThatEndWithinAMinuteKeepTheOutagesStart)
{
    MqttState state(QStringLiteral("b:1883"));
    state.setLink(MqttState::Link::Down, QStringLiteral("refused"), Morning);
    QDateTime now = Morning;
    for (int flap = 0; flap < 5; ++flap) {
        now = now.addSecs(30);
        state.setLink(MqttState::Link::Connected, {}, now);
        now = now.addSecs(59);
        state.setLink(MqttState::Link::Down, QStringLiteral("closed"), now);
    }
    EXPECT_EQ(state.downSince(), Morning);
    // A connection that held a minute ended that outage: the next is new.
    now = now.addSecs(30);
    state.setLink(MqttState::Link::Connected, {}, now);
    now = now.addSecs(60);
    state.setLink(MqttState::Link::Down, QStringLiteral("lost"), now);
    EXPECT_EQ(state.downSince(), now);
}

TEST(MqttState, ProblemsBeyondTheLinkGetLinesOfTheirOwn)
{
    MqttState state(QStringLiteral("b:1883"));
    state.setLink(MqttState::Link::Connected, {}, Morning);
    state.setCounts(3, 17);
    state.setOutboxProblem(QStringLiteral("cannot create the outbox folder /x"));
    state.setWarning(QStringLiteral("quenovarsMqtt.ini holds a password ..."));
    EXPECT_EQ(state.text(Morning),
              QStringLiteral("MQTT: connected, 3 waiting\n"
                             "MQTT: 17 readings dropped, the outbox was full\n"
                             "MQTT: the outbox cannot be written (cannot create the outbox "
                             "folder /x)\n"
                             "MQTT: quenovarsMqtt.ini holds a password ..."));

    // One of each, in the singular; the outbox's own lines.
    MqttState one(QStringLiteral("b:1883"));
    one.setLink(MqttState::Link::Connected, {}, Morning);
    one.setCounts(1, 1);
    one.setDamaged(1);
    one.setOutboxNotice(QStringLiteral("the outbox's state file was missing"));
    one.setOutboxProblem(QStringLiteral("cannot write /x: No space left on device"), 1);
    EXPECT_EQ(one.text(Morning),
              QStringLiteral("MQTT: connected, 1 waiting\n"
                             "MQTT: 1 reading dropped, the outbox was full\n"
                             "MQTT: 1 damaged reading skipped\n"
                             "MQTT: the outbox's state file was missing\n"
                             "MQTT: the outbox cannot be written (cannot write /x: No space "
                             "left on device): 1 reading held in memory only, still sent to the "
                             "broker, but lost at a restart until the outbox can be written "
                             "again"));
    one.setDamaged(2);
    EXPECT_TRUE(one.text(Morning).contains(QStringLiteral("MQTT: 2 damaged readings skipped")));

    MqttState unusable(QStringLiteral("b:1883"));
    unusable.setSettingsProblems(
        {QStringLiteral("qos \"2\" in quenovarsMqtt.ini is neither 0 nor 1"),
         QStringLiteral("tls \"x\" ...")});
    unusable.setCounts(5, 0);
    EXPECT_EQ(unusable.text(Morning),
              QStringLiteral("MQTT: not publishing, 5 waiting: qos \"2\" in quenovarsMqtt.ini is "
                             "neither 0 nor 1; tls \"x\" ..."));
}

MqttState::EventOutbox events(qint64 waiting)
{
    MqttState::EventOutbox e;
    e.one = QStringLiteral("alarm event");
    e.outbox = QStringLiteral("alarm event outbox");
    e.waiting = waiting;
    return e;
}

TEST(MqttState, AlarmEventsWaitingAreCountedApartFromTheReadings)
{
    struct Case
    {
        const char *name;
        MqttState::Link link;
        qint64 readings;
        qint64 events;
        QString text;
    };
    const Case cases[] = {
        {"readings only, as ever", MqttState::Link::Connected, 3, 0, "MQTT: connected, 3 waiting"},
        {"both", MqttState::Link::Down, 3, 1,
         "MQTT: down since 09:07, 3 readings and 1 alarm event waiting: lost"},
        {"one reading and events", MqttState::Link::Down, 1, 2,
         "MQTT: down since 09:07, 1 reading and 2 alarm events waiting: lost"},
        {"events only", MqttState::Link::Connecting, 0, 4,
         "MQTT: connecting to b:1883, 4 alarm events waiting"},
        {"nothing", MqttState::Link::Connected, 0, 0, "MQTT: connected"},
    };
    for (const Case &c : cases) {
        MqttState state(QStringLiteral("b:1883"));
        state.setLink(c.link, c.link == MqttState::Link::Down ? QStringLiteral("lost") : QString(),
                      Morning);
        state.setCounts(c.readings, 0);
        state.setEventOutbox(events(c.events));
        EXPECT_EQ(state.text(Morning), c.text) << c.name;
    }
}

TEST(MqttState, TheAlarmEventOutboxSaysWhatGoesWrongInItsOwnWords)
{
    MqttState state(QStringLiteral("b:1883"));
    state.setLink(MqttState::Link::Connected, {}, Morning);
    state.setCounts(0, 2);
    MqttState::EventOutbox e = events(1);
    e.dropped = 1;
    e.damaged = 2;
    e.notice = QStringLiteral("the alarm event outbox's state file was missing");
    e.problem = QStringLiteral("cannot write /x/alarms: No space left on device");
    e.inMemory = 1;
    state.setEventOutbox(e);
    EXPECT_EQ(state.text(Morning),
              QStringLiteral("MQTT: connected, 1 alarm event waiting\n"
                             "MQTT: 2 readings dropped, the outbox was full\n"
                             "MQTT: 1 alarm event dropped, the alarm event outbox was full\n"
                             "MQTT: 2 damaged alarm events skipped\n"
                             "MQTT: the alarm event outbox's state file was missing\n"
                             "MQTT: the alarm event outbox cannot be written (cannot write "
                             "/x/alarms: No space left on device): 1 alarm event held in memory "
                             "only, still sent to the broker, but lost at a restart until the "
                             "alarm event outbox can be written again"));
}

// The readings go on while the broker refuses alarm events: said, with the
// events that wait, after what else it refused; down, the link's reason
// alone, and the events counted with the readings.
TEST(MqttState, RefusedAlarmEventsAreSaidWithTheirCountWhileTheLinkIsUp)
{
    const QString refused =
        QStringLiteral("alarm events refused by the broker: not authorized, topic t/alarms/events");
    struct Case
    {
        const char *name;
        MqttState::Link link;
        QString reason;
        qint64 readings;
        qint64 events;
        QString refusal;
        QString text;
    };
    const Case cases[] = {
        {"refused, nothing else waits",
         MqttState::Link::Connected,
         {},
         0,
         3,
         refused,
         "MQTT: connected: " + refused + "; 3 alarm events waiting"},
        {"readings waiting besides",
         MqttState::Link::Connected,
         {},
         2,
         1,
         refused,
         "MQTT: connected, 2 readings waiting: " + refused + "; 1 alarm event waiting"},
        {"the list refused as well", MqttState::Link::Connected,
         "the list of alarms refused by the broker: not authorized, topic t/alarms", 0, 3, refused,
         "MQTT: connected: the list of alarms refused by the broker: not authorized, topic "
         "t/alarms; " +
             refused + "; 3 alarm events waiting"},
        {"down", MqttState::Link::Down, "lost", 2, 3, refused,
         "MQTT: down since 09:07, 2 readings and 3 alarm events waiting: lost"},
        {"taken again",
         MqttState::Link::Connected,
         {},
         0,
         3,
         {},
         "MQTT: connected, 3 alarm events waiting"},
    };
    for (const Case &c : cases) {
        MqttState state(QStringLiteral("b:1883"));
        state.setLink(c.link, c.reason, Morning);
        state.setCounts(c.readings, 0);
        state.setEventOutbox(events(c.events));
        state.setEventsRefused(c.refusal);
        EXPECT_EQ(state.text(Morning), c.text) << c.name;
    }
}

} // namespace
