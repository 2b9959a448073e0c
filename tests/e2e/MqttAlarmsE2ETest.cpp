// The alarms on a real Mosquitto broker of the test's own: changes made
// while the broker is away, across a restart of the logger, arrive once it
// is back, in order and beside gapless readings; the retained list reaches
// a subscriber that comes later, also from a broker that forgot it.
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
