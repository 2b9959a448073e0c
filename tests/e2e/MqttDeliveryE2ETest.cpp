// The link to a real Mosquitto broker where readings could be lost without
// a word: a topic the broker's rules deny, a backlog drained to a subscriber
// slower than it behind the broker's limit of queued messages, and two
// loggers with one client_id.
#include "LinkOnThread.h"
#include "MqttBroker.h"
#include "MqttSubscriber.h"
#include "core/StatusLine.h"
#include "mqtt/MqttPublisher.h"
#include "support/ManualClock.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <mosquitto.h>
#include <poll.h>

namespace {

constexpr int DeadlineMs = 30000;
const QString Topic = QStringLiteral("quenovars/e2e/panel1");

bool waitFor(const std::function<bool()> &condition, int deadlineMs = DeadlineMs)
{
    return QTest::qWaitFor(condition, deadlineMs);
}

ReadingMessage reading(int i)
{
    ReadingMessage m;
    m.time = QDateTime(QDate(2024, 12, 3), QTime(9, 7)).addSecs(i);
    m.values = {float(i), 0.5f, std::nullopt, -1};
    m.panel = QStringLiteral("Sim");
    return m;
}

qint64 seqOf(const QByteArray &payload)
{
    return QJsonDocument::fromJson(payload).object().value(QStringLiteral("seq")).toInteger();
}

MqttSettingsFile::Loaded settingsFor(const MqttBroker &broker, int maxRate)
{
    MqttSettingsFile::Loaded loaded;
    loaded.found = true;
    loaded.settings.host = QStringLiteral("127.0.0.1");
    loaded.settings.port = broker.port();
    loaded.settings.topic = Topic;
    loaded.settings.maxRate = maxRate;
    return loaded;
}

// A publisher whose outbox already holds `backlog` readings, as after an
// outage or a restart, and starts sending them at once.
struct Publisher
{
    explicit Publisher(const MqttSettingsFile::Loaded &settings, int backlog = 0)
    {
        {
            MqttOutbox outbox(folder());
            outbox.open();
            for (int i = 1; i <= backlog; ++i)
                outbox.append(reading(i));
            outbox.sync();
        }
        publisher = std::make_unique<MqttPublisher>(settings, folder(), clock, status);
        publisher->start();
    }
    QString folder() const { return QDir(dir.path()).filePath(QStringLiteral("outbox")); }

    QTemporaryDir dir;
    ManualClock clock;
    StatusLine status;
    std::unique_ptr<MqttPublisher> publisher;
};

// A historian behind a slow database: a persistent QoS 1 subscriber that
// takes in at most `perSecond` messages a second, driven from the test's
// event loop. The broker keeps what it has not taken yet in its queue for
// it, up to its limit.
class SlowSubscriber
{
public:
    SlowSubscriber(const QString &clientId, int perSecond)
        : m_echoTopic(QStringLiteral("test-echo/") + clientId), m_perSecond(perSecond)
    {
        mosquitto_lib_init();
        m_client = mosquitto_new(clientId.toUtf8().constData(), false, this);
        mosquitto_subscribe_callback_set(
            m_client, [](mosquitto *, void *self, int, int, const int *) {
                static_cast<SlowSubscriber *>(self)->m_subscribed = true;
            });
        mosquitto_message_callback_set(m_client, &SlowSubscriber::onMessage);
        m_pump.setInterval(10);
        QObject::connect(&m_pump, &QTimer::timeout, [this] { pump(); });
    }
    ~SlowSubscriber()
    {
        mosquitto_destroy(m_client);
        mosquitto_lib_cleanup();
    }
    SlowSubscriber(const SlowSubscriber &) = delete;
    SlowSubscriber &operator=(const SlowSubscriber &) = delete;

    bool start(quint16 port)
    {
        if (mosquitto_connect(m_client, "127.0.0.1", port, 30) != MOSQ_ERR_SUCCESS)
            return false;
        for (const QString &topic : {Topic, m_echoTopic})
            mosquitto_subscribe(m_client, nullptr, topic.toUtf8().constData(), 1);
        m_clock.start();
        m_pump.start();
        return true;
    }
    bool subscribed() const { return m_subscribed; }
    bool broken() const { return m_broken; }
    // From now on it takes in all that comes.
    void hurry() { m_perSecond = 0; }

