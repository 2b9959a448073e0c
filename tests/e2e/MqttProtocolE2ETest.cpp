// The link against brokers that misbehave on purpose (a fake one on a local
// port): MQTT 5 or 3.1.1 and which is kept, a broker that closes every
// connection right after accepting it, a refused "online" status, and the
// pace of a backlog. The backoff runs fifty times faster here: a minute of
// it is 1.2 s.
#include "FakeMqttBroker.h"
#include "LinkOnThread.h"
#include "support/QtPrinters.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>

namespace {

constexpr int DeadlineMs = 20000;
constexpr double TimeScale = 1.0 / 50;
constexpr qint64 ScaledMinuteMs = 1200;
const QString Topic = QStringLiteral("quenovars/protocol/panel1");
const QString RightAfterAccepting =
    QStringLiteral("the broker closed the connection right after accepting it (another client "
                   "with the same client_id? a broker that closes new connections?)");

bool waitFor(const std::function<bool()> &condition, int deadlineMs = DeadlineMs)
{
    return QTest::qWaitFor(condition, deadlineMs);
}

MqttSettings settingsFor(const FakeMqttBroker &broker, int maxRate = MqttSettings::DefaultMaxRate)
{
    MqttSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = broker.port();
    settings.topic = Topic;
    settings.maxRate = maxRate;
    return settings;
}

ReadingMessage reading(int i)
{
    ReadingMessage m;
    m.time = QDateTime(QDate(2024, 12, 3), QTime(9, 7)).addSecs(i);
    m.values = {float(i), 0, 0, 0};
    return m;
}

qint64 seqOf(const FakeMqttBroker::Publish &p)
{
    return QJsonDocument::fromJson(p.payload).object().value(QStringLiteral("seq")).toInteger();
}

std::vector<int> protocols(const FakeMqttBroker &broker)
{
    std::vector<int> out;
    for (const FakeMqttBroker::Connection &c : broker.connections())
        out.push_back(c.protocol);
    return out;
}

TEST(MqttProtocol, Mqtt5WhereTheBrokerSpeaksItElse311AndWhatWorkedIsKept)
{
    struct Case
    {
        const char *name;
        FakeMqttBroker::V5Answer answer;
        std::vector<int> untilConnected; // the protocol of each connection
    };
    const Case cases[] = {
        {"speaks 5", FakeMqttBroker::V5Answer::Accept, {5}},
        {"refuses 5 in a CONNACK of 5", FakeMqttBroker::V5Answer::RefuseVersion, {5, 4}},
        {"refuses 5 in a CONNACK of 3.1.1", FakeMqttBroker::V5Answer::AnswerAsOld, {5, 4}},
        {"closes the connection on a CONNECT of 5", FakeMqttBroker::V5Answer::Close, {5, 4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeMqttBroker broker;
        broker.answerV5With(c.answer);
        LinkOnThread link(settingsFor(broker), TimeScale);
        ASSERT_TRUE(waitFor([&] { return link.connected(); })) << qPrintable(link.last().reason);
        EXPECT_EQ(protocols(broker), c.untilConnected);
        // Taking up 3.1.1 is part of the first try: the link was not down.
        EXPECT_EQ(link.changes().size(), 1u) << qPrintable(link.changes().front().reason);

        link.append(reading(1));
        ASSERT_TRUE(waitFor([&] { return link.waiting() == 0; }));
        ASSERT_EQ(broker.published(Topic).size(), 1u);

        // The connection breaks: the next one speaks what worked at once.
        broker.drop();
        ASSERT_TRUE(waitFor([&] {
            return broker.connections().size() == c.untilConnected.size() + 1 && link.connected();
        })) << qPrintable(link.last().reason);
        EXPECT_EQ(broker.connections().back().protocol, c.untilConnected.back());
    }
}

// A broker that takes the connection and closes it at once, each time (a
// second logger with the same client_id, a broker that closes new
// connections): after the first minute the link tries at most 10 times a
// minute, and says what likely happens.
TEST(MqttProtocol, ABrokerThatClosesEachConnectionRightAfterAcceptingIsTriedAtMostTenTimesAMinute)
{
    struct Case
    {
        const char *name;
        FakeMqttBroker::V5Answer answer;
        int disconnectReason;
        int protocol;
        QString reason;
    };
    const Case cases[] = {
        {"3.1.1", FakeMqttBroker::V5Answer::RefuseVersion, 0, 4, RightAfterAccepting},
        {"MQTT 5, session taken over", FakeMqttBroker::V5Answer::Accept, 0x8e, 5,
         QStringLiteral("the broker closed the connection: another client connected with the same "
                        "client_id")},
        {"MQTT 5, no reason given", FakeMqttBroker::V5Answer::Accept, 0, 5, RightAfterAccepting},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeMqttBroker broker;
        broker.answerV5With(c.answer);
        broker.closeAfterAccepting(true, c.disconnectReason);
        LinkOnThread link(settingsFor(broker), TimeScale);
        // Five minutes of the link's time.
        ASSERT_TRUE(waitFor([&] { return link.elapsedMs() >= 5 * ScaledMinuteMs; }));
        EXPECT_EQ(link.last().link, MqttState::Link::Down);
        EXPECT_EQ(link.last().reason, c.reason);
        EXPECT_EQ(broker.connections().back().protocol, c.protocol);

        std::vector<qint64> at;
        for (const FakeMqttBroker::Connection &connection : broker.connections())
            at.push_back(connection.atMs);
        for (qint64 from = ScaledMinuteMs; from + ScaledMinuteMs <= at.back(); from += 10) {
            const auto inMinute = std::count_if(at.begin(), at.end(), [&](qint64 t) {
                return t >= from && t < from + ScaledMinuteMs;
            });
            ASSERT_LE(inMinute, 10) << "the minute from " << from << " ms of " << at.size();
        }
        const auto later =
            std::count_if(at.begin(), at.end(), [](qint64 t) { return t >= ScaledMinuteMs; });
        // It goes on trying.
        EXPECT_GE(later, 2) << at.size();
    }
}

// A PUBACK with a failure code keeps the reading and ends the connection
// with the refusal; the next connection, after the backoff, sends it again.
// A code below 0x80 is a success.
TEST(MqttProtocol, AReadingTheBrokerRefusesStaysAndIsSentAgainOnTheNextConnection)
{
    struct Case
    {
        int reasonCode;
        const char *reason; // empty: delivered
    };
    const Case cases[] = {
        {0x87, "refused by the broker: not authorized, topic quenovars/protocol/panel1"},
        {0x97, "refused by the broker: quota exceeded, topic quenovars/protocol/panel1"},
        {0x90, "refused by the broker: topic name invalid, topic quenovars/protocol/panel1"},
        {0x99, "refused by the broker: payload format invalid, topic quenovars/protocol/panel1"},
        {0x10, ""}, // no matching subscribers
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reasonCode);
        FakeMqttBroker broker;
        broker.refuse(Topic, c.reasonCode);
        LinkOnThread link(settingsFor(broker), TimeScale);
        link.append(reading(1));
        link.append(reading(2));
        if (QByteArray(c.reason).isEmpty()) {
            ASSERT_TRUE(waitFor([&] { return link.waiting() == 0; }))
                << qPrintable(link.last().reason);
            EXPECT_TRUE(link.connected());
            continue;
        }
        ASSERT_TRUE(waitFor([&] { return link.last().link == MqttState::Link::Down; }));
        EXPECT_EQ(link.last().reason, QString::fromUtf8(c.reason));
        EXPECT_EQ(link.waiting(), 2);
        ASSERT_TRUE(waitFor([&] { return broker.published(Topic, 2).size() >= 1; }));
        EXPECT_EQ(seqOf(broker.published(Topic, 2).front()), 1);
        EXPECT_EQ(link.waiting(), 2);
    }
}

TEST(MqttProtocol, ARefusedOnlineStatusIsToldAndTheReadingsGoOn)
{
    FakeMqttBroker broker;
    broker.refuse(Topic + QStringLiteral("/status"), 0x87);
    LinkOnThread link(settingsFor(broker), TimeScale);
    const QString told = QStringLiteral("\"online\" refused by the broker: not authorized, topic "
                                        "quenovars/protocol/panel1/status");
    ASSERT_TRUE(waitFor([&] { return link.connected() && link.last().reason == told; }))
        << qPrintable(link.last().reason);
    for (int i = 1; i <= 3; ++i)
        link.append(reading(i));
    ASSERT_TRUE(waitFor([&] { return link.waiting() == 0; })) << qPrintable(link.last().reason);
    const std::vector<FakeMqttBroker::Publish> readings = broker.published(Topic);
    ASSERT_EQ(readings.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(seqOf(readings[size_t(i)]), i + 1);
    EXPECT_EQ(broker.connections().size(), 1u);
    EXPECT_TRUE(link.connected());
}

// A backlog leaves at max_rate readings a second at most (a tenth of a
// second's worth at once), in order; without a limit, as fast as the
// broker acknowledges.
TEST(MqttProtocol, ABacklogLeavesAtMostMaxRateReadingsASecondInOrder)
{
    constexpr int Count = 250;
    for (const int maxRate : {100, 0}) {
        SCOPED_TRACE(maxRate);
        FakeMqttBroker broker;
        LinkOnThread link(settingsFor(broker, maxRate), TimeScale);
        for (int i = 1; i <= Count; ++i)
            link.append(reading(i));
        ASSERT_TRUE(waitFor([&] { return link.waiting() == 0; })) << link.waiting();
        const std::vector<FakeMqttBroker::Publish> got = broker.published(Topic);
        ASSERT_EQ(got.size(), size_t(Count));
        for (int i = 0; i < Count; ++i)
            ASSERT_EQ(seqOf(got[size_t(i)]), i + 1);

        const double seconds = double(got.back().atMs - got.front().atMs) / 1000.0;
        const double rate = seconds > 0 ? double(Count - 1) / seconds : 0;
        std::cout << "max_rate " << maxRate << ": " << Count << " readings in " << seconds << " s, "
                  << rate << " a second\n";
        if (maxRate == 0) {
            EXPECT_GT(rate, 100.0);
            continue;
        }
        // The bucket holds a tenth of a second's worth: in any second at
        // most that many more than the rate leave. They are counted where
        // they arrive, and a busy machine may hand the broker a few late
        // ones together with the next: another tenth is allowed for that.
        const int burst = maxRate / 10;
        for (size_t i = 0; i < got.size(); ++i) {
            const auto inSecond = std::count_if(
                got.begin() + qsizetype(i), got.end(),
                [&](const FakeMqttBroker::Publish &p) { return p.atMs < got[i].atMs + 1000; });
            ASSERT_LE(inSecond, maxRate + 2 * burst) << "from reading " << i + 1;
        }
        EXPECT_GE(seconds, 0.9 * double(Count - burst) / double(maxRate));
    }
}

} // namespace
