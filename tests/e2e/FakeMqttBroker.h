#pragma once

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <map>
#include <memory>
#include <set>
#include <vector>

// Just enough of an MQTT broker (3.1.1 and 5) on a local port to make it
// misbehave on purpose: refuse MQTT 5, close each connection right after
// accepting it, end it with a reason, refuse what is published to a topic
// (answering, or closing the connection), or acknowledge a topic's messages
// only when the test says. Takes one
// client at a time (a new one replaces the last) and records every
// connection and every message.
class FakeMqttBroker
{
public:
    // The answer to an MQTT 5 CONNECT (3.1.1 is always accepted).
    enum class V5Answer
    {
        Accept,
        RefuseVersion, // an MQTT 5 CONNACK "unsupported protocol version"
        AnswerAsOld,   // a 3.1.1 CONNACK "unacceptable protocol version"
        Close,         // no answer, the connection closed
    };

    struct Connection
    {
        int protocol = 0; // 4: 3.1.1, 5: MQTT 5
        qint64 atMs = 0;  // since the broker started
    };

    struct Publish
    {
        int connection = 0; // 1 for the first
        qint64 atMs = 0;    // since the broker started
        QString topic;
        int qos = 0;
        bool retain = false;
        quint16 packetId = 0;
        QByteArray payload;
    };

    // Messages to `heldTopic` (and to those hold() adds) are acknowledged
    // only through puback(); all others at once.
    explicit FakeMqttBroker(const QString &heldTopic = {})
    {
        if (!heldTopic.isEmpty())
            hold(heldTopic);
        m_clock.start();
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *next = m_server.nextPendingConnection()) {
                m_client.reset(next);
                m_protocol = 0;
                m_buffer.clear();
                QObject::connect(next, &QTcpSocket::readyRead, [this, next] { read(next); });
            }
        });
    }

    quint16 port() const { return m_server.serverPort(); }

    void hold(const QString &topic) { m_heldTopics.insert(topic); }

    void answerV5With(V5Answer answer) { m_v5Answer = answer; }
    // Every accepted connection is closed at once after its CONNACK; to an
    // MQTT 5 client with a DISCONNECT of this reason first when not 0.
    void closeAfterAccepting(bool close, int v5Reason = 0)
    {
        m_closeAfterAccepting = close;
        m_disconnectReason = v5Reason;
    }
    // Messages to `topic` get a PUBACK with this reason code (an MQTT 5
    // client's; a 3.1.1 client gets a plain PUBACK, as a broker does). 0
    // accepts them again.
    void refuse(const QString &topic, int reasonCode) { m_refused[topic] = reasonCode; }
    // A message to `topic` breaks the connection, unanswered, as a broker
    // may do with one it refuses; false answers them again.
    void closeOn(const QString &topic, bool close = true)
    {
        if (close)
            m_closingTopics.insert(topic);
        else
            m_closingTopics.erase(topic);
    }

    const std::vector<Connection> &connections() const { return m_connections; }
    const std::vector<Publish> &published() const { return m_published; }
    // Those to `topic` on connection `connection` (0: on any).
    std::vector<Publish> published(const QString &topic, int connection = 0) const
    {
        std::vector<Publish> out;
        for (const Publish &p : m_published)
            if (p.topic == topic && (connection == 0 || p.connection == connection))
                out.push_back(p);
        return out;
    }

    void puback(quint16 packetId, int reasonCode = 0)
    {
        QByteArray packet = QByteArray::fromHex("4002");
        packet += char(packetId >> 8);
        packet += char(packetId & 0xff);
        if (reasonCode != 0 && m_protocol == 5) {
            packet[1] = 4;
            packet += char(reasonCode);
            packet += char(0); // no properties
        }
        m_client->write(packet);
    }
    // The connection breaks, as when the broker's host goes away.
    void drop() { m_client->abort(); }

private:
    // A variable byte integer at `at`, which moves past it; -1 when the
    // bytes are not all there.
    static int varint(const QByteArray &bytes, qsizetype &at)
    {
        int value = 0;
        for (int shift = 0; at < bytes.size(); shift += 7) {
            const auto byte = quint8(bytes[at++]);
            value |= (byte & 0x7f) << shift;
            if (!(byte & 0x80))
                return value;
        }
        return -1;
    }

    void read(QTcpSocket *socket)
    {
        if (socket != m_client.get())
            return;
        m_buffer += socket->readAll();
        while (m_buffer.size() >= 2) {
            qsizetype at = 1;
            const int length = varint(m_buffer, at);
            if (length < 0 || m_buffer.size() < at + length)
                return;
            const auto header = quint8(m_buffer[0]);
            const QByteArray body = m_buffer.mid(at, length);
            m_buffer.remove(0, at + length);
            if (!handle(header, body))
                return;
        }
    }

    // False once the connection is closed.
    bool handle(quint8 header, const QByteArray &body)
    {
        switch (header >> 4) {
        case 1: // CONNECT: "MQTT" with its length, then the protocol level
            m_protocol = quint8(body[6]);
            m_connections.push_back({m_protocol, m_clock.elapsed()});
            if (m_protocol == 5 && m_v5Answer != V5Answer::Accept) {
                if (m_v5Answer == V5Answer::RefuseVersion)
                    m_client->write(QByteArray::fromHex("2003008400"));
                else if (m_v5Answer == V5Answer::AnswerAsOld)
                    m_client->write(QByteArray::fromHex("20020001"));
                m_client->disconnectFromHost();
                return false;
            }
            m_client->write(QByteArray::fromHex(m_protocol == 5 ? "2003000000" : "20020000"));
            if (m_closeAfterAccepting) {
                if (m_protocol == 5 && m_disconnectReason != 0) {
                    m_client->write(QByteArray::fromHex("e002"));
                    m_client->write(QByteArray(1, char(m_disconnectReason)) + char(0));
                }
                m_client->disconnectFromHost();
                return false;
            }
            return true;
        case 3: { // PUBLISH
            Publish p;
            p.connection = int(m_connections.size());
            p.atMs = m_clock.elapsed();
            p.qos = (header >> 1) & 3;
            p.retain = header & 1;
            const int topicLength = (quint8(body[0]) << 8) | quint8(body[1]);
            p.topic = QString::fromUtf8(body.mid(2, topicLength));
            qsizetype at = 2 + topicLength;
            if (p.qos > 0) {
                p.packetId = quint16((quint8(body[at]) << 8) | quint8(body[at + 1]));
                at += 2;
            }
            if (m_protocol == 5) {
                const int properties = varint(body, at);
                at += properties;
            }
            p.payload = body.mid(at);
            m_published.push_back(p);
            if (m_closingTopics.contains(p.topic)) {
                m_client->abort();
                return false;
            }
            if (p.qos > 0 && !m_heldTopics.contains(p.topic)) {
                const auto refused = m_refused.find(p.topic);
                puback(p.packetId, refused == m_refused.end() ? 0 : refused->second);
            }
            return true;
        }
        case 12: // PINGREQ
            m_client->write(QByteArray::fromHex("d000"));
            return true;
        default:
            return true;
        }
    }

    std::set<QString> m_heldTopics;
    std::set<QString> m_closingTopics;
    QElapsedTimer m_clock;
    QTcpServer m_server;
    std::unique_ptr<QTcpSocket> m_client;
    int m_protocol = 0;
    QByteArray m_buffer;
    V5Answer m_v5Answer = V5Answer::Accept;
    bool m_closeAfterAccepting = false;
    int m_disconnectReason = 0;
    std::map<QString, int> m_refused;
    std::vector<Connection> m_connections;
    std::vector<Publish> m_published;
};
