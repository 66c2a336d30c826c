#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vorlane {

// What tells one version of a media file from another without reading it: its
// size, its content modification time to the nanosecond, and which file it is
// (a file replaced by renaming another over it has a new inode).
struct FileStamp {
    qint64 size = 0;
    qint64 modifiedSeconds = 0;
    qint64 modifiedNanoseconds = 0;
    quint64 inode = 0;
    quint64 device = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;

    // The modification time in seconds since 1970.
    double modificationTime() const { return double(modifiedSeconds) + double(modifiedNanoseconds) / 1e9; }

    // One stat of the path (following links); none when there is nothing to stat.
    static std::optional<FileStamp> of(const QString& path);
};

} // namespace vorlane
