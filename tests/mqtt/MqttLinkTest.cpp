// The link against a stand-in broker that acknowledges only when the test
// says so: a reading leaves the outbox on its PUBACK and not before, in
// order, what was not acknowledged goes again after the connection breaks,
// and a reading the broker refuses stays; the same for the alarm events,
// sent beside the readings, except that a refused one pauses them alone;
// and the retained list of alarms. And the waits between tries.
#include "mqtt/MqttLink.h"
#include "core/StatusLine.h"
#include "e2e/FakeMqttBroker.h"
#include "e2e/MqttE2EReadings.h"
#include "mqtt/MqttBackoff.h"
#include "mqtt/MqttPublisher.h"
#include "support/ManualClock.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

constexpr int DeadlineMs = 20000;
const QString Topic = QStringLiteral("quenovars/link/panel1");

qint64 seqOf(const FakeMqttBroker::Publish &p)
{
    return QJsonDocument::fromJson(p.payload).object().value(QStringLiteral("seq")).toInteger();
}

ReadingMessage reading(int i)
{
    ReadingMessage m;
    m.time = QDateTime(QDate(2024, 12, 3), QTime(9, 7)).addSecs(i);
    m.values = {float(i), 0, 0, 0};
    return m;
}

TEST(MqttLink, AReadingLeavesTheOutboxOnItsAcknowledgementOnlyAndInOrder)
{
    FakeMqttBroker broker(Topic);
    ASSERT_NE(broker.port(), 0);
    QTemporaryDir dir;
    ManualClock clock;
    const MqttSettingsFile::Loaded settings = MqttE2EReadings::settingsFor(broker.port(), Topic);
    StatusLine status;
    MqttPublisher publisher(settings, QDir(dir.path()).filePath(QStringLiteral("outbox")), clock,
                            status);
    publisher.start();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return publisher.link() == MqttState::Link::Connected; }, DeadlineMs))
        << qPrintable(publisher.stateText());

    // "online", retained, on the status topic.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !broker.published().empty(); }, DeadlineMs));
    EXPECT_EQ(broker.published().front().topic, Topic + QStringLiteral("/status"));
    EXPECT_EQ(broker.published().front().payload, QByteArray("online"));
    EXPECT_TRUE(broker.published().front().retain);

    for (int i = 1; i <= 3; ++i)
        publisher.publish(reading(i));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return broker.published(Topic, 1).size() == 3; }, DeadlineMs));
    const std::vector<FakeMqttBroker::Publish> sent = broker.published(Topic, 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(seqOf(sent[size_t(i)]), i + 1);
        EXPECT_EQ(sent[size_t(i)].qos, 1);
        EXPECT_FALSE(sent[size_t(i)].retain);
        EXPECT_EQ(sent[size_t(i)].payload, reading(i + 1).json(i + 1));
    }
    // Sent is not delivered: all three still wait.
    EXPECT_EQ(publisher.waiting(), 3);

    // The second is acknowledged first: the first still holds it back. Then
    // the first: both are done.
    broker.puback(sent[1].packetId);
    broker.puback(sent[0].packetId);
    ASSERT_TRUE(QTest::qWaitFor([&] { return publisher.waiting() == 1; }, DeadlineMs))
        << publisher.waiting();

    // The connection breaks before the third is acknowledged: it goes again
    // on the next connection, and only it.
    broker.drop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return broker.published(Topic, 2).size() == 1; }, DeadlineMs))
        << qPrintable(publisher.stateText());
    EXPECT_EQ(seqOf(broker.published(Topic, 2).front()), 3);
    EXPECT_EQ(publisher.waiting(), 1);
    broker.puback(broker.published(Topic, 2).front().packetId);
    ASSERT_TRUE(QTest::qWaitFor([&] { return publisher.waiting() == 0; }, DeadlineMs));
    // The text follows once the link's news has reached this thread.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return publisher.stateText() == QStringLiteral("MQTT: connected"); }, DeadlineMs))
        << qPrintable(publisher.stateText());
}

