// The alarms on a real Mosquitto broker of the test's own: changes made
// while the broker is away, across a restart of the logger, arrive once it
// is back, in order and beside gapless readings; changes its rules refuse
// wait without holding the readings back, and arrive once allowed; the
// retained list reaches a subscriber that comes later, also from a broker
// that forgot it.
#include "MqttBroker.h"
#include "MqttE2EReadings.h"
#include "MqttSubscriber.h"
#include "core/StatusLine.h"
#include "mqtt/MqttPublisher.h"
#include "support/ManualClock.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr int DeadlineMs = 30000;
const QString Topic = QStringLiteral("quenovars/e2e/panel1");
const QString Events = Topic + QStringLiteral("/alarms/events");
const QString Alarms = Topic + QStringLiteral("/alarms");

bool waitFor(const std::function<bool()> &condition)
{
    return QTest::qWaitFor(condition, DeadlineMs);
}

using MqttE2EReadings::reading;

// Change `i` of an alarm, as the alarm room writes one: its value 80 + i.
QByteArray alarmEvent(int i)
{
    return R"({"time":"2024-12-03T09:07:00+01:00","source":"V01","condition":"High",)"
           R"("event":"active","value":)" +
           QByteArray::number(80 + i) + R"(,"limit":80})";
}

QJsonObject object(const QByteArray &payload)
{
    return QJsonDocument::fromJson(payload).object();
}

// A publisher with its outbox in `folder`, started.
struct Publisher
{
    Publisher(quint16 port, const QString &folder)
        : publisher(MqttE2EReadings::settingsFor(port, Topic), folder, clock, status)
    {
        publisher.start();
    }
    bool down() const { return publisher.link() == MqttState::Link::Down; }

    ManualClock clock;
    StatusLine status;
    MqttPublisher publisher;
};

TEST(MqttAlarmsE2E, ChangesMadeWhileTheBrokerIsAwayArriveInOrderBesideGaplessReadings)
{
    MqttBroker broker;
    ASSERT_TRUE(broker.start()) << qPrintable(broker.output());
    MqttSubscriber historian(QStringLiteral("alarm-historian"), {Topic, Events});
    ASSERT_TRUE(historian.start(broker.port()));
    ASSERT_TRUE(waitFor([&] { return historian.subscribed(); })) << qPrintable(broker.output());
    // Its session stays with the broker, which keeps what comes meanwhile.
    broker.stop();

    QTemporaryDir dir;
    const QString outbox = QDir(dir.path()).filePath(QStringLiteral("outbox"));
    {
        Publisher p(broker.port(), outbox);
        p.publisher.publish(reading(1));
        p.publisher.publishAlarmEvent(alarmEvent(1));
        p.publisher.publish(reading(2));
        p.publisher.publish(reading(3));
        p.publisher.publishAlarmEvent(alarmEvent(2));
        ASSERT_TRUE(waitFor([&] { return p.down(); })) << qPrintable(p.publisher.stateText());
        EXPECT_TRUE(p.publisher.stateText().contains(
            QStringLiteral("3 readings and 2 alarm events waiting")))
            << qPrintable(p.publisher.stateText());
    }
    // The logger restarted while the broker is still away.
    Publisher p(broker.port(), outbox);
    p.publisher.publishAlarmEvent(alarmEvent(3));
    p.publisher.publish(reading(4));
    p.publisher.publishAlarmEvent(alarmEvent(4));
    p.publisher.publish(reading(5));
    ASSERT_TRUE(waitFor([&] { return p.down(); })) << qPrintable(p.publisher.stateText());
    EXPECT_TRUE(
        p.publisher.stateText().contains(QStringLiteral("5 readings and 4 alarm events waiting")))
        << qPrintable(p.publisher.stateText());

    ASSERT_TRUE(broker.start()) << qPrintable(broker.output());
    ASSERT_TRUE(waitFor([&] {
        return historian.messages(Events).size() >= 4 && historian.messages(Topic).size() >= 5;
    })) << qPrintable(p.publisher.stateText());
    ASSERT_TRUE(waitFor([&] {
        return p.publisher.waiting() == 0 && p.publisher.alarmEventsWaiting() == 0;
    })) << qPrintable(p.publisher.stateText());
    EXPECT_TRUE(waitFor([&] {
        return p.publisher.stateText() == QStringLiteral("MQTT: connected");
    })) << qPrintable(p.publisher.stateText());

    // Each change once, in order, numbered 1 to 4 without a gap.
    const std::vector<MqttSubscriber::Message> events = historian.messages(Events);
    ASSERT_EQ(events.size(), 4u);
    for (int i = 1; i <= 4; ++i) {
        const QJsonObject e = object(events[size_t(i - 1)].payload);
        EXPECT_EQ(e.value(QStringLiteral("seq")).toInteger(), i);
        EXPECT_EQ(e.value(QStringLiteral("value")).toInt(), 80 + i);
        EXPECT_EQ(e.value(QStringLiteral("event")).toString(), QStringLiteral("active"));
    }
    // The readings keep their own numbers, 1 to 5, the changes between them
    // taking none.
    const std::vector<MqttSubscriber::Message> readings = historian.messages(Topic);
    ASSERT_EQ(readings.size(), 5u);
    for (int i = 1; i <= 5; ++i) {
        const QJsonObject r = object(readings[size_t(i - 1)].payload);
        EXPECT_EQ(r.value(QStringLiteral("seq")).toInteger(), i);
        EXPECT_EQ(r.value(QStringLiteral("values")).toArray().at(0).toInt(), i);
    }
}

