#include "core/Crc32.h"

#include <array>
#include <cstring>

namespace {

// Eight tables, so that eight bytes are taken in each step (a year of day
// summaries is tens of megabytes, checked whenever it is read).
using Tables = std::array<std::array<quint32, 256>, 8>;

constexpr Tables makeTables()
{
    Tables t{};
    for (quint32 i = 0; i < 256; ++i) {
        quint32 c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[0][i] = c;
    }
    for (size_t k = 1; k < t.size(); ++k)
        for (size_t i = 0; i < 256; ++i)
            t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    return t;
}
constexpr Tables T = makeTables();

} // namespace

quint32 Crc32::of(quint32 crc, QByteArrayView bytes)
{
    crc = ~crc;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    qsizetype n = bytes.size();
    for (; n >= 8; p += 8, n -= 8) {
        // Little-endian order whatever the machine's, byte by byte.
        const quint32 low =
            crc ^ (quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24);
        crc = T[7][low & 0xFF] ^ T[6][(low >> 8) & 0xFF] ^ T[5][(low >> 16) & 0xFF] ^
              T[4][low >> 24] ^ T[3][p[4]] ^ T[2][p[5]] ^ T[1][p[6]] ^ T[0][p[7]];
    }
    for (; n > 0; ++p, --n)
        crc = T[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
    return ~crc;
}
