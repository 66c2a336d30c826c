#pragma once

#include "Archive/FileDescriptor.h"
#include "Foundation/Calendar.h"
#include "Foundation/Clock.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

namespace vorlane {
class WorkProgress;

// Writes a ZIP file of stored (uncompressed) entries with UTF-8 names, streaming
// each entry's data with its CRC-32 and switching sizes, offsets and the end
// records to their ZIP64 form from a threshold on. Entry names are written as
// given: their uniqueness, safety and portability are the caller's business.
//
// One caller, one thread. Until finish() the file is not a valid ZIP file; after
// any error the writer is abandoned and the caller removes the file.
class ZipWriter final {
public:
    // The threshold of the archive export and the largest one possible: values
    // below it go into 32-bit fields.
    static constexpr quint64 maxZip64Threshold = 0xFFFFFFFF;

    // MS-DOS time and date, as every entry of the archive carries them.
    struct DosDateTime {
        quint16 time = 0;
        quint16 date = 0;
        friend bool operator==(const DosDateTime&, const DosDateTime&) = default;
    };

    // Creates the file (an existing one is emptied). Entries are dated with the
    // local time of date in the calendar. A size, offset, directory size or
    // directory offset at or above the threshold is written in ZIP64 form; a
    // threshold above maxZip64Threshold counts as maxZip64Threshold. Throws
    // FileError.
    ZipWriter(const QString& path, Instant date, quint64 zip64Threshold = maxZip64Threshold,
        const Calendar& calendar = Calendar::current());
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Appends the contents of a regular file (no symbolic link, folder or device:
    // FileError::Kind::notRegularFile). Its size is taken from the open file; when
    // the file reads longer or shorter than that, ArchiveError::sourceChanged with
    // the name, and reading stops one byte past the size. Other failures are
    // FileError naming the source or the archive. A name longer than 65,535 bytes
    // of UTF-8 is ArchiveError::unsafePath.
    void addFile(const QString& name, const QString& sourcePath);
    // The same for a file whose size a folder listing has just given: the
    // file is not asked for it again (see FileDescriptor::openListedFile).
    void addListedFile(const QString& name, const QString& sourcePath, quint64 listedSize);
    // Appends the bytes. Throws as addFile.
    void addData(const QString& name, QByteArrayView data);
    // From now on every entry's data advances the progress as it is written,
    // and each add first checks whether the work was cancelled (WorkCancelled).
    // The progress must outlive the writer; null stops reporting.
    void setProgress(WorkProgress* progress) { m_progress = progress; }
    // Writes the central directory and the end records, flushes the file to
    // the disk and closes it. Called once, after the last add. Throws FileError.
    void finish();

    // Years before 1980 are written as 1980 and years after 2107 as 2107, each
    // with its own month, day and time; seconds are rounded down to even.
    static DosDateTime dosDateTime(Instant date, const Calendar& calendar);

private:
    struct CentralEntry {
        QByteArray name;
        quint32 crc = 0;
        quint64 size = 0;
        quint64 offset = 0;
    };

    template <class Body>
    void addEntry(const QString& name, quint64 size, Body&& body);
    void addOpenFile(const QString& name, FileDescriptor source);
    QByteArray localHeader(const QByteArray& name, quint64 size) const;
    QByteArray centralHeader(const CentralEntry& entry) const;
    QByteArray endRecords(quint64 directoryOffset, quint64 directorySize) const;

    void write(QByteArrayView bytes);
    void flush();
    void patch(quint64 offset, QByteArrayView bytes);

    FileDescriptor m_file;
    quint64 m_zip64Threshold;
    DosDateTime m_dosDateTime;
    std::vector<CentralEntry> m_entries;
    // Small records are collected and written in large pieces; patches of the
    // CRC go into this buffer while their header is still in it.
    QByteArray m_buffer;
    quint64 m_bufferOffset = 0; // file position of the buffer's first byte
    WorkProgress* m_progress = nullptr;
    QByteArray m_readBuffer; // for the files' contents

};

} // namespace vorlane