TEST(MqttLink, AReadingTheBrokerRefusesStaysAndNothingAfterItIsAcknowledged)
{
    FakeMqttBroker broker(Topic);
    QTemporaryDir dir;
    ManualClock clock;
    const MqttSettingsFile::Loaded settings = MqttE2EReadings::settingsFor(broker.port(), Topic);
    StatusLine status;
    MqttPublisher publisher(settings, QDir(dir.path()).filePath(QStringLiteral("outbox")), clock,
                            status);
    publisher.start();
    for (int i = 1; i <= 3; ++i)
        publisher.publish(reading(i));
    ASSERT_TRUE(QTest::qWaitFor([&] { return broker.published(Topic, 1).size() == 3; }, DeadlineMs))
        << qPrintable(publisher.stateText());
    EXPECT_EQ(broker.connections().front().protocol, 5);

    // The first is taken, the second refused (0x87, not authorized), the
    // third taken: only the first leaves the outbox.
    const std::vector<FakeMqttBroker::Publish> sent = broker.published(Topic, 1);
    broker.puback(sent[0].packetId);
    broker.puback(sent[1].packetId, 0x87);
    broker.puback(sent[2].packetId);
    const QString reason =
        QStringLiteral("refused by the broker: not authorized, topic quenovars/link/panel1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return publisher.stateText().contains(reason); }, DeadlineMs))
        << qPrintable(publisher.stateText());
    EXPECT_EQ(publisher.link(), MqttState::Link::Down);
    EXPECT_TRUE(publisher.stateText().contains(QStringLiteral("2 waiting")))
        << qPrintable(publisher.stateText());
    EXPECT_EQ(publisher.waiting(), 2);

    // The next connection, after the backoff, sends the refused one again
    // and what followed it, in order; once taken, nothing waits.
    ASSERT_TRUE(QTest::qWaitFor([&] { return broker.published(Topic, 2).size() == 2; }, DeadlineMs))
        << qPrintable(publisher.stateText());
    const std::vector<FakeMqttBroker::Publish> again = broker.published(Topic, 2);
    EXPECT_EQ(seqOf(again[0]), 2);
    EXPECT_EQ(seqOf(again[1]), 3);
    for (const FakeMqttBroker::Publish &p : again)
        broker.puback(p.packetId);
    ASSERT_TRUE(QTest::qWaitFor([&] { return publisher.waiting() == 0; }, DeadlineMs));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return publisher.stateText() == QStringLiteral("MQTT: connected"); }, DeadlineMs))
        << qPrintable(publisher.stateText());
}

const QString Events = Topic + QStringLiteral("/alarms/events");
const QString Alarms = Topic + QStringLiteral("/alarms");

// Alarm change `i`, as the alarm room writes one, without its seq.
QByteArray alarmEvent(int i)
{
    return R"({"time":"2024-12-03T09:07:00+01:00","source":"V0)" + QByteArray::number(i % 4 + 1) +
           R"(","condition":"High","event":"active","value":)" + QByteArray::number(80 + i) +
           R"(,"limit":80})";
}

// A publisher on a stand-in broker that holds the readings' and the alarm
// events' acknowledgements until the test gives them, or that answers at
// once.
struct HeldPublisher
{
    enum class Acks
    {
        Held,
        AtOnce,
    };
    explicit HeldPublisher(Acks acks = Acks::Held)
        : broker(acks == Acks::Held ? Topic : QString()),
          publisher(MqttE2EReadings::settingsFor(broker.port(), Topic),
                    QDir(dir.path()).filePath(QStringLiteral("outbox")), clock, status)
    {
        if (acks == Acks::Held)
            broker.hold(Events);
    }
    bool waitFor(const std::function<bool()> &condition)
    {
        return QTest::qWaitFor(condition, DeadlineMs);
    }

    FakeMqttBroker broker;
    QTemporaryDir dir;
    ManualClock clock;
    StatusLine status;
    MqttPublisher publisher;
};

