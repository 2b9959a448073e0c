#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// The messages between a logger and the windows that view it over its local
// socket. Each is four bytes of length (big-endian), then that many bytes of
// one JSON object that carries the protocol's version "v" and its "type".
//
// A reader takes the bytes as they come, in any pieces, and gives back whole
// messages in order. The first message it cannot take (longer than
// MaxMessageBytes, not a JSON object, another version, no type) ends the
// reading: the connection is to be closed with refusal() as its reason, and
// nothing the message asked is done.
class ViewerMessages
{
public:
    static constexpr int Version = 1;
    static constexpr qint64 MaxMessageBytes = 1 << 20;

    // `message` with its version, framed for the socket.
    static QByteArray frame(QJsonObject message);

    // Bytes from the socket.
    void feed(const QByteArray &bytes);
    // The next whole message; none while it is still coming, or once the
    // reading has been refused.
    std::optional<QJsonObject> next();
    // Why the reading ended; empty while it goes on.
    QString refusal() const { return m_refusal; }
    // Bytes of a message not yet whole (a connection that ends with some was
    // cut off in the middle of one).
    qint64 pendingBytes() const { return m_buffer.size(); }

private:
    std::optional<QJsonObject> refuse(const QString &why);

    QByteArray m_buffer;
    QString m_refusal;
};
