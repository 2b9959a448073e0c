#include "core/Crc32.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace {

// The plain byte-at-a-time reckoning the eight-table one must agree with.
quint32 bitwise(QByteArrayView bytes)
{
    quint32 crc = ~0u;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
}

TEST(Crc32, KnownValuesOfZipAndPng)
{
    EXPECT_EQ(Crc32::of(QByteArrayView("123456789")), 0xCBF43926u);
    EXPECT_EQ(Crc32::of(QByteArrayView()), 0u);
    EXPECT_EQ(Crc32::of(QByteArrayView("The quick brown fox jumps over the lazy dog")),
              0x414FA339u);
}

// Every length around the eight-byte steps, from every start (unaligned
// reads), whole and in two pieces continued from the first.
TEST(Crc32, AgreesWithBitwiseAtEveryLengthAndSplit)
{
    QByteArray bytes;
    for (int i = 0; i < 80; ++i)
        bytes += char((i * 37 + 11) & 0xFF);
    for (int start = 0; start < 8; ++start) {
        for (int length = 0; start + length <= bytes.size(); ++length) {
            const QByteArrayView piece = QByteArrayView(bytes).sliced(start, length);
            const quint32 expected = bitwise(piece);
            ASSERT_EQ(Crc32::of(piece), expected) << start << " " << length;
            const qsizetype cut = length / 3;
            ASSERT_EQ(Crc32::of(Crc32::of(piece.first(cut)), piece.sliced(cut)), expected)
                << start << " " << length;
        }
    }
}

} // namespace
