/*
 * Writes an archive front to back: each add puts out a local header and then the data, and
 * finish() closes with the central directory and the end records. File contents and in-memory
 * bytes both pass through addEntry, which counts and checksums them on the way and then patches
 * the CRC into the header already written. The offset, size and CRC it records for each entry are
 * what finish() builds the directory from. All appended output goes through write(), so the
 * logical end of the archive is m_bufferOffset plus the bytes still in m_buffer.
 */
#include "Archive/ZipWriter.h"

#include "Archive/ArchiveError.h"
#include "Archive/Crc32.h"
#include "Archive/ZipBytes.h"
#include "Foundation/WorkProgress.h"

#include <algorithm>
#include <cstring>

namespace vorlane {
namespace {

using namespace ZipBytes;

// Smaller than chunkSize, so a full chunk of file data bypasses the buffer while headers and small
// files are gathered in it.
constexpr qsizetype bufferCapacity = 256 << 10;

constexpr quint16 plainVersion = 20;
constexpr quint16 zip64Version = 45;
constexpr quint16 utf8NameFlag = 0x0800;
constexpr quint8 unixHost = 3;
// A regular file with the permissions rw-r--r--, in the high 16 bits.
constexpr quint32 regularFileAttributes = 0100644u << 16;
// Signature (4), version, flags, method, time and date (2 each) come before the CRC: 4 + 5 * 2 =
// 14. It must follow any change to localHeader().
constexpr qsizetype crcFieldOffset = 14;
constexpr qsizetype maxNameBytes = 0xFFFF;

} // namespace

ZipWriter::ZipWriter(const QString& path, Instant date, quint64 zip64Threshold, const Calendar& calendar)
    : m_file(FileDescriptor::create(path))
    , m_zip64Threshold(std::min(zip64Threshold, maxZip64Threshold))
    , m_dosDateTime(dosDateTime(date, calendar))
{
    m_buffer.reserve(bufferCapacity);
}

ZipWriter::~ZipWriter() = default;

ZipWriter::DosDateTime ZipWriter::dosDateTime(Instant date, const Calendar& calendar)
{
    // Stands in when the calendar has no components for the date; month and day start at 1 because
    // zero is no valid DOS date.
    DateComponents parts{1980, 1, 1, 0, 0, 0};
    if (const auto known = calendar.components(date)) {
        parts = *known;
    }
    // The year field has seven bits from 1980: 0…127.
    const int year = std::clamp(parts.year - 1980, 0, 127);
    // Example: 13:45:31 gives 13 << 11 | 45 << 5 | 15 = 28079, and 9 March 2024 gives 44 << 9 | 3
    // << 5 | 9 = 22633.
    return DosDateTime{
        quint16(parts.hour << 11 | parts.minute << 5 | parts.second / 2),
        quint16(year << 9 | parts.month << 5 | parts.day),
    };
}

void ZipWriter::addFile(const QString& name, const QString& sourcePath)
{
    addOpenFile(name, FileDescriptor::openRegularFile(sourcePath, FileDescriptor::Links::refuse));
}

void ZipWriter::addListedFile(const QString& name, const QString& sourcePath, quint64 listedSize)
{
    addOpenFile(name, FileDescriptor::openListedFile(sourcePath, FileDescriptor::Links::refuse, listedSize));
}

void ZipWriter::addOpenFile(const QString& name, FileDescriptor source)
{
    const quint64 size = source.sizeWhenOpened();
    addEntry(name, size, [&](auto&& deliver) {
        // One byte past the size is enough to know that the file grew; a file
        // that keeps growing is never read to its end.
        // One buffer for all files: a web page of many small files would
        // otherwise map and fault in a fresh MiB for each of them.
        if (m_readBuffer.size() < chunkSize) {
            m_readBuffer.resize(chunkSize);
        }
        char* const chunk = m_readBuffer.data();
        // For a file of exactly 1 MiB the first read asks for 1048576 bytes and the second for the
        // one left over; getting none there confirms the size. An empty file also asks for one
        // byte and delivers nothing.
        quint64 wanted = size + 1;
        while (wanted > 0) {
            const qsizetype asked = qsizetype(std::min<quint64>(wanted, chunkSize));
            const qsizetype got = source.read(chunk, asked);
            if (got > 0) {
                deliver(QByteArrayView(chunk, got));
                wanted -= quint64(got);
            }
            // Fewer bytes than asked only come at the end: no need to ask
            // again only to hear that (a small file costs one read).
            if (got < asked) {
                break;
            }
        }
    });
}

void ZipWriter::addData(const QString& name, QByteArrayView data)
{
    addEntry(name, quint64(data.size()), [&](auto&& deliver) { deliver(data); });
}

// The body is called once with a function to which it hands the data in pieces of any length. The
// entry is recorded only at the end, so after an exception the header and data may be in the
// output without a directory entry.
template <class Body>
void ZipWriter::addEntry(const QString& name, quint64 size, Body&& body)
{
    const QByteArray nameBytes = name.toUtf8();
    if (nameBytes.size() > maxNameBytes) {
        // Its length does not fit the 16-bit field; the export never makes one.
        throw ArchiveError::unsafePath(name);
    }
    // Checked before the header goes out, so a cancelled add appends nothing.
    if (m_progress != nullptr) {
        m_progress->checkCancelled();
    }
    // Taken before the header is written, because the directory and the CRC patch both need the
    // header's own position.
    const quint64 offset = m_bufferOffset + quint64(m_buffer.size());
    write(localHeader(nameBytes, size));

    Crc32 crc;
    quint64 count = 0;
    body([&](QByteArrayView chunk) {
        // What lies past the declared size is never written: the entry is refused.
        const quint64 fits = count < size ? std::min<quint64>(size - count, quint64(chunk.size())) : 0;
        crc.update(chunk.first(qsizetype(fits)));
        write(chunk.first(qsizetype(fits)));
        // Counts the whole chunk, not just what fits, so that surplus shows up below. With size
        // 100, count 90 and a chunk of 20, 10 bytes are written and count becomes 110.
        count += quint64(chunk.size());
        if (m_progress != nullptr) {
            m_progress->advance(fits);
        }
    });
    if (count != size) {
        throw ArchiveError::sourceChanged(name);
    }

    QByteArray crcBytes;
    appendLE(crcBytes, crc.value());
    patch(offset + crcFieldOffset, crcBytes);
    m_entries.push_back(CentralEntry{nameBytes, crc.value(), size, offset});
}

QByteArray ZipWriter::localHeader(const QByteArray& name, quint64 size) const
{
    // The threshold itself counts as large: a size of 0xFFFFFFFF would otherwise be
    // indistinguishable from marker32.
    const bool large = size >= m_zip64Threshold;
    QByteArray header;
    header.reserve(localHeaderSize + name.size() + 20);
    appendLE(header, localHeaderSignature);
    appendLE(header, large ? zip64Version : plainVersion);
    appendLE(header, utf8NameFlag);
    appendLE(header, storedMethod);
    appendLE(header, m_dosDateTime.time);
    appendLE(header, m_dosDateTime.date);
    appendLE(header, quint32(0)); // the CRC, patched once the data is written
    appendLE(header, large ? marker32 : quint32(size));
    appendLE(header, large ? marker32 : quint32(size));
    appendLE(header, quint16(name.size()));
    appendLE(header, quint16(large ? 20 : 0));
    header.append(name);
    // The extra field takes 20 bytes: id and length (4), then the uncompressed and compressed
    // sizes (16), equal because entries are stored.
    if (large) {
        appendLE(header, zip64ExtraId);
        appendLE(header, quint16(16));
        appendLE(header, size);
        appendLE(header, size);
    }
    return header;
}

QByteArray ZipWriter::centralHeader(const CentralEntry& entry) const
{
    const bool largeSize = entry.size >= m_zip64Threshold;
    const bool largeOffset = entry.offset >= m_zip64Threshold;
    // Holds only the values whose 32-bit field is set to the marker, in the fixed order sizes,
    // then offset. A small entry far into the archive has just the 8-byte offset here; ZipReader's
    // parseEntry relies on the same rule.
    QByteArray zip64;
    if (largeSize) {
        appendLE(zip64, entry.size);
        appendLE(zip64, entry.size);
    }
    if (largeOffset) {
        appendLE(zip64, entry.offset);
    }
    const quint16 version = zip64.isEmpty() ? plainVersion : zip64Version;

    QByteArray header;
    header.reserve(centralHeaderSize + entry.name.size() + 28);
    appendLE(header, centralHeaderSignature);
    header.append(char(version));
    // The high byte of the "made by" version; it tells readers to take the external attributes as
    // Unix permissions.
    header.append(char(unixHost));
    appendLE(header, version);
    appendLE(header, utf8NameFlag);
    appendLE(header, storedMethod);
    appendLE(header, m_dosDateTime.time);
    appendLE(header, m_dosDateTime.date);
    appendLE(header, entry.crc);
    appendLE(header, largeSize ? marker32 : quint32(entry.size));
    appendLE(header, largeSize ? marker32 : quint32(entry.size));
    appendLE(header, quint16(entry.name.size()));
    appendLE(header, quint16(zip64.isEmpty() ? 0 : 4 + zip64.size()));
    appendLE(header, quint16(0)); // comment length
    appendLE(header, quint16(0)); // disk number start
    appendLE(header, quint16(0)); // internal attributes
    appendLE(header, regularFileAttributes);
    appendLE(header, largeOffset ? marker32 : quint32(entry.offset));
    header.append(entry.name);
    if (!zip64.isEmpty()) {
        appendLE(header, zip64ExtraId);
        appendLE(header, quint16(zip64.size()));
        header.append(zip64);
    }
    return header;
}

QByteArray ZipWriter::endRecords(quint64 directoryOffset, quint64 directorySize) const
{
    const quint64 count = m_entries.size();
    // A count of 65535 already needs ZIP64, since it equals marker16. One value over its limit
    // switches all of the fields below to markers.
    const bool zip64 = count >= marker16 || directoryOffset >= m_zip64Threshold || directorySize >= m_zip64Threshold;
    QByteArray records;
    if (zip64) {
        appendLE(records, zip64EndRecordSignature);
        // The record's size leaves out its signature and this field itself: 56 - 12 = 44.
        appendLE(records, quint64(zip64EndRecordSize - 12));
        records.append(char(zip64Version));
        records.append(char(unixHost));
        appendLE(records, zip64Version);
        appendLE(records, quint32(0)); // this disk
        appendLE(records, quint32(0)); // disk of the directory
        appendLE(records, count);
        appendLE(records, count);
        appendLE(records, directorySize);
        appendLE(records, directoryOffset);

        appendLE(records, zip64LocatorSignature);
        appendLE(records, quint32(0));
        // The ZIP64 end record starts right where the directory ends, so finish() must write these
        // records directly after it.
        appendLE(records, directoryOffset + directorySize);
        appendLE(records, quint32(1));
    }
    appendLE(records, endRecordSignature);
    appendLE(records, quint16(0));
    appendLE(records, quint16(0));
    appendLE(records, zip64 ? marker16 : quint16(count));
    appendLE(records, zip64 ? marker16 : quint16(count));
    appendLE(records, zip64 ? marker32 : quint32(directorySize));
    appendLE(records, zip64 ? marker32 : quint32(directoryOffset));
    appendLE(records, quint16(0)); // comment length
    return records;
}

void ZipWriter::finish()
{
    const quint64 directoryOffset = m_bufferOffset + quint64(m_buffer.size());
    for (const CentralEntry& entry : m_entries) {
        write(centralHeader(entry));
    }
    // Measured as a difference of logical positions, so it holds even if the buffer was flushed
    // between headers.
    const quint64 directorySize = m_bufferOffset + quint64(m_buffer.size()) - directoryOffset;
    write(endRecords(directoryOffset, directorySize));
    flush();
    // The archive is renamed into place next: a power cut after that must not
    // leave a file of the final name with holes or no data.
    m_file.sync();
    m_file.close();
}

void ZipWriter::write(QByteArrayView bytes)
{
    // Flushing first keeps the bytes in order and the buffer within its capacity. Whenever the
    // direct write below is taken, the buffer is already empty.
    if (m_buffer.size() + bytes.size() > bufferCapacity) {
        flush();
    }
    if (bytes.size() >= bufferCapacity) {
        m_file.write(bytes);
        m_bufferOffset += quint64(bytes.size());
    } else {
        m_buffer.append(bytes);
    }
}

void ZipWriter::flush()
{
    if (!m_buffer.isEmpty()) {
        m_file.write(m_buffer);
        m_bufferOffset += quint64(m_buffer.size());
        m_buffer.resize(0); // keeps the capacity
    }
}

void ZipWriter::patch(quint64 offset, QByteArrayView bytes)
{
    // A local header is at most 30 + 65535 + 20 bytes, so it enters the buffer in one piece, and
    // the buffer is flushed whole. The CRC field therefore lies entirely in memory or entirely in
    // the file, never across both.
    if (offset >= m_bufferOffset) {
        std::memcpy(m_buffer.data() + (offset - m_bufferOffset), bytes.data(), std::size_t(bytes.size()));
    } else {
        m_file.writeAt(offset, bytes);
    }
}

} // namespace vorlane