TEST(MqttLinkAlarms, EventsGoAheadOfWaitingReadingsEachInOrderAndLeaveOnTheirOwnAcknowledgements)
{
    HeldPublisher h;
    h.publisher.start();
    // All of these wait for the connection (the broker answers from this
    // thread's loop).
    h.publisher.publish(reading(1));
    h.publisher.publishAlarmEvent(alarmEvent(1));
    h.publisher.publish(reading(2));
    h.publisher.publishAlarmEvent(alarmEvent(2));
    h.publisher.publish(reading(3));
    EXPECT_EQ(h.publisher.waiting(), 3);
    EXPECT_EQ(h.publisher.alarmEventsWaiting(), 2);
    EXPECT_TRUE(
        h.publisher.stateText().contains(QStringLiteral("3 readings and 2 alarm events waiting")))
        << qPrintable(h.publisher.stateText());

    ASSERT_TRUE(h.waitFor([&] { return h.broker.published(Topic, 1).size() == 3; }))
        << qPrintable(h.publisher.stateText());
    ASSERT_TRUE(h.waitFor([&] { return h.broker.published(Events, 1).size() == 2; }));
    // The changes first, then the readings; each in its order.
    std::vector<QString> order;
    for (const FakeMqttBroker::Publish &p : h.broker.published())
        if (p.topic == Topic || p.topic == Events)
            order.push_back(p.topic == Events ? QStringLiteral("e%1").arg(seqOf(p))
                                              : QStringLiteral("r%1").arg(seqOf(p)));
    EXPECT_EQ(order, (std::vector<QString>{"e1", "e2", "r1", "r2", "r3"}));
    const std::vector<FakeMqttBroker::Publish> events = h.broker.published(Events, 1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(events[size_t(i)].payload,
                  alarmEvent(i + 1).chopped(1) + ",\"seq\":" + QByteArray::number(i + 1) + '}');
        EXPECT_EQ(events[size_t(i)].qos, 1);
        EXPECT_FALSE(events[size_t(i)].retain);
    }

    // The second change acknowledged holds nothing: the first still waits.
    // The readings' acknowledgements move only the readings.
    h.broker.puback(events[1].packetId);
    for (const FakeMqttBroker::Publish &p : h.broker.published(Topic, 1))
        h.broker.puback(p.packetId);
    ASSERT_TRUE(h.waitFor([&] { return h.publisher.waiting() == 0; }));
    EXPECT_EQ(h.publisher.alarmEventsWaiting(), 2);

    // The connection breaks with the first change in flight: it goes again,
    // alone until taken, then the second, which the broker had but the
    // outbox could not yet let go.
    h.broker.drop();
    ASSERT_TRUE(h.waitFor([&] { return h.broker.published(Events, 2).size() == 1; }))
        << qPrintable(h.publisher.stateText());
    EXPECT_TRUE(h.broker.published(Topic, 2).empty());
    EXPECT_EQ(seqOf(h.broker.published(Events, 2)[0]), 1);
    h.broker.puback(h.broker.published(Events, 2)[0].packetId);
    ASSERT_TRUE(h.waitFor([&] { return h.broker.published(Events, 2).size() == 2; }));
    EXPECT_EQ(seqOf(h.broker.published(Events, 2)[1]), 2);
    h.broker.puback(h.broker.published(Events, 2)[1].packetId);
    ASSERT_TRUE(h.waitFor([&] { return h.publisher.alarmEventsWaiting() == 0; }));
    EXPECT_TRUE(h.waitFor([&] {
        return h.publisher.stateText() == QStringLiteral("MQTT: connected");
    })) << qPrintable(h.publisher.stateText());
}

