#include "Archive/ZipReader.h"

#include "Archive/ArchiveError.h"
#include "Archive/Crc32.h"
#include "Archive/ZipBytes.h"
#include "Foundation/FileError.h"
#include "Foundation/WorkProgress.h"

#include <QByteArrayView>
#include <QStringDecoder>

#include <algorithm>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>

namespace vorlane {
namespace {

using namespace ZipBytes;

// The end record plus the longest comment it can announce.
constexpr quint64 endRecordWindow = endRecordSize + 0xFFFF;
constexpr quint16 encryptedFlag = 0x0001;

[[noreturn]] void damaged()
{
    throw ArchiveError::unreadableArchive();
}

quint64 checkedSum(quint64 a, quint64 b)
{
    quint64 sum;
    if (__builtin_add_overflow(a, b, &sum)) {
        damaged();
    }
    return sum;
}

// Takes bytes from the front of a view; taking more than is left is a damaged
// archive. It keeps only the view: the bytes must outlive the reader, so a
// temporary array (what read() returns) cannot be passed straight in.
class ByteReader {
public:
    explicit ByteReader(QByteArrayView bytes)
        : m_bytes(bytes)
    {
    }
    explicit ByteReader(QByteArray&&) = delete;
    explicit ByteReader(const QByteArray&&) = delete;

    qsizetype remaining() const { return m_bytes.size() - m_position; }

    QByteArrayView take(qint64 count)
    {
        if (count < 0 || count > remaining()) {
            damaged();
        }
        const QByteArrayView taken = m_bytes.sliced(m_position, qsizetype(count));
        m_position += qsizetype(count);
        return taken;
    }
    void skip(qint64 count) { take(count); }
    quint16 u16() { return quint16(readLE(take(2), 2)); }
    quint32 u32() { return quint32(readLE(take(4), 4)); }
    quint64 u64() { return readLE(take(8), 8); }

private:
    QByteArrayView m_bytes;
    qsizetype m_position = 0;
};
static_assert(!std::is_constructible_v<ByteReader, QByteArray>, "a reader over a temporary array would dangle");
static_assert(std::is_constructible_v<ByteReader, const QByteArray&>);

struct DirectoryPlace {
    quint64 offset = 0;
    quint64 size = 0;
    quint64 count = 0;
};

// Strict: overlong forms, surrogates and truncated sequences are errors, and a
// leading byte-order mark stays part of the name.
std::optional<QString> decodeUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

ZipEntry parseEntry(ByteReader& in)
{
    if (in.u32() != centralHeaderSignature) {
        damaged();
    }
    in.skip(4); // versions
    const quint16 flags = in.u16();
    const quint16 method = in.u16();
    in.skip(4); // time, date
    const quint32 crc = in.u32();
    const quint32 compressed32 = in.u32();
    const quint32 uncompressed32 = in.u32();
    const quint16 nameLength = in.u16();
    const quint16 extraLength = in.u16();
    const quint16 commentLength = in.u16();
    in.skip(8); // disk number, internal and external attributes
    const quint32 offset32 = in.u32();
    const QByteArrayView nameBytes = in.take(nameLength);
    const QByteArrayView extra = in.take(extraLength);
    in.skip(commentLength);

    const std::optional<QString> name = decodeUtf8(nameBytes);
    if (!name) {
        throw ArchiveError::unsafePath(QStringLiteral("?"));
    }
    // A directory entry carries no data whatever method it names.
    if ((flags & encryptedFlag) != 0 || (method != storedMethod && !name->endsWith(u'/'))) {
        throw ArchiveError::unsupportedEntry(*name);
    }

    quint64 uncompressed = uncompressed32;
    quint64 compressed = compressed32;
    quint64 offset = offset32;
    ByteReader fields(extra);
    while (fields.remaining() >= 4) {
        const quint16 id = fields.u16();
        ByteReader data(fields.take(fields.u16()));
        if (id == zip64ExtraId) {
            if (uncompressed32 == marker32) {
                uncompressed = data.u64();
            }
            if (compressed32 == marker32) {
                compressed = data.u64();
            }
            if (offset32 == marker32) {
                offset = data.u64();
            }
        }
    }
    if (uncompressed != compressed) {
        throw ArchiveError::unsupportedEntry(*name);
    }
    return ZipEntry{*name, crc, uncompressed, offset};
}

} // namespace

namespace {

// A file that cannot be opened as an archive, for whatever reason of the file
// system, is reported like any other archive that cannot be read.
FileDescriptor openArchive(const QString& path)
{
    try {
        return FileDescriptor::openRegularFile(path, FileDescriptor::Links::follow);
    } catch (const FileError&) {
        damaged();
    }
}

} // namespace

ZipReader::ZipReader(const QString& path)
    : m_file(openArchive(path))
{
    const quint64 fileSize = [&] {
        try {
            return m_file.size();
        } catch (const FileError&) {
            damaged();
        }
    }();
    if (fileSize < quint64(endRecordSize)) {
        damaged();
    }

    // The end record: the last signature in the window that its comment can span.
    const quint64 windowSize = std::min(fileSize, endRecordWindow);
    const quint64 windowStart = fileSize - windowSize;
    const QByteArray window = read(windowStart, windowSize);
    qsizetype match = window.size() - endRecordSize;
    while (match >= 0 && readLE(QByteArrayView(window).sliced(match, 4), 4) != endRecordSignature) {
        --match;
    }
    if (match < 0) {
        damaged();
    }
    const quint64 endRecordOffset = windowStart + quint64(match);
    ByteReader endRecord(QByteArrayView(window).sliced(match));
    endRecord.skip(10); // signature, disk numbers, entries on this disk
    DirectoryPlace directory;
    directory.count = endRecord.u16();
    directory.size = endRecord.u32();
    directory.offset = endRecord.u32();

    if (directory.count == marker16 || directory.size == marker32 || directory.offset == marker32) {
        if (endRecordOffset < quint64(zip64LocatorSize)) {
            damaged();
        }
        const QByteArray locatorBytes = read(endRecordOffset - zip64LocatorSize, zip64LocatorSize);
        ByteReader locator(locatorBytes);
        if (locator.u32() != zip64LocatorSignature) {
            damaged();
        }
        locator.skip(4);
        const quint64 recordOffset = locator.u64();
        if (recordOffset >= endRecordOffset) {
            damaged();
        }
        const QByteArray recordBytes = read(recordOffset, zip64EndRecordSize);
        ByteReader record(recordBytes);
        if (record.u32() != zip64EndRecordSignature) {
            damaged();
        }
        record.skip(28); // record size, versions, disk numbers, entries on this disk
        directory.count = record.u64();
        directory.size = record.u64();
        directory.offset = record.u64();
    }
    if (checkedSum(directory.offset, directory.size) > endRecordOffset) {
        damaged();
    }
    // Capped before anything is allocated for the directory or its entries.
    if (directory.size > maxDirectorySize || directory.count > maxEntryCount
        || directory.count > directory.size / quint64(centralHeaderSize)) {
        damaged();
    }

    m_directoryOffset = directory.offset;
    const QByteArray directoryBytes = read(directory.offset, directory.size);
    ByteReader in(directoryBytes);
    m_entries.reserve(qsizetype(directory.count));
    for (quint64 i = 0; i < directory.count; ++i) {
        m_entries.append(parseEntry(in));
    }

    // Every entry's local header and data must lie before the directory, apart
    // from all others. Overlapping entries would let a small archive deliver its
    // data again and again, without bound.
    std::vector<std::pair<quint64, quint64>> spans; // local header offset, size
    spans.reserve(std::size_t(m_entries.size()));
    for (const ZipEntry& entry : std::as_const(m_entries)) {
        spans.emplace_back(entry.localHeaderOffset, entry.size);
    }
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const quint64 limit = i + 1 < spans.size() ? spans[i + 1].first : m_directoryOffset;
        if (i + 1 < spans.size() && spans[i + 1].first == spans[i].first) {
            damaged();
        }
        if (checkedSum(checkedSum(spans[i].first, quint64(localHeaderSize)), spans[i].second) > limit) {
            damaged();
        }
        m_headerOffsets.push_back(spans[i].first);
    }
}