    // Once the broker sends this back, it has sent everything it had queued
    // for this subscriber before.
    void echo()
    {
        const QByteArray payload = QByteArray::number(++m_echoes);
        mosquitto_publish(m_client, nullptr, m_echoTopic.toUtf8().constData(), int(payload.size()),
                          payload.constData(), 1, false);
        m_echoedAt.start();
    }
    // Sends the echo again when it has not come back within a second: the
    // broker may have had no room for it.
    bool echoedOrAgain()
    {
        if (m_echoed > 0)
            return true;
        if (!m_echoedAt.isValid() || m_echoedAt.elapsed() > 1000)
            echo();
        return false;
    }

    const std::vector<qint64> &seqs() const { return m_seqs; }

private:
    static void onMessage(mosquitto *, void *self, const mosquitto_message *message)
    {
        auto *me = static_cast<SlowSubscriber *>(self);
        const QByteArray payload(static_cast<const char *>(message->payload), message->payloadlen);
        if (QString::fromUtf8(message->topic) == me->m_echoTopic)
            ++me->m_echoed;
        else
            me->m_seqs.push_back(seqOf(payload));
    }

    void pump()
    {
        const int socket = mosquitto_socket(m_client);
        if (socket < 0) {
            m_broken = true;
            return;
        }
        // As many messages as its pace allows by now, a second's worth at
        // most saved up.
        const qint64 now = m_clock.elapsed();
        if (m_perSecond > 0)
            m_tokens = std::min(double(m_perSecond),
                                m_tokens + double(now - m_lastMs) * m_perSecond / 1000.0);
        m_lastMs = now;
        pollfd ready{socket, POLLIN, 0};
        while ((m_perSecond == 0 || m_tokens >= 1) && ::poll(&ready, 1, 0) == 1) {
            const size_t before = m_seqs.size();
            if (mosquitto_loop_read(m_client, 1) != MOSQ_ERR_SUCCESS) {
                m_broken = true;
                return;
            }
            m_tokens -= double(m_seqs.size() - before);
        }
        if (mosquitto_want_write(m_client))
            mosquitto_loop_write(m_client, 1);
        mosquitto_loop_misc(m_client);
    }

