#include "Archive/Crc32.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <random>

namespace vorlane {
namespace {

// The definition itself, one bit at a time, sharing nothing with the code
// under test.
quint32 bitwise(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFF;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        }
    }
    return ~crc;
}

TEST(Crc32Test, KnownValues)
{
    EXPECT_EQ(Crc32::of(QByteArray()), 0u);
    EXPECT_EQ(Crc32::of("a"), 0xE8B7BE43u);
    EXPECT_EQ(Crc32::of("123456789"), 0xCBF43926u);
    EXPECT_EQ(Crc32::of("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
    EXPECT_EQ(Crc32::of(QByteArray(32, '\0')), 0x190A55ADu);
}

// The fast paths (sixteen bytes at a time, and carry-less folding from 256 bytes
// on) must agree with the bit-wise definition for every length, alignment and
// split into pieces.
TEST(Crc32Test, FastPathsAgreeWithTheBitwiseDefinition)
{
    std::mt19937 random(7);
    QByteArray bytes(70'000, Qt::Uninitialized);
    for (char& byte : bytes) {
        byte = char(random());
    }
    for (const int length : {1, 15, 16, 17, 63, 64, 65, 255, 256, 257, 271, 319, 320, 1000, 4096, 65'537, 69'999}) {
        for (const int start : {0, 1, 3, 8}) {
            SCOPED_TRACE(testing::Message() << "length " << length << " start " << start);
            const QByteArray piece = bytes.mid(start, length);
            const quint32 expected = bitwise(piece);
            EXPECT_EQ(Crc32::of(piece), expected);

            Crc32 inPieces;
            qsizetype offset = 0;
            for (int step = 1; offset < piece.size(); step = step * 7 % 613 + 1) {
                const qsizetype count = std::min<qsizetype>(step, piece.size() - offset);
                inPieces.update(piece.constData() + offset, std::size_t(count));
                offset += count;
            }
            EXPECT_EQ(inPieces.value(), expected);
        }
    }
}

} // namespace
} // namespace vorlane
