#include "mqtt/NumberedMessage.h"

QByteArray NumberedMessage::json(const QByteArray &object, qint64 seq)
{
    const QByteArray trimmed = object.trimmed();
    if (!trimmed.startsWith('{') || !trimmed.endsWith('}'))
        return object;
    const QByteArray seqMember = "\"seq\":" + QByteArray::number(seq);
    // Only blanks between the braces: an object with no member yet.
    if (trimmed.sliced(1, trimmed.size() - 2).trimmed().isEmpty())
        return '{' + seqMember + '}';
    return trimmed.chopped(1) + ',' + seqMember + '}';
}
