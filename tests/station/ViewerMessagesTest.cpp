// The messages between a logger and its viewers: whole messages in order
// however the bytes come, and the first one that cannot be taken ends the
// reading with its reason, taking nothing after it.
#include "station/ViewerMessages.h"

#include <QJsonDocument>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// A frame around any bytes, as a peer that does not follow the protocol
// might send it.
QByteArray framed(const QByteArray &bytes)
{
    QByteArray out(4, '\0');
    qToBigEndian(quint32(bytes.size()), out.data());
    return out + bytes;
}

QJsonObject acknowledge()
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("acknowledge")},
                       {QStringLiteral("source"), QStringLiteral("V01")}};
}

TEST(ViewerMessagesTest, WholeMessagesComeInOrderHoweverTheBytesArrive)
{
    const QByteArray first = ViewerMessages::frame(acknowledge());
    const QByteArray second =
        ViewerMessages::frame(QJsonObject{{QStringLiteral("type"), QStringLiteral("readNow")}});
    const QByteArray both = first + second;
    for (const qsizetype piece : {qsizetype(1), qsizetype(3), qsizetype(7), both.size()}) {
        SCOPED_TRACE(piece);
        ViewerMessages reader;
        QList<QJsonObject> read;
        for (qsizetype at = 0; at < both.size(); at += piece) {
            reader.feed(both.mid(at, piece));
            while (const std::optional<QJsonObject> message = reader.next())
                read << *message;
        }
        ASSERT_EQ(read.size(), 2);
        EXPECT_EQ(read[0].value(QStringLiteral("type")).toString(), QStringLiteral("acknowledge"));
        EXPECT_EQ(read[0].value(QStringLiteral("source")).toString(), QStringLiteral("V01"));
        EXPECT_EQ(read[0].value(QStringLiteral("v")).toInt(), ViewerMessages::Version);
        EXPECT_EQ(read[1].value(QStringLiteral("type")).toString(), QStringLiteral("readNow"));
        EXPECT_TRUE(reader.refusal().isEmpty());
        EXPECT_EQ(reader.pendingBytes(), 0);
    }
}

TEST(ViewerMessagesTest, TheFirstMessageThatCannotBeTakenEndsTheReading)
{
    QByteArray oversized(4, '\0');
    qToBigEndian(quint32(ViewerMessages::MaxMessageBytes + 1), oversized.data());
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *refusal; // how the reason starts
    } cases[] = {
        {"oversized, refused from its length alone", oversized,
         "a message of 1048577 bytes; at most 1048576 are taken"},
        {"garbage", framed("GET / HTTP/1.1\r\n"), "a message that is not JSON"},
        {"an array", framed("[1,2]"), "a message that is not a JSON object"},
        {"a stale version", framed("{\"v\":0,\"type\":\"acknowledge\"}"),
         "protocol version 0; this logger speaks version 1"},
        {"a version that is text", framed("{\"v\":\"1\",\"type\":\"acknowledge\"}"),
         "protocol version \"1\"; this logger speaks version 1"},
        {"no version", framed("{\"type\":\"acknowledge\"}"),
         "protocol version (none); this logger speaks version 1"},
        {"no type", framed("{\"v\":1}"), "a message without a type"},
        {"an empty type", framed("{\"v\":1,\"type\":\"\"}"), "a message without a type"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ViewerMessages reader;
        // A good message first, then the bad one, then a good one that must
        // not be taken.
        reader.feed(ViewerMessages::frame(acknowledge()) + c.bytes +
                    ViewerMessages::frame(acknowledge()));
        ASSERT_TRUE(reader.next().has_value());
        EXPECT_FALSE(reader.next().has_value());
        EXPECT_TRUE(reader.refusal().startsWith(QLatin1String(c.refusal)))
            << qPrintable(reader.refusal());
        EXPECT_FALSE(reader.next().has_value());
        reader.feed(ViewerMessages::frame(acknowledge()));
        EXPECT_FALSE(reader.next().has_value());
        EXPECT_EQ(reader.pendingBytes(), 0);
    }
}

// A connection cut in the middle of a message leaves its bytes pending, and
// nothing is taken from them.
TEST(ViewerMessagesTest, ATruncatedMessageIsNeverTaken)
{
    const QByteArray whole = ViewerMessages::frame(acknowledge());
    for (const qsizetype cut : {qsizetype(2), qsizetype(4), whole.size() - 1}) {
        SCOPED_TRACE(cut);
        ViewerMessages reader;
        reader.feed(whole.left(cut));
        EXPECT_FALSE(reader.next().has_value());
        EXPECT_EQ(reader.pendingBytes(), cut);
        EXPECT_TRUE(reader.refusal().isEmpty());
    }
}

} // namespace
