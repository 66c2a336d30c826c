#pragma once

#include <QString>
#include <QtGlobal>

namespace vorlane {

// One entry of a ZIP file's central directory. Only stored entries are listed,
// so the size is both the compressed and the uncompressed size. Sizes and
// offsets are the resolved ZIP64 values.
struct ZipEntry {
    QString name; // decoded as UTF-8; a directory's ends in "/"
    quint32 crc = 0;
    quint64 size = 0;
    quint64 localHeaderOffset = 0;
    friend bool operator==(const ZipEntry&, const ZipEntry&) = default;
};

} // namespace vorlane