// A backlog of readings after an outage fills the window; a change of an
// alarm meanwhile is the next to go, not the last.
TEST(MqttLinkAlarms, AnEventGoesAheadOfABacklogOfReadings)
{
    HeldPublisher h;
    h.publisher.start();
    for (int i = 1; i <= 30; ++i)
        h.publisher.publish(reading(i));
    ASSERT_TRUE(h.waitFor([&] { return h.broker.published(Topic).size() == MqttLink::Window; }))
        << qPrintable(h.publisher.stateText());
    h.publisher.publishAlarmEvent(alarmEvent(1));
    for (const FakeMqttBroker::Publish &p : h.broker.published(Topic))
        h.broker.puback(p.packetId);
    ASSERT_TRUE(h.waitFor([&] { return h.broker.published(Topic).size() == 30; }));
    ASSERT_EQ(h.broker.published(Events).size(), 1u);
    qint64 readingsBefore = 0;
    for (const FakeMqttBroker::Publish &p : h.broker.published()) {
        if (p.topic == Events)
            break;
        readingsBefore += p.topic == Topic;
    }
    EXPECT_EQ(readingsBefore, MqttLink::Window);
}

std::vector<qint64> seqsOf(const std::vector<FakeMqttBroker::Publish> &sent)
{
    std::vector<qint64> seqs;
    for (const FakeMqttBroker::Publish &p : sent)
        seqs.push_back(seqOf(p));
    return seqs;
}

const QString EventsRefused =
    QStringLiteral("alarm events refused by the broker: not authorized, topic "
                   "quenovars/link/panel1/alarms/events");

// Rules that deny the alarm events' topic (written before the logger sent
// any) must not stop the readings: the events pause, kept, and are tried
// again, one at a time and less often, until the broker takes them.
TEST(MqttLinkAlarms, RefusedEventsPauseAloneWhileTheReadingsGoOnAndAreTriedAgainLessOften)
{
    HeldPublisher h(HeldPublisher::Acks::AtOnce);
    h.broker.refuse(Events, 0x87);
    h.publisher.start();
    for (int i = 1; i <= 3; ++i) {
        h.publisher.publish(reading(i));
        h.publisher.publishAlarmEvent(alarmEvent(i));
    }
    const QString paused = QStringLiteral("MQTT: connected: ") + EventsRefused +
                           QStringLiteral("; 3 alarm events waiting");
    ASSERT_TRUE(h.waitFor([&] { return h.publisher.stateText() == paused; }))
        << qPrintable(h.publisher.stateText());
    EXPECT_EQ(h.publisher.waiting(), 0);
    EXPECT_EQ(h.publisher.alarmEventsWaiting(), 3);
    EXPECT_EQ(seqsOf(h.broker.published(Topic)), (std::vector<qint64>{1, 2, 3}));

    // Readings made while the events wait go at once.
    h.publisher.publish(reading(4));
    ASSERT_TRUE(h.waitFor([&] { return h.broker.published(Topic).size() == 4; }));
    ASSERT_TRUE(h.waitFor([&] { return h.publisher.waiting() == 0; }));

    // Tried again after a second: the oldest alone, refused again; the next
    // try waits twice as long.
    ASSERT_TRUE(h.waitFor([&] { return h.broker.published(Events).size() == 4; }));
    h.broker.refuse(Events, 0);
    ASSERT_TRUE(h.waitFor([&] { return h.publisher.alarmEventsWaiting() == 0; }))
        << qPrintable(h.publisher.stateText());
    const std::vector<FakeMqttBroker::Publish> events = h.broker.published(Events);
    EXPECT_EQ(seqsOf(events), (std::vector<qint64>{1, 2, 3, 1, 1, 2, 3}));
    // (A timer may end up to 5% early.)
    EXPECT_GE(events[3].atMs - events[2].atMs, 950);
    EXPECT_GE(events[4].atMs - events[3].atMs, 1900);
    for (const FakeMqttBroker::Publish &p : events)
        EXPECT_EQ(p.connection, 1);
    EXPECT_EQ(h.broker.connections().size(), 1u);
    EXPECT_TRUE(h.waitFor([&] {
        return h.publisher.stateText() == QStringLiteral("MQTT: connected");
    })) << qPrintable(h.publisher.stateText());
}

