// The link against a stand-in broker that acknowledges only when the test
// says so: a reading leaves the outbox on its PUBACK and not before, in
// order, and what was not acknowledged goes again after the connection
// breaks.
#include "core/StatusLine.h"
#include "mqtt/MqttPublisher.h"
#include "support/ManualClock.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

constexpr int DeadlineMs = 20000;
const QString Topic = QStringLiteral("quenovars/link/panel1");

// Takes one client at a time, accepts its login, records what it publishes
// and answers a PUBACK only through puback(). Enough of MQTT 3.1.1 for that.
class StandInBroker
{
public:
    struct Publish
    {
        int connection = 0;
        QString topic;
        int qos = 0;
        bool retain = false;
        quint16 packetId = 0;
        QByteArray payload;
    };

    StandInBroker()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *next = m_server.nextPendingConnection()) {
                m_client.reset(next);
                ++m_connections;
                m_buffer.clear();
                QObject::connect(next, &QTcpSocket::readyRead, [this] { read(); });
            }
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    int connections() const { return m_connections; }
    const std::vector<Publish> &published() const { return m_published; }
    // The readings (not the status) published on connection `connection`.
    std::vector<Publish> readings(int connection) const
    {
        std::vector<Publish> out;
        for (const Publish &p : m_published)
            if (p.topic == Topic && p.connection == connection)
                out.push_back(p);
        return out;
    }

    void puback(quint16 packetId)
    {
        const char packet[] = {0x40, 0x02, char(packetId >> 8), char(packetId & 0xff)};
        m_client->write(packet, sizeof packet);
    }
    // The connection breaks, as when the broker's host goes away.
    void drop() { m_client->abort(); }

private:
    void read()
    {
        m_buffer += m_client->readAll();
        for (;;) {
            // Fixed header: type and flags, then the remaining length.
            qsizetype at = 1;
            int length = 0;
            for (int shift = 0; at < m_buffer.size(); shift += 7) {
                const auto byte = quint8(m_buffer[at++]);
                length |= (byte & 0x7f) << shift;
                if (!(byte & 0x80))
                    break;
            }
            if (m_buffer.size() < 2 || m_buffer.size() < at + length)
                return;
            const auto header = quint8(m_buffer[0]);
            const QByteArray body = m_buffer.mid(at, length);
            m_buffer.remove(0, at + length);
            handle(header, body);
        }
    }

    void handle(quint8 header, const QByteArray &body)
    {
        switch (header >> 4) {
        case 1: // CONNECT: accepted
            m_client->write(QByteArray::fromHex("20020000"));
            break;
        case 3: { // PUBLISH
            Publish p;
            p.connection = m_connections;
            p.qos = (header >> 1) & 3;
            p.retain = header & 1;
            const int topicLength = (quint8(body[0]) << 8) | quint8(body[1]);
            p.topic = QString::fromUtf8(body.mid(2, topicLength));
            qsizetype at = 2 + topicLength;
            if (p.qos > 0) {
                p.packetId = quint16((quint8(body[at]) << 8) | quint8(body[at + 1]));
                at += 2;
            }
            p.payload = body.mid(at);
            // The status is acknowledged at once; readings when the test says.
            if (p.topic != Topic && p.qos > 0)
                puback(p.packetId);
            m_published.push_back(p);
            break;
        }
        case 12: // PINGREQ
            m_client->write(QByteArray::fromHex("d000"));
            break;
        default:
            break;
        }
    }

    QTcpServer m_server;
    std::unique_ptr<QTcpSocket> m_client;
    QByteArray m_buffer;
    int m_connections = 0;
    std::vector<Publish> m_published;
};

qint64 seqOf(const StandInBroker::Publish &p)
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
    StandInBroker broker;
    ASSERT_NE(broker.port(), 0);
    QTemporaryDir dir;
    ManualClock clock;
    MqttSettingsFile::Loaded settings;
    settings.found = true;
    settings.settings.host = QStringLiteral("127.0.0.1");
    settings.settings.port = broker.port();
    settings.settings.topic = Topic;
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return broker.readings(1).size() == 3; }, DeadlineMs));
    const std::vector<StandInBroker::Publish> sent = broker.readings(1);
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return broker.readings(2).size() == 1; }, DeadlineMs))
        << qPrintable(publisher.stateText());
    EXPECT_EQ(seqOf(broker.readings(2).front()), 3);
    EXPECT_EQ(publisher.waiting(), 1);
    broker.puback(broker.readings(2).front().packetId);
    ASSERT_TRUE(QTest::qWaitFor([&] { return publisher.waiting() == 0; }, DeadlineMs));
    // The text follows once the link's news has reached this thread.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return publisher.stateText() == QStringLiteral("MQTT: connected"); }, DeadlineMs))
        << qPrintable(publisher.stateText());
}

} // namespace
