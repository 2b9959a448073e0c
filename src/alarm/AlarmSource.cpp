/*
 * Maps probe indexes to their names and back; probeIndex compares exact case, so the loader
 * upper-cases section names first.
 */
#include "alarm/AlarmSource.h"

namespace AlarmSource {

QString probe(int index)
{
    return QStringLiteral("V%1").arg(index + 1, 2, 10, QLatin1Char('0'));
}

QString panel()
{
    return QStringLiteral("Panel");
}

std::optional<int> probeIndex(const QString &source)
{
    for (int i = 0; i < ProbeCount; ++i) {
        if (source == probe(i))
            return i;
    }
    return std::nullopt;
}

} // namespace AlarmSource