// The broker takes the first and third of three changes and refuses the
// second: only the first leaves the outbox, the second goes again alone,
// then the third.
TEST(MqttLinkAlarms, AnEventRefusedAmongTakenOnesHoldsItsOutboxThereAndGoesAgainFirst)
{
    HeldPublisher h;
    h.publisher.start();
    for (int i = 1; i <= 3; ++i)
        h.publisher.publishAlarmEvent(alarmEvent(i));
    ASSERT_TRUE(h.waitFor([&] { return h.broker.published(Events).size() == 3; }));
    const std::vector<FakeMqttBroker::Publish> sent = h.broker.published(Events);
    h.broker.puback(sent[0].packetId);
    h.broker.puback(sent[1].packetId, 0x87);
    h.broker.puback(sent[2].packetId);
    ASSERT_TRUE(h.waitFor([&] { return h.publisher.stateText().contains(EventsRefused); }))
        << qPrintable(h.publisher.stateText());
    ASSERT_TRUE(h.waitFor([&] { return h.publisher.alarmEventsWaiting() == 2; }));
    EXPECT_EQ(h.publisher.link(), MqttState::Link::Connected);

    ASSERT_TRUE(h.waitFor([&] { return h.broker.published(Events).size() == 4; }));
    EXPECT_EQ(seqOf(h.broker.published(Events)[3]), 2);
    h.broker.puback(h.broker.published(Events)[3].packetId);
    ASSERT_TRUE(h.waitFor([&] { return h.broker.published(Events).size() == 5; }));
    EXPECT_EQ(seqOf(h.broker.published(Events)[4]), 3);
    h.broker.puback(h.broker.published(Events)[4].packetId);
    ASSERT_TRUE(h.waitFor([&] { return h.publisher.alarmEventsWaiting() == 0; }));
    EXPECT_TRUE(h.waitFor([&] {
        return h.publisher.stateText() == QStringLiteral("MQTT: connected");
    })) << qPrintable(h.publisher.stateText());
}

// A broker may close the connection on a message it refuses: on a new
// connection the refused events wait, and the readings go first.
TEST(MqttLinkAlarms, RefusedEventsWaitOnANewConnectionWhileTheReadingsGoFirst)
{
    HeldPublisher h(HeldPublisher::Acks::AtOnce);
    h.broker.refuse(Events, 0x87);
    h.publisher.start();
    for (int i = 1; i <= 3; ++i)
        h.publisher.publishAlarmEvent(alarmEvent(i));
    ASSERT_TRUE(h.waitFor([&] { return h.publisher.stateText().contains(EventsRefused); }))
        << qPrintable(h.publisher.stateText());
    h.broker.drop();
    ASSERT_TRUE(h.waitFor([&] { return h.publisher.link() == MqttState::Link::Down; }));
    // Down, the link's reason is said, and the events are counted with the
    // readings.
    EXPECT_TRUE(h.publisher.stateText().contains(QStringLiteral(", 3 alarm events waiting: ")))
        << qPrintable(h.publisher.stateText());
    EXPECT_FALSE(h.publisher.stateText().contains(EventsRefused))
        << qPrintable(h.publisher.stateText());
    h.publisher.publish(reading(1));
    ASSERT_TRUE(h.waitFor([&] { return h.broker.published(Topic, 2).size() == 1; }))
        << qPrintable(h.publisher.stateText());
    ASSERT_TRUE(h.waitFor([&] { return h.publisher.waiting() == 0; }));
    EXPECT_TRUE(h.broker.published(Events, 2).empty());
    EXPECT_TRUE(h.waitFor([&] {
        return h.publisher.stateText() == QStringLiteral("MQTT: connected: ") + EventsRefused +
                                              QStringLiteral("; 3 alarm events waiting");
    })) << qPrintable(h.publisher.stateText());
    // Then the oldest alone.
    ASSERT_TRUE(h.waitFor([&] { return h.broker.published(Events, 2).size() == 1; }));
    EXPECT_EQ(seqOf(h.broker.published(Events, 2).front()), 1);
}