QByteArray ZipReader::read(quint64 offset, quint64 count) const
{
    if (count > quint64(std::numeric_limits<qsizetype>::max())) {
        damaged();
    }
    QByteArray bytes(qsizetype(count), Qt::Uninitialized);
    if (count == 0) {
        return bytes;
    }
    try {
        if (m_file.readAt(offset, bytes.data(), bytes.size()) != bytes.size()) {
            damaged();
        }
    } catch (const FileError&) {
        damaged();
    }
    return bytes;
}

quint64 ZipReader::dataOffset(const ZipEntry& entry)
{
    const QByteArray headerBytes = read(entry.localHeaderOffset, localHeaderSize);
    ByteReader header(headerBytes);
    if (header.u32() != localHeaderSignature) {
        damaged();
    }
    header.skip(22);
    const quint16 nameLength = header.u16();
    const quint16 extraLength = header.u16();
    const quint64 start = checkedSum(entry.localHeaderOffset, quint64(localHeaderSize) + nameLength + extraLength);
    // The data ends before the next local header, or before the directory.
    const auto next = std::upper_bound(m_headerOffsets.begin(), m_headerOffsets.end(), entry.localHeaderOffset);
    const quint64 limit = next == m_headerOffsets.end() ? m_directoryOffset : *next;
    if (checkedSum(start, entry.size) > limit) {
        damaged();
    }
    return start;
}

template <class Body>
void ZipReader::stream(const ZipEntry& entry, Body&& body)
{
    const quint64 start = dataOffset(entry);
    if (entry.size == 0) {
        if (entry.crc != 0) {
            damaged();
        }
        return;
    }
    Crc32 crc;
    QByteArray chunk(qsizetype(std::min<quint64>(entry.size, chunkSize)), Qt::Uninitialized);
    quint64 done = 0;
    while (done < entry.size) {
        const qsizetype count = qsizetype(std::min<quint64>(entry.size - done, chunkSize));
        try {
            if (m_file.readAt(start + done, chunk.data(), count) != count) {
                damaged();
            }
        } catch (const FileError&) {
            damaged();
        }
        const QByteArrayView piece(chunk.constData(), count);
        crc.update(piece);
        // The body's own errors (a full disk while extracting) pass on as they are.
        body(piece);
        done += quint64(count);
    }
    if (crc.value() != entry.crc) {
        damaged();
    }
}

QByteArray ZipReader::data(const ZipEntry& entry, quint64 limit)
{
    if (entry.size > limit) {
        damaged();
    }
    QByteArray bytes;
    bytes.reserve(qsizetype(entry.size));
    stream(entry, [&](QByteArrayView piece) { bytes.append(piece); });
    return bytes;
}

void ZipReader::extract(const ZipEntry& entry, const QString& path, WorkProgress* progress)
{
    extractOpen(entry, path, progress).close();
}

FileDescriptor ZipReader::extractOpen(const ZipEntry& entry, const QString& path, WorkProgress* progress)
{
    if (progress != nullptr) {
        progress->checkCancelled();
    }
    FileDescriptor target = FileDescriptor::create(path);
    stream(entry, [&](QByteArrayView piece) {
        target.write(piece);
        if (progress != nullptr) {
            progress->advance(quint64(piece.size()));
        }
    });
    return target;
}

} // namespace vorlane
