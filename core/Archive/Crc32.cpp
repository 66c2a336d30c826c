#include "Archive/Crc32.h"

#include <array>
#include <bit>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VORLANE_CRC32_CLMUL 1
#endif

namespace vorlane {
namespace {

constexpr quint32 polynomial = 0xEDB88320;

// Slicing by 16: table k gives the effect of a byte followed by k zero bytes, so
// sixteen independent look-ups advance the register by sixteen bytes at once.
// Sixteen keeps the loads of one round independent enough to reach several GB/s.
constexpr int sliceCount = 16;
using Tables = std::array<std::array<quint32, 256>, sliceCount>;

constexpr Tables makeTables()
{
    Tables tables{};
    for (quint32 i = 0; i < 256; ++i) {
        quint32 value = i;
        for (int bit = 0; bit < 8; ++bit) {
            value = (value & 1) ? (value >> 1) ^ polynomial : value >> 1;
        }
        tables[0][i] = value;
    }
    for (int k = 1; k < sliceCount; ++k) {
        for (int i = 0; i < 256; ++i) {
            const quint32 previous = tables[k - 1][i];
            tables[k][i] = (previous >> 8) ^ tables[0][previous & 0xFF];
        }
    }
    return tables;
}

constexpr Tables tables = makeTables();

quint32 load32(const unsigned char* p) noexcept
{
    quint32 value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

quint32 updateSliced(quint32 crc, const unsigned char* p, std::size_t length) noexcept
{
    if constexpr (std::endian::native == std::endian::little) {
        const auto& t = tables;
        while (length >= 16) {
            const quint32 a = load32(p) ^ crc;
            const quint32 b = load32(p + 4);
            const quint32 c = load32(p + 8);
            const quint32 d = load32(p + 12);
            crc = t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24]
                ^ t[11][b & 0xFF] ^ t[10][(b >> 8) & 0xFF] ^ t[9][(b >> 16) & 0xFF] ^ t[8][b >> 24]
                ^ t[7][c & 0xFF] ^ t[6][(c >> 8) & 0xFF] ^ t[5][(c >> 16) & 0xFF] ^ t[4][c >> 24]
                ^ t[3][d & 0xFF] ^ t[2][(d >> 8) & 0xFF] ^ t[1][(d >> 16) & 0xFF] ^ t[0][d >> 24];
            p += 16;
            length -= 16;
        }
    }
    while (length-- > 0) {
        crc = (crc >> 8) ^ tables[0][(crc ^ *p++) & 0xFF];
    }
    return crc;
}

#ifdef VORLANE_CRC32_CLMUL

// Folding with carry-less multiplication: four 128-bit lanes are multiplied
// forward by x^(512±32) and added to the next 64 bytes, then folded into one lane
// and reduced to 32 bits (Barrett). In the reflected bit order every constant is
// x^n mod P, bit-reversed and shifted left by one. They are derived here from the
// polynomial instead of being copied as magic numbers.
constexpr quint64 xPowerModP(int n)
{
    constexpr quint64 normalPolynomial = 0x104C11DB7;
    quint64 remainder = 1;
    for (int i = 0; i < n; ++i) {
        remainder <<= 1;
        if (remainder & (quint64(1) << 32)) {
            remainder ^= normalPolynomial;
        }
    }
    return remainder;
}

constexpr quint64 reflected(quint64 value, int bits)
{
    quint64 result = 0;
    for (int i = 0; i < bits; ++i) {
        if (value & (quint64(1) << i)) {
            result |= quint64(1) << (bits - 1 - i);
        }
    }
    return result;
}

constexpr quint64 foldConstant(int n)
{
    return reflected(xPowerModP(n), 32) << 1;
}

// floor(x^64 / P), reflected over 33 bits: the Barrett constant.
constexpr quint64 barrettMu()
{
    constexpr quint64 normalPolynomial = 0x104C11DB7;
    quint64 window = quint64(1) << 32; // the top 33 bits of the dividend still to divide
    quint64 quotient = 0;
    for (int degree = 32; degree >= 0; --degree) {
        if (window & (quint64(1) << 32)) {
            quotient |= quint64(1) << degree;
            window ^= normalPolynomial;
        }
        window <<= 1;
    }
    return reflected(quotient, 33);
}

constexpr quint64 k1 = foldConstant(4 * 128 + 32);
constexpr quint64 k2 = foldConstant(4 * 128 - 32);
constexpr quint64 k3 = foldConstant(128 + 32);
constexpr quint64 k4 = foldConstant(128 - 32);
constexpr quint64 k5 = foldConstant(64);
constexpr quint64 mu = barrettMu();
constexpr quint64 reflectedPolynomial = reflected(0x104C11DB7, 33);
static_assert(reflectedPolynomial == (quint64(polynomial) << 1 | 1));

#define VORLANE_CLMUL_TARGET __attribute__((target("pclmul,sse4.1")))

VORLANE_CLMUL_TARGET inline __m128i load(const unsigned char* at) noexcept
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// The lane's low half times the constants' low half plus its high half times the
// high half, added to the next 128 bits of data.
VORLANE_CLMUL_TARGET inline __m128i fold(__m128i lane, __m128i constants, __m128i next) noexcept
{
    const __m128i low = _mm_clmulepi64_si128(lane, constants, 0x00);
    const __m128i high = _mm_clmulepi64_si128(lane, constants, 0x11);
    return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

// length >= 64 and a multiple of 16; returns the register after all of it.
VORLANE_CLMUL_TARGET quint32 updateFolded(quint32 crc, const unsigned char* p, std::size_t length) noexcept
{

    __m128i x1 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(int(crc)));
    __m128i x2 = load(p + 16);
    __m128i x3 = load(p + 32);
    __m128i x4 = load(p + 48);
    p += 64;
    length -= 64;

    const __m128i k1k2 = _mm_set_epi64x(qint64(k2), qint64(k1));
    while (length >= 64) {
        x1 = fold(x1, k1k2, load(p));
        x2 = fold(x2, k1k2, load(p + 16));
        x3 = fold(x3, k1k2, load(p + 32));
        x4 = fold(x4, k1k2, load(p + 48));
        p += 64;
        length -= 64;
    }

    const __m128i k3k4 = _mm_set_epi64x(qint64(k4), qint64(k3));
    x1 = fold(x1, k3k4, x2);
    x1 = fold(x1, k3k4, x3);
    x1 = fold(x1, k3k4, x4);
    while (length >= 16) {
        x1 = fold(x1, k3k4, load(p));
        p += 16;
        length -= 16;
    }

    // 128 bits to 64: the low half times x^96 onto the high half.
    const __m128i low32 = _mm_setr_epi32(-1, 0, -1, 0);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, k3k4, 0x10));
    // 64 bits to 32 more: the low 32 bits times x^64.
    const __m128i k5k0 = _mm_set_epi64x(0, qint64(k5));
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 4), _mm_clmulepi64_si128(_mm_and_si128(x1, low32), k5k0, 0x00));
    // Barrett reduction to the 32-bit register.
    const __m128i polyMu = _mm_set_epi64x(qint64(mu), qint64(reflectedPolynomial));
    __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), polyMu, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), polyMu, 0x00);
    x1 = _mm_xor_si128(x1, t);
    return quint32(_mm_extract_epi32(x1, 1));
}

bool hasClmul() noexcept
{
    static const bool supported = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return supported;
}

#endif

} // namespace

void Crc32::update(const void* data, std::size_t length) noexcept
{
    const auto* p = static_cast<const unsigned char*>(data);
#ifdef VORLANE_CRC32_CLMUL
    // Below a few hundred bytes the set-up of the folding costs more than it saves.
    if (length >= 256 && hasClmul()) {
        const std::size_t folded = length & ~std::size_t(15);
        m_register = updateFolded(m_register, p, folded);
        p += folded;
        length -= folded;
    }
#endif
    m_register = updateSliced(m_register, p, length);
}

quint32 Crc32::of(QByteArrayView bytes) noexcept
{
    Crc32 crc;
    crc.update(bytes);
    return crc.value();
}

} // namespace vorlane