    const QString m_echoTopic;
    int m_perSecond;
    mosquitto *m_client = nullptr;
    QTimer m_pump;
    QElapsedTimer m_clock;
    qint64 m_lastMs = 0;
    double m_tokens = 0;
    bool m_subscribed = false;
    bool m_broken = false;
    int m_echoes = 0;
    int m_echoed = 0;
    QElapsedTimer m_echoedAt;
    std::vector<qint64> m_seqs;
};

TEST(MqttDeliveryE2E, ATopicTheBrokerRefusesLosesNothingAndArrivesOnceWhenAllowed)
{
    MqttBroker broker;
    const QString always = QStringLiteral("topic readwrite quenovars/e2e/panel1/status\n"
                                          "topic readwrite test-echo/#\n");
    ASSERT_TRUE(broker.setAcl(always + QStringLiteral("topic read quenovars/e2e/panel1\n")));
    ASSERT_TRUE(broker.start()) << qPrintable(broker.output());
    MqttSubscriber historian(QStringLiteral("acl-historian"), {Topic});
    ASSERT_TRUE(historian.start(broker.port()));
    ASSERT_TRUE(waitFor([&] { return historian.subscribed(); })) << qPrintable(broker.output());

    Publisher p(settingsFor(broker, MqttSettings::DefaultMaxRate));
    MqttPublisher &publisher = *p.publisher;
    for (int i = 1; i <= 3; ++i)
        publisher.publish(reading(i));
    const QString refused =
        QStringLiteral("refused by the broker: not authorized, topic quenovars/e2e/panel1");
    ASSERT_TRUE(waitFor([&] { return publisher.stateText().contains(refused); }))
        << qPrintable(publisher.stateText());
    // More come while it is refused; all of them wait.
    for (int i = 4; i <= 5; ++i)
        publisher.publish(reading(i));
    EXPECT_EQ(publisher.waiting(), 5);
    EXPECT_TRUE(publisher.stateText().contains(QStringLiteral("5 waiting")))
        << qPrintable(publisher.stateText());
    EXPECT_TRUE(historian.messages(Topic).empty());

    ASSERT_TRUE(broker.setAcl(always + QStringLiteral("topic readwrite quenovars/e2e/panel1\n")));
    ASSERT_TRUE(broker.reload()) << qPrintable(broker.output());
    ASSERT_TRUE(waitFor([&] { return publisher.waiting() == 0; }))
        << qPrintable(publisher.stateText());
    // Once the broker has acknowledged them all, a message the historian
    // sends itself comes back after everything sent to it before.
    const int echo = historian.echo();
    ASSERT_TRUE(waitFor([&] { return historian.echoed(echo); }));
    const std::vector<MqttSubscriber::Message> got = historian.messages(Topic);
    ASSERT_EQ(got.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(got[size_t(i)].payload, reading(i + 1).json(i + 1));
    EXPECT_TRUE(waitFor([&] { return publisher.link() == MqttState::Link::Connected; }));
}

// 3,000 readings waited; the historian takes 150 a second and the broker
// queues at most 1,000 for it (Mosquitto's default). Paced at 200 a second
// the queue stays below its limit and every reading arrives; unpaced, the
// broker takes them faster than the historian and drops what does not fit.
TEST(MqttDeliveryE2E, ABacklogPacedForASlowSubscriberLosesNoneAndUnpacedLosesSome)
{
    constexpr int Count = 3000;
    constexpr int SubscriberRate = 150;
    struct Case
    {
        const char *name;
        int maxRate;
        bool losesNone;
    };
    const Case cases[] = {
        {"paced at 200 a second", 200, true},
        {"unpaced", 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MqttBroker broker;
        broker.limitQueue(1000);
        ASSERT_TRUE(broker.start()) << qPrintable(broker.output());
        SlowSubscriber historian(QStringLiteral("slow-historian"), SubscriberRate);
        ASSERT_TRUE(historian.start(broker.port()));
        ASSERT_TRUE(waitFor([&] { return historian.subscribed(); }));

        QElapsedTimer drain;
        drain.start();
        Publisher p(settingsFor(broker, c.maxRate), Count);
        MqttPublisher &publisher = *p.publisher;
        ASSERT_TRUE(waitFor([&] { return publisher.waiting() == 0 || historian.broken(); },
                            3 * Count / SubscriberRate * 1000))
            << qPrintable(publisher.stateText());
        const double seconds = double(drain.elapsed()) / 1000.0;
        std::cout << c.name << ": " << Count << " readings left the outbox in " << seconds << " s ("
                  << double(Count) / seconds << " a second)\n";
        if (!c.losesNone)
            historian.hurry();
        ASSERT_TRUE(waitFor([&] { return historian.echoedOrAgain() || historian.broken(); },
                            3 * Count / SubscriberRate * 1000));
        ASSERT_FALSE(historian.broken());
        const std::vector<qint64> &seqs = historian.seqs();
        std::cout << c.name << ": the subscriber got " << seqs.size() << " of " << Count << "\n";
        // In order, none twice.
        EXPECT_TRUE(std::adjacent_find(seqs.begin(), seqs.end(),
                                       [](qint64 a, qint64 b) { return b <= a; }) == seqs.end());
        if (c.losesNone)
            EXPECT_EQ(seqs.size(), size_t(Count));
        else
            EXPECT_LT(seqs.size(), size_t(Count));
    }
}

// Two loggers with one client_id: the broker ends the older connection each
// time the other one connects. Both back off to a few tries a minute and
// say why (the backoff runs fifty times faster: a minute is 1.2 s).
TEST(MqttDeliveryE2E, TwoLoggersWithOneClientIdBackOffAndSaySo)
{
    constexpr qint64 ScaledMinuteMs = 1200;
    MqttBroker broker;
    ASSERT_TRUE(broker.start()) << qPrintable(broker.output());
    MqttSettings settings = settingsFor(broker, 0).settings;
    settings.clientId = QStringLiteral("twin-logger");
    LinkOnThread first(settings, 1.0 / 50);
    LinkOnThread second(settings, 1.0 / 50);
    ASSERT_TRUE(waitFor([&] { return first.elapsedMs() >= 5 * ScaledMinuteMs; }));

    // Mosquitto 2.0 closes the older connection without a reason, also to
    // MQTT 5 clients: the link can only say what is likely.
    const QString likely = QStringLiteral("(another client with the same client_id?)");
    for (const LinkOnThread *link : {&first, &second}) {
        std::vector<qint64> at;
        bool told = false;
        for (const LinkOnThread::Change &change : link->changes()) {
            if (change.link == MqttState::Link::Connected)
                at.push_back(change.atMs);
            told = told || change.reason.endsWith(likely);
        }
        EXPECT_TRUE(told) << qPrintable(link->last().reason);
        ASSERT_FALSE(at.empty());
        for (qint64 from = ScaledMinuteMs; from + ScaledMinuteMs <= link->elapsedMs(); from += 10) {
            const auto inMinute = std::count_if(at.begin(), at.end(), [&](qint64 t) {
                return t >= from && t < from + ScaledMinuteMs;
            });
            ASSERT_LE(inMinute, 10) << "the minute from " << from << " ms of " << at.size();
        }
    }
}

} // namespace
