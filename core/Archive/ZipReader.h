#pragma once

#include "Archive/FileDescriptor.h"
#include "Archive/ZipEntry.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

namespace vorlane {
class WorkProgress;

// Reads ZIP files of stored, unencrypted entries (those of ZipWriter and any
// other that keeps to that subset), with ZIP64, checking the CRC-32 of every
// entry it delivers. Nothing in the file is trusted: every count, length and
// offset is checked against the bytes present before it is used, the directory
// is capped in size and entries, and the entries' data must lie before the
// directory without overlapping one another, so that no archive delivers more
// bytes than it holds.
//
// Problems of the archive are ArchiveError (unreadableArchive, or
// unsupportedEntry and unsafePath for an entry); problems of the files the
// reader opens or writes are FileError with their path.
//
// One caller at a time; reads do not depend on a shared file position.
class ZipReader final {
public:
    // Far beyond any project; they bound what a hostile directory can make us
    // allocate before anything is parsed.
    static constexpr quint64 maxEntryCount = quint64(1) << 20;
    static constexpr quint64 maxDirectorySize = quint64(256) << 20;
    // The limit for the manifest and the project file (64 MiB).
    static constexpr quint64 smallEntryLimit = 0x4000000;

    // Opens the file and reads its directory. A file that cannot be opened (a
    // missing file, a folder, no permission) and anything wrong inside it are
    // ArchiveError::unreadableArchive or another ArchiveError.
    explicit ZipReader(const QString& path);
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // Every entry of the central directory in its order, directory entries included.
    const QList<ZipEntry>& entries() const { return m_entries; }

    // The entry's data; an entry larger than limit is unreadableArchive before
    // anything is read.
    QByteArray data(const ZipEntry& entry, quint64 limit);

    // Writes the entry's data into a new file at path (an existing file is
    // emptied; a symbolic link there is not followed). After a CRC mismatch the
    // file holds all of the data and the caller discards it. With a progress,
    // every piece written advances it, and a cancelled work stops after the
    // piece (WorkCancelled; the partial file is the caller's to discard).
    void extract(const ZipEntry& entry, const QString& path, WorkProgress* progress = nullptr);
    // The same, handing back the written file still open, so that the caller
    // can flush many files to the disk together before closing them.
    FileDescriptor extractOpen(const ZipEntry& entry, const QString& path, WorkProgress* progress = nullptr);

private:
    template <class Body>
    void stream(const ZipEntry& entry, Body&& body);
    quint64 dataOffset(const ZipEntry& entry);
    QByteArray read(quint64 offset, quint64 count) const;

    FileDescriptor m_file;
    QList<ZipEntry> m_entries;
    quint64 m_directoryOffset = 0;
    std::vector<quint64> m_headerOffsets; // sorted, each once
};

} // namespace vorlane
