// Feeds arbitrary bytes, as any peer of the logger's local socket may send
// them, to the reader of the viewers' messages. The first byte gives the size
// of the pieces (1 to 64) the rest arrives in; after each piece every whole
// message is taken.
//
// Checked: every message taken has the protocol's version and a type, and
// reads back the same when framed again; once a reading is refused it takes
// nothing more and keeps nothing; what waits is never more than one message
// at its largest and one piece; and the same bytes fed at once give the same
// messages and the same refusal.
#include "station/ViewerMessages.h"

#include <QJsonObject>
#include <QList>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

QList<QJsonObject> drain(ViewerMessages &reader, bool &refused)
{
    QList<QJsonObject> taken;
    while (const std::optional<QJsonObject> message = reader.next()) {
        check(!refused);
        check(message->value(QStringLiteral("v")).toInt() == ViewerMessages::Version);
        check(!message->value(QStringLiteral("type")).toString().isEmpty());
        ViewerMessages again;
        again.feed(ViewerMessages::frame(*message));
        const std::optional<QJsonObject> read = again.next();
        check(read && *read == *message);
        taken << *message;
    }
    if (!reader.refusal().isEmpty()) {
        refused = true;
        check(reader.pendingBytes() == 0);
    }
    return taken;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype piece = qsizetype(data[0] % 64) + 1;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    ViewerMessages inPieces;
    bool refused = false;
    QList<QJsonObject> taken;
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        inPieces.feed(bytes.mid(at, piece));
        taken += drain(inPieces, refused);
        check(inPieces.pendingBytes() < 4 + ViewerMessages::MaxMessageBytes + piece);
    }

    ViewerMessages atOnce;
    bool refusedAtOnce = false;
    atOnce.feed(bytes);
    check(drain(atOnce, refusedAtOnce) == taken);
    check(atOnce.refusal() == inPieces.refusal());
    check(atOnce.pendingBytes() == inPieces.pendingBytes());
    return 0;
}
