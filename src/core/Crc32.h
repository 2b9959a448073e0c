#pragma once

#include <QByteArrayView>
#include <QtGlobal>

// CRC-32 as zip and PNG compute it (reflected, polynomial 0xEDB88320): what
// tells a file of ours that was cut short or damaged from a whole one (the
// broker's outbox lines, the day summaries).
namespace Crc32 {
// Goes on from `crc`, the CRC-32 of the bytes before (0 for none).
quint32 of(quint32 crc, QByteArrayView bytes);
inline quint32 of(QByteArrayView bytes)
{
    return of(0, bytes);
}
} // namespace Crc32
