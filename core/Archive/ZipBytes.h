#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

// Every number in a ZIP file is little-endian.
namespace vorlane::ZipBytes {

inline void appendLE(QByteArray& bytes, quint16 value)
{
    bytes.append(char(value & 0xFF));
    bytes.append(char(value >> 8));
}

inline void appendLE(QByteArray& bytes, quint32 value)
{
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.append(char((value >> shift) & 0xFF));
    }
}

inline void appendLE(QByteArray& bytes, quint64 value)
{
    for (int shift = 0; shift < 64; shift += 8) {
        bytes.append(char((value >> shift) & 0xFF));
    }
}

// The value of count bytes (at most 8) at the start of bytes; the caller checks
// that they are there.
inline quint64 readLE(QByteArrayView bytes, int count)
{
    quint64 value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = value << 8 | quint8(bytes[i]);
    }
    return value;
}

inline constexpr quint32 localHeaderSignature = 0x04034B50;
inline constexpr quint32 centralHeaderSignature = 0x02014B50;
inline constexpr quint32 zip64EndRecordSignature = 0x06064B50;
inline constexpr quint32 zip64LocatorSignature = 0x07064B50;
inline constexpr quint32 endRecordSignature = 0x06054B50;

inline constexpr qsizetype localHeaderSize = 30;
inline constexpr qsizetype centralHeaderSize = 46;
inline constexpr qsizetype zip64EndRecordSize = 56;
inline constexpr qsizetype zip64LocatorSize = 20;
inline constexpr qsizetype endRecordSize = 22;

inline constexpr quint16 zip64ExtraId = 0x0001;
inline constexpr quint32 marker32 = 0xFFFFFFFF;
inline constexpr quint16 marker16 = 0xFFFF;

// Entries are stored, never compressed; file data moves in chunks of this size.
inline constexpr quint16 storedMethod = 0;
inline constexpr qsizetype chunkSize = 1 << 20;

} // namespace vorlane::ZipBytes