// Rules written before the logger sent alarm changes let through only the
// readings, the status and the list: the readings arrive without a gap all
// the same, the changes wait; once the rules let them through (reloaded, as
// a service manager does), they arrive in order, each once. A broker that
// answers a refused message keeps the one connection, and the state says
// why the changes wait; Mosquitto with no limit on its queues
// (max_queued_messages 0) may close the connection on one instead.
TEST(MqttAlarmsE2E, ChangesTheRulesRefuseWaitWhileTheReadingsArriveAndGoOnceAllowed)
{
    struct Case
    {
        const char *name;
        int maxQueued;
        bool answers;
    };
    const Case cases[] = {
        {"a broker that answers the refusal", 1000, true},
        {"a broker that may close the connection on it", 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MqttBroker broker;
        broker.limitQueue(c.maxQueued);
        const QString always = QStringLiteral("topic readwrite %1\ntopic readwrite %1/status\n"
                                              "topic readwrite %2\ntopic readwrite test-echo/#\n")
                                   .arg(Topic, Alarms);
        ASSERT_TRUE(broker.setAcl(always + QStringLiteral("topic read %1\n").arg(Events)));
        ASSERT_TRUE(broker.start()) << qPrintable(broker.output());
        MqttSubscriber historian(QStringLiteral("refused-historian"), {Topic, Events});
        ASSERT_TRUE(historian.start(broker.port()));
        ASSERT_TRUE(waitFor([&] { return historian.subscribed(); })) << qPrintable(broker.output());

        QTemporaryDir dir;
        MqttSettingsFile::Loaded settings = MqttE2EReadings::settingsFor(broker.port(), Topic);
        settings.settings.clientId = QStringLiteral("quenovars-refused");
        ManualClock clock;
        StatusLine status;
        MqttPublisher publisher(settings, QDir(dir.path()).filePath(QStringLiteral("outbox")),
                                clock, status);
        publisher.start();
        for (int i = 1; i <= 3; ++i) {
            publisher.publish(reading(i));
            publisher.publishAlarmEvent(alarmEvent(i));
        }
        const QString refused = QStringLiteral(
            "MQTT: connected: alarm events refused by the broker: not authorized, topic "
            "quenovars/e2e/panel1/alarms/events; %1 alarm events waiting");
        ASSERT_TRUE(waitFor([&] {
            return publisher.waiting() == 0 && historian.messages(Topic).size() == 3;
        })) << qPrintable(publisher.stateText());
        if (c.answers) {
            EXPECT_TRUE(waitFor([&] { return publisher.stateText() == refused.arg(3); }))
                << qPrintable(publisher.stateText());
        }
        // More of both while they are refused: the readings still go.
        publisher.publish(reading(4));
        publisher.publishAlarmEvent(alarmEvent(4));
        publisher.publish(reading(5));
        ASSERT_TRUE(waitFor([&] {
            return publisher.waiting() == 0 && historian.messages(Topic).size() == 5;
        })) << qPrintable(publisher.stateText());
        EXPECT_EQ(publisher.alarmEventsWaiting(), 4);
        if (c.answers) {
            EXPECT_TRUE(waitFor([&] { return publisher.stateText() == refused.arg(4); }))
                << qPrintable(publisher.stateText());
        }
        EXPECT_TRUE(historian.messages(Events).empty());

        ASSERT_TRUE(broker.setAcl(always + QStringLiteral("topic readwrite %1\n").arg(Events)));
        ASSERT_TRUE(broker.reload()) << qPrintable(broker.output());
        ASSERT_TRUE(waitFor([&] { return publisher.alarmEventsWaiting() == 0; }))
            << qPrintable(publisher.stateText());
        // Sent back by the broker after everything sent to it before.
        const int echo = historian.echo();
        ASSERT_TRUE(waitFor([&] { return historian.echoed(echo); }));

        const std::vector<MqttSubscriber::Message> events = historian.messages(Events);
        ASSERT_EQ(events.size(), 4u);
        for (int i = 1; i <= 4; ++i) {
            const QJsonObject e = object(events[size_t(i - 1)].payload);
            EXPECT_EQ(e.value(QStringLiteral("seq")).toInteger(), i);
            EXPECT_EQ(e.value(QStringLiteral("value")).toInt(), 80 + i);
        }
        // The readings' numbers 1 to 5, each once: none was lost to the
        // refusals, whatever they did to the connection.
        const std::vector<MqttSubscriber::Message> readings = historian.messages(Topic);
        ASSERT_EQ(readings.size(), 5u);
        for (int i = 1; i <= 5; ++i)
            EXPECT_EQ(
                object(readings[size_t(i - 1)].payload).value(QStringLiteral("seq")).toInteger(),
                i);
        EXPECT_TRUE(waitFor([&] {
            return publisher.stateText() == QStringLiteral("MQTT: connected");
        })) << qPrintable(publisher.stateText());
        if (c.answers) {
            // The link was never closed for them.
            EXPECT_EQ(broker.output().count(QStringLiteral(" as quenovars-refused ")), 1)
                << qPrintable(broker.output());
        }
    }
}

TEST(MqttAlarmsE2E, TheListReachesALaterSubscriberAlsoFromABrokerThatForgotIt)
{
    MqttBroker broker;
    ASSERT_TRUE(broker.start()) << qPrintable(broker.output());
    QTemporaryDir dir;
    Publisher p(broker.port(), QDir(dir.path()).filePath(QStringLiteral("outbox")));
    const QByteArray oneAlarm = R"([{"source":"V01","condition":"High"}])";
    const QByteArray twoAlarms =
        R"([{"source":"V01","condition":"High"},{"source":"V03","condition":"Low"}])";
    p.publisher.publishAlarms(oneAlarm);
    ASSERT_TRUE(waitFor([&] { return p.publisher.link() == MqttState::Link::Connected; }))
        << qPrintable(p.publisher.stateText());
    p.publisher.publishAlarms(twoAlarms);

    // Once the broker has passed the newest list on, it holds it.
    {
        MqttSubscriber watcher(QStringLiteral("alarm-watcher"), {Alarms});
        ASSERT_TRUE(watcher.start(broker.port()));
        ASSERT_TRUE(waitFor([&] {
            const auto got = watcher.messages(Alarms);
            return !got.empty() && got.back().payload == twoAlarms;
        }));
    }
    MqttSubscriber later(QStringLiteral("alarm-later"), {Alarms});
    ASSERT_TRUE(later.start(broker.port()));
    ASSERT_TRUE(waitFor([&] { return !later.messages(Alarms).empty(); }));
    EXPECT_EQ(later.messages(Alarms).front().payload, twoAlarms);
    EXPECT_TRUE(later.messages(Alarms).front().retained);

    // Restarted without what it had saved: the logger gives the list again
    // as it connects anew.
    broker.stop();
    ASSERT_TRUE(QFile::remove(broker.file(QStringLiteral("mosquitto.db"))));
    ASSERT_TRUE(broker.start()) << qPrintable(broker.output());
    {
        MqttSubscriber watcher(QStringLiteral("alarm-watcher-2"), {Alarms});
        ASSERT_TRUE(watcher.start(broker.port()));
        ASSERT_TRUE(waitFor([&] { return !watcher.messages(Alarms).empty(); }))
            << qPrintable(p.publisher.stateText());
        EXPECT_EQ(watcher.messages(Alarms).back().payload, twoAlarms);
    }
    MqttSubscriber afterRestart(QStringLiteral("alarm-after-restart"), {Alarms});
    ASSERT_TRUE(afterRestart.start(broker.port()));
    ASSERT_TRUE(waitFor([&] { return !afterRestart.messages(Alarms).empty(); }));
    EXPECT_EQ(afterRestart.messages(Alarms).front().payload, twoAlarms);
    EXPECT_TRUE(afterRestart.messages(Alarms).front().retained);
    EXPECT_EQ(p.publisher.stateText(), QStringLiteral("MQTT: connected"));
}

} // namespace