// A broker that breaks the connection on an alarm event, unanswered: each
// new connection takes the readings, and the events are tried again on
// their own, less often, until the broker takes them.
TEST(MqttLinkAlarms, ABrokerThatClosesTheConnectionOnAnEventDoesNotHoldTheReadingsBack)
{
    HeldPublisher h(HeldPublisher::Acks::AtOnce);
    h.broker.closeOn(Events);
    h.publisher.publishAlarmEvent(alarmEvent(1));
    h.publisher.publishAlarmEvent(alarmEvent(2));
    h.publisher.publish(reading(1));
    h.publisher.publish(reading(2));
    h.publisher.start();
    // The first connection ends on the first change, ahead of the readings;
    // the second takes the readings.
    ASSERT_TRUE(h.waitFor([&] { return h.publisher.waiting() == 0; }))
        << qPrintable(h.publisher.stateText());
    EXPECT_EQ(seqsOf(h.broker.published(Topic, 2)), (std::vector<qint64>{1, 2}));
    EXPECT_EQ(seqsOf(h.broker.published(Events)), (std::vector<qint64>{1}));
    EXPECT_EQ(h.publisher.alarmEventsWaiting(), 2);

    // Tried again alone, it ends the second connection; the third takes the
    // reading made meanwhile, and then the events once the broker has them.
    ASSERT_TRUE(h.waitFor([&] { return h.broker.published(Events, 2).size() == 1; }))
        << qPrintable(h.publisher.stateText());
    EXPECT_EQ(seqOf(h.broker.published(Events, 2).front()), 1);
    h.broker.closeOn(Events, false);
    h.publisher.publish(reading(3));
    ASSERT_TRUE(h.waitFor([&] { return h.publisher.waiting() == 0; }))
        << qPrintable(h.publisher.stateText());
    EXPECT_EQ(seqsOf(h.broker.published(Topic, 3)), (std::vector<qint64>{3}));
    ASSERT_TRUE(h.waitFor([&] { return h.publisher.alarmEventsWaiting() == 0; }))
        << qPrintable(h.publisher.stateText());
    EXPECT_EQ(seqsOf(h.broker.published(Events, 3)), (std::vector<qint64>{1, 2}));
    EXPECT_TRUE(h.waitFor([&] {
        return h.publisher.stateText() == QStringLiteral("MQTT: connected");
    })) << qPrintable(h.publisher.stateText());
}

TEST(MqttLinkAlarms, TheNewestListIsRetainedAtOnceAndOnEveryConnection)
{
    HeldPublisher h;
    // Given before there is a link: kept for it.
    h.publisher.publishAlarms(R"([{"source":"V01"}])");
    h.publisher.start();
    ASSERT_TRUE(h.waitFor([&] { return h.broker.published(Alarms, 1).size() == 1; }))
        << qPrintable(h.publisher.stateText());
    // After "online", so a subscriber never sees a list from a link that
    // is not up.
    EXPECT_EQ(h.broker.published().front().topic, Topic + QStringLiteral("/status"));
    const FakeMqttBroker::Publish first = h.broker.published(Alarms, 1).front();
    EXPECT_EQ(first.payload, QByteArray(R"([{"source":"V01"}])"));
    EXPECT_TRUE(first.retain);
    EXPECT_EQ(first.qos, 1);

    // Connected: each new list goes at once; none is queued behind another.
    h.publisher.publishAlarms(R"([{"source":"V02"}])");
    h.publisher.publishAlarms("[]");
    ASSERT_TRUE(h.waitFor([&] { return h.broker.published(Alarms, 1).size() == 3; }));
    EXPECT_EQ(h.broker.published(Alarms, 1).back().payload, QByteArray("[]"));

    // A broker that comes back without it gets the newest only.
    h.broker.drop();
    ASSERT_TRUE(h.waitFor([&] { return h.broker.published(Alarms, 2).size() == 1; }))
        << qPrintable(h.publisher.stateText());
    EXPECT_EQ(h.broker.published(Alarms, 2).front().payload, QByteArray("[]"));
    EXPECT_TRUE(h.broker.published(Alarms, 2).front().retain);
}

