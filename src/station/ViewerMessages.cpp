/*
 * Frames outgoing messages and splits incoming bytes back into messages for the length-prefixed
 * JSON protocol. feed() adds to one buffer and each next() takes at most one message off its
 * front, so a caller calls next() after every feed until it gives none. refuse() is the single way
 * a reading ends: it stores the reason and empties the buffer, and from then on feed() drops bytes
 * and next() gives nothing, so a non-empty refusal() is final.
 */
#include "station/ViewerMessages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QtEndian>

QByteArray ViewerMessages::frame(QJsonObject message)
{
    // Set on the copy, so any "v" the caller put in is overwritten.
    message.insert(QStringLiteral("v"), Version);
    const QByteArray json = QJsonDocument(message).toJson(QJsonDocument::Compact);
    QByteArray out(4, '\0');
    qToBigEndian(quint32(json.size()), out.data());
    return out + json;
}

void ViewerMessages::feed(const QByteArray &bytes)
{
    // Once refused, nothing more is read: the connection is being closed.
    if (m_refusal.isEmpty())
        m_buffer += bytes;
}

std::optional<QJsonObject> ViewerMessages::next()
{
    if (!m_refusal.isEmpty() || m_buffer.size() < 4)
        return std::nullopt;
    // Read unsigned into a 64-bit value: a prefix with its top bit set stays a large positive
    // length and is refused by the limit below, never taken as negative.
    const qint64 length = qFromBigEndian<quint32>(m_buffer.constData());
    // Said at once, before the bytes of a message that is never to be read.
    if (length > MaxMessageBytes)
        return refuse(QStringLiteral("a message of %1 bytes; at most %2 are taken")
                          .arg(length)
                          .arg(MaxMessageBytes));
    // Header read but body not all here: the buffer is left whole, so the next call reads the same
    // four bytes again.
    if (m_buffer.size() < 4 + length)
        return std::nullopt;
    const QByteArray json = m_buffer.mid(4, length);
    m_buffer.remove(0, 4 + length);

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return refuse(QStringLiteral("a message that is not JSON (%1 at byte %2)")
                          .arg(error.errorString())
                          .arg(error.offset));
    if (!document.isObject())
        return refuse(QStringLiteral("a message that is not a JSON object"));
    const QJsonObject message = document.object();
    const QJsonValue version = message.value(QStringLiteral("v"));
    // Compared as a number, so 1 or 1.0 passes while the string "1" or 2 is refused; to show any
    // JSON value as text it is wrapped in an array, written compactly and its brackets trimmed,
    // e.g. ["1"] gives "1".
    if (!version.isDouble() || version.toDouble() != Version)
        return refuse(QStringLiteral("protocol version %1; this logger speaks version %2")
                          .arg(version.isUndefined()
                                   ? QStringLiteral("(none)")
                                   : QString::fromUtf8(QJsonDocument(QJsonArray{version})
                                                           .toJson(QJsonDocument::Compact)
                                                           .mid(1)
                                                           .chopped(1)))
                          .arg(Version));
    if (!message.value(QStringLiteral("type")).isString() ||
        message.value(QStringLiteral("type")).toString().isEmpty())
        return refuse(QStringLiteral("a message without a type"));
    return message;
}

std::optional<QJsonObject> ViewerMessages::refuse(const QString &why)
{
    m_refusal = why;
    // Cleared so that pendingBytes() is 0 after a refusal.
    m_buffer.clear();
    return std::nullopt;
}
