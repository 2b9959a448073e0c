// The settings dialog's connection test against a stand-in broker: what it
// says when the broker takes MQTT 5, only 3.1.1, or nothing listens, that it
// leaves nothing on the broker, and that a broker that never answers ends it
// at its deadline.
#include "mqtt/MqttConnectionCheck.h"
#include "e2e/FakeMqttBroker.h"
#include "mqtt/FreePort.h"
#include "support/QtPrinters.h"

#include <QSignalSpy>
#include <QTest>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int DeadlineMs = 20000;

MqttSettings local(quint16 port)
{
    MqttSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port;
    s.topic = QStringLiteral("quenovars/check/panel1");
    return s;
}

struct Case
{
    const char *name;
    // Without a broker: a port nothing listens on.
    bool broker;
    FakeMqttBroker::V5Answer answer;
    bool connected;
    // Expected text, %1 the broker's host:port.
    const char *text;
    // Protocols of the connections the broker saw.
    std::vector<int> protocols;
};

class MqttConnectionCheckCases : public ::testing::TestWithParam<Case>
{
};

TEST_P(MqttConnectionCheckCases, SaysHowTheTryWent)
{
    const Case &c = GetParam();
    FakeMqttBroker broker;
    broker.answerV5With(c.answer);
    const quint16 port = c.broker ? broker.port() : freeLocalPort();
    ASSERT_NE(port, 0);
    const MqttSettings settings = local(port);

    MqttConnectionCheck check;
    QSignalSpy finished(&check, &MqttConnectionCheck::finished);
    check.start(settings);
    EXPECT_TRUE(check.isRunning());
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 1; }, DeadlineMs));
    EXPECT_EQ(finished[0][0].toBool(), c.connected);
    EXPECT_EQ(finished[0][1].toString(), QString::fromUtf8(c.text).arg(settings.brokerText()));

    std::vector<int> protocols;
    for (const FakeMqttBroker::Connection &connection : broker.connections())
        protocols.push_back(connection.protocol);
    EXPECT_EQ(protocols, c.protocols);
    // A test is no reading and no status: the historian sees nothing of it.
    EXPECT_TRUE(broker.published().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Brokers, MqttConnectionCheckCases,
    ::testing::Values(
        Case{
            "Mqtt5", true, FakeMqttBroker::V5Answer::Accept, true, "Connected to %1 (MQTT 5)", {5}},
        Case{"RefusesVersion5",
             true,
             FakeMqttBroker::V5Answer::RefuseVersion,
             true,
             "Connected to %1 (MQTT 3.1.1)",
             {5, 4}},
        Case{"AnswersAsOld",
             true,
             FakeMqttBroker::V5Answer::AnswerAsOld,
             true,
             "Connected to %1 (MQTT 3.1.1)",
             {5, 4}},
        Case{"ClosesOnVersion5",
             true,
             FakeMqttBroker::V5Answer::Close,
             true,
             "Connected to %1 (MQTT 3.1.1)",
             {5, 4}},
        Case{"NothingListens",
             false,
             FakeMqttBroker::V5Answer::Accept,
             false,
             "%1 refused the connection: no broker listens there (the broker is not running, "
             "or the port is wrong)",
             {}}),
    [](const ::testing::TestParamInfo<Case> &param) { return std::string(param.param.name); });

// A port that takes the connection (the system's backlog) but never answers.
TEST(MqttConnectionCheck, ABrokerThatNeverAnswersEndsTheTryAtItsDeadline)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(s, 4), 0);
    ASSERT_EQ(::getsockname(s, reinterpret_cast<sockaddr *>(&address), &length), 0);
    const MqttSettings settings = local(ntohs(address.sin_port));

    const std::atomic<bool> cancel = false;
    const MqttConnectionCheck::Result result =
        MqttConnectionCheck::run(settings, std::chrono::milliseconds(300), cancel);
    ::close(s);
    EXPECT_FALSE(result.connected);
    EXPECT_EQ(result.text, QStringLiteral("no answer from %1 within %2 s")
                               .arg(settings.brokerText())
                               .arg(MqttConnectionCheck::Deadline.count()));
}

TEST(MqttConnectionCheck, TheTryNeverTakesTheLoggersOwnClientId)
{
    const struct
    {
        const char *clientId;
        const char *used;
    } cases[] = {{"", ""}, {"  ", ""}, {"line3-logger", "line3-logger-test"}};
    for (const auto &c : cases) {
        MqttSettings s = local(1883);
        s.clientId = QString::fromUtf8(c.clientId);
        EXPECT_EQ(MqttConnectionCheck::clientIdFor(s), QString::fromUtf8(c.used)) << c.clientId;
    }
}

} // namespace