TEST(MqttLinkAlarms, ARefusedListIsToldAndTheReadingsGoOn)
{
    HeldPublisher h;
    h.broker.refuse(Alarms, 0x87);
    h.publisher.publishAlarms("[]");
    h.publisher.start();
    const QString refused = QStringLiteral("MQTT: connected: the list of alarms refused by the "
                                           "broker: not authorized, topic "
                                           "quenovars/link/panel1/alarms");
    ASSERT_TRUE(h.waitFor([&] { return h.publisher.stateText() == refused; }))
        << qPrintable(h.publisher.stateText());
    h.publisher.publish(reading(1));
    ASSERT_TRUE(h.waitFor([&] { return h.broker.published(Topic).size() == 1; }));
    h.broker.puback(h.broker.published(Topic).front().packetId);
    ASSERT_TRUE(h.waitFor([&] { return h.publisher.waiting() == 0; }));
    EXPECT_EQ(h.publisher.link(), MqttState::Link::Connected);

    // Taken at last: the refusal is no longer said.
    h.broker.refuse(Alarms, 0);
    h.publisher.publishAlarms(R"([{"source":"V01"}])");
    EXPECT_TRUE(h.waitFor([&] {
        return h.publisher.stateText() == QStringLiteral("MQTT: connected");
    })) << qPrintable(h.publisher.stateText());
}

using std::chrono::seconds;

TEST(MqttBackoff, OnlyAConnectionThatLastedAMinuteStartsTheWaitsAgain)
{
    struct Case
    {
        const char *name;
        std::vector<long> lasted; // seconds each connection was up before it ended
        std::vector<long> waits;  // seconds waited after each
    };
    const Case cases[] = {
        {"no connection made", {0, 0, 0, 0, 0, 0, 0, 0}, {1, 2, 4, 8, 16, 32, 60, 60}},
        {"closed right after accepting", {1, 1, 1, 1, 1, 1, 1}, {1, 2, 4, 8, 16, 32, 60}},
        {"up for just under a minute", {59, 59, 59, 59, 59, 59, 59}, {1, 2, 4, 8, 16, 32, 60}},
        {"up for a minute each time", {60, 60, 60, 60}, {1, 1, 1, 1}},
        {"short failures, a working hour, short failures",
         {0, 0, 0, 3600, 0, 5, 0},
         {1, 2, 4, 1, 2, 4, 8}},
    };
    for (const Case &c : cases) {
        MqttBackoff backoff;
        std::vector<long> waits;
        for (const long lasted : c.lasted)
            waits.push_back(long(backoff.next(seconds(lasted)).count()));
        EXPECT_EQ(waits, c.waits) << c.name;
    }
}

// Two loggers with one client_id, or a broker that closes every new
// connection: whatever a connection lasted short of a minute, after the
// first minute there are at most 10 tries in any minute.
TEST(MqttBackoff, ConnectionsThatDropSoonAreTriedAtMostTenTimesAMinute)
{
    for (const long lasted : {0L, 1L, 10L, 30L, 59L}) {
        MqttBackoff backoff;
        std::vector<long> tries; // seconds from the first try
        for (long at = 0; at < 3600;) {
            tries.push_back(at);
            at += lasted + long(backoff.next(seconds(lasted)).count());
        }
        for (long from = 60; from + 60 <= 3600; ++from) {
            const auto inMinute = std::count_if(tries.begin(), tries.end(),
                                                [&](long t) { return t >= from && t < from + 60; });
            ASSERT_LE(inMinute, 10) << "lasted " << lasted << " s, minute from " << from << " s";
        }
        // It keeps trying: at least once in every two minutes.
        EXPECT_GE(tries.size(), size_t(3600 / (120 + lasted))) << "lasted " << lasted << " s";
    }
}

} // namespace
